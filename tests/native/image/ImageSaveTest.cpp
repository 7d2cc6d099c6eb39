/*
 * Saves tiny images with known bytes and compares what lands on disk, or the error code when the
 * save is refused. The fixture makes a directory before each test and removes it with its contents
 * afterwards, so the tests share no files. A test builds an image, saves it under a name in that
 * directory and reads the file back whole, which checks the header, channel order and byte order
 * together.
 */
#include <Kestravon/Image.h>

#include "ImageTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Kestravon;
using namespace KestravonTest;

namespace {

class ImageSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("kestravon-image-save-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // A file that cannot be opened reads as empty and raises no error here.
  static Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::path dir_;
};

}  // namespace

TEST_F(ImageSave, TheExtensionChoosesTheFormatAndTheImageIsConvertedFirst) {
  ImagePtr bgr = MakeImage(PixelFormatEnums::BGR8, 2, 1, {1, 2, 3, 4, 5, 6});
  bgr->Save(Path("a.ppm").c_str());
  const Bytes header = {'P', '6', '\n', '2', ' ', '1', '\n', '2', '5', '5', '\n'};
  Bytes expected = header;
  for (uint8_t b : {3, 2, 1, 6, 5, 4}) expected.push_back(b);  // PPM holds RGB
  EXPECT_EQ(expected, Read(Path("a.ppm")));

  // Packed 12-bit pixels: BC and the low half of 3A give 0xABC, the high half of 3A and 12 give
  // 0x123. Shifted left by four they become 0xABC0 and 0x1230.
  ImagePtr mono12 = MakeImage(PixelFormatEnums::Mono12p, 2, 1, {0xBC, 0x3A, 0x12});
  mono12->Save(Path("b.raw").c_str());
  EXPECT_EQ((Bytes{0xBC, 0x3A, 0x12}), Read(Path("b.raw"))) << "raw files hold the bytes as they are";
  mono12->Save(Path("b.pgm").c_str(), PGMOption{});
  const Bytes pgm = Read(Path("b.pgm"));
  // Without this check a short or absent file would make end() - 4 point before the start.
  ASSERT_GE(pgm.size(), 4u);
  EXPECT_EQ((Bytes{0xAB, 0xC0, 0x12, 0x30}), Bytes(pgm.end() - 4, pgm.end())) << "16-bit big-endian, MSB-aligned";
}

TEST_F(ImageSave, BayerImagesSaveWithTheirOwnColourProcessing) {
  ImagePtr bayer = MakeImage(PixelFormatEnums::BayerRG8, 2, 2, {200, 100, 100, 50});
  EXPECT_EQ(KESTRAVON_ERR_IM_NOT_SUPPORTED, CodeOf([&] { bayer->Save(Path("c.pgm").c_str()); }))
      << "demosaiced, the image is colour, which PGM cannot hold";
  bayer->SetColorProcessing(ColorProcessingAlgorithm::NO_COLOR_PROCESSING);
  bayer->Save(Path("c.pgm").c_str());
  const Bytes pgm = Read(Path("c.pgm"));
  EXPECT_EQ((Bytes{200, 100, 100, 50}), Bytes(pgm.end() - 4, pgm.end()));
}

TEST_F(ImageSave, BadNamesAndFormatsAreRefused) {
  ImagePtr image = MakeImage(PixelFormatEnums::Mono8, 1, 1, {9});
  EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER, CodeOf([&] { image->Save(Path("x.unknown").c_str()); }));
  EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER,
            CodeOf([&] { image->Save(Path("x.png").c_str(), static_cast<ImageFileFormat>(8)); }));
  EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER, CodeOf([&] { image->Save(nullptr); }));
  // Nothing creates the "missing" directory, so the name and format are acceptable and only
  // opening the file fails.
  EXPECT_EQ(KESTRAVON_ERR_IO, CodeOf([&] { image->Save(Path("missing/x.png").c_str()); }));
  EXPECT_EQ(KESTRAVON_ERR_IM_NOT_SUPPORTED,
            CodeOf([&] { Image::Create(2, 2, 0, 0, PixelFormatEnums::Coord3D_ABC8)->Save(Path("y.png").c_str()); }));
}
