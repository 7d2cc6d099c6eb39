#pragma once
// The node map's re-entrant lock. Taking it when it is free, or again on the
// thread that holds it, is one atomic exchange and no call; a thread that
// finds it taken spins briefly, then sleeps on a futex until the holder lets
// go. It meets the Lockable requirements (std::lock_guard, std::unique_lock).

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
    if (state_.exchange(kFree, std::memory_order_release) == kContended) Wake();
  }

 private:
  static constexpr uint32_t kFree = 0, kLocked = 1, kContended = 2;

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
  void Wait();
  void Wake();

  std::atomic<uint32_t> state_{kFree};
  uint32_t depth_ = 0;  // written by the holder only
  std::atomic<uintptr_t> owner_{0};
};

}  // namespace Kestravon::GenApi::Detail
