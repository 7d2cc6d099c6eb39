// Writers that split their work among threads (TIFF strips coded in parallel
// bands, PNG rows filtered in parallel stripes, OpenJPEG's workers) write the
// same bytes as one thread, and the file reads back exactly. The images are
// large enough for several strips, stripes and code blocks.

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

// A row fills both option fields, but only the one that belongs to its format is used; the LZW in
// the PNG row, for example, has no effect.
struct ThreadCase {
  const char* name;
  ImageFileFormat format;
  TIFFCompressionMethod tiff;  // for TIFF
  uint32_t jp2Quality;         // for JPEG 2000
  const char* fileName;
  std::function<DecodedImage(const std::string&)> read;
};

TEST_F(WriterThreads, ManyThreadsWriteTheFileOneThreadWrites) {
  const ThreadCase cases[] = {
      {"TiffLzw", ImageFileFormat::Tiff, TIFFCompressionMethod::LZW, 0, "t.tif", ReadTiff},
      {"TiffDeflate", ImageFileFormat::Tiff, TIFFCompressionMethod::DEFLATE, 0, "t.tif", ReadTiff},
      {"TiffAdobeDeflate", ImageFileFormat::Tiff, TIFFCompressionMethod::ADOBE_DEFLATE, 0, "t.tif", ReadTiff},
      {"TiffPackBits", ImageFileFormat::Tiff, TIFFCompressionMethod::PACKBITS, 0, "t.tif", ReadTiff},
      {"Png", ImageFileFormat::Png, TIFFCompressionMethod::LZW, 0, "t.png", ReadPng},
      {"Jpeg2000Lossless", ImageFileFormat::Jpeg2000, TIFFCompressionMethod::LZW, 1, "t.jp2", ReadJpeg2000},
  };
  // 600 x 300: 3 TIFF strips of BGR8, 6 of RGBa16, dozens of Deflate strips; 4 PNG stripes.
  for (SampleLayout layout : {SampleLayout::BGR8, SampleLayout::RGBa16, SampleLayout::Mono16}) {
    const TestImage image(layout, 600, 300);
    for (const ThreadCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " layout " + std::to_string(static_cast<int>(layout)));
      TIFFOption tiff;
      tiff.compression = c.tiff;
      JPG2Option jp2;
      jp2.quality = c.jp2Quality;
      // Both records live until the end of the loop body, so the pointer stays valid for both
      // saves. PNG gets null and so its defaults.
      const void* options = c.format == ImageFileFormat::Tiff ? static_cast<const void*>(&tiff)
                                                               : (c.format == ImageFileFormat::Jpeg2000
                                                                      ? static_cast<const void*>(&jp2)
                                                                      : nullptr);
      // The two saves differ only in thread count and file name, so a difference in the bytes can
      // only come from how the work was split.
      Detail::SetWriterThreads(1);
      WriteImageFile(Path(std::string("one_") + c.fileName), c.format, image.View(), options);
      Detail::SetWriterThreads(4);
      WriteImageFile(Path(std::string("four_") + c.fileName), c.format, image.View(), options);
      const std::vector<uint8_t> one = ReadBytes(Path(std::string("one_") + c.fileName));
      const std::vector<uint8_t> four = ReadBytes(Path(std::string("four_") + c.fileName));
      EXPECT_TRUE(one == four) << "the files differ";
      // Equal bytes could still be equally wrong, so one file is decoded too. Checking the
      // four-thread file is enough once both are the same.
      EXPECT_EQ(0u, LargestDifference(image, c.read(Path(std::string("four_") + c.fileName))));
    }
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
