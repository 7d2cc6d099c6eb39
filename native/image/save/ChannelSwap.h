#pragma once
// Exchanges the first and third sample of every pixel of 8-bit colour rows:
// RGB8 <-> BGR8 (3 bytes a pixel) and RGBa8 <-> BGRa8 (4 bytes, alpha kept).
// The byte shuffle of SSSE3 does 5 or 4 pixels a step where the processor has
// it; the scalar loop does the rest of the row, or all of it.

#include <cstdint>

namespace Kestravon::Detail {

// channels is 3 or 4; src and dst may be the same row but must not overlap otherwise.
void SwapRedBlue(const uint8_t* src, uint8_t* dst, uint32_t pixels, uint32_t channels);

// The same with the scalar loop only, for comparison with the shuffling path.
void SwapRedBlueScalar(const uint8_t* src, uint8_t* dst, uint32_t pixels, uint32_t channels);

}  // namespace Kestravon::Detail
