#pragma once
// A 2-D drawing bitmap over memory it does not own, as an image's bitmap view
// uses it: height rows of Stride bytes from Scan0, no pixel copied. The
// layouts are 8 bits per pixel indexed through a 256-entry palette, and 24
// and 32 bits per pixel RGB (bytes blue, green, red, and for 32 bits a fourth
// byte that is ignored).
//
// The owner of the memory detaches the bitmap before the memory goes; from
// then on the pixels cannot be reached (InvalidOperationException), while
// size, layout and palette stay readable. A bitmap may hold a reference to
// the owner of its memory, which it drops when it is detached, and a check
// that the memory is still there, for owners that may replace it without
// knowing of the bitmap: once the check fails the bitmap is detached.

#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace KestravonNET::Drawing {

class KESTRAVONNET_API Color {
 public:
  // Opaque black.
  Color() = default;
  // Each component 0 to 255, else ArgumentException.
  static Color FromArgb(int32_t red, int32_t green, int32_t blue);
  static Color FromArgb(int32_t alpha, int32_t red, int32_t green, int32_t blue);

  uint8_t A() const { return a_; }
  uint8_t R() const { return r_; }
  uint8_t G() const { return g_; }
  uint8_t B() const { return b_; }
  friend bool operator==(const Color&, const Color&) = default;

 private:
  uint8_t a_ = 255;
  uint8_t r_ = 0;
  uint8_t g_ = 0;
  uint8_t b_ = 0;
};

// The colours of an indexed bitmap; Bitmap::Palette hands out copies.
class KESTRAVONNET_API ColorPalette {
 public:
  explicit ColorPalette(size_t entries = 0) : entries_(entries) {}
  std::vector<Color>& Entries() { return entries_; }
  const std::vector<Color>& Entries() const { return entries_; }

 private:
  std::vector<Color> entries_;
};

enum class PixelFormat : int32_t {
  Format8bppIndexed = 0,
  Format24bppRgb = 1,
  Format32bppRgb = 2,
};

class KESTRAVONNET_API Bitmap {
 public:
  // Fails with ArgumentException for a width or height below 1, a null
  // scan0, a stride shorter than a row of pixels, or an unknown layout. Any
  // stride that holds a row will do. The palette of the indexed layout starts
  // with 256 opaque black entries.
  Bitmap(int32_t width, int32_t height, int32_t stride, Drawing::PixelFormat format, void* scan0,
         std::shared_ptr<const void> memoryOwner = nullptr, std::function<bool()> memoryStillThere = nullptr);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Stride() const { return stride_; }
  Drawing::PixelFormat PixelFormat() const { return format_; }
  static int32_t GetPixelFormatSize(Drawing::PixelFormat format);

  // The first row, while attached.
  void* Scan0() const;
  // The pixel's colour (through the palette for the indexed layout), while
  // attached; ArgumentException for a position outside the bitmap.
  Color GetPixel(int32_t x, int32_t y) const;

  // A copy of the palette: 256 entries for the indexed layout, none for the others.
  ColorPalette Palette() const;
  // Installs a copy; a palette of another length than Palette()'s fails with ArgumentException.
  void Palette(const ColorPalette& palette);

  bool IsAttached() const;
  // Cuts the bitmap off its memory for good.
  void Detach() { Cut(); }

 private:
  const uint8_t* Row(int32_t y) const;
  void Cut() const;

  int32_t width_;
  int32_t height_;
  int32_t stride_;
  Drawing::PixelFormat format_;
  // Cut when the check finds the memory gone, on any access.
  mutable uint8_t* scan0_;
  mutable std::shared_ptr<const void> memoryOwner_;
  mutable std::function<bool()> memoryStillThere_;
  ColorPalette palette_;
};

}  // namespace KestravonNET::Drawing
