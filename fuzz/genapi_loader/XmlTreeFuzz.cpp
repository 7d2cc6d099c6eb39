// The loader's XML tree beside pugixml (tests/support/XmlTreeComparison.h):
// every input is read by both, as UTF-8 and with its encoding detected, and
// any difference in the tree or in whether it is refused is a finding, beside
// crashes, sanitizer reports, hangs and stack overflows. One difference is
// meant: what stands for no character (UTF-16 and UTF-32 code units that are
// unpaired surrogates or numbers past U+10FFFF, and character references to
// such numbers) becomes U+FFFD in the tree, where pugixml drops or mangles
// it, and a reference to 0 is a NUL in the tree's text, where it ends
// pugixml's; a document holding such a thing is not compared in that reading.
#include "XmlTreeComparison.h"
#include "genapi/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

using namespace Kestravon::GenApi::Detail;

namespace {

// Whether the text holds a character reference "&#...;" or "&#x...;" to 0, a
// surrogate or a number past U+10FFFF.
bool HasNonCharacterReference(std::string_view text) {
  for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
    const bool hex = at + 2 < text.size() && text[at + 2] == 'x';
    uint64_t code = 0;
    size_t i = at + (hex ? 3 : 2);
    for (; i < text.size(); ++i) {
      const char c = text[i];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) break;
      code = code > 0x10FFFF ? code : code * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    }
    if (i < text.size() && text[i] == ';' && (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
      return true;
  }
  return false;
}

// Whether this reading of the bytes holds something that stands for no character.
bool ReadsNonCharacters(const std::string& bytes, bool utf8) {
  XmlDocument document;
  document.Parse(bytes, utf8);
  if (!document.SameBytes() && document.Bytes().find("\xEF\xBF\xBD") != std::string_view::npos) return true;
  return HasNonCharacterReference(document.Bytes());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const bool utf8 : {true, false}) {
    if (ReadsNonCharacters(bytes, utf8)) continue;
    const std::string difference = Kestravon::Testing::CompareWithPugixml<XmlDocument>(bytes, utf8);
    if (!difference.empty()) {
      std::fprintf(stderr, "%s: %s\n", utf8 ? "as UTF-8" : "detected encoding", difference.c_str());
      __builtin_trap();
    }
  }
  return 0;
}
