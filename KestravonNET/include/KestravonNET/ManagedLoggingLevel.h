#pragma once
// Priorities of log records (a smaller number is more severe) and their sources.

#include <cstdint>

namespace KestravonNET {

enum class ManagedLoggingLevel : int32_t {
  LOG_LEVEL_OFF = -1,
  LOG_LEVEL_FATAL = 0,
  LOG_LEVEL_ALERT = 100,
  LOG_LEVEL_CRIT = 200,
  LOG_LEVEL_ERROR = 300,
  LOG_LEVEL_WARN = 400,
  LOG_LEVEL_NOTICE = 500,
  LOG_LEVEL_INFO = 600,
  LOG_LEVEL_DEBUG = 700,
  LOG_LEVEL_NOTSET = 800,
};

// Which part of the camera software a record is attributed to.
enum class ManagedLogType : int32_t {
  GENTL = 0,
  KESTRAVON = 1,
  KESTRAVONNET = 2,
  NONE = 3,
};

}  // namespace KestravonNET
