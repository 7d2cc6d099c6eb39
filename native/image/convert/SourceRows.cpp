#include "image/convert/SourceRows.h"

namespace Kestravon::Detail {

SourceRows::SourceRows(const ImageState& image)
    : image_(image), rowBits_(image.width * image.info->bitsPerPixel / image.geometry.planes) {
  if (image.geometry.continuous) scratch_.resize(image.geometry.rowBytes);
}

const uint8_t* SourceRows::Row(uint64_t y) {
  const ImageGeometry& g = image_.geometry;
  if (!g.continuous) return image_.data + y * g.stride;
  const uint64_t first = y * rowBits_, last = first + rowBits_ - 1;
  const uint8_t* p = image_.data + first / 8;
  const auto shift = static_cast<uint32_t>(first % 8);
  if (shift == 0) return p;  // decoders read a row's bits only, not the next row's in its last byte
  // Byte i of the row takes the high bits of source byte i and the low bits
  // of the one after, while that one still holds bits of this row.
  const uint64_t lastByte = last / 8 - first / 8;
  for (uint64_t i = 0; i < scratch_.size(); ++i) {
    const uint32_t next = i + 1 <= lastByte ? p[i + 1] : 0u;
    scratch_[i] = static_cast<uint8_t>((p[i] >> shift) | (next << (8 - shift)));
  }
  return scratch_.data();
}

void SourceRows::At(uint64_t y, const uint8_t* rows[4]) {
  const ImageGeometry& g = image_.geometry;
  if (g.continuous) {
    rows[0] = rows[1] = rows[2] = rows[3] = Row(y);  // one plane
    return;
  }
  for (uint32_t p = 0; p < 4; ++p) rows[p] = image_.data + (p < g.planes ? p * g.planeBytes : 0) + y * g.stride;
}

}  // namespace Kestravon::Detail
