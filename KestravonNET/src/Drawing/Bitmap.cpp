#include <KestravonNET/Drawing/Bitmap.h>

#include <KestravonNET/Runtime/Exceptions.h>

#include <string>

namespace KestravonNET::Drawing {

namespace {

uint8_t Component(int32_t value, const char* name) {
  if (value < 0 || value > 255)
    throw Runtime::ArgumentException(
        "Value of '" + std::to_string(value) + "' is not valid for '" + name + "': it must lie in 0 to 255.", name);
  return static_cast<uint8_t>(value);
}

constexpr const char* kDetached =
    "The bitmap is detached from its memory: the image it showed was released, disposed or reset.";

}  // namespace

Color Color::FromArgb(int32_t red, int32_t green, int32_t blue) { return FromArgb(255, red, green, blue); }

Color Color::FromArgb(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
  Color c;
  c.a_ = Component(alpha, "alpha");
  c.r_ = Component(red, "red");
  c.g_ = Component(green, "green");
  c.b_ = Component(blue, "blue");
  return c;
}

int32_t Bitmap::GetPixelFormatSize(Drawing::PixelFormat format) {
  switch (format) {
    case PixelFormat::Format8bppIndexed:
      return 8;
    case PixelFormat::Format24bppRgb:
      return 24;
    case PixelFormat::Format32bppRgb:
      return 32;
  }
  throw Runtime::ArgumentException("Unknown pixel format " + std::to_string(static_cast<int32_t>(format)) + ".",
                                   "format");
}

Bitmap::Bitmap(int32_t width, int32_t height, int32_t stride, Drawing::PixelFormat format, void* scan0,
               std::shared_ptr<const void> memoryOwner, std::function<bool()> memoryStillThere)
    : width_(width),
      height_(height),
      stride_(stride),
      format_(format),
      scan0_(static_cast<uint8_t*>(scan0)),
      memoryOwner_(std::move(memoryOwner)),
      memoryStillThere_(std::move(memoryStillThere)),
      palette_(format == PixelFormat::Format8bppIndexed ? 256 : 0) {
  const int32_t bytesPerPixel = GetPixelFormatSize(format) / 8;
  if (width < 1 || height < 1) throw Runtime::ArgumentException("A bitmap has at least one row and one column.");
  if (!scan0) throw Runtime::ArgumentException("A bitmap over memory needs its first row.", "scan0");
  if (stride < int64_t{width} * bytesPerPixel)
    throw Runtime::ArgumentException(
        "The stride " + std::to_string(stride) + " is shorter than a row of " + std::to_string(width) + " pixels.",
        "stride");
}

bool Bitmap::IsAttached() const {
  if (scan0_ && memoryStillThere_ && !memoryStillThere_()) Cut();
  return scan0_ != nullptr;
}

void* Bitmap::Scan0() const {
  if (!IsAttached()) throw Runtime::InvalidOperationException(kDetached);
  return scan0_;
}

const uint8_t* Bitmap::Row(int32_t y) const { return static_cast<const uint8_t*>(Scan0()) + int64_t{y} * stride_; }

Color Bitmap::GetPixel(int32_t x, int32_t y) const {
  if (x < 0 || x >= width_) throw Runtime::ArgumentException("The column lies outside the bitmap.", "x");
  if (y < 0 || y >= height_) throw Runtime::ArgumentException("The row lies outside the bitmap.", "y");
  const uint8_t* row = Row(y);
  if (format_ == PixelFormat::Format8bppIndexed) return palette_.Entries()[row[x]];
  const uint8_t* p = row + int64_t{x} * (GetPixelFormatSize(format_) / 8);
  return Color::FromArgb(p[2], p[1], p[0]);
}

ColorPalette Bitmap::Palette() const { return palette_; }

void Bitmap::Palette(const ColorPalette& palette) {
  if (palette.Entries().size() != palette_.Entries().size())
    throw Runtime::ArgumentException("This bitmap's palette has " + std::to_string(palette_.Entries().size()) +
                                         " entries, not " + std::to_string(palette.Entries().size()) + ".",
                                     "palette");
  palette_ = palette;
}

void Bitmap::Cut() const {
  scan0_ = nullptr;
  memoryOwner_.reset();
  memoryStillThere_ = nullptr;
}

}  // namespace KestravonNET::Drawing
