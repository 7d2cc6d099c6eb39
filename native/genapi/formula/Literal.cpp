/*
 * Turns number text into a Value of the wanted mode and reports a problem as a returned text
 * instead of throwing. ParseConstant lets the Tokenizer split off a sign and one number, then
 * passes the number to ParseLiteral. The output value is written only once the number has parsed
 * completely.
 */
#include "genapi/formula/Literal.h"

#include "genapi/formula/Tokenizer.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace Kestravon::GenApi::Formula {

namespace {

// Float mode goes through int64 too, so 0xFFFFFFFFFFFFFFFF becomes -1.0 there, not about 1.8e19.
Value FromBits(uint64_t bits, Mode mode) {
  const auto i = static_cast<int64_t>(bits);
  return mode == Mode::Integer ? Value::Int(i) : Value::Float(static_cast<double>(i));
}

}  // namespace

const char* ParseLiteral(std::string_view text, Mode mode, Value& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  // Tested before the search for an exponent, because the E in 0x1E is a digit.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint64_t bits = 0;
    const auto [end, error] = std::from_chars(first + 2, last, bits, 16);
    if (error != std::errc() || end != last) return "hexadecimal number wider than 64 bits";
    value = FromBits(bits, mode);
    return nullptr;
  }
  const bool integral = text.find_first_of(".eE") == std::string_view::npos;
  if (integral && mode == Mode::Integer) {
    uint64_t bits = 0;
    const auto [end, error] = std::from_chars(first, last, bits, 10);
    if (error != std::errc() || end != last) return "number wider than 64 bits";
    value = FromBits(bits, mode);
    return nullptr;
  }
  double real = 0.0;
  const auto [end, error] = std::from_chars(first, last, real, std::chars_format::general);
  if (error != std::errc() || end != last) return "number outside the range of a double";
  value = mode == Mode::Integer ? Value::Int(TruncateToInteger(real)) : Value::Float(real);
  return nullptr;
}

const char* ParseConstant(std::string_view text, Mode mode, Value& value) {
  Tokenizer tokens(text);
  Token token = tokens.Next();
  bool negative = false;
  if (token.kind == TokenKind::Operator && (token.text == "-" || token.text == "+")) {
    negative = token.text == "-";
    token = tokens.Next();
  }
  // At most one sign is taken, so "- -5" is refused, and so is anything after the number.
  if (token.kind != TokenKind::Number || tokens.Next().kind != TokenKind::End) return "not a number";
  if (const char* problem = ParseLiteral(token.text, mode, value)) return problem;
  if (negative) {
    // Unsigned negation avoids signed overflow: 9223372036854775808 was stored as INT64_MIN and
    // stays INT64_MIN.
    if (value.isFloat)
      value.f = -value.f;
    else
      value.i = static_cast<int64_t>(0 - static_cast<uint64_t>(value.i));
  }
  return nullptr;
}

}  // namespace Kestravon::GenApi::Formula
