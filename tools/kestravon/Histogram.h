#pragma once
// Histograms of acquired images, summed over frames channel by channel, shown
// as text (one row per group of pixel values) and drawn as a PNG plot.

#include <KestravonNET/ImageEnums.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace KestravonTool {

struct ChannelHistogram {
  KestravonNET::StatisticsChannel channel;
  std::string name;                // "grey", "red", "green", "blue"
  std::vector<uint64_t> counts;    // one per pixel value
  uint32_t pixelMin = UINT32_MAX;  // the smallest and largest value present
  uint32_t pixelMax = 0;
  double meanSum = 0;  // the frames' means, summed
  uint64_t frames = 0;

  // Adds one frame's histogram (as the statistics give it) and mean.
  void Add(const std::vector<int32_t>& histogram, uint32_t valueMin, uint32_t valueMax, float mean);
  double Mean() const { return frames > 0 ? meanSum / static_cast<double>(frames) : 0.0; }
};

// Rows of `rows` groups of pixel values, each with a bar scaled to the
// fullest group and its share of all pixels.
void PrintHistogram(std::ostream& out, const ChannelHistogram& histogram, uint32_t rows = 16);

// A plot of every channel's histogram (grey in white, colours in their own),
// bars over 256 columns of pixel values scaled to the fullest column, written
// through the object layer's image save (the file name's extension decides
// the format, PNG for a .png name).
void PlotHistograms(const std::string& fileName, const std::vector<ChannelHistogram>& histograms);

}  // namespace KestravonTool
