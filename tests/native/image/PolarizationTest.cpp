/*
 * Feeds small hand-made polarised images to ExtractPolarization and compares the pixels with
 * values computed on paper. A 2 x 2 tile holds one sample for each of four angles; quarter
 * resolution turns a tile into one pixel, while full resolution interpolates the missing angles at
 * each site. The tests go from uniform tiles, where both resolutions must agree, to differing
 * tiles, 12-bit input and refused arguments.
 */
#include <Kestravon/Image.h>

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace Kestravon;
using namespace KestravonTest;
using PA = PolarizationAlgorithm;
using PR = PolarizationResolution;

namespace {

// 4 x 4 Polarized8 of identical tiles: row 0 holds 90 and 45 degrees, row 1
// 135 and 0 degrees. I0 100, I45 90, I90 60, I135 70 give
//   S0 = 160, S1 = 40, S2 = 20, DoLP = sqrt(2000) / 160 = 0.2795,
//   AoP = atan2(20, 40) / 2 = 13.28 degrees.
ImagePtr UniformTiles() {
  return MakeImage(PixelFormatEnums::Polarized8, 4, 4,
                   {60, 90, 60, 90, 70, 100, 70, 100, 60, 90, 60, 90, 70, 100, 70, 100});
}

// The value is expected in every output pixel at both resolutions, since interpolating between
// identical tiles changes nothing.
struct GreyCase {
  PA algorithm;
  uint8_t value;
};

}  // namespace

TEST(Polarization, GreyscaleComponentsOfUniformTiles) {
  const GreyCase cases[] = {
      {PA::QUADRANT_I0_GRAYSCALE, 100},  {PA::QUADRANT_I45_GRAYSCALE, 90}, {PA::QUADRANT_I90_GRAYSCALE, 60},
      {PA::QUADRANT_I135_GRAYSCALE, 70}, {PA::STOKES_S0_GRAYSCALE, 80},  // 160 / 510 * 255
      {PA::STOKES_S1_GRAYSCALE, 148},                                    // (40 + 255) / 510 * 255 = 147.5, rounded
      {PA::STOKES_S2_GRAYSCALE, 138},                                    // (20 + 255) / 2 = 137.5
      {PA::DOLP_GRAYSCALE, 71},                                          // 0.2795 * 255 = 71.3
      {PA::AOP_GRAYSCALE, 146},                                          // (13.28 + 90) / 180 * 255 = 146.3
  };
  ImagePtr image = UniformTiles();
  for (const GreyCase& c : cases)
    for (PR r : {PR::QUARTER_RESOLUTION, PR::FULL_RESOLUTION}) {
      SCOPED_TRACE(static_cast<int>(c.algorithm));
      ImagePtr out = image->ExtractPolarization(c.algorithm, r);
      // One pixel per 2 x 2 tile halves each side, so a 4 x 4 image gives 2 x 2.
      const uint64_t side = r == PR::QUARTER_RESOLUTION ? 2 : 4;
      EXPECT_EQ(PixelFormatEnums::Mono8, out->GetPixelFormat());
      EXPECT_EQ(side, out->GetWidth());
      EXPECT_EQ(side, out->GetHeight());
      // The parentheses matter: they make side * side copies of the value, where braces would make
      // a list of two bytes.
      EXPECT_EQ(Bytes(side * side, c.value), PixelsOf(out));
    }
}

TEST(Polarization, HeatmapsColourTheSameValues) {
  ImagePtr out = UniformTiles()->ExtractPolarization(PA::STOKES_S0_HEATMAP, PR::QUARTER_RESOLUTION);
  EXPECT_EQ(PixelFormatEnums::BGR8, out->GetPixelFormat());
  // n = 160 / 510 = 0.3137: blue 1.5 - |4n - 1| clamps to 1, green 1.5 - |4n - 2| = 0.755, red 0.
  const Bytes pixel = {255, 193, 0};
  // The green byte is 0.7549 * 255 = 192.5, rounded up to 193. The bytes are in the order blue,
  // green, red, and uniform tiles repeat them in each pixel.
  const Bytes pixels = PixelsOf(out);
  for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(pixel[i % 3], pixels[i]) << i;
  for (PA heat : {PA::STOKES_S1_HEATMAP, PA::STOKES_S2_HEATMAP, PA::DOLP_HEATMAP, PA::AOP_HEATMAP})
    EXPECT_EQ(PixelFormatEnums::BGR8, UniformTiles()->ExtractPolarization(heat, PR::FULL_RESOLUTION)->GetPixelFormat());
}

TEST(Polarization, FullResolutionInterpolatesEachAngleFromItsNeighbours) {
  // I0 sits at odd x and odd y: 100 in the left tiles, 200 in the right ones.
  ImagePtr image =
      MakeImage(PixelFormatEnums::Polarized8, 4, 4, {0, 0, 0, 0, 0, 100, 0, 200, 0, 0, 0, 0, 0, 100, 0, 200});
  // The other three angles are 0 in this image, so a sample taken from the wrong site would pull
  // the results below 100. Entries are indexed as y * 4 + x.
  const Bytes i0 = PixelsOf(image->ExtractPolarization(PA::QUADRANT_I0_GRAYSCALE, PR::FULL_RESOLUTION));
  // Row 1: (1,1) is an I0 site; (2,1) lies between I0 sites (1,1) and (3,1); (0,1) reflects to (1,1) twice.
  EXPECT_EQ(100, i0[1 * 4 + 0]);
  EXPECT_EQ(100, i0[1 * 4 + 1]);
  EXPECT_EQ(150, i0[1 * 4 + 2]);
  EXPECT_EQ(200, i0[1 * 4 + 3]);
  // Row -1 reflects to row 1, so the four diagonals are 100, 200, 100 and 200, with a mean of 150.
  EXPECT_EQ(150, i0[0 * 4 + 2]) << "(2,0) takes the four diagonal I0 samples";
  // At quarter resolution nothing is interpolated: each tile gives its own I0 sample.
  EXPECT_EQ((Bytes{100, 200, 100, 200}),
            PixelsOf(image->ExtractPolarization(PA::QUADRANT_I0_GRAYSCALE, PR::QUARTER_RESOLUTION)));
}

// Two 12-bit samples share three bytes, lowest bits first: 0x123 and 0x456 become 0x23, 0x61,
// 0x45, the middle byte holding the top digit of the first and the low digit of the second. In the
// 16-bit results the samples are shifted up by 4 bits, so 0xABC reads 0xABC0.
TEST(Polarization, WiderDataGivesSixteenBitResults) {
  // Polarized12p: one tile, I90 0x123, I45 0x456, I135 0x789, I0 0xABC.
  ImagePtr image = MakeImage(PixelFormatEnums::Polarized12p, 2, 2, {0x23, 0x61, 0x45, 0x89, 0xC7, 0xAB});
  ImagePtr i0 = image->ExtractPolarization(PA::QUADRANT_I0_GRAYSCALE, PR::QUARTER_RESOLUTION);
  EXPECT_EQ(PixelFormatEnums::Mono16, i0->GetPixelFormat());
  EXPECT_EQ(Le16({0xABC0}), PixelsOf(i0));
  EXPECT_EQ(Le16({0x1230}), PixelsOf(image->ExtractPolarization(PA::QUADRANT_I90_GRAYSCALE, PR::QUARTER_RESOLUTION)));
  // Without an algorithm the requested resolution has no effect: quarter resolution is asked for,
  // yet all four samples come back in row order.
  ImagePtr raw = image->ExtractPolarization(PA::NO_POLARIZATION, PR::QUARTER_RESOLUTION);
  EXPECT_EQ(Le16({0x1230, 0x4560, 0x7890, 0xABC0}), PixelsOf(raw)) << "the samples unchanged, at full size";
}

TEST(Polarization, RefusesWhatItCannotExtract) {
  // A format without polarisation data is reported as not supported, whereas a bad size or
  // argument on a polarised image is an invalid parameter.
  EXPECT_EQ(KESTRAVON_ERR_IM_NOT_SUPPORTED, CodeOf([] {
              Image::Create(4, 4, 0, 0, PixelFormatEnums::Mono8)
                  ->ExtractPolarization(PA::DOLP_GRAYSCALE, PR::QUARTER_RESOLUTION);
            }));
  // A width of 1 cannot hold a single 2 x 2 tile.
  EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER, CodeOf([] {
              Image::Create(1, 4, 0, 0, PixelFormatEnums::Polarized8)
                  ->ExtractPolarization(PA::DOLP_GRAYSCALE, PR::QUARTER_RESOLUTION);
            }));
  EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER,
            CodeOf([] { UniformTiles()->ExtractPolarization(static_cast<PA>(15), PR::QUARTER_RESOLUTION); }));
  EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER,
            CodeOf([] { UniformTiles()->ExtractPolarization(PA::DOLP_GRAYSCALE, static_cast<PR>(2)); }));
}
