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

uint64_t DeviceEvent::GetDeviceEventId() const { return eventId_; }
GenICam::gcstring DeviceEvent::GetDeviceEventName() const { return eventName_; }
uint64_t DeviceEvent::GetEventPayloadDataSize() const { return payload_.size(); }
const uint8_t* DeviceEvent::GetEventPayloadData() const { return payload_.empty() ? nullptr : payload_.data(); }

void DeviceEvent::SetEventData(uint64_t eventId, GenICam::gcstring eventName, std::vector<uint8_t> payload) {
  eventId_ = eventId;
  eventName_ = std::move(eventName);
  payload_ = std::move(payload);
}

}  // namespace Kestravon
