#pragma once
// YCbCr to RGB in fixed point. With Y, Cb, Cr of `depth` bits, max = 2^depth - 1:
//   full range (JPEG):  Yn = Y / max,                 Cn = (C - 2^(depth-1)) / max
//   limited range:      Yn = (Y - 16 s) / (219 s),    Cn = (C - 128 s) / (224 s),   s = 2^(depth-8)
//   R = Yn + kr Crn,  G = Yn - kgb Cbn - kgr Crn,  B = Yn + kb Cbn   (times max)
// with kr = 2 (1 - Kr), kb = 2 (1 - Kb), kgb = kb Kb / Kg, kgr = kr Kr / Kg and
// (Kr, Kb) = (0.299, 0.114) for BT.601, (0.2126, 0.0722) for BT.709.
// The coefficients below fold the scales in, times 2^16.

#include "image/PixelFormatTable.h"

#include <cstdint>

namespace Kestravon::Detail {

struct YuvCoefficients {
  static constexpr int32_t kShift = 16;
  int32_t yOffset;
  int32_t cOffset;
  int32_t y;    // applied to Y - yOffset
  int32_t rCr;  // applied to Cr - cOffset
  int32_t gCb;  // subtracted, applied to Cb - cOffset
  int32_t gCr;  // subtracted, applied to Cr - cOffset
  int32_t bCb;  // applied to Cb - cOffset
};

YuvCoefficients CoefficientsFor(YuvMatrix matrix, uint32_t depth);

}  // namespace Kestravon::Detail
