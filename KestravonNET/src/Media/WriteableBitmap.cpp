#include <KestravonNET/Media/WriteableBitmap.h>

#include <KestravonNET/Runtime/Exceptions.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace KestravonNET::Media {

namespace {
// Rows of the back buffer start on four-byte boundaries.
int32_t AlignedStride(int32_t pixelWidth, PixelFormat format) {
  const int64_t stride = (int64_t{pixelWidth} * BitsPerPixel(format) + 31) / 32 * 4;
  if (stride > INT32_MAX)
    throw Runtime::ArgumentException(
        "A row of " + std::to_string(pixelWidth) + " pixels is longer than 2147483647 bytes.", "pixelWidth");
  return static_cast<int32_t>(stride);
}
}  // namespace

WriteableBitmap::WriteableBitmap(int32_t pixelWidth, int32_t pixelHeight, double dpiX, double dpiY,
                                 Media::PixelFormat pixelFormat)
    : BitmapSource(pixelWidth, pixelHeight, dpiX, dpiY, pixelFormat, AlignedStride(pixelWidth, pixelFormat)),
      backBuffer_(pixels_.size(), 0) {}

void WriteableBitmap::Lock() { ++locks_; }

void WriteableBitmap::AddDirtyRect(const Int32Rect& dirtyRect) {
  if (locks_ == 0) throw Runtime::InvalidOperationException("The bitmap must be locked to mark a dirty rectangle.");
  if (dirtyRect.X() < 0 || dirtyRect.Y() < 0 || dirtyRect.Width() < 0 || dirtyRect.Height() < 0 ||
      int64_t{dirtyRect.X()} + dirtyRect.Width() > PixelWidth() ||
      int64_t{dirtyRect.Y()} + dirtyRect.Height() > PixelHeight())
    throw Runtime::ArgumentException("The dirty rectangle leaves the bitmap.", "dirtyRect");
  if (dirtyRect.IsEmpty()) return;
  if (dirty_.IsEmpty()) {
    dirty_ = dirtyRect;
    return;
  }
  const int32_t left = std::min(dirty_.X(), dirtyRect.X());
  const int32_t top = std::min(dirty_.Y(), dirtyRect.Y());
  const int32_t right = std::max(dirty_.X() + dirty_.Width(), dirtyRect.X() + dirtyRect.Width());
  const int32_t bottom = std::max(dirty_.Y() + dirty_.Height(), dirtyRect.Y() + dirtyRect.Height());
  dirty_ = Int32Rect(left, top, right - left, bottom - top);
}

void WriteableBitmap::Unlock() {
  if (locks_ == 0) throw Runtime::InvalidOperationException("The bitmap is not locked.");
  if (--locks_ > 0 || dirty_.IsEmpty()) return;
  const int32_t bytesPerPixel = BitsPerPixel(Format()) / 8;
  const int64_t from = int64_t{dirty_.X()} * bytesPerPixel;
  const size_t bytes = static_cast<size_t>(dirty_.Width()) * bytesPerPixel;
  for (int32_t y = dirty_.Y(); y < dirty_.Y() + dirty_.Height(); ++y) {
    const int64_t at = int64_t{y} * stride_ + from;
    std::memcpy(pixels_.data() + at, backBuffer_.data() + at, bytes);
  }
  dirty_ = Int32Rect();
}

}  // namespace KestravonNET::Media
