// Triggers every camera of the system at once with an action command: each
// camera answers device key, group key and group mask, and takes a frame
// when a command with those keys arrives.

#include <KestravonNET/KestravonNET.h>

#include <iostream>

using namespace KestravonNET;

constexpr uint32_t kDeviceKey = 0x1234, kGroupKey = 1, kGroupMask = 1;

int main() {
  try {
    ManagedSystem system;
    CameraList cameras = system.GetCameras();
    for (const auto& camera : cameras) {
      camera->Init();
      camera->ActionSelector()->Value(0);
      camera->ActionDeviceKey()->Value(kDeviceKey);
      camera->ActionGroupKey()->Value(kGroupKey);
      camera->ActionGroupMask()->Value(kGroupMask);
      camera->TriggerSelector()->FromString("FrameStart");
      camera->TriggerSource()->FromString("Action0");
      camera->TriggerMode()->FromString("On");
      camera->BeginAcquisition();
    }

    const ActionCommandResultList answers = system.SendActionCommand(kDeviceKey, kGroupKey, kGroupMask);
    std::cout << answers.size() << " devices answered the action command\n";
    for (const auto& camera : cameras) {
      const auto image = camera->GetNextImage(5000);
      std::cout << "frame " << image->FrameID() << " from " << camera->DeviceSerialNumber()->Value() << '\n';
      image->Release();
      camera->EndAcquisition();
      camera->TriggerMode()->FromString("Off");
      camera->DeInit();
      camera->Dispose();
    }
    return 0;
  } catch (const KestravonException& error) {
    std::cerr << error.Message() << '\n';
    return 2;
  }
}
