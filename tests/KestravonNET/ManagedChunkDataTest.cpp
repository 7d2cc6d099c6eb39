#include <Kestravon/Image.h>
#include <KestravonNET/ManagedChunkData.h>
#include <KestravonNET/ManagedImage.h>

#include "ImageFields.h"
#include "ManagedImageFixture.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace KestravonTest;

namespace {

// Value i of the record's read order, distinct for every property and type.
template <class T>
T ValueOf(int i) {
  return static_cast<T>(i * 1000 + 7) + static_cast<T>(0.25);
}

void FillEveryValue(Kestravon::ChunkData& record) {
  int i = 0;
#define KESTRAVON_CHUNK_VALUE(type, name) record.Set##name(ValueOf<type>(i++));
#include <Kestravon/ChunkData.def>
#undef KESTRAVON_CHUNK_VALUE
}

// Reads every property of the view, in the record's read order, and compares.
void ExpectEveryValue(const ManagedChunkData& view, const char* when) {
  int i = 0;
#define KESTRAVON_CHUNK_VALUE(type, name) EXPECT_EQ(ValueOf<type>(i++), view.name()) << #name << ", " << when;
#include <Kestravon/ChunkData.def>
#undef KESTRAVON_CHUNK_VALUE
  EXPECT_EQ(34, i);
}

}  // namespace

TEST(ManagedChunkData, EveryPropertyReadsItsOwnValueOfTheRecord) {
  Kestravon::ImagePtr native = Kestravon::Image::Create(4, 4, 0, 0, Kestravon::PixelFormatEnums::Mono8);
  ManagedImage image(native);
  const auto before = image.ChunkData();
  FillEveryValue(MutableChunkData(native));
  ExpectEveryValue(*before, "a view made before the values arrived reads them");
  const auto again = image.ChunkData();
  EXPECT_NE(before, again) << "a new view on every read";
  ExpectEveryValue(*again, "a second view");
  EXPECT_EQ(ValueOf<double>(2), again->ExposureTime());
  EXPECT_EQ(ValueOf<int64_t>(6), again->Image());
}

TEST(ManagedChunkData, AViewKeepsItsRecordAfterTheImageObjectLetsGo) {
  for (const char* end : {"Release", "Dispose", "destruction"}) {
    Kestravon::ImagePtr native = Kestravon::Image::Create(4, 4, 0, 0, Kestravon::PixelFormatEnums::Mono8);
    FillEveryValue(MutableChunkData(native));
    auto image = std::make_shared<ManagedImage>(native);
    native = nullptr;
    const auto view = image->ChunkData();
    End(image, end);
    ExpectEveryValue(*view, end);
    view->Dispose();
    ExpectEveryValue(*view, "its disposal does nothing");
  }
  ManagedImage released;
  released.Release();
  EXPECT_THROW(released.ChunkData(), Runtime::NullReferenceException) << "no view of an image without its handle";
}

TEST(ManagedChunkData, TheImageChecksItsPixelsAgainstTheChunkCrc) {
  std::vector<uint8_t> pixels = Ramp(16, 5);
  ManagedImage image(4, 4, 0, 0, PixelFormatEnums::Mono8, pixels.data());
  EXPECT_FALSE(image.HasCRC());
  EXPECT_FALSE(image.CheckCRC());
  MutableChunkData(*image.GetNativeImagePointer()).SetCRC(crc32(crc32(0, Z_NULL, 0), pixels.data(), 16));
  EXPECT_TRUE(image.HasCRC());
  EXPECT_TRUE(image.CheckCRC());
  EXPECT_EQ(static_cast<int64_t>(crc32(crc32(0, Z_NULL, 0), pixels.data(), 16)), image.ChunkData()->CRC());
  pixels[15] ^= 0x40;
  EXPECT_FALSE(image.CheckCRC());
}
