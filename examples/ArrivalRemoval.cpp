// Watches cameras arrive and leave: a subscriber derived from
// ManagedInterfaceEvent, registered on every interface through the system.
// Plug or unplug a camera while it waits.
//
// Usage: example_arrival_removal [SECONDS]   (default 1)

#include <KestravonNET/KestravonNET.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

using namespace KestravonNET;

class Watcher : public ManagedInterfaceEvent {
 protected:
  void OnDeviceArrival(uint64_t serialNumber) override { std::cout << "arrived: " << serialNumber << std::endl; }
  void OnDeviceRemoval(uint64_t serialNumber) override { std::cout << "removed: " << serialNumber << std::endl; }
};

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::stoi(argv[1]) : 1;
  try {
    ManagedSystem system;
    const auto watcher = std::make_shared<Watcher>();
    system.RegisterInterfaceEvent(watcher);
    std::cout << system.GetCameras().size() << " cameras now; watching for " << seconds << " s" << std::endl;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    system.UnregisterInterfaceEvent(watcher);
    std::cout << system.GetCameras().size() << " cameras at the end" << std::endl;
    return 0;
  } catch (const KestravonException& error) {
    std::cerr << error.Message() << '\n';
    return 2;
  }
}
