#include <KestravonNET/ManagedLoggingEvent.h>

#include <Kestravon/LoggingEventData.h>
#include <KestravonNET/StringTools.h>

#include "LoggingEventRedirector.h"

namespace KestravonNET {

ManagedLoggingEvent::ManagedLoggingEvent() {
  // The owner is looked up at each delivery: none is known yet while the
  // constructor runs, and a subscriber whose last reference is gone must not
  // be reached while it is being destroyed.
  OnLoggingEventDelegate dispatch([this](Kestravon::LoggingEventDataPtr handle) {
    if (const std::shared_ptr<ManagedLoggingEvent> self = weak_from_this().lock())
      self->CallOnLoggingEvent(std::move(handle));
  });
  m_nativeEvent = std::make_unique<Detail::LoggingEventRedirector>(std::move(dispatch));
}

ManagedLoggingEvent::~ManagedLoggingEvent() { Dispose(); }

void ManagedLoggingEvent::Dispose() { m_nativeEvent.reset(); }

void ManagedLoggingEvent::CallOnLoggingEvent(Kestravon::LoggingEventDataPtr handle) {
  Runtime::StackTrace stackTrace = Runtime::StackTrace::Capture();
  auto timestamp = std::make_shared<const Runtime::LocalDateTime>(Runtime::LocalNow());
  const Kestravon::LoggingEventData& record = *handle;
  std::string threadName = ToManaged(record.GetThreadName());
  std::string category = ToManaged(record.GetCategoryName());
  std::string message = ToManaged(record.GetLogMessage());
  const auto level = static_cast<ManagedLoggingLevel>(record.GetPriority());
  OnLogEvent(std::make_shared<ManagedLoggingEventData>(std::move(message), std::move(category), level, timestamp,
                                                       std::move(threadName), std::move(stackTrace), std::string(),
                                                       nullptr));
}

}  // namespace KestravonNET
