// Receives the log records of the object layer and the camera library: a
// subscriber derived from ManagedLoggingEvent, registered with the system,
// which also sets the level (debug here) for both.

#include <KestravonNET/KestravonNET.h>

#include <atomic>
#include <iostream>

using namespace KestravonNET;

class Printer : public ManagedLoggingEvent {
 public:
  std::atomic<int> records{0};
  void OnLogEvent(std::shared_ptr<ManagedLoggingEventData> record) override {
    if (records++ < 5)
      std::cout << record->Logger() << " [" << static_cast<int>(record->Level()) << "] " << record->Message()
                << std::endl;
  }
};

int main() {
  try {
    ManagedSystem system;
    const auto printer = std::make_shared<Printer>();
    system.RegisterLoggingEvent(printer);
    system.SetLoggingEventPriorityLevel(ManagedLoggingLevel::LOG_LEVEL_DEBUG);
    // Enumeration logs at debug level.
    CameraList cameras = system.GetCameras();
    for (const auto& camera : cameras) camera->Dispose();
    system.UnregisterLoggingEvent(printer);
    std::cout << printer->records << " records\n";
    return printer->records > 0 ? 0 : 2;
  } catch (const KestravonException& error) {
    std::cerr << error.Message() << '\n';
    return 2;
  }
}
