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
#include <memory>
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
  // Direct mode: vector kernels read interior columns [2, width - 2) of
  // the source's rows, and the tile holds only the columns near the borders.
  bool direct = false;
  const uint8_t* source = nullptr;
  uint64_t sourceStride = 0;

  const T* Row(int64_t y) const { return origin + (y - firstRow) * stride; }
  // The source row of image row y (reflected into the image), for direct mode.
  const T* SourceRow(int64_t y) const {
    return reinterpret_cast<const T*>(source + static_cast<uint64_t>(Reflect101(y, height)) * sourceStride);
  }
  // Row y as the vector kernels read it.
  const T* KernelRow(int64_t y) const { return direct ? SourceRow(y) : Row(y); }
  // The columns vector kernels may cover: all of them from the tile, the
  // interior from the source.
  uint32_t KernelBegin() const { return direct ? 2 : 0; }
  uint32_t KernelEnd() const { return direct ? width - 2 : width; }
  bool IsRedRow(int64_t y) const { return ((y & 1) == 0) == pattern.redRowsEven; }
  // Whether x = 0 of row y is a colour (R or B) site.
  bool ColourFirst(int64_t y) const { return IsRedRow(y) == pattern.redColourFirst; }
};

// Receives demosaiced rows: the algorithm fills r, g and b for x in
// [from, to) and calls Emit(y, from, to), once or twice per row; columns it
// does not emit were written straight into Interleaved(y) by a vector kernel.
template <class T>
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void Emit(int64_t y, int64_t from, int64_t to) = 0;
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
  bool vectorInterior = false;  // has 8-bit vector kernels that can read the source directly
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
    // Grown only, zero-filled when it grows: a plane keeps its storage
    // between tiles. (A plain array: g++ 12 warns falsely on growing a
    // vector of bytes here.)
    const size_t size = static_cast<size_t>(stride_) * (rows + 2 * margin);
    if (size > capacity_) {
      data_ = std::make_unique<V[]>(size);
      capacity_ = size;
    }
  }
  V* Row(int64_t y) { return data_.get() + (y - firstRow_ + margin_) * stride_ + margin_; }
  const V* Row(int64_t y) const { return data_.get() + (y - firstRow_ + margin_) * stride_ + margin_; }

 private:
  std::unique_ptr<V[]> data_;
  size_t capacity_ = 0;
  ptrdiff_t stride_ = 0;
  int64_t firstRow_ = 0;
  uint32_t margin_ = 0;
};

}  // namespace Kestravon::Detail
