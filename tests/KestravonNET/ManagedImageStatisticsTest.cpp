/*
 * Computes statistics over small images with known pixel values and reads them back through
 * ManagedImageStatistics. An image fills the statistics object it is handed, and the getters then
 * copy results into the caller's variables, so a calculation has to come before a meaningful read.
 * Channel selection lives in the same object and steers the next calculation. The remaining tests
 * cover histogram arrays of the wrong length, disposed objects and repeated calculations.
 */
#include <Kestravon/Exception.h>
#include <KestravonNET/ManagedImage.h>
#include <KestravonNET/ManagedImageStatistics.h>

#include "ManagedImageFixture.h"

#include <gtest/gtest.h>

using namespace KestravonTest;

namespace {

// A 4 x 2 Mono8 image with the values 10, 10, 10, 20, 20, 30, 200, 200.
struct Calculated {
  // The sum is 30 + 40 + 30 + 400 = 500, which over 8 pixels gives the mean 62.5 expected below.
  std::vector<uint8_t> pixels = {10, 10, 10, 20, 20, 30, 200, 200};
  ManagedImage image{4, 2, 0, 0, PixelFormatEnums::Mono8, pixels.data()};
  std::shared_ptr<ManagedImageStatistics> statistics = std::make_shared<ManagedImageStatistics>();
  // The members are initialised in declaration order, so the pixels, the image over them and the
  // statistics object exist when the calculation runs. Tests start from finished results.
  Calculated() { image.CalculateStatistics(statistics); }
};

}  // namespace

TEST(ManagedImageStatistics, ReadsWhatTheImageComputedForAChannel) {
  Calculated c;
  // The outputs start at values that differ from the expected results, so one that is not written
  // is noticed.
  uint32_t rangeMin = 9, rangeMax = 9, valueMin = 9, valueMax = 9, count = 9;
  float mean = -1;
  // A histogram entry is a count and cannot be negative, which makes -7 a clear mark for an entry
  // left alone.
  std::vector<int32_t> histogram(256, -7);
  c.statistics->GetStatistics(StatisticsChannel::Grey, rangeMin, rangeMax, valueMin, valueMax, count, mean, histogram);
  EXPECT_EQ(0u, rangeMin);
  EXPECT_EQ(255u, rangeMax);
  EXPECT_EQ(10u, valueMin);
  EXPECT_EQ(200u, valueMax);
  // This is the number of possible 8-bit values, and so the histogram's length. It is neither the
  // 8 pixels nor the 4 distinct values among them.
  EXPECT_EQ(256u, count);
  EXPECT_FLOAT_EQ(62.5f, mean);
  EXPECT_EQ(3, histogram[10]);
  EXPECT_EQ(2, histogram[20]);
  EXPECT_EQ(1, histogram[30]);
  EXPECT_EQ(2, histogram[200]);
  EXPECT_EQ(0, histogram[0]);

  // The parts one by one give the same.
  uint32_t a = 0, b = 0;
  // From here a and b are reused, so each call has to replace what the one before it left.
  c.statistics->GetPixelValueRange(StatisticsChannel::Grey, a, b);
  EXPECT_EQ(10u, a);
  EXPECT_EQ(200u, b);
  c.statistics->GetRange(StatisticsChannel::Grey, a, b);
  EXPECT_EQ(255u, b);
  c.statistics->GetNumPixelValues(StatisticsChannel::Red, a);
  EXPECT_EQ(0u, a) << "a grey image has no colour channels";
  c.statistics->GetMean(StatisticsChannel::Grey, mean);
  EXPECT_FLOAT_EQ(62.5f, mean);
}

// N is the channel's number of pixel values: 256 for grey, 0 for a colour channel of a grey image.
// The copy runs over N and not over the array's length, so a longer array keeps its tail, and a
// shorter one is filled before the exception is raised.
TEST(ManagedImageStatistics, TheHistogramCopyTakesNCountsAndNeverResizes) {
  Calculated c;
  struct Case {
    const char* name;
    StatisticsChannel channel;
    size_t size;
    // True when N is larger than the array. An empty array is fine for Blue, where N is 0, but not
    // for Grey.
    bool overruns;
    size_t written;  // entries overwritten from the start
  };
  const Case cases[] = {
      {.name = "longer array", .channel = StatisticsChannel::Grey, .size = 300, .overruns = false, .written = 256},
      {.name = "exact array", .channel = StatisticsChannel::Grey, .size = 256, .overruns = false, .written = 256},
      {.name = "shorter array", .channel = StatisticsChannel::Grey, .size = 100, .overruns = true, .written = 100},
      {.name = "empty array", .channel = StatisticsChannel::Grey, .size = 0, .overruns = true, .written = 0},
      {.name = "channel without values", .channel = StatisticsChannel::Red, .size = 5, .overruns = false, .written = 0},
      {.name = "channel without values, empty array",
       .channel = StatisticsChannel::Blue,
       .size = 0,
       .overruns = false,
       .written = 0},
  };
  for (const Case& k : cases) {
    std::vector<int32_t> histogram(k.size, -7);
    if (k.overruns) {
      EXPECT_THROW(c.statistics->GetHistogram(k.channel, histogram), Runtime::IndexOutOfRangeException) << k.name;
    } else {
      c.statistics->GetHistogram(k.channel, histogram);
    }
    // Asserted first, because the loop below indexes up to k.size.
    ASSERT_EQ(k.size, histogram.size()) << k.name;
    for (size_t i = 0; i < k.size; ++i) {
      // Entries from k.written on must still hold -7; the ones before it hold the counts. With 100
      // entries, index 10 gives 3, index 30 gives 1 and index 99 gives 0, while the two pixels of
      // value 200 are out of reach. With 300 entries, 256 to 299 keep -7.
      const int32_t expected = i >= k.written ? -7 : i == 10 ? 3 : i == 20 || i == 200 ? 2 : i == 30 ? 1 : 0;
      ASSERT_EQ(expected, histogram[i]) << k.name << " at " << i;
    }
  }
  uint32_t r0 = 1, r1 = 1, v0 = 1, v1 = 1, n = 1;
  float mean = 1;
  std::vector<int32_t> untouched(4, -7);
  c.statistics->GetStatistics(StatisticsChannel::Green, r0, r1, v0, v1, n, mean, untouched);
  EXPECT_EQ(0u, n);
  EXPECT_EQ(std::vector<int32_t>(4, -7), untouched) << "0 pixel values leave the histogram as it was";
}

TEST(ManagedImageStatistics, ChannelSelectionForwardsToTheRecord) {
  ManagedImageStatistics statistics;
  const auto enabled = [&] {
    std::string s;
    // One character for each channel in enum order: grey first, then red, green and blue, then the
    // three HSL channels. "0111000" is therefore RGB alone.
    for (int i = 0; i < 7; ++i) s += statistics.GetChannelStatus(static_cast<StatisticsChannel>(i)) ? '1' : '0';
    return s;
  };
  EXPECT_EQ("1111111", enabled()) << "a new record computes every channel";
  statistics.DisableAll();
  EXPECT_EQ("0000000", enabled());
  statistics.EnableGreyOnly();
  EXPECT_EQ("1000000", enabled());
  statistics.EnableRGBOnly();
  EXPECT_EQ("0111000", enabled());
  statistics.EnableHSLOnly();
  EXPECT_EQ("0000111", enabled());
  // Adds green at position 2 to the HSL selection and leaves the other channels as they were.
  statistics.SetChannelStatus(StatisticsChannel::Green, true);
  EXPECT_EQ("0010111", enabled());
  statistics.EnableAll();
  EXPECT_EQ("1111111", enabled());
  // Not translated: the native refusal of the count arrives as it was raised.
  try {
    statistics.GetChannelStatus(StatisticsChannel::NumberOfStatisticsChannels);
    // FAIL returns from the test and throws nothing, so the handler below sees just what
    // GetChannelStatus raised.
    FAIL() << "the count is no channel";
  } catch (const Kestravon::Exception& e) {
    EXPECT_EQ(Kestravon::KESTRAVON_ERR_INVALID_PARAMETER, e.GetError());
  }
}

// Dispose is called twice to show that repeating it does no harm. The operations are stored as
// closures so that one loop can run them and look for the class name in each message.
TEST(ManagedImageStatistics, ADisposedObjectRefusesEveryOperationWithoutReachingItsRecord) {
  auto statistics = std::make_shared<ManagedImageStatistics>();
  statistics->Dispose();
  statistics->Dispose();
  EXPECT_EQ(nullptr, statistics->GetNativeImageStatistics());
  uint32_t a = 0, b = 0;
  float mean = 0;
  std::vector<int32_t> histogram(256);
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"EnableAll", [&] { statistics->EnableAll(); }},
      {"GetChannelStatus", [&] { statistics->GetChannelStatus(StatisticsChannel::Grey); }},
      {"GetRange", [&] { statistics->GetRange(StatisticsChannel::Grey, a, b); }},
      {"GetMean", [&] { statistics->GetMean(StatisticsChannel::Grey, mean); }},
      {"GetHistogram", [&] { statistics->GetHistogram(StatisticsChannel::Grey, histogram); }},
      {"GetStatistics", [&] { statistics->GetStatistics(StatisticsChannel::Grey, a, b, a, b, a, mean, histogram); }},
  };
  for (const auto& [name, operation] : operations) {
    EXPECT_NE(std::string::npos,
              MessageOf<Runtime::ObjectDisposedException>(operation).find("KestravonNET.ManagedImageStatistics"))
        << name;
  }
  // The image is live here, so the statistics argument alone causes the two failures below.
  ManagedImage image(2, 2, 0, 0, PixelFormatEnums::Mono8, nullptr);
  EXPECT_THROW(image.CalculateStatistics(statistics), Runtime::ObjectDisposedException);
  EXPECT_THROW(image.CalculateStatistics(nullptr), Runtime::NullReferenceException);
  image.Release();
  EXPECT_EQ("Native image pointer is null.",
            MessageOf<Runtime::NullReferenceException>([&] { image.CalculateStatistics(nullptr); }))
      << "the handle test comes first";
}

// One statistics object serves three calculations. The range has to move from 10..200 to 250..250,
// so the earlier minimum must not survive.
TEST(ManagedImageStatistics, EachCalculationReplacesTheResults) {
  Calculated c;
  std::vector<uint8_t> bright(8, 250);
  c.image.ResetImage(4, 2, 0, 0, PixelFormatEnums::Mono8, bright.data());
  c.statistics->EnableGreyOnly();
  c.image.CalculateStatistics(c.statistics);
  uint32_t lo = 0, hi = 0;
  c.statistics->GetPixelValueRange(StatisticsChannel::Grey, lo, hi);
  EXPECT_EQ(250u, lo);
  EXPECT_EQ(250u, hi);
  // The selection is changed first and the calculation repeated, after which grey reports 0
  // values. The variable still held 250 from the range read, so the 0 was really written.
  c.statistics->DisableAll();
  c.image.CalculateStatistics(c.statistics);
  c.statistics->GetNumPixelValues(StatisticsChannel::Grey, lo);
  EXPECT_EQ(0u, lo) << "a disabled channel reports no values";
}
