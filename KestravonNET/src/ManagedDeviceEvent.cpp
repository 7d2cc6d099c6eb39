/*
 * Delivers native device events to a handler that does nothing by default, and reads the event's
 * details from the native side. The constructor installs a redirector whose callback leads through
 * CallOnDeviceEvent to OnDeviceEvent. Dispose removes it, after which deliveries are ignored and
 * the getters return their fallback values.
 */
#include <KestravonNET/ManagedDeviceEvent.h>
#include <KestravonNET/StringTools.h>

#include "EventRedirectors.h"

#include <algorithm>

namespace KestravonNET {

ManagedDeviceEvent::ManagedDeviceEvent() {
  // The owner is looked up at each delivery, as for image events.
  OnDeviceEventDelegate dispatch([this](Kestravon::GenICam::gcstring eventName) {
    // The locked pointer also keeps the subscriber alive until the handler returns.
    if (const std::shared_ptr<ManagedEvent> self = weak_from_this().lock()) CallOnDeviceEvent(std::move(eventName));
  });
  AttachRedirector([&] { return std::make_unique<Detail::DeviceEventRedirector>(std::move(dispatch)); });
}

ManagedDeviceEvent::~ManagedDeviceEvent() { Dispose(); }

void ManagedDeviceEvent::Dispose() { ReleaseRedirector(); }

uint64_t ManagedDeviceEvent::GetDeviceEventID() const {
  // A disposed event casts to null as well, so it gives 0.
  const auto* device = dynamic_cast<const Kestravon::DeviceEvent*>(m_pNativeEvent);
  return device ? device->GetDeviceEventId() : 0;
}

std::optional<std::string> ManagedDeviceEvent::GetDeviceEventName() const {
  const auto* device = dynamic_cast<const Kestravon::DeviceEvent*>(m_pNativeEvent);
  if (!device) return std::nullopt;
  return ToManaged(device->GetDeviceEventName());
}

std::optional<std::string> ManagedDeviceEvent::GetDeviceEventMessage() const {
  if (!m_pNativeEvent) return std::nullopt;
  // The text ends at the first zero byte or at the end of the payload.
  const auto* device = dynamic_cast<const Kestravon::DeviceEvent*>(m_pNativeEvent);
  const char* bytes = device ? reinterpret_cast<const char*>(device->GetEventPayloadData()) : nullptr;
  // A live event without payload bytes yields an empty text, while a disposed one yields no value.
  if (bytes == nullptr) return std::string();
  const size_t size = static_cast<size_t>(device->GetEventPayloadDataSize());
  // The size bounds the search: bytes 'O', 'K', 0, 7 give length 2, and four nonzero bytes give 4.
  const size_t length = static_cast<size_t>(std::find(bytes, bytes + size, '\0') - bytes);
  return ToManaged(std::string(bytes, length).c_str());
}

void ManagedDeviceEvent::OnDeviceEvent(std::string /*eventName*/) {}

void ManagedDeviceEvent::CallOnDeviceEvent(Kestravon::GenICam::gcstring eventName) {
  if (!m_pNativeEvent) return;
  OnDeviceEvent(ToManaged(eventName.c_str()));
}

}  // namespace KestravonNET
