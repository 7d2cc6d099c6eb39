/*
 * Converts rows of a pixel view to a target sample layout along one of four paths, chosen once in
 * the constructor. Row returns either a pointer into the view or the reader's own buffer, which
 * the next converted row overwrites, while RowInto fills memory the caller supplies. When bytes
 * must change, both go through Convert, which passes the mixed cases to ConvertGeneral. Since the
 * buffer is shared between calls, each thread needs its own reader to call Row.
 */
#include "image/save/RowReader.h"

#include "image/save/ChannelSwap.h"
#include "image/save/SampleLayoutInfo.h"

#include <cstring>

namespace Kestravon::Detail {
namespace {

// memcpy reads in the machine's byte order and makes no demand on the alignment of p.
inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline void Store16(uint8_t* p, uint16_t v, bool bigEndian) {
  if (bigEndian) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
  } else {
    std::memcpy(p, &v, 2);
  }
}

// The source channel that feeds each target channel; -1 is an opaque alpha.
void ChannelSources(const SampleLayoutInfo& src, const SampleLayoutInfo& dst, int (&sources)[4]) {
  // Entries beyond dst.channels stay as the caller set them.
  for (uint32_t k = 0; k < dst.channels; ++k) {
    if (!dst.color) {
      sources[k] = 0;
      continue;
    }
    // Which colour the target channel holds: 0 red, 1 green, 2 blue, 3 alpha.
    const uint32_t colour = k == 3 ? 3 : (dst.bgr ? 2 - k : k);
    if (colour == 3) {
      sources[k] = src.alpha ? 3 : -1;
    } else if (!src.color) {
      sources[k] = 0;
    } else {
      // Going from BGR to RGB, target channel 0 is red (colour 0) and is read from source channel
      // 2.
      sources[k] = static_cast<int>(src.bgr ? 2 - colour : colour);
    }
  }
}

}  // namespace

RowReader::RowReader(const PixelView& view, SampleLayout target, bool bigEndian16)
    : view_(view), target_(target), bigEndian16_(bigEndian16) {
  const SampleLayoutInfo& src = InfoOf(view.layout);
  const SampleLayoutInfo& dst = InfoOf(target);
  rowBytes_ = uint64_t{view.width} * BytesPerPixel(target);
  // The flag has no effect on an 8-bit target.
  const bool swap16 = bigEndian16 && dst.bytesPerSample == 2;
  if (view.layout == target) {
    kind_ = swap16 ? Kind::SwapBytes : Kind::Direct;
  } else if (!swap16 && src.color && dst.color && src.alpha == dst.alpha && src.bytesPerSample == 1 &&
             dst.bytesPerSample == 1) {
    // Equal layouts were taken above, so with depth and alpha alike only the red and blue order
    // can differ.
    kind_ = Kind::SwapRedBlue;  // RGB8 <-> BGR8 and RGBa8 <-> BGRa8
  } else {
    kind_ = Kind::General;
  }
  // Sized once here, so Row does not allocate; a Direct reader leaves it empty.
  if (kind_ != Kind::Direct) buffer_.resize(rowBytes_);
}

const uint8_t* RowReader::Row(uint32_t y) {
  const uint8_t* src = view_.data + view_.stride * y;
  if (kind_ == Kind::Direct) return src;
  Convert(src, buffer_.data());
  return buffer_.data();
}

void RowReader::RowInto(uint32_t y, uint8_t* dst) {
  const uint8_t* src = view_.data + view_.stride * y;
  if (kind_ == Kind::Direct) {
    std::memcpy(dst, src, rowBytes_);
  } else {
    Convert(src, dst);
  }
}

void RowReader::Convert(const uint8_t* src, uint8_t* dst) const {
  switch (kind_) {
    case Kind::Direct:
      std::memcpy(dst, src, rowBytes_);
      break;
    case Kind::SwapRedBlue:
      SwapRedBlue(src, dst, view_.width, InfoOf(target_).channels);
      break;
    case Kind::SwapBytes:
      for (uint64_t i = 0; i < rowBytes_; i += 2) {
        // Saving the low byte first keeps the swap correct even if src and dst are the same row.
        const uint8_t low = src[i];
        dst[i] = src[i + 1];
        dst[i + 1] = low;
      }
      break;
    case Kind::General:
      ConvertGeneral(src, dst);
      break;
  }
}

void RowReader::ConvertGeneral(const uint8_t* src, uint8_t* dst) const {
  const SampleLayoutInfo& s = InfoOf(view_.layout);
  const SampleLayoutInfo& d = InfoOf(target_);
  int sources[4] = {0, 0, 0, 0};
  ChannelSources(s, d, sources);
  const uint32_t srcPixel = s.channels * s.bytesPerSample;
  const uint32_t dstPixel = d.channels * d.bytesPerSample;
  for (uint32_t x = 0; x < view_.width; ++x, src += srcPixel, dst += dstPixel) {
    for (uint32_t k = 0; k < d.channels; ++k) {
      const int from = sources[k];
      uint32_t v;  // in the source's depth
      if (from < 0) {
        // Opaque is given in the source's depth because the depth conversion below still applies:
        // 0xFF * 257 is 0xFFFF, and 0xFFFF >> 8 is 0xFF.
        v = s.bytesPerSample == 2 ? 0xFFFF : 0xFF;
      } else if (s.bytesPerSample == 2) {
        v = Load16(src + 2 * from);
      } else {
        v = src[from];
      }
      if (d.bytesPerSample == 2) {
        // Multiplying by 257 repeats the byte, so 0x12 becomes 0x1212, and the largest result
        // still fits 16 bits.
        Store16(dst + 2 * k, static_cast<uint16_t>(s.bytesPerSample == 2 ? v : v * 257), bigEndian16_);
      } else {
        // The low byte is dropped without rounding: 0x12FF becomes 0x12.
        dst[k] = static_cast<uint8_t>(s.bytesPerSample == 2 ? v >> 8 : v);
      }
    }
  }
}

}  // namespace Kestravon::Detail
