#include "genapi/MapLock.h"

#include "core/CpuRelax.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace Kestravon::GenApi::Detail {

void MapLock::Wait() {
  // Most holds are short (one node access): spin a little before sleeping.
  for (int spin = 0; spin < 100; ++spin) {
    Kestravon::Detail::CpuRelax();
    if (TryTake()) return;
  }
  // The while a sleeper sleeps before it looks again by itself (see the header).
  constexpr timespec kRecheck{0, 1'000'000};
  for (;;) {
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    if (TryTake()) {
      sleepers_.fetch_sub(1, std::memory_order_relaxed);
      return;
    }
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&state_), FUTEX_WAIT_PRIVATE, kLocked, &kRecheck, nullptr, 0);
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
    if (TryTake()) return;
  }
}

bool MapLock::TryTake() {
  uint32_t expected = kFree;
  return state_.load(std::memory_order_relaxed) == kFree &&
         state_.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed);
}

void MapLock::Wake() {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&state_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace Kestravon::GenApi::Detail
