// The bitmap views of an image: the drawing bitmap over the native pixels,
// decided on for every image and made when it is first read, and the two presentation-framework copies, built on
// a conversion's destination.
#include <KestravonNET/ManagedImage.h>

#include <Kestravon/Image.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

namespace KestravonNET {

namespace {

// The layouts of the views by pixel format; every other format has no views.
struct ViewLayout {
  Kestravon::PixelFormatEnums format;
  Drawing::PixelFormat drawing;
  Media::PixelFormat media;
};

constexpr ViewLayout kViewLayouts[] = {
    {Kestravon::PixelFormatEnums::Mono8, Drawing::PixelFormat::Format8bppIndexed, Media::PixelFormats::Gray8},
    {Kestravon::PixelFormatEnums::Raw8, Drawing::PixelFormat::Format8bppIndexed, Media::PixelFormats::Gray8},
    {Kestravon::PixelFormatEnums::BGR8, Drawing::PixelFormat::Format24bppRgb, Media::PixelFormats::Bgr24},
    {Kestravon::PixelFormatEnums::BGRa8, Drawing::PixelFormat::Format32bppRgb, Media::PixelFormats::Bgr32},
};

constexpr double kDpi = 96.0;
constexpr const char* kNullDestination = "Destination image is null.";

// The geometry a view is built from; none for a format without views or an
// image without pixels.
struct ViewSource {
  ViewLayout layout;
  int32_t width;
  int32_t height;
  int32_t stride;
  uint8_t* data;
};

std::optional<ViewSource> ViewSourceOf(const Kestravon::Image& image) {
  const Kestravon::PixelFormatEnums format = image.GetPixelFormat();
  const auto* layout = std::find_if(std::begin(kViewLayouts), std::end(kViewLayouts),
                                    [&](const ViewLayout& l) { return l.format == format; });
  if (layout == std::end(kViewLayouts)) return std::nullopt;
  const ViewSource source{*layout, static_cast<int32_t>(image.GetWidth()), static_cast<int32_t>(image.GetHeight()),
                          static_cast<int32_t>(image.GetStride()), static_cast<uint8_t*>(image.GetData())};
  if (source.width < 1 || source.height < 1 || !source.data) return std::nullopt;
  return source;
}

// The grey ramp of 8-bit indexed views: entry i has red, green and blue i.
const Drawing::ColorPalette& GreyPalette() {
  static const Drawing::ColorPalette palette = [] {
    Drawing::ColorPalette grey(256);
    for (int32_t i = 0; i < 256; ++i) grey.Entries()[i] = Drawing::Color::FromArgb(i, i, i);
    return grey;
  }();
  return palette;
}

}  // namespace

void ManagedImage::DetachBitmap() {
  if (m_bitmap) m_bitmap->Detach();
  if (m_pendingBitmap) m_pendingBitmap->detached = true;
}

void ManagedImage::UpdateBitmap() {
  Kestravon::Image& image = Live();
  Detail::NativeCall([&] {
    // The memory the old view shows may go with this rebuild.
    DetachBitmap();
    m_bitmap = nullptr;
    m_pendingBitmap.reset();
    const std::optional<ViewSource> source = ViewSourceOf(image);
    if (!source) return;
    m_pendingBitmap = PendingBitmap{source->layout.drawing, source->width,         source->height, source->stride,
                                    source->data,           image.GetBufferSize(), false};
    // A geometry the bitmap refuses fails here, as the image changes.
    if (source->stride < int64_t{source->width} * Drawing::Bitmap::GetPixelFormatSize(source->layout.drawing) / 8)
      bitmap();
  });
}

std::shared_ptr<Drawing::Bitmap> ManagedImage::bitmap() const {
  if (!m_pendingBitmap) return m_bitmap;
  const PendingBitmap pending = *m_pendingBitmap;
  m_pendingBitmap.reset();
  // Not detached since, so the image still holds the native image the view
  // shows; another image object sharing that native image may give it other
  // memory, so the view shows its memory only while the native image has it.
  std::shared_ptr<Kestravon::Image> native = !pending.detached && HoldsImage() ? m_pNativeImagePtr->shared() : nullptr;
  std::function<bool()> memoryStillThere;
  if (native) {
    memoryStillThere = [image = native.get(), data = pending.data, bufferSize = pending.bufferSize] {
      return image->GetData() == data && image->GetBufferSize() >= bufferSize;
    };
  }
  const bool attached = native && memoryStillThere();
  auto bitmap = std::make_shared<Drawing::Bitmap>(pending.width, pending.height, pending.stride, pending.format,
                                                  pending.data, attached ? std::move(native) : nullptr,
                                                  attached ? std::move(memoryStillThere) : nullptr);
  if (pending.format == Drawing::PixelFormat::Format8bppIndexed) bitmap->Palette(GreyPalette());
  if (!attached) bitmap->Detach();
  m_bitmap = std::move(bitmap);
  return m_bitmap;
}

void ManagedImage::UpdateBitmapSource() {
  Kestravon::Image& image = Live();
  Detail::NativeCall([&] {
    m_bitmapsource = nullptr;
    const std::optional<ViewSource> source = ViewSourceOf(image);
    if (!source) return;
    const int64_t size = int64_t{source->height} * source->stride;
    m_bitmapsource =
        Media::BitmapSource::Create(source->width, source->height, kDpi, kDpi, source->layout.media, source->data,
                                    static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX)), source->stride);
  });
}

void ManagedImage::UpdateWriteAbleBitmap() {
  Kestravon::Image& image = Live();
  Detail::NativeCall([&] {
    m_writeablebitmap = nullptr;
    const std::optional<ViewSource> source = ViewSourceOf(image);
    if (!source) return;
    auto bitmap =
        std::make_shared<Media::WriteableBitmap>(source->width, source->height, kDpi, kDpi, source->layout.media);
    m_writeablebitmap = bitmap;
    bitmap->Lock();
    // Row by row: the back buffer's rows are aligned to four bytes, the image's need not be.
    auto* back = static_cast<uint8_t*>(bitmap->BackBuffer());
    const int32_t backStride = bitmap->BackBufferStride();
    const size_t rowBytes = static_cast<size_t>(std::min(source->stride, backStride));
    for (int32_t y = 0; y < source->height; ++y)
      std::memcpy(back + int64_t{y} * backStride, source->data + int64_t{y} * source->stride, rowBytes);
    bitmap->AddDirtyRect(Media::Int32Rect(0, 0, source->width, source->height));
    bitmap->Unlock();
  });
}

void ManagedImage::ConvertInto(PixelFormatEnums format, const std::shared_ptr<IManagedImage>& destImage,
                               ColorProcessingAlgorithm algorithm, void (ManagedImage::*buildView)()) {
  Kestravon::Image& image = Live();
  if (!destImage) throw Runtime::NullReferenceException(kNullDestination);
  auto* destination = dynamic_cast<ManagedImage*>(destImage.get());
  if (!destination) throw Runtime::InvalidCastException();
  Detail::RequireLiveImage(destination->HoldsImage());
  Detail::NativeCall([&] {
    Kestravon::ImagePtr converted = image.Convert(static_cast<Kestravon::PixelFormatEnums>(format),
                                                  static_cast<Kestravon::ColorProcessingAlgorithm>(algorithm));
    *destination->m_pNativeImagePtr = converted;
    destination->UpdateBitmap();
    (destination->*buildView)();
  });
}

void ManagedImage::ConvertToBitmapSource(PixelFormatEnums format, const std::shared_ptr<IManagedImage>& destImage,
                                         ColorProcessingAlgorithm algorithm) {
  ConvertInto(format, destImage, algorithm, &ManagedImage::UpdateBitmapSource);
}

void ManagedImage::ConvertToBitmapSource(PixelFormatEnums format, const std::shared_ptr<IManagedImage>& destImage) {
  ConvertToBitmapSource(format, destImage, ColorProcessingAlgorithm::DEFAULT);
}

void ManagedImage::ConvertToWriteAbleBitmap(PixelFormatEnums format, const std::shared_ptr<IManagedImage>& destImage,
                                            ColorProcessingAlgorithm algorithm) {
  ConvertInto(format, destImage, algorithm, &ManagedImage::UpdateWriteAbleBitmap);
}

void ManagedImage::ConvertToWriteAbleBitmap(PixelFormatEnums format, const std::shared_ptr<IManagedImage>& destImage) {
  ConvertToWriteAbleBitmap(format, destImage, ColorProcessingAlgorithm::DEFAULT);
}

}  // namespace KestravonNET
