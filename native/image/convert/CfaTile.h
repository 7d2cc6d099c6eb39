#pragma once
// Demosaicing works tile by tile: a band of rows of colour filter array
// samples copied with a margin of reflected samples on every side (the
// border pass), so the algorithms read neighbours without border tests. An
// algorithm computes R, G and B for each row of the tile and hands the row to
// a sink, which encodes it into the destination.

#include "image/PixelFormatTable.h"
#include "image/convert/PixelValues.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kestravon::Detail {

// Where the colours sit: rows alternate between red rows (R and G) and blue
// rows (G and B); within a row, colour sites and green sites alternate.
struct CfaPattern {
  bool redRowsEven;     // red rows are the even rows
  bool redColourFirst;  // in a red row, x = 0 is R (else G); in a blue row the opposite holds
};

CfaPattern PatternOf(Arrangement arrangement);

template <class T>
struct CfaTile {
  const T* origin;   // the sample at (0, firstRow)
  ptrdiff_t stride;  // elements from one row to the next
  uint32_t width;
  uint32_t height;   // of the whole image
  int64_t firstRow;  // image row of the tile's first output row
  uint32_t rows;     // output rows
  uint32_t margin;   // samples readable beyond the tile on each side
  CfaPattern pattern;
  int32_t maxValue;

  const T* Row(int64_t y) const { return origin + (y - firstRow) * stride; }
  bool IsRedRow(int64_t y) const { return ((y & 1) == 0) == pattern.redRowsEven; }
  // Whether x = 0 of row y is a colour (R or B) site.
  bool ColourFirst(int64_t y) const { return IsRedRow(y) == pattern.redColourFirst; }
};

// Receives demosaiced rows: the algorithm fills r, g and b for x in
// [from, width) and calls Emit(y, from). Columns before `from` were written
// straight into Interleaved(y) by a vector kernel.
template <class T>
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void Emit(int64_t y, int64_t from) = 0;
  // The destination row when it holds three 8-bit samples per pixel (R G B,
  // or B G R when bgr), so kernels may write pixels there directly; null otherwise.
  virtual uint8_t* Interleaved(int64_t /*y*/) { return nullptr; }
  bool bgr = false;
  T* r = nullptr;
  T* g = nullptr;
  T* b = nullptr;
  // The row's own colour plane (R in red rows, B in blue rows) and the other one.
  T* Own(bool redRow) const { return redRow ? r : b; }
  T* Other(bool redRow) const { return redRow ? b : r; }
};

template <class T>
using DemosaicTile = void (*)(const CfaTile<T>& tile, RowSink<T>& sink);

template <class T>
struct DemosaicAlgorithm {
  uint32_t margin;  // samples the algorithm reads beyond a pixel in each direction
  DemosaicTile<T> run;
};

// The algorithms, one file each.
template <class T>
DemosaicAlgorithm<T> NearestNeighborDemosaic();
template <class T>
DemosaicAlgorithm<T> EdgeSensingDemosaic();
template <class T>
DemosaicAlgorithm<T> HqLinearDemosaic();
template <class T>
DemosaicAlgorithm<T> DirectionalFilterDemosaic();
template <class T>
DemosaicAlgorithm<T> WeightedDirectionalFilterDemosaic();
template <class T>
DemosaicAlgorithm<T> RigorousDemosaic();

// A plane of intermediate values addressable from -margin to width + margin
// in x and from firstRow - margin to firstRow + rows + margin in y.
template <class V>
class TilePlane {
 public:
  void Reset(uint32_t width, int64_t firstRow, uint32_t rows, uint32_t margin) {
    stride_ = static_cast<ptrdiff_t>(width) + 2 * margin;
    firstRow_ = firstRow;
    margin_ = margin;
    data_.resize(static_cast<size_t>(stride_) * (rows + 2 * margin));
  }
  V* Row(int64_t y) { return data_.data() + (y - firstRow_ + margin_) * stride_ + margin_; }
  const V* Row(int64_t y) const { return data_.data() + (y - firstRow_ + margin_) * stride_ + margin_; }

 private:
  std::vector<V> data_;
  ptrdiff_t stride_ = 0;
  int64_t firstRow_ = 0;
  uint32_t margin_ = 0;
};

}  // namespace Kestravon::Detail
