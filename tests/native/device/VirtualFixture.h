#pragma once
// A system over the virtual producer alone, with helpers to set features by
// name and to acquire small frames at a rate the tests keep up with.

#include "CameraFixture.h"

#include <Kestravon/VirtualCameras.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Kestravon::Testing {

class VirtualSystem : public ::testing::Test {
 protected:
  // cameras: the value of KESTRAVON_VIRTUAL_CAMERAS for the system.
  void Start(const char* cameras) {
    system_ = nullptr;
    plan_.reset();
    plan_ = std::make_unique<ScopedEnv>("KESTRAVON_VIRTUAL_CAMERAS", cameras);
    system_ = System::GetInstance();
  }
  void SetUp() override {
    if (!system_) Start("mono,color,polarized");
  }

  CameraPtr CameraAt(uint32_t index) { return system_->GetCameras().GetByIndex(index); }

  // Opens a camera with a small image, a rate the tests keep up with and
  // buffers enough for any delay of theirs.
  CameraPtr Open(uint32_t index, int64_t width = 64, int64_t height = 8) {
    CameraPtr camera = CameraAt(index);
    camera->Init();
    GenApi::INodeMap& map = camera->GetNodeMap();
    NodeOf<GenApi::IInteger>(map, "Width").SetValue(width);
    NodeOf<GenApi::IInteger>(map, "Height").SetValue(height);
    NodeOf<GenApi::IFloat>(map, "ExposureTime").SetValue(100.0);
    NodeOf<GenApi::IFloat>(map, "AcquisitionFrameRate").SetValue(500.0);
    NodeOf<GenApi::IBoolean>(map, "AcquisitionFrameRateEnable").SetValue(true);
    NodeOf<GenApi::IInteger>(camera->GetTLStreamNodeMap(), "StreamBufferCountManual").SetValue(500);
    return camera;
  }

  // Waits until a condition holds, polling (false when it never does).
  static bool WaitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 20000; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  }
  // Triggered frames: TriggerMode On with TriggerSoftware.
  static void Trigger(GenApi::INodeMap& map, int times = 1) {
    for (int i = 0; i < times; ++i) NodeOf<GenApi::ICommand>(map, "TriggerSoftware").Execute();
  }

  static void Set(GenApi::INodeMap& map, const char* name, const char* value) {
    NodeOf<GenApi::IValue>(map, name).FromString(value);
  }
  static int64_t Int(GenApi::INodeMap& map, const char* name) { return NodeOf<GenApi::IInteger>(map, name).GetValue(); }

  std::unique_ptr<ScopedEnv> plan_;
  ScopedEnv env_{"KESTRAVON_PRODUCERS", "virtual"};
  SystemPtr system_;
};

}  // namespace Kestravon::Testing
