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
}  // namespace

void Log(int32_t priority, const std::string& message) { Log(priority, kLogCategory, message); }

void Log(int32_t priority, const char* category, const std::string& message) {
  std::shared_ptr<SystemState> state = CurrentSystemState();
  if (!state) return;
  const int32_t level = state->loggingLevel.load();
  // OFF (-1) lets nothing through; otherwise a record passes when it is at
  // least as severe as the level.
  if (level < 0 || priority < 0 || priority > level) return;
  if (state->loggingEvents.Size() == 0) return;
  auto data = LoggingEventDataPtr(std::make_shared<LoggingEventData>(category, priority, message, ThreadName()));
  state->loggingEvents.ForEach<LoggingEvent>([&](LoggingEvent& event) {
    // One handler's failure must not keep the record from the others, nor
    // reach the code that logged.
    try {
      event.OnLogEvent(data);
    } catch (...) {
    }
  });
}

}  // namespace Kestravon::Detail
