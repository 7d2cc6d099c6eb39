#include <Kestravon/Event.h>

#include "device/EventRegistry.h"

namespace Kestravon {

Event::Event() : links_(std::make_shared<Detail::EventLinks>()) {}

Event::~Event() { UnregisterFromAll(); }

void Event::UnregisterFromAll() {
  std::vector<std::weak_ptr<Detail::RegistryCore>> registries;
  {
    std::lock_guard<std::mutex> lock(links_->mutex);
    registries.swap(links_->registries);
  }
  // Each registry's lock is taken alone, so a dispatch running on another
  // thread finishes before this event leaves the registry.
  for (auto& weak : registries)
    if (auto core = weak.lock()) Detail::EventRegistry::RemoveFromCore(*core, *this);
}

namespace {

// The notifications being delivered on this thread, innermost first: a hook
// may cause another notification on its own thread.
struct DeliveryScope {
  const DeviceEvent* event;
  Detail::DeviceEventRecord* record;
  DeliveryScope* outer;
};
thread_local DeliveryScope* innermostDelivery = nullptr;

}  // namespace

const Detail::DeviceEventRecord* DeviceEvent::Delivering() const {
  for (DeliveryScope* scope = innermostDelivery; scope; scope = scope->outer)
    if (scope->event == this) return scope->record;
  return nullptr;
}

uint64_t DeviceEvent::GetDeviceEventId() const {
  if (const auto* record = Delivering()) return record->eventId;
  std::lock_guard<std::mutex> lock(lastMutex_);
  return last_.eventId;
}

GenICam::gcstring DeviceEvent::GetDeviceEventName() const {
  if (const auto* record = Delivering()) return record->eventName;
  std::lock_guard<std::mutex> lock(lastMutex_);
  return last_.eventName;
}

uint64_t DeviceEvent::GetEventPayloadDataSize() const {
  if (const auto* record = Delivering()) return record->payload.size();
  std::lock_guard<std::mutex> lock(lastMutex_);
  return last_.payload.size();
}

const uint8_t* DeviceEvent::GetEventPayloadData() const {
  const Detail::DeviceEventRecord* record = Delivering();
  std::unique_lock<std::mutex> lock(lastMutex_, std::defer_lock);
  if (!record) {
    lock.lock();
    record = &last_;
  }
  return record->payload.empty() ? nullptr : record->payload.data();
}

void DeviceEvent::SetEventData(uint64_t eventId, GenICam::gcstring eventName, std::vector<uint8_t> payload) {
  Detail::DeviceEventRecord fresh{eventId, std::move(eventName), std::move(payload)};
  for (DeliveryScope* scope = innermostDelivery; scope; scope = scope->outer)
    if (scope->event == this) {
      *scope->record = std::move(fresh);
      return;
    }
  std::lock_guard<std::mutex> lock(lastMutex_);
  last_ = std::move(fresh);
}

namespace Detail {

void DeviceEventDelivery::Deliver(DeviceEvent& event, DeviceEventRecord record) {
  {
    std::lock_guard<std::mutex> lock(event.lastMutex_);
    event.last_ = record;
  }
  DeliveryScope scope{&event, &record, innermostDelivery};
  innermostDelivery = &scope;
  // Only the thread's own list is touched afterwards: the hook may destroy the event.
  struct Leave {
    DeliveryScope& scope;
    ~Leave() { innermostDelivery = scope.outer; }
  } leave{scope};
  event.OnDeviceEvent(record.eventName);
}

}  // namespace Detail

}  // namespace Kestravon
