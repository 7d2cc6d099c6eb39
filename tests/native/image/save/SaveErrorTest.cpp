// What a save refuses, with which code, and that a refused or failed save
// leaves the directory as it was.

#include "DecodedImage.h"
#include "SaveFixture.h"

#include "image/save/ImageFileWriter.h"

#include <Kestravon/Exception.h>
#include <Kestravon/ImageFileOptions.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace KestravonTest {
namespace {

using namespace Kestravon;
using Detail::WriteImageFile;

// The save is kept as a function, so that building the table runs nothing and the loop can call
// each case inside its own try block.
struct ErrorCase {
  const char* name;
  std::function<void(const std::string& directory)> save;
  Error code;
  const char* messagePart;  // the message holds this text
};

TEST_F(SaveTest, RefusesBadInputWithAClearCode) {
  // The images are static so that the lambdas in the table can use them without a capture, and so
  // that the views, which only point to the pixels, stay valid until the cases run.
  static const TestImage grey(SampleLayout::Mono8, 37, 11);
  static const TestImage colour(SampleLayout::BGR8, 37, 11);
  // Returns a save to be run later. The view is copied into it, but the pixels and the options are
  // held by pointer only, which is why the records below are static as well.
  auto save = [](const char* name, ImageFileFormat format, const PixelView& view, const void* options = nullptr) {
    return [=](const std::string& directory) { WriteImageFile(directory + "/" + name, format, view, options); };
  };
  // Starts from a valid view and spoils one field, so the rest of the input gives no reason for a
  // refusal. The changed copy may go out of scope, since save copies it again.
  auto withView = [&](auto change) {
    PixelView view = grey.View();
    change(view);
    return save("a.png", ImageFileFormat::Png, view);
  };
  static TIFFOption tiff0, tiff9, tiffMinus5, fax3, fax4;
  // The casts produce values outside the methods on offer, which count as invalid parameters. The
  // two fax methods below do exist but take only bilevel images, so they are refused with another
  // code.
  tiff0.compression = static_cast<TIFFCompressionMethod>(0);
  tiff9.compression = static_cast<TIFFCompressionMethod>(9);
  tiffMinus5.compression = static_cast<TIFFCompressionMethod>(-5);
  fax3.compression = TIFFCompressionMethod::CCITTFAX3;
  fax4.compression = TIFFCompressionMethod::CCITTFAX4;
  static PNGOption png10;
  // Each bad number lies right next to the accepted range: level 9 is written by the round trip
  // tests and level 10 is refused. The qualities 0 and 101 do the same for JPEG.
  png10.compressionLevel = 10;
  static JPEGOption jpeg0, jpeg101;
  jpeg0.quality = 0;
  jpeg101.quality = 101;
  static JPG2Option jp2zero;
  jp2zero.quality = 0;
  // One pixel more than the 65500 that the message names. With a height of 1 the buffer stays
  // small.
  static const std::vector<uint8_t> wide(65501);

  // Some rows also fix the order of the checks. A width of 70000 exceeds the unchanged stride too,
  // yet the message must say too large, so the size is tested first. A stride of 36 is one byte
  // short of a Mono8 row of 37, and UINT64_MAX / 4 times 11 rows no longer fits into 64 bits.
  const ErrorCase cases[] = {
      {"MissingDirectory", save("missing/a.png", ImageFileFormat::Png, grey.View()), KESTRAVON_ERR_IO, "missing/a.png"},
      {"DirectoryAtThePath",
       [](const std::string& directory) {
         // The directory has to exist before the save, so that the target path is taken. It is not
         // removed and stays in place for the cases that follow.
         std::filesystem::create_directory(directory + "/d.png");
         WriteImageFile(directory + "/d.png", ImageFileFormat::Png, grey.View(), nullptr);
       },
       KESTRAVON_ERR_IO, "d.png"},
      {"RawUnderAMissingDirectory",
       [](const std::string& directory) { Detail::WriteRawFile(directory + "/missing/a.raw", "x", 1); },
       KESTRAVON_ERR_IO, "missing/a.raw"},
      {"EmptyFileName", [](const std::string&) { WriteImageFile("", ImageFileFormat::Png, grey.View(), nullptr); },
       KESTRAVON_ERR_INVALID_PARAMETER, "empty"},
      {"FormatEight", save("a.png", static_cast<ImageFileFormat>(8), grey.View()), KESTRAVON_ERR_INVALID_PARAMETER,
       "format 8"},
      {"FormatMinusTwo", save("a.png", static_cast<ImageFileFormat>(-2), grey.View()), KESTRAVON_ERR_INVALID_PARAMETER,
       "format -2"},
      {"UnknownExtension", save("a.gif", ImageFileFormat::FromFileExtension, grey.View()),
       KESTRAVON_ERR_INVALID_PARAMETER, "a.gif"},
      {"TiffMethodZero", save("a.tif", ImageFileFormat::Tiff, grey.View(), &tiff0), KESTRAVON_ERR_INVALID_PARAMETER,
       "method 0"},
      {"TiffMethodNine", save("a.tif", ImageFileFormat::Tiff, grey.View(), &tiff9), KESTRAVON_ERR_INVALID_PARAMETER,
       "method 9"},
      {"TiffMethodMinusFive", save("a.tif", ImageFileFormat::Tiff, grey.View(), &tiffMinus5),
       KESTRAVON_ERR_INVALID_PARAMETER, "method -5"},
      {"TiffFax3", save("a.tif", ImageFileFormat::Tiff, grey.View(), &fax3), KESTRAVON_ERR_IM_NOT_SUPPORTED, "bilevel"},
      {"TiffFax4", save("a.tif", ImageFileFormat::Tiff, colour.View(), &fax4), KESTRAVON_ERR_IM_NOT_SUPPORTED,
       "bilevel"},
      {"PngLevelTen", save("a.png", ImageFileFormat::Png, grey.View(), &png10), KESTRAVON_ERR_INVALID_PARAMETER,
       "level 10"},
      {"JpegQualityZero", save("a.jpg", ImageFileFormat::Jpeg, grey.View(), &jpeg0), KESTRAVON_ERR_INVALID_PARAMETER,
       "quality 0"},
      {"JpegQuality101", save("a.jpg", ImageFileFormat::Jpeg, grey.View(), &jpeg101), KESTRAVON_ERR_INVALID_PARAMETER,
       "quality 101"},
      {"Jpeg2000QualityZero", save("a.jp2", ImageFileFormat::Jpeg2000, grey.View(), &jp2zero),
       KESTRAVON_ERR_INVALID_PARAMETER, "quality 0"},
      {"ColourIntoPgm", save("a.pgm", ImageFileFormat::Pgm, colour.View()), KESTRAVON_ERR_IM_NOT_SUPPORTED, "PGM"},
      {"JpegWiderThanItHolds",
       save("a.jpg", ImageFileFormat::Jpeg, PixelView{wide.data(), 65501, 1, 65501, SampleLayout::Mono8}),
       KESTRAVON_ERR_IM_NOT_SUPPORTED, "65500"},
      {"StrideSmallerThanARow", withView([](PixelView& v) { v.stride = 36; }), KESTRAVON_ERR_INVALID_PARAMETER,
       "stride"},
      {"NullData", withView([](PixelView& v) { v.data = nullptr; }), KESTRAVON_ERR_INVALID_PARAMETER, "no data"},
      {"ZeroWidth", withView([](PixelView& v) { v.width = 0; }), KESTRAVON_ERR_INVALID_PARAMETER, "empty"},
      {"ZeroHeight", withView([](PixelView& v) { v.height = 0; }), KESTRAVON_ERR_INVALID_PARAMETER, "empty"},
      {"WiderThanTheImageCap", withView([](PixelView& v) { v.width = 70000; }), KESTRAVON_ERR_INVALID_PARAMETER,
       "too large"},
      {"SizeOverflows", withView([](PixelView& v) { v.stride = UINT64_MAX / 4; }), KESTRAVON_ERR_INVALID_PARAMETER,
       "overflows"},
      {"UnknownLayout", withView([](PixelView& v) { v.layout = static_cast<SampleLayout>(42); }),
       KESTRAVON_ERR_INVALID_PARAMETER, "layout 42"},
      {"NullRawData", [](const std::string& directory) { Detail::WriteRawFile(directory + "/a.raw", nullptr, 4); },
       KESTRAVON_ERR_INVALID_PARAMETER, "null"},
  };
  const std::string directory = directory_.string();
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.save(directory);
      // Without this line a save that wrongly succeeds would pass unnoticed. The failure does not
      // throw, so the loop goes on.
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(c.code, e.GetError());
      // Only a part of the text is compared, so the wording may change as long as the offending
      // value, path or reason is still named.
      EXPECT_NE(std::string::npos, std::string(e.GetErrorMessage()).find(c.messagePart)) << e.GetErrorMessage();
    }
    // All cases share one directory, so a leftover partial or temporary file shows up at the case
    // that made it. Only d.png is expected, and before its case has run the list must be empty.
    for (const std::string& entry : Entries()) EXPECT_EQ("d.png", entry) << "left behind";
  }
}

TEST_F(SaveTest, AFailedSaveLeavesTheExistingFileAsItWas) {
  const std::string path = Path("keep.jpg");
  { std::ofstream(path, std::ios::binary) << "old content"; }
  // The image is too wide for JPEG, which makes the save fail although path and options are valid.
  const std::vector<uint8_t> wide(65501);
  EXPECT_THROW(WriteImageFile(path, ImageFileFormat::Jpeg, PixelView{wide.data(), 65501, 1, 65501, SampleLayout::Mono8},
                              nullptr),
               Exception);
  // The exact list also catches a temporary file left beside the old one.
  EXPECT_EQ(std::vector<std::string>{"keep.jpg"}, Entries());
  const std::vector<uint8_t> bytes = ReadBytes(path);
  EXPECT_EQ("old content", std::string(bytes.begin(), bytes.end()));

  // A successful save replaces it.
  const TestImage image(SampleLayout::Mono8, 37, 11);
  WriteImageFile(path, ImageFileFormat::Jpeg, image.View(), nullptr);
  // The old text is no JPEG, so a decoded width of 37 proves that the content was replaced.
  EXPECT_EQ(37u, ReadJpeg(path).width);
  EXPECT_EQ(std::vector<std::string>{"keep.jpg"}, Entries());
}

// The save runs as the user nobody, into the scratch directory, which only
// root may write to.
TEST_F(SaveTest, ADirectoryWithoutWritePermissionIsRefused) {
  const TestImage image(SampleLayout::Mono8, 37, 11);
  const std::string path = Path("denied.png");
  // The result must be 0, so where the switch to nobody is impossible the test fails with -1 and
  // is not skipped.
  EXPECT_EQ(0, DeniedAsNobody([&] { WriteImageFile(path, ImageFileFormat::Png, image.View(), nullptr); }, path))
      << "-1: cannot become nobody, 3: no exception, 4: wrong code or message, 5: another exception";
  EXPECT_TRUE(Entries().empty());
}

TEST_F(SaveTest, FileNamesAreWindows1252) {
  const TestImage image(SampleLayout::RGB8, 37, 11);
  // The byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so it tells
  // the two apart. On disk the name is UTF-8: E4 becomes C3 A4, and 80 becomes E2 82 AC.
  WriteImageFile(Path("bild_\xE4\x80.png"), ImageFileFormat::FromFileExtension, image.View(), nullptr);
  EXPECT_EQ(std::vector<std::string>{"bild_\xC3\xA4\xE2\x82\xAC.png"}, Entries());  // a-umlaut and the euro sign
  // The reader is given the name as it stands on disk, unlike the writer, which converts it.
  EXPECT_EQ(0u, LargestDifference(image, ReadPng(Path("bild_\xC3\xA4\xE2\x82\xAC.png"))));
}

}  // namespace
}  // namespace KestravonTest
