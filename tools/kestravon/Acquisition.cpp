/*
 * Turns the camera options of a command line into an ordered list of feature writes, carries them
 * out, and then pulls frames one at a time. Parsing fills the CameraSetup fields, and ReadOrder
 * then builds the list from them. ApplyCameraSetup reads that list alone, so without ReadOrder in
 * between no setting reaches the camera. FrameSource works on a camera that is already streaming
 * and gives one frame per Next call.
 */
#include "Acquisition.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <map>

#include "CameraOption.h"
#include "CameraSession.h"
#include "NodeText.h"
#include "StopSignal.h"
#include "Tool.h"

namespace KestravonTool {

namespace {

// The longest single wait inside GetNextImage, and so about the longest time a stop request goes
// unnoticed while no frame comes.
constexpr uint64_t kWaitSliceMs = 100;

using KestravonNET::IManagedCamera;
using FeatureOf = std::function<std::shared_ptr<GenApi::INode>(IManagedCamera&)>;

// The typed features the shortcut options write, by feature name.
const std::map<std::string, FeatureOf>& TypedFeatures() {
  // Getters rather than nodes are stored, so one table serves any camera and the node is fetched
  // at the moment of the write. Each feature name that ReadOrder puts in a Typed or IfPresent step
  // needs an entry here, or at() in WriteTyped throws std::out_of_range.
  static const std::map<std::string, FeatureOf> features = {
      {"PixelFormat", [](IManagedCamera& c) { return c.PixelFormat(); }},
      {"Width", [](IManagedCamera& c) { return c.Width(); }},
      {"Height", [](IManagedCamera& c) { return c.Height(); }},
      {"ExposureAuto", [](IManagedCamera& c) { return c.ExposureAuto(); }},
      {"ExposureTime", [](IManagedCamera& c) { return c.ExposureTime(); }},
      {"TriggerSelector", [](IManagedCamera& c) { return c.TriggerSelector(); }},
      {"TriggerMode", [](IManagedCamera& c) { return c.TriggerMode(); }},
      {"TriggerSource", [](IManagedCamera& c) { return c.TriggerSource(); }},
  };
  return features;
}

// An optional write is skipped both when the feature is missing and when it is present but not
// writable; a required one fails in either case, with its own message.
void WriteTyped(IManagedCamera& camera, const std::string& name, const std::string& value, bool optional) {
  const auto feature = TypedFeatures().at(name)(camera);
  if (feature == nullptr || !feature->IsWritable()) {
    if (optional) return;
    throw ToolError(feature == nullptr ? "the camera has no " + name + " feature"
                                       : name + " is not writable (access " + AccessText(feature->AccessMode()) + ")");
  }
  WriteValue(*feature, value);
}

}  // namespace

void AddCameraSetupOptions(CLI::App& app, CameraSetup& setup) {
  AddCameraOption(app, setup.camera);
  app.add_option("--pixel-format", setup.pixelFormat, "the camera's PixelFormat entry, e.g. Mono8, BayerRG8");
  app.add_option("--width", setup.width, "image width in pixels");
  app.add_option("--height", setup.height, "image height in pixels");
  app.add_option("--exposure", setup.exposure, "exposure time in microseconds (turns ExposureAuto off)");
  app.add_option("--trigger", setup.trigger, "software: one software trigger per frame")
      ->check(CLI::IsMember({"software"}, CLI::ignore_case));
  app.add_option("--timeout", setup.timeoutMs, "milliseconds to wait for a frame (default 5000)")
      ->check(CLI::Range(uint64_t{1}, uint64_t{3600000}));
  app.add_option("SETTINGS", setup.settings, "NAME=VALUE feature settings, applied in order");
}

// Walks the options as they were typed, since the parsed fields alone no longer tell their order.
// An option may expand to several steps, which stay together: "--exposure 500 Gain=2" gives
// ExposureAuto=Off, ExposureTime=500, Gain=2. Options without a branch here, such as --timeout,
// add no step.
void ReadOrder(const CLI::App& app, CameraSetup& setup) {
  setup.ordered.clear();
  std::map<const CLI::Option*, size_t> used;
  for (const CLI::Option* option : app.parse_order()) {
    // Counts how often this option has come up so far. For SETTINGS the count is the index of the
    // value: the second setting on the line is settings[1], whatever stands between the two.
    const size_t occurrence = used[option]++;
    const std::string name = option->get_name();
    using Kind = SetupStep::Kind;
    auto& steps = setup.ordered;
    if (name == "--pixel-format") {
      steps.push_back({Kind::Typed, "PixelFormat", setup.pixelFormat});
    } else if (name == "--width") {
      steps.push_back({Kind::Typed, "Width", setup.width});
    } else if (name == "--height") {
      steps.push_back({Kind::Typed, "Height", setup.height});
    } else if (name == "--exposure") {
      // Goes before ExposureTime because cameras commonly lock the exposure time while automatic
      // exposure runs.
      steps.push_back({Kind::IfPresent, "ExposureAuto", "Off"});
      steps.push_back({Kind::Typed, "ExposureTime", setup.exposure});
    } else if (name == "--trigger") {
      steps.push_back({Kind::IfPresent, "TriggerSelector", "FrameStart"});
      steps.push_back({Kind::Typed, "TriggerMode", "On"});
      steps.push_back({Kind::Typed, "TriggerSource", "Software"});
    } else if (name == "SETTINGS" && occurrence < setup.settings.size()) {
      const std::string& setting = setup.settings[occurrence];
      // Only the first '=' splits, so "A=B=C" writes "B=C" to A, and "A=" writes an empty value.
      // "=5" and "A" are usage errors.
      const size_t equals = setting.find('=');
      if (equals == std::string::npos || equals == 0) throw UsageError("setting '" + setting + "' is not NAME=VALUE");
      steps.push_back({Kind::Node, setting.substr(0, equals), setting.substr(equals + 1)});
    }
  }
}

void ApplyCameraSetup(CameraSession& session, const CameraSetup& setup) {
  for (const SetupStep& step : setup.ordered) {
    if (step.kind == SetupStep::Kind::Node)
      WriteValue(*FindNode(session.NodeMap(), step.name), step.value);
    else
      WriteTyped(session.Camera(), step.name, step.value, step.kind == SetupStep::Kind::IfPresent);
  }
}

FrameSource::FrameSource(IManagedCamera& camera, bool softwareTrigger, uint64_t timeoutMs)
    : camera_(camera), timeoutMs_(timeoutMs) {
  if (!softwareTrigger) return;
  trigger_ = camera.TriggerSoftware();
  if (trigger_ == nullptr) throw ToolError("the camera has no TriggerSoftware command");
}

// The trigger fires once per call, before the loop, so a wait split into slices still asks for one
// frame only. With a timeout of 250 ms the slices are 100, 100 and 50; after the third, waited is
// 250 and the call fails. Exceptions other than a timeout go straight to the caller.
std::shared_ptr<KestravonNET::IManagedImage> FrameSource::Next() {
  if (StopSignal::Requested()) return nullptr;
  if (trigger_ != nullptr) trigger_->Execute();
  for (uint64_t waited = 0;;) {
    // This subtraction cannot wrap below zero, because the loop ends as soon as waited reaches the
    // timeout.
    const uint64_t slice = std::min(kWaitSliceMs, timeoutMs_ - waited);
    try {
      return camera_.GetNextImage(slice);
    } catch (const KestravonNET::KestravonException& error) {
      if (error.ErrorCode() != KestravonNET::Error::KESTRAVON_ERR_TIMEOUT) throw;
    }
    waited += slice;
    if (StopSignal::Requested()) return nullptr;
    if (waited >= timeoutMs_) throw ToolError("no frame within " + std::to_string(timeoutMs_) + " ms");
  }
}

}  // namespace KestravonTool
