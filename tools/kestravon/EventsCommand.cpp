// events: prints device events of the chosen camera, camera arrivals and
// removals on every interface, and log records, as they come, until --count
// events or Ctrl-C. The notifications arrive on the library's threads; they
// only queue a line, and the command's own thread prints it.

#include <KestravonNET/KestravonNET.h>

#include <CLI/CLI.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>

#include "Acquisition.h"
#include "CameraSession.h"
#include "Commands.h"
#include "NodeText.h"
#include "StopSignal.h"
#include "Tool.h"

namespace KestravonTool {

namespace {

using KestravonNET::ManagedLoggingLevel;

// The queue between the library's threads, which push, and the command's thread, which pops. Lines
// come out in the order they were pushed.
class EventLines {
 public:
  void Push(std::string line) {
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    ready_.notify_one();
  }
  // The next line, or nothing within the wait.
  std::optional<std::string> Pop(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // The condition is tested under the lock before and after waiting, so a line pushed earlier is
    // taken at once and a spurious wake-up does not return an empty result.
    if (!ready_.wait_for(lock, wait, [&] { return !lines_.empty(); })) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> lines_;
};

class DeviceEvents : public KestravonNET::ManagedDeviceEvent {
 public:
  explicit DeviceEvents(EventLines& lines) : lines_(lines) {}

 protected:
  void OnDeviceEvent(std::string eventName) override {
    std::ostringstream line;
    // The ID is printed in hexadecimal and the size in decimal, so the stream is switched back in
    // between: ID 40 shows as 0x28. The first word is padded to nine characters, as in the other
    // kinds of line, to keep the columns aligned.
    line << "device   " << eventName << " (ID 0x" << std::hex << GetDeviceEventID() << std::dec << ", "
         << GetEventPayloadDataSize() << " bytes)";
    lines_.Push(line.str());
  }

 private:
  EventLines& lines_;
};

class InterfaceEvents : public KestravonNET::ManagedInterfaceEvent {
 public:
  explicit InterfaceEvents(EventLines& lines) : lines_(lines) {}

 protected:
  void OnDeviceArrival(uint64_t serialNumber) override {
    lines_.Push("arrival  camera " + std::to_string(serialNumber));
  }
  void OnDeviceRemoval(uint64_t serialNumber) override {
    lines_.Push("removal  camera " + std::to_string(serialNumber));
  }

 private:
  EventLines& lines_;
};

// One table serves the check of --log, the lookup of the chosen level and the names in printed
// records, so a level added here works in all three.
const std::map<std::string, ManagedLoggingLevel>& LogLevels() {
  static const std::map<std::string, ManagedLoggingLevel> levels = {
      {"off", ManagedLoggingLevel::LOG_LEVEL_OFF},      {"error", ManagedLoggingLevel::LOG_LEVEL_ERROR},
      {"warning", ManagedLoggingLevel::LOG_LEVEL_WARN}, {"notice", ManagedLoggingLevel::LOG_LEVEL_NOTICE},
      {"info", ManagedLoggingLevel::LOG_LEVEL_INFO},    {"debug", ManagedLoggingLevel::LOG_LEVEL_DEBUG},
  };
  return levels;
}

// Searches the table backwards, from value to name; a level that is not in it is shown as its
// number.
std::string LevelName(ManagedLoggingLevel level) {
  for (const auto& [name, value] : LogLevels())
    if (value == level) return name;
  return std::to_string(static_cast<int32_t>(level));
}

class LogEvents : public KestravonNET::ManagedLoggingEvent {
 public:
  explicit LogEvents(EventLines& lines) : lines_(lines) {}
  void OnLogEvent(std::shared_ptr<KestravonNET::ManagedLoggingEventData> record) override {
    lines_.Push("log      " + LevelName(record->Level()) + " " + record->Logger() + ": " + record->Message());
  }

 private:
  EventLines& lines_;
};

// Streams without pulling: an image event takes every frame and gives its
// buffer back, so the camera's acquisition events keep coming.
class DiscardImages : public KestravonNET::ManagedImageEvent {
 protected:
  void OnImageEvent(std::shared_ptr<KestravonNET::ManagedImage> image) override { image->Release(); }
};

// A count of 0 means no limit. The default of log has to be a key of LogLevels, because Events
// looks it up with at().
struct EventsOptions {
  CameraSetup setup;
  uint64_t count = 0;
  std::vector<std::string> enable;
  bool acquire = false;
  std::string log = "warning";
};

// The selector is written first because EventNotification applies to the event selected at that
// time. For several names the pair is written for each in turn, and the selector stays on the last
// one.
void EnableEvent(CameraSession& session, const std::string& name) {
  auto& camera = session.Camera();
  if (camera.EventSelector() == nullptr || camera.EventNotification() == nullptr)
    throw ToolError("the camera has no EventSelector and EventNotification features");
  WriteValue(*camera.EventSelector(), name);
  WriteValue(*camera.EventNotification(), "On");
}

// Sets up the camera, subscribes, prints until done, then takes the subscriptions down in reverse.
// The queue is declared before the subscribers because they keep a reference to it.
int Events(EventsOptions& options, Output& io) {
  StopSignal stop;
  EventLines lines;
  CameraSession session(options.setup.camera);
  // Settings are applied before acquisition starts, since features such as the image size are
  // usually locked while a camera streams.
  ApplyCameraSetup(session, options.setup);
  for (const std::string& name : options.enable) EnableEvent(session, name);

  auto& system = session.System();
  const auto logs = std::make_shared<LogEvents>(lines);
  const auto arrivals = std::make_shared<InterfaceEvents>(lines);
  const auto devices = std::make_shared<DeviceEvents>(lines);
  const auto images = std::make_shared<DiscardImages>();
  system.SetLoggingEventPriorityLevel(LogLevels().at(options.log));
  system.RegisterLoggingEvent(logs);
  system.RegisterInterfaceEvent(arrivals);
  session.Camera().RegisterEvent(devices);
  if (options.acquire) {
    // The image subscriber is in place before the stream starts, so the first frame already has a
    // taker that releases it.
    session.Camera().RegisterEvent(images);
    session.BeginAcquisition();
  }
  io.err << "kestravon: events of " << Describe(session.Identity()) << ", arrivals and removals, log records at "
         << options.log << " and above; Ctrl-C ends\n";

  uint64_t printed = 0;
  // Device events, arrivals, removals and log records all count towards the limit. Lines still
  // queued when it is reached are not printed.
  while ((options.count == 0 || printed < options.count) && !StopSignal::Requested()) {
    // The short wait lets the loop look at the stop signal about ten times a second even when
    // nothing arrives.
    if (const auto line = lines.Pop(std::chrono::milliseconds(100))) {
      io.out << *line << '\n' << std::flush;
      ++printed;
    }
  }

  // Ends the stream while the image subscriber is still registered; it does nothing if acquisition
  // was not started.
  session.EndAcquisition();
  // Unregistered before the subscribers go, so no notification is under way.
  if (options.acquire) session.Camera().UnregisterEvent(images);
  session.Camera().UnregisterEvent(devices);
  system.UnregisterInterfaceEvent(arrivals);
  system.UnregisterLoggingEvent(logs);
  io.err << "kestravon: " << printed << " events\n";
  return kSuccess;
}

}  // namespace

Command AddEventsCommand(CLI::App& parent) {
  // The parser writes into these fields after this function has returned, so they live on the heap
  // and the returned callback shares ownership of them.
  auto options = std::make_shared<EventsOptions>();
  CLI::App* app = parent.add_subcommand(
      "events", "Print device events, camera arrivals and removals, and log records as they come");
  app->add_option("-n,--count", options->count, "stop after this many events (default: until Ctrl-C)");
  AddCameraSetupOptions(*app, options->setup);
  app->add_option("--enable", options->enable, "turn on this device event (EventSelector entry), e.g. ExposureEnd");
  app->add_flag("--acquire", options->acquire, "stream while waiting, so that acquisition events come");
  std::vector<std::string> levels;
  for (const auto& [name, level] : LogLevels()) levels.push_back(name);
  app->add_option("--log", options->log, "log records at this level and above (default warning)")
      ->check(CLI::IsMember(levels));
  // The parsed command is captured as well, because ReadOrder needs its option order. It runs
  // before Events, so a malformed setting is reported before a camera is opened.
  return {app, [options, app](Output& io) {
            ReadOrder(*app, options->setup);
            return Events(*options, io);
          }};
}

}  // namespace KestravonTool
