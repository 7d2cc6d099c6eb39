// Every save form of ManagedImage writes a file that the format's own codec
// library reads back with the image's pixels and the options asked for.

#include <KestravonNET/ManagedImage.h>

#include "DecodedImage.h"
#include "ManagedImageFixture.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace KestravonTest;

namespace {

// 12 x 8 makes 96 pixels, small enough for the byte arithmetic in both pixel builders to stay
// within 0 to 255. The grey ramp peaks at 40 + 11 * 12 + 7 * 9 = 235, blue ends at 30 + 95 = 125
// and green at 200 - 95 = 105. Larger dimensions could wrap in the casts and put hard edges into
// the ramp.
constexpr uint32_t kWidth = 12;
constexpr uint32_t kHeight = 8;

// A smooth grey ramp (lossy codecs keep it closely) and a BGR image of it.
std::vector<uint8_t> GreyPixels() {
  std::vector<uint8_t> p(kWidth * kHeight);
  // Rows follow each other without padding, so the pixel at x = 11, y = 7 is byte 7 * 12 + 11 =
  // 95.
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) p[y * kWidth + x] = static_cast<uint8_t>(40 + x * 12 + y * 9);
  return p;
}

std::vector<uint8_t> BgrPixels() {
  std::vector<uint8_t> p(kWidth * kHeight * 3);
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
    // The channels run differently, so swapped channels show up as a difference: pixel 0 is 30,
    // 200, 90 in B, G, R order. Blue alone is distinct for each pixel, giving 96 colours, which
    // fit the 256 entries of an 8-bit palette. That is why the indexed BMP can be held to a
    // tolerance of 0.
    p[3 * i + 0] = static_cast<uint8_t>(30 + i);       // blue
    p[3 * i + 1] = static_cast<uint8_t>(200 - i);      // green
    p[3 * i + 2] = static_cast<uint8_t>(90 + i % 40);  // red
  }
  return p;
}

// The largest difference between the decoded samples and the source pixels
// (grey: one sample; BGR: the file holds R, G, B).
uint32_t LargestDifference(const DecodedImage& decoded, const std::vector<uint8_t>& pixels, bool colour) {
  // The shape is tested before the loop because the loop takes its bounds from the source
  // dimensions and would index past the samples of a smaller image.
  if (decoded.width != kWidth || decoded.height != kHeight || decoded.channels != (colour ? 3u : 1u) ||
      decoded.bits != 8) {
    ADD_FAILURE() << "decoded " << decoded.width << " x " << decoded.height << " x " << decoded.channels << " at "
                  << decoded.bits << " bits";
    // 8-bit samples differ by 255 at most, so 256 is above any real result and also fails the
    // caller's tolerance test. ADD_FAILURE does not end the test, and the caller goes on to the
    // next file.
    return 256;
  }
  uint32_t largest = 0;
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
    for (uint32_t c = 0; c < decoded.channels; ++c) {
      // The source holds B, G, R and the decoder gives R, G, B, so the channel index is mirrored:
      // c = 0 reads byte 3 * i + 2 (red) and c = 2 reads byte 3 * i (blue).
      const uint32_t expected = colour ? pixels[3 * i + 2 - c] : pixels[i];
      const uint32_t got = decoded.samples[i * decoded.channels + c];
      // Both values are unsigned, so the smaller is taken from the larger. 40 against 43 gives 3,
      // where a plain subtraction would wrap to a huge number.
      largest = std::max(largest, got > expected ? got - expected : expected - got);
    }
  }
  return largest;
}

// Gives each test a fresh temporary directory and its own grey and BGR image. Paths are built
// inside that directory, so the check for an empty one covers whatever the test tried to write.
class ManagedImageSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, which needs a writable array and not a literal.
    // The directory's real name is therefore read from the array after the call. If the call
    // fails, the assertion leaves SetUp and the test body does not run.
    char pattern[] = "/tmp/managed-image-save-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string Path(const std::string& name) const { return (directory_ / name).string(); }
  bool Empty() const { return std::filesystem::is_empty(directory_); }

  std::filesystem::path directory_;
  // The order of these members matters. The images take the addresses of the two vectors, so the
  // vectors must be initialised before them, and they are destroyed after them.
  std::vector<uint8_t> grey_ = GreyPixels();
  std::vector<uint8_t> bgr_ = BgrPixels();
  ManagedImage greyImage_{kWidth, kHeight, 0, 0, PixelFormatEnums::Mono8, grey_.data()};
  ManagedImage bgrImage_{kWidth, kHeight, 0, 0, PixelFormatEnums::BGR8, bgr_.data()};
};

// Builds an option object and sets it within one expression, so that a table row can hold it. The
// option type has to be named at the call: it fixes the std::function parameter, from which the
// generic lambda's auto& gets its type.
template <class Option>
std::shared_ptr<Option> Make(const std::function<void(Option&)>& set) {
  auto option = std::make_shared<Option>();
  set(*option);
  return option;
}

}  // namespace

// Each row saves through one form of Save, reads the file with the matching codec, compares the
// pixels within the row's tolerance, and then checks what the file records about its encoding.
TEST_F(ManagedImageSave, EveryFormatAndOptionReadsBackWithItsCodecLibrary) {
  struct Case {
    const char* file;
    // Selects both the image to save and the pixels to compare with, so the two cannot drift
    // apart.
    bool colour;
    std::function<void(ManagedImage&, const std::string&)> save;
    std::function<DecodedImage(const std::string&)> read;
    // Largest accepted difference for a single sample. Lossless rows use 0; the JPEG rows and the
    // lossy JPEG 2000 row allow for what the codec discards.
    uint32_t tolerance;
    std::function<void(const DecodedImage&)> check;  // what the file says about itself
  };
  // For the row "named.data", where reading the file as PNG is already the check: the extension
  // names no format, so the format argument must have decided.
  const auto none = [](const DecodedImage&) {};
  // The rows mix the path alone, a path with a format, and a path with an option object. Rows that
  // pass an untouched option also pin its defaults: binary PPM, LZW for TIFF and baseline JPEG.
  const Case cases[] = {
      {"by-extension.pgm", false, [](ManagedImage& i, const std::string& p) { i.Save(p); }, KestravonTest::ReadPnm, 0,
       [](const DecodedImage& d) { EXPECT_EQ("P5", d.magic); }},
      {"ascii.pgm", false,
       [](ManagedImage& i, const std::string& p) { i.Save(p, Make<PgmOption>([](auto& o) { o.binaryFile(false); })); },
       KestravonTest::ReadPnm, 0, [](const DecodedImage& d) { EXPECT_EQ("P2", d.magic); }},
      {"binary.ppm", true, [](ManagedImage& i, const std::string& p) { i.Save(p, std::make_shared<PpmOption>()); },
       KestravonTest::ReadPnm, 0, [](const DecodedImage& d) { EXPECT_EQ("P6", d.magic); }},
      {"ascii.ppm", true,
       [](ManagedImage& i, const std::string& p) { i.Save(p, Make<PpmOption>([](auto& o) { o.binaryFile(false); })); },
       KestravonTest::ReadPnm, 0, [](const DecodedImage& d) { EXPECT_EQ("P3", d.magic); }},
      {"grey.bmp", false, [](ManagedImage& i, const std::string& p) { i.Save(p, std::make_shared<BmpOption>()); },
       KestravonTest::ReadBmp, 0, [](const DecodedImage& d) { EXPECT_EQ(8u, d.bitsPerPixel); }},
      {"colour.bmp", true, [](ManagedImage& i, const std::string& p) { i.Save(p, ImageFileFormat::Bmp); },
       KestravonTest::ReadBmp, 0, [](const DecodedImage& d) { EXPECT_EQ(24u, d.bitsPerPixel); }},
      {"indexed.bmp", true,
       [](ManagedImage& i, const std::string& p) {
         // The same image saved without this option gives the 24-bit file of the row above. The
         // reader still has to return three channels here, because the comparison is made on
         // colours and not on palette indices.
         i.Save(p, Make<BmpOption>([](auto& o) { o.indexedColor_8bit(true); }));
       },
       KestravonTest::ReadBmp, 0, [](const DecodedImage& d) { EXPECT_EQ(8u, d.bitsPerPixel); }},
      {"interlaced.png", false,
       [](ManagedImage& i, const std::string& p) {
         // Interlacing can be seen in the file and is checked. The compression level leaves no
         // such mark; this row shows that the pixels come back exact at level 9.
         i.Save(p, Make<PngOption>([](auto& o) {
                  o.interlaced(true);
                  o.compressionLevel(9);
                }));
       },
       KestravonTest::ReadPng, 0, [](const DecodedImage& d) { EXPECT_TRUE(d.interlaced); }},
      {"colour.png", true, [](ManagedImage& i, const std::string& p) { i.Save(p); }, KestravonTest::ReadPng, 0,
       [](const DecodedImage& d) { EXPECT_FALSE(d.interlaced); }},
      {"lzw.tif", true, [](ManagedImage& i, const std::string& p) { i.Save(p, std::make_shared<TiffOption>()); },
       KestravonTest::ReadTiff, 0,
       [](const DecodedImage& d) { EXPECT_EQ(uint32_t{COMPRESSION_LZW}, d.compressionTag); }},
      {"packbits.tif", false,
       [](ManagedImage& i, const std::string& p) {
         // Replaces the LZW default seen in the row above, so the tag in the file proves that the
         // option was passed on.
         i.Save(p, Make<TiffOption>([](auto& o) { o.compression(TiffOption::CompressionMethod::PackBits); }));
       },
       KestravonTest::ReadTiff, 0,
       [](const DecodedImage& d) { EXPECT_EQ(uint32_t{COMPRESSION_PACKBITS}, d.compressionTag); }},
      {"deflate.tif", false,
       [](ManagedImage& i, const std::string& p) {
         i.Save(p, Make<TiffOption>([](auto& o) { o.compression(TiffOption::CompressionMethod::AdobeDeflate); }));
       },
       KestravonTest::ReadTiff, 0,
       [](const DecodedImage& d) { EXPECT_EQ(uint32_t{COMPRESSION_ADOBE_DEFLATE}, d.compressionTag); }},
      {"plain.tif", true,
       [](ManagedImage& i, const std::string& p) {
         i.Save(p, Make<TiffOption>([](auto& o) { o.compression(TiffOption::CompressionMethod::None); }));
       },
       KestravonTest::ReadTiff, 0,
       [](const DecodedImage& d) { EXPECT_EQ(uint32_t{COMPRESSION_NONE}, d.compressionTag); }},
      {"progressive.jpg", false,
       [](ManagedImage& i, const std::string& p) {
         // The high quality and the smooth grey ramp allow a tolerance of 3. The colour row below
         // keeps the default quality and needs 30.
         i.Save(p, Make<JpegOption>([](auto& o) {
                  o.progressive(true);
                  o.quality(95);
                }));
       },
       KestravonTest::ReadJpeg, 3, [](const DecodedImage& d) { EXPECT_TRUE(d.progressive); }},
      {"baseline.jpeg", true, [](ManagedImage& i, const std::string& p) { i.Save(p, std::make_shared<JpegOption>()); },
       KestravonTest::ReadJpeg, 30, [](const DecodedImage& d) { EXPECT_FALSE(d.progressive); }},
      {"lossless.jp2", true,
       [](ManagedImage& i, const std::string& p) { i.Save(p, Make<Jpg2Option>([](auto& o) { o.quality(1); })); },
       KestravonTest::ReadJpeg2000, 0, [](const DecodedImage& d) { EXPECT_EQ("JP2", d.magic); }},
      {"lossy.j2k", false, [](ManagedImage& i, const std::string& p) { i.Save(p, std::make_shared<Jpg2Option>()); },
       KestravonTest::ReadJpeg2000, 20, [](const DecodedImage& d) { EXPECT_EQ("J2K", d.magic); }},
      {"named.data", false, [](ManagedImage& i, const std::string& p) { i.Save(p, ImageFileFormat::Png); },
       KestravonTest::ReadPng, 0, none},
  };
  for (const Case& c : cases) {
    ManagedImage& image = c.colour ? bgrImage_ : greyImage_;
    const std::string path = Path(c.file);
    c.save(image, path);
    const DecodedImage decoded = c.read(path);
    // An expectation and not an assertion, so that one failing format does not hide the results of
    // those after it.
    EXPECT_LE(LargestDifference(decoded, c.colour ? bgr_ : grey_, c.colour), c.tolerance) << c.file;
    c.check(decoded);
  }
}

// Raw files have no header, so comparing whole vectors checks the length too: 96 bytes for grey
// and 288 for BGR. The first save picks the format by extension, the second by argument. Unlike
// the decoded formats, the colour file keeps the B, G, R order.
TEST_F(ManagedImageSave, RawFilesHoldThePixelBytesAsTheyAre) {
  greyImage_.Save(Path("grey.raw"));
  bgrImage_.Save(Path("colour.bin"), ImageFileFormat::Raw);
  EXPECT_EQ(grey_, KestravonTest::ReadBytes(Path("grey.raw")));
  EXPECT_EQ(bgr_, KestravonTest::ReadBytes(Path("colour.bin")));
}

TEST_F(ManagedImageSave, FileNamesKeepTheirCharactersOnDisk) {
  // The dot ends the last hex escape. A letter from a to f or a digit in its place would be read
  // as part of the escape.
  greyImage_.Save(Path("Bild-\xC3\xA4\xC3\x9F.png"));  // "Bild-äß.png" in UTF-8
  EXPECT_TRUE(std::filesystem::exists(directory_ / "Bild-\xC3\xA4\xC3\x9F.png"));
}

// The refusals share one directory, and the check at the end covers them together, so a file
// created before the error was raised would be found.
TEST_F(ManagedImageSave, ANullOptionOrARefusedSaveWritesNothing) {
  const std::string path = Path("never.png");
  // The null pointer carries its option type, which selects the overload under test.
  EXPECT_THROW(greyImage_.Save(path, std::shared_ptr<PngOption>()), Runtime::NullReferenceException);
  EXPECT_THROW(greyImage_.Save(Path("never.jpg"), std::shared_ptr<JpegOption>()), Runtime::NullReferenceException);
  EXPECT_EQ(Error::KESTRAVON_ERR_IM_NOT_SUPPORTED, CodeOf([&] { bgrImage_.Save(Path("never.pgm")); }))
      << "PGM holds grey images only";
  // CCITT Group 4 encodes bilevel images, and this one has 8 bits per pixel.
  EXPECT_EQ(Error::KESTRAVON_ERR_IM_NOT_SUPPORTED, CodeOf([&] {
              greyImage_.Save(Path("never.tif"), Make<TiffOption>([](auto& o) {
                                o.compression(TiffOption::CompressionMethod::CcittFax4);
                              }));
            }));
  // Quality 1 is accepted in the lossless row above, so 0 lies just outside the range.
  EXPECT_EQ(Error::KESTRAVON_ERR_INVALID_PARAMETER,
            CodeOf([&] { greyImage_.Save(Path("never.jp2"), Make<Jpg2Option>([](auto& o) { o.quality(0); })); }))
      << "the native library, not the object layer, refuses a value";
  // The parent directory does not exist, and Save must not create it.
  EXPECT_EQ(Error::KESTRAVON_ERR_IO, CodeOf([&] { greyImage_.Save(Path("missing/never.png")); }));
  EXPECT_TRUE(Empty());
}
