/*
 * Holds one log record, stamped at construction with the system clock in seconds, fraction
 * included, and names its priority by range.
 */
#include <Kestravon/LoggingEventData.h>

#include <chrono>

namespace Kestravon {

LoggingEventData::LoggingEventData(std::string categoryName, int32_t priority, std::string message,
                                   std::string threadName, std::string ndc)
    : categoryName_(std::move(categoryName)),
      priority_(priority),
      message_(std::move(message)),
      threadName_(std::move(threadName)),
      ndc_(std::move(ndc)),
      timestamp_(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()) {}

const char* LoggingEventData::GetPriorityName() const {
  // Each name covers its priority up to the next more verbose one.
  if (priority_ < 0) return "OFF";
  // The tests run from severe to verbose and the first match wins, so their order matters: a
  // priority equal to LOG_LEVEL_ERROR fails this test and the next two, then gets "ERROR" from the
  // LOG_LEVEL_WARN one.
  if (priority_ < LOG_LEVEL_ALERT) return "FATAL";
  if (priority_ < LOG_LEVEL_CRIT) return "ALERT";
  if (priority_ < LOG_LEVEL_ERROR) return "CRIT";
  if (priority_ < LOG_LEVEL_WARN) return "ERROR";
  if (priority_ < LOG_LEVEL_NOTICE) return "WARN";
  if (priority_ < LOG_LEVEL_INFO) return "NOTICE";
  if (priority_ < LOG_LEVEL_DEBUG) return "INFO";
  if (priority_ < LOG_LEVEL_NOTSET) return "DEBUG";
  return "NOTSET";
}

}  // namespace Kestravon
