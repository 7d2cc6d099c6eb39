/*
 * Writes decoded planes as one interleaved row of a destination format. MakeRowEncoder maps the
 * format to a Layout and a component type, and Make instantiates Encode for both 8-bit and 16-bit
 * planes, so the caller picks the pointer that matches its decoder's planes. Encode then handles
 * grey, colour and alpha by the channels passed for the row.
 */
#include "image/convert/RowEncoder.h"

#include "image/convert/SimdKernels.h"

#include <cstring>

namespace Kestravon::Detail {

namespace {

// Destination layouts: components in memory order as plane numbers (R 0, G 1, B 2, A 3).
struct Layout {
  uint32_t count;
  uint32_t plane[4];
};

// Encode takes these by reference as template arguments, so they need static storage; in return,
// count and pixel step are compile-time constants.
constexpr Layout kGrey{1, {0}};
constexpr Layout kRgb{3, {0, 1, 2}};
constexpr Layout kBgr{3, {2, 1, 0}};
constexpr Layout kRgba{4, {0, 1, 2, 3}};
constexpr Layout kBgra{4, {2, 1, 0, 3}};

template <class D>
inline void Put(uint8_t* dst, D v) {
  // Copying bytes avoids an aligned store, as dst need not be aligned for D; the value is written
  // in the machine's byte order.
  std::memcpy(dst, &v, sizeof(D));
}

template <class S, class D, const Layout& L>
void Encode(const ConstPlanes<S>& in, Channels channels, uint32_t depth, uint32_t width, uint8_t* dst) {
  constexpr uint32_t dstBits = 8 * sizeof(D);
  // At most one of the two shifts is non-zero. A 12-bit 0xABC becomes 0xAB in 8 bits and 0xABC0 in
  // 16.
  const uint32_t down = depth > dstBits ? depth - dstBits : 0, up = depth < dstBits ? dstBits - depth : 0;
  const auto scale = [down, up](uint32_t v) { return static_cast<D>((v >> down) << up); };
  constexpr D opaque = static_cast<D>(~D{0});
  constexpr uint32_t step = L.count * sizeof(D);

  if constexpr (L.count == 1) {
    if (channels == Channels::Grey) {
      for (uint32_t x = 0; x < width; ++x) Put<D>(dst + x * step, scale(in[0][x]));
    } else {
      // Luma is taken at full source depth and scaled afterwards, so low bits still count in the
      // sum; even 16-bit input fits in 32 bits.
      for (uint32_t x = 0; x < width; ++x) Put<D>(dst + x * step, scale(Luma(in[0][x], in[1][x], in[2][x])));
    }
  } else {
    if (channels == Channels::Grey) {
      for (uint32_t x = 0; x < width; ++x) {
        const D v = scale(in[0][x]);
        for (uint32_t c = 0; c < 3; ++c) Put<D>(dst + x * step + c * sizeof(D), v);
        if constexpr (L.count == 4) Put<D>(dst + x * step + 3 * sizeof(D), opaque);
      }
      return;
    }
    // Bytes are copied without scale, which relies on 8-bit planes holding depth 8 values.
    // SimdInterleave3 returns the pixels it finished, 0 when disabled, and the loop does the rest:
    // width 100 gives 96 plus 4.
    if constexpr (sizeof(S) == 1 && sizeof(D) == 1 && L.count == 3) {
      if (channels != Channels::Grey) {
        const uint32_t done = SimdInterleave3(in[L.plane[0]], in[L.plane[1]], in[L.plane[2]], width, dst);
        dst += done * step;
        for (uint32_t x = done; x < width; ++x, dst += step)
          for (uint32_t c = 0; c < 3; ++c) dst[c] = in[L.plane[c]][x];
        return;
      }
    }
    // Plane 3 is read only for RGBA input.
    const bool alpha = channels == Channels::RGBA;
    for (uint32_t x = 0; x < width; ++x) {
      for (uint32_t c = 0; c < 3; ++c) Put<D>(dst + x * step + c * sizeof(D), scale(in[L.plane[c]][x]));
      if constexpr (L.count == 4) Put<D>(dst + x * step + 3 * sizeof(D), alpha ? scale(in[3][x]) : opaque);
    }
  }
}

template <const Layout& L, class D>
RowEncoder Make() {
  RowEncoder e;
  e.encode8 = Encode<uint8_t, D, L>;
  e.encode16 = Encode<uint16_t, D, L>;
  return e;
}

}  // namespace

RowEncoder MakeRowEncoder(PixelFormatEnums destination) {
  switch (destination) {
    case PixelFormatEnums::Mono8:
      return Make<kGrey, uint8_t>();
    case PixelFormatEnums::Mono16:
      return Make<kGrey, uint16_t>();
    case PixelFormatEnums::RGB8:
      return Make<kRgb, uint8_t>();
    case PixelFormatEnums::BGR8:
      return Make<kBgr, uint8_t>();
    case PixelFormatEnums::RGBa8:
      return Make<kRgba, uint8_t>();
    case PixelFormatEnums::BGRa8:
      return Make<kBgra, uint8_t>();
    case PixelFormatEnums::RGB16:
      return Make<kRgb, uint16_t>();
    case PixelFormatEnums::BGR16:
      return Make<kBgr, uint16_t>();
    case PixelFormatEnums::RGBa16:
      return Make<kRgba, uint16_t>();
    case PixelFormatEnums::BGRa16:
      return Make<kBgra, uint16_t>();
    default:
      return {};
  }
}

}  // namespace Kestravon::Detail
