// Every format and option writes every layout it accepts, and the codec
// library reads back the same samples (exactly for lossless forms, within a
// tolerance for JPEG and lossy JPEG 2000).

#include "DecodedImage.h"
#include "SaveFixture.h"

#include "image/save/ImageFileWriter.h"
#include "image/save/SampleLayoutInfo.h"

#include <Kestravon/Exception.h>
#include <Kestravon/ImageFileOptions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace KestravonTest {
namespace {

using namespace Kestravon;
using Kestravon::Detail::WriteImageFile;

// Turns an option record of whichever type into plain bytes, so that the rows of one table can
// carry options for different formats. The copy takes the record's memory as it is, padding
// included, and therefore suits only trivially copyable records.
template <typename Record>
std::vector<uint8_t> Bytes(const Record& record) {
  std::vector<uint8_t> bytes(sizeof(Record));
  std::memcpy(bytes.data(), &record, sizeof(Record));
  return bytes;
}

PNGOption Png(bool interlaced, uint32_t level) {
  PNGOption o;
  o.interlaced = interlaced;
  o.compressionLevel = level;
  return o;
}
// The methods without loss all give back the same samples, so the tests tell them apart by the
// compression tag read from the file.
TIFFOption Tiff(TIFFCompressionMethod method) {
  TIFFOption o;
  o.compression = method;
  return o;
}
JPEGOption Jpeg(bool progressive, uint32_t quality) {
  JPEGOption o;
  o.progressive = progressive;
  o.quality = quality;
  return o;
}
// Quality 1 is the lossless setting in the tables below, where no difference is tolerated. The
// defaults are lossy and get a tolerance.
JPG2Option Jp2(uint32_t quality) {
  JPG2Option o;
  o.quality = quality;
  return o;
}
PGMOption Pgm(bool binary) {
  PGMOption o;
  o.binaryFile = binary;
  return o;
}
PPMOption Ppm(bool binary) {
  PPMOption o;
  o.binaryFile = binary;
  return o;
}
BMPOption Bmp(bool indexed) {
  BMPOption o;
  o.indexedColor_8bit = indexed;
  return o;
}

// A row describes one way to save and what survives it. Check derives the expected channels and
// depth from the flags, so a row holds for every layout and need not list results per layout.
struct Case {
  const char* name;
  ImageFileFormat format;
  std::vector<uint8_t> options;  // empty: the format's defaults
  const char* fileName;
  std::function<DecodedImage(const std::string&)> read;
  bool greyOnly;       // colour is refused
  bool keepsGrey;      // grey stays one channel
  bool keepsAlpha;     // colour with alpha stays four channels
  bool keepsSixteen;   // 16-bit samples stay 16-bit
  uint32_t tolerance;  // largest sample difference allowed, in 8-bit steps
  // Looks at properties that the samples cannot reveal, such as the compression tag or
  // interlacing. Check calls it for every layout it writes, so it must never be left empty:
  // calling an empty std::function throws.
  std::function<void(const DecodedImage&)> checkFile;
};

// The forms that must give back every sample, hence a tolerance of 0 in each row. Rows with empty
// options test the defaults of their format.
std::vector<Case> Cases() {
  // Each of these helpers returns a second lambda that runs long after the helper has returned, so
  // the expected value is captured by copy. The text behind the pointer is a string literal and
  // lives as long as the program.
  auto magic = [](const char* m) { return [m](const DecodedImage& d) { EXPECT_EQ(m, d.magic); }; };
  auto tiffTag = [](uint32_t tag) { return [tag](const DecodedImage& d) { EXPECT_EQ(tag, d.compressionTag); }; };
  // An interlaced PNG decodes to the same samples as a plain one, so only this flag shows that the
  // option took effect.
  auto interlaced = [](bool on) { return [on](const DecodedImage& d) { EXPECT_EQ(on, d.interlaced); }; };
  auto none = [](const DecodedImage&) {};
  // Some rows differ in little but the file name. Jp2Lossless and J2kLossless use the same format
  // and options, and the expected magic shows that the extension alone picks between the two
  // forms. FromExtension uses capitals in a.PNG, so the lookup must ignore case.
  return {
      {.name = "PgmBinary",
       .format = ImageFileFormat::Pgm,
       .options = {},
       .fileName = "a.pgm",
       .read = ReadPnm,
       .greyOnly = true,
       .keepsGrey = true,
       .keepsAlpha = false,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = magic("P5")},
      {.name = "PgmAscii",
       .format = ImageFileFormat::Pgm,
       .options = Bytes(Pgm(false)),
       .fileName = "a.pgm",
       .read = ReadPnm,
       .greyOnly = true,
       .keepsGrey = true,
       .keepsAlpha = false,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = magic("P2")},
      {.name = "PpmBinary",
       .format = ImageFileFormat::Ppm,
       .options = Bytes(Ppm(true)),
       .fileName = "a.ppm",
       .read = ReadPnm,
       .greyOnly = false,
       .keepsGrey = false,
       .keepsAlpha = false,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = magic("P6")},
      {.name = "PpmAscii",
       .format = ImageFileFormat::Ppm,
       .options = Bytes(Ppm(false)),
       .fileName = "a.ppm",
       .read = ReadPnm,
       .greyOnly = false,
       .keepsGrey = false,
       .keepsAlpha = false,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = magic("P3")},
      {.name = "Bmp",
       .format = ImageFileFormat::Bmp,
       .options = {},
       .fileName = "a.bmp",
       .read = ReadBmp,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = false,
       .tolerance = 0,
       .checkFile = none},
      {.name = "PngDefault",
       .format = ImageFileFormat::Png,
       .options = {},
       .fileName = "a.png",
       .read = ReadPng,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = interlaced(false)},
      {.name = "PngStored",
       .format = ImageFileFormat::Png,
       .options = Bytes(Png(false, 0)),
       .fileName = "a.png",
       .read = ReadPng,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = interlaced(false)},
      {.name = "PngLevel9",
       .format = ImageFileFormat::Png,
       .options = Bytes(Png(false, 9)),
       .fileName = "a.png",
       .read = ReadPng,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = interlaced(false)},
      {.name = "PngAdam7",
       .format = ImageFileFormat::Png,
       .options = Bytes(Png(true, 6)),
       .fileName = "a.png",
       .read = ReadPng,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = interlaced(true)},
      {.name = "PngAdam7Stored",
       .format = ImageFileFormat::Png,
       .options = Bytes(Png(true, 0)),
       .fileName = "a.png",
       .read = ReadPng,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = interlaced(true)},
      {.name = "TiffNone",
       .format = ImageFileFormat::Tiff,
       .options = Bytes(Tiff(TIFFCompressionMethod::NONE)),
       .fileName = "a.tif",
       .read = ReadTiff,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = tiffTag(1)},
      {.name = "TiffPackBits",
       .format = ImageFileFormat::Tiff,
       .options = Bytes(Tiff(TIFFCompressionMethod::PACKBITS)),
       .fileName = "a.tif",
       .read = ReadTiff,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = tiffTag(32773)},
      {.name = "TiffDeflate",
       .format = ImageFileFormat::Tiff,
       .options = Bytes(Tiff(TIFFCompressionMethod::DEFLATE)),
       .fileName = "a.tif",
       .read = ReadTiff,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = tiffTag(32946)},
      {.name = "TiffAdobeDeflate",
       .format = ImageFileFormat::Tiff,
       .options = Bytes(Tiff(TIFFCompressionMethod::ADOBE_DEFLATE)),
       .fileName = "a.tif",
       .read = ReadTiff,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = tiffTag(8)},
      {.name = "TiffLzwDefault",
       .format = ImageFileFormat::Tiff,
       .options = {},
       .fileName = "a.tiff",
       .read = ReadTiff,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = tiffTag(5)},
      {.name = "Jp2Lossless",
       .format = ImageFileFormat::Jpeg2000,
       .options = Bytes(Jp2(1)),
       .fileName = "a.jp2",
       .read = ReadJpeg2000,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = magic("JP2")},
      {.name = "J2kLossless",
       .format = ImageFileFormat::Jpeg2000,
       .options = Bytes(Jp2(1)),
       .fileName = "a.j2k",
       .read = ReadJpeg2000,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = magic("J2K")},
      {.name = "FromExtension",
       .format = ImageFileFormat::FromFileExtension,
       .options = {},
       .fileName = "a.PNG",
       .read = ReadPng,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = true,
       .tolerance = 0,
       .checkFile = none},
  };
}

// Forms that lose detail, each with its own tolerance: the JPEG at quality 95 may be off by 4
// steps, the one with default options by 8. Only the JPEG 2000 row keeps 16-bit samples.
std::vector<Case> LossyCases() {
  auto tiff = [](uint32_t photometricColour) {
    return [photometricColour](const DecodedImage& d) {
      EXPECT_EQ(7u, d.compressionTag);
      // The expected colour model depends on the channels found in the file: one channel needs 1
      // (black is zero), three need the value handed in, here 6 (YCbCr), and four need 2 (RGB), as
      // the alpha form is not converted to YCbCr.
      EXPECT_EQ(d.channels == 1 ? 1u : (d.channels == 3 ? photometricColour : 2u), d.photometric);
    };
  };
  auto progressive = [](bool on) { return [on](const DecodedImage& d) { EXPECT_EQ(on, d.progressive); }; };
  auto none = [](const DecodedImage&) {};
  return {
      {.name = "JpegDefault",
       .format = ImageFileFormat::Jpeg,
       .options = {},
       .fileName = "a.jpg",
       .read = ReadJpeg,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = false,
       .keepsSixteen = false,
       .tolerance = 8,
       .checkFile = progressive(false)},
      {.name = "JpegProgressive95",
       .format = ImageFileFormat::Jpeg,
       .options = Bytes(Jpeg(true, 95)),
       .fileName = "a.jpeg",
       .read = ReadJpeg,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = false,
       .keepsSixteen = false,
       .tolerance = 4,
       .checkFile = progressive(true)},
      {.name = "TiffJpeg",
       .format = ImageFileFormat::Tiff,
       .options = Bytes(Tiff(TIFFCompressionMethod::JPEG)),
       .fileName = "a.tif",
       .read = ReadTiff,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = false,
       .tolerance = 8,
       .checkFile = tiff(6)},
      {.name = "Jp2Ratio16",
       .format = ImageFileFormat::Jpeg2000,
       .options = {},
       .fileName = "a.jp2",
       .read = ReadJpeg2000,
       .greyOnly = false,
       .keepsGrey = true,
       .keepsAlpha = true,
       .keepsSixteen = true,
       .tolerance = 10,
       .checkFile = none},
  };
}

// The layouts and their names come from the writers' own layout table.
const char* LayoutName(SampleLayout layout) { return Detail::InfoOf(layout).name; }

// Walks the table the writers use themselves, so a layout added there is covered by these tests
// without a change here.
std::vector<SampleLayout> AllLayouts() {
  std::vector<SampleLayout> layouts;
  for (const Detail::SampleLayoutInfo& info : Detail::kSampleLayouts) layouts.push_back(info.layout);
  return layouts;
}

class RoundTrip : public SaveTest {
 protected:
  // Saves, reads back and compares one image per layout. The checks are EXPECT and not ASSERT, so
  // a layout that fails does not hide the result of the next, and the trace names the row and
  // layout at fault.
  void Check(const Case& c, bool smooth, uint32_t width, uint32_t height) {
    for (SampleLayout layout : AllLayouts()) {
      SCOPED_TRACE(std::string(c.name) + " " + LayoutName(layout));
      const TestImage image(layout, width, height, smooth);
      // Formats for grey only refuse colour with an exception, which would end the whole test, so
      // these layouts are left out before the write.
      if (c.greyOnly && image.Color()) continue;
      const std::string path = Path(c.fileName);
      // An empty vector may still return a pointer that is not null, so the request for defaults
      // is made with an explicit nullptr.
      WriteImageFile(path, c.format, image.View(), c.options.empty() ? nullptr : c.options.data());
      const DecodedImage decoded = c.read(path);
      // Grey gives 1 channel, or 3 where the format has no grey form, as PPM. Colour gives 3, or 4
      // if both the layout and the format have alpha: an RGBa16 image becomes 4 channels in a PNG
      // but 3 in a JPEG.
      const uint32_t channels = !image.Color() ? (c.keepsGrey ? 1 : 3) : (image.Alpha() && c.keepsAlpha ? 4 : 3);
      EXPECT_EQ(channels, decoded.channels);
      EXPECT_EQ(image.Bits() == 16 && c.keepsSixteen ? 16u : 8u, decoded.bits);
      // The tolerance counts 8-bit steps, and one of these equals 257 steps of 16 bits, since 255
      // * 257 = 65535. For Jp2Ratio16 the limit of 10 thus becomes 2570 in a 16-bit file.
      EXPECT_LE(LargestDifference(image, decoded), decoded.bits == 16 ? c.tolerance * 257 : c.tolerance);
      c.checkFile(decoded);
    }
  }
};

TEST_F(RoundTrip, LosslessFormatsKeepEverySample) {
  for (const Case& c : Cases()) Check(c, false, 37, 11);
}

// The smallest sizes leave parts of a format empty. With Adam7 a 1 x 1 image has a pixel in the
// first pass only, and an image one pixel wide has none in the passes that start at a later
// column; the codec must skip those passes on both sides.
TEST_F(RoundTrip, SinglePixelRowsAndColumnsKeepEverySample) {
  for (const Case& c : Cases()) {
    Check(c, false, 1, 1);
    Check(c, false, 1, 9);
    Check(c, false, 9, 1);
  }
}

TEST_F(RoundTrip, LossyFormatsStayCloseToSmoothImages) {
  // Neither 63 nor 47 is a multiple of 8, so the JPEG blocks at the right and lower edges are only
  // partly filled. The image is smooth because the small tolerances hold only where neighbouring
  // samples differ little.
  for (const Case& c : LossyCases()) Check(c, true, 63, 47);
}

TEST_F(RoundTrip, LossyFormatsWriteSinglePixels) {
  // A single pixel still has to fill a whole JPEG block, and the same tolerances apply.
  for (const Case& c : LossyCases()) Check(c, true, 1, 1);
}

TEST_F(RoundTrip, IndexedBitmapsAreExactForFewColoursAndCloseForMany) {
  const BMPOption indexed = Bmp(true);
  const TestImage few = FewColourImage();  // 30 colours: an exact palette
  WriteImageFile(Path("few.bmp"), ImageFileFormat::Bmp, few.View(), &indexed);
  const DecodedImage exact = ReadBmp(Path("few.bmp"));
  // Exact samples alone would also be met by an ordinary 24-bit bitmap, so the depth is checked to
  // prove that the file is indexed.
  EXPECT_EQ(8u, exact.bitsPerPixel);
  EXPECT_EQ(0u, LargestDifference(few, exact));

  // A smooth 64 x 48 image holds about 3000 colours; median cut keeps each within a few steps.
  for (SampleLayout layout : {SampleLayout::RGB8, SampleLayout::BGRa16}) {
    SCOPED_TRACE(LayoutName(layout));
    // 64 x 48 makes 3072 pixels, and an 8-bit palette has at most 256 entries, so colours have to
    // be merged here.
    const TestImage many(layout, 64, 48, true);
    WriteImageFile(Path("many.bmp"), ImageFileFormat::Bmp, many.View(), &indexed);
    const DecodedImage close = ReadBmp(Path("many.bmp"));
    EXPECT_EQ(8u, close.bitsPerPixel);
    EXPECT_EQ(3u, close.channels);
    // The file holds 8-bit samples for both layouts, so the limit counts 8-bit steps for the
    // 16-bit source too.
    EXPECT_LE(LargestDifference(many, close), 12u);
  }
}

// A record arrives as bytes: a flag byte other than 0 counts as set, and
// whatever the reserved area holds is ignored.
TEST_F(RoundTrip, OptionRecordsAreReadAsBytes) {
  const TestImage image(SampleLayout::RGB8, 37, 11);
  // The record starts out as not interlaced, so an interlaced file can only come from the byte
  // changed next.
  std::vector<uint8_t> png = Bytes(Png(false, 6));
  // The value is set in the bytes because a C++ bool cannot properly hold anything but 0 and 1,
  // while a caller's record may carry other values.
  png[0] = 0x02;
  // The first eight bytes, with the flag and the level, stay as they are. Only what follows is
  // filled with noise, which must not change the result.
  std::fill(png.begin() + 8, png.end(), 0xCD);
  WriteImageFile(Path("a.png"), ImageFileFormat::Png, image.View(), png.data());
  const DecodedImage decodedPng = ReadPng(Path("a.png"));
  EXPECT_TRUE(decodedPng.interlaced);
  EXPECT_EQ(0u, LargestDifference(image, decodedPng));

  std::vector<uint8_t> jpeg = Bytes(Jpeg(false, 90));
  jpeg[0] = 0xFF;
  std::fill(jpeg.begin() + 8, jpeg.end(), 0xCD);
  WriteImageFile(Path("a.jpg"), ImageFileFormat::Jpeg, image.View(), jpeg.data());
  // Only the flag is checked, as JPEG does not give back exact samples.
  EXPECT_TRUE(ReadJpeg(Path("a.jpg")).progressive);

  std::vector<uint8_t> pgm = Bytes(Pgm(true));
  // The opposite direction: a zero byte must clear a flag that was set, even with noise in the
  // bytes from the fourth on. The magic P2 then shows the ASCII form.
  pgm[0] = 0x00;
  std::fill(pgm.begin() + 4, pgm.end(), 0xCD);
  const TestImage grey(SampleLayout::Mono8, 37, 11);
  WriteImageFile(Path("a.pgm"), ImageFileFormat::Pgm, grey.View(), pgm.data());
  EXPECT_EQ("P2", ReadPnm(Path("a.pgm")).magic);
}

TEST_F(RoundTrip, RawWritesTheRowsWithoutTheirPadding) {
  for (SampleLayout layout : AllLayouts()) {
    SCOPED_TRACE(LayoutName(layout));
    const TestImage image(layout, 37, 11);
    WriteImageFile(Path("a.raw"), ImageFileFormat::FromFileExtension, image.View(), nullptr);
    const std::vector<uint8_t> bytes = ReadBytes(Path("a.raw"));
    // The test images carry five bytes of padding behind each row. For Mono8 at a width of 37 the
    // stride is 42 and the file must hold 37 bytes per row.
    const uint64_t rowBytes = image.Stride() - 5;
    // This has to be an ASSERT: the loop below indexes the bytes by row and would read past the
    // end of a shorter file.
    ASSERT_EQ(rowBytes * 11, bytes.size());
    for (uint32_t y = 0; y < 11; ++y) {
      // The file advances by the bare row and the image by its stride, so row 2 of Mono8 lies at
      // byte 74 in the file and at byte 84 in the image.
      EXPECT_EQ(0, std::memcmp(&bytes[rowBytes * y], &image.Bytes()[image.Stride() * y], rowBytes));
    }
  }
  // The zero in the middle shows that the length decides where the data ends, not a terminator.
  const uint8_t data[] = {1, 2, 3, 0, 255};
  Detail::WriteRawFile(Path("b.bin"), data, sizeof data);
  EXPECT_EQ(std::vector<uint8_t>(data, data + sizeof data), ReadBytes(Path("b.bin")));
  // A null pointer is accepted as long as the size is 0. With a size of 4 it is refused, as the
  // error tests show.
  Detail::WriteRawFile(Path("empty.bin"), nullptr, 0);
  EXPECT_TRUE(ReadBytes(Path("empty.bin")).empty());
}

}  // namespace
}  // namespace KestravonTest
