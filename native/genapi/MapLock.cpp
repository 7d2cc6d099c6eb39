#include "genapi/MapLock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Kestravon::GenApi::Detail {

namespace {

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

void MapLock::Wait() {
  // Most holds are short (one node access): spin a little before sleeping.
  for (int spin = 0; spin < 100; ++spin) {
    Pause();
    uint32_t expected = kFree;
    if (state_.load(std::memory_order_relaxed) == kFree &&
        state_.compare_exchange_weak(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
      return;
  }
  // Marked contended, so that the holder wakes a sleeper when it lets go.
  while (state_.exchange(kContended, std::memory_order_acquire) != kFree)
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&state_), FUTEX_WAIT_PRIVATE, kContended, nullptr, nullptr, 0);
}

void MapLock::Wake() {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&state_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace Kestravon::GenApi::Detail
