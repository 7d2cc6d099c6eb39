// EDGE_SENSING: edge-directed interpolation: green at a red or blue site is
// the mean of the two green neighbours along the direction (horizontal or
// vertical) in which green changes least, and red and blue follow by bilinear
// interpolation of their differences to that green.
#include "image/convert/CfaTile.h"
#include "image/convert/SimdKernels.h"

#include <cstdlib>

namespace Kestravon::Detail {

namespace {

// Green over the tile and one sample around it. At a colour site with green
// neighbours W, E (horizontal) and N, S (vertical), rounded half up:
//   |W - E| <= |N - S|:  G = (W + E) / 2
//   otherwise:           G = (N + S) / 2
// Ties go horizontal, as is usual for edge-aware green.
// With k, also the colour differences K = C - G of the colour sites, by cell
// (k[x >> 1] for the colour site x), which the vector colour kernel reads.
template <class T>
void GreenRow(const T* n, const T* c, const T* s, int64_t xBegin, int64_t xEnd, bool colourFirst, T* out, int16_t* k) {
  for (int64_t x = xBegin; x < xEnd; ++x) {
    if (((x & 1) == 0) != colourFirst) {
      out[x] = c[x];
      continue;
    }
    const int32_t w = c[x - 1], e = c[x + 1], nn = n[x], ss = s[x];
    const int32_t dh = std::abs(w - e), dv = std::abs(nn - ss);
    out[x] = static_cast<T>(dh <= dv ? (w + e + 1) >> 1 : (nn + ss + 1) >> 1);
    if (k) k[x >> 1] = static_cast<int16_t>(c[x] - out[x]);
  }
}

// Red and blue from colour differences K = C - G, which vary slowly across
// edges: at a colour site the other colour is G + mean K of the four diagonal
// neighbours; at a green site the row's colour is G + mean K of the left and
// right neighbours and the other colour G + mean K of those above and below.
template <class T>
void Run(const CfaTile<T>& t, RowSink<T>& sink) {
  thread_local TilePlane<T> green;
  thread_local TilePlane<int16_t> differences;  // by cell, for the vector colour kernel
  green.Reset(t.width, t.firstRow, t.rows, 2);  // kernels may read (not use) x = -2
  differences.Reset(t.width / 2 + 2, t.firstRow, t.rows, 1);
  const int64_t end = t.firstRow + t.rows;
  for (int64_t y = t.firstRow - 1; y < end + 1; ++y) {
    const bool colourFirst = t.ColourFirst(y);
    T* out = green.Row(y);
    int16_t* k = nullptr;
    uint32_t begin = 0, done = 0;  // columns a vector kernel did
    if constexpr (sizeof(T) == 1) {
      k = differences.Row(y);
      begin = t.KernelBegin();
      done = SimdEdgeSensingGreenRow(t.KernelRow(y - 1), t.KernelRow(y), t.KernelRow(y + 1), begin, t.KernelEnd(),
                                     colourFirst, out, k);
    }
    GreenRow(t.Row(y - 1), t.Row(y), t.Row(y + 1), -1, begin, colourFirst, out, k);
    GreenRow(t.Row(y - 1), t.Row(y), t.Row(y + 1), done, int64_t{t.width} + 1, colourFirst, out, k);
  }
  const int32_t max = t.maxValue;
  for (int64_t y = t.firstRow; y < end; ++y) {
    const bool red = t.IsRedRow(y), colourFirst = t.ColourFirst(y);
    const T *n = t.Row(y - 1), *c = t.Row(y), *s = t.Row(y + 1);
    const T *gn = green.Row(y - 1), *gc = green.Row(y), *gs = green.Row(y + 1);
    T* own = sink.Own(red);
    T* other = sink.Other(red);
    uint32_t begin = 0, done = 0;  // columns a vector kernel did
    if constexpr (sizeof(T) == 1)
      if (uint8_t* out = sink.Interleaved(y)) {
        begin = t.KernelBegin();
        done = SimdEdgeSensingColourRow(t.KernelRow(y), gc, differences.Row(y - 1), differences.Row(y),
                                        differences.Row(y + 1), begin, t.KernelEnd(), colourFirst, red, sink.bgr, out);
      }
    const auto pixel = [&](int64_t x) {
      const int32_t g = gc[x];
      sink.g[x] = static_cast<T>(g);
      if (((x & 1) == 0) == colourFirst) {
        own[x] = c[x];
        const int32_t k = n[x - 1] - gn[x - 1] + n[x + 1] - gn[x + 1] + s[x - 1] - gs[x - 1] + s[x + 1] - gs[x + 1];
        other[x] = ClampTo<T>(g + ((k + 2) >> 2), max);
      } else {
        own[x] = ClampTo<T>(g + ((c[x - 1] - gc[x - 1] + c[x + 1] - gc[x + 1] + 1) >> 1), max);
        other[x] = ClampTo<T>(g + ((n[x] - gn[x] + s[x] - gs[x] + 1) >> 1), max);
      }
    };
    for (int64_t x = 0; x < begin; ++x) pixel(x);
    for (int64_t x = done; x < int64_t{t.width}; ++x) pixel(x);
    sink.Emit(y, 0, begin);
    sink.Emit(y, done, t.width);
  }
}

}  // namespace

template <class T>
DemosaicAlgorithm<T> EdgeSensingDemosaic() {
  return {2, Run<T>, true};
}

template DemosaicAlgorithm<uint8_t> EdgeSensingDemosaic();
template DemosaicAlgorithm<uint16_t> EdgeSensingDemosaic();

}  // namespace Kestravon::Detail
