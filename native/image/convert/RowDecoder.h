#pragma once
// Decoding one row of a source format into planes of samples: 8-bit planes
// for 8-bit data (and narrower data stretched to 8 bits), 16-bit planes
// holding `depth`-bit values otherwise. Colour filter array formats decode as
// grey: their samples, still in the pattern.

#include "image/PixelFormatTable.h"
#include "image/convert/PixelValues.h"

#include <cstdint>

namespace Kestravon::Detail {

struct RowDecoder {
  Channels channels = Channels::Grey;
  uint32_t depth = 0;  // 8: decode8 fills 8-bit planes; more: decode16 fills 16-bit planes
  // src holds one row pointer per plane of the format (one unless planar).
  void (*decode8)(const uint8_t* const* src, uint32_t width, const Planes<uint8_t>& out,
                  const PixelFormatInfo& info) = nullptr;
  void (*decode16)(const uint8_t* const* src, uint32_t width, const Planes<uint16_t>& out,
                   const PixelFormatInfo& info) = nullptr;
  explicit operator bool() const { return decode8 != nullptr || decode16 != nullptr; }
};

// The decoder of a format, or an empty one for formats no converter reads
// (3-D coordinates, confidence, bi-colour, sparse colour filters, compressed).
RowDecoder MakeRowDecoder(const PixelFormatInfo& info);

// The YUV and YCbCr part of MakeRowDecoder; the decoded planes are R, G, B.
RowDecoder MakeYuvRowDecoder(const PixelFormatInfo& info);

}  // namespace Kestravon::Detail
