#pragma once
// PNG row filtering: each row is stored as a filter type byte followed by the
// row's bytes minus a prediction from the left neighbour a, the byte above b
// and the upper-left c (all `bpp` bytes back, 0 outside the image):
//   0 None  x         1 Sub  x - a        2 Up  x - b
//   3 Average  x - floor((a + b) / 2)     4 Paeth  x - whichever of a, b, c is
//   nearest to a + b - c (ties prefer a, then b).
// The filter chosen per row is the one whose output has the smallest sum of
// absolute values when its bytes are read as signed, the usual heuristic
// (libpng's too): small residuals compress best.

#include <cstddef>
#include <cstdint>

namespace Kestravon::Detail {

// Writes the filter byte and `size` filtered bytes to out; prev is null for the
// first row; scratch holds 4 * size bytes.
void FilterPngRow(const uint8_t* row, const uint8_t* prev, size_t size, uint32_t bpp, uint8_t* out, uint8_t* scratch);

}  // namespace Kestravon::Detail
