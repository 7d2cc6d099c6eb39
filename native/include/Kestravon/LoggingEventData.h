#pragma once
// One log record of the native library, as handed to logging events.

#include <Kestravon/Export.h>
#include <Kestravon/LogLevel.h>

#include <string>

namespace Kestravon {

class KESTRAVON_API LoggingEventData {
 public:
  LoggingEventData(std::string categoryName, int32_t priority, std::string message, std::string threadName,
                   std::string ndc = {});

  // Texts are zero-terminated narrow strings in the default code page.
  const char* GetCategoryName() const { return categoryName_.c_str(); }
  int32_t GetPriority() const { return priority_; }
  const char* GetLogMessage() const { return message_.c_str(); }
  const char* GetThreadName() const { return threadName_.c_str(); }
  const char* GetNDC() const { return ndc_.c_str(); }
  // "ERROR", "DEBUG", ... for the record's priority.
  const char* GetPriorityName() const;
  // Seconds since the epoch at which the record was made.
  double GetTimestamp() const { return timestamp_; }

 private:
  std::string categoryName_;
  int32_t priority_;
  std::string message_;
  std::string threadName_;
  std::string ndc_;
  double timestamp_;
};

}  // namespace Kestravon
