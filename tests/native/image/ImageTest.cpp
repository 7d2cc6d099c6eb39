/*
 * Checks the image object itself: its geometry, who owns its memory, the metadata it carries and
 * the errors it reports. Images come from Create or ResetImage, either over the caller's bytes or
 * over memory of their own, and the tests tell the two apart by comparing pointers or changing the
 * caller's bytes afterwards. Stream buffers, frame metadata and checksums are put in directly
 * through Detail::ImageAccess::State. Refused calls go through CodeOf, which yields the error code
 * to compare. The last tests cover the process-wide colour processing default and the chunk data
 * values.
 */
#include <Kestravon/Exception.h>
#include <Kestravon/Image.h>

#include "ImageTestSupport.h"
#include "image/ImageState.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <numeric>
#include <vector>

using namespace Kestravon;

TEST(Image, AnEmptyImageHasNoPixelsAndAnUnknownFormat) {
  ImagePtr image = Image::Create();
  EXPECT_EQ(0u, image->GetWidth());
  EXPECT_EQ(0u, image->GetHeight());
  EXPECT_EQ(0u, image->GetImageSize());
  EXPECT_EQ(PixelFormatEnums::UNKNOWN_PIXELFORMAT, image->GetPixelFormat());
  EXPECT_STREQ("UNKNOWN_PIXELFORMAT", image->GetPixelFormatName().c_str());
  EXPECT_EQ(0u, image->GetTLPixelFormat());
  EXPECT_FALSE(image->IsInUse());
  EXPECT_FALSE(image->IsIncomplete());
  EXPECT_EQ(ImageStatus::IMAGE_NO_ERROR, image->GetImageStatus());
  EXPECT_NE(Image::Create()->GetID(), image->GetID()) << "every image has its own ID";
}

TEST(Image, GeometryAndTransportInformationFollowTheFormat) {
  ImagePtr image = Image::Create(6, 4, 2, 3, PixelFormatEnums::BayerRG12p);
  EXPECT_EQ(6u, image->GetWidth());
  EXPECT_EQ(4u, image->GetHeight());
  EXPECT_EQ(2u, image->GetOffsetX());
  EXPECT_EQ(3u, image->GetOffsetY());
  // Six pixels of 12 bits are 72 bits, so a row is 9 bytes and four rows are 36. The offsets 2 and
  // 3 add nothing to the size.
  EXPECT_EQ(9u, image->GetStride());
  EXPECT_EQ(12u, image->GetBitsPerPixel());
  EXPECT_EQ(36u, image->GetImageSize());
  EXPECT_EQ(36u, image->GetBufferSize());
  EXPECT_EQ(36u, image->GetValidPayloadSize());
  EXPECT_EQ(0x010C0059u, image->GetTLPixelFormat());
  EXPECT_EQ(PixelFormatNamespaceID::KESTRAVON_PIXELFORMAT_NAMESPACE_PFNC_32BIT, image->GetTLPixelFormatNamespace());
  EXPECT_EQ(PayloadTypeInfoIDs::PAYLOAD_TYPE_IMAGE, image->GetTLPayloadType());
  EXPECT_STREQ("BayerRG12p", image->GetPixelFormatName().c_str());
  const auto* bytes = static_cast<const uint8_t*>(image->GetData());
  EXPECT_TRUE(std::all_of(bytes, bytes + 36, [](uint8_t b) { return b == 0; })) << "owned memory starts zeroed";

  ImagePtr polarized = Image::Create(4, 4, 0, 0, PixelFormatEnums::Polarized8);
  EXPECT_EQ(0x81080100u, polarized->GetTLPixelFormat()) << "the custom code the virtual cameras deliver";
  ImagePtr raw = Image::Create(4, 4, 0, 0, PixelFormatEnums::Raw8);
  EXPECT_EQ(0u, raw->GetTLPixelFormat()) << "formats without a code report 0";
}

TEST(Image, DataPointerFormsBorrowTheCallersMemory) {
  std::vector<uint8_t> pixels(12);
  std::iota(pixels.begin(), pixels.end(), 1);
  // No size is passed in this form, so the vector must hold at least the 4 x 3 bytes the format
  // needs, and must outlive its use by the image.
  ImagePtr image = Image::Create(4, 3, 0, 0, PixelFormatEnums::Mono8, pixels.data());
  EXPECT_EQ(pixels.data(), image->GetData());
  pixels[5] = 99;
  EXPECT_EQ(99, static_cast<uint8_t*>(image->GetData())[5]) << "borrowed, not copied";

  // Two 16-bit pixels make a 4-byte row and three rows need 12 bytes, exactly the size given, so a
  // buffer that just fits is accepted.
  image->ResetImage(2, 3, 0, 0, PixelFormatEnums::Mono16, pixels.data(), pixels.size());
  EXPECT_EQ(pixels.data(), image->GetData());
  EXPECT_EQ(4u, image->GetStride());

  image->ResetImage(3, 3, 0, 0, PixelFormatEnums::Mono8);
  EXPECT_NE(pixels.data(), image->GetData()) << "the form without data owns its memory";
  EXPECT_EQ(9u, image->GetBufferSize());

  ImagePtr owned = Image::Create(2, 2, 0, 0, PixelFormatEnums::Mono8, nullptr);
  EXPECT_NE(nullptr, owned->GetData()) << "a null data pointer gives owned memory";
}

// The image starts over a 16-byte buffer that Mono8 at 4 x 4 fills exactly. Mono16 at the same
// size needs 32 bytes and Mono8 at 5 x 4 needs 20, so both are short. In the overflowing case the
// pixel count is 2 to the power 66, which wraps to 0 in 64 bits: a size check on the wrapped
// product would accept it.
TEST(Image, BadGeometryAndShortBuffersAreRefusedAndLeaveTheImageAsItWas) {
  std::vector<uint8_t> pixels(16);
  ImagePtr image = Image::Create(4, 4, 0, 0, PixelFormatEnums::Mono8, pixels.data());
  const struct {
    const char* what;
    std::function<void()> call;
    Error code;
  } cases[] = {
      {"short buffer", [&] { image->ResetImage(4, 4, 0, 0, PixelFormatEnums::Mono16, pixels.data(), 16); },
       KESTRAVON_ERR_INVALID_BUFFER},
      {"short buffer at create", [&] { Image::Create(5, 4, 0, 0, PixelFormatEnums::Mono8, pixels.data(), 16); },
       KESTRAVON_ERR_INVALID_BUFFER},
      {"odd 4:2:2 width", [&] { image->ResetImage(3, 2, 0, 0, PixelFormatEnums::YCbCr422_8); },
       KESTRAVON_ERR_INVALID_PARAMETER},
      {"too wide", [&] { image->ResetImage(70000, 1, 0, 0, PixelFormatEnums::Mono8); },
       KESTRAVON_ERR_INVALID_PARAMETER},
      {"overflowing", [&] { image->ResetImage(uint64_t{1} << 33, uint64_t{1} << 33, 0, 0, PixelFormatEnums::RGBa16); },
       KESTRAVON_ERR_INVALID_PARAMETER},
      {"unknown format", [&] { image->ResetImage(2, 2, 0, 0, static_cast<PixelFormatEnums>(239)); },
       KESTRAVON_ERR_INVALID_PARAMETER},
      {"negative format", [&] { Image::Create(2, 2, 0, 0, static_cast<PixelFormatEnums>(-5)); },
       KESTRAVON_ERR_INVALID_PARAMETER},
      {"compressed without a length", [&] { image->ResetImage(8, 8, 0, 0, PixelFormatEnums::R12_Jpeg, pixels.data()); },
       KESTRAVON_ERR_IM_NOT_SUPPORTED},
  };
  // The cases run in turn on one image, so a call that changed it before failing would show up
  // here. The checks after each call cover the data pointer, format and width.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.code, CodeOf(c.call));
    EXPECT_EQ(pixels.data(), image->GetData());
    EXPECT_EQ(PixelFormatEnums::Mono8, image->GetPixelFormat());
    EXPECT_EQ(4u, image->GetWidth());
  }
}

TEST(Image, CompressedDataTakesItsLengthFromTheCaller) {
  std::vector<uint8_t> jpeg(123, 0xAB);
  // The length of 123 has no relation to 64 x 32: compressed data has no fixed size per pixel, so
  // GetImageSize has to return what the caller passed.
  ImagePtr image = Image::Create(64, 32, 0, 0, PixelFormatEnums::GR12_Jpeg, jpeg.data(), jpeg.size());
  EXPECT_EQ(123u, image->GetImageSize());
  EXPECT_EQ(PayloadTypeInfoIDs::PAYLOAD_TYPE_JPEG, image->GetTLPayloadType());
  EXPECT_EQ(KESTRAVON_ERR_IM_NOT_SUPPORTED, CodeOf([&] { image->Convert(PixelFormatEnums::Mono8); }));
}

TEST(Image, DeepCopyOwnsACopyOfPixelsAndMetadata) {
  std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6};
  ImagePtr source = Image::Create(3, 2, 7, 8, PixelFormatEnums::Mono8, pixels.data());
  // The reference goes straight to the source's state, so the metadata set through it must be
  // there before DeepCopy runs.
  auto& s = Detail::ImageAccess::State(*source);
  s.frameId = 42;
  s.timestamp = 1234;
  s.incomplete = true;
  s.status = ImageStatus::IMAGE_MISSING_PACKETS;
  s.chunkData.SetExposureTime(1500.5);
  ImagePtr copy = Image::Create();
  copy->DeepCopy(source);
  // Changing the caller's pixel after the copy shows that the copy no longer depends on that
  // memory: its first byte stays 1.
  pixels[0] = 77;
  EXPECT_NE(source->GetData(), copy->GetData());
  EXPECT_EQ(1, static_cast<uint8_t*>(copy->GetData())[0]);
  EXPECT_EQ(3u, copy->GetWidth());
  EXPECT_EQ(7u, copy->GetOffsetX());
  EXPECT_EQ(42u, copy->GetFrameID());
  EXPECT_EQ(1234u, copy->GetTimeStamp());
  EXPECT_TRUE(copy->IsIncomplete());
  EXPECT_EQ(ImageStatus::IMAGE_MISSING_PACKETS, copy->GetImageStatus());
  EXPECT_DOUBLE_EQ(1500.5, copy->GetChunkData().GetExposureTime());
  // The copy owns its pixels here, so replacing its memory before reading the source would lose
  // them.
  copy->DeepCopy(copy);  // a copy of itself changes nothing
  EXPECT_EQ(1, static_cast<uint8_t*>(copy->GetData())[0]);
}

TEST(Image, StreamBuffersGoBackOnceOnReleaseOrWhenTheImageLetsGo) {
  std::vector<uint8_t> buffer(64);
  // The counter and buffer are declared before the image, so they are destroyed after it and the
  // callback's reference stays valid even if the image gives the buffer back at the end of the
  // test.
  int givenBack = 0;
  ImagePtr image = Image::Create();
  Detail::ImageAccess::State(*image).AdoptStreamBuffer(buffer.data(), buffer.size(), [&] { ++givenBack; });
  // Mono8 at 8 x 8 takes all 64 bytes of the adopted buffer. Mono16 at that size, tried further
  // down, needs 128 and is refused.
  Detail::ImageAccess::State(*image).Describe(PixelFormatEnums::Mono8, 8, 8, 0, 0, 0, 0);
  EXPECT_TRUE(image->IsInUse());
  image->Release();
  EXPECT_EQ(1, givenBack);
  EXPECT_FALSE(image->IsInUse());
  EXPECT_EQ(nullptr, image->GetData());
  image->Release();
  EXPECT_EQ(1, givenBack) << "a second release does nothing";

  Detail::ImageAccess::State(*image).AdoptStreamBuffer(buffer.data(), buffer.size(), [&] { ++givenBack; });
  EXPECT_EQ(KESTRAVON_ERR_INVALID_BUFFER,
            CodeOf([&] { Detail::ImageAccess::State(*image).Describe(PixelFormatEnums::Mono16, 8, 8, 0, 0, 0, 0); }));
  // The refused description must not give the buffer back itself: the count goes from 1 to 2 over
  // the whole second adoption, once only.
  image = nullptr;
  EXPECT_EQ(2, givenBack) << "the last handle gives the buffer back";
}

TEST(Image, CrcIsCheckedOverThePixelData) {
  std::vector<uint8_t> pixels = {10, 20, 30, 40};
  ImagePtr image = Image::Create(2, 2, 0, 0, PixelFormatEnums::Mono8, pixels.data());
  EXPECT_FALSE(image->HasCRC());
  // With no checksum stored the check reports false, the same answer as a mismatch, so HasCRC is
  // needed to tell the two apart.
  EXPECT_FALSE(image->CheckCRC());
  // The inner crc32 call with a null buffer returns zlib's starting value, and the outer one runs
  // over the four pixel bytes.
  const auto crc = static_cast<int64_t>(crc32(crc32(0, Z_NULL, 0), pixels.data(), 4));
  Detail::ImageAccess::State(*image).chunkData.SetCRC(crc);
  EXPECT_TRUE(image->HasCRC());
  EXPECT_TRUE(image->CheckCRC());
  // The image borrows this vector, so flipping one bit changes its pixels while the stored
  // checksum stays as it was.
  pixels[3] ^= 1;
  EXPECT_FALSE(image->CheckCRC());
}

TEST(Image, StatusDescriptionsComeFromTheTable) {
  EXPECT_STREQ("No error", Image::GetImageStatusDescription(ImageStatus::IMAGE_NO_ERROR));
  EXPECT_STREQ("Packets of the image are missing",
               Image::GetImageStatusDescription(ImageStatus::IMAGE_MISSING_PACKETS));
  // A value outside the table gets a fallback text instead of a null pointer.
  EXPECT_STREQ("Unknown image status", Image::GetImageStatusDescription(static_cast<ImageStatus>(77)));
}

TEST(Image, DefaultColourProcessingIsProcessWide) {
  // This holds only if no earlier test in the process has left another default behind.
  EXPECT_EQ(ColorProcessingAlgorithm::HQ_LINEAR, Image::GetDefaultColorProcessing());
  Image::SetDefaultColorProcessing(ColorProcessingAlgorithm::EDGE_SENSING);
  EXPECT_EQ(ColorProcessingAlgorithm::EDGE_SENSING, Image::GetDefaultColorProcessing());
  ImagePtr bayer = Image::Create(4, 4, 0, 0, PixelFormatEnums::BayerRG8);
  // The image keeps DEFAULT itself, and the process-wide choice is looked up when it is converted.
  EXPECT_EQ(ColorProcessingAlgorithm::DEFAULT, bayer->GetColorProcessing());
  EXPECT_EQ(ColorProcessingAlgorithm::EDGE_SENSING, bayer->Convert(PixelFormatEnums::BGR8)->GetColorProcessing())
      << "a conversion records the algorithm that ran for DEFAULT";
  EXPECT_EQ(ColorProcessingAlgorithm::RIGOROUS,
            bayer->Convert(PixelFormatEnums::BGR8, ColorProcessingAlgorithm::RIGOROUS)->GetColorProcessing());
  // Setting DEFAULT brings back HQ_LINEAR, which also undoes the change for the tests that run
  // after this one.
  Image::SetDefaultColorProcessing(ColorProcessingAlgorithm::DEFAULT);
  EXPECT_EQ(ColorProcessingAlgorithm::HQ_LINEAR, Image::GetDefaultColorProcessing());
  EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER,
            CodeOf([] { Image::SetDefaultColorProcessing(static_cast<ColorProcessingAlgorithm>(9)); }));
  EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER,
            CodeOf([&] { bayer->Convert(PixelFormatEnums::BGR8, static_cast<ColorProcessingAlgorithm>(-1)); }));
}

TEST(ChunkData, ValuesReadBackAndReportTheirPresence) {
  ChunkData chunk;
  EXPECT_FALSE(chunk.Has(ChunkData::Value::Gain));
  // An absent value reads as zero, so only Has can tell it from a gain that was really set to 0.
  EXPECT_EQ(0.0, chunk.GetGain());
  chunk.SetGain(2.5);
  chunk.SetFrameID(-3);
  chunk.SetScan3dCoordinateReferenceValue(0.125);
  EXPECT_TRUE(chunk.Has(ChunkData::Value::Gain));
  EXPECT_FALSE(chunk.Has(ChunkData::Value::BlackLevel));
  EXPECT_EQ(2.5, chunk.GetGain());
  EXPECT_EQ(-3, chunk.GetFrameID());
  EXPECT_EQ(0.125, chunk.GetScan3dCoordinateReferenceValue());
  // Pins the number of values: adding or removing an enumerator before Count makes this fail until
  // the number is updated.
  EXPECT_EQ(34u, static_cast<uint32_t>(ChunkData::Value::Count));
  chunk.Clear();
  EXPECT_FALSE(chunk.Has(ChunkData::Value::Gain));
}
