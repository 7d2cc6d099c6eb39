#include <KestravonNET/StringTools.h>

#include <Kestravon/CodePage.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace KestravonNET {

namespace {
// ASCII is the same bytes in UTF-8 and in the code page, so such text crosses
// the boundary as it is, without a conversion pass. The high bits of eight
// bytes at a time are gathered, since most texts are short names.
bool IsAscii(std::string_view text) {
  uint64_t bits = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    bits |= word;
  }
  for (; i < text.size(); ++i) bits |= static_cast<unsigned char>(text[i]);
  return (bits & 0x8080808080808080ull) == 0;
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

void ToNative(const std::string& text, Kestravon::GenICam::gcstring& native) {
  // The text before the first NUL is what a C string carries; as ASCII it is
  // already the native bytes (whatever follows the NUL is dropped either way).
  const std::string_view head(text.data(), std::strlen(text.c_str()));
  native.clear();
  if (IsAscii(head)) {
    native.append(head.data(), head.size());
  } else {
    const std::string encoded = ToCodePageCString(text);
    native.append(encoded.data(), encoded.size());
  }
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
