#pragma once
// Presentation-framework bitmaps that own their pixels, as an image's
// bitmapsource and writeableBitmap views use them: BitmapSource holds an
// immutable copy, WriteableBitmap (WriteableBitmap.h) a back buffer that is
// written under a lock. The layouts are Gray8 (one byte per pixel), Bgr24
// (blue, green, red) and Bgr32 (blue, green, red and an unused byte); none
// has a palette.

#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KestravonNET::Media {

enum class PixelFormat : int32_t {
  Gray8 = 0,
  Bgr24 = 1,
  Bgr32 = 2,
};

// The layouts by name, as PixelFormats::Gray8.
namespace PixelFormats {
inline constexpr PixelFormat Gray8 = PixelFormat::Gray8;
inline constexpr PixelFormat Bgr24 = PixelFormat::Bgr24;
inline constexpr PixelFormat Bgr32 = PixelFormat::Bgr32;
}  // namespace PixelFormats

// Bits of one pixel of the layout; ArgumentException for an unknown one.
KESTRAVONNET_API int32_t BitsPerPixel(PixelFormat format);

class KESTRAVONNET_API Int32Rect {
 public:
  Int32Rect() = default;
  Int32Rect(int32_t x, int32_t y, int32_t width, int32_t height) : x_(x), y_(y), width_(width), height_(height) {}
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }
  friend bool operator==(const Int32Rect&, const Int32Rect&) = default;

 private:
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

class KESTRAVONNET_API BitmapSource {
 public:
  // A bitmap holding a copy of pixelHeight rows of stride bytes from buffer.
  // ArgumentException for a size below 1, a null buffer, a stride shorter
  // than a row of pixels, or a bufferSize that does not reach the last row's end.
  static std::shared_ptr<BitmapSource> Create(int32_t pixelWidth, int32_t pixelHeight, double dpiX, double dpiY,
                                              Media::PixelFormat pixelFormat, const void* buffer, int32_t bufferSize,
                                              int32_t stride);
  virtual ~BitmapSource() = default;
  BitmapSource(const BitmapSource&) = delete;
  BitmapSource& operator=(const BitmapSource&) = delete;

  int32_t PixelWidth() const { return pixelWidth_; }
  int32_t PixelHeight() const { return pixelHeight_; }
  double DpiX() const { return dpiX_; }
  double DpiY() const { return dpiY_; }
  Media::PixelFormat Format() const { return format_; }

  // Copies the rows into pixels, row y at offset + y * stride, each the
  // row's bytes; ArgumentException for a stride shorter than a row or an
  // array that does not hold the last row. The array is not resized.
  void CopyPixels(std::vector<uint8_t>& pixels, int32_t stride, int32_t offset) const;

 protected:
  // Zeroed pixels with rows of stride bytes.
  BitmapSource(int32_t pixelWidth, int32_t pixelHeight, double dpiX, double dpiY, Media::PixelFormat pixelFormat,
               int32_t stride);
  // Bytes of one row of pixels.
  int32_t RowBytes() const;

  int32_t stride_;
  std::vector<uint8_t> pixels_;

 private:
  int32_t pixelWidth_;
  int32_t pixelHeight_;
  double dpiX_;
  double dpiY_;
  Media::PixelFormat format_;
};

}  // namespace KestravonNET::Media
