#include <Kestravon/Image.h>

#include "ImageTestSupport.h"
#include "image/convert/ImageConverter.h"
#include "image/convert/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Kestravon;
using namespace KestravonTest;
using PF = PixelFormatEnums;
using CPA = ColorProcessingAlgorithm;

namespace {

struct ThreadsInForce {
  explicit ThreadsInForce(unsigned n) { Detail::SetConversionThreads(n); }
  ~ThreadsInForce() { Detail::SetConversionThreads(1); }
};

}  // namespace

// Every part runs once, also when each part starts a call of its own (as a
// conversion inside a worker would) and when several threads call at once,
// more parts in flight than there are workers.
TEST(WorkerPool, NestedAndConcurrentCallsRunEveryPartOnce) {
  constexpr unsigned kCallers = 4, kOuter = 4, kInner = 3;
  std::vector<std::atomic<int>> runs(kCallers * kOuter * kInner);
  std::vector<std::thread> callers;
  for (unsigned c = 0; c < kCallers; ++c)
    callers.emplace_back([&, c] {
      Detail::RunParts(kOuter, [&](unsigned outer) {
        Detail::RunParts(kInner, [&](unsigned inner) { ++runs[(c * kOuter + outer) * kInner + inner]; });
      });
    });
  for (std::thread& t : callers) t.join();
  for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(1, runs[i].load()) << "part " << i;
}

// Calls in quick succession (met by workers still watching for work) and
// after a pause (workers asleep) from several threads: every part runs once.
TEST(WorkerPool, CallsBackToBackAndAfterAPauseRunEveryPartOnce) {
  constexpr unsigned kCallers = 3, kRounds = 60, kParts = 5;
  std::vector<std::atomic<int>> runs(kCallers * kRounds * kParts);
  std::vector<std::thread> callers;
  for (unsigned c = 0; c < kCallers; ++c)
    callers.emplace_back([&, c] {
      for (unsigned r = 0; r < kRounds; ++r) {
        if (r % 3 == 2) std::this_thread::sleep_for(std::chrono::microseconds(300));
        Detail::RunParts(kParts, [&](unsigned part) { ++runs[(c * kRounds + r) * kParts + part]; });
      }
    });
  for (std::thread& t : callers) t.join();
  for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(1, runs[i].load()) << "part " << i;
}

// A call limited to three threads runs at most three parts at once, also when
// the pool holds more workers (started by an earlier call without a limit).
TEST(WorkerPool, ACallUsesNoMoreThreadsThanItAllows) {
  Detail::RunParts(8, [](unsigned) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
  std::atomic<int> running{0}, most{0};
  Detail::RunParts(
      12,
      [&](unsigned) {
        const int now = ++running;
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --running;
      },
      3);
  EXPECT_LE(most.load(), 3);
}

// A failing part reaches the caller (the first failing part in part order)
// after the other parts have ended, and the pool serves the next call.
TEST(WorkerPool, AFailingPartIsRethrownToTheCaller) {
  std::vector<std::atomic<int>> runs(6);
  try {
    Detail::RunParts(6, [&](unsigned part) {
      ++runs[part];
      if (part == 2 || part == 4) throw std::runtime_error("part " + std::to_string(part));
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("part 2", e.what());
  }
  for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(1, runs[i].load()) << "part " << i;
  std::atomic<int> after{0};
  Detail::RunParts(3, [&](unsigned) { ++after; });
  EXPECT_EQ(3, after.load());
}

// Threaded conversions started from several threads at once give the
// single-thread result each.
TEST(WorkerPool, ConcurrentThreadedConversionsMatchSingleThread) {
  const struct {
    PF source, destination;
    CPA algorithm;
  } cases[] = {{PF::BayerRG8, PF::BGR8, CPA::HQ_LINEAR},
               {PF::BayerGB8, PF::BGR8, CPA::EDGE_SENSING},
               {PF::YUV422_8_UYVY, PF::BGR8, CPA::DEFAULT},
               {PF::Mono12p, PF::Mono16, CPA::DEFAULT}};
  std::vector<ImagePtr> images;
  std::vector<Bytes> expected;
  for (const auto& c : cases) {
    ImagePtr image = Image::Create(64, 517, 0, 0, c.source);
    const Bytes noise = RandomBytes(image->GetImageSize(), 11);
    std::copy(noise.begin(), noise.end(), static_cast<uint8_t*>(image->GetData()));
    expected.push_back(PixelsOf(image->Convert(c.destination, c.algorithm)));
    images.push_back(image);
  }
  const ThreadsInForce threads(4);
  std::vector<Bytes> results(std::size(cases) * 2);
  std::vector<std::thread> callers;
  for (size_t i = 0; i < results.size(); ++i)
    callers.emplace_back([&, i] {
      const size_t c = i % std::size(cases);
      results[i] = PixelsOf(images[c]->Convert(cases[c].destination, cases[c].algorithm));
    });
  for (std::thread& t : callers) t.join();
  for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(expected[i % std::size(cases)], results[i]) << "caller " << i;
}
