// Reads the chunk data that travels with each frame: chunk mode on, the
// chunks chosen with ChunkSelector and ChunkEnable, the values read from the
// image's ChunkData view.

#include <KestravonNET/KestravonNET.h>

#include <iostream>

using namespace KestravonNET;

int main() {
  try {
    ManagedSystem system;
    CameraList cameras = system.GetCameras();
    const auto camera = cameras.at(0);
    camera->Init();
    camera->ChunkModeActive()->Value(true);
    for (const char* chunk : {"FrameID", "Timestamp", "ExposureTime"}) {
      camera->ChunkSelector()->FromString(chunk);
      camera->ChunkEnable()->Value(true);
    }

    camera->BeginAcquisition();
    for (int i = 0; i < 3; ++i) {
      const auto image = camera->GetNextImage(5000);
      const auto chunks = image->ChunkData();
      std::cout << "frame " << chunks->FrameID() << ", time stamp " << chunks->Timestamp() << ", exposure "
                << chunks->ExposureTime() << " us\n";
      image->Release();
    }
    camera->EndAcquisition();
    camera->ChunkModeActive()->Value(false);
    camera->DeInit();
    for (const auto& c : cameras) c->Dispose();
    return 0;
  } catch (const KestravonException& error) {
    std::cerr << error.Message() << '\n';
    return 2;
  }
}
