#pragma once
// The pixel format table as data: what each format's bytes mean, and the
// geometry (stride, plane and image size) computed from it.

#include <Kestravon/ImageDefs.h>

#include <cstdint>

namespace Kestravon::Detail {

enum class FormatKind : uint8_t {
  Mono,
  Bayer,
  Color,
  Planar,
  Yuv,
  Polarized,
  Raw,
  Coord3D,
  Coord3DPlanar,
  Confidence,
  BiColor,
  Scf,
  Jpeg,
  None
};

enum class Arrangement : uint8_t {
  None,
  Grey,
  SignedGrey,
  R,
  G,
  B,
  RGB,
  BGR,
  RGBA,
  BGRA,
  RGB565,
  BGR565,
  GR,
  RG,
  GB,
  BG,
  YUV,
  UYV,
  YUYV,
  UYVY,
  YYUYYV,
  UYYVYY,
  CoordABC,
  CoordAC,
  CoordA,
  CoordB,
  CoordC,
  BGRG,
  RGBG,
  WBWG,
  WGWB,
  WGWR,
  WRWG
};

enum class Packing : uint8_t { Unpacked, GevPacked, Lsb, Lsb32, Word565, Float, Compressed };

enum class YuvMatrix : uint8_t { None, Full601, Bt601, Bt709, Yuv };

struct PixelFormatInfo {
  PixelFormatEnums format;
  const char* name;
  uint32_t code;  // PFNC or GigE Vision code, 0 for none
  uint32_t bitsPerPixel;
  FormatKind kind;
  Arrangement arrangement;
  uint32_t componentBits;
  Packing packing;
  YuvMatrix matrix;

  // Components per pixel (a 4:2:2 pixel counts Y, Cb and Cr).
  uint32_t Components() const;
  // Separate planes the data is stored in (1 unless planar).
  uint32_t Planes() const;
  // The width must be a multiple of this (pixels sharing chroma).
  uint32_t WidthMultiple() const;
  // Whether the geometry alone fixes the data size.
  bool HasFixedSize() const { return bitsPerPixel != 0; }
};

// The row of a format, or nullptr for a number outside the table.
const PixelFormatInfo* FindPixelFormat(PixelFormatEnums format);
// The row of a format; KESTRAVON_ERR_INVALID_PARAMETER for a number outside the table.
const PixelFormatInfo& PixelFormatInfoOf(PixelFormatEnums format);
// The format a transport-layer code names, or nullptr. Where a legacy GigE
// Vision name shares its code with a PFNC name (RGB8Packed and RGB8, the
// three YUV*Packed), the PFNC name is returned.
const PixelFormatInfo* FindPixelFormatByCode(uint64_t code);

struct ImageGeometry {
  uint64_t rowBytes = 0;    // bytes of one row of pixels of one plane
  uint64_t stride = 0;      // rowBytes plus the row padding
  uint64_t planeBytes = 0;  // stride * height
  uint64_t imageSize = 0;   // planeBytes * planes
  uint32_t planes = 1;
  // Rows that are not whole bytes run on in one bit stream, as PFNC packed
  // data does without padding: row y starts at bit y * width * bits. Such a
  // row has no byte stride: stride is 0, rowBytes the bytes of a row copied
  // out to a byte boundary, and planeBytes = imageSize = the bytes of the
  // whole stream, ceil(width * height * bits / 8).
  bool continuous = false;
};

// Geometry of width x height pixels of a format with xPadding bytes after each
// row. Rows start on byte boundaries. Refuses (KESTRAVON_ERR_INVALID_PARAMETER)
// a width or height beyond the caps of Limits.h, a width that is not a multiple
// of the format's chroma group, and sizes that overflow 64 bits. Formats
// without a fixed size get a zero size.
ImageGeometry ComputeGeometry(const PixelFormatInfo& info, uint64_t width, uint64_t height, uint64_t xPadding = 0);

// The continuous geometry of width x height pixels of a single-plane PFNC
// packed ("p") format whose rows are not whole bytes; for every other format
// and width, where both layouts are the same bytes or the format has no bit
// stream across rows, the geometry of ComputeGeometry without padding.
ImageGeometry ComputeContinuousGeometry(const PixelFormatInfo& info, uint64_t width, uint64_t height);

}  // namespace Kestravon::Detail
