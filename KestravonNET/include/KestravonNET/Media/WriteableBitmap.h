#pragma once
// A presentation-framework bitmap that the application writes: it locks the
// bitmap, writes into the back buffer (rows of BackBufferStride bytes,
// aligned to four bytes), marks what it changed with AddDirtyRect and
// unlocks; the last unlock copies the dirty area to the pixels the bitmap
// shows (CopyPixels). Locks nest.

#include <KestravonNET/Media/BitmapSource.h>

namespace KestravonNET::Media {

class KESTRAVONNET_API WriteableBitmap : public BitmapSource {
 public:
  // Zeroed pixels. ArgumentException for a size below 1 or an unknown layout.
  WriteableBitmap(int32_t pixelWidth, int32_t pixelHeight, double dpiX, double dpiY, Media::PixelFormat pixelFormat);

  void Lock();
  // The back buffer, valid while the bitmap lives; write it while locked.
  void* BackBuffer() { return backBuffer_.data(); }
  int32_t BackBufferStride() const { return stride_; }
  // InvalidOperationException unless locked; ArgumentException for a
  // rectangle that leaves the bitmap. An empty rectangle changes nothing.
  void AddDirtyRect(const Int32Rect& dirtyRect);
  // InvalidOperationException unless locked.
  void Unlock();

 private:
  std::vector<uint8_t> backBuffer_;
  int32_t locks_ = 0;
  Int32Rect dirty_;  // the bounding box of the dirty rectangles, empty when none
};

}  // namespace KestravonNET::Media
