#pragma once
// Priorities of log records; a smaller number is more severe. The same numbers
// are used by the logging service and the object layer.

#include <cstdint>

namespace Kestravon {

enum LogLevel : int32_t {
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

}  // namespace Kestravon
