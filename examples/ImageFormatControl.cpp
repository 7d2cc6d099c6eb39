// Sets the image format: pixel format, a centred region of interest within
// the increments the camera asks for, and horizontal binning; then checks
// one frame against the settings.

#include <KestravonNET/KestravonNET.h>

#include <iostream>

using namespace KestravonNET;

// The largest value <= wanted that the node accepts.
static int64_t Fit(const std::shared_ptr<GenApi::Integer>& node, int64_t wanted) {
  const int64_t inc = node->Increment() > 0 ? node->Increment() : 1;
  const int64_t value = std::min(wanted, node->Max());
  return std::max(node->Min(), node->Min() + (value - node->Min()) / inc * inc);
}

int main() {
  try {
    ManagedSystem system;
    CameraList cameras = system.GetCameras();
    const auto camera = cameras.at(0);
    camera->Init();
    camera->PixelFormat()->FromString("Mono16");
    camera->BinningHorizontal()->Value(2);
    camera->Width()->Value(Fit(camera->Width(), camera->WidthMax()->Value() / 2));
    camera->Height()->Value(Fit(camera->Height(), camera->HeightMax()->Value() / 2));
    camera->OffsetX()->Value(Fit(camera->OffsetX(), (camera->WidthMax()->Value() - camera->Width()->Value()) / 2));
    camera->OffsetY()->Value(Fit(camera->OffsetY(), (camera->HeightMax()->Value() - camera->Height()->Value()) / 2));

    camera->BeginAcquisition();
    const auto image = camera->GetNextImage(5000);
    std::cout << image->Width() << " x " << image->Height() << " " << image->PixelFormatName() << " at ("
              << image->OffsetX() << ", " << image->OffsetY() << ")\n";
    const bool matches = image->Width() == camera->Width()->Value() && image->PixelFormatName() == "Mono16";
    image->Release();
    camera->EndAcquisition();

    camera->OffsetX()->Value(0);
    camera->OffsetY()->Value(0);
    camera->BinningHorizontal()->Value(1);
    camera->DeInit();
    for (const auto& c : cameras) c->Dispose();
    return matches ? 0 : 2;
  } catch (const KestravonException& error) {
    std::cerr << error.Message() << '\n';
    return 2;
  }
}
