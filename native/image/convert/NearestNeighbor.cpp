// NEAREST_NEIGHBOR: every pixel of a 2x2 cell of the colour filter array
// (cells aligned to the image origin) takes the cell's red and blue samples
// and the green sample of its own row.
#include "image/convert/CfaTile.h"
#include "image/convert/SimdKernels.h"

namespace Kestravon::Detail {

namespace {

template <class T>
void Run(const CfaTile<T>& t, RowSink<T>& sink) {
  for (int64_t y = t.firstRow; y < t.firstRow + t.rows; ++y) {
    const bool red = t.IsRedRow(y), colourFirst = t.ColourFirst(y);
    const T* row = t.Row(y);
    const T* partner = t.Row(y ^ 1);  // the other row of the cell; row -1 or height exists in the margin
    T* own = sink.Own(red);
    T* other = sink.Other(red);
    // In a cell, this row's colour sample is at column c, its green at column g;
    // the partner row has the other colour at column g.
    const int64_t c = colourFirst ? 0 : 1, g = 1 - c;
    int64_t x = 0;
    if constexpr (sizeof(T) == 1)
      if (uint8_t* out = sink.Interleaved(y)) x = SimdNearestNeighborRow(row, partner, t.width, colourFirst, red, sink.bgr, out);
    const int64_t done = x;
    for (; x < int64_t{t.width}; ++x) {
      const int64_t cell = x & ~int64_t{1};
      own[x] = row[cell + c];
      sink.g[x] = row[cell + g];
      other[x] = partner[cell + g];
    }
    sink.Emit(y, done);
  }
}

}  // namespace

template <class T>
DemosaicAlgorithm<T> NearestNeighborDemosaic() {
  return {1, Run<T>};
}

template DemosaicAlgorithm<uint8_t> NearestNeighborDemosaic();
template DemosaicAlgorithm<uint16_t> NearestNeighborDemosaic();

}  // namespace Kestravon::Detail
