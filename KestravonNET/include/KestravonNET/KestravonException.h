#pragma once
// The object layer's one exception type.

#include <KestravonNET/Error.h>
#include <KestravonNET/Runtime/Exception.h>
#include <KestravonNET/Runtime/Export.h>

#include <memory>
#include <string>

namespace Kestravon {
class Exception;
}

namespace KestravonNET {

// Carries an error code and, when the failure came from the native library,
// the native diagnostics as detail entries, in this order: "Native.ErrorMessage",
// "Native.FileName", "Native.FunctionName", "Native.BuildDate",
// "Native.BuildTime", "Native.LineNumber" (integer) and "Native.Error" (integer).
class KESTRAVONNET_API KestravonException : public Runtime::Exception {
 public:
  // The default message; code KESTRAVON_ERR_ERROR; no detail entries.
  KestravonException();
  // Code KESTRAVON_ERR_ERROR; no detail entries.
  explicit KestravonException(std::string message);
  KestravonException(std::string message, std::shared_ptr<const Runtime::Exception> innerException);
  // The native exception's full description as the message, its code, and
  // the seven detail entries. The native exception is not retained.
  explicit KestravonException(const Kestravon::Exception& nativeException);

  KESTRAVON_EXCEPTION_MEMBERS(KestravonException)

  Error ErrorCode() const { return m_errorCode; }

  // "Error Trace:", a line break, then "Source: <file>(<line>) Built: <date>, <time> - <message>".
  // On an exception without native details the fields are empty.
  std::string NativeErrorTrace() const;

 private:
  Error m_errorCode = Error::KESTRAVON_ERR_ERROR;
};

}  // namespace KestravonNET
