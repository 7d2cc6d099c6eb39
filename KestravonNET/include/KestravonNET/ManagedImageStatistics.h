#pragma once
// Statistics of an image, channel by channel: choose the channels, pass the
// object to ManagedImage::CalculateStatistics, read ranges, means and
// histograms back. The object owns one native statistics record (a new one
// has every channel enabled); each calculation replaces its results. The
// native calls are not translated: a native failure (a channel number outside
// Grey..Lightness) arrives as Kestravon::Exception. After Dispose every
// operation fails with ObjectDisposedException naming the type; a second
// Dispose does nothing.

#include <KestravonNET/ImageEnums.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravon {
class ImageStatistics;
}

namespace KestravonNET {

class ManagedImage;

class KESTRAVONNET_API ManagedImageStatistics : public Runtime::IDisposable {
 public:
  ManagedImageStatistics();
  ~ManagedImageStatistics() override;
  ManagedImageStatistics(const ManagedImageStatistics&) = delete;
  ManagedImageStatistics& operator=(const ManagedImageStatistics&) = delete;

  void EnableAll();
  void DisableAll();
  void EnableGreyOnly();
  void EnableRGBOnly();
  void EnableHSLOnly();
  bool GetChannelStatus(StatisticsChannel channel);
  void SetChannelStatus(StatisticsChannel channel, bool enabled);

  // Range: the channel's possible minimum and maximum; pixel value range: the
  // minimum and maximum present; the number of pixel values is the histogram's length.
  void GetRange(StatisticsChannel channel, uint32_t& min, uint32_t& max);
  void GetPixelValueRange(StatisticsChannel channel, uint32_t& pixelValueMin, uint32_t& pixelValueMax);
  void GetNumPixelValues(StatisticsChannel channel, uint32_t& numPixelValues);
  void GetMean(StatisticsChannel channel, float& mean);
  // Copies the channel's counts into histogram[0 .. n - 1], n its number of
  // pixel values, without resizing it: entries from n on keep their values;
  // a shorter array is filled to its end and then fails with
  // IndexOutOfRangeException.
  void GetHistogram(StatisticsChannel channel, std::vector<int32_t>& histogram);
  // GetRange, GetPixelValueRange, GetNumPixelValues, GetMean and GetHistogram, in that order.
  void GetStatistics(StatisticsChannel channel, uint32_t& rangeMin, uint32_t& rangeMax, uint32_t& pixelValueMin,
                     uint32_t& pixelValueMax, uint32_t& numPixelValues, float& mean, std::vector<int32_t>& histogram);

  // The native record, null after Dispose; for components built on the object layer.
  Kestravon::ImageStatistics* GetNativeImageStatistics() const;

  void Dispose() override;

 private:
  friend class ManagedImage;
  // The record, or ObjectDisposedException once it is gone.
  Kestravon::ImageStatistics& Record() const;

  std::unique_ptr<Kestravon::ImageStatistics> m_pImageStats;
};

}  // namespace KestravonNET
