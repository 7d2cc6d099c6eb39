#pragma once
// Callback objects that applications register with the system, interfaces and
// cameras. An event deregisters itself from everything it is registered with
// when it is destroyed, so the library never reaches a destroyed event.

#include <Kestravon/BasePtr.h>
#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravon {

namespace Detail {
class EventRegistry;
struct EventLinks;
}  // namespace Detail

// Common base of every event class; the register and unregister operations take it.
class KESTRAVON_API Event {
 public:
  Event();
  virtual ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Removes this event from every system, interface and camera it is
  // registered with. A derived class whose notification must not run during
  // its own destruction calls this first in its destructor; the base
  // destructor calls it again.
  void UnregisterFromAll();

 private:
  friend class Detail::EventRegistry;
  std::shared_ptr<Detail::EventLinks> links_;
};

// Log records of the native library.
class KESTRAVON_API LoggingEvent : public virtual Event {
 public:
  virtual void OnLogEvent(LoggingEventDataPtr loggingEventDataPtr) = 0;
};

// New images of a camera's stream.
class KESTRAVON_API ImageEvent : public virtual Event {
 public:
  virtual void OnImageEvent(ImagePtr image) = 0;
};

// GenICam device events of a camera. The queries describe the notification
// being delivered and are meant to be called from within OnDeviceEvent.
class KESTRAVON_API DeviceEvent : public virtual Event {
 public:
  virtual void OnDeviceEvent(GenICam::gcstring eventName) = 0;

  uint64_t GetDeviceEventId() const;
  GenICam::gcstring GetDeviceEventName() const;
  uint64_t GetEventPayloadDataSize() const;
  const uint8_t* GetEventPayloadData() const;

  // Sets what the queries report; called by the library before OnDeviceEvent.
  void SetEventData(uint64_t eventId, GenICam::gcstring eventName, std::vector<uint8_t> payload);

 private:
  uint64_t eventId_ = 0;
  GenICam::gcstring eventName_;
  std::vector<uint8_t> payload_;
};

// A camera appearing on an interface.
class KESTRAVON_API IArrivalEvent : public virtual Event {
 public:
  virtual void OnDeviceArrival(uint64_t serialNumber) = 0;
};

// A camera leaving an interface.
class KESTRAVON_API IRemovalEvent : public virtual Event {
 public:
  virtual void OnDeviceRemoval(uint64_t serialNumber) = 0;
};

// Arrival and removal together.
class KESTRAVON_API InterfaceEvent : public IArrivalEvent, public IRemovalEvent {};

}  // namespace Kestravon
