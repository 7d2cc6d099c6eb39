#pragma once
// Conversion of a double to int64, as every float-to-integer step of the
// formula engine does it.

#include <cmath>
#include <cstdint>
#include <limits>

namespace Kestravon::GenApi::Formula {

// Truncates toward zero; NaN gives 0; values beyond the int64 range saturate.
inline int64_t TruncateToInteger(double value) {
  // 2^63 is exact in double; every double below it and at or above -2^63 converts without overflow.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (std::isnan(value)) return 0;
  if (value >= kTwoTo63) return std::numeric_limits<int64_t>::max();
  if (value < -kTwoTo63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

}  // namespace Kestravon::GenApi::Formula
