/*
 * Carries a native failure into the object layer. The converting constructor copies the native
 * details into the exception's data under "Native." keys, and NativeErrorTrace later builds its
 * text from those entries alone, so the native exception need not outlive the conversion.
 */
#include <KestravonNET/KestravonException.h>

#include <Kestravon/Exception.h>
#include <KestravonNET/StringTools.h>

#include <variant>

namespace KestravonNET {

KESTRAVON_EXCEPTION_DEFINE(KestravonException, "KestravonNET.KestravonException")

KestravonException::KestravonException() = default;

KestravonException::KestravonException(std::string message) : Runtime::Exception(std::move(message)) {}

KestravonException::KestravonException(std::string message, std::shared_ptr<const Runtime::Exception> innerException)
    : Runtime::Exception(std::move(message), std::move(innerException)) {}

// The base message comes from what(), while GetErrorMessage() is kept apart as an entry for the
// trace.
KestravonException::KestravonException(const Kestravon::Exception& nativeException)
    : Runtime::Exception(ToManaged(nativeException.what())) {
  auto& data = Data();
  data.Set("Native.ErrorMessage", ToManaged(nativeException.GetErrorMessage()));
  data.Set("Native.FileName", ToManaged(nativeException.GetFileName()));
  data.Set("Native.FunctionName", ToManaged(nativeException.GetFunctionName()));
  data.Set("Native.BuildDate", ToManaged(nativeException.GetBuildDate()));
  data.Set("Native.BuildTime", ToManaged(nativeException.GetBuildTime()));
  data.Set("Native.LineNumber", static_cast<int32_t>(nativeException.GetLineNumber()));
  data.Set("Native.Error", static_cast<int32_t>(nativeException.GetError()));
  // The code is held both as a data entry and in the member; the two must agree.
  m_errorCode = static_cast<Error>(nativeException.GetError());
}

namespace {
// The entry as text: a text entry as it is, a number in decimal, a missing entry empty.
std::string Entry(const Runtime::ExceptionData& data, const char* key) {
  if (!data.Contains(key)) return {};
  const auto& value = data.Get(key);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  // Assumes that an entry which is not text holds an int32_t; std::get throws for another
  // alternative.
  return std::to_string(std::get<int32_t>(value));
}
}  // namespace

std::string KestravonException::NativeErrorTrace() const {
  const auto& data = Data();
  return "Error Trace:\nSource: " + Entry(data, "Native.FileName") + "(" + Entry(data, "Native.LineNumber") +
         ") Built: " + Entry(data, "Native.BuildDate") + ", " + Entry(data, "Native.BuildTime") + " - " +
         Entry(data, "Native.ErrorMessage");
}

}  // namespace KestravonNET
