#pragma once
// The sources a log record can be attributed to. Each source with a row in
// the service's table has its own property file, forwarding category and file
// category; NONE and any other number have none.

#include <cstdint>

namespace CPPLogger {

enum class LogType : int32_t {
  GENTL = 0,         // the transport-layer modules
  KESTRAVON = 1,     // the native camera library
  KESTRAVONNET = 2,  // the object layer
  NONE = 3,
};

}  // namespace CPPLogger
