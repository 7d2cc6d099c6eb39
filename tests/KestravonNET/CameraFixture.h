#pragma once
// Shared by the camera, interface and event tests of the object layer: a
// system over the fake producer (frames and device events delivered by the
// test), a system over the virtual cameras, a recorder of log records, and
// waiting for what another thread delivers.

#include <Kestravon/Testing/FakeProducer.h>
#include <KestravonNET/KestravonNET.h>
#include <KestravonNET/ManagedLogger.h>

#include <gtest/gtest.h>

#include "ErrorCode.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace KestravonTest {

using namespace KestravonNET;

// Log records of the object layer and the native library, as (level, message).
class LogRecorder : public ManagedLoggingEvent {
 public:
  void OnLogEvent(std::shared_ptr<ManagedLoggingEventData> record) override {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.emplace_back(record->Level(), record->Message());
  }
  std::vector<std::pair<ManagedLoggingLevel, std::string>> Records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
  }
  // The messages at one level, in order.
  std::vector<std::string> At(ManagedLoggingLevel level) const {
    std::vector<std::string> messages;
    for (const auto& [l, m] : Records())
      if (l == level) messages.push_back(m);
    return messages;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<ManagedLoggingLevel, std::string>> records_;
};

// Lets a test wait, without a time limit, for what another thread delivers.
class Mailbox {
 public:
  void Post(const std::function<void()>& change) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      change();
    }
    changed_.notify_all();
  }
  void WaitUntil(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, done);
  }
  std::mutex& Mutex() { return mutex_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

// A system object over the fake producer with one interface of two devices
// ("if0-dev0", "if0-dev1"), and a log recorder registered with it.
class FakeCameraSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_->AddInterface("if0", 2);
    system_ = std::make_unique<ManagedSystem>();
    system_->RegisterLoggingEvent(log_);
  }
  void TearDown() override { ManagedLogger::Instance().UnregisterLoggingEvent(); }

  std::shared_ptr<IManagedCamera> Camera(size_t index) { return system_->GetCameras().at(index); }

  // Delivers a frame of width x 1 Mono8 pixels of one value to a device's running stream.
  bool Push(const std::string& deviceId, uint64_t frameId, uint8_t fill, uint32_t width = 16) {
    Kestravon::Producers::FrameInfo info;
    info.frameId = frameId;
    info.width = width;
    info.height = 1;
    info.pixelFormat = 0x01080001;  // Mono8
    return fake_->Core(deviceId)->PushFrame(std::vector<uint8_t>(width, fill), info);
  }

  Kestravon::Testing::ScopedEnv env_{"KESTRAVON_PRODUCERS", "fake"};
  std::shared_ptr<Kestravon::Testing::FakeProducerState> fake_ = Kestravon::Testing::InstallFakeProducer("fake");
  std::shared_ptr<LogRecorder> log_ = std::make_shared<LogRecorder>();
  std::unique_ptr<ManagedSystem> system_;
};

// A system object over the virtual cameras of one interface: a mono and a
// colour camera.
class VirtualCameraSystem : public ::testing::Test {
 protected:
  void SetUp() override { system_ = std::make_unique<ManagedSystem>(); }

  // A camera initialised with a small image at a rate the tests keep up with.
  std::shared_ptr<IManagedCamera> Open(size_t index) {
    std::shared_ptr<IManagedCamera> camera = system_->GetCameras().at(index);
    camera->Init();
    camera->Width()->Value(64);
    camera->Height()->Value(8);
    camera->ExposureTime()->Value(100.0);
    camera->AcquisitionFrameRateEnable()->Value(true);
    camera->AcquisitionFrameRate()->Value(500.0);
    camera->TLStream()->StreamBufferCountManual()->Value(500);
    return camera;
  }

  Kestravon::Testing::ScopedEnv producers_{"KESTRAVON_PRODUCERS", "virtual"};
  Kestravon::Testing::ScopedEnv cameras_{"KESTRAVON_VIRTUAL_CAMERAS", "mono,color"};
  std::unique_ptr<ManagedSystem> system_;
};

}  // namespace KestravonTest
