/*
 * Saves an image view or a block of raw bytes to a file, in the format named by the caller or by
 * the file's extension. The kFormats table drives the work: each row ties a format to the layout
 * an image is converted to for it, a function that reads and checks the caller's option record,
 * and a writer. WriteImageFile goes through format, view, options, file, writer and commit in that
 * order, so bad arguments are refused before OutputFile exists. LayoutForFile uses the same table
 * to tell which layout to convert an image to beforehand. The tables are constant, so calls share
 * no changing state here.
 */
#include "image/save/ImageFileWriter.h"

#include "image/save/FormatWriters.h"
#include "image/save/OutputFile.h"
#include "image/save/SampleLayoutInfo.h"

#include <Kestravon/Exception.h>
#include <Kestravon/Limits.h>

#include <cstring>
#include <iterator>
#include <string_view>

namespace Kestravon::Detail {
namespace {

struct ExtensionEntry {
  std::string_view extension;  // lower case, without the dot
  ImageFileFormat format;
};

// The codestream extensions map to the same format as jp2; the difference is lost here and is
// found again from the file name when the writer runs.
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
  // A dot before the last separator belongs to a folder: "a.b/c" has its dot at 1 and its slash at
  // 3 and gives an empty string, which matches no table entry. Both kinds of slash count on every
  // platform.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = fileName.substr(dot + 1);
  // Plain ASCII arithmetic keeps the result independent of the locale; other bytes, such as those
  // of UTF-8 letters, pass unchanged.
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

// Asked only for the JPEG 2000 format, also when the caller named that format explicitly; a name
// with any other extension, or none, then gets the JP2 file format.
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

// The copy through memcpy makes no alignment demand on the record. An enumeration is fetched as
// the number the caller stored, so its range has to be checked afterwards. The record must be the
// one that belongs to the format, since nothing here can tell its type.
template <typename T>
T ValueAt(const void* record, size_t offset, T fallback) {
  if (record == nullptr) return fallback;
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof(T));
  return value;
}

// The order of the checks matters: the layout must be known before BytesPerPixel is asked about
// it, and a height of 0 must be refused before height - 1 is formed, which would wrap to
// 4294967295.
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
  // Bytes from the first sample to the end of the last row, which needs no padding after it:
  // stride 100, height 3 and rows of 90 bytes give 100 * 2 + 90 = 290. Each test relies on the one
  // before it having left a valid span; the last refuses a block that would run past the end of
  // the address space.
  uint64_t span = 0;
  if (__builtin_mul_overflow(view.stride, uint64_t{view.height - 1}, &span) ||
      __builtin_add_overflow(span, rowBytes, &span) || reinterpret_cast<uintptr_t>(view.data) > UINTPTR_MAX - span) {
    Refuse(KESTRAVON_ERR_INVALID_PARAMETER, "The size of the image to save overflows");
  }
}

void WriteRows(OutputFile& out, const PixelView& view) {
  const uint64_t rowBytes = uint64_t{view.width} * BytesPerPixel(view.layout);
  // Just rowBytes of each row are written, so padding up to the stride does not reach the file.
  // CheckView has already shown that stride * y cannot overflow.
  for (uint32_t y = 0; y < view.height; ++y) out.Write(view.data + view.stride * y, rowBytes);
}

// What a save takes from the format's option record (null: the record's
// defaults), read and checked before the file is created.
struct Settings {
  bool binary = true;
  bool indexed = false;
  bool progressive = false;
  bool interlaced = false;
  // Shared by two formats with different meanings: 1 to 100 for JPEG, a compression ratio from 1
  // up for JPEG 2000. The 0 is overwritten by the settings functions of both, which also refuse a
  // 0 found in a record.
  uint32_t quality = 0;
  uint32_t level = 0;
  TIFFCompressionMethod compression = TIFFCompressionMethod::LZW;
};

// JPEG 2000, TIFF, PNG and raw files hold every layout but BGR order.
SampleLayout AsHeld(bool color, bool alpha, bool sixteen) { return MakeLayout(color, alpha, sixteen, false); }

Settings NoOptions(const void*, const SampleLayoutInfo&) { return {}; }

// One row per format: the layout an image is converted to for it (from a
// source that is colour or grey, with alpha or not, with more than 8 bits per
// channel or not; alpha only with colour), its options, and its writer.
struct FormatRow {
  ImageFileFormat format;
  SampleLayout (*layout)(bool color, bool alpha, bool sixteen);
  Settings (*settings)(const void* options, const SampleLayoutInfo& info);
  void (*write)(OutputFile& out, const PixelView& view, const Settings& settings, const std::string& fileName);
};

constexpr FormatRow kFormats[] = {
    {.format = ImageFileFormat::Pgm,
     .layout =
         [](bool color, bool, bool sixteen) {
           if (color) Refuse(KESTRAVON_ERR_IM_NOT_SUPPORTED, "PGM holds grey images only; save colour images as PPM");
           return MakeLayout(false, false, sixteen, false);
         },
     .settings =
         [](const void* options, const SampleLayoutInfo& info) {
           // Tested here as well as in the layout function because WriteImageFile does not call
           // that one: a caller may pass a colour view straight to it.
           if (info.color) {
             Refuse(KESTRAVON_ERR_IM_NOT_SUPPORTED,
                    std::string("PGM holds grey images only, not ") + info.name + "; save colour images as PPM");
           }
           Settings s;
           s.binary = FlagAt(options, offsetof(PGMOption, binaryFile), PGMOption{}.binaryFile);
           return s;
         },
     .write = [](OutputFile& out, const PixelView& view, const Settings& s,
                 const std::string&) { WritePnm(out, view, false, s.binary); }},
    {.format = ImageFileFormat::Ppm,
     .layout = [](bool, bool, bool sixteen) { return MakeLayout(true, false, sixteen, false); },
     .settings =
         [](const void* options, const SampleLayoutInfo&) {
           Settings s;
           s.binary = FlagAt(options, offsetof(PPMOption, binaryFile), PPMOption{}.binaryFile);
           return s;
         },
     .write = [](OutputFile& out, const PixelView& view, const Settings& s,
                 const std::string&) { WritePnm(out, view, true, s.binary); }},
    {.format = ImageFileFormat::Bmp,
     .layout = [](bool color, bool alpha, bool) { return MakeLayout(color, alpha, false, true); },
     .settings =
         [](const void* options, const SampleLayoutInfo&) {
           Settings s;
           s.indexed = FlagAt(options, offsetof(BMPOption, indexedColor_8bit), BMPOption{}.indexedColor_8bit);
           return s;
         },
     .write = [](OutputFile& out, const PixelView& view, const Settings& s,
                 const std::string&) { WriteBmp(out, view, s.indexed); }},
    {.format = ImageFileFormat::Jpeg,
     .layout = [](bool color, bool, bool) { return MakeLayout(color, false, false, true); },
     .settings =
         [](const void* options, const SampleLayoutInfo&) {
           Settings s;
           s.progressive = FlagAt(options, offsetof(JPEGOption, progressive), JPEGOption{}.progressive);
           s.quality = ValueAt(options, offsetof(JPEGOption, quality), JPEGOption{}.quality);
           if (s.quality < 1 || s.quality > 100) {
             Refuse(KESTRAVON_ERR_INVALID_PARAMETER, "JPEG quality " + std::to_string(s.quality) + " is not in 1..100");
           }
           return s;
         },
     .write = [](OutputFile& out, const PixelView& view, const Settings& s,
                 const std::string&) { WriteJpeg(out, view, s.progressive, s.quality); }},
    {.format = ImageFileFormat::Jpeg2000,
     .layout = AsHeld,
     .settings =
         [](const void* options, const SampleLayoutInfo&) {
           Settings s;
           s.quality = ValueAt(options, offsetof(JPG2Option, quality), JPG2Option{}.quality);
           if (s.quality < 1) {
             Refuse(KESTRAVON_ERR_INVALID_PARAMETER,
                    "JPEG 2000 quality 0 is no compression ratio; 1 is lossless, more is lossy");
           }
           return s;
         },
     .write =
         [](OutputFile& out, const PixelView& view, const Settings& s, const std::string& fileName) {
           WriteJpeg2000(out, view, Jpeg2000CodingFor(s.quality), IsCodestreamName(fileName));
         }},
    {.format = ImageFileFormat::Tiff,
     .layout = AsHeld,
     .settings =
         [](const void* options, const SampleLayoutInfo& info) {
           Settings s;
           s.compression = ValueAt(options, offsetof(TIFFOption, compression), TIFFOption{}.compression);
           // The comparison is made on the numbers, as the record may hold any value; it relies on
           // the methods being numbered without gaps from NONE to JPEG.
           if (static_cast<int32_t>(s.compression) < static_cast<int32_t>(TIFFCompressionMethod::NONE) ||
               static_cast<int32_t>(s.compression) > static_cast<int32_t>(TIFFCompressionMethod::JPEG)) {
             Refuse(KESTRAVON_ERR_INVALID_PARAMETER,
                    "Unknown TIFF compression method " + std::to_string(static_cast<int32_t>(s.compression)));
           }
           // These two lie inside the range just tested, so they are refused apart, as unsupported
           // rather than invalid.
           if (s.compression == TIFFCompressionMethod::CCITTFAX3 || s.compression == TIFFCompressionMethod::CCITTFAX4) {
             Refuse(KESTRAVON_ERR_IM_NOT_SUPPORTED,
                    std::string("TIFF CCITT fax compression holds bilevel images only, not ") + info.name);
           }
           return s;
         },
     .write = [](OutputFile& out, const PixelView& view, const Settings& s,
                 const std::string&) { WriteTiff(out, view, s.compression); }},
    {.format = ImageFileFormat::Png,
     .layout = AsHeld,
     .settings =
         [](const void* options, const SampleLayoutInfo&) {
           Settings s;
           s.interlaced = FlagAt(options, offsetof(PNGOption, interlaced), PNGOption{}.interlaced);
           s.level = ValueAt(options, offsetof(PNGOption, compressionLevel), PNGOption{}.compressionLevel);
           if (s.level > 9) {
             Refuse(KESTRAVON_ERR_INVALID_PARAMETER,
                    "PNG compression level " + std::to_string(s.level) + " is not in 0..9");
           }
           return s;
         },
     .write = [](OutputFile& out, const PixelView& view, const Settings& s,
                 const std::string&) { WritePng(out, view, s.interlaced, s.level); }},
    {.format = ImageFileFormat::Raw,
     .layout = AsHeld,
     .settings = NoOptions,
     .write = [](OutputFile& out, const PixelView& view, const Settings&,
                 const std::string&) { WriteRows(out, view); }},
};

// Every format of the enumeration but FromFileExtension has its row.
constexpr size_t kFormatCount = 0
#define KESTRAVON_IMAGE_FILE_FORMAT(name, number) +1
#include <Kestravon/ImageEnums.def>
    ;
// The include above adds 1 for each entry of the enumeration, FromFileExtension among them, so the
// eight rows match nine entries. Only the number is compared: two rows for one format would still
// count as two, and RowOf would return the first.
static_assert(std::size(kFormats) + 1 == kFormatCount, "one row per image file format");

// KESTRAVON_ERR_INVALID_PARAMETER for a number that is no format (FromFileExtension included).
const FormatRow& RowOf(ImageFileFormat format) {
  for (const FormatRow& row : kFormats) {
    if (row.format == format) return row;
  }
  Refuse(KESTRAVON_ERR_INVALID_PARAMETER, "Unknown image file format " + std::to_string(static_cast<int32_t>(format)));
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
  // Alpha is dropped for grey images before the table sees it, and 9 to 16 bits all count as
  // sixteen. A 12-bit grey source with alpha saved as PNG thus gets the 16-bit grey layout, while
  // BMP and JPEG ignore the flag and stay at 8 bits.
  return RowOf(format).layout(color, alpha && color, bitsPerChannel > 8);
}

void WriteImageFile(const std::string& fileName, ImageFileFormat format, const PixelView& view, const void* options) {
  // An explicit format wins over the extension. After this line format is no longer
  // FromFileExtension, which RowOf needs, as it has no row for that value.
  if (format == ImageFileFormat::FromFileExtension) format = FormatFromFileName(fileName);
  const FormatRow& row = RowOf(format);
  // Must come before InfoOf below, which looks up the layout this checks.
  CheckView(view);
  // Options are checked before the file is created, so a refused save touches nothing.
  const Settings settings = row.settings(options, InfoOf(view.layout));
  OutputFile out(fileName);
  row.write(out, view, settings, fileName);
  // Reached only when the writer returned normally; an exception leaves without the commit.
  out.Commit();
}

void WriteRawFile(const std::string& fileName, const void* data, uint64_t size) {
  // Null is accepted with size 0, which still goes through Write and Commit.
  if (data == nullptr && size != 0) Refuse(KESTRAVON_ERR_INVALID_PARAMETER, "The raw data to save is null");
  OutputFile out(fileName);
  out.Write(data, size);
  out.Commit();
}

}  // namespace Kestravon::Detail
