#pragma once
// The pixel formats of images and the value set of the camera's PixelFormat
// feature: the native library's formats, number for number, from its one table.

#include <cstdint>

namespace KestravonNET {

// Numbered 0 to 238 in the order of the table (UNKNOWN_PIXELFORMAT is 238),
// then the count NUM_PIXELFORMAT.
enum class PixelFormatEnums : int32_t {
#define KESTRAVON_PIXEL_FORMAT(name, code, bpp, kind, arrangement, bits, packing, matrix) name,
#include <Kestravon/PixelFormats.def>
#undef KESTRAVON_PIXEL_FORMAT
  NUM_PIXELFORMAT
};

}  // namespace KestravonNET
