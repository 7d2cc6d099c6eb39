// What the image fuzz targets share: reading choices off the input, and an
// image of untrusted geometry and format over the bytes that remain.
#pragma once

#include <Kestravon/Image.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ImageFuzz {

using namespace Kestravon;

// Takes values off the front of the input; past its end every value is 0.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t Byte() { return Take(1) ? data_[at_ - 1] : 0; }
  template <class T>
  T Value() {
    T value{};
    if (Take(sizeof value)) std::memcpy(&value, data_ + at_ - sizeof value, sizeof value);
    return value;
  }
  // Copies the next n bytes (fewer at the end) to the front of `out`.
  void Bytes(void* out, size_t n) {
    const size_t count = n < size_ - at_ ? n : size_ - at_;
    std::memcpy(out, data_ + at_, count);
    at_ += count;
  }
  // What is left, as the pixel data.
  std::vector<uint8_t> Rest() {
    std::vector<uint8_t> rest(data_ + at_, data_ + size_);
    at_ = size_;
    return rest;
  }

 private:
  bool Take(size_t n) {
    if (size_ - at_ < n) {
      at_ = size_;
      return false;
    }
    at_ += n;
    return true;
  }
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Any number of the pixel format table, and a few past its end.
inline PixelFormatEnums AnyFormat(Input& in) {
  return static_cast<PixelFormatEnums>(in.Value<uint16_t>() %
                                       (static_cast<int>(PixelFormatEnums::NUM_PIXELFORMAT) + 6));
}

// The formats every source converts to.
inline constexpr PixelFormatEnums kDestinations[] = {
    PixelFormatEnums::Mono8,  PixelFormatEnums::Mono16, PixelFormatEnums::RGB8,  PixelFormatEnums::BGR8,
    PixelFormatEnums::RGBa8,  PixelFormatEnums::BGRa8,  PixelFormatEnums::RGB16, PixelFormatEnums::BGR16,
    PixelFormatEnums::RGBa16, PixelFormatEnums::BGRa16};

// A destination of conversion: mostly one that converts, else any number.
inline PixelFormatEnums AnyDestination(Input& in) {
  const uint8_t choice = in.Byte();
  if (choice < 0xE0) return kDestinations[choice % std::size(kDestinations)];
  return AnyFormat(in);
}

struct Geometry {
  uint64_t width = 0, height = 0, offsetX = 0, offsetY = 0;
  PixelFormatEnums format = PixelFormatEnums::Mono8;
};

// Mostly a small image the data may fill; else sizes of 32 or 64 bits, which
// the data rarely holds (every size computation must refuse rather than wrap).
inline Geometry AnyGeometry(Input& in, uint64_t smallWidth, uint64_t smallHeight) {
  Geometry g;
  const uint8_t mode = in.Byte();
  g.format = AnyFormat(in);
  switch (mode % 8) {
    case 6:
      g.width = in.Value<uint32_t>();
      g.height = in.Value<uint32_t>();
      break;
    case 7:
      g.width = in.Value<uint64_t>();
      g.height = in.Value<uint64_t>();
      break;
    default:
      g.width = in.Byte() % smallWidth;
      g.height = in.Byte() % smallHeight;
  }
  if (mode & 0x80) {
    g.offsetX = in.Value<uint32_t>();
    g.offsetY = in.Value<uint32_t>();
  }
  return g;
}

// The image over `pixels`, their size checked; throws Kestravon::Exception
// for geometry the data does not hold. No data is still a pointer (a null
// one would make the image own memory of its size).
inline ImagePtr MakeImage(const Geometry& g, std::vector<uint8_t>& pixels) {
  static uint8_t none = 0;
  uint8_t* data = pixels.empty() ? &none : pixels.data();
  return Image::Create(g.width, g.height, g.offsetX, g.offsetY, g.format, data, pixels.size());
}

}  // namespace ImageFuzz
