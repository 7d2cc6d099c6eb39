#pragma once
// Numbers in description files and in value texts. Locale independent.
// Integers are decimal or hexadecimal with 0x; hexadecimal texts of up to 16
// digits are taken as the 64-bit pattern (0xFFFFFFFFFFFFFFFF is -1).

#include <Kestravon/GCString.h>
#include <Kestravon/GenApi/Types.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace Kestravon::GenApi::Detail {

std::string_view Trim(std::string_view text);
std::optional<int64_t> ParseInteger(std::string_view text);
// Decimal or scientific floating point; also the integer forms above.
std::optional<double> ParseFloat(std::string_view text);
// An integer value text as its representation shows it: dotted IPv4 and
// colon-separated MAC addresses besides the integer forms.
std::optional<int64_t> ParseIntegerText(std::string_view text, ERepresentation representation);

GenICam::gcstring FormatInteger(int64_t value, ERepresentation representation);
GenICam::gcstring FormatFloat(double value, EDisplayNotation notation, int64_t precision);
// Bytes as "0x" followed by two hex digits per byte, in buffer order.
GenICam::gcstring FormatHexBytes(const uint8_t* data, size_t length);
// The inverse; false on bad text or when it holds more than capacity bytes.
bool ParseHexBytes(std::string_view text, uint8_t* out, size_t capacity, size_t& length);

}  // namespace Kestravon::GenApi::Detail
