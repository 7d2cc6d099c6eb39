#pragma once
// A subscriber to a camera's GenICam device events. Applications derive from
// it, override OnDeviceEvent and register it with the camera's
// RegisterEvent, for every event or for the events of one name.

#include <Kestravon/GCString.h>
#include <KestravonNET/ManagedEvent.h>
#include <KestravonNET/Runtime/Delegate.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace KestravonNET {

class KESTRAVONNET_API ManagedDeviceEvent : public ManagedEvent, public Runtime::IDisposable {
 public:
  // What the native redirector calls with each event's name.
  using OnDeviceEventDelegate = Runtime::Delegate<void(Kestravon::GenICam::gcstring)>;

  ~ManagedDeviceEvent() override;

  // The event being delivered, meant to be read from within OnDeviceEvent:
  // its ID and name (0 and null once disposed), and its payload as
  // zero-terminated text (empty without a payload, null once disposed).
  uint64_t GetDeviceEventID() const;
  std::optional<std::string> GetDeviceEventName() const;
  std::optional<std::string> GetDeviceEventMessage() const;

  // Removes the redirector from every camera it is registered with and
  // destroys it; a second call does nothing.
  void Dispose() override;

 protected:
  ManagedDeviceEvent();

  // Called on the producer's thread with the name of every event (the
  // node map's Event<Name> node, or "EventID_0x<ID>" for an unnamed one). An
  // error escaping the hook is logged at error level and goes no further.
  virtual void OnDeviceEvent(std::string eventName);

 private:
  void CallOnDeviceEvent(Kestravon::GenICam::gcstring eventName);
};

}  // namespace KestravonNET
