#pragma once
// The arithmetic of the two evaluation modes. IntegerMath works in int64 and
// wraps on overflow (two's complement, computed in uint64 so that nothing is
// undefined); FloatMath works in double and takes the bitwise operators, the
// shifts and "%" on its operands truncated to int64. Both give 0/1 for
// comparisons and logic. Every operator and function row of Operators.def is a
// static member of the same name in both.

#include "genapi/formula/Conversion.h"
#include "genapi/formula/Formula.h"
#include "genapi/formula/Instruction.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Kestravon::GenApi::Formula {

// The functions computed in double in both modes.
struct RealFunctions {
  static double Sin(double x) { return std::sin(x); }
  static double Cos(double x) { return std::cos(x); }
  static double Tan(double x) { return std::tan(x); }
  static double Asin(double x) { return std::asin(x); }
  static double Acos(double x) { return std::acos(x); }
  static double Atan(double x) { return std::atan(x); }
  static double Exp(double x) { return std::exp(x); }
  static double Ln(double x) { return std::log(x); }
  static double Lg(double x) { return std::log10(x); }
  static double Sqrt(double x) { return std::sqrt(x); }
};

// Shifts, bitwise and remainder operations on int64, shared by both modes.
struct BitOps {
  // A count of 64 or more shifts everything out; a negative count shifts the other way.
  static int64_t ShiftLeft(int64_t a, int64_t count) {
    if (count < 0) return ShiftRight(a, count == std::numeric_limits<int64_t>::min() ? 64 : -count);
    if (count >= 64) return 0;
    return static_cast<int64_t>(static_cast<uint64_t>(a) << count);
  }
  // Arithmetic: the sign is copied in from the left.
  static int64_t ShiftRight(int64_t a, int64_t count) {
    if (count < 0) return ShiftLeft(a, count == std::numeric_limits<int64_t>::min() ? 64 : -count);
    if (count >= 64) return a < 0 ? -1 : 0;
    return a >> count;
  }
  // Truncating; INT64_MIN % -1 is 0.
  static int64_t Remainder(int64_t a, int64_t b, Fault& fault) {
    if (b == 0) return fault = Fault::RemainderByZero, 0;
    if (b == -1) return 0;
    return a % b;
  }
};

struct IntegerMath {
  using Number = int64_t;

  static Number FromValue(const Value& v) { return v.AsInteger(); }
  static Number FromLiteral(const Instruction& in) { return in.literal.i; }
  static bool Truth(Number a) { return a != 0; }
  static Number FromBool(bool b) { return b ? 1 : 0; }
  static double ToReal(Number a) { return static_cast<double>(a); }
  static Number FromReal(double result, double argument, Fault& fault) {
    if (std::isnan(result) && !std::isnan(argument)) fault = Fault::Undefined;
    return TruncateToInteger(result);
  }

  static Number BitOr(Number a, Number b, Fault&) { return a | b; }
  static Number BitXor(Number a, Number b, Fault&) { return a ^ b; }
  static Number BitAnd(Number a, Number b, Fault&) { return a & b; }
  static Number Equal(Number a, Number b, Fault&) { return a == b; }
  static Number NotEqual(Number a, Number b, Fault&) { return a != b; }
  static Number Less(Number a, Number b, Fault&) { return a < b; }
  static Number Greater(Number a, Number b, Fault&) { return a > b; }
  static Number LessEqual(Number a, Number b, Fault&) { return a <= b; }
  static Number GreaterEqual(Number a, Number b, Fault&) { return a >= b; }
  static Number ShiftLeft(Number a, Number b, Fault&) { return BitOps::ShiftLeft(a, b); }
  static Number ShiftRight(Number a, Number b, Fault&) { return BitOps::ShiftRight(a, b); }
  static Number Add(Number a, Number b, Fault&) { return Wrap(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
  static Number Subtract(Number a, Number b, Fault&) {
    return Wrap(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
  }
  static Number Multiply(Number a, Number b, Fault&) {
    return Wrap(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
  }
  // Truncates toward zero; INT64_MIN / -1 wraps to INT64_MIN.
  static Number Divide(Number a, Number b, Fault& fault) {
    if (b == 0) return fault = Fault::DivisionByZero, 0;
    if (b == -1) return Negate(a, fault);
    return a / b;
  }
  static Number Remainder(Number a, Number b, Fault& fault) { return BitOps::Remainder(a, b, fault); }
  // Exact by repeated squaring, wrapping like multiplication. A negative
  // exponent leaves only 1 and -1 with a non-zero integer part.
  static Number Power(Number base, Number exponent, Fault& fault) {
    if (exponent < 0) {
      if (base == 0) return fault = Fault::ZeroToNegativePower, 0;
      if (base == 1) return 1;
      if (base == -1) return (exponent & 1) ? -1 : 1;
      return 0;
    }
    uint64_t result = 1;
    uint64_t factor = static_cast<uint64_t>(base);
    for (uint64_t e = static_cast<uint64_t>(exponent); e != 0; e >>= 1) {
      if (e & 1) result *= factor;
      factor *= factor;
    }
    return Wrap(result);
  }

  static Number Negate(Number a, Fault&) { return Wrap(0 - static_cast<uint64_t>(a)); }
  static Number Identity(Number a, Fault&) { return a; }
  static Number BitNot(Number a, Fault&) { return ~a; }
  static Number LogicalNot(Number a, Fault&) { return a == 0; }

  static Number Abs(Number a, Fault& fault) { return a < 0 ? Negate(a, fault) : a; }
  static Number Trunc(Number a, Fault&) { return a; }
  static Number Floor(Number a, Fault&) { return a; }
  static Number Ceil(Number a, Fault&) { return a; }
  static Number Sgn(Number a, Fault&) { return (a > 0) - (a < 0); }
  static Number Neg(Number a, Fault& fault) { return Negate(a, fault); }
  // To `places` decimal places, halves away from zero: an integer is unchanged
  // unless places is negative, which rounds to a multiple of 10^-places.
  static Number Round(Number a, Number places, Fault&);

 private:
  static Number Wrap(uint64_t bits) { return static_cast<Number>(bits); }
};

struct FloatMath {
  using Number = double;

  static Number FromValue(const Value& v) { return v.AsFloat(); }
  static Number FromLiteral(const Instruction& in) { return in.literal.f; }
  static bool Truth(Number a) { return a != 0.0; }
  static Number FromBool(bool b) { return b ? 1.0 : 0.0; }
  static double ToReal(Number a) { return a; }
  static Number FromReal(double result, double argument, Fault& fault) {
    if (std::isnan(result) && !std::isnan(argument)) fault = Fault::Undefined;
    return result;
  }

  static Number BitOr(Number a, Number b, Fault&) { return Real(Int(a) | Int(b)); }
  static Number BitXor(Number a, Number b, Fault&) { return Real(Int(a) ^ Int(b)); }
  static Number BitAnd(Number a, Number b, Fault&) { return Real(Int(a) & Int(b)); }
  static Number Equal(Number a, Number b, Fault&) { return FromBool(a == b); }
  static Number NotEqual(Number a, Number b, Fault&) { return FromBool(a != b); }
  static Number Less(Number a, Number b, Fault&) { return FromBool(a < b); }
  static Number Greater(Number a, Number b, Fault&) { return FromBool(a > b); }
  static Number LessEqual(Number a, Number b, Fault&) { return FromBool(a <= b); }
  static Number GreaterEqual(Number a, Number b, Fault&) { return FromBool(a >= b); }
  static Number ShiftLeft(Number a, Number b, Fault&) { return Real(BitOps::ShiftLeft(Int(a), Int(b))); }
  static Number ShiftRight(Number a, Number b, Fault&) { return Real(BitOps::ShiftRight(Int(a), Int(b))); }
  static Number Add(Number a, Number b, Fault&) { return a + b; }
  static Number Subtract(Number a, Number b, Fault&) { return a - b; }
  static Number Multiply(Number a, Number b, Fault&) { return a * b; }
  static Number Divide(Number a, Number b, Fault& fault) {
    if (b == 0.0) return fault = Fault::DivisionByZero, 0.0;
    return a / b;
  }
  static Number Remainder(Number a, Number b, Fault& fault) { return Real(BitOps::Remainder(Int(a), Int(b), fault)); }
  static Number Power(Number base, Number exponent, Fault& fault) {
    if (base == 0.0 && exponent < 0.0) return fault = Fault::ZeroToNegativePower, 0.0;
    const double result = std::pow(base, exponent);
    if (std::isnan(result) && !std::isnan(base) && !std::isnan(exponent)) fault = Fault::Undefined;
    return result;
  }

  static Number Negate(Number a, Fault&) { return -a; }
  static Number Identity(Number a, Fault&) { return a; }
  static Number BitNot(Number a, Fault&) { return Real(~Int(a)); }
  static Number LogicalNot(Number a, Fault&) { return FromBool(a == 0.0); }

  static Number Abs(Number a, Fault&) { return std::fabs(a); }
  static Number Trunc(Number a, Fault&) { return std::trunc(a); }
  static Number Floor(Number a, Fault&) { return std::floor(a); }
  static Number Ceil(Number a, Fault&) { return std::ceil(a); }
  static Number Sgn(Number a, Fault&) { return std::isnan(a) ? a : Real((a > 0) - (a < 0)); }
  static Number Neg(Number a, Fault&) { return -a; }
  // To `places` decimal places (truncated to an integer), halves away from zero.
  static Number Round(Number a, Number places, Fault&);

 private:
  static int64_t Int(Number a) { return TruncateToInteger(a); }
  static Number Real(int64_t a) { return static_cast<Number>(a); }
};

}  // namespace Kestravon::GenApi::Formula
