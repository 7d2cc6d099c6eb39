// acquire: configures the camera, streams --count frames (0: until Ctrl-C)
// with a progress bar, and on worker threads converts, saves and draws the
// contact sheet; prints the summary. Without --save and --contact-sheet it is
// the stats-only mode: frames are counted and given back at once.

#include <KestravonNET/KestravonNET.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>

#include "Acquisition.h"
#include "CameraSession.h"
#include "Commands.h"
#include "ContactSheet.h"
#include "FrameWriter.h"
#include "PixelFormats.h"
#include "Progress.h"
#include "StopSignal.h"
#include "Tool.h"

namespace KestravonTool {

namespace {

struct FileFormat {
  const char* word;
  KestravonNET::ImageFileFormat format;
  const char* extension;
};

constexpr FileFormat kFileFormats[] = {
    {"png", KestravonNET::ImageFileFormat::Png, "png"},   {"jpeg", KestravonNET::ImageFileFormat::Jpeg, "jpg"},
    {"tiff", KestravonNET::ImageFileFormat::Tiff, "tif"}, {"jp2", KestravonNET::ImageFileFormat::Jpeg2000, "jp2"},
    {"bmp", KestravonNET::ImageFileFormat::Bmp, "bmp"},   {"pgm", KestravonNET::ImageFileFormat::Pgm, "pgm"},
    {"ppm", KestravonNET::ImageFileFormat::Ppm, "ppm"},   {"raw", KestravonNET::ImageFileFormat::Raw, "raw"},
};

struct AcquireOptions {
  CameraSetup setup;
  uint64_t count = 10;
  std::string convert;
  std::string algorithm;
  std::string saveFolder;
  std::string format = "png";
  std::string contactSheet;
  unsigned threads = 0;
};

std::string Fixed(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

FramePlan PlanOf(const AcquireOptions& options) {
  FramePlan plan;
  if (!options.convert.empty()) {
    plan.convert = PixelFormatFromName(options.convert);
    if (!plan.convert) throw UsageError("--convert: no pixel format " + options.convert);
  }
  if (!options.algorithm.empty()) {
    if (options.convert.empty()) throw UsageError("--algorithm needs --convert");
    const auto algorithm = AlgorithmFromName(options.algorithm);
    if (!algorithm) throw UsageError("--algorithm is one of " + AlgorithmNames() + ", not " + options.algorithm);
    plan.algorithm = *algorithm;
  }
  plan.saveFolder = options.saveFolder;
  for (const FileFormat& f : kFileFormats) {
    if (options.format == f.word) {
      plan.fileFormat = f.format;
      plan.extension = f.extension;
    }
  }
  return plan;
}

int Acquire(AcquireOptions& options, Output& io) {
  const FramePlan plan = PlanOf(options);
  StopSignal stop;
  CameraSession session(options.setup.camera);
  ApplyCameraSetup(session, options.setup);

  FrameSource source(session.Camera(), !options.setup.trigger.empty(), options.setup.timeoutMs);
  FrameCounter counter;
  Progress progress(io.err, Progress::StandardErrorIsTerminal(), options.count);
  std::unique_ptr<ContactSheet> sheet;
  std::unique_ptr<FrameWriter> writer;
  const bool keepFrames = !plan.saveFolder.empty() || !options.contactSheet.empty();
  std::string geometry;

  session.BeginAcquisition();
  counter.Start();
  while (options.count == 0 || counter.Frames() < options.count) {
    const auto image = source.Next();
    if (image == nullptr) break;
    const uint64_t index = counter.Frames();
    const bool incomplete = image->IsIncomplete();
    counter.Frame(image->FrameID(), incomplete);
    if (index == 0) {
      geometry =
          std::to_string(image->Width()) + " x " + std::to_string(image->Height()) + " " + image->PixelFormatName();
      if (!options.contactSheet.empty())
        sheet = std::make_unique<ContactSheet>(options.count, image->Width(), image->Height());
      if (keepFrames) writer = std::make_unique<FrameWriter>(plan, sheet.get(), options.threads);
    }
    // The workers get a copy that owns its pixels; the buffer goes back to
    // the stream at once.
    if (writer != nullptr && !incomplete) writer->Submit(std::make_shared<KestravonNET::ManagedImage>(image), index);
    image->Release();
    progress.Update(counter);
  }
  session.EndAcquisition();
  progress.Finish(counter);
  if (writer != nullptr) writer->Finish();
  if (sheet != nullptr) sheet->Save(options.contactSheet);

  io.out << "camera      " << Describe(session.Identity()) << '\n';
  io.out << "acquired    " << counter.Frames() << " frames in " << Fixed(counter.Seconds(), 2) << " s, "
         << Fixed(counter.FramesPerSecond(), 1) << " fps" << (StopSignal::Requested() ? " (stopped)" : "") << '\n';
  io.out << "incomplete  " << counter.Incomplete() << '\n';
  io.out << "lost        " << counter.Lost() << '\n';
  if (!geometry.empty()) io.out << "image       " << geometry << '\n';
  if (plan.convert) io.out << "converted   " << options.convert << '\n';
  if (writer != nullptr && !plan.saveFolder.empty())
    io.out << "saved       " << writer->Saved() << " " << options.format << " files in " << plan.saveFolder << '\n';
  if (sheet != nullptr)
    io.out << "sheet       " << options.contactSheet << " (" << sheet->Columns() << " x " << sheet->Rows()
           << " thumbnails)\n";
  return kSuccess;
}

}  // namespace

Command AddAcquireCommand(CLI::App& parent) {
  auto options = std::make_shared<AcquireOptions>();
  CLI::App* app = parent.add_subcommand(
      "acquire", "Acquire images with a progress bar; convert, save, draw a contact sheet and print a summary");
  app->add_option("-n,--count", options->count, "frames to acquire; 0 runs until Ctrl-C (default 10)");
  AddCameraSetupOptions(*app, options->setup);
  app->add_option("--convert", options->convert, "convert every frame to this pixel format, e.g. BGR8, Mono8");
  app->add_option("--algorithm", options->algorithm, "colour processing of --convert: " + AlgorithmNames());
  app->add_option("--save", options->saveFolder, "save every complete frame into this folder");
  std::vector<std::string> words;
  for (const FileFormat& f : kFileFormats) words.push_back(f.word);
  app->add_option("--format", options->format, "file format of --save (default png)")->check(CLI::IsMember(words));
  app->add_option("--contact-sheet", options->contactSheet, "write a grid of thumbnails of the frames (FILE.png)");
  app->add_option("--threads", options->threads, "worker threads that convert and save (default: one per processor)");
  return {app, [options, app](Output& io) {
            ReadOrder(*app, options->setup);
            return Acquire(*options, io);
          }};
}

}  // namespace KestravonTool
