#include "device/NativeLog.h"

#include <Kestravon/BasePtr.h>
#include <Kestravon/LoggingEventData.h>

#include "device/SystemState.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace Kestravon::Detail {

std::shared_ptr<SystemState> CurrentSystemState();

namespace {

std::string ThreadName() { return std::to_string(static_cast<long>(::syscall(SYS_gettid))); }

// Set while this thread delivers a record.
thread_local bool t_delivering = false;

}  // namespace

void Log(int32_t priority, const std::string& message) { Log(priority, kLogCategory, message); }

void Log(int32_t priority, const char* category, const std::string& message) {
  if (t_delivering) return;
  try {
    std::shared_ptr<SystemState> state = CurrentSystemState();
    if (!state) return;
    const int32_t level = state->loggingLevel.load();
    // OFF (-1) lets nothing through; otherwise a record passes when it is at
    // least as severe as the level.
    if (level < 0 || priority < 0 || priority > level) return;
    if (state->loggingEvents.Size() == 0) return;
    auto data = LoggingEventDataPtr(
        std::make_shared<LoggingEventData>(category ? category : kLogCategory, priority, message, ThreadName()));
    struct Delivering {
      Delivering() { t_delivering = true; }
      ~Delivering() { t_delivering = false; }
    } delivering;
    state->loggingEvents.ForEach<LoggingEvent>([&](LoggingEvent& event) {
      try {
        event.OnLogEvent(data);
      } catch (...) {
        // A failing subscriber neither stops the others nor reaches the code
        // that logged; a record about it would go to the same subscribers.
      }
    });
  } catch (...) {
    // Out of memory while building the record: logging never fails its caller.
  }
}

}  // namespace Kestravon::Detail
