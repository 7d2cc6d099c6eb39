// Receives the camera's ExposureEnd device events while it streams: a
// subscriber derived from ManagedDeviceEvent, registered for that event's
// name. The hook runs on the library's thread; it only counts.

#include <KestravonNET/KestravonNET.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

using namespace KestravonNET;

class ExposureEnds : public ManagedDeviceEvent {
 public:
  std::atomic<int> count{0};

 protected:
  void OnDeviceEvent(std::string eventName) override {
    if (count++ == 0) std::cout << "first event: " << eventName << " (ID " << GetDeviceEventID() << ")\n";
  }
};

int main() {
  try {
    ManagedSystem system;
    CameraList cameras = system.GetCameras();
    const auto camera = cameras.at(0);
    camera->Init();
    camera->EventSelector()->FromString("ExposureEnd");
    camera->EventNotification()->FromString("On");
    const auto events = std::make_shared<ExposureEnds>();
    camera->RegisterEvent(events, "EventExposureEnd");

    camera->BeginAcquisition();
    for (int i = 0; i < 5; ++i) camera->GetNextImage(5000)->Release();
    camera->EndAcquisition();
    // Events travel on their own thread; give the last ones a moment.
    for (int wait = 0; wait < 50 && events->count < 5; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    camera->UnregisterEvent(events);
    std::cout << events->count << " ExposureEnd events for 5 frames\n";

    camera->EventNotification()->FromString("Off");
    camera->DeInit();
    for (const auto& c : cameras) c->Dispose();
    return events->count > 0 ? 0 : 2;
  } catch (const KestravonException& error) {
    std::cerr << error.Message() << '\n';
    return 2;
  }
}
