// Converts a colour camera's Bayer frame to BGR8 with a chosen demosaicing
// algorithm and saves it as PNG and JPEG with their option records, then
// saves the raw frame by its file name's extension.
//
// Usage: example_convert_and_save [FOLDER]   (default: the current folder)

#include <KestravonNET/KestravonNET.h>

#include <iostream>
#include <string>

using namespace KestravonNET;

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? std::string(argv[1]) + "/" : "";
  try {
    ManagedSystem system;
    CameraList cameras = system.GetCameras();
    // The colour camera: the one whose PixelColorFilter is not None.
    std::shared_ptr<IManagedCamera> camera;
    for (const auto& candidate : cameras) {
      candidate->Init();
      if (candidate->PixelColorFilter() != nullptr && candidate->PixelColorFilter()->ToString() != "None") {
        camera = candidate;
        break;
      }
      candidate->DeInit();
    }
    if (camera == nullptr) {
      std::cerr << "no colour camera\n";
      return 2;
    }
    camera->Width()->Value(640);
    camera->Height()->Value(480);

    camera->BeginAcquisition();
    const auto raw = camera->GetNextImage(5000);
    const auto bgr = raw->Convert(PixelFormatEnums::BGR8, ColorProcessingAlgorithm::HQ_LINEAR);
    raw->Save(folder + "frame.raw");
    raw->Release();
    camera->EndAcquisition();

    auto png = std::make_shared<PngOption>();
    png->compressionLevel(9);
    bgr->Save(folder + "colour.png", png);
    auto jpeg = std::make_shared<JpegOption>();
    jpeg->quality(90);
    bgr->Save(folder + "colour.jpg", jpeg);
    std::cout << "saved " << bgr->Width() << " x " << bgr->Height() << " " << bgr->PixelFormatName()
              << " as colour.png and colour.jpg, the raw frame as frame.raw\n";

    camera->DeInit();
    for (const auto& c : cameras) c->Dispose();
    return 0;
  } catch (const KestravonException& error) {
    std::cerr << error.Message() << '\n';
    return 2;
  }
}
