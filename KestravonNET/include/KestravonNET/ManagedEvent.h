#pragma once
// The base of the event subscribers that cameras, interfaces and the system
// register: ManagedImageEvent, ManagedDeviceEvent and ManagedInterfaceEvent.
// Each subscriber owns a native redirector, which is what the native library
// registers and notifies; the redirector forwards every notification to its
// subscriber's hook.
//
// Subscribers live in std::shared_ptr (std::make_shared): a notification
// reaches a subscriber only while it is owned, never after Dispose or once
// its destruction has begun. Disposing a subscriber (or destroying it)
// removes its redirector from everything it was registered with, waiting for
// a notification in progress on another thread; a subscriber may also
// dispose itself from inside its hook. A disposed subscriber can no longer
// be registered (ObjectDisposedException naming its class).

#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Kestravon {
class Event;
}

namespace KestravonNET {

namespace Detail {
struct EventAccess;
}

class KESTRAVONNET_API ManagedEvent : public std::enable_shared_from_this<ManagedEvent> {
 public:
  virtual ~ManagedEvent();
  ManagedEvent(const ManagedEvent&) = delete;
  ManagedEvent& operator=(const ManagedEvent&) = delete;

  // The payload of the device event being delivered: its size (the low 32
  // bits) and a new copy of its bytes. 0 and null for other events, for a
  // disposed one and for an empty payload.
  uint32_t GetEventPayloadDataSize() const;
  std::optional<std::vector<uint8_t>> GetEventPayloadData() const;

 protected:
  // Only the subscriber classes make events; they set the native part.
  ManagedEvent();

 private:
  friend struct Detail::EventAccess;
  friend class ManagedImageEvent;
  friend class ManagedDeviceEvent;
  friend class ManagedInterfaceEvent;

  // Makes the redirector the subscriber owns (a failed allocation leaves
  // the subscriber without one), and destroys it: it leaves the native
  // registries first, which waits for a delivery on another thread, so no
  // delivery reads the fields while they change.
  void AttachRedirector(const std::function<std::unique_ptr<Kestravon::Event>()>& make);
  void ReleaseRedirector();

  std::unique_ptr<Kestravon::Event> m_pRedirector;
  // The native part of the redirector: what registration hands to the
  // native library. Null before the subscriber class sets it, after
  // disposal and when making the redirector failed.
  Kestravon::Event* m_pNativeEvent = nullptr;
};

}  // namespace KestravonNET
