/*
 * Owns a native statistics record and exposes its channel switches and results. Callers enable the
 * channels they want, pass the object to ManagedImage::CalculateStatistics, which fills the
 * record, and then read the values. Apart from the raw pointer getter and Dispose, the methods
 * reach the record through Record(), so they throw once it has been disposed.
 */
#include <KestravonNET/ManagedImageStatistics.h>

#include <Kestravon/ImageStatistics.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/Translate.h>

namespace KestravonNET {

ManagedImageStatistics::ManagedImageStatistics() : m_pImageStats(std::make_unique<Kestravon::ImageStatistics>()) {}

ManagedImageStatistics::~ManagedImageStatistics() = default;

// The reference is valid only until Dispose or destruction, which frees the record.
Kestravon::ImageStatistics& ManagedImageStatistics::Record() const {
  if (!m_pImageStats) throw Runtime::ObjectDisposedException("KestravonNET.ManagedImageStatistics");
  return *m_pImageStats;
}

// Returns null after Dispose instead of throwing; ownership stays with this object.
Kestravon::ImageStatistics* ManagedImageStatistics::GetNativeImageStatistics() const { return m_pImageStats.get(); }

void ManagedImageStatistics::Dispose() { m_pImageStats.reset(); }

void ManagedImageStatistics::EnableAll() { Record().EnableAll(); }
void ManagedImageStatistics::DisableAll() { Record().DisableAll(); }
void ManagedImageStatistics::EnableGreyOnly() { Record().EnableGreyOnly(); }
void ManagedImageStatistics::EnableRGBOnly() { Record().EnableRGBOnly(); }
void ManagedImageStatistics::EnableHSLOnly() { Record().EnableHSLOnly(); }

bool ManagedImageStatistics::GetChannelStatus(StatisticsChannel channel) {
  return Record().GetChannelStatus(Translate::translate(channel));
}

void ManagedImageStatistics::SetChannelStatus(StatisticsChannel channel, bool enabled) {
  Record().SetChannelStatus(Translate::translate(channel), enabled);
}

void ManagedImageStatistics::GetRange(StatisticsChannel channel, uint32_t& min, uint32_t& max) {
  Record().GetRange(Translate::translate(channel), min, max);
}

void ManagedImageStatistics::GetPixelValueRange(StatisticsChannel channel, uint32_t& pixelValueMin,
                                                uint32_t& pixelValueMax) {
  Record().GetPixelValueRange(Translate::translate(channel), pixelValueMin, pixelValueMax);
}

void ManagedImageStatistics::GetNumPixelValues(StatisticsChannel channel, uint32_t& numPixelValues) {
  Record().GetNumPixelValues(Translate::translate(channel), numPixelValues);
}

void ManagedImageStatistics::GetMean(StatisticsChannel channel, float& mean) {
  Record().GetMean(Translate::translate(channel), mean);
}

// The caller sizes the vector, which is never resized. With 256 values and room for 100, entries 0
// to 99 are written and index 100 throws; with room for 300, the last 44 keep their old contents.
void ManagedImageStatistics::GetHistogram(StatisticsChannel channel, std::vector<int32_t>& histogram) {
  const Kestravon::ImageStatistics& record = Record();
  uint32_t n = 0;
  record.GetNumPixelValues(Translate::translate(channel), n);
  // A channel without values leaves the caller's vector untouched, even an empty one, and raises
  // no error.
  const int32_t* counts = n == 0 ? nullptr : record.GetHistogram(Translate::translate(channel));
  if (!counts) return;
  for (uint32_t i = 0; i < n; ++i) {
    if (i >= histogram.size()) throw Runtime::IndexOutOfRangeException();
    histogram[i] = counts[i];
  }
}

// The histogram comes last, so when the vector is too small the other outputs are already set as
// the exception leaves.
void ManagedImageStatistics::GetStatistics(StatisticsChannel channel, uint32_t& rangeMin, uint32_t& rangeMax,
                                           uint32_t& pixelValueMin, uint32_t& pixelValueMax, uint32_t& numPixelValues,
                                           float& mean, std::vector<int32_t>& histogram) {
  GetRange(channel, rangeMin, rangeMax);
  GetPixelValueRange(channel, pixelValueMin, pixelValueMax);
  GetNumPixelValues(channel, numPixelValues);
  GetMean(channel, mean);
  GetHistogram(channel, histogram);
}

}  // namespace KestravonNET
