#pragma once
// Conversion between UTF-8 and the default narrow code page, Windows-1252.
// One 256-entry table, independent of the process locale. Characters the code
// page cannot hold, and invalid UTF-8, become '?'. The five bytes 1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to U+0081, U+008D, U+008F,
// U+0090, U+009D and back, so every byte survives a round trip.

#include <Kestravon/Export.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace Kestravon::CodePage {

// Windows-1252 bytes to UTF-8.
KESTRAVON_API std::string AnsiToUtf8(std::string_view ansi);
// UTF-8 to Windows-1252 bytes.
KESTRAVON_API std::string Utf8ToAnsi(std::string_view utf8);
// The Unicode code point of one Windows-1252 byte.
KESTRAVON_API char32_t AnsiToCodePoint(unsigned char byte);

}  // namespace Kestravon::CodePage
