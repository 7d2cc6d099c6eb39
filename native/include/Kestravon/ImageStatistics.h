#pragma once
// Statistics of an image, channel by channel: the caller chooses the channels,
// Image::CalculateStatistics fills the record, the getters read it back.
//
// Channel          | values                                 | number of pixel values
// -----------------|----------------------------------------|-----------------------------------
// Grey             | the grey value, or the luma of colour  | 2^bits of the image's components,
// Red, Green, Blue | the colour components                  | at most 65536 (8-bit data: 256)
// Hue              | degrees, 0 to 359                      | 360
// Saturation       | HSL saturation scaled to 0 to 255      | 256
// Lightness        | HSL lightness scaled to 0 to 255       | 256
//
// Range is the channel's possible minimum and maximum (0 and number - 1);
// pixel value range is the minimum and maximum present; the mean is that of
// the values present; the histogram counts each value (counts beyond INT32_MAX
// stay at INT32_MAX). A channel that is disabled, or that the image does not
// have (colour of a grey image), reports 0 pixel values, zero ranges and mean,
// and no histogram. A new record has every channel enabled.

#include <Kestravon/Export.h>
#include <Kestravon/ImageDefs.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kestravon {

namespace Detail {
struct StatisticsAccess;
}

class KESTRAVON_API ImageStatistics {
 public:
  ImageStatistics();

  void EnableAll();
  void DisableAll();
  void EnableGreyOnly();
  void EnableRGBOnly();
  void EnableHSLOnly();

  // A channel number outside Grey..Lightness fails with KESTRAVON_ERR_INVALID_PARAMETER in every operation below.
  bool GetChannelStatus(StatisticsChannel channel) const;
  void SetChannelStatus(StatisticsChannel channel, bool enabled);

  void GetRange(StatisticsChannel channel, uint32_t& min, uint32_t& max) const;
  void GetPixelValueRange(StatisticsChannel channel, uint32_t& pixelValueMin, uint32_t& pixelValueMax) const;
  void GetNumPixelValues(StatisticsChannel channel, uint32_t& numPixelValues) const;
  void GetMean(StatisticsChannel channel, float& mean) const;
  // GetNumPixelValues counts, owned by this record and valid until the next
  // calculation; nullptr when the channel has none.
  const int32_t* GetHistogram(StatisticsChannel channel) const;
  // All of the above at once.
  void GetStatistics(StatisticsChannel channel, uint32_t& rangeMin, uint32_t& rangeMax, uint32_t& pixelValueMin,
                     uint32_t& pixelValueMax, uint32_t& numPixelValues, float& mean, const int32_t*& histogram) const;

 private:
  friend struct Detail::StatisticsAccess;
  static constexpr size_t kChannels = static_cast<size_t>(StatisticsChannel::NumberOfStatisticsChannels);

  struct Result {
    uint32_t rangeMax = 0;
    uint32_t pixelValueMin = 0;
    uint32_t pixelValueMax = 0;
    float mean = 0.0f;
    std::vector<int32_t> histogram;  // empty when the channel has no values
  };
  static size_t Index(StatisticsChannel channel);

  std::array<bool, kChannels> enabled_{};
  std::array<Result, kChannels> results_{};
};

}  // namespace Kestravon
