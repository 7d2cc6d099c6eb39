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
// Makes the stores streamed past the caches so far visible before any later store.
void SimdStreamFence();
// Whether the AVX-512 kernels (SimdKernels512.cpp) run where they can: where
// the processor has AVX-512 with VBMI and SimdEnabled() holds. Tests switch
// them off to run the AVX2 ones.
bool WideSimdEnabled();
void SetWideSimdEnabled(bool enabled);

// dst[3x + c] = plane c [x].
uint32_t SimdInterleave3(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint32_t width, uint8_t* dst);

// The demosaic rows of NearestNeighbor.cpp, HqLinear.cpp and EdgeSensing.cpp
// over columns [begin, end) (begin even), written as three-byte pixels (B G R
// when bgr, else R G B) at out + 3 x, where out is the row's first pixel.
// Each returns the end of the columns it did (begin when none). Rows are
// readable within the algorithm's margin of [begin, end). redRow tells
// whether the row holds red (else blue) samples.
uint32_t SimdNearestNeighborRow(const uint8_t* row, const uint8_t* partner, uint32_t begin, uint32_t end,
                                bool colourFirst, bool redRow, bool bgr, uint8_t* out);
// Both rows of a row of cells at once (first the even row): they share their
// red and blue and load the samples once. With stream, the pixels are
// written past the caches where the rows allow it; SimdStreamFence then
// orders them before later stores.
uint32_t SimdNearestNeighborCell(const uint8_t* first, const uint8_t* second, uint32_t begin, uint32_t end,
                                 bool colourFirst, bool redRow, bool bgr, uint8_t* outFirst, uint8_t* outSecond,
                                 bool stream);
// SimdNearestNeighborRow in AVX-512, 64 pixels at a time (never streamed);
// SimdNearestNeighborRow and Cell run it where WideSimdEnabled().
uint32_t Simd512NearestNeighborRow(const uint8_t* row, const uint8_t* partner, uint32_t begin, uint32_t end,
                                   bool colourFirst, bool redRow, bool bgr, uint8_t* out);
// rows: two above, the row, two below.
uint32_t SimdHqLinearRow(const uint8_t* const rows[5], uint32_t begin, uint32_t end, bool colourFirst, bool redRow,
                         bool bgr, uint8_t* out);
// Green of one row (colour sites interpolated, green sites copied) into
// green, and the colour differences K = sample - green of its colour sites
// into k (k[i] for the colour site of cell i, the cell of pixels 2i, 2i + 1).
uint32_t SimdEdgeSensingGreenRow(const uint8_t* north, const uint8_t* row, const uint8_t* south, uint32_t begin,
                                 uint32_t end, bool colourFirst, uint8_t* green, int16_t* k);
// Red, green and blue from the row's samples, its green and the colour
// differences of the row and of the rows above and below (readable from
// cell begin / 2 - 1 to end / 2).
uint32_t SimdEdgeSensingColourRow(const uint8_t* row, const uint8_t* greenRow, const int16_t* kAbove,
                                  const int16_t* kRow, const int16_t* kBelow, uint32_t begin, uint32_t end,
                                  bool colourFirst, bool redRow, bool bgr, uint8_t* out);

// PFNC 12p pixel pairs to 16-bit values shifted up by 4 bits (MSB-aligned);
// src holds ceil(width * 1.5) bytes.
uint32_t SimdUnpack12p(const uint8_t* src, uint32_t width, uint16_t* dst);

// 4:2:2 (U Y0 V Y1 when uyvy, else Y0 U Y1 V) limited-range BT.601 to BGR,
// as YuvRowDecoder computes it; returns an even count.
uint32_t SimdYuv422ToBgr(const uint8_t* src, uint32_t width, bool uyvy, uint8_t* bgr);

}  // namespace Kestravon::Detail
