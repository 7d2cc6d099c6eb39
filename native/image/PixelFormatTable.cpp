/*
 * Expands the pixel format definitions into a constant table whose row number equals the format's
 * enum number. Lookups return pointers or references into that table, so they stay valid for the
 * life of the program: a format number indexes it directly, while a transport code needs a scan of
 * the rows. The geometry functions take such a row and derive row, plane and image sizes with
 * arithmetic that throws instead of wrapping. ComputeContinuousGeometry starts from
 * ComputeGeometry's result, inheriting its limit and width checks, and replaces the sizes only
 * where rows share bytes.
 */
#include "image/PixelFormatTable.h"

#include <Kestravon/Exception.h>
#include <Kestravon/Limits.h>

#include <string>

namespace Kestravon::Detail {

namespace {

constexpr PixelFormatInfo kFormats[] = {
#define KESTRAVON_PIXEL_FORMAT(name, code, bpp, kind, arrangement, bits, packing, matrix)                        \
  {PixelFormatEnums::name, #name, code, bpp, FormatKind::kind, Arrangement::arrangement, bits, Packing::packing, \
   YuvMatrix::matrix},
#include <Kestravon/PixelFormats.def>
#undef KESTRAVON_PIXEL_FORMAT
};

// FindPixelFormat bounds its index by NUM_PIXELFORMAT, not by the array, so a missing row would
// let it point past the end.
static_assert(sizeof(kFormats) / sizeof(kFormats[0]) == static_cast<size_t>(PixelFormatEnums::NUM_PIXELFORMAT));

// Row i must describe enum value i, because FindPixelFormat uses the number as an index without
// comparing the format field.
constexpr bool RowsAreInOrder() {
  for (size_t i = 0; i < sizeof(kFormats) / sizeof(kFormats[0]); ++i)
    if (static_cast<size_t>(kFormats[i].format) != i) return false;
  return true;
}
static_assert(RowsAreInOrder());

// a * b + c, refusing to wrap.
uint64_t CheckedMulAdd(uint64_t a, uint64_t b, uint64_t c, const char* what) {
  uint64_t product = 0, sum = 0;
  // The addition runs only if the product did not wrap; what names the quantity in the error text.
  if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum))
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, (std::string("Image size overflows: ") + what).c_str());
  return sum;
}

}  // namespace

uint32_t PixelFormatInfo::Components() const {
  switch (arrangement) {
    case Arrangement::None:
      return 0;
    case Arrangement::RGBA:
    case Arrangement::BGRA:
      return 4;
    case Arrangement::RGB:
    case Arrangement::BGR:
    case Arrangement::RGB565:
    case Arrangement::BGR565:
    case Arrangement::YUV:
    case Arrangement::UYV:
    case Arrangement::YUYV:
    case Arrangement::UYVY:
    case Arrangement::YYUYYV:
    case Arrangement::UYYVYY:
    case Arrangement::CoordABC:
      return 3;
    case Arrangement::CoordAC:
    case Arrangement::BGRG:
    case Arrangement::RGBG:
      return 2;
    default:
      return 1;
  }
}

uint32_t PixelFormatInfo::Planes() const {
  return kind == FormatKind::Planar || kind == FormatKind::Coord3DPlanar ? Components() : 1;
}

uint32_t PixelFormatInfo::WidthMultiple() const {
  switch (arrangement) {
    case Arrangement::YUYV:
    case Arrangement::UYVY:
      return 2;
    case Arrangement::YYUYYV:
    case Arrangement::UYYVYY:
      return 4;
    default:
      return 1;
  }
}

const PixelFormatInfo* FindPixelFormat(PixelFormatEnums format) {
  // The unsigned cast turns a negative number into a huge one, so the single comparison rejects
  // both ends.
  const auto index = static_cast<uint32_t>(format);
  return index < static_cast<uint32_t>(PixelFormatEnums::NUM_PIXELFORMAT) ? &kFormats[index] : nullptr;
}

const PixelFormatInfo& PixelFormatInfoOf(PixelFormatEnums format) {
  const PixelFormatInfo* info = FindPixelFormat(format);
  if (!info)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER,
                    ("Unknown pixel format number " + std::to_string(static_cast<int32_t>(format))).c_str());
  return *info;
}

const PixelFormatInfo* FindPixelFormatByCode(uint64_t code) {
  // Rows without a code store 0, so searching for 0 would return an unrelated format.
  if (code == 0) return nullptr;
  // Later rows win: the legacy GigE Vision aliases come before their PFNC names.
  const PixelFormatInfo* found = nullptr;
  for (const PixelFormatInfo& info : kFormats)
    if (info.code == code) found = &info;
  return found;
}

ImageGeometry ComputeGeometry(const PixelFormatInfo& info, uint64_t width, uint64_t height, uint64_t xPadding) {
  if (width > Limits::kMaxImageWidth || height > Limits::kMaxImageHeight)
    KESTRAVON_THROW(
        KESTRAVON_ERR_INVALID_PARAMETER,
        ("Image geometry " + std::to_string(width) + " x " + std::to_string(height) + " exceeds the limit of " +
         std::to_string(Limits::kMaxImageWidth) + " x " + std::to_string(Limits::kMaxImageHeight))
            .c_str());
  if (width % info.WidthMultiple() != 0)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER,
                    (std::string("The width of a ") + info.name + " image must be a multiple of " +
                     std::to_string(info.WidthMultiple()) + ", not " + std::to_string(width))
                        .c_str());
  ImageGeometry g;
  g.planes = info.Planes();
  // bitsPerPixel counts all planes together: 24 bits in 3 planes leave 8 bits per pixel in each.
  const uint64_t bitsPerPlanePixel = info.bitsPerPixel / g.planes;
  // Adding 7 before dividing rounds up to whole bytes: 5 pixels of 12 bits are 60 bits, and 67 / 8
  // gives 8 bytes.
  g.rowBytes = (CheckedMulAdd(width, bitsPerPlanePixel, 7, "row") / 8);
  g.stride = CheckedMulAdd(g.rowBytes, 1, xPadding, "row padding");
  g.planeBytes = CheckedMulAdd(g.stride, height, 0, "plane");
  g.imageSize = CheckedMulAdd(g.planeBytes, g.planes, 0, "image");
  return g;
}

ImageGeometry ComputeContinuousGeometry(const PixelFormatInfo& info, uint64_t width, uint64_t height) {
  ImageGeometry g = ComputeGeometry(info, width, height);
  const uint64_t rowBits = width * info.bitsPerPixel;  // cannot wrap: ComputeGeometry checked it
  // A single row has no next row to run into, and whole-byte rows are laid out the same either
  // way, so both keep the plain geometry. Otherwise the padding bits vanish: 5 pixels of 10 bits
  // by 3 rows are 150 bits, (150 + 7) / 8 = 19 bytes, against 3 * 7 = 21 with byte-aligned rows.
  if (info.packing != Packing::Lsb || g.planes != 1 || rowBits % 8 == 0 || height < 2) return g;
  g.continuous = true;
  g.stride = 0;
  g.planeBytes = g.imageSize = CheckedMulAdd(rowBits, height, 7, "image") / 8;
  return g;
}

}  // namespace Kestravon::Detail
