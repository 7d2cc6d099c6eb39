// Packed pixel formats whose rows are not whole bytes, in both layouts: the
// bit stream running on across rows (exactly as long as its bits need) and
// rows starting on byte boundaries. The same pixels give the same results.

#include <Kestravon/Exception.h>
#include <Kestravon/Image.h>
#include <Kestravon/ImageStatistics.h>

#include "ImageTestSupport.h"
#include "image/ImageState.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Kestravon;
using namespace KestravonTest;

namespace {

// One case of the layout test. The width is picked so that a row is not whole bytes, and the
// height so that the padding adds up to at least one byte: Mono12p at 5 x 3 is 180 bits, 23 bytes
// run on, against 3 rows of 8 = 24 bytes padded. A new case has to keep both properties, or the
// two layouts cannot be told apart by length.
struct Packed {
  const char* name;
  PixelFormatEnums format;
  uint64_t width, height;
  uint32_t bits, components;  // of each component, components per pixel
  PixelFormatEnums target;    // what it converts to
};

const Packed kCases[] = {
    {.name = "Mono12p, no vector run",
     .format = PixelFormatEnums::Mono12p,
     .width = 5,
     .height = 3,
     .bits = 12,
     .components = 1,
     .target = PixelFormatEnums::Mono16},
    {.name = "Mono12p, vector run",
     .format = PixelFormatEnums::Mono12p,
     .width = 33,
     .height = 4,
     .bits = 12,
     .components = 1,
     .target = PixelFormatEnums::Mono16},
    {.name = "Mono10p",
     .format = PixelFormatEnums::Mono10p,
     .width = 6,
     .height = 3,
     .bits = 10,
     .components = 1,
     .target = PixelFormatEnums::Mono16},
    {.name = "Mono10p to 8 bits",
     .format = PixelFormatEnums::Mono10p,
     .width = 5,
     .height = 2,
     .bits = 10,
     .components = 1,
     .target = PixelFormatEnums::Mono8},
    {.name = "Mono1p",
     .format = PixelFormatEnums::Mono1p,
     .width = 5,
     .height = 3,
     .bits = 1,
     .components = 1,
     .target = PixelFormatEnums::Mono8},
    {.name = "RGB10p",
     .format = PixelFormatEnums::RGB10p,
     .width = 3,
     .height = 3,
     .bits = 10,
     .components = 3,
     .target = PixelFormatEnums::RGB16},
    {.name = "BayerRG12p, demosaiced",
     .format = PixelFormatEnums::BayerRG12p,
     .width = 5,
     .height = 4,
     .bits = 12,
     .components = 1,
     .target = PixelFormatEnums::RGB8},
    {.name = "Polarized12p",
     .format = PixelFormatEnums::Polarized12p,
     .width = 5,
     .height = 4,
     .bits = 12,
     .components = 1,
     .target = PixelFormatEnums::Mono16},
};

// The samples as one little-endian bit stream (first sample in the lowest
// bits), running on across rows or with each row padded to a whole byte.
Bytes Pack(const Packed& c, const std::vector<uint32_t>& samples, bool runOn) {
  const uint64_t rowBits = c.width * c.components * c.bits;
  // Distance in bits between the starts of two rows. For 60-bit rows it is 60 when running on and
  // 64 when each row is padded to 8 bytes.
  const uint64_t rowStart = runOn ? rowBits : (rowBits + 7) / 8 * 8;
  // Only the last row is counted without its padding, then the total is rounded up to bytes. With
  // 5 x 3 Mono12p this gives (60 * 2 + 60 + 7) / 8 = 23 run on and (64 * 2 + 60 + 7) / 8 = 24
  // aligned.
  Bytes bytes((rowStart * (c.height - 1) + rowBits + 7) / 8);
  const uint64_t perRow = c.width * c.components;
  for (uint64_t i = 0; i < samples.size(); ++i) {
    // The integer division yields the row before it is multiplied. Sample 7 of a 5 wide Mono12p
    // image is row 1, column 2: bit 60 + 24 = 84 when running on, bit 64 + 24 = 88 when aligned.
    const uint64_t first = i / perRow * rowStart + i % perRow * c.bits;
    // Going bit by bit lets a sample cross a byte border without special handling. The buffer
    // starts at zero, so setting the 1 bits is enough.
    for (uint32_t b = 0; b < c.bits; ++b)
      if ((samples[i] >> b) & 1) bytes[(first + b) / 8] |= static_cast<uint8_t>(1u << ((first + b) % 8));
  }
  return bytes;
}

// Collects the histograms of the seven channels so that two images can be compared with one ==.
// The entries are copied out because the record lives only as long as this call.
std::vector<std::vector<int32_t>> Histograms(const ImagePtr& image) {
  ImageStatistics stats;
  image->CalculateStatistics(stats);
  std::vector<std::vector<int32_t>> all;
  for (int channel = 0; channel < 7; ++channel) {
    uint32_t rangeMin = 0, rangeMax = 0, pixelMin = 0, pixelMax = 0, values = 0;
    float mean = 0;
    const int32_t* histogram = nullptr;
    stats.GetStatistics(static_cast<StatisticsChannel>(channel), rangeMin, rangeMax, pixelMin, pixelMax, values, mean,
                        histogram);
    // A channel without a histogram contributes an empty vector: the count is replaced by 0 then,
    // so nothing is read through the null pointer.
    all.emplace_back(histogram, histogram + (histogram ? values : 0));
  }
  return all;
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty result, not an
// error.
Bytes FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Gives each test its own temporary directory, so files of parallel runs do not collide, and
// removes it with its contents afterwards.
class PackedRows : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestravon-packed-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so it needs the mutable
    // buffer, and directory_ can be set only after the call.
    ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string Path(const std::string& name) const { return (directory_ / name).string(); }

  std::filesystem::path directory_;
};

TEST_F(PackedRows, BothLayoutsOfTheSamePixelsGiveTheSameResults) {
  uint32_t seed = 1;
  for (const Packed& c : kCases) {
    SCOPED_TRACE(c.name);
    // Two random bytes per sample are enough for the widest case, 12 bits. The seed changes from
    // case to case but is the same on every run, so a failure can be repeated.
    const Bytes noise = RandomBytes(c.width * c.height * c.components * 2, seed++);
    std::vector<uint32_t> samples(c.width * c.height * c.components);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = (noise[2 * i] | noise[2 * i + 1] << 8) & ((1u << c.bits) - 1);
    Bytes runOn = Pack(c, samples, true), aligned = Pack(c, samples, false);
    // Equal lengths would leave nothing to tell the layouts apart, and the comparisons below would
    // then prove nothing.
    ASSERT_LT(runOn.size(), aligned.size());

    // The two calls describe the same picture and differ only in the buffer and its length; the
    // length alone decides which layout the image assumes.
    const ImagePtr stream = Image::Create(c.width, c.height, 0, 0, c.format, runOn.data(), runOn.size());
    const ImagePtr rows = Image::Create(c.width, c.height, 0, 0, c.format, aligned.data(), aligned.size());
    EXPECT_EQ(0u, stream->GetStride()) << "a row that is not whole bytes has no byte stride";
    EXPECT_EQ(runOn.size(), stream->GetImageSize());
    EXPECT_EQ(runOn.size(), stream->GetBufferSize());
    EXPECT_EQ(aligned.size() / c.height, rows->GetStride());
    EXPECT_EQ(aligned.size(), rows->GetImageSize());

    const Bytes converted = PixelsOf(stream->Convert(c.target));
    EXPECT_EQ(PixelsOf(rows->Convert(c.target)), converted);
    if (c.target == PixelFormatEnums::Mono16) {
      Bytes expected;
      for (uint32_t v : samples) {
        // Converted samples fill the 16 bits from the top: a 12-bit 0xABC becomes 0xABC0 and a
        // 10-bit 0x3FF becomes 0xFFC0. The bytes are then stored low byte first.
        const auto msbAligned = static_cast<uint16_t>(v << (16 - c.bits));
        expected.push_back(static_cast<uint8_t>(msbAligned));
        expected.push_back(static_cast<uint8_t>(msbAligned >> 8));
      }
      EXPECT_EQ(expected, converted);
    }
    EXPECT_EQ(Histograms(rows), Histograms(stream));

    stream->Save(Path("stream.png").c_str());
    rows->Save(Path("rows.png").c_str());
    EXPECT_EQ(FileBytes(Path("rows.png")), FileBytes(Path("stream.png")));
    // Unlike the PNG, which must not depend on the layout, the raw file has to hold the buffer
    // exactly as it was given.
    stream->Save(Path("stream.raw").c_str());
    EXPECT_EQ(runOn, FileBytes(Path("stream.raw")));

    // The expected checksum covers exactly the bytes of the bit stream, so CheckCRC fails if it
    // assumes padded rows and reads a different length.
    Detail::ImageAccess::State(*stream).chunkData.SetCRC(
        static_cast<int64_t>(crc32(crc32(0, Z_NULL, 0), runOn.data(), runOn.size())));
    EXPECT_TRUE(stream->CheckCRC());

    const ImagePtr copy = Image::Create();
    copy->DeepCopy(stream);
    // From here on the expected results come from converted and rows, whose bytes are untouched;
    // stream is asked only for its size.
    runOn.assign(runOn.size(), 0);  // the copy owns its pixels
    EXPECT_EQ(0u, copy->GetStride());
    EXPECT_EQ(stream->GetImageSize(), copy->GetImageSize());
    EXPECT_EQ(converted, PixelsOf(copy->Convert(c.target)));

    if (c.format == PixelFormatEnums::Polarized12p) {
      // Full resolution makes the extraction read neighbouring rows, where a wrong row start would
      // show. One greyscale and one heatmap result are compared.
      for (auto algorithm : {PolarizationAlgorithm::STOKES_S1_GRAYSCALE, PolarizationAlgorithm::AOP_HEATMAP}) {
        EXPECT_EQ(PixelsOf(rows->ExtractPolarization(algorithm, PolarizationResolution::FULL_RESOLUTION)),
                  PixelsOf(copy->ExtractPolarization(algorithm, PolarizationResolution::FULL_RESOLUTION)));
      }
    }
  }
}

// The layout is inferred only from a given length, and only on an exact
// match: 5 x 3 Mono10p rows are 50 bits, 7 bytes each when byte-aligned
// (21 in all), 19 bytes as one bit stream.
TEST_F(PackedRows, OnlyAnExactLengthMeansTheRowsRunOn) {
  // As long as the largest length in the table, so each length tried describes memory that exists.
  Bytes pixels(32);
  const struct {
    uint64_t length;
    uint64_t stride;  // 0: running on; ~0: refused
    uint64_t imageSize;
  } cases[] = {
      {18, ~uint64_t{0}, 0}, {19, 0, 19}, {20, ~uint64_t{0}, 0}, {21, 7, 21}, {32, 7, 21},
  };
  // 18 is too short for either layout and 20 lies between the two, so both are refused. 32 is more
  // than the 21 padded bytes need and is accepted as padded, with the image size staying 21.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    ImagePtr image = Image::Create();
    const RaisedCode code =
        CodeOf([&] { image->ResetImage(5, 3, 0, 0, PixelFormatEnums::Mono10p, pixels.data(), c.length); });
    if (c.stride == ~uint64_t{0}) {
      EXPECT_EQ(KESTRAVON_ERR_INVALID_BUFFER, code);
      continue;
    }
    ASSERT_EQ(KESTRAVON_ERR_SUCCESS, code);
    EXPECT_EQ(c.stride, image->GetStride());
    EXPECT_EQ(c.imageSize, image->GetImageSize());
  }
  // The forms without a length keep byte-aligned rows.
  EXPECT_EQ(7u, Image::Create(5, 3, 0, 0, PixelFormatEnums::Mono10p, pixels.data())->GetStride());
  EXPECT_EQ(7u, Image::Create(5, 3, 0, 0, PixelFormatEnums::Mono10p)->GetStride());
  // A stream buffer runs on when the transport reports exactly the stream's
  // length as delivered.
  for (const auto& [payload, stride] : {std::pair<uint64_t, uint64_t>{19, 0}, {21, 7}, {~uint64_t{0}, 7}}) {
    // The buffer is 32 bytes in each round, so the result can depend only on the reported payload:
    // 19 selects the bit stream, while 21 and the largest 64-bit value select padded rows.
    SCOPED_TRACE(payload);
    ImagePtr image = Image::Create();
    Detail::ImageAccess::State(*image).AdoptStreamBuffer(pixels.data(), pixels.size(), [] {});
    Detail::ImageAccess::State(*image).Describe(PixelFormatEnums::Mono10p, 5, 3, 0, 0, 0, 0, payload);
    EXPECT_EQ(stride, image->GetStride());
    EXPECT_EQ(stride == 0 ? 19u : 21u, image->GetImageSize());
  }
  // Whole-byte rows, and a single row, have one layout only.
  EXPECT_EQ(5u, Image::Create(4, 2, 0, 0, PixelFormatEnums::Mono10p, pixels.data(), 10)->GetStride());
  // One row of 5 x 12 = 60 bits takes 8 bytes in either layout, so a matching length says nothing
  // about running on and the stride stays 8, not 0.
  EXPECT_EQ(8u, Image::Create(5, 1, 0, 0, PixelFormatEnums::Mono12p, pixels.data(), 8)->GetStride());
}

}  // namespace
