#pragma once
// Callback objects that applications register with the system, interfaces and
// cameras. An event deregisters itself from everything it is registered with
// when it is destroyed, so the library never reaches a destroyed event.

#include <Kestravon/BasePtr.h>
#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Kestravon {

namespace Detail {
class EventRegistry;
class DeviceEventDelivery;
struct EventLinks;

// What the queries of a device event report.
struct DeviceEventRecord {
  uint64_t eventId = 0;
  GenICam::gcstring eventName;
  std::vector<uint8_t> payload;
};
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
//
// One event may be registered with several cameras, whose notifications can
// arrive on different threads at once. Each notification's data belongs to
// the thread delivering it: the queries made inside OnDeviceEvent report
// that notification whole, whatever another camera delivers meanwhile.
// Outside a notification they report the most recent one (or what
// SetEventData set); the payload pointer then stays valid until the next
// notification reaches this event.
class KESTRAVON_API DeviceEvent : public virtual Event {
 public:
  virtual void OnDeviceEvent(GenICam::gcstring eventName) = 0;

  uint64_t GetDeviceEventId() const;
  GenICam::gcstring GetDeviceEventName() const;
  uint64_t GetEventPayloadDataSize() const;
  const uint8_t* GetEventPayloadData() const;

  // Sets what the queries report: inside a notification of this event, for
  // the rest of that notification; elsewhere, outside notifications.
  void SetEventData(uint64_t eventId, GenICam::gcstring eventName, std::vector<uint8_t> payload);

 private:
  friend class Detail::DeviceEventDelivery;
  const Detail::DeviceEventRecord* Delivering() const;

  mutable std::mutex lastMutex_;  // guards last_; held only to copy it, never while calling out
  Detail::DeviceEventRecord last_;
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
