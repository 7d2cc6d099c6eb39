/*
 * Holds one process-wide thread setting and splits index ranges over short-lived threads.
 * ParallelRanges does not read the setting; its caller passes the part count.
 */
#include "image/save/WriterThreads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace Kestravon::Detail {
namespace {

std::atomic<uint32_t> configuredThreads{0};

}  // namespace

void SetWriterThreads(uint32_t threads) { configuredThreads = threads; }

uint32_t WriterThreads() {
  const uint32_t configured = configuredThreads;
  if (configured != 0) return configured;
  // hardware_concurrency may return 0 when the count is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelRanges(uint32_t count, uint32_t parts, const std::function<void(uint32_t, uint32_t)>& fn) {
  // A count of 0 still gives one part, so fn runs once with (0, 0).
  parts = std::clamp(parts, 1u, std::max(count, 1u));
  std::vector<std::exception_ptr> failures(parts);
  auto run = [&](uint32_t part) {
    // The 64-bit product cannot overflow; count 10 in 3 parts gives [0,3), [3,6), [6,10).
    const uint32_t begin = static_cast<uint32_t>(uint64_t{count} * part / parts);
    const uint32_t end = static_cast<uint32_t>(uint64_t{count} * (part + 1) / parts);
    try {
      fn(begin, end);
    } catch (...) {
      // An exception leaving a thread's function would terminate the process.
      failures[part] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(parts - 1);
  uint32_t started = 1;
  try {
    for (; started < parts; ++started) threads.emplace_back(run, started);
  } catch (const std::system_error&) {
    // No more threads to be had: the caller runs the remaining ranges.
  }
  run(0);
  for (uint32_t part = started; part < parts; ++part) run(part);
  for (std::thread& thread : threads) thread.join();
  // The lowest-numbered failed range wins; other failures are dropped.
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace Kestravon::Detail
