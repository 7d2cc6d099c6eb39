// Takes one frame per software trigger: FrameStart triggered by Software,
// TriggerSoftware executed before each wait.

#include <KestravonNET/KestravonNET.h>

#include <iostream>

using namespace KestravonNET;

int main() {
  try {
    ManagedSystem system;
    CameraList cameras = system.GetCameras();
    const auto camera = cameras.at(0);
    camera->Init();
    camera->TriggerMode()->FromString("Off");  // the source is chosen with the trigger off
    camera->TriggerSelector()->FromString("FrameStart");
    camera->TriggerSource()->FromString("Software");
    camera->TriggerMode()->FromString("On");

    camera->BeginAcquisition();
    for (int i = 0; i < 3; ++i) {
      camera->TriggerSoftware()->Execute();
      const auto image = camera->GetNextImage(5000);
      std::cout << "triggered frame " << image->FrameID() << '\n';
      image->Release();
    }
    camera->EndAcquisition();
    camera->TriggerMode()->FromString("Off");
    camera->DeInit();
    for (const auto& c : cameras) c->Dispose();
    return 0;
  } catch (const KestravonException& error) {
    std::cerr << error.Message() << '\n';
    return 2;
  }
}
