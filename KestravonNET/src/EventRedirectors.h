#pragma once
// The native events behind the event subscribers. The native library
// registers and notifies a redirector; the redirector calls its subscriber's
// dispatch with the notification's argument.
//
// A notification is the delivery boundary: an error escaping the dispatch
// (the subscriber's hook, or making the image or text it receives) is logged
// at error level and goes no further. After the dispatch the redirector
// touches only locals, because the subscriber may have disposed of it, or
// dropped its last reference, from inside its hook. Each redirector leaves
// every native registry first when it is destroyed, which waits for a
// notification in progress on another thread.

#include <Kestravon/Event.h>
#include <KestravonNET/ManagedDeviceEvent.h>
#include <KestravonNET/ManagedImageEvent.h>
#include <KestravonNET/ManagedInterfaceEvent.h>

namespace KestravonNET::Detail {

class ImageEventRedirector : public Kestravon::ImageEvent {
 public:
  explicit ImageEventRedirector(ManagedImageEvent::OnImageEventDelegate callback);
  ~ImageEventRedirector() override;
  // Calls the dispatch with a copy of the handle.
  void OnImageEvent(Kestravon::ImagePtr image) override;

 private:
  ManagedImageEvent::OnImageEventDelegate m_callback;
};

class DeviceEventRedirector : public Kestravon::DeviceEvent {
 public:
  explicit DeviceEventRedirector(ManagedDeviceEvent::OnDeviceEventDelegate callback);
  ~DeviceEventRedirector() override;
  // Calls the dispatch with a copy of the name.
  void OnDeviceEvent(Kestravon::GenICam::gcstring eventName) override;

 private:
  ManagedDeviceEvent::OnDeviceEventDelegate m_callback;
};

class InterfaceEventRedirector : public Kestravon::InterfaceEvent {
 public:
  InterfaceEventRedirector(ManagedInterfaceEvent::OnDeviceArrivalDelegate arrival,
                           ManagedInterfaceEvent::OnDeviceRemovalDelegate removal);
  ~InterfaceEventRedirector() override;
  void OnDeviceArrival(uint64_t serialNumber) override;
  void OnDeviceRemoval(uint64_t serialNumber) override;

 private:
  ManagedInterfaceEvent::OnDeviceArrivalDelegate m_arrivalCallback;
  ManagedInterfaceEvent::OnDeviceRemovalDelegate m_removalCallback;
};

}  // namespace KestravonNET::Detail
