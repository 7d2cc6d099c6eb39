/*
 * Creates the process-wide logging state on first use and reads its callback list under the mutex,
 * handing out a copy so that no lock is held while callbacks run.
 */
#include "ServiceState.h"

namespace CPPLogger::Detail {

bool ServiceState::HasCallbacks() {
  std::lock_guard<std::mutex> lock(callbacksMutex);
  return !callbacks.empty();
}

std::vector<LogCallback> ServiceState::Callbacks() {
  std::lock_guard<std::mutex> lock(callbacksMutex);
  return callbacks;
}

ServiceState& State() {
  static ServiceState* state = new ServiceState;
  return *state;
}

}  // namespace CPPLogger::Detail
