// The system object's enumeration locks, seen through the enumeration's own
// log lines, which are logged while the interface-list lock is held.

#include "CameraFixture.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace KestravonTest;

namespace {

constexpr const char* kEntering = "Entering GetInterfaces()";
constexpr const char* kLeaving = "Leaving GetInterfaces()";

// Keeps the enumeration's log lines in the order they were logged, and runs
// a step once, from within the first "Entering" line it sees.
class EnumerationLines : public ManagedLoggingEvent {
 public:
  void OnLogEvent(std::shared_ptr<ManagedLoggingEventData> record) override {
    const std::string message = record->Message();
    if (message != kEntering && message != kLeaving) return;
    std::function<void()> step;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(message);
      if (message == kEntering) step = std::exchange(onEntering_, nullptr);
    }
    if (step) step();
  }
  void OnFirstEntering(std::function<void()> step) {
    std::lock_guard<std::mutex> lock(mutex_);
    onEntering_ = std::move(step);
  }
  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::function<void()> onEntering_;
};

class EnumerationLocks : public FakeCameraSystem {
 protected:
  void SetUp() override {
    FakeCameraSystem::SetUp();
    system_->RegisterLoggingEvent(lines_);
  }

  std::shared_ptr<EnumerationLines> lines_ = std::make_shared<EnumerationLines>();
};

}  // namespace

TEST_F(EnumerationLocks, TheThreadHoldingBothLocksMayEnumerateAgain) {
  size_t nestedCameras = 0;
  size_t nestedInterfaces = 0;
  // Runs inside GetCameras' GetInterfaces, with both locks held by this thread.
  lines_->OnFirstEntering([&] {
    nestedCameras = system_->GetCameras().size();
    nestedInterfaces = system_->GetInterfaces(false).size();
  });
  EXPECT_EQ(2u, system_->GetCameras().size());
  EXPECT_EQ(2u, nestedCameras);
  EXPECT_EQ(1u, nestedInterfaces);
  EXPECT_EQ((std::vector<std::string>{kEntering, kEntering, kLeaving, kEntering, kLeaving, kLeaving}), lines_->Lines());
}

TEST_F(EnumerationLocks, EnumerationsOfOneSystemFromSeveralThreadsNeverOverlap) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        if ((t + round) % 2 == 0)
          system_->GetInterfaces();
        else
          system_->GetCameras();
      }
    });
  for (auto& thread : threads) thread.join();

  const std::vector<std::string> lines = lines_->Lines();
  ASSERT_EQ(2u * kThreads * kRounds, lines.size());
  for (size_t i = 0; i < lines.size(); ++i)
    ASSERT_EQ(i % 2 == 0 ? kEntering : kLeaving, lines[i]) << "line " << i << ": one enumeration entered another's";
}
