// The image's save members: the image is converted (with its own colour
// processing) to the layout the file format holds, then handed to the writers.
#include <Kestravon/Exception.h>
#include <Kestravon/Image.h>

#include "image/ImageState.h"
#include "image/convert/ImageConverter.h"
#include "image/convert/RowDecoder.h"
#include "image/save/ImageFileWriter.h"

#include <string>

namespace Kestravon {

namespace {

using Detail::SampleLayout;

PixelFormatEnums FormatOf(SampleLayout layout) {
  switch (layout) {
    case SampleLayout::Mono8:
      return PixelFormatEnums::Mono8;
    case SampleLayout::Mono16:
      return PixelFormatEnums::Mono16;
    case SampleLayout::RGB8:
      return PixelFormatEnums::RGB8;
    case SampleLayout::BGR8:
      return PixelFormatEnums::BGR8;
    case SampleLayout::RGBa8:
      return PixelFormatEnums::RGBa8;
    case SampleLayout::BGRa8:
      return PixelFormatEnums::BGRa8;
    case SampleLayout::RGB16:
      return PixelFormatEnums::RGB16;
    case SampleLayout::BGR16:
      return PixelFormatEnums::BGR16;
    case SampleLayout::RGBa16:
      return PixelFormatEnums::RGBa16;
    case SampleLayout::BGRa16:
      return PixelFormatEnums::BGRa16;
  }
  return PixelFormatEnums::UNKNOWN_PIXELFORMAT;
}

void SaveImage(const Image& image, const char* fileName, ImageFileFormat format, const void* options) {
  if (!fileName) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "No file name to save the image to");
  const std::string name(fileName);
  const Detail::ImageState& s = Detail::ImageAccess::State(image);
  if (format == ImageFileFormat::FromFileExtension) format = Detail::FormatFromFileName(name);
  if (format == ImageFileFormat::Raw) {
    if (s.bufferSize < s.geometry.imageSize)
      KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER, "The image's buffer is shorter than its geometry");
    Detail::WriteRawFile(name, s.data, s.geometry.imageSize);
    return;
  }
  if (s.width == 0 || s.height == 0)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "An image without pixels cannot be saved in an image format");
  const Detail::RowDecoder dec = Detail::MakeRowDecoder(*s.info);
  if (!dec)
    KESTRAVON_THROW(KESTRAVON_ERR_IM_NOT_SUPPORTED,
                    (std::string(s.info->name) + " images cannot be saved in an image file format").c_str());
  // What the image shows once converted with its own colour processing.
  const bool cfa = s.info->kind == Detail::FormatKind::Bayer &&
                   Detail::ResolveAlgorithm(s.colorProcessing) != ColorProcessingAlgorithm::NO_COLOR_PROCESSING;
  const bool colour = dec.channels != Detail::Channels::Grey || cfa;
  const bool alpha = dec.channels == Detail::Channels::RGBA;
  const SampleLayout layout = Detail::LayoutForFile(format, colour, alpha, dec.depth);
  const PixelFormatEnums target = FormatOf(layout);

  ImagePtr converted;
  const Detail::ImageState* view = &s;
  if (s.info->format != target) {
    converted = image.Convert(target, s.colorProcessing);
    view = &Detail::ImageAccess::State(*converted);
  }
  const Detail::PixelView pixels{view->data, static_cast<uint32_t>(view->width), static_cast<uint32_t>(view->height),
                                 view->geometry.stride, layout};
  Detail::WriteImageFile(name, format, pixels, options);
}

}  // namespace

void Image::Save(const char* fileName, ImageFileFormat format) const {
  const auto n = static_cast<int32_t>(format);
  if (n < -1 || n > static_cast<int32_t>(ImageFileFormat::Raw))
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, ("Unknown image file format " + std::to_string(n)).c_str());
  SaveImage(*this, fileName, format, nullptr);
}
void Image::Save(const char* fileName, const PNGOption& option) const {
  SaveImage(*this, fileName, ImageFileFormat::Png, &option);
}
void Image::Save(const char* fileName, const PPMOption& option) const {
  SaveImage(*this, fileName, ImageFileFormat::Ppm, &option);
}
void Image::Save(const char* fileName, const PGMOption& option) const {
  SaveImage(*this, fileName, ImageFileFormat::Pgm, &option);
}
void Image::Save(const char* fileName, const TIFFOption& option) const {
  SaveImage(*this, fileName, ImageFileFormat::Tiff, &option);
}
void Image::Save(const char* fileName, const JPEGOption& option) const {
  SaveImage(*this, fileName, ImageFileFormat::Jpeg, &option);
}
void Image::Save(const char* fileName, const JPG2Option& option) const {
  SaveImage(*this, fileName, ImageFileFormat::Jpeg2000, &option);
}
void Image::Save(const char* fileName, const BMPOption& option) const {
  SaveImage(*this, fileName, ImageFileFormat::Bmp, &option);
}

}  // namespace Kestravon
