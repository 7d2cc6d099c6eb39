#pragma once
// A system over the fake producer with one interface of two devices, and
// small helpers for the camera tests.

#include <Kestravon/Camera.h>
#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/GenApi.h>
#include <Kestravon/Image.h>
#include <Kestravon/Interface.h>
#include <Kestravon/System.h>
#include <Kestravon/Testing/FakeProducer.h>

#include "ErrorCode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Kestravon::Testing {

template <class T>
T& NodeOf(GenApi::INodeMap& map, const char* name) {
  T* node = dynamic_cast<T*>(map.GetNode(name));
  if (!node) throw std::runtime_error(std::string("no node ") + name);
  return *node;
}

class FakeCameras : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_->AddInterface("if0", 2);
    system_ = System::GetInstance();
    iface_ = system_->GetInterfaces().GetByIndex(0);
    camera_ = iface_->GetCameras().GetByIndex(0);
    core_ = fake_->Core("if0-dev0");
  }

  // Delivers a frame of width x 1 Mono8 pixels (all of value fill).
  bool Push(uint64_t frameId, uint8_t fill = 0, uint32_t width = 16) {
    Producers::FrameInfo info;
    info.frameId = frameId;
    info.width = width;
    info.height = 1;
    info.pixelFormat = 0x01080001;  // Mono8
    return core_->PushFrame(std::vector<uint8_t>(width, fill), info);
  }

  ScopedEnv env_{"KESTRAVON_PRODUCERS", "fake"};
  std::shared_ptr<FakeProducerState> fake_ = InstallFakeProducer("fake");
  SystemPtr system_;
  InterfacePtr iface_;
  CameraPtr camera_;
  std::shared_ptr<FakeDeviceCore> core_;
};

}  // namespace Kestravon::Testing
