#include <KestravonNET/PixelFormatEnums.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/Translate.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace KestravonNET;

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes a field holds at its place in a native record.
struct Field {
  size_t offset;
  Bytes bytes;
};

Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Le32(int32_t v) { return Le32(static_cast<uint32_t>(v)); }
Bytes Le32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return Le32(bits);
}

// A record of size bytes, all fill, with the fields written over it.
Bytes Expected(size_t size, uint8_t fill, const std::vector<Field>& fields) {
  Bytes b(size, fill);
  for (const Field& f : fields) std::copy(f.bytes.begin(), f.bytes.end(), b.begin() + f.offset);
  return b;
}

// The native record after translating an option into a record whose bytes
// were all fill: with ToNative as it is, or prepared for a save.
template <class Record, class Option>
Bytes Translated(const std::shared_ptr<Option>& option, uint8_t fill, bool forSave) {
  Record record;
  std::memset(static_cast<void*>(&record), fill, sizeof record);
  if (forSave) {
    Translate::ToZeroedNative(option, record);
  } else {
    Translate::ToNative(option, record);
  }
  Bytes b(sizeof record);
  std::memcpy(b.data(), &record, sizeof record);
  return b;
}

struct RecordCase {
  const char* name;
  size_t size;
  std::vector<Field> defaults;  // what a new option writes
  std::vector<Field> changed;   // what the option with every value changed writes
  // The record translated from a new or a changed option.
  std::function<Bytes(bool changed, uint8_t fill, bool forSave)> translate;
  std::function<void()> translateNull;
};

template <class Option, class Record>
RecordCase Case(const char* name, std::vector<Field> defaults, std::vector<Field> changed,
                std::function<void(Option&)> change) {
  return {name,
          sizeof(Record),
          std::move(defaults),
          std::move(changed),
          [change](bool changed, uint8_t fill, bool forSave) {
            auto option = std::make_shared<Option>();
            if (changed) change(*option);
            return Translated<Record>(option, fill, forSave);
          },
          [] {
            Record record;
            Translate::ToNative(std::shared_ptr<Option>(), record);
          }};
}

const std::vector<RecordCase>& RecordCases() {
  static const std::vector<RecordCase> cases = {
      Case<PngOption, Kestravon::PNGOption>("PNG", {{0, {0}}, {4, Le32(6u)}}, {{0, {1}}, {4, Le32(9u)}},
                                            [](PngOption& o) {
                                              o.interlaced(true);
                                              o.compressionLevel(9);
                                            }),
      Case<PpmOption, Kestravon::PPMOption>("PPM", {{0, {1}}}, {{0, {0}}}, [](PpmOption& o) { o.binaryFile(false); }),
      Case<PgmOption, Kestravon::PGMOption>("PGM", {{0, {1}}}, {{0, {0}}}, [](PgmOption& o) { o.binaryFile(false); }),
      // A number that names no method passes unchanged.
      Case<TiffOption, Kestravon::TIFFOption>(
          "TIFF", {{0, Le32(7u)}}, {{0, Le32(0u)}},
          [](TiffOption& o) { o.compression(static_cast<TiffOption::CompressionMethod>(0)); }),
      Case<JpegOption, Kestravon::JPEGOption>("JPEG", {{0, {0}}, {4, Le32(75u)}}, {{0, {1}}, {4, Le32(101u)}},
                                              [](JpegOption& o) {
                                                o.progressive(true);
                                                o.quality(101);
                                              }),
      Case<Jpg2Option, Kestravon::JPG2Option>("JPEG 2000", {{0, Le32(16u)}}, {{0, Le32(0u)}},
                                              [](Jpg2Option& o) { o.quality(0); }),
      Case<BmpOption, Kestravon::BMPOption>("BMP", {{0, {0}}}, {{0, {1}}},
                                            [](BmpOption& o) { o.indexedColor_8bit(true); }),
      Case<AviOption, Kestravon::Video::AVIOption>("AVI", {{0, Le32(15.0f)}}, {{0, Le32(-0.5f)}},
                                                   [](AviOption& o) { o.frameRate(-0.5f); }),
      Case<MJPGOption,
           Kestravon::Video::MJPGOption>("MJPG", {{0, Le32(15.0f)}, {4, Le32(75)}}, {{0, Le32(29.97f)}, {4, Le32(-3)}},
                                         [](MJPGOption& o) {
                                           o.frameRate(29.97f);
                                           o.quality(-3);
                                         }),
      Case<H264Option,
           Kestravon::Video::H264Option>("H.264", {{0, Le32(15.0f)}, {4, Le32(0)}, {8, Le32(0)}, {12, Le32(1000000)}},
                                         {{0, Le32(60.0f)}, {4, Le32(1920)}, {8, Le32(-1080)}, {12, Le32(INT32_MIN)}},
                                         [](H264Option& o) {
                                           o.frameRate(60.0f);
                                           o.width(1920);
                                           o.height(-1080);
                                           o.bitrate(INT32_MIN);
                                         }),
  };
  return cases;
}

}  // namespace

TEST(OptionRecords, HaveTheNativeSizes) {
  const std::map<std::string, size_t> sizes = {{"PNG", 72},    {"PPM", 68},       {"PGM", 68}, {"TIFF", 68},
                                               {"JPEG", 72},   {"JPEG 2000", 68}, {"BMP", 68}, {"AVI", 1028},
                                               {"MJPG", 1032}, {"H.264", 1040}};
  for (const RecordCase& c : RecordCases()) {
    ASSERT_TRUE(sizes.contains(c.name)) << c.name;
    EXPECT_EQ(sizes.at(c.name), c.size) << c.name;
  }
}

TEST(OptionRecords, ASaveRecordHoldsExactlyTheOptionsValuesAndZeroElsewhere) {
  for (const RecordCase& c : RecordCases()) {
    EXPECT_EQ(Expected(c.size, 0, c.defaults), c.translate(false, 0xCD, true)) << c.name << ", new option";
    EXPECT_EQ(Expected(c.size, 0, c.changed), c.translate(true, 0xCD, true)) << c.name << ", changed option";
  }
}

TEST(OptionRecords, ToNativeWritesOnlyTheNamedFields) {
  for (const RecordCase& c : RecordCases()) {
    EXPECT_EQ(Expected(c.size, 0xCD, c.changed), c.translate(true, 0xCD, false)) << c.name;
  }
}

TEST(OptionRecords, ANullOptionFailsBeforeTheRecordIsTouched) {
  for (const RecordCase& c : RecordCases()) EXPECT_THROW(c.translateNull(), Runtime::NullReferenceException) << c.name;
  Kestravon::PNGOption record;
  record.compressionLevel = 3;
  EXPECT_THROW(Translate::ToZeroedNative(std::shared_ptr<PngOption>(), record), Runtime::NullReferenceException);
  EXPECT_EQ(3u, record.compressionLevel);
}

TEST(ImageEnumerations, CarryTheNativeNumbers) {
  struct Case {
    const char* name;
    int32_t number;
    int32_t expected;
  };
#define NUMBER(value) static_cast<int32_t>(value)
  const Case cases[] = {
      {"Mono8", NUMBER(PixelFormatEnums::Mono8), 0},
      {"BGR8", NUMBER(PixelFormatEnums::BGR8), 27},
      {"BGRa8", NUMBER(PixelFormatEnums::BGRa8), 28},
      {"Coord3D_ABC8", NUMBER(PixelFormatEnums::Coord3D_ABC8), 99},
      {"Raw8", NUMBER(PixelFormatEnums::Raw8), 233},
      {"B12_Jpeg", NUMBER(PixelFormatEnums::B12_Jpeg), 237},
      {"UNKNOWN_PIXELFORMAT", NUMBER(PixelFormatEnums::UNKNOWN_PIXELFORMAT), 238},
      {"NUM_PIXELFORMAT", NUMBER(PixelFormatEnums::NUM_PIXELFORMAT), 239},
      {"WEIGHTED_DIRECTIONAL_FILTER", NUMBER(ColorProcessingAlgorithm::WEIGHTED_DIRECTIONAL_FILTER), 8},
      {"AOP_HEATMAP", NUMBER(PolarizationAlgorithm::AOP_HEATMAP), 14},
      {"FULL_RESOLUTION", NUMBER(PolarizationResolution::FULL_RESOLUTION), 1},
      {"FromFileExtension", NUMBER(ImageFileFormat::FromFileExtension), -1},
      {"Raw", NUMBER(ImageFileFormat::Raw), 7},
      {"CompressionMethod::None", NUMBER(TiffOption::CompressionMethod::None), 1},
      {"CompressionMethod::Jpeg", NUMBER(TiffOption::CompressionMethod::Jpeg), 8},
      {"NAMESPACE_CUSTOM_ID", NUMBER(PixelFormatNamespaceID::KESTRAVON_PIXELFORMAT_NAMESPACE_CUSTOM_ID), 1000},
      {"IMAGE_UNKNOWN_ERROR", NUMBER(ImageStatus::IMAGE_UNKNOWN_ERROR), -1},
      {"IMAGE_NO_SYSTEM_RESOURCES", NUMBER(ImageStatus::IMAGE_NO_SYSTEM_RESOURCES), 12},
      {"NumberOfStatisticsChannels", NUMBER(StatisticsChannel::NumberOfStatisticsChannels), 7},
      {"PAYLOAD_TYPE_MULTI_PART", NUMBER(PayloadTypeInfoIDs::PAYLOAD_TYPE_MULTI_PART), 10},
      {"PAYLOAD_TYPE_EXTENDED_CHUNK", NUMBER(PayloadTypeInfoIDs::PAYLOAD_TYPE_EXTENDED_CHUNK), 1001},
  };
#undef NUMBER
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.number) << c.name;
}

TEST(ImageEnumerations, TranslateCopiesTheNumber) {
  EXPECT_EQ(-1, static_cast<int32_t>(Translate::translate(ImageFileFormat::FromFileExtension)));
  EXPECT_EQ(Kestravon::ImageFileFormat::Png, Translate::translate(ImageFileFormat::Png));
  EXPECT_EQ(7, static_cast<int32_t>(Translate::translate(StatisticsChannel::NumberOfStatisticsChannels)));
  EXPECT_EQ(Kestravon::StatisticsChannel::Hue, Translate::translate(StatisticsChannel::Hue));
  EXPECT_EQ(Kestravon::TIFFCompressionMethod::ADOBE_DEFLATE,
            Translate::translate(TiffOption::CompressionMethod::AdobeDeflate));
  EXPECT_EQ(0, static_cast<int32_t>(Translate::translate(static_cast<TiffOption::CompressionMethod>(0))));
}
