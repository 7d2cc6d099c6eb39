#pragma once
// The object layer's logger, one per process. Every record goes to the
// native logging service (./log4cpp.kestravonnet.property configures it when
// the object layer logs first), whatever the subscriber threshold; then, if
// its level is at or below the threshold (a smaller number is more severe),
// to every subscriber, in registration order, as one record object.
//
// Internal: applications subscribe through ManagedSystem.
//
// The subscriber list is safe to use from several threads. Dispatch runs
// over a copy of it, so a subscriber may register or unregister subscribers
// from inside OnLogEvent; the change applies from the next record on.

#include <KestravonNET/ManagedLoggingEvent.h>
#include <KestravonNET/ManagedLoggingLevel.h>
#include <KestravonNET/Runtime/Exception.h>
#include <KestravonNET/Runtime/Export.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace KestravonNET {

class KESTRAVONNET_API ManagedLogger {
 public:
  // Created on first use; lives until the process ends.
  static ManagedLogger& Instance();

  // Fails with InvalidOperationException "singleton cannot be copy-constructed".
  ManagedLogger(const ManagedLogger& other);
  ManagedLogger& operator=(const ManagedLogger&) = delete;

  // A failure of the logging service (constructing it may fail with
  // std::runtime_error for a property file that references a missing
  // environment variable) or of a subscriber ends the call and reaches the
  // caller; later subscribers do not get the record.
  void log(ManagedLoggingLevel level, ManagedLogType logType, const std::string& message);
  // The number's decimal text is the message.
  void log(ManagedLoggingLevel level, ManagedLogType logType, uint32_t message);
  // The record carries exceptionObject.
  void log(ManagedLoggingLevel level, ManagedLogType logType, const std::string& message,
           std::shared_ptr<const Runtime::Exception> exceptionObject);

  // A null subscriber fails with KestravonException "ManagedLoggingEvent
  // object is NULL". Registering one that is already registered changes nothing.
  void RegisterLoggingEvent(const std::shared_ptr<ManagedLoggingEvent>& loggingEvent);
  void UnregisterLoggingEvent();
  // Removes the subscriber if it is registered; null fails as above.
  void UnregisterLoggingEvent(const std::shared_ptr<ManagedLoggingEvent>& loggingEvent);

  // The subscriber threshold, initially LOG_LEVEL_DEBUG; LOG_LEVEL_OFF lets
  // no record through.
  void SetLoggingCallbackPriority(ManagedLoggingLevel level);
  ManagedLoggingLevel GetLoggingCallbackPriority() const;

 private:
  ManagedLogger() = default;

  // Builds the record and hands it to the subscribers when level passes the threshold.
  void Dispatch(ManagedLoggingLevel level, const std::string& message,
                std::shared_ptr<const Runtime::Exception> exceptionObject);

  mutable std::mutex m_callbackListMutex;
  std::vector<std::shared_ptr<ManagedLoggingEvent>> m_callbackList;
  std::atomic<ManagedLoggingLevel> m_level{ManagedLoggingLevel::LOG_LEVEL_DEBUG};
};

}  // namespace KestravonNET
