#pragma once
// Tells the processor that this thread is spinning on a value another thread
// will change: it frees the core's resources for its sibling and saves power.

#include <thread>

namespace Kestravon::Detail {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#else
  std::this_thread::yield();
#endif
}

}  // namespace Kestravon::Detail
