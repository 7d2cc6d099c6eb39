/*
 * Drives a simulated camera through the public API on behalf of the fixtures. SetUp checks the
 * loopback rule and then takes the system, which CameraOf searches for the simulator's device ID.
 * A test can then set the camera up with Configure and, once it streams, count its frames with
 * ExpectSoundFrames.
 */
#include "Simulator.h"

#include <Kestravon/Image.h>

#include <stdexcept>

namespace Kestravon::Testing {

void ExpectSoundFrames(CameraBase& camera, int count, uint64_t* last) {
  uint64_t previous = 0;
  int sound = 0;
  for (int taken = 0; sound < count; ++taken) {
    // Allows as many incomplete images as sound ones: with a count of 10 the check fails before a
    // 21st image is taken. The assertion returns with no image held.
    ASSERT_LT(taken, 2 * count) << "too few sound frames of " << camera.GetUniqueID();
    ImagePtr image = camera.GetNextImage(5000);
    if (image->IsIncomplete()) {
      EXPECT_NE(ImageStatus::IMAGE_NO_ERROR, image->GetImageStatus());
    } else {
      if (sound++ > 0) {
        EXPECT_NE(previous, image->GetFrameID());
      }
      previous = image->GetFrameID();
    }
    if (last) *last = image->GetFrameID();
    image->Release();
  }
}

void AravisSystem::SetUp() {
  std::string why;
  // GTEST_FAIL returns from SetUp, so the system is never requested outside the loopback
  // namespace.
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
