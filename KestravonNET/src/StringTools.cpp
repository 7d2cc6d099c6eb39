#include <KestravonNET/StringTools.h>

#include <Kestravon/CodePage.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include <cstring>
#include <string_view>

namespace KestravonNET {

namespace {
// ASCII is the same bytes in UTF-8 and in the code page, so such text crosses
// the boundary as it is, without a conversion pass.
bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Text in the code page as a native C string receives it: encoded whole, then
// read up to the first NUL, so an embedded NUL ends the text.
std::string ToCodePageCString(const std::string& text) {
  if (IsAscii(text)) return std::string(text.c_str());
  std::string encoded = Kestravon::CodePage::Utf8ToAnsi(text);
  encoded.resize(std::strlen(encoded.c_str()));
  return encoded;
}
}  // namespace

std::string ToManaged(const char* nativeText) {
  if (!nativeText) return {};
  const std::string_view text(nativeText, std::strlen(nativeText));
  if (IsAscii(text)) return std::string(text);
  return Kestravon::CodePage::AnsiToUtf8(text);
}

std::string ToManaged(const Kestravon::GenICam::gcstring& nativeText) {
  if (IsAscii(nativeText)) return nativeText.str();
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
