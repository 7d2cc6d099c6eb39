// Acquires frames from the first camera in the plain loop every application
// starts from: initialise, set the image size through the typed features,
// begin acquisition, pull and release each frame, end.
//
// Usage: example_acquisition [FRAMES [WIDTH HEIGHT]]

#include <KestravonNET/KestravonNET.h>

#include <chrono>
#include <iostream>
#include <string>

using namespace KestravonNET;

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::stoi(argv[1]) : 10;
  try {
    ManagedSystem system;
    CameraList cameras = system.GetCameras();
    if (cameras.empty()) {
      std::cerr << "no camera\n";
      return 2;
    }
    const std::shared_ptr<IManagedCamera> camera = cameras.front();
    camera->Init();
    if (argc > 3) {
      camera->Width()->Value(std::stoll(argv[2]));
      camera->Height()->Value(std::stoll(argv[3]));
    }
    camera->AcquisitionMode()->FromString("Continuous");

    camera->BeginAcquisition();
    const auto start = std::chrono::steady_clock::now();
    int incomplete = 0;
    for (int i = 0; i < frames; ++i) {
      const std::shared_ptr<IManagedImage> image = camera->GetNextImage(5000);
      if (image->IsIncomplete()) ++incomplete;
      image->Release();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    camera->EndAcquisition();
    std::cout << frames << " frames (" << incomplete << " incomplete) in " << seconds << " s\n";

    camera->DeInit();
    for (const auto& c : cameras) c->Dispose();
    return incomplete == 0 ? 0 : 2;
  } catch (const KestravonException& error) {
    std::cerr << error.Message() << '\n';
    return 2;
  }
}
