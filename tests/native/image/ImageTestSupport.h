#pragma once
// Small helpers of the image tests: building images from literal bytes and
// reading their pixels back.

#include <Kestravon/Exception.h>
#include <Kestravon/Image.h>

#include "ErrorCode.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <vector>

namespace KestravonTest {

using Bytes = std::vector<uint8_t>;

// 16-bit values as little-endian bytes.
inline Bytes Le16(std::initializer_list<uint16_t> values) {
  Bytes b;
  for (uint16_t v : values) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  return b;
}

// An image owning a copy of the bytes.
inline Kestravon::ImagePtr MakeImage(Kestravon::PixelFormatEnums format, uint64_t width, uint64_t height,
                                     const Bytes& bytes) {
  Kestravon::ImagePtr image = Kestravon::Image::Create(width, height, 0, 0, format);
  std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(image->GetData()));
  return image;
}

inline Bytes PixelsOf(const Kestravon::ImagePtr& image) {
  const auto* p = static_cast<const uint8_t*>(image->GetData());
  return Bytes(p, p + image->GetImageSize());
}

inline Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

}  // namespace KestravonTest
