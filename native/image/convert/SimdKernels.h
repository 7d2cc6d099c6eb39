#pragma once
// Vector kernels of the 8-bit converters. Each handles a prefix of a row and
// returns how many pixels it did; the scalar code finishes the row, so the
// results are identical with and without them. They run only where the
// processor has AVX2 and SimdEnabled() holds (each returns 0 otherwise).

#include <cstddef>
#include <cstdint>

namespace Kestravon::Detail {

// Whether the vector kernels run (true where the processor supports them).
// Tests switch them off to compare with the scalar code.
bool SimdEnabled();
void SetSimdEnabled(bool enabled);

// dst[3x + c] = plane c [x].
uint32_t SimdInterleave3(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint32_t width, uint8_t* dst);

// The demosaic rows of NearestNeighbor.cpp, HqLinear.cpp and EdgeSensing.cpp,
// written as three-byte pixels (B G R when bgr, else R G B) to out; rows are
// `stride` samples apart and readable within the algorithm's margin. redRow
// tells whether the row holds red (else blue) samples.
uint32_t SimdNearestNeighborRow(const uint8_t* row, const uint8_t* partner, uint32_t width, bool colourFirst,
                                bool redRow, bool bgr, uint8_t* out);
uint32_t SimdHqLinearRow(const uint8_t* row, ptrdiff_t stride, uint32_t width, bool colourFirst, bool redRow, bool bgr,
                         uint8_t* out);
// Green of one row (colour sites interpolated, green sites copied) into green.
uint32_t SimdEdgeSensingGreenRow(const uint8_t* row, ptrdiff_t stride, uint32_t width, bool colourFirst,
                                 uint8_t* green);
// Red, green and blue from the row's samples and the green plane (rows
// greenStride apart, readable two samples beyond the row).
uint32_t SimdEdgeSensingColourRow(const uint8_t* row, ptrdiff_t stride, const uint8_t* greenRow,
                                  ptrdiff_t greenStride, uint32_t width, bool colourFirst, bool redRow, bool bgr,
                                  uint8_t* out);

// PFNC 12p pixel pairs to 16-bit values shifted up by 4 bits (MSB-aligned);
// src holds ceil(width * 1.5) bytes.
uint32_t SimdUnpack12p(const uint8_t* src, uint32_t width, uint16_t* dst);

// 4:2:2 (U Y0 V Y1 when uyvy, else Y0 U Y1 V) limited-range BT.601 to BGR,
// as YuvRowDecoder computes it; returns an even count.
uint32_t SimdYuv422ToBgr(const uint8_t* src, uint32_t width, bool uyvy, uint8_t* bgr);

}  // namespace Kestravon::Detail
