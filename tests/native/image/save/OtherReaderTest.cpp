// PGM, PPM and BMP have no codec library of their own here: besides the small
// parsers of DecodedImage, OpenCV's readers read every form the writers make,
// so a misreading shared by writer and parser cannot pass unseen.

#include "DecodedImage.h"
#include "SaveFixture.h"

#include "image/save/ImageFileWriter.h"

#include <Kestravon/ImageFileOptions.h>

#include <gtest/gtest.h>

#include <string>

namespace KestravonTest {
namespace {

using namespace Kestravon;
using Detail::WriteImageFile;

// One writer setting and the shape its file must have. The layout says what goes in, while
// channels and bits say what must come out, and the two may differ: BmpGrey feeds Mono16 and
// expects 8 bits, PpmBinary16 feeds RGBa16 and expects three channels.
struct ReaderCase {
  const char* name;
  ImageFileFormat format;
  bool binary;   // PGM, PPM
  bool indexed;  // BMP
  SampleLayout layout;
  uint32_t channels;  // what the file holds
  uint32_t bits;
};

TEST_F(SaveTest, OpenCVReadsWhatTheWritersWrite) {
  const ReaderCase cases[] = {
      {.name = "PgmBinary8",
       .format = ImageFileFormat::Pgm,
       .binary = true,
       .indexed = false,
       .layout = SampleLayout::Mono8,
       .channels = 1,
       .bits = 8},
      {.name = "PgmBinary16",
       .format = ImageFileFormat::Pgm,
       .binary = true,
       .indexed = false,
       .layout = SampleLayout::Mono16,
       .channels = 1,
       .bits = 16},
      {.name = "PgmAscii8",
       .format = ImageFileFormat::Pgm,
       .binary = false,
       .indexed = false,
       .layout = SampleLayout::Mono8,
       .channels = 1,
       .bits = 8},
      {.name = "PgmAscii16",
       .format = ImageFileFormat::Pgm,
       .binary = false,
       .indexed = false,
       .layout = SampleLayout::Mono16,
       .channels = 1,
       .bits = 16},
      {.name = "PpmBinary8",
       .format = ImageFileFormat::Ppm,
       .binary = true,
       .indexed = false,
       .layout = SampleLayout::BGR8,
       .channels = 3,
       .bits = 8},
      {.name = "PpmBinary16",
       .format = ImageFileFormat::Ppm,
       .binary = true,
       .indexed = false,
       .layout = SampleLayout::RGBa16,
       .channels = 3,
       .bits = 16},
      {.name = "PpmAscii8",
       .format = ImageFileFormat::Ppm,
       .binary = false,
       .indexed = false,
       .layout = SampleLayout::RGB8,
       .channels = 3,
       .bits = 8},
      {.name = "PpmAscii16",
       .format = ImageFileFormat::Ppm,
       .binary = false,
       .indexed = false,
       .layout = SampleLayout::BGR16,
       .channels = 3,
       .bits = 16},
      {.name = "BmpGrey",
       .format = ImageFileFormat::Bmp,
       .binary = true,
       .indexed = false,
       .layout = SampleLayout::Mono16,
       .channels = 1,
       .bits = 8},
      {.name = "BmpColour",
       .format = ImageFileFormat::Bmp,
       .binary = true,
       .indexed = false,
       .layout = SampleLayout::RGB8,
       .channels = 3,
       .bits = 8},
      {.name = "BmpColourWithAlpha",
       .format = ImageFileFormat::Bmp,
       .binary = true,
       .indexed = false,
       .layout = SampleLayout::BGRa8,
       .channels = 4,
       .bits = 8},
      {.name = "BmpIndexedGrey",
       .format = ImageFileFormat::Bmp,
       .binary = true,
       .indexed = true,
       .layout = SampleLayout::Mono8,
       .channels = 1,
       .bits = 8},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // At a width of 37 a BMP row needs padding to reach a multiple of four bytes: 37 grey bytes
    // grow to 40, and 111 colour bytes to 112. A padding mistake would therefore show in the
    // samples.
    const TestImage image(c.layout, 37, 11);
    PGMOption pgm;
    pgm.binaryFile = c.binary;
    PPMOption ppm;
    ppm.binaryFile = c.binary;
    BMPOption bmp;
    bmp.indexedColor_8bit = c.indexed;
    // The writer takes its options as an untyped pointer, so the compiler cannot notice a record
    // that does not fit the format. This choice and the one for the extension below must stay in
    // step with the formats in the table.
    const void* options = c.format == ImageFileFormat::Pgm   ? static_cast<const void*>(&pgm)
                          : c.format == ImageFileFormat::Ppm ? static_cast<const void*>(&ppm)
                                                             : static_cast<const void*>(&bmp);
    const std::string path = Path(std::string("a.") + (c.format == ImageFileFormat::Pgm   ? "pgm"
                                                       : c.format == ImageFileFormat::Ppm ? "ppm"
                                                                                          : "bmp"));
    // Cases of one format share a file name, so each write replaces the file of the case before
    // and has to come before the read.
    WriteImageFile(path, c.format, image.View(), options);
    const DecodedImage decoded = ReadWithOpenCV(path);
    EXPECT_EQ(c.channels, decoded.channels);
    EXPECT_EQ(c.bits, decoded.bits);
    // Zero is demanded even where the file holds less than the source, so the comparison has to
    // allow for the reduction, such as 16-bit grey stored in 8 bits.
    EXPECT_EQ(0u, LargestDifference(image, decoded));
  }

  // An indexed colour bitmap with few colours is exact.
  const TestImage few = FewColourImage();
  BMPOption indexed;
  indexed.indexedColor_8bit = true;
  // The image has few enough colours to give each its own palette entry, which is why no
  // difference is tolerated.
  WriteImageFile(Path("few.bmp"), ImageFileFormat::Bmp, few.View(), &indexed);
  const DecodedImage decoded = ReadWithOpenCV(Path("few.bmp"));
  // OpenCV resolves the palette while reading, so three colour channels come back and not one
  // channel of indices.
  EXPECT_EQ(3u, decoded.channels);
  EXPECT_EQ(0u, LargestDifference(few, decoded));
}

}  // namespace
}  // namespace KestravonTest
