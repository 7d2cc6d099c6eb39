/*
 * Computes statistics of tiny images and compares each channel's range, extremes, mean and
 * complete histogram with values worked out by hand. The tests share the Check helper, which takes
 * an Expected record and also verifies that a channel that was not computed reports nothing. An
 * ImageStatistics object keeps its channel selection between calculations, so the selection is
 * made before CalculateStatistics, while the results are replaced each time.
 */
#include <Kestravon/Image.h>
#include <Kestravon/ImageStatistics.h>

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace Kestravon;
using namespace KestravonTest;
using SC = StatisticsChannel;

namespace {

// What one channel should report. A numValues of 0 stands for a channel that was not computed: its
// other figures are 0 and it has no histogram.
struct Expected {
  SC channel;
  uint32_t numValues, pixelMin, pixelMax;
  float mean;
  std::vector<std::pair<uint32_t, int32_t>> counts;  // histogram entries that are not 0
};

// Reads one channel and compares all its outputs. rangeMin and mean start at 1 and -1, values that
// no expectation here uses, so an output left unwritten is noticed.
void Check(const ImageStatistics& stats, const Expected& e) {
  SCOPED_TRACE(static_cast<int>(e.channel));
  uint32_t rangeMin = 1, rangeMax = 0, pixelMin = 0, pixelMax = 0, num = 0;
  float mean = -1;
  const int32_t* histogram = nullptr;
  stats.GetStatistics(e.channel, rangeMin, rangeMax, pixelMin, pixelMax, num, mean, histogram);
  EXPECT_EQ(e.numValues, num);
  EXPECT_EQ(0u, rangeMin);
  // The range ends at the last histogram index, 255 for 256 values. The condition keeps an
  // uncomputed channel at 0, as 0 - 1 would wrap in unsigned arithmetic.
  EXPECT_EQ(e.numValues ? e.numValues - 1 : 0, rangeMax);
  EXPECT_EQ(e.pixelMin, pixelMin);
  EXPECT_EQ(e.pixelMax, pixelMax);
  EXPECT_FLOAT_EQ(e.mean, mean);
  if (e.numValues == 0) {
    EXPECT_EQ(nullptr, histogram);
    return;
  }
  ASSERT_NE(nullptr, histogram);
  // Starting from zeros means that every value not listed in counts must have an empty entry, so
  // stray counts fail too.
  std::vector<int32_t> expected(num, 0);
  for (const auto& [value, count] : e.counts) expected[value] = count;
  EXPECT_EQ(expected, std::vector<int32_t>(histogram, histogram + num));
}

}  // namespace

TEST(ImageStatistics, GreyImagesFillTheGreyChannelOnly) {
  ImageStatistics stats;
  MakeImage(PixelFormatEnums::Mono8, 2, 2, {0, 10, 10, 255})->CalculateStatistics(stats);
  // The mean is (0 + 10 + 10 + 255) / 4 = 68.75.
  Check(stats, {SC::Grey, 256, 0, 255, 68.75f, {{0, 1}, {10, 2}, {255, 1}}});
  for (SC c : {SC::Red, SC::Green, SC::Blue, SC::Hue, SC::Saturation, SC::Lightness}) Check(stats, {c, 0, 0, 0, 0, {}});

  // The histogram follows the depth of the format and not its storage: Mono12 sits in 16-bit words
  // but has 4096 entries. The mean is 4295 / 3.
  MakeImage(PixelFormatEnums::Mono12, 3, 1, Le16({100, 4095, 100}))->CalculateStatistics(stats);
  Check(stats, {SC::Grey, 4096, 100, 4095, 1431.6666f, {{100, 2}, {4095, 1}}});
}

// Red (255, 0, 0) and blue (0, 0, 255): luma 77 and 29, hues 0 and 240
// degrees, full saturation, lightness (255 + 0) / 2 = 127.5, rounded to 128.
TEST(ImageStatistics, AGreyImageWithoutItsGreyChannelReportsNothing) {
  // Each of these selections leaves grey out, and a grey image has no colour channels to fill, so
  // the calculation must succeed with all seven empty.
  for (void (ImageStatistics::*select)() :
       {&ImageStatistics::DisableAll, &ImageStatistics::EnableRGBOnly, &ImageStatistics::EnableHSLOnly}) {
    for (PixelFormatEnums format : {PixelFormatEnums::Mono8, PixelFormatEnums::Mono16}) {
      ImageStatistics stats;
      (stats.*select)();
      Image::Create(3, 2, 0, 0, format)->CalculateStatistics(stats);
      for (int c = 0; c < 7; ++c) Check(stats, {static_cast<SC>(c), 0, 0, 0, 0, {}});
    }
  }
}

TEST(ImageStatistics, ColourImagesFillEveryChannel) {
  ImageStatistics stats;
  // The bytes are in the order blue, green, red, so the first pixel is red and the second blue.
  // Each mean is the average of two pixels, for example (77 + 29) / 2 = 53 for grey and (0 + 240)
  // / 2 = 120 for hue.
  MakeImage(PixelFormatEnums::BGR8, 2, 1, {0, 0, 255, 255, 0, 0})->CalculateStatistics(stats);
  Check(stats, {SC::Grey, 256, 29, 77, 53.0f, {{29, 1}, {77, 1}}});
  Check(stats, {SC::Red, 256, 0, 255, 127.5f, {{0, 1}, {255, 1}}});
  Check(stats, {SC::Green, 256, 0, 0, 0.0f, {{0, 2}}});
  Check(stats, {SC::Blue, 256, 0, 255, 127.5f, {{0, 1}, {255, 1}}});
  Check(stats, {SC::Hue, 360, 0, 240, 120.0f, {{0, 1}, {240, 1}}});
  Check(stats, {SC::Saturation, 256, 255, 255, 255.0f, {{255, 2}}});
  Check(stats, {SC::Lightness, 256, 128, 128, 128.0f, {{128, 2}}});
}

TEST(ImageStatistics, HueFollowsTheColourWheel) {
  // Yellow 60, green 120, cyan 180, magenta 300; grey has hue and saturation 0.
  ImageStatistics stats;
  stats.EnableHSLOnly();
  MakeImage(PixelFormatEnums::RGB8, 5, 1, {255, 255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 255, 90, 90, 90})
      ->CalculateStatistics(stats);
  // The grey pixel counts as hue 0 and is part of the mean: (60 + 120 + 180 + 300 + 0) / 5 = 132.
  // Saturation is likewise 4 * 255 / 5 = 204.
  Check(stats, {SC::Hue, 360, 0, 300, 132.0f, {{0, 1}, {60, 1}, {120, 1}, {180, 1}, {300, 1}}});
  Check(stats, {SC::Saturation, 256, 0, 255, 204.0f, {{0, 1}, {255, 4}}});
  Check(stats, {SC::Grey, 0, 0, 0, 0, {}});
}

// Hue rounds half up to whole degrees, as saturation and lightness do, and
// 359.5 degrees comes round to 0.
TEST(ImageStatistics, HueRoundsHalfUp) {
  // The hue is the exact angle before rounding. For (120, 1, 0) it is 60 * (1 - 0) / (120 - 0) =
  // 0.5 degrees.
  struct Pixel {
    uint8_t r, g, b;
    double hue;
  };
  const Pixel pixels[] = {
      {120, 1, 0, 0.5}, {240, 7, 0, 1.75}, {240, 1, 0, 0.25}, {120, 0, 1, 359.5}, {0, 120, 1, 120.5}};
  std::vector<uint8_t> bytes;
  for (const Pixel& p : pixels) bytes.insert(bytes.end(), {p.r, p.g, p.b});
  ImageStatistics stats;
  stats.EnableHSLOnly();
  MakeImage(PixelFormatEnums::RGB8, 5, 1, bytes)->CalculateStatistics(stats);
  // The angles round to 1, 2, 0, 0 and 121, and the mean is taken from these rounded values: 124 /
  // 5 = 24.8. 359.5 would round to 360, one past the last of the 360 entries, so it has to wrap to
  // 0.
  Check(stats, {SC::Hue, 360, 0, 121, 24.8f, {{0, 2}, {1, 1}, {2, 1}, {121, 1}}});
}

TEST(ImageStatistics, ChannelSelection) {
  ImageStatistics stats;
  for (int c = 0; c < 7; ++c) EXPECT_TRUE(stats.GetChannelStatus(static_cast<SC>(c))) << "new records compute all";
  const struct {
    void (ImageStatistics::*select)();
    std::array<bool, 7> enabled;
  } selections[] = {
      {&ImageStatistics::DisableAll, {false, false, false, false, false, false, false}},
      {&ImageStatistics::EnableGreyOnly, {true, false, false, false, false, false, false}},
      {&ImageStatistics::EnableRGBOnly, {false, true, true, true, false, false, false}},
      {&ImageStatistics::EnableHSLOnly, {false, false, false, false, true, true, true}},
      {&ImageStatistics::EnableAll, {true, true, true, true, true, true, true}},
  };
  // The selections run one after another on the same object, so each must switch off what the one
  // before it enabled.
  for (const auto& s : selections) {
    (stats.*s.select)();
    for (int c = 0; c < 7; ++c) EXPECT_EQ(s.enabled[c], stats.GetChannelStatus(static_cast<SC>(c))) << c;
  }
  stats.EnableGreyOnly();
  // Setting a single channel adds to the selection without disturbing the others, and one colour
  // can be computed without its two companions.
  stats.SetChannelStatus(SC::Blue, true);
  MakeImage(PixelFormatEnums::RGB8, 1, 1, {10, 20, 30})->CalculateStatistics(stats);
  Check(stats, {SC::Blue, 256, 30, 30, 30.0f, {{30, 1}}});
  Check(stats, {SC::Red, 0, 0, 0, 0, {}});
  // The enumerator that counts the channels is one past the last valid one and is refused, like a
  // negative number.
  EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER, CodeOf([&] { stats.GetChannelStatus(SC::NumberOfStatisticsChannels); }));
  EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER, CodeOf([&] { stats.SetChannelStatus(static_cast<SC>(-1), true); }));
}

TEST(ImageStatistics, ANewCalculationReplacesTheLast) {
  ImageStatistics stats;
  MakeImage(PixelFormatEnums::RGB8, 1, 1, {10, 20, 30})->CalculateStatistics(stats);
  MakeImage(PixelFormatEnums::Mono8, 1, 1, {7})->CalculateStatistics(stats);
  // The colour image had filled red. The grey one must clear it, or results of two images would be
  // mixed in one record.
  Check(stats, {SC::Red, 0, 0, 0, 0, {}});
  Check(stats, {SC::Grey, 256, 7, 7, 7.0f, {{7, 1}}});
  EXPECT_EQ(KESTRAVON_ERR_IM_NOT_SUPPORTED,
            CodeOf([&] { Image::Create(2, 2, 0, 0, PixelFormatEnums::Coord3D_C32f)->CalculateStatistics(stats); }));
}
