#include "genapi/formula/Arithmetic.h"

#include <algorithm>

namespace Kestravon::GenApi::Formula {

int64_t IntegerMath::Round(int64_t a, int64_t places, Fault&) {
  if (places >= 0) return a;
  // 10^38 still fits in 128 bits; from 10^20 on every int64 rounds to 0 anyway.
  if (places < -38) return 0;
  __int128 unit = 1;
  for (int64_t p = places; p < 0; ++p) unit *= 10;
  __int128 quotient = a / unit;
  const __int128 remainder = a % unit;
  if (2 * (remainder < 0 ? -remainder : remainder) >= unit) quotient += a < 0 ? -1 : 1;
  // |quotient * unit| <= |a| + unit: no 128-bit overflow; the int64 result wraps.
  return Wrap(static_cast<uint64_t>(quotient * unit));
}

double FloatMath::Round(double a, double places, Fault&) {
  const int64_t digits = std::clamp<int64_t>(Int(places), -308, 308);
  if (digits == 0) return std::round(a);
  if (digits > 0) {
    const double scale = std::pow(10.0, static_cast<double>(digits));
    const double scaled = a * scale;
    // Too large to have that many decimals: it has none to round away.
    if (!std::isfinite(scaled)) return a;
    return std::round(scaled) / scale;
  }
  const double unit = std::pow(10.0, static_cast<double>(-digits));
  return std::round(a / unit) * unit;
}

}  // namespace Kestravon::GenApi::Formula
