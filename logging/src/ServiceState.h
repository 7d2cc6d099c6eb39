#pragma once
// What the logging service keeps for the whole process besides the logger:
// the two one-way flags and the native callback list.

#include <CPPLogger/Logger.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace CPPLogger::Detail {

struct ServiceState {
  // Cleared by configuration when an existing log file cannot be opened for
  // reading and writing; never set again.
  std::atomic<bool> logFileUsable{true};
  // Set by the first record that finds logFileUsable cleared.
  std::atomic<bool> accessWarningIssued{false};
  // Set when the logger is destroyed at process exit; later records are dropped.
  std::atomic<bool> shutDown{false};

  std::mutex callbacksMutex;
  std::vector<LogCallback> callbacks;

  bool HasCallbacks();
  std::vector<LogCallback> Callbacks();
};

// Never destroyed, so records logged during static destruction find it.
ServiceState& State();

}  // namespace CPPLogger::Detail
