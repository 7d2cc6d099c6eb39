#include "image/save/ImageFileWriter.h"

#include "image/save/FormatWriters.h"
#include "image/save/OutputFile.h"
#include "image/save/SampleLayoutInfo.h"

#include <Kestravon/Exception.h>
#include <Kestravon/Limits.h>

#include <cstring>
#include <string_view>

namespace Kestravon::Detail {
namespace {

struct ExtensionEntry {
  std::string_view extension;  // lower case, without the dot
  ImageFileFormat format;
};

constexpr ExtensionEntry kExtensions[] = {
    {"pgm", ImageFileFormat::Pgm},      {"ppm", ImageFileFormat::Ppm},      {"bmp", ImageFileFormat::Bmp},
    {"jpg", ImageFileFormat::Jpeg},     {"jpeg", ImageFileFormat::Jpeg},    {"jpe", ImageFileFormat::Jpeg},
    {"jfif", ImageFileFormat::Jpeg},    {"jp2", ImageFileFormat::Jpeg2000}, {"j2k", ImageFileFormat::Jpeg2000},
    {"j2c", ImageFileFormat::Jpeg2000}, {"jpc", ImageFileFormat::Jpeg2000}, {"tif", ImageFileFormat::Tiff},
    {"tiff", ImageFileFormat::Tiff},    {"png", ImageFileFormat::Png},      {"raw", ImageFileFormat::Raw},
};

// Extensions that select a bare JPEG 2000 codestream instead of the JP2 file format.
constexpr std::string_view kCodestreamExtensions[] = {"j2k", "j2c", "jpc"};

// The extension after the last dot of the last path element, in ASCII lower case.
std::string LowerExtension(const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = fileName.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

bool IsCodestreamName(const std::string& fileName) {
  const std::string extension = LowerExtension(fileName);
  for (std::string_view candidate : kCodestreamExtensions) {
    if (extension == candidate) return true;
  }
  return false;
}

[[noreturn]] void Refuse(Error error, const std::string& message) { KESTRAVON_THROW(error, message.c_str()); }

// Option fields are read as bytes at their offsets: a boolean byte other than
// 0 or 1 counts as true instead of being loaded as an invalid bool.
bool FlagAt(const void* record, size_t offset, bool fallback) {
  if (record == nullptr) return fallback;
  uint8_t byte;
  std::memcpy(&byte, static_cast<const uint8_t*>(record) + offset, 1);
  return byte != 0;
}

template <typename T>
T ValueAt(const void* record, size_t offset, T fallback) {
  if (record == nullptr) return fallback;
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof(T));
  return value;
}

void CheckView(const PixelView& view) {
  if (!IsKnownLayout(view.layout)) {
    Refuse(KESTRAVON_ERR_INVALID_PARAMETER,
           "Unknown sample layout " + std::to_string(static_cast<int>(view.layout)) + " of the image to save");
  }
  if (view.data == nullptr) Refuse(KESTRAVON_ERR_INVALID_PARAMETER, "The image to save has no data");
  if (view.width == 0 || view.height == 0) {
    Refuse(KESTRAVON_ERR_INVALID_PARAMETER,
           "The image to save is empty (" + std::to_string(view.width) + "x" + std::to_string(view.height) + ")");
  }
  if (view.width > Limits::kMaxImageWidth || view.height > Limits::kMaxImageHeight) {
    Refuse(KESTRAVON_ERR_INVALID_PARAMETER,
           "The image to save is too large (" + std::to_string(view.width) + "x" + std::to_string(view.height) + ")");
  }
  const uint64_t rowBytes = uint64_t{view.width} * BytesPerPixel(view.layout);
  if (view.stride < rowBytes) {
    Refuse(KESTRAVON_ERR_INVALID_PARAMETER, "The stride " + std::to_string(view.stride) +
                                                " of the image to save is smaller than its row of " +
                                                std::to_string(rowBytes) + " bytes");
  }
  uint64_t span = 0;
  if (__builtin_mul_overflow(view.stride, uint64_t{view.height - 1}, &span) ||
      __builtin_add_overflow(span, rowBytes, &span) || reinterpret_cast<uintptr_t>(view.data) > UINTPTR_MAX - span) {
    Refuse(KESTRAVON_ERR_INVALID_PARAMETER, "The size of the image to save overflows");
  }
}

void WriteRows(OutputFile& out, const PixelView& view) {
  const uint64_t rowBytes = uint64_t{view.width} * BytesPerPixel(view.layout);
  for (uint32_t y = 0; y < view.height; ++y) out.Write(view.data + view.stride * y, rowBytes);
}

}  // namespace

ImageFileFormat FormatFromFileName(const std::string& fileName) {
  const std::string extension = LowerExtension(fileName);
  for (const ExtensionEntry& entry : kExtensions) {
    if (extension == entry.extension) return entry.format;
  }
  Refuse(KESTRAVON_ERR_INVALID_PARAMETER, "The file name '" + fileName + "' has no known image file extension");
}

SampleLayout LayoutForFile(ImageFileFormat format, bool color, bool alpha, uint32_t bitsPerChannel) {
  if (bitsPerChannel == 0) Refuse(KESTRAVON_ERR_INVALID_PARAMETER, "An image has at least one bit per channel");
  if (bitsPerChannel > 16) {
    Refuse(KESTRAVON_ERR_IM_NOT_SUPPORTED,
           "No image file format holds " + std::to_string(bitsPerChannel) + " bits per channel; at most 16");
  }
  const bool sixteen = bitsPerChannel > 8;
  alpha = alpha && color;
  switch (format) {
    case ImageFileFormat::Pgm:
      if (color) Refuse(KESTRAVON_ERR_IM_NOT_SUPPORTED, "PGM holds grey images only; save colour images as PPM");
      return MakeLayout(false, false, sixteen, false);
    case ImageFileFormat::Ppm:
      return MakeLayout(true, false, sixteen, false);
    case ImageFileFormat::Bmp:
      return MakeLayout(color, alpha, false, true);
    case ImageFileFormat::Jpeg:
      return MakeLayout(color, false, false, true);
    case ImageFileFormat::Jpeg2000:
    case ImageFileFormat::Tiff:
    case ImageFileFormat::Png:
    case ImageFileFormat::Raw:
      return MakeLayout(color, alpha, sixteen, false);
    case ImageFileFormat::FromFileExtension:
      break;
  }
  Refuse(KESTRAVON_ERR_INVALID_PARAMETER, "Unknown image file format " + std::to_string(static_cast<int32_t>(format)));
}

void WriteImageFile(const std::string& fileName, ImageFileFormat format, const PixelView& view, const void* options) {
  if (format == ImageFileFormat::FromFileExtension) format = FormatFromFileName(fileName);
  const int32_t number = static_cast<int32_t>(format);
  if (number < static_cast<int32_t>(ImageFileFormat::Pgm) || number > static_cast<int32_t>(ImageFileFormat::Raw)) {
    Refuse(KESTRAVON_ERR_INVALID_PARAMETER, "Unknown image file format " + std::to_string(number));
  }
  CheckView(view);
  const SampleLayoutInfo& info = InfoOf(view.layout);
  if (format == ImageFileFormat::Pgm && info.color) {
    Refuse(KESTRAVON_ERR_IM_NOT_SUPPORTED,
           std::string("PGM holds grey images only, not ") + info.name + "; save colour images as PPM");
  }

  // Options are checked before the file is created, so a refused save touches nothing.
  bool binary = true;
  bool indexed = false;
  bool progressive = false;
  bool interlaced = false;
  uint32_t quality = 0;
  uint32_t level = 0;
  TIFFCompressionMethod compression = TIFFCompressionMethod::LZW;
  switch (format) {
    case ImageFileFormat::Pgm:
      binary = FlagAt(options, offsetof(PGMOption, binaryFile), PGMOption{}.binaryFile);
      break;
    case ImageFileFormat::Ppm:
      binary = FlagAt(options, offsetof(PPMOption, binaryFile), PPMOption{}.binaryFile);
      break;
    case ImageFileFormat::Bmp:
      indexed = FlagAt(options, offsetof(BMPOption, indexedColor_8bit), BMPOption{}.indexedColor_8bit);
      break;
    case ImageFileFormat::Jpeg:
      progressive = FlagAt(options, offsetof(JPEGOption, progressive), JPEGOption{}.progressive);
      quality = ValueAt(options, offsetof(JPEGOption, quality), JPEGOption{}.quality);
      if (quality < 1 || quality > 100) {
        Refuse(KESTRAVON_ERR_INVALID_PARAMETER, "JPEG quality " + std::to_string(quality) + " is not in 1..100");
      }
      break;
    case ImageFileFormat::Jpeg2000:
      quality = ValueAt(options, offsetof(JPG2Option, quality), JPG2Option{}.quality);
      if (quality < 1) {
        Refuse(KESTRAVON_ERR_INVALID_PARAMETER,
               "JPEG 2000 quality 0 is no compression ratio; 1 is lossless, more is lossy");
      }
      break;
    case ImageFileFormat::Tiff:
      compression = ValueAt(options, offsetof(TIFFOption, compression), TIFFOption{}.compression);
      if (static_cast<int32_t>(compression) < static_cast<int32_t>(TIFFCompressionMethod::NONE) ||
          static_cast<int32_t>(compression) > static_cast<int32_t>(TIFFCompressionMethod::JPEG)) {
        Refuse(KESTRAVON_ERR_INVALID_PARAMETER,
               "Unknown TIFF compression method " + std::to_string(static_cast<int32_t>(compression)));
      }
      if (compression == TIFFCompressionMethod::CCITTFAX3 || compression == TIFFCompressionMethod::CCITTFAX4) {
        Refuse(KESTRAVON_ERR_IM_NOT_SUPPORTED,
               std::string("TIFF CCITT fax compression holds bilevel images only, not ") + info.name);
      }
      break;
    case ImageFileFormat::Png:
      interlaced = FlagAt(options, offsetof(PNGOption, interlaced), PNGOption{}.interlaced);
      level = ValueAt(options, offsetof(PNGOption, compressionLevel), PNGOption{}.compressionLevel);
      if (level > 9) {
        Refuse(KESTRAVON_ERR_INVALID_PARAMETER, "PNG compression level " + std::to_string(level) + " is not in 0..9");
      }
      break;
    case ImageFileFormat::Raw:
    case ImageFileFormat::FromFileExtension:
      break;
  }

  OutputFile out(fileName);
  switch (format) {
    case ImageFileFormat::Pgm:
      WritePnm(out, view, false, binary);
      break;
    case ImageFileFormat::Ppm:
      WritePnm(out, view, true, binary);
      break;
    case ImageFileFormat::Bmp:
      WriteBmp(out, view, indexed);
      break;
    case ImageFileFormat::Jpeg:
      WriteJpeg(out, view, progressive, quality);
      break;
    case ImageFileFormat::Jpeg2000:
      WriteJpeg2000(out, view, Jpeg2000CodingFor(quality), IsCodestreamName(fileName));
      break;
    case ImageFileFormat::Tiff:
      WriteTiff(out, view, compression);
      break;
    case ImageFileFormat::Png:
      WritePng(out, view, interlaced, level);
      break;
    case ImageFileFormat::Raw:
    case ImageFileFormat::FromFileExtension:
      WriteRows(out, view);
      break;
  }
  out.Commit();
}

void WriteRawFile(const std::string& fileName, const void* data, uint64_t size) {
  if (data == nullptr && size != 0) Refuse(KESTRAVON_ERR_INVALID_PARAMETER, "The raw data to save is null");
  OutputFile out(fileName);
  out.Write(data, size);
  out.Commit();
}

}  // namespace Kestravon::Detail
