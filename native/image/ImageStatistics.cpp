/*
 * Holds per-channel statistics and hands them out. Two arrays indexed by channel number carry the
 * data: enabled_ says which channels are selected, and results_ keeps range, mean and histogram.
 * Index turns a channel into a position and refuses unknown ones, so the accessors go through it.
 * The getters do not consult enabled_, so they return whatever results_ holds for a disabled
 * channel too.
 */
#include <Kestravon/Exception.h>
#include <Kestravon/ImageStatistics.h>

#include <string>

namespace Kestravon {

namespace {
using C = StatisticsChannel;
}

ImageStatistics::ImageStatistics() { EnableAll(); }

// Throws for a number below 0 or from kChannels upwards, which keeps array accesses in bounds.
size_t ImageStatistics::Index(StatisticsChannel channel) {
  const auto n = static_cast<int32_t>(channel);
  if (n < 0 || n >= static_cast<int32_t>(kChannels))
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, ("Unknown statistics channel " + std::to_string(n)).c_str());
  return static_cast<size_t>(n);
}

void ImageStatistics::EnableAll() { enabled_.fill(true); }
void ImageStatistics::DisableAll() { enabled_.fill(false); }

// Clears every flag first, so earlier selections do not add up with this one; the RGB and HSL
// variants do the same.
void ImageStatistics::EnableGreyOnly() {
  DisableAll();
  enabled_[Index(C::Grey)] = true;
}

void ImageStatistics::EnableRGBOnly() {
  DisableAll();
  for (C c : {C::Red, C::Green, C::Blue}) enabled_[Index(c)] = true;
}

void ImageStatistics::EnableHSLOnly() {
  DisableAll();
  for (C c : {C::Hue, C::Saturation, C::Lightness}) enabled_[Index(c)] = true;
}

bool ImageStatistics::GetChannelStatus(StatisticsChannel channel) const { return enabled_[Index(channel)]; }
void ImageStatistics::SetChannelStatus(StatisticsChannel channel, bool enabled) { enabled_[Index(channel)] = enabled; }

void ImageStatistics::GetRange(StatisticsChannel channel, uint32_t& min, uint32_t& max) const {
  const Result& r = results_[Index(channel)];
  min = 0;
  max = r.rangeMax;
}

void ImageStatistics::GetPixelValueRange(StatisticsChannel channel, uint32_t& pixelValueMin,
                                         uint32_t& pixelValueMax) const {
  const Result& r = results_[Index(channel)];
  pixelValueMin = r.pixelValueMin;
  pixelValueMax = r.pixelValueMax;
}

// The count is the number of histogram bins, not of distinct values found in the image.
void ImageStatistics::GetNumPixelValues(StatisticsChannel channel, uint32_t& numPixelValues) const {
  numPixelValues = static_cast<uint32_t>(results_[Index(channel)].histogram.size());
}

void ImageStatistics::GetMean(StatisticsChannel channel, float& mean) const { mean = results_[Index(channel)].mean; }

// Null when there is no histogram. Otherwise the pointer refers to this object's own storage and
// holds GetNumPixelValues() entries.
const int32_t* ImageStatistics::GetHistogram(StatisticsChannel channel) const {
  const Result& r = results_[Index(channel)];
  return r.histogram.empty() ? nullptr : r.histogram.data();
}

// An unknown channel throws in the first call, before any output is written.
void ImageStatistics::GetStatistics(StatisticsChannel channel, uint32_t& rangeMin, uint32_t& rangeMax,
                                    uint32_t& pixelValueMin, uint32_t& pixelValueMax, uint32_t& numPixelValues,
                                    float& mean, const int32_t*& histogram) const {
  GetRange(channel, rangeMin, rangeMax);
  GetPixelValueRange(channel, pixelValueMin, pixelValueMax);
  GetNumPixelValues(channel, numPixelValues);
  GetMean(channel, mean);
  histogram = GetHistogram(channel);
}

}  // namespace Kestravon
