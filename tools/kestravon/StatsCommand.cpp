// stats: acquires frames and prints their statistics channel by channel
// (ranges, means) with a text histogram; --plot draws the histogram.

#include <KestravonNET/KestravonNET.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <ostream>

#include "Acquisition.h"
#include "CameraSession.h"
#include "Commands.h"
#include "Histogram.h"
#include "PixelFormats.h"
#include "StopSignal.h"
#include "Tool.h"

namespace KestravonTool {

namespace {

using KestravonNET::StatisticsChannel;

// The defaults here are the command's defaults: CLI11 writes into these fields only for options
// that are given.
struct StatsOptions {
  CameraSetup setup;
  uint64_t count = 1;
  std::string convert;
  std::string plot;
  uint32_t rows = 16;
};

struct ChannelName {
  StatisticsChannel channel;
  const char* name;
};

// Grey must stay first: Stats keeps this order all the way to its output list and looks only at
// the front entry when it drops grey beside the colours.
constexpr ChannelName kChannels[] = {{StatisticsChannel::Grey, "grey"},
                                     {StatisticsChannel::Red, "red"},
                                     {StatisticsChannel::Green, "green"},
                                     {StatisticsChannel::Blue, "blue"}};

// A channel the image has: a histogram with pixels in it.
bool Present(const std::vector<int32_t>& histogram) {
  // An empty histogram counts as absent, just like one whose counts are all zero.
  for (int32_t count : histogram)
    if (count > 0) return true;
  return false;
}

int Stats(StatsOptions& options, Output& io) {
  // The name is resolved before the session is built, so an unknown format ends as a usage error
  // without a camera being opened.
  std::optional<KestravonNET::PixelFormatEnums> convert;
  if (!options.convert.empty()) {
    convert = PixelFormatFromName(options.convert);
    if (!convert) throw UsageError("--convert: no pixel format " + options.convert);
  }
  // Declared before the session, so it is destroyed after it: the signal handlers stay installed
  // while the session is torn down.
  StopSignal stop;
  CameraSession session(options.setup.camera);
  ApplyCameraSetup(session, options.setup);
  FrameSource source(session.Camera(), !options.setup.trigger.empty(), options.setup.timeoutMs);

  std::vector<ChannelHistogram> histograms;
  for (const ChannelName& c : kChannels) histograms.push_back(ChannelHistogram{c.channel, c.name, {}});
  const auto statistics = std::make_shared<KestravonNET::ManagedImageStatistics>();
  // Everything goes off first, so that just the channels in kChannels are switched on, whatever
  // the object started with.
  statistics->DisableAll();
  for (const ChannelName& c : kChannels) statistics->SetChannelStatus(c.channel, true);
  uint64_t frames = 0;
  std::string geometry;

  session.BeginAcquisition();
  while (frames < options.count) {
    // A null image ends the loop early, so frames may stay below the requested count; the summary
    // prints what was really taken.
    auto image = source.Next();
    if (image == nullptr) break;
    if (convert) {
      // The source image is released once its conversion exists, and the converted one takes over
      // the variable, so the release further down serves both cases.
      auto converted = image->Convert(*convert);
      image->Release();
      image = converted;
    }
    image->CalculateStatistics(statistics);
    // Read before the image is released, and overwritten by each frame: the summary shows the
    // geometry of the last one, after any conversion.
    geometry =
        std::to_string(image->Width()) + " x " + std::to_string(image->Height()) + " " + image->PixelFormatName();
    image->Release();
    ++frames;
    for (ChannelHistogram& histogram : histograms) {
      uint32_t rangeMin = 0, rangeMax = 0, valueMin = 0, valueMax = 0, values = 0;
      float mean = 0;
      // The buffer is sized per channel from the reported number of values: 256 values give 256
      // counters, all starting at zero.
      statistics->GetNumPixelValues(histogram.channel, values);
      std::vector<int32_t> counts(values, 0);
      statistics->GetStatistics(histogram.channel, rangeMin, rangeMax, valueMin, valueMax, values, mean, counts);
      // Channels without pixels are not added, which lets the filter on histogram.frames drop them
      // after the loop.
      if (Present(counts)) histogram.Add(counts, valueMin, valueMax, mean);
    }
  }
  session.EndAcquisition();

  std::vector<ChannelHistogram> shown;
  for (const ChannelHistogram& histogram : histograms)
    if (histogram.frames > 0) shown.push_back(histogram);
  // A colour image's grey channel is its lightness: shown only alone.
  if (shown.size() > 1 && shown.front().channel == StatisticsChannel::Grey) shown.erase(shown.begin());

  io.out << "camera      " << Describe(session.Identity()) << '\n';
  // With no frame taken, geometry is empty and the line ends after the 0; otherwise it reads like
  // "3 of 640 x 480 Mono8".
  io.out << "frames      " << frames << (geometry.empty() ? "" : " of " + geometry) << '\n';
  char line[128];
  for (const ChannelHistogram& histogram : shown) {
    // Eleven padded columns and a space put the text at column 12, in line with the fixed labels
    // above.
    std::snprintf(line, sizeof line, "%-11s values %u..%u, mean %.2f\n", histogram.name.c_str(), histogram.pixelMin,
                  histogram.pixelMax, histogram.Mean());
    io.out << line;
    PrintHistogram(io.out, histogram, options.rows);
  }
  // With no channel to show, no plot is drawn and no plot line printed, yet the command still
  // succeeds.
  if (!options.plot.empty() && !shown.empty()) {
    PlotHistograms(options.plot, shown);
    io.out << "plot        " << options.plot << '\n';
  }
  return kSuccess;
}

}  // namespace

Command AddStatsCommand(CLI::App& parent) {
  // CLI11 keeps references to these fields and fills them during parsing, after this function has
  // returned; the copy of the pointer in the returned callback keeps them alive.
  auto options = std::make_shared<StatsOptions>();
  CLI::App* app =
      parent.add_subcommand("stats", "Acquire images and show their statistics and a text histogram per channel");
  app->add_option("-n,--count", options->count, "frames to sum the histograms over (default 1)")
      ->check(CLI::Range(uint64_t{1}, UINT64_MAX));
  AddCameraSetupOptions(*app, options->setup);
  app->add_option("--convert", options->convert, "convert each frame first, e.g. BGR8 for colour statistics");
  app->add_option("--plot", options->plot, "draw the histograms into this image file (FILE.png)");
  app->add_option("--rows", options->rows, "rows of the text histogram (default 16)")
      ->check(CLI::Range(uint32_t{1}, uint32_t{256}));
  return {app, [options, app](Output& io) {
            ReadOrder(*app, options->setup);
            return Stats(*options, io);
          }};
}

}  // namespace KestravonTool
