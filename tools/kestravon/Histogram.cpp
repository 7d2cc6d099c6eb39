/*
 * Sums per-frame histograms into 64-bit counts and shows them as text rows or as a plot. Add
 * collects the frames of one channel; PrintHistogram and PlotHistograms then both reduce the
 * counts through Grouped, to text rows or to plot columns, and scale each result to its own
 * fullest group. Bar heights of different channels are therefore not comparable with each other.
 */
#include "Histogram.h"

#include <KestravonNET/ManagedImage.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace KestravonTool {

namespace {

constexpr uint32_t kBarWidth = 40;
constexpr uint32_t kPlotColumns = 256;
constexpr uint32_t kPlotHeight = 200;
constexpr uint32_t kMargin = 10;

// The members stand in the byte order of BGR8, the format the plot is saved from.
struct Colour {
  uint8_t b, g, r;
};

Colour ColourOf(KestravonNET::StatisticsChannel channel) {
  switch (channel) {
    case KestravonNET::StatisticsChannel::Red:
      return {60, 60, 230};
    case KestravonNET::StatisticsChannel::Green:
      return {60, 200, 60};
    case KestravonNET::StatisticsChannel::Blue:
      return {230, 90, 40};
    default:
      return {235, 235, 235};
  }
}

// The counts summed into `groups` equal groups of pixel values.
std::vector<uint64_t> Grouped(const std::vector<uint64_t>& counts, uint32_t groups) {
  std::vector<uint64_t> grouped(groups, 0);
  if (counts.empty()) return grouped;
  // With 256 values and 16 groups, value 17 goes to 17 * 16 / 256 = group 1. The index stays below
  // groups because value stays below counts.size().
  for (size_t value = 0; value < counts.size(); ++value) grouped[value * groups / counts.size()] += counts[value];
  return grouped;
}

}  // namespace

// A longer histogram extends counts and keeps the earlier sums. Each frame's mean weighs the same,
// whatever its number of pixels.
void ChannelHistogram::Add(const std::vector<int32_t>& histogram, uint32_t valueMin, uint32_t valueMax, float mean) {
  if (counts.size() < histogram.size()) counts.resize(histogram.size(), 0);
  // The step through uint32_t avoids sign extension: a count stored as -1 adds 4294967295.
  for (size_t i = 0; i < histogram.size(); ++i) counts[i] += static_cast<uint32_t>(histogram[i]);
  pixelMin = std::min(pixelMin, valueMin);
  pixelMax = std::max(pixelMax, valueMax);
  meanSum += mean;
  ++frames;
}

void PrintHistogram(std::ostream& out, const ChannelHistogram& histogram, uint32_t rows) {
  const size_t values = histogram.counts.size();
  if (values == 0) return;
  // No more rows than values, so that each row covers at least one value.
  rows = static_cast<uint32_t>(std::min<size_t>(rows, values));
  const std::vector<uint64_t> grouped = Grouped(histogram.counts, rows);
  uint64_t total = 0, fullest = 0;
  for (uint64_t count : grouped) total += count, fullest = std::max(fullest, count);
  char line[160];
  for (uint32_t row = 0; row < rows; ++row) {
    // Rounding up inverts the division in Grouped. For 10 values in 4 rows the rows start at 0, 3,
    // 5 and 8, so the first one is labelled 0-2.
    const size_t first = (size_t{row} * values + rows - 1) / rows;
    const size_t last = (size_t{row + 1} * values + rows - 1) / rows - 1;
    // Rounded to the nearest character: 25 against a fullest group of 100 gives (1000 + 50) / 100
    // = 10.
    const auto length = static_cast<uint32_t>(fullest > 0 ? (grouped[row] * kBarWidth + fullest / 2) / fullest : 0);
    const double share = total > 0 ? 100.0 * static_cast<double>(grouped[row]) / static_cast<double>(total) : 0.0;
    std::snprintf(line, sizeof line, "  %5zu-%-5zu |%-*s| %5.1f%%\n", first, last, static_cast<int>(kBarWidth),
                  std::string(length, '#').c_str(), share);
    out << line;
  }
}

void PlotHistograms(const std::string& fileName, const std::vector<ChannelHistogram>& histograms) {
  const uint32_t width = kPlotColumns + 2 * kMargin;
  const uint32_t height = kPlotHeight + 2 * kMargin;
  std::vector<uint8_t> pixels(size_t{width} * height * 3, 24);
  const auto put = [&](uint32_t x, uint32_t y, Colour c) {
    uint8_t* p = &pixels[(size_t{y} * width + x) * 3];
    // Channels that overlap add up, so every curve stays visible.
    p[0] = static_cast<uint8_t>(std::min(255, p[0] + c.b / 2));
    p[1] = static_cast<uint8_t>(std::min(255, p[1] + c.g / 2));
    p[2] = static_cast<uint8_t>(std::min(255, p[2] + c.r / 2));
  };
  for (const ChannelHistogram& histogram : histograms) {
    const std::vector<uint64_t> columns = Grouped(histogram.counts, kPlotColumns);
    const uint64_t fullest = *std::max_element(columns.begin(), columns.end());
    // An empty channel is skipped, which also keeps the division below from dividing by zero.
    if (fullest == 0) continue;
    const Colour colour = ColourOf(histogram.channel);
    for (uint32_t x = 0; x < kPlotColumns; ++x) {
      // Rounded up, so a column with even one pixel shows: 1 of 1000 gives (200 + 999) / 1000 = 1.
      const auto bar = static_cast<uint32_t>((columns[x] * kPlotHeight + fullest - 1) / fullest);
      // Image rows count downwards, so y = 0 lands on row 209, just above the axis on row 210.
      for (uint32_t y = 0; y < bar; ++y) put(kMargin + x, kMargin + kPlotHeight - 1 - y, colour);
    }
  }
  // The axis under the bars.
  for (uint32_t x = kMargin - 1; x < kMargin + kPlotColumns + 1; ++x) {
    uint8_t* p = &pixels[(size_t{kMargin + kPlotHeight} * width + x) * 3];
    p[0] = p[1] = p[2] = 160;
  }
  KestravonNET::ManagedImage plot(width, height, 0, 0, KestravonNET::PixelFormatEnums::BGR8, pixels.data());
  plot.Save(fileName);
}

}  // namespace KestravonTool
