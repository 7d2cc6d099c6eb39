/*
 * Turns SIGINT and SIGTERM into one process-wide flag that Requested polls. The constructor saves
 * the previous actions in globals and the destructor puts them back.
 */
#include "StopSignal.h"

#include <atomic>
#include <csignal>

namespace KestravonTool {

namespace {

std::atomic<bool> gStop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler may only touch a lock-free flag");

struct sigaction gPreviousInt {};
struct sigaction gPreviousTerm {};

extern "C" void OnStopSignal(int) { gStop.store(true); }

}  // namespace

StopSignal::StopSignal() {
  // Cleared before the handlers go in, so a signal arriving right after installation is kept.
  gStop.store(false);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &gPreviousInt);
  ::sigaction(SIGTERM, &action, &gPreviousTerm);
}

StopSignal::~StopSignal() {
  ::sigaction(SIGINT, &gPreviousInt, nullptr);
  ::sigaction(SIGTERM, &gPreviousTerm, nullptr);
}

bool StopSignal::Requested() { return gStop.load(); }

}  // namespace KestravonTool
