// PGM, PPM and BMP have no codec library of their own here: besides the small
// parsers of DecodedImage, OpenCV's readers read every form the writers make,
// so a misreading shared by writer and parser cannot pass unseen.

#include "DecodedImage.h"
#include "SaveFixture.h"

#include "image/save/ImageFileWriter.h"

#include <Kestravon/ImageFileOptions.h>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <string>

namespace KestravonTest {
namespace {

using namespace Kestravon;
using Detail::WriteImageFile;

// The file as OpenCV reads it, with colour channels put in R, G, B, A order.
DecodedImage ReadWithOpenCV(const std::string& path) {
  const cv::Mat m = cv::imread(path, cv::IMREAD_UNCHANGED);
  DecodedImage image;
  // imread signals a failure by an empty matrix, not by an exception, so this test has to come
  // before the sizes are used.
  if (m.empty()) {
    ADD_FAILURE() << "OpenCV cannot read " << path;
    return image;
  }
  image.width = static_cast<uint32_t>(m.cols);
  image.height = static_cast<uint32_t>(m.rows);
  image.channels = static_cast<uint32_t>(m.channels());
  image.bits = m.depth() == CV_16U ? 16 : 8;
  image.samples.resize(uint64_t{image.width} * image.height * image.channels);
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      for (uint32_t c = 0; c < image.channels; ++c) {
        // OpenCV keeps colour as B, G, R (, A).
        const uint32_t from = image.channels >= 3 && c < 3 ? 2 - c : c;
        // Target index in a record without row padding: red of pixel (2, 1) in a 37-wide RGB image
        // is (37 + 2) * 3 = 117.
        const uint64_t at = (uint64_t{y} * image.width + x) * image.channels + c;
        // The pointer type decides how many bytes one element spans, so 16-bit files must be read
        // through uint16_t.
        image.samples[at] = image.bits == 16 ? m.ptr<uint16_t>(static_cast<int>(y))[x * image.channels + from]
                                             : m.ptr<uint8_t>(static_cast<int>(y))[x * image.channels + from];
      }
    }
  }
  return image;
}

// One way to write a file and the form it must have when read back. Channels and bits can differ
// from the layout: RGBa16 saved as PPM loses its alpha and gives 3 channels, and Mono16 saved as
// BMP gives 8 bits. Each flag matters just for the formats named beside it.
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
    // The odd width forces row padding in BMP: 37 grey bytes become 40, and 111 colour bytes
    // become 112.
    const TestImage image(c.layout, 37, 11);
    PGMOption pgm;
    pgm.binaryFile = c.binary;
    PPMOption ppm;
    ppm.binaryFile = c.binary;
    BMPOption bmp;
    bmp.indexedColor_8bit = c.indexed;
    // The options travel as an untyped pointer, so the struct picked here must match the format
    // passed to WriteImageFile. The casts give the three branches a common type.
    const void* options = c.format == ImageFileFormat::Pgm   ? static_cast<const void*>(&pgm)
                          : c.format == ImageFileFormat::Ppm ? static_cast<const void*>(&ppm)
                                                             : static_cast<const void*>(&bmp);
    const std::string path = Path(std::string("a.") + (c.format == ImageFileFormat::Pgm   ? "pgm"
                                                       : c.format == ImageFileFormat::Ppm ? "ppm"
                                                                                          : "bmp"));
    WriteImageFile(path, c.format, image.View(), options);
    const DecodedImage decoded = ReadWithOpenCV(path);
    // Checked on their own, so a wrong channel count or depth is reported as such and not just as
    // a pixel difference.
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
  // OpenCV resolves the palette itself, so a colour palette comes back as three channels, while
  // the BmpIndexedGrey case above expects one.
  EXPECT_EQ(3u, decoded.channels);
  // With no tolerance allowed, each colour must have its own exact palette entry.
  EXPECT_EQ(0u, LargestDifference(few, decoded));
}

}  // namespace
}  // namespace KestravonTest
