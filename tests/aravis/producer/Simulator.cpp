#include "Simulator.h"

#include <stdexcept>

namespace Kestravon::Testing {

void AravisSystem::SetUp() {
  std::string why;
  if (!LoopbackOnly(why)) GTEST_FAIL() << why;
  system_ = System::GetInstance();
}

void AravisSystem::TearDown() { system_ = nullptr; }

CameraPtr AravisSystem::CameraOf(const Simulator& simulator) {
  for (int round = 0; round < 5; ++round) {
    CameraList cameras = system_->GetCameras(true, true);
    for (uint32_t i = 0; i < cameras.GetSize(); ++i)
      if (cameras[i]->GetTLDeviceNodeMap().GetNode("DeviceID") &&
          NodeOf<GenApi::IString>(cameras[i]->GetTLDeviceNodeMap(), "DeviceID").GetValue() == simulator.DeviceId())
        return cameras[i];
  }
  throw std::runtime_error("discovery never found " + simulator.DeviceId());
}

void AravisSystem::Configure(CameraBase& camera, int64_t width, int64_t height, const char* format, double rate) {
  GenApi::INodeMap& map = camera.GetNodeMap();
  NodeOf<GenApi::IInteger>(map, "Width").SetValue(width);
  NodeOf<GenApi::IInteger>(map, "Height").SetValue(height);
  NodeOf<GenApi::IEnumeration>(map, "PixelFormat").FromString(format);
  NodeOf<GenApi::IFloat>(map, "AcquisitionFrameRate").SetValue(rate);
  NodeOf<GenApi::IInteger>(camera.GetTLStreamNodeMap(), "StreamBufferCountManual").SetValue(200);
}

}  // namespace Kestravon::Testing
