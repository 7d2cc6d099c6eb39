#pragma once
// The rows of an image as the row decoders read them: byte-aligned rows in
// place, and rows of a continuous bit stream (packed rows that are not whole
// bytes, running on) copied out to a byte boundary first.

#include "image/ImageState.h"

#include <cstdint>
#include <vector>

namespace Kestravon::Detail {

class SourceRows {
 public:
  explicit SourceRows(const ImageState& image);

  // Row y of each plane of the format (planes it lacks point at plane 0);
  // valid until the next call.
  void At(uint64_t y, const uint8_t* rows[4]);
  // Row y of the first plane; valid until the next call.
  const uint8_t* Row(uint64_t y);

 private:
  const ImageState& image_;
  uint64_t rowBits_;
  std::vector<uint8_t> scratch_;  // one realigned row of a continuous image
};

}  // namespace Kestravon::Detail
