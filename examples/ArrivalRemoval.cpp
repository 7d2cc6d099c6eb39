// Watches cameras arrive and leave: a subscriber derived from
// ManagedInterfaceEvent, registered on every interface through the system.
// It waits until a camera has arrived and left again, or SECONDS have passed.
// Plug or unplug a camera while it waits; the virtual cameras do it on their
// own with a timed camera, for example
//   KESTRAVON_VIRTUAL_CAMERAS='mono,color@1s+2s' example_arrival_removal 5
// (the colour camera arrives a second after the start and leaves two
// seconds later).
//
// Usage: example_arrival_removal [SECONDS]   (default 1)

#include <KestravonNET/KestravonNET.h>

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <set>
#include <string>

using namespace KestravonNET;

// The notifications come on the library's thread; the main thread waits.
// Each line goes out in one write, so lines of the two threads do not mix.
class Watcher : public ManagedInterfaceEvent {
 public:
  // True when a camera arrived and left again within the time.
  bool WaitForArrivalAndRemoval(std::chrono::seconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, time, [&] { return cameLeft_; });
  }

 protected:
  void OnDeviceArrival(uint64_t serialNumber) override {
    std::cout << ("arrived: " + std::to_string(serialNumber) + "\n") << std::flush;
    std::lock_guard<std::mutex> lock(mutex_);
    arrived_.insert(serialNumber);
  }
  void OnDeviceRemoval(uint64_t serialNumber) override {
    std::cout << ("removed: " + std::to_string(serialNumber) + "\n") << std::flush;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      cameLeft_ = cameLeft_ || arrived_.count(serialNumber) > 0;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<uint64_t> arrived_;
  bool cameLeft_ = false;
};

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::stoi(argv[1]) : 1;
  try {
    ManagedSystem system;
    const auto watcher = std::make_shared<Watcher>();
    system.RegisterInterfaceEvent(watcher);
    std::cout << (std::to_string(system.GetCameras().size()) + " cameras now; watching for up to " +
                  std::to_string(seconds) + " s\n")
              << std::flush;
    const bool seen = watcher->WaitForArrivalAndRemoval(std::chrono::seconds(seconds));
    system.UnregisterInterfaceEvent(watcher);
    std::cout << (seen ? "a camera came and went; " : "") << system.GetCameras().size() << " cameras at the end"
              << std::endl;
    return 0;
  } catch (const KestravonException& error) {
    std::cerr << error.Message() << '\n';
    return 2;
  }
}
