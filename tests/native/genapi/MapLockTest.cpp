// The node map's lock: one holder at a time across threads, re-entrant on the
// holder's thread, and a thread that had to sleep for it gets it.

#include "genapi/MapLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace Kestravon::GenApi::Detail {
namespace {

TEST(MapLock, ReentersOnTheHoldersThreadAndExcludesOthers) {
  MapLock lock;
  lock.lock();
  ASSERT_TRUE(lock.try_lock());
  lock.lock();
  bool otherGotIt = true;
  std::thread([&] { otherGotIt = lock.try_lock(); }).join();
  EXPECT_FALSE(otherGotIt);
  lock.unlock();
  lock.unlock();
  // Still held once.
  std::thread([&] { otherGotIt = lock.try_lock(); }).join();
  EXPECT_FALSE(otherGotIt);
  lock.unlock();
  std::thread([&] {
    otherGotIt = lock.try_lock();
    if (otherGotIt) lock.unlock();
  }).join();
  EXPECT_TRUE(otherGotIt);
}

TEST(MapLock, ContendingThreadsTakeTurnsIncludingThoseThatSlept) {
  MapLock lock;
  long counter = 0;  // guarded by the lock alone
  constexpr int kThreads = 6, kRounds = 3000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        std::lock_guard<MapLock> outer(lock);
        std::lock_guard<MapLock> inner(lock);
        const long seen = counter;
        // Now and then hold it long enough that the others go to sleep.
        if (i % 500 == t) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        counter = seen + 1;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, long{kThreads} * kRounds);
}

}  // namespace
}  // namespace Kestravon::GenApi::Detail
