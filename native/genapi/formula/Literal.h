#pragma once
// The value of a number written in a formula or a Constant.

#include "genapi/formula/Formula.h"

#include <string_view>

namespace Kestravon::GenApi::Formula {

// Parses the text of a Number token into the mode's type (Value::Int in
// integer mode, Value::Float in float mode). Returns nullptr, or what is wrong.
//   Hexadecimal "0x..." is a 64-bit pattern read as int64 (0xFFFFFFFFFFFFFFFF is -1).
//   A decimal integer is exact in integer mode, taken modulo 2^64 like hexadecimal
//   (so -9223372036854775808 can be written), and refused beyond 2^64 - 1; in
//   float mode it is the nearest double.
//   A number with "." or an exponent is a double, truncated toward zero (and
//   saturated) in integer mode; beyond the range of a double it is refused.
const char* ParseLiteral(std::string_view text, Mode mode, Value& value);

// Parses the text of a Constant: a number with an optional sign, surrounded by
// optional whitespace.
const char* ParseConstant(std::string_view text, Mode mode, Value& value);

}  // namespace Kestravon::GenApi::Formula
