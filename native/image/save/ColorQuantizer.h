#pragma once
// A palette of at most 256 colours for an 8-bit indexed file, and the mapping
// of each pixel to its entry.
//
// An image with at most 256 distinct colours gets exactly those (the indexed
// file is then lossless). Otherwise the colours are counted on a 5-5-5 bit
// histogram and split by median cut: the box with the longest side (in
// histogram cells) among those holding more than one cell is cut across that
// side where half of its pixels lie on either side, until there are 256
// boxes; each palette entry is the mean of the pixels in its box, and each
// histogram cell maps to the nearest entry.

#include "image/save/RowReader.h"

#include <cstdint>
#include <vector>

namespace Kestravon::Detail {

class ColorQuantizer {
 public:
  // `rows` hands out BGR8 rows of `width` pixels.
  ColorQuantizer(RowReader& rows, uint32_t width, uint32_t height);

  // Entries as 0x00RRGGBB, at most 256.
  const std::vector<uint32_t>& Palette() const { return palette_; }
  // Palette indices of one BGR8 row.
  void MapRow(const uint8_t* bgr, uint32_t width, uint8_t* indices) const;

 private:
  bool CollectExactColors(RowReader& rows, uint32_t width, uint32_t height);
  void MedianCut(RowReader& rows, uint32_t width, uint32_t height);

  std::vector<uint32_t> palette_;
  bool exact_ = false;
  std::vector<uint8_t> cellToIndex_;  // 32768 cells of 5-5-5 bits, when not exact
};

}  // namespace Kestravon::Detail
