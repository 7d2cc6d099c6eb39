#include <KestravonNET/Media/BitmapSource.h>

#include <KestravonNET/Runtime/Exceptions.h>

#include <cstdint>
#include <cstring>

namespace KestravonNET::Media {

int32_t BitsPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::Gray8:
      return 8;
    case PixelFormat::Bgr24:
      return 24;
    case PixelFormat::Bgr32:
      return 32;
  }
  throw Runtime::ArgumentException("Unknown pixel format " + std::to_string(static_cast<int32_t>(format)) + ".",
                                   "pixelFormat");
}

BitmapSource::BitmapSource(int32_t pixelWidth, int32_t pixelHeight, double dpiX, double dpiY,
                           Media::PixelFormat pixelFormat, int32_t stride)
    : stride_(stride),
      pixelWidth_(pixelWidth),
      pixelHeight_(pixelHeight),
      dpiX_(dpiX),
      dpiY_(dpiY),
      format_(pixelFormat) {
  BitsPerPixel(pixelFormat);
  if (pixelWidth < 1 || pixelHeight < 1)
    throw Runtime::ArgumentException("A bitmap has at least one row and one column.");
  if (int64_t{pixelWidth} * (BitsPerPixel(pixelFormat) / 8) > INT32_MAX)
    throw Runtime::ArgumentException(
        "A row of " + std::to_string(pixelWidth) + " pixels is longer than 2147483647 bytes.", "pixelWidth");
  if (stride < RowBytes())
    throw Runtime::ArgumentException(
        "The stride " + std::to_string(stride) + " is shorter than a row of " + std::to_string(pixelWidth) + " pixels.",
        "stride");
  pixels_.assign(static_cast<size_t>(stride) * static_cast<size_t>(pixelHeight), 0);
}

int32_t BitmapSource::RowBytes() const { return pixelWidth_ * (BitsPerPixel(format_) / 8); }

std::shared_ptr<BitmapSource> BitmapSource::Create(int32_t pixelWidth, int32_t pixelHeight, double dpiX, double dpiY,
                                                   Media::PixelFormat pixelFormat, const void* buffer,
                                                   int32_t bufferSize, int32_t stride) {
  std::shared_ptr<BitmapSource> bitmap(new BitmapSource(pixelWidth, pixelHeight, dpiX, dpiY, pixelFormat, stride));
  if (!buffer) throw Runtime::ArgumentException("A bitmap needs the pixels to copy.", "buffer");
  const int64_t needed = int64_t{stride} * (pixelHeight - 1) + bitmap->RowBytes();
  if (bufferSize < needed)
    throw Runtime::ArgumentException("The buffer of " + std::to_string(bufferSize) + " bytes does not hold the " +
                                         std::to_string(needed) + " bytes of the pixels.",
                                     "bufferSize");
  std::memcpy(bitmap->pixels_.data(), buffer, static_cast<size_t>(needed));
  return bitmap;
}

void BitmapSource::CopyPixels(std::vector<uint8_t>& pixels, int32_t stride, int32_t offset) const {
  const int32_t rowBytes = RowBytes();
  if (stride < rowBytes)
    throw Runtime::ArgumentException("The stride " + std::to_string(stride) + " is shorter than a row.", "stride");
  if (offset < 0) throw Runtime::ArgumentException("The offset is negative.", "offset");
  const int64_t end = int64_t{offset} + int64_t{stride} * (pixelHeight_ - 1) + rowBytes;
  if (end > static_cast<int64_t>(pixels.size()))
    throw Runtime::ArgumentException("The array of " + std::to_string(pixels.size()) + " bytes does not hold the " +
                                         std::to_string(end) + " bytes the rows need.",
                                     "pixels");
  for (int32_t y = 0; y < pixelHeight_; ++y)
    std::memcpy(pixels.data() + offset + int64_t{y} * stride, pixels_.data() + int64_t{y} * stride_, rowBytes);
}

}  // namespace KestravonNET::Media
