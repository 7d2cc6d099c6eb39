/*
 * Turns one row of a source image into planes of samples through a function pointer that is chosen
 * once per format. MakeRowDecoder sorts by format kind into Grey, Color or MakeYuvRowDecoder; the
 * first two then pick a routine by packing and bit width and record channels and depth. The caller
 * runs that routine for each row with the same PixelFormatInfo, because shared routines read bit
 * width and component order from it. The routines here keep no state between rows. A format
 * without a match yields a decoder with both pointers null, which tests false.
 */
#include "image/convert/RowDecoder.h"

#include <cstring>

namespace Kestravon::Detail {

namespace {

// Plane each interleaved component goes to.
struct ComponentOrder {
  // Also the distance from one pixel to the next, in components; entries of plane beyond count are
  // filler and are not read.
  uint32_t count;
  uint32_t plane[4];
};

// Entry c names the plane of the c-th component in memory, so BGR's {2, 1, 0} sends the first
// component to plane 2. Arrangements not listed are taken as three components in R, G, B order.
ComponentOrder OrderOf(Arrangement a) {
  switch (a) {
    case Arrangement::BGR:
      return {3, {2, 1, 0, 0}};
    case Arrangement::RGBA:
      return {4, {0, 1, 2, 3}};
    case Arrangement::BGRA:
      return {4, {2, 1, 0, 3}};
    case Arrangement::R:
      return {1, {0, 0, 0, 0}};
    case Arrangement::G:
      return {1, {1, 0, 0, 0}};
    case Arrangement::B:
      return {1, {2, 0, 0, 0}};
    default:
      return {3, {0, 1, 2, 0}};
  }
}

// Single-component R, G and B fall to the default and count as RGB, so consumers read all three
// colour planes; Color8 and ColorLe16 therefore zero the two planes the data lacks.
Channels ChannelsOf(Arrangement a) {
  switch (a) {
    case Arrangement::Grey:
    case Arrangement::SignedGrey:
    case Arrangement::GR:
    case Arrangement::RG:
    case Arrangement::GB:
    case Arrangement::BG:
      return Channels::Grey;
    case Arrangement::RGBA:
    case Arrangement::BGRA:
      return Channels::RGBA;
    default:
      return Channels::RGB;
  }
}

// ---- grey and colour filter array rows ----

void Grey8(const uint8_t* const* src, uint32_t width, const Planes<uint8_t>& out, const PixelFormatInfo&) {
  std::memcpy(out[0], src[0], width);
}

// Signed samples shift by half the range, so -128 is black and 127 white.
void SignedGrey8(const uint8_t* const* src, uint32_t width, const Planes<uint8_t>& out, const PixelFormatInfo&) {
  // Flipping the top bit equals adding 128 modulo 256: -128 (0x80) becomes 0, -1 (0xFF) becomes
  // 127 and 0 becomes 128.
  for (uint32_t x = 0; x < width; ++x) out[0][x] = static_cast<uint8_t>(src[0][x] ^ 0x80);
}

// 1, 2 or 4 bits per pixel, first pixel in the low bits; stretched to full
// scale by replication (a 1-bit 1 becomes 255, a 4-bit 15 becomes 255).
void GreyNarrow(const uint8_t* const* src, uint32_t width, const Planes<uint8_t>& out, const PixelFormatInfo& info) {
  const uint32_t bits = info.componentBits;
  // 255 divides evenly by 1, 3 and 15, giving factors 255, 85 and 17; a 2-bit 2 becomes 170.
  const uint32_t scale = 255 / ((1u << bits) - 1);
  for (uint32_t x = 0; x < width; ++x) {
    // The bit offset is 64-bit so that it cannot overflow on wide rows. Pixel 5 at 2 bits starts
    // at bit 10, which is byte 1, shift 2. With 1, 2 or 4 bits a pixel never straddles two bytes,
    // so one byte is enough.
    const uint64_t bit = uint64_t{x} * bits;
    out[0][x] = static_cast<uint8_t>(((src[0][bit / 8] >> (bit % 8)) & ((1u << bits) - 1)) * scale);
  }
}

void GreyLe16(const uint8_t* const* src, uint32_t width, const Planes<uint16_t>& out, const PixelFormatInfo& info) {
  // Clears whatever lies above the sample bits, so values stay below 2^depth: 12 bits give 0x0FFF,
  // and 16 bits give 0xFFFF, which keeps everything.
  const auto mask = static_cast<uint16_t>((1u << info.componentBits) - 1);
  for (uint32_t x = 0; x < width; ++x) out[0][x] = LoadLe16(src[0] + 2 * x) & mask;
}

// PFNC 12p: pixel pairs in 3 bytes, B0 = p0[7:0], B1 = p0[11:8] | p1[3:0] << 4, B2 = p1[11:4].
void Grey12p(const uint8_t* const* src, uint32_t width, const Planes<uint16_t>& out, const PixelFormatInfo&) {
  const uint8_t* p = src[0];
  uint32_t x = 0;
  // Bytes BC 3A 12 (hex) give the pixels 0xABC and 0x123.
  for (; x + 2 <= width; x += 2, p += 3) {
    out[0][x] = static_cast<uint16_t>(p[0] | ((p[1] & 0x0F) << 8));
    out[0][x + 1] = static_cast<uint16_t>((p[1] >> 4) | (p[2] << 4));
  }
  // The last pixel of an odd width needs only two bytes; the third byte of its group is not read.
  if (x < width) out[0][x] = static_cast<uint16_t>(p[0] | ((p[1] & 0x0F) << 8));
}

// PFNC 10p: four pixels in 5 bytes, one little-endian 40-bit word.
void Grey10p(const uint8_t* const* src, uint32_t width, const Planes<uint16_t>& out, const PixelFormatInfo&) {
  const uint8_t* p = src[0];
  uint32_t x = 0;
  for (; x + 4 <= width; x += 4, p += 5) {
    const uint64_t w =
        p[0] | (uint64_t{p[1]} << 8) | (uint64_t{p[2]} << 16) | (uint64_t{p[3]} << 24) | (uint64_t{p[4]} << 32);
    for (uint32_t i = 0; i < 4; ++i) out[0][x + i] = static_cast<uint16_t>((w >> (10 * i)) & 0x3FF);
  }
  // Four pixels fill exactly five bytes, so p is at a byte boundary here and k restarts at 0. The
  // one to three pixels left are read singly, because a full five-byte load could run past the
  // row.
  for (uint32_t k = 0; x < width; ++x, ++k) out[0][x] = static_cast<uint16_t>(LoadLsbComponent(p, k, 10));
}

// GigE Vision Packed: pixel pairs in 3 bytes, the high bits of p0 in B0 and
// of p1 in B2, the low bits of both in B1 (p0's in bits 0.., p1's in bits 4..).
void GreyGevPacked(const uint8_t* const* src, uint32_t width, const Planes<uint16_t>& out,
                   const PixelFormatInfo& info) {
  // Needs more than 8 bits, or the subtraction would wrap. At 10 bits the bytes 80 21 40 (hex)
  // give p0 = 0x200 | 1 = 0x201 and p1 = 0x100 | 2 = 0x102.
  const uint32_t low = info.componentBits - 8;  // 2 or 4 low bits
  const uint32_t lowMask = (1u << low) - 1;
  const uint8_t* p = src[0];
  for (uint32_t x = 0; x < width; x += 2, p += 3) {
    out[0][x] = static_cast<uint16_t>((p[0] << low) | (p[1] & lowMask));
    // At an odd width the last pair has no second pixel, so neither out nor the third byte is
    // touched for it.
    if (x + 1 < width) out[0][x + 1] = static_cast<uint16_t>((p[2] << low) | ((p[1] >> 4) & lowMask));
  }
}

// ---- interleaved colour rows ----

template <class T>
void ZeroMissing(uint32_t width, const Planes<T>& out, const ComponentOrder& order) {
  // Three and four component orders write every colour plane themselves. With a single component
  // the other two planes would otherwise keep what an earlier row left in them.
  if (order.count != 1) return;
  for (uint32_t p = 0; p < 3; ++p)
    if (p != order.plane[0]) std::memset(out[p], 0, width * sizeof(T));
}

// A four-component format writes plane 3 as well, so out has to provide an alpha plane for it.
void Color8(const uint8_t* const* src, uint32_t width, const Planes<uint8_t>& out, const PixelFormatInfo& info) {
  const ComponentOrder order = OrderOf(info.arrangement);
  const uint8_t* p = src[0];
  for (uint32_t x = 0; x < width; ++x, p += order.count)
    for (uint32_t c = 0; c < order.count; ++c) out[order.plane[c]][x] = p[c];
  ZeroMissing(width, out, order);
}

void ColorLe16(const uint8_t* const* src, uint32_t width, const Planes<uint16_t>& out, const PixelFormatInfo& info) {
  const ComponentOrder order = OrderOf(info.arrangement);
  const auto mask = static_cast<uint16_t>((1u << info.componentBits) - 1);
  const uint8_t* p = src[0];
  for (uint32_t x = 0; x < width; ++x, p += 2 * order.count)
    for (uint32_t c = 0; c < order.count; ++c) out[order.plane[c]][x] = LoadLe16(p + 2 * c) & mask;
  ZeroMissing(width, out, order);
}

// k runs on across pixels because components are packed without gaps: at 10 bits in three
// components, pixel 1 starts at component 3, which is bit 30.
void ColorLsb(const uint8_t* const* src, uint32_t width, const Planes<uint16_t>& out, const PixelFormatInfo& info) {
  const ComponentOrder order = OrderOf(info.arrangement);
  uint64_t k = 0;
  for (uint32_t x = 0; x < width; ++x)
    for (uint32_t c = 0; c < order.count; ++c, ++k)
      out[order.plane[c]][x] = static_cast<uint16_t>(LoadLsbComponent(src[0], k, info.componentBits));
}

// RGB10p32: R in bits 0-9, G in 10-19, B in 20-29 of one little-endian word.
void Rgb10p32(const uint8_t* const* src, uint32_t width, const Planes<uint16_t>& out, const PixelFormatInfo&) {
  // The top two bits of each word are ignored.
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t w = LoadLe32(src[0] + 4 * x);
    out[0][x] = static_cast<uint16_t>(w & 0x3FF);
    out[1][x] = static_cast<uint16_t>((w >> 10) & 0x3FF);
    out[2][x] = static_cast<uint16_t>((w >> 20) & 0x3FF);
  }
}

// 5-6-5 bits in one little-endian word, the first component in the low bits;
// each stretched to 8 bits by replicating its high bits.
void Color565(const uint8_t* const* src, uint32_t width, const Planes<uint8_t>& out, const PixelFormatInfo& info) {
  const bool bgr = info.arrangement == Arrangement::BGR565;
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t w = LoadLe16(src[0] + 2 * x);
    const uint32_t lo = w & 0x1F, mid = (w >> 5) & 0x3F, hi = (w >> 11) & 0x1F;
    // Replication makes the ends exact: 31 becomes 248 | 7 = 255, 16 becomes 128 | 4 = 132, and 0
    // stays 0. The 6-bit middle component does the same with shifts 2 and 4.
    const auto five = [](uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); };
    out[bgr ? 2 : 0][x] = five(lo);
    out[1][x] = static_cast<uint8_t>((mid << 2) | (mid >> 4));
    out[bgr ? 0 : 2][x] = five(hi);
  }
}

// ---- planar colour rows (one source row per plane) ----

void Planar8(const uint8_t* const* src, uint32_t width, const Planes<uint8_t>& out, const PixelFormatInfo&) {
  // Needs three row pointers in src; plane p is copied to plane p, with no reordering by
  // arrangement.
  for (uint32_t p = 0; p < 3; ++p) std::memcpy(out[p], src[p], width);
}

void PlanarLe16(const uint8_t* const* src, uint32_t width, const Planes<uint16_t>& out, const PixelFormatInfo& info) {
  const auto mask = static_cast<uint16_t>((1u << info.componentBits) - 1);
  for (uint32_t p = 0; p < 3; ++p)
    for (uint32_t x = 0; x < width; ++x) out[p][x] = LoadLe16(src[p] + 2 * x) & mask;
}

// A combination no case accepts still returns with channels set but both pointers null, so callers
// have to test the decoder before use.
RowDecoder Grey(const PixelFormatInfo& info) {
  RowDecoder d;
  d.channels = Channels::Grey;
  const uint32_t bits = info.componentBits;
  switch (info.packing) {
    case Packing::Unpacked:
      if (bits == 8) {
        d.depth = 8;
        d.decode8 = info.arrangement == Arrangement::SignedGrey ? SignedGrey8 : Grey8;
      } else if (bits > 8 && bits <= 16) {
        d.depth = bits;
        d.decode16 = GreyLe16;
      }
      break;
    case Packing::Lsb:
      if (bits < 8) {
        // Depth is 8 although the source is narrower, since GreyNarrow has already stretched the
        // samples to full scale.
        d.depth = 8;
        d.decode8 = GreyNarrow;
      } else if (bits == 10 || bits == 12) {
        d.depth = bits;
        d.decode16 = bits == 10 ? Grey10p : Grey12p;
      }
      break;
    case Packing::GevPacked:
      d.depth = bits;
      d.decode16 = GreyGevPacked;
      break;
    default:
      break;
  }
  return d;
}

RowDecoder Color(const PixelFormatInfo& info) {
  RowDecoder d;
  d.channels = ChannelsOf(info.arrangement);
  const uint32_t bits = info.componentBits;
  const bool planar = info.kind == FormatKind::Planar;
  switch (info.packing) {
    case Packing::Unpacked:
      // Exactly 8 bits takes the byte routines; other widths are read as two bytes per component
      // and masked.
      d.depth = bits;
      if (bits == 8)
        d.decode8 = planar ? Planar8 : Color8;
      else
        d.decode16 = planar ? PlanarLe16 : ColorLe16;
      break;
    case Packing::Lsb:
      d.depth = bits;
      d.decode16 = ColorLsb;
      break;
    case Packing::Lsb32:
      // Fixed rather than taken from bits, because Rgb10p32 has its 10-bit fields and plane order
      // built in.
      d.depth = 10;
      d.decode16 = Rgb10p32;
      break;
    case Packing::Word565:
      d.depth = 8;
      d.decode8 = Color565;
      break;
    default:
      break;
  }
  return d;
}

}  // namespace

RowDecoder MakeRowDecoder(const PixelFormatInfo& info) {
  switch (info.kind) {
    case FormatKind::Mono:
      // Mono formats with another arrangement get an empty decoder, whereas the filter array,
      // polarised and raw kinds below go to Grey whatever their arrangement.
      if (info.arrangement != Arrangement::Grey && info.arrangement != Arrangement::SignedGrey) return {};
      return Grey(info);
    case FormatKind::Bayer:
    case FormatKind::Polarized:
    case FormatKind::Raw:
      return Grey(info);
    case FormatKind::Color:
    case FormatKind::Planar:
      return Color(info);
    case FormatKind::Yuv:
      return MakeYuvRowDecoder(info);
    default:
      return {};
  }
}

}  // namespace Kestravon::Detail
