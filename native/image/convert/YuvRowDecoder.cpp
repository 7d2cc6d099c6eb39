/*
 * Turns one row of interleaved YCbCr samples into separate red, green and blue planes.
 * MakeYuvRowDecoder picks one of three row functions by packing and component width; they differ
 * in depth, sample type and the load function that fetches component k, and share DecodeYuv for
 * the rest. DecodeYuv asks GroupOf where the components sit and CoefficientsFor for the
 * fixed-point factors, both anew for each row, so no state is kept between rows.
 */
#include "image/convert/RowDecoder.h"
#include "image/convert/YuvMatrix.h"

#include <cmath>

namespace Kestravon::Detail {

// depth must be at least 8, as the shift by depth - 8 wraps below that. For limited range at 8
// bits, yScale is 255 / 219 and c.y becomes 76309, so a grey pixel with Y = 235 gives (219 * 76309
// + 32768) >> 16 = 255.
YuvCoefficients CoefficientsFor(YuvMatrix matrix, uint32_t depth) {
  const bool bt709 = matrix == YuvMatrix::Bt709;
  const double kr = bt709 ? 0.2126 : 0.299, kb = bt709 ? 0.0722 : 0.114, kg = 1.0 - kr - kb;
  const double max = static_cast<double>((1u << depth) - 1);
  const double s = static_cast<double>(1u << (depth - 8));
  const bool full = matrix == YuvMatrix::Full601;
  const double yScale = full ? 1.0 : max / (219.0 * s);
  const double cScale = full ? 1.0 : max / (224.0 * s);
  const double one = double{1 << YuvCoefficients::kShift};
  const auto fixed = [&](double v) { return static_cast<int32_t>(std::lround(v * one)); };
  YuvCoefficients c;
  c.yOffset = full ? 0 : static_cast<int32_t>(16 * s);
  c.cOffset = static_cast<int32_t>(1u << (depth - 1));
  c.y = fixed(yScale);
  c.rCr = fixed(2 * (1 - kr) * cScale);
  c.bCb = fixed(2 * (1 - kb) * cScale);
  c.gCb = fixed(2 * (1 - kb) * kb / kg * cScale);
  c.gCr = fixed(2 * (1 - kr) * kr / kg * cScale);
  return c;
}

namespace {

// Where Y, Cb and Cr sit in one group of components, and how many pixels it covers.
struct YuvGroup {
  uint32_t pixels;
  uint32_t components;
  uint32_t y[4];
  uint32_t cb, cr;
};

YuvGroup GroupOf(Arrangement a) {
  switch (a) {
    case Arrangement::YUV:
      return {1, 3, {0}, 1, 2};
    case Arrangement::UYV:
      return {1, 3, {1}, 0, 2};
    case Arrangement::YUYV:
      return {2, 4, {0, 2}, 1, 3};
    case Arrangement::UYVY:
      return {2, 4, {1, 3}, 0, 2};
    case Arrangement::YYUYYV:
      return {4, 6, {0, 1, 3, 4}, 2, 5};
    default:
      return {4, 6, {1, 2, 4, 5}, 0, 3};  // UYYVYY
  }
}

// Chroma is shared by the pixels of a group (4:2:2, 4:1:1): each takes it as it is.
template <class T, class Load>
void DecodeYuv(uint32_t width, const Planes<T>& out, const PixelFormatInfo& info, uint32_t depth, Load load) {
  const YuvGroup g = GroupOf(info.arrangement);
  const YuvCoefficients c = CoefficientsFor(info.matrix, depth);
  const int32_t max = static_cast<int32_t>((1u << depth) - 1);
  const int32_t half = 1 << (YuvCoefficients::kShift - 1);
  uint64_t k = 0;
  for (uint32_t x = 0; x < width; x += g.pixels, k += g.components) {
    const int32_t cb = static_cast<int32_t>(load(k + g.cb)) - c.cOffset;
    const int32_t cr = static_cast<int32_t>(load(k + g.cr)) - c.cOffset;
    // The rounding half is added once here, to the chroma sums, so the shifts below round to
    // nearest and the luma term must not add it again.
    const int32_t r = c.rCr * cr + half, gg = -c.gCb * cb - c.gCr * cr + half, b = c.bCb * cb + half;
    // The second test cuts a last group that is wider than what is left. Five pixels of YUYV start
    // a third group at k = 8 and write one pixel of it, yet Cr at 11 is still read, so the row
    // must hold whole groups.
    for (uint32_t i = 0; i < g.pixels && x + i < width; ++i) {
      const int32_t y = c.y * (static_cast<int32_t>(load(k + g.y[i])) - c.yOffset);
      out[0][x + i] = ClampTo<T>((y + r) >> YuvCoefficients::kShift, max);
      out[1][x + i] = ClampTo<T>((y + gg) >> YuvCoefficients::kShift, max);
      out[2][x + i] = ClampTo<T>((y + b) >> YuvCoefficients::kShift, max);
    }
  }
}

void Yuv8(const uint8_t* const* src, uint32_t width, const Planes<uint8_t>& out, const PixelFormatInfo& info) {
  const uint8_t* p = src[0];
  DecodeYuv(width, out, info, 8, [p](uint64_t k) { return p[k]; });
}

void YuvLe16(const uint8_t* const* src, uint32_t width, const Planes<uint16_t>& out, const PixelFormatInfo& info) {
  const uint8_t* p = src[0];
  const uint32_t mask = (1u << info.componentBits) - 1;
  DecodeYuv(width, out, info, info.componentBits, [p, mask](uint64_t k) { return LoadLe16(p + 2 * k) & mask; });
}

void YuvLsb(const uint8_t* const* src, uint32_t width, const Planes<uint16_t>& out, const PixelFormatInfo& info) {
  const uint8_t* p = src[0];
  const uint32_t bits = info.componentBits;
  DecodeYuv(width, out, info, bits, [p, bits](uint64_t k) { return LoadLsbComponent(p, k, bits); });
}

}  // namespace

RowDecoder MakeYuvRowDecoder(const PixelFormatInfo& info) {
  RowDecoder d;
  d.channels = Channels::RGB;
  d.depth = info.componentBits;
  // Packing is tested first, so 8-bit components in Lsb packing go to the 16-bit output too.
  if (info.packing == Packing::Lsb)
    d.decode16 = YuvLsb;
  else if (info.componentBits == 8)
    d.decode8 = Yuv8;
  else
    d.decode16 = YuvLe16;
  return d;
}

}  // namespace Kestravon::Detail
