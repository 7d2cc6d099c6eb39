#include <KestravonNET/StringTools.h>

#include <Kestravon/CodePage.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include <cstring>

namespace KestravonNET {

namespace {
// Text in the code page as a native C string receives it: encoded whole, then
// read up to the first NUL, so an embedded NUL ends the text.
std::string ToCodePageCString(const std::string& text) {
  std::string encoded = Kestravon::CodePage::Utf8ToAnsi(text);
  encoded.resize(std::strlen(encoded.c_str()));
  return encoded;
}
}  // namespace

std::string ToManaged(const char* nativeText) {
  if (!nativeText) return {};
  return Kestravon::CodePage::AnsiToUtf8(std::string_view(nativeText, std::strlen(nativeText)));
}

std::string ToManaged(const Kestravon::GenICam::gcstring& nativeText) {
  return Kestravon::CodePage::AnsiToUtf8(std::string_view(nativeText.data(), nativeText.size()));
}

Kestravon::GenICam::gcstring ToNative(const std::string& text) {
  return Kestravon::GenICam::gcstring(ToCodePageCString(text));
}

Kestravon::GenICam::gcstring ToNative(const std::string* text) {
  if (!text) throw Runtime::NullReferenceException();
  return ToNative(*text);
}

namespace StringTools {

std::string MarshalString(const std::string& text) { return ToCodePageCString(text); }

std::string MarshalString(const std::string* text) {
  if (!text) throw Runtime::NullReferenceException();
  return MarshalString(*text);
}

std::string MarshalString(const char* nativeText) { return ToManaged(nativeText); }

}  // namespace StringTools
}  // namespace KestravonNET
