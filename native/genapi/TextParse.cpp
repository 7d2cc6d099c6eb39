/*
 * Converts integers, floating-point numbers and byte strings to and from text, keeping no state
 * between calls. The parsers report bad text through an empty optional or false instead of
 * throwing. ParseInteger is the common base: it takes off blanks and the sign and leaves the
 * digits to ParseMagnitude, while ParseFloat and ParseIntegerText turn to it for the integer
 * forms. The number formatters write into fixed stack buffers, so their widths and precisions have
 * to stay bounded.
 */
#include "genapi/TextParse.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Kestravon::GenApi::Detail {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits only, no sign: the magnitude as an unsigned 64-bit number.
std::optional<uint64_t> ParseMagnitude(std::string_view text, bool& hex) {
  // A bare "0x" is too short to count as hexadecimal; it then fails as decimal, because parsing
  // stops at the x.
  hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) {
    text.remove_prefix(2);
    // Sixteen digits fill 64 bits; one more would shift the top digit out unnoticed.
    if (text.empty() || text.size() > 16) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      value = value << 4 | static_cast<uint64_t>(d);
    }
    return value;
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // The end check refuses trailing characters such as "12a"; ec reports values beyond 64 bits. A
  // second sign, as in "--5", fails too, since from_chars takes no minus for an unsigned type.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<int64_t> ParseInteger(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  bool hex = false;
  const std::optional<uint64_t> magnitude = ParseMagnitude(text, hex);
  if (!magnitude) return std::nullopt;
  if (hex) {
    const int64_t pattern = static_cast<int64_t>(*magnitude);
    // Without a sign, hexadecimal is a bit pattern and may come out negative, whereas a decimal
    // above INT64_MAX is refused below.
    if (!negative) return pattern;
    if (*magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return std::nullopt;
    return static_cast<int64_t>(0 - *magnitude);
  }
  if (negative) {
    // The negative range reaches one further than the positive one: 9223372036854775808 is allowed
    // here and becomes INT64_MIN.
    if (*magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return std::nullopt;
    // Negating while still unsigned wraps in a defined way; negating INT64_MIN as a signed number
    // would overflow.
    return static_cast<int64_t>(0 - *magnitude);
  }
  if (*magnitude > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(*magnitude);
}

std::optional<double> ParseFloat(std::string_view text) {
  text = Trim(text);
  if (const auto integer = ParseInteger(text)) {
    // Hexadecimal integers are not floating-point syntax; decimal ones
    // are parsed as floating point below so that large values keep their magnitude.
    if (text.find_first_of("xX") != std::string_view::npos) return static_cast<double>(*integer);
  }
  // from_chars does not accept a leading plus.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int64_t> ParseIntegerText(std::string_view text, ERepresentation representation) {
  text = Trim(text);
  // Text without a dot goes on to ParseInteger, so an address may also be given as a plain or
  // hexadecimal number.
  if (representation == IPV4Address && text.find('.') != std::string_view::npos) {
    uint64_t value = 0;
    int parts = 0;
    while (parts < 4) {
      const size_t dot = text.find('.');
      const std::string_view part = text.substr(0, dot);
      unsigned byte = 0;
      const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), byte, 10);
      if (part.empty() || ec != std::errc() || end != part.data() + part.size() || byte > 255) return std::nullopt;
      value = value << 8 | byte;
      ++parts;
      if (dot == std::string_view::npos) break;
      text.remove_prefix(dot + 1);
    }
    if (parts != 4 || text.find('.') != std::string_view::npos) return std::nullopt;
    return static_cast<int64_t>(value);
  }
  if (representation == MACAddress && text.find(':') != std::string_view::npos) {
    // Six pairs and five colons make 17 characters. This fixed size keeps the indexing below in
    // bounds; single-digit groups are refused.
    if (text.size() != 17) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 0; i < 17; i += 3) {
      const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
      // The last pair starts at 15 and has no separator after it, hence the test of i + 2 before
      // the colon is looked at.
      if (hi < 0 || lo < 0 || (i + 2 < 17 && text[i + 2] != ':')) return std::nullopt;
      value = value << 8 | static_cast<uint64_t>(hi << 4 | lo);
    }
    return static_cast<int64_t>(value);
  }
  return ParseInteger(text);
}

GenICam::gcstring FormatInteger(int64_t value, ERepresentation representation) {
  char buffer[32];
  // The unsigned view prints negative values as their bit pattern: -1 becomes 0xffffffffffffffff,
  // which ParseInteger reads back as -1.
  const auto u = static_cast<uint64_t>(value);
  switch (representation) {
    case HexNumber: {
      buffer[0] = '0', buffer[1] = 'x';
      const auto r = std::to_chars(buffer + 2, buffer + sizeof buffer, u, 16);
      return GenICam::gcstring(buffer, static_cast<size_t>(r.ptr - buffer));
    }
    // Only the low 32 bits are shown here, and the low 48 for a MAC address; higher bits are left
    // out without an error.
    case IPV4Address: {
      const int n = std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", unsigned(u >> 24 & 0xFF),
                                  unsigned(u >> 16 & 0xFF), unsigned(u >> 8 & 0xFF), unsigned(u & 0xFF));
      return GenICam::gcstring(buffer, static_cast<size_t>(n));
    }
    case MACAddress: {
      const int n = std::snprintf(buffer, sizeof buffer, "%02x:%02x:%02x:%02x:%02x:%02x", unsigned(u >> 40 & 0xFF),
                                  unsigned(u >> 32 & 0xFF), unsigned(u >> 24 & 0xFF), unsigned(u >> 16 & 0xFF),
                                  unsigned(u >> 8 & 0xFF), unsigned(u & 0xFF));
      return GenICam::gcstring(buffer, static_cast<size_t>(n));
    }
    default: {
      const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
      return GenICam::gcstring(buffer, static_cast<size_t>(r.ptr - buffer));
    }
  }
}

GenICam::gcstring FormatFloat(double value, EDisplayNotation notation, int64_t precision) {
  char buffer[64];
  // A negative precision means the default of 6, and the cap of 17 keeps the output within the
  // buffer. Fixed and scientific count digits after the point, general counts significant ones:
  // 1234.5 with precision 2 gives 1234.50, 1.23e+03 and 1.2e+03.
  const int digits = precision < 0 ? 6 : static_cast<int>(precision > 17 ? 17 : precision);
  std::to_chars_result r;
  switch (notation) {
    case fnFixed:
      // Fixed notation of a huge number would not fit; fall back to general.
      if (std::fabs(value) < 1e30) {
        r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
        break;
      }
      [[fallthrough]];
    case fnAutomatic:
    default:
      r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits == 0 ? 1 : digits);
      break;
    case fnScientific:
      r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits);
      break;
  }
  return GenICam::gcstring(buffer, static_cast<size_t>(r.ptr - buffer));
}

GenICam::gcstring FormatHexBytes(const uint8_t* data, size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "0x";
  text.reserve(2 + 2 * length);
  for (size_t i = 0; i < length; ++i) {
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 0xF];
  }
  return GenICam::gcstring(std::move(text));
}

bool ParseHexBytes(std::string_view text, uint8_t* out, size_t capacity, size_t& length) {
  text = Trim(text);
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  // Checked before anything is written, so out is never overrun. Empty text or a bare "0x" passes
  // and gives zero bytes.
  if (text.size() % 2 != 0 || text.size() / 2 > capacity) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    // Bytes before the bad digit are already in out at this point, while length is untouched;
    // callers should use neither after false.
    if (hi < 0 || lo < 0) return false;
    out[i / 2] = static_cast<uint8_t>(hi << 4 | lo);
  }
  length = text.size() / 2;
  return true;
}

}  // namespace Kestravon::GenApi::Detail
