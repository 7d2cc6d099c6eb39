#pragma once
// A subscriber to cameras arriving on and leaving transport-layer
// interfaces. Applications derive from it, override OnDeviceArrival and
// OnDeviceRemoval and register it with an interface, or with every current
// interface through the system's RegisterInterfaceEvent.

#include <KestravonNET/ManagedEvent.h>
#include <KestravonNET/Runtime/Delegate.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <cstdint>
#include <memory>

namespace KestravonNET {

class KESTRAVONNET_API ManagedInterfaceEvent : public ManagedEvent, public Runtime::IDisposable {
 public:
  // What the native redirector calls with a camera's serial number.
  using OnDeviceArrivalDelegate = Runtime::Delegate<void(uint64_t)>;
  using OnDeviceRemovalDelegate = Runtime::Delegate<void(uint64_t)>;

  ~ManagedInterfaceEvent() override;

  // Removes the redirector from every interface it is registered with and
  // destroys it; a second call does nothing.
  void Dispose() override;

 protected:
  ManagedInterfaceEvent();

  // Called on the producer's thread with the serial number of the camera
  // that arrived or left. An error escaping a hook is logged at error level
  // and goes no further.
  virtual void OnDeviceArrival(uint64_t serialNumber);
  virtual void OnDeviceRemoval(uint64_t serialNumber);

 private:
  void CallOnDeviceArrival(uint64_t serialNumber);
  void CallOnDeviceRemoval(uint64_t serialNumber);
};

}  // namespace KestravonNET
