#pragma once
// What acquire, stats and events share: the options that configure the
// camera before acquisition (applied in the order given), and the frame
// source that pulls frames, fires software triggers and stops on Ctrl-C.

#include <KestravonNET/KestravonNET.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace KestravonTool {

class CameraSession;

// One write of the camera setup: a typed feature (Typed fails where the
// camera lacks it, IfPresent skips it then) or a node of the node map.
struct SetupStep {
  enum class Kind { Typed, IfPresent, Node } kind;
  std::string name;
  std::string value;
};

struct CameraSetup {
  std::string camera;
  std::string pixelFormat;
  std::string width;
  std::string height;
  std::string exposure;
  std::string trigger;                // "software", or empty
  std::vector<std::string> settings;  // NAME=VALUE
  uint64_t timeoutMs = 5000;
  // The shortcut options and settings in the order they were given; filled
  // by ReadOrder after parsing.
  std::vector<SetupStep> ordered;
};

// Declares --camera, --pixel-format, --width, --height, --exposure, --trigger,
// --timeout and the NAME=VALUE settings on the command.
void AddCameraSetupOptions(CLI::App& app, CameraSetup& setup);
// Puts the options and settings given in the order of the command line.
void ReadOrder(const CLI::App& app, CameraSetup& setup);
// Applies them to the initialised camera: the shortcuts through the camera's
// typed features (--exposure turns ExposureAuto off first, --trigger
// software selects FrameStart, turns TriggerMode on and TriggerSource to
// Software), the settings through its node map.
void ApplyCameraSetup(CameraSession& session, const CameraSetup& setup);

// Pulls frames of a streaming camera: GetNextImage in short waits, so that
// Ctrl-C ends the wait at once; a frame that does not come within the
// timeout is an error. With software triggering, each Next fires the trigger.
class FrameSource {
 public:
  FrameSource(KestravonNET::IManagedCamera& camera, bool softwareTrigger, uint64_t timeoutMs);
  // The next frame, or null once Ctrl-C was pressed.
  std::shared_ptr<KestravonNET::IManagedImage> Next();

 private:
  KestravonNET::IManagedCamera& camera_;
  std::shared_ptr<KestravonNET::GenApi::Command> trigger_;
  uint64_t timeoutMs_;
};

}  // namespace KestravonTool
