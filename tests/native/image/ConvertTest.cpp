/*
 * Checks image conversion in two ways: tiny images with hand-computed results are compared byte
 * for byte, and a sweep runs every readable source format against ten destinations without judging
 * the pixels. Further tests cover refusals, metadata, conversion in place and threading.
 * Conversions go through Image::Convert, while Detail::IsConversionSupported is held to the same
 * answers. Some tests set fields directly through Detail::ImageAccess::State before converting.
 * The thread count is a setting outside any image, so the test that raises it has to put it back.
 */
#include <Kestravon/Exception.h>
#include <Kestravon/Image.h>

#include "ImageTestSupport.h"
#include "image/ImageState.h"
#include "image/convert/ImageConverter.h"

#include <gtest/gtest.h>

using namespace Kestravon;
using namespace KestravonTest;
using PF = PixelFormatEnums;
using CPA = ColorProcessingAlgorithm;

namespace {

// One row of the table below: a small source image, the conversion to run and the exact bytes it
// must give.
struct ConversionCase {
  const char* what;
  PF source;
  uint64_t width, height;
  // The raw buffer in the source format's own packing. For Mono12p, the bytes BC 3A 12 hold two
  // pixels, low bits first: BC with the low half of 3A gives 0xABC, and the high half of 3A with
  // 12 gives 0x123. Mono10Packed instead keeps the high eight bits in the outer bytes: AB and the
  // low two bits of 31 give 0x2AD.
  Bytes input;
  PF destination;
  // Widening to 16 bits shifts left without filling the low bits, so 8-bit 255 becomes 0xFF00, not
  // 0xFFFF, and narrowing keeps the high byte, 0x1234 to 0x12. One-bit and four-bit grey are
  // scaled to the full range instead: four-bit 1 becomes 17 and 15 becomes 255.
  Bytes expected;
  // Last and with a default, so only the Bayer rows have to name an algorithm.
  CPA algorithm = CPA::DEFAULT;
};

// GoogleTest prints a parameter through this operator, so a failing row shows its label and not a
// dump of the struct. It stands in the same namespace as the type, where argument-dependent lookup
// finds it.
std::ostream& operator<<(std::ostream& os, const ConversionCase& c) { return os << c.what; }

class HandComputedConversion : public ::testing::TestWithParam<ConversionCase> {};

}  // namespace

// Runs once per row of the table below. The YUV rows fix the rounding: in the UYVY row U is 150
// and V is 100, so for Y = 120 red is 1.164 * (120 - 16) + 1.596 * (100 - 128) = 76.4, giving 76.
// For Y = 60 it is 6.5, giving 7, where cutting off the fraction would give 6. The full-range rows
// use Y without the offset of 16: 200 + 1.402 * (150 - 128) = 230.8, giving 231.
TEST_P(HandComputedConversion, GivesTheExpectedPixels) {
  const ConversionCase& c = GetParam();
  ImagePtr source = MakeImage(c.source, c.width, c.height, c.input);
  ImagePtr result = source->Convert(c.destination, c.algorithm);
  EXPECT_EQ(c.destination, result->GetPixelFormat());
  EXPECT_EQ(c.width, result->GetWidth());
  EXPECT_EQ(c.height, result->GetHeight());
  // Compared exactly, with no tolerance, so a change in rounding or coefficients shows up here
  // even when it moves a channel by one.
  EXPECT_EQ(c.expected, PixelsOf(result));
}

// Luma of (100, 150, 200): (77 * 100 + 150 * 150 + 29 * 200 + 128) / 256 = 141.
INSTANTIATE_TEST_SUITE_P(
    Formats, HandComputedConversion,
    ::testing::Values(
        ConversionCase{"Mono8 to RGB8 repeats grey",
                       PF::Mono8,
                       3,
                       1,
                       {0, 128, 255},
                       PF::RGB8,
                       {0, 0, 0, 128, 128, 128, 255, 255, 255}},
        ConversionCase{"Mono8 to Mono16 is MSB-aligned", PF::Mono8, 2, 1, {1, 255}, PF::Mono16, Le16({0x0100, 0xFF00})},
        ConversionCase{
            "Mono16 to Mono8 keeps the high byte", PF::Mono16, 2, 1, Le16({0x1234, 0xFFFF}), PF::Mono8, {0x12, 0xFF}},
        ConversionCase{"Mono12 to Mono8", PF::Mono12, 2, 1, Le16({0x0ABC, 0x0FFF}), PF::Mono8, {0xAB, 0xFF}},
        ConversionCase{"Mono12 ignores bits above 12", PF::Mono12, 1, 1, Le16({0xFABC}), PF::Mono16, Le16({0xABC0})},
        ConversionCase{"Mono12p to Mono16, odd width",
                       PF::Mono12p,
                       3,
                       1,
                       {0xBC, 0x3A, 0x12, 0x56, 0x04},
                       PF::Mono16,
                       Le16({0xABC0, 0x1230, 0x4560})},
        ConversionCase{"Mono12p to Mono8", PF::Mono12p, 2, 1, {0xBC, 0x3A, 0x12}, PF::Mono8, {0xAB, 0x12}},
        ConversionCase{"Mono10p to Mono16",
                       PF::Mono10p,
                       4,
                       1,
                       {0xFF, 0x07, 0x00, 0x60, 0x55},
                       PF::Mono16,
                       Le16({0x3FF << 6, 0x001 << 6, 0x200 << 6, 0x155 << 6})},
        ConversionCase{"Mono10Packed to Mono16",
                       PF::Mono10Packed,
                       2,
                       1,
                       {0xAB, 0x31, 0x3C},
                       PF::Mono16,
                       Le16({0x2AD << 6, 0x0F3 << 6})},
        ConversionCase{
            "Mono12Packed to Mono16", PF::Mono12Packed, 2, 1, {0xAB, 0x3C, 0x12}, PF::Mono16, Le16({0xABC0, 0x1230})},
        ConversionCase{"Mono1p stretches to full scale", PF::Mono1p, 3, 1, {0b101}, PF::Mono8, {255, 0, 255}},
        ConversionCase{"Mono4p", PF::Mono4p, 2, 1, {0xF1}, PF::Mono8, {17, 255}},
        ConversionCase{
            "Mono8s shifts by half the range", PF::Mono8s, 3, 1, {0x80, 0x00, 0x7F}, PF::Mono8, {0, 128, 255}},
        ConversionCase{"RGB8 to BGR8", PF::RGB8, 1, 1, {100, 150, 200}, PF::BGR8, {200, 150, 100}},
        ConversionCase{"RGB8 to Mono8 takes the luma", PF::RGB8, 1, 1, {100, 150, 200}, PF::Mono8, {141}},
        ConversionCase{"BGR8 to Mono16", PF::BGR8, 1, 1, {200, 150, 100}, PF::Mono16, Le16({141 << 8})},
        ConversionCase{"RGB8 to RGBa8 is opaque", PF::RGB8, 1, 1, {1, 2, 3}, PF::RGBa8, {1, 2, 3, 255}},
        ConversionCase{"RGBa8 to BGRa8 keeps alpha", PF::RGBa8, 1, 1, {1, 2, 3, 4}, PF::BGRa8, {3, 2, 1, 4}},
        ConversionCase{"BGRa8 to RGB8 drops alpha", PF::BGRa8, 1, 1, {1, 2, 3, 4}, PF::RGB8, {3, 2, 1}},
        ConversionCase{"RGB8 to RGB16", PF::RGB8, 1, 1, {1, 2, 255}, PF::RGB16, Le16({0x0100, 0x0200, 0xFF00})},
        ConversionCase{"RGB16 to BGR8", PF::RGB16, 1, 1, Le16({0x1111, 0x2222, 0x3333}), PF::BGR8, {0x33, 0x22, 0x11}},
        ConversionCase{"RGB12p to RGB16",
                       PF::RGB12p,
                       1,
                       1,
                       {0xBC, 0x3A, 0x12, 0x00, 0x00},
                       PF::RGB16,
                       Le16({0xABC0, 0x1230, 0x0000})},
        ConversionCase{"BGR10 to RGB8", PF::BGR10, 1, 1, Le16({0x3FF, 0x200, 0x004}), PF::RGB8, {1, 128, 255}},
        ConversionCase{"RGB10p32 to RGB16",
                       PF::RGB10p32,
                       1,
                       1,
                       {0xFF, 0x03, 0x00, 0x20},
                       PF::RGB16,
                       Le16({0xFFC0, 0x0000, 0x8000})},
        ConversionCase{
            "RGB565p red and green", PF::RGB565p, 2, 1, {0x1F, 0x00, 0xE0, 0x07}, PF::RGB8, {255, 0, 0, 0, 255, 0}},
        ConversionCase{"BGR565p blue", PF::BGR565p, 1, 1, {0x1F, 0x00}, PF::RGB8, {0, 0, 255}},
        ConversionCase{"RGB8_Planar to RGB8", PF::RGB8_Planar, 2, 1, {1, 2, 3, 4, 5, 6}, PF::RGB8, {1, 3, 5, 2, 4, 6}},
        ConversionCase{"RGB16_Planar to BGR16", PF::RGB16_Planar, 1, 1, Le16({1, 2, 3}), PF::BGR16, Le16({3, 2, 1})},
        ConversionCase{"R8 alone is red", PF::R8, 1, 1, {200}, PF::RGB8, {200, 0, 0}},
        ConversionCase{"B16 alone is blue", PF::B16, 1, 1, Le16({0xABCD}), PF::BGR16, Le16({0xABCD, 0, 0})},
        ConversionCase{"UYVY limited-range BT.601",
                       PF::YUV422_8_UYVY,
                       2,
                       1,
                       {150, 120, 100, 60},
                       PF::RGB8,
                       {76, 135, 165, 7, 65, 96}},
        ConversionCase{
            "UYVY black and white", PF::YUV422_8_UYVY, 2, 1, {128, 16, 128, 235}, PF::BGR8, {0, 0, 0, 255, 255, 255}},
        ConversionCase{"YUYV limited-range BT.601",
                       PF::YUV422_8,
                       2,
                       1,
                       {90, 110, 170, 140},
                       PF::RGB8,
                       {105, 83, 50, 198, 177, 143}},
        ConversionCase{
            "YUV422Packed is UYVY", PF::YUV422Packed, 2, 1, {150, 120, 100, 60}, PF::BGR8, {165, 135, 76, 96, 65, 7}},
        ConversionCase{"YUV 4:4:4 UYV", PF::YUV8_UYV, 1, 1, {150, 120, 100}, PF::RGB8, {76, 135, 165}},
        ConversionCase{"YUV 4:1:1 UYYVYY shares chroma over four",
                       PF::YUV411_8_UYYVYY,
                       4,
                       1,
                       {150, 120, 120, 100, 60, 60},
                       PF::RGB8,
                       {76, 135, 165, 76, 135, 165, 7, 65, 96, 7, 65, 96}},
        ConversionCase{"YCbCr8 full range", PF::YCbCr8, 1, 1, {200, 100, 150}, PF::RGB8, {231, 194, 150}},
        ConversionCase{"YCbCr8_CbYCr full range", PF::YCbCr8_CbYCr, 1, 1, {100, 200, 150}, PF::RGB8, {231, 194, 150}},
        ConversionCase{"YCbCr709 4:4:4", PF::YCbCr709_8_CbYCr, 1, 1, {150, 120, 100}, PF::RGB8, {71, 131, 168}},
        ConversionCase{"YCbCr709 4:2:2 CbYCrY",
                       PF::YCbCr709_422_8_CbYCrY,
                       2,
                       1,
                       {150, 120, 100, 120},
                       PF::RGB8,
                       {71, 131, 168, 71, 131, 168}},
        ConversionCase{"YCbCr601 4:2:2 YCbYCr",
                       PF::YCbCr601_422_8,
                       2,
                       1,
                       {120, 150, 60, 100},
                       PF::RGB8,
                       {76, 135, 165, 7, 65, 96}},
        ConversionCase{"YCbCr601 10-bit to RGB16", PF::YCbCr601_10_CbYCr, 1, 1, Le16({600, 400, 300}), PF::RGB16,
                       Le16({53 << 6, 531 << 6, 570 << 6})},
        ConversionCase{"YCbCr 4:2:2 grey to Mono8", PF::YCbCr422_8, 2, 1, {0, 128, 255, 128}, PF::Mono8, {0, 255}},
        ConversionCase{"Bayer without colour processing is grey",
                       PF::BayerRG8,
                       2,
                       1,
                       {10, 20},
                       PF::RGB8,
                       {10, 10, 10, 20, 20, 20},
                       CPA::NO_COLOR_PROCESSING},
        ConversionCase{"Bayer12p without colour processing to Mono16",
                       PF::BayerGB12p,
                       2,
                       1,
                       {0xBC, 0x3A, 0x12},
                       PF::Mono16,
                       Le16({0xABC0, 0x1230}),
                       CPA::NO_COLOR_PROCESSING},
        ConversionCase{"Polarized8 is grey", PF::Polarized8, 2, 1, {7, 9}, PF::Mono8, {7, 9}},
        ConversionCase{"Raw16 is grey", PF::Raw16, 1, 1, Le16({0x1234}), PF::Mono8, {0x12}}));

TEST(Conversion, UnsupportedPairsFailWithTheImageCode) {
  // The pairs fail for different reasons: destinations that cannot be written, such as YUV, Bayer
  // and packed Mono12p; sources that cannot be read, such as coordinates and confidence; and a
  // bare number, 500, cast to the enum.
  const struct {
    PF source, destination;
  } pairs[] = {
      {PF::Mono8, PF::YUV422_8},         {PF::Mono8, PF::BayerRG8},      {PF::RGB8, PF::Mono12p},
      {PF::Coord3D_ABC8, PF::RGB8},      {PF::Confidence8, PF::Mono8},   {PF::BiColorRGBG8, PF::RGB8},
      {PF::SCF1WBWG8, PF::Mono8},        {PF::Coord3D_A32f, PF::Mono16}, {PF::UNKNOWN_PIXELFORMAT, PF::Mono8},
      {PF::Mono8, static_cast<PF>(500)},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(static_cast<int>(p.source));
    // An unknown format gets an image of 0 by 0; the others get 2 by 2.
    ImagePtr image = Image::Create(p.source == PF::UNKNOWN_PIXELFORMAT ? 0 : 2,
                                   p.source == PF::UNKNOWN_PIXELFORMAT ? 0 : 2, 0, 0, p.source);
    EXPECT_EQ(KESTRAVON_ERR_IM_NOT_SUPPORTED, CodeOf([&] { image->Convert(p.destination); }));
    // The query must agree with the conversion itself, because the sweep below relies on it to
    // choose its sources.
    EXPECT_FALSE(Detail::IsConversionSupported(p.source, p.destination));
  }
}

// Every source format that a converter reads reaches every destination with
// every algorithm, on an image big enough for every demosaic margin.
TEST(Conversion, EveryTablePairRunsWithEveryAlgorithm) {
  const PF destinations[] = {PF::Mono8, PF::Mono16, PF::RGB8,  PF::BGR8,   PF::RGBa8,
                             PF::BGRa8, PF::RGB16,  PF::BGR16, PF::RGBa16, PF::BGRa16};
  // The list is generated from the .def file, so an algorithm added there joins the sweep without
  // a change here.
  const CPA algorithms[] = {
#define KESTRAVON_COLOR_PROCESSING(name, number) CPA::name,
#include <Kestravon/ImageEnums.def>
  };
  int supportedSources = 0;
  for (int f = 0; f < static_cast<int>(PF::NUM_PIXELFORMAT); ++f) {
    const auto source = static_cast<PF>(f);
    // Support for Mono8 stands for the source being readable at all. The assertion in the
    // destination loop then demands that such a source reaches all ten destinations.
    if (!Detail::IsConversionSupported(source, PF::Mono8)) continue;
    ++supportedSources;
    SCOPED_TRACE(f);
    ImagePtr image = Image::Create(8, 6, 0, 0, source);
    const Bytes noise = RandomBytes(image->GetImageSize(), static_cast<uint32_t>(f));
    // Random pixels reach many value combinations, but the results are not compared. The sweep
    // checks only that each conversion completes with the right format and width.
    std::copy(noise.begin(), noise.end(), static_cast<uint8_t*>(image->GetData()));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    const bool cfa = std::string(image->GetPixelFormatName().c_str()).rfind("Bayer", 0) == 0;
    for (PF d : destinations) {
      ASSERT_TRUE(Detail::IsConversionSupported(source, d));
      for (CPA a : algorithms) {
        if (!cfa && a != CPA::DEFAULT) continue;  // the algorithm matters for colour filter arrays only
        ImagePtr result = image->Convert(d, a);
        EXPECT_EQ(d, result->GetPixelFormat());
        EXPECT_EQ(8u, result->GetWidth());
      }
    }
  }
  // Guards against an empty sweep: if the support query began to refuse sources, the loop would
  // skip them without a failure. At least 151 must convert.
  EXPECT_LT(150, supportedSources) << "Mono, Bayer, colour, YUV/YCbCr, polarised and raw formats all convert";
}

TEST(Conversion, ResultCarriesTheSourceMetadataAndOwnsItsMemory) {
  Bytes pixels = {1, 2, 3, 4};
  // The image is created over the caller's pixel vector, with offsets 5 and 6 that the result has
  // to carry over.
  ImagePtr source = Image::Create(2, 2, 5, 6, PF::Mono8, pixels.data());
  Detail::ImageAccess::State(*source).frameId = 9;
  Detail::ImageAccess::State(*source).timestamp = 77;
  Detail::ImageAccess::State(*source).chunkData.SetGain(3.0);
  ImagePtr result = source->Convert(PF::RGB8);
  EXPECT_EQ(5u, result->GetOffsetX());
  EXPECT_EQ(6u, result->GetOffsetY());
  EXPECT_EQ(9u, result->GetFrameID());
  EXPECT_EQ(77u, result->GetTimeStamp());
  EXPECT_EQ(3.0, result->GetChunkData().GetGain());
  // The payload size is worked out anew and not copied: 2 * 2 pixels of 3 bytes are 12, where the
  // source had 4.
  EXPECT_EQ(12u, result->GetValidPayloadSize());
  EXPECT_EQ(0x02180014u, result->GetTLPixelFormat());
  // Changing the source's pixels after the conversion must not reach the result, whose first byte
  // stays 1.
  pixels[0] = 200;
  EXPECT_EQ(1, static_cast<uint8_t*>(result->GetData())[0]);
}

TEST(Conversion, IntoAnImageItselfOrAnother) {
  ImagePtr image = MakeImage(PF::RGB8, 1, 1, {100, 150, 200});
  // The target starts with another size and format on purpose. Converting into it must replace
  // both, leaving one BGR8 pixel.
  ImagePtr other = Image::Create(5, 5, 0, 0, PF::Mono16);
  image->Convert(*other, PF::BGR8);
  EXPECT_EQ((Bytes{200, 150, 100}), PixelsOf(other));
  // Source and destination are the same object here. The three source bytes must be read before
  // the image takes on its new one-byte content, or the luma of 141 would come out wrong.
  image->Convert(*image, PF::Mono8);
  EXPECT_EQ(PF::Mono8, image->GetPixelFormat());
  EXPECT_EQ((Bytes{141}), PixelsOf(image));
}

TEST(Conversion, ASourceWhoseBufferIsShorterThanItsGeometryIsRefused) {
  ImagePtr image = Image::Create(4, 4, 0, 0, PF::Mono8);
  // Sixteen bytes are needed for 4 by 4 Mono8, but the state now claims 10. The conversion has to
  // compare the two before reading any pixel.
  Detail::ImageAccess::State(*image).bufferSize = 10;  // as a producer that mis-describes its buffer would leave it
  EXPECT_EQ(KESTRAVON_ERR_INVALID_BUFFER, CodeOf([&] { image->Convert(PF::RGB8); }));
}

TEST(Conversion, ThreadsGiveTheSameResult) {
  // A mix of layouts: Bayer, where a pixel's colour depends on neighbouring rows and so on rows
  // across a split between threads, plus packed, chroma-sharing and plain formats.
  const PF sources[] = {PF::BayerGB8, PF::BayerRG12p, PF::YUV422_8_UYVY, PF::Mono12p, PF::RGB8};
  for (PF source : sources) {
    SCOPED_TRACE(static_cast<int>(source));
    // With 301 rows, four threads cannot get equal shares, since 4 * 75 is 300. The odd row must
    // be neither dropped nor converted differently.
    ImagePtr image = Image::Create(64, 301, 0, 0, source);
    const Bytes noise = RandomBytes(image->GetImageSize(), 5);
    std::copy(noise.begin(), noise.end(), static_cast<uint8_t*>(image->GetData()));
    // The reference is taken before the thread count is raised.
    const Bytes single = PixelsOf(image->Convert(PF::BGR8, CPA::EDGE_SENSING));
    Detail::SetConversionThreads(4);
    const Bytes threaded = PixelsOf(image->Convert(PF::BGR8, CPA::EDGE_SENSING));
    // Reset inside the loop, so that the next format's reference is single-threaded again and
    // later tests do not inherit four threads.
    Detail::SetConversionThreads(1);
    EXPECT_EQ(single, threaded);
  }
}
