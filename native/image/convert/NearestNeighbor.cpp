// NEAREST_NEIGHBOR: every pixel of a 2x2 cell of the colour filter array
// (cells aligned to the image origin) takes the cell's red and blue samples
// and the green sample of its own row.
#include "image/convert/CfaTile.h"
#include "image/convert/SimdKernels.h"

namespace Kestravon::Detail {

namespace {

// Outputs of at least this size do not stay in the caches for whoever reads
// them next: they are written past them, which saves reading every line of
// the destination before writing it (the output is three times the input).
constexpr uint64_t kStreamedOutputBytes = 4 << 20;

template <class T>
void Run(const CfaTile<T>& t, RowSink<T>& sink) {
  const bool stream = uint64_t{t.width} * t.height * 3 >= kStreamedOutputBytes;
  int64_t pairedRow = -1;  // the second row of a cell whose interior a vector kernel wrote with the first
  uint32_t pairedEnd = 0;
  for (int64_t y = t.firstRow; y < t.firstRow + t.rows; ++y) {
    const bool red = t.IsRedRow(y), colourFirst = t.ColourFirst(y);
    const T* row = t.Row(y);
    const T* partner = t.Row(y ^ 1);  // the other row of the cell; row -1 or height exists in the margin
    T* own = sink.Own(red);
    T* other = sink.Other(red);
    // In a cell, this row's colour sample is at column c, its green at column g;
    // the partner row has the other colour at column g.
    const int64_t c = colourFirst ? 0 : 1, g = 1 - c;
    uint32_t begin = 0, end = 0;  // columns a vector kernel did
    uint8_t* direct = nullptr;    // the destination row, where it holds three 8-bit samples per pixel
    if constexpr (sizeof(T) == 1)
      if (uint8_t* out = sink.Interleaved(y)) {
        direct = out;
        begin = t.KernelBegin();
        if (y == pairedRow) {
          end = pairedEnd;
        } else if ((y & 1) == 0 && y + 1 < t.firstRow + t.rows) {
          end = SimdNearestNeighborCell(t.KernelRow(y), t.KernelRow(y + 1), begin, t.KernelEnd(), colourFirst, red,
                                        sink.bgr, out, sink.Interleaved(y + 1), stream);
          pairedRow = y + 1;
          pairedEnd = end;
        } else {
          end = SimdNearestNeighborRow(t.KernelRow(y), t.KernelRow(y ^ 1), begin, t.KernelEnd(), colourFirst, red,
                                       sink.bgr, out);
        }
      }
    if constexpr (sizeof(T) == 1)
      if (direct) {
        // The columns left to do, straight into the destination's pixels.
        const auto put = [&](int64_t x) {
          const int64_t cell = x & ~int64_t{1};
          const uint8_t mine = row[cell + c], green = row[cell + g], theirs = partner[cell + g];
          const uint8_t r = red ? mine : theirs, b = red ? theirs : mine;
          uint8_t* p = direct + 3 * x;
          p[0] = sink.bgr ? b : r;
          p[1] = green;
          p[2] = sink.bgr ? r : b;
        };
        for (int64_t x = 0; x < begin; ++x) put(x);
        for (int64_t x = end; x < int64_t{t.width}; ++x) put(x);
        continue;
      }
    const auto pixel = [&](int64_t x) {
      const int64_t cell = x & ~int64_t{1};
      own[x] = row[cell + c];
      sink.g[x] = row[cell + g];
      other[x] = partner[cell + g];
    };
    for (int64_t x = 0; x < begin; ++x) pixel(x);
    for (int64_t x = end; x < int64_t{t.width}; ++x) pixel(x);
    sink.Emit(y, 0, begin);
    sink.Emit(y, end, t.width);
  }
  if (stream) SimdStreamFence();
}

}  // namespace

template <class T>
DemosaicAlgorithm<T> NearestNeighborDemosaic() {
  return {1, Run<T>, true};
}

template DemosaicAlgorithm<uint8_t> NearestNeighborDemosaic();
template DemosaicAlgorithm<uint16_t> NearestNeighborDemosaic();

}  // namespace Kestravon::Detail
