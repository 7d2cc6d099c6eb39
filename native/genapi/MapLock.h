#pragma once
// The node map's re-entrant lock. Taking it when it is free, or again on the
// thread that holds it, is one atomic compare-exchange and no call; letting go
// is a plain store. A thread that finds it taken spins briefly, then sleeps on
// a futex until the holder lets go. It meets the Lockable requirements
// (std::lock_guard, std::unique_lock).
//
// Letting go stores "free" and then looks for sleepers without a fence in
// between (a locked instruction costs as much as the rest of a register read).
// A sleeper that went to sleep just as the holder let go may thus be missed;
// sleepers therefore wake on their own after a short while and look again, so
// a missed wake-up costs that while, never the lock.

#include <atomic>
#include <cstdint>

namespace Kestravon::GenApi::Detail {

class MapLock {
 public:
  MapLock() = default;
  MapLock(const MapLock&) = delete;
  MapLock& operator=(const MapLock&) = delete;

  void lock() {
    const uintptr_t self = Self();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return;
    }
    uint32_t expected = kFree;
    if (!state_.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
      Wait();
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }

  bool try_lock() {
    const uintptr_t self = Self();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return true;
    }
    uint32_t expected = kFree;
    if (!state_.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
      return false;
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    return true;
  }

  // Only by the thread that holds the lock.
  void unlock() {
    if (--depth_ != 0) return;
    owner_.store(0, std::memory_order_relaxed);
    state_.store(kFree, std::memory_order_release);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_relaxed) != 0) Wake();
  }

 private:
  static constexpr uint32_t kFree = 0, kLocked = 1;

  // Tells the threads apart while they live: the thread pointer on x86-64 and
  // AArch64 (a register read), the address of a thread-local elsewhere.
  static uintptr_t Self() {
#if defined(__x86_64__) || defined(__aarch64__)
    return reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
#else
    static thread_local char mark;
    return reinterpret_cast<uintptr_t>(&mark);
#endif
  }
  bool TryTake();
  void Wait();
  void Wake();

  std::atomic<uint32_t> state_{kFree};
  std::atomic<uint32_t> sleepers_{0};
  uint32_t depth_ = 0;  // written by the holder only
  std::atomic<uintptr_t> owner_{0};
};

}  // namespace Kestravon::GenApi::Detail
