// HQ_LINEAR: gradient-corrected bilinear interpolation over a 5x5 window
// (Malvar, He and Cutler, 2004): each missing colour is the bilinear
// estimate plus a fixed fraction of the Laplacian of the colour present.
#include "image/convert/CfaTile.h"
#include "image/convert/SimdKernels.h"

namespace Kestravon::Detail {

namespace {

// The filters, in sixteenths (the paper's eighths doubled, so the halves are
// integers), for a pixel at (0, 0) whose row holds colour C and green:
//
//   G at a C site:      8 C + 4 (N + S + E + W) - 2 (C at distance 2, 4 of them)
//   other at a C site: 12 C + 4 (four diagonal other) - 3 (C at distance 2)
//   C at a G site:     10 G + 8 (E + W) - 2 (G at +-2 horizontally) - 2 (four diagonal G) + (G at +-2 vertically)
//   other at a G site: 10 G + 8 (N + S) - 2 (G at +-2 vertically) - 2 (four diagonal G) + (G at +-2 horizontally)
//
// where N, S, E, W are the four direct neighbours (green around a C site; C
// to the left and right and the other colour above and below a G site). Each
// sum is rounded, divided by 16 and clamped to the sample range.
template <class T>
void Run(const CfaTile<T>& t, RowSink<T>& sink) {
  for (int64_t y = t.firstRow; y < t.firstRow + t.rows; ++y) {
    const bool red = t.IsRedRow(y), colourFirst = t.ColourFirst(y);
    const T *n2 = t.Row(y - 2), *n1 = t.Row(y - 1), *c0 = t.Row(y), *s1 = t.Row(y + 1), *s2 = t.Row(y + 2);
    T* own = sink.Own(red);
    T* other = sink.Other(red);
    const int32_t max = t.maxValue;
    const auto put = [max](int32_t sum) { return ClampTo<T>((sum + 8) >> 4, max); };
    int64_t x = 0;
    if constexpr (sizeof(T) == 1)
      if (uint8_t* out = sink.Interleaved(y)) x = SimdHqLinearRow(c0, t.stride, t.width, colourFirst, red, sink.bgr, out);
    const int64_t done = x;
    for (; x < int64_t{t.width}; ++x) {
      const int32_t centre = c0[x];
      const int32_t diag = n1[x - 1] + n1[x + 1] + s1[x - 1] + s1[x + 1];
      const int32_t vert2 = n2[x] + s2[x], horz2 = c0[x - 2] + c0[x + 2];
      if (((x & 1) == 0) == colourFirst) {
        const int32_t ring = vert2 + horz2;
        own[x] = static_cast<T>(centre);
        sink.g[x] = put(8 * centre + 4 * (n1[x] + s1[x] + c0[x - 1] + c0[x + 1]) - 2 * ring);
        other[x] = put(12 * centre + 4 * diag - 3 * ring);
      } else {
        const int32_t common = 10 * centre - 2 * diag;
        sink.g[x] = static_cast<T>(centre);
        own[x] = put(common + 8 * (c0[x - 1] + c0[x + 1]) - 2 * horz2 + vert2);
        other[x] = put(common + 8 * (n1[x] + s1[x]) - 2 * vert2 + horz2);
      }
    }
    sink.Emit(y, done);
  }
}

}  // namespace

template <class T>
DemosaicAlgorithm<T> HqLinearDemosaic() {
  return {2, Run<T>};
}

template DemosaicAlgorithm<uint8_t> HqLinearDemosaic();
template DemosaicAlgorithm<uint16_t> HqLinearDemosaic();

}  // namespace Kestravon::Detail
