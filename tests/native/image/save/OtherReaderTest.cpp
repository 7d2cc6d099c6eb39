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
      {"PgmBinary8", ImageFileFormat::Pgm, true, false, SampleLayout::Mono8, 1, 8},
      {"PgmBinary16", ImageFileFormat::Pgm, true, false, SampleLayout::Mono16, 1, 16},
      {"PgmAscii8", ImageFileFormat::Pgm, false, false, SampleLayout::Mono8, 1, 8},
      {"PgmAscii16", ImageFileFormat::Pgm, false, false, SampleLayout::Mono16, 1, 16},
      {"PpmBinary8", ImageFileFormat::Ppm, true, false, SampleLayout::BGR8, 3, 8},
      {"PpmBinary16", ImageFileFormat::Ppm, true, false, SampleLayout::RGBa16, 3, 16},
      {"PpmAscii8", ImageFileFormat::Ppm, false, false, SampleLayout::RGB8, 3, 8},
      {"PpmAscii16", ImageFileFormat::Ppm, false, false, SampleLayout::BGR16, 3, 16},
      {"BmpGrey", ImageFileFormat::Bmp, true, false, SampleLayout::Mono16, 1, 8},
      {"BmpColour", ImageFileFormat::Bmp, true, false, SampleLayout::RGB8, 3, 8},
      {"BmpColourWithAlpha", ImageFileFormat::Bmp, true, false, SampleLayout::BGRa8, 4, 8},
      {"BmpIndexedGrey", ImageFileFormat::Bmp, true, true, SampleLayout::Mono8, 1, 8},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TestImage image(c.layout, 37, 11);
    PGMOption pgm;
    pgm.binaryFile = c.binary;
    PPMOption ppm;
    ppm.binaryFile = c.binary;
    BMPOption bmp;
    bmp.indexedColor_8bit = c.indexed;
    const void* options = c.format == ImageFileFormat::Pgm   ? static_cast<const void*>(&pgm)
                          : c.format == ImageFileFormat::Ppm ? static_cast<const void*>(&ppm)
                                                             : static_cast<const void*>(&bmp);
    const std::string path = Path(std::string("a.") + (c.format == ImageFileFormat::Pgm   ? "pgm"
                                                       : c.format == ImageFileFormat::Ppm ? "ppm"
                                                                                          : "bmp"));
    WriteImageFile(path, c.format, image.View(), options);
    const DecodedImage decoded = ReadWithOpenCV(path);
    EXPECT_EQ(c.channels, decoded.channels);
    EXPECT_EQ(c.bits, decoded.bits);
    EXPECT_EQ(0u, LargestDifference(image, decoded));
  }

  // An indexed colour bitmap with few colours is exact.
  const TestImage few = FewColourImage();
  BMPOption indexed;
  indexed.indexedColor_8bit = true;
  WriteImageFile(Path("few.bmp"), ImageFileFormat::Bmp, few.View(), &indexed);
  const DecodedImage decoded = ReadWithOpenCV(Path("few.bmp"));
  EXPECT_EQ(3u, decoded.channels);
  EXPECT_EQ(0u, LargestDifference(few, decoded));
}

}  // namespace
}  // namespace KestravonTest
