// Writers that split their work among threads (TIFF strips coded in parallel
// bands, PNG rows filtered in parallel stripes and compressed in parallel
// pieces, OpenJPEG's workers) write files that do not depend on the number of
// threads, and read back exactly. The images are large enough for several
// strips, stripes, pieces and code blocks.

#include "DecodedImage.h"
#include "SaveFixture.h"

#include "image/save/ImageFileWriter.h"
#include "image/save/WriterThreads.h"

#include <Kestravon/ImageFileOptions.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace KestravonTest {
namespace {

using namespace Kestravon;
using Detail::WriteImageFile;

// The thread count outlives a single save, so it is set back to 0 after each test, even one that
// failed midway. Otherwise later tests would inherit the last count.
class WriterThreads : public SaveTest {
 protected:
  void TearDown() override {
    Detail::SetWriterThreads(0);
    // The override replaces the base version, so without this call the scratch directory would
    // remain.
    SaveTest::TearDown();
  }
};

struct ThreadCase {
  const char* name;
  ImageFileFormat format;
  TIFFCompressionMethod tiff;  // for TIFF
  uint32_t jp2Quality;         // for JPEG 2000
  const char* fileName;
  std::function<DecodedImage(const std::string&)> read;
  // One thread writes the same file too; PNG's single thread compresses in one
  // piece instead of several.
  bool sameForOneThread;
};

TEST_F(WriterThreads, TheFileDoesNotDependOnTheNumberOfThreads) {
  const ThreadCase cases[] = {
      {.name = "TiffLzw",
       .format = ImageFileFormat::Tiff,
       .tiff = TIFFCompressionMethod::LZW,
       .jp2Quality = 0,
       .fileName = "t.tif",
       .read = ReadTiff,
       .sameForOneThread = true},
      {.name = "TiffDeflate",
       .format = ImageFileFormat::Tiff,
       .tiff = TIFFCompressionMethod::DEFLATE,
       .jp2Quality = 0,
       .fileName = "t.tif",
       .read = ReadTiff,
       .sameForOneThread = true},
      {.name = "TiffAdobeDeflate",
       .format = ImageFileFormat::Tiff,
       .tiff = TIFFCompressionMethod::ADOBE_DEFLATE,
       .jp2Quality = 0,
       .fileName = "t.tif",
       .read = ReadTiff,
       .sameForOneThread = true},
      {.name = "TiffPackBits",
       .format = ImageFileFormat::Tiff,
       .tiff = TIFFCompressionMethod::PACKBITS,
       .jp2Quality = 0,
       .fileName = "t.tif",
       .read = ReadTiff,
       .sameForOneThread = true},
      {.name = "Png",
       .format = ImageFileFormat::Png,
       .tiff = TIFFCompressionMethod::LZW,
       .jp2Quality = 0,
       .fileName = "t.png",
       .read = ReadPng,
       .sameForOneThread = false},
      {.name = "Jpeg2000Lossless",
       .format = ImageFileFormat::Jpeg2000,
       .tiff = TIFFCompressionMethod::LZW,
       .jp2Quality = 1,
       .fileName = "t.jp2",
       .read = ReadJpeg2000,
       .sameForOneThread = true},
  };
  // 600 x 300: 3 TIFF strips of BGR8, 6 of RGBa16, dozens of Deflate strips; 4 PNG stripes, and
  // for RGBa16 2.9 MB of filtered PNG rows in three compressed pieces.
  for (SampleLayout layout : {SampleLayout::BGR8, SampleLayout::RGBa16, SampleLayout::Mono16}) {
    const TestImage image(layout, 600, 300);
    for (const ThreadCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " layout " + std::to_string(static_cast<int>(layout)));
      TIFFOption tiff;
      tiff.compression = c.tiff;
      JPG2Option jp2;
      jp2.quality = c.jp2Quality;
      const void* options = c.format == ImageFileFormat::Tiff
                                ? static_cast<const void*>(&tiff)
                                : (c.format == ImageFileFormat::Jpeg2000 ? static_cast<const void*>(&jp2) : nullptr);
      std::vector<uint8_t> files[3];
      const uint32_t threads[3] = {1, 2, 4};
      for (int k = 0; k < 3; ++k) {
        Detail::SetWriterThreads(threads[k]);
        const std::string path = Path(std::to_string(threads[k]) + c.fileName);
        WriteImageFile(path, c.format, image.View(), options);
        EXPECT_EQ(0u, LargestDifference(image, c.read(path))) << threads[k] << " threads";
        files[k] = ReadBytes(path);
      }
      EXPECT_TRUE(files[1] == files[2]) << "two and four threads write different files";
      if (c.sameForOneThread) {
        EXPECT_TRUE(files[0] == files[2]) << "one and four threads write different files";
      }
    }
  }
}

// Baseline JPEG is coded in bands of 128 rows joined by restart markers when
// there are threads: the file differs from the one-piece file, the pixels
// decoded from it do not. Progressive files are one piece with any number of
// threads. The grey image of 60000 columns has bands of 64
// rows, as 128 rows would hold more MCUs than a restart interval counts.
TEST_F(WriterThreads, JpegBandsDecodeToThePixelsOfTheOnePieceFile) {
  struct Shape {
    SampleLayout layout;
    uint32_t width;
    uint32_t height;
  };
  const Shape shapes[] = {{SampleLayout::BGR8, 600, 300},
                          {SampleLayout::RGBa16, 601, 301},
                          {SampleLayout::Mono8, 333, 1030},
                          {SampleLayout::Mono8, 60000, 200}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
    const TestImage image(shape.layout, shape.width, shape.height, true);
    DecodedImage decoded[3];
    std::vector<uint8_t> files[3];
    const uint32_t threads[3] = {1, 2, 4};
    for (int k = 0; k < 3; ++k) {
      Detail::SetWriterThreads(threads[k]);
      const std::string path = Path(std::to_string(threads[k]) + ".jpg");
      WriteImageFile(path, ImageFileFormat::Jpeg, image.View(), nullptr);
      decoded[k] = ReadJpeg(path);
      files[k] = ReadBytes(path);
    }
    EXPECT_TRUE(files[1] == files[2]) << "two and four threads write different files";
    EXPECT_FALSE(files[0] == files[2]) << "no bands were coded";
    EXPECT_EQ(decoded[0].width, decoded[2].width);
    EXPECT_EQ(decoded[0].height, decoded[2].height);
    EXPECT_TRUE(decoded[0].samples == decoded[2].samples) << "the bands decode to other pixels";
    EXPECT_TRUE(ReadWithOpenCV(Path("4.jpg")).samples == ReadWithOpenCV(Path("1.jpg")).samples)
        << "OpenCV decodes the bands to other pixels";
    EXPECT_LE(LargestDifference(image, decoded[2]), 8u);

    JPEGOption progressive;
    progressive.progressive = true;
    for (int k = 0; k < 3; ++k) {
      Detail::SetWriterThreads(threads[k]);
      const std::string path = Path(std::to_string(threads[k]) + "p.jpg");
      WriteImageFile(path, ImageFileFormat::Jpeg, image.View(), &progressive);
      files[k] = ReadBytes(path);
    }
    EXPECT_TRUE(ReadJpeg(Path("4p.jpg")).progressive);
    EXPECT_TRUE(files[0] == files[1] && files[0] == files[2]) << "the progressive files differ";
  }
}

TEST_F(WriterThreads, RangesCoverEveryIndexOnceAndFailuresReachTheCaller) {
  // Neither 3 nor 7 divides 20, so the ranges cannot all be equal, and 50 asks for more parts than
  // there are indexes.
  for (uint32_t parts : {1u, 3u, 7u, 50u}) {
    std::vector<int> seen(20, 0);
    Detail::ParallelRanges(20, parts, [&](uint32_t begin, uint32_t end) {
      // Disjoint ranges touch different elements, so no lock is needed. A gap would leave a 0 and
      // an overlap would normally leave a 2.
      for (uint32_t i = begin; i < end; ++i) ++seen[i];
    });
    EXPECT_EQ(std::vector<int>(20, 1), seen) << parts << " parts";
  }
  EXPECT_THROW(Detail::ParallelRanges(20, 4,
                                      [](uint32_t begin, uint32_t) {
                                        // The range that starts at 0 succeeds and the later ones
                                        // throw, so the failure has to be carried over from a part
                                        // other than the first. Several parts may throw, yet the
                                        // caller must receive one runtime_error.
                                        if (begin > 0) throw std::runtime_error("band failed");
                                      }),
               std::runtime_error);
}

}  // namespace
}  // namespace KestravonTest
