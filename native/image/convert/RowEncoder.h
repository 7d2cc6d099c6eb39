#pragma once
// Encoding decoded planes into one row of a destination format.
//
// Scaling: a depth-bit value v becomes v >> (depth - 8) in 8-bit destinations
// and v << (16 - depth) in 16-bit ones (MSB-aligned; 8-bit 255 -> 65280).
// Colour to grey takes the BT.601 luma Y = (77 R + 150 G + 29 B + 128) / 256;
// grey to colour repeats the grey value; a missing alpha is opaque (maximum).

#include <Kestravon/ImageDefs.h>

#include "image/convert/PixelValues.h"

#include <cstdint>

namespace Kestravon::Detail {

struct RowEncoder {
  void (*encode8)(const ConstPlanes<uint8_t>& in, Channels channels, uint32_t depth, uint32_t width,
                  uint8_t* dst) = nullptr;
  void (*encode16)(const ConstPlanes<uint16_t>& in, Channels channels, uint32_t depth, uint32_t width,
                   uint8_t* dst) = nullptr;
  explicit operator bool() const { return encode8 != nullptr; }
};

// The encoder of a destination format, or an empty one for formats that are
// no conversion's destination. Destinations: Mono8, Mono16, RGB8, BGR8,
// RGBa8, BGRa8, RGB16, BGR16, RGBa16, BGRa16.
RowEncoder MakeRowEncoder(PixelFormatEnums destination);

// The luma of an RGB triple, in the same units.
inline uint32_t Luma(uint32_t r, uint32_t g, uint32_t b) { return (77 * r + 150 * g + 29 * b + 128) >> 8; }

}  // namespace Kestravon::Detail
