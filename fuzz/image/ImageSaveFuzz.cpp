// Saving images of untrusted geometry, format and bytes (FuzzImage.h) into a
// temporary directory: in a format by number (the known ones and a few
// beyond) or by the name's extension, through an option record whose fields
// take any bytes, under a name of any bytes but the separators. Besides
// crashes and sanitizer reports, these are findings: an exception other than
// Kestravon::Exception (it escapes and aborts), a save that succeeds without
// leaving exactly one file, a failed save that leaves any file (a partial
// image or a temporary), and a raw file whose size is not the image's.
#include "FuzzImage.h"

#include <Kestravon/Exception.h>
#include <Kestravon/ImageFileOptions.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

using namespace ImageFuzz;

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A temporary directory for one input, removed with what it holds.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestravon-save-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TemporaryDirectory() { std::filesystem::remove_all(path_); }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::filesystem::path& Path() const { return path_; }

  // What it holds.
  std::vector<std::filesystem::directory_entry> Entries() const {
    std::vector<std::filesystem::directory_entry> entries;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) entries.push_back(entry);
    return entries;
  }

 private:
  std::filesystem::path path_;
};

constexpr const char* kExtensions[] = {".pgm", ".ppm", ".bmp", ".jpg",  ".JPEG", ".jpe", ".jfif", ".jp2", ".j2k",
                                       ".j2c", ".jpc", ".tif", ".TIFF", ".png",  ".raw", ".xyz",  "",     "."};

// A name of any bytes but "/", "\" and NUL, never "." or ".."; mostly short,
// at times past what a file system takes.
std::string AnyName(Input& in) {
  const uint8_t length = in.Byte();
  std::string name(length < 0xF0 ? length % 24 : 200 + (length - 0xF0) * 8, 'n');
  in.Bytes(name.data(), length < 0xF0 ? name.size() : 1);
  for (char& c : name)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  name += kExtensions[in.Byte() % std::size(kExtensions)];
  if (name.empty() || name == "." || name == "..") name = "image" + name;
  return name;
}

// The record of a format, its leading fields (every one but the reserved
// area) from the input as bytes; null for the defaults.
struct Options {
  PNGOption png;
  PPMOption ppm;
  PGMOption pgm;
  TIFFOption tiff;
  JPEGOption jpeg;
  JPG2Option jpeg2000;
  BMPOption bmp;
};

template <class Record>
void Fill(Input& in, Record& record) {
  in.Bytes(&record, offsetof(Record, reserved));
}

void Save(const Image& image, const char* name, ImageFileFormat format, bool withOptions, Options& options, Input& in) {
  if (!withOptions) return image.Save(name, format);
  switch (format) {
    case ImageFileFormat::Png:
      return Fill(in, options.png), image.Save(name, options.png);
    case ImageFileFormat::Ppm:
      return Fill(in, options.ppm), image.Save(name, options.ppm);
    case ImageFileFormat::Pgm:
      return Fill(in, options.pgm), image.Save(name, options.pgm);
    case ImageFileFormat::Tiff:
      return Fill(in, options.tiff), image.Save(name, options.tiff);
    case ImageFileFormat::Jpeg:
      return Fill(in, options.jpeg), image.Save(name, options.jpeg);
    case ImageFileFormat::Jpeg2000:
      return Fill(in, options.jpeg2000), image.Save(name, options.jpeg2000);
    case ImageFileFormat::Bmp:
      return Fill(in, options.bmp), image.Save(name, options.bmp);
    default:
      return image.Save(name, format);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const Geometry geometry = AnyGeometry(in, 48, 24);
  const uint8_t how = in.Byte();
  const auto format =
      static_cast<ImageFileFormat>(static_cast<int>((how & 0x7F) % 11) - 1);  // FromFileExtension to two past Raw
  const bool withOptions = (how & 0x80) != 0;
  const auto algorithm = static_cast<ColorProcessingAlgorithm>(in.Byte() % 9);
  const TemporaryDirectory directory;
  const std::filesystem::path path = directory.Path() / AnyName(in);
  Options options;
  // The option fields are read off the front of the pixel data.
  Input pixelsAndOptions = in;
  std::vector<uint8_t> pixels = in.Rest();
  ImagePtr image;
  try {
    image = MakeImage(geometry, pixels);
    image->SetColorProcessing(algorithm);
  } catch (const Exception&) {
    return 0;
  }
  bool saved = true;
  try {
    Save(*image, path.c_str(), format, withOptions, options, pixelsAndOptions);
  } catch (const Exception&) {
    saved = false;
  }
  // The name is 1252: on disk it is its UTF-8 form, so the file is looked for by listing.
  const auto entries = directory.Entries();
  Check(entries.size() == (saved ? 1u : 0u));
  if (saved) {
    Check(entries[0].is_regular_file());
    if (format == ImageFileFormat::Raw) Check(entries[0].file_size() == image->GetImageSize());
  }
  return 0;
}
