/*
 * Holds what the subscriber classes share: the native redirector, its attachment and release, and
 * the checks made before it is handed to native code. AttachRedirector sets an owning pointer and
 * a plain pointer to the same object, and ReleaseRedirector clears both. A null m_pNativeEvent
 * therefore marks a subscriber that is disposed or never got a redirector, and the accessors
 * decide by it.
 */
#include <KestravonNET/ManagedDeviceEvent.h>
#include <KestravonNET/ManagedEvent.h>
#include <KestravonNET/ManagedImageEvent.h>
#include <KestravonNET/ManagedInterfaceEvent.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include "EventAccess.h"

#include <new>

namespace KestravonNET {

namespace {

const Kestravon::DeviceEvent* AsDeviceEvent(const Kestravon::Event* event) {
  return dynamic_cast<const Kestravon::DeviceEvent*>(event);
}

// Tries the derived classes first, since the base name fits every event; the result names the
// object in disposal errors.
const char* FullTypeName(const ManagedEvent& event) {
  if (dynamic_cast<const ManagedImageEvent*>(&event)) return "KestravonNET.ManagedImageEvent";
  if (dynamic_cast<const ManagedDeviceEvent*>(&event)) return "KestravonNET.ManagedDeviceEvent";
  if (dynamic_cast<const ManagedInterfaceEvent*>(&event)) return "KestravonNET.ManagedInterfaceEvent";
  return "KestravonNET.ManagedEvent";
}

}  // namespace

ManagedEvent::ManagedEvent() = default;

ManagedEvent::~ManagedEvent() { ReleaseRedirector(); }

void ManagedEvent::AttachRedirector(const std::function<std::unique_ptr<Kestravon::Event>()>& make) {
  try {
    m_pRedirector = make();
    m_pNativeEvent = m_pRedirector.get();
  } catch (const std::bad_alloc&) {
    // Without a redirector the subscriber never dispatches.
  }
}

void ManagedEvent::ReleaseRedirector() {
  // Lets a repeated call do nothing, as when Dispose is followed by the destructor.
  if (!m_pRedirector) return;
  // Unregistering needs a live redirector, so it comes before the reset that destroys it.
  m_pRedirector->UnregisterFromAll();
  m_pNativeEvent = nullptr;
  m_pRedirector.reset();
}

uint32_t ManagedEvent::GetEventPayloadDataSize() const {
  const Kestravon::DeviceEvent* device = AsDeviceEvent(m_pNativeEvent);
  return device ? static_cast<uint32_t>(device->GetEventPayloadDataSize()) : 0;
}

std::optional<std::vector<uint8_t>> ManagedEvent::GetEventPayloadData() const {
  const Kestravon::DeviceEvent* device = AsDeviceEvent(m_pNativeEvent);
  if (!device) return std::nullopt;
  const uint32_t size = GetEventPayloadDataSize();
  const uint8_t* bytes = device->GetEventPayloadData();
  // An empty vector is never returned: zero bytes count as no payload.
  if (size == 0 || bytes == nullptr) return std::nullopt;
  return std::vector<uint8_t>(bytes, bytes + size);
}

namespace Detail {

Kestravon::Event& EventAccess::NativeEventOf(const std::shared_ptr<ManagedEvent>& event) {
  if (!event) throw Runtime::NullReferenceException();
  if (!event->m_pNativeEvent) throw Runtime::ObjectDisposedException(FullTypeName(*event));
  return *event->m_pNativeEvent;
}

// Returns null for a disposed event instead of throwing, so a caller can skip unregistering it.
Kestravon::Event* EventAccess::RegisteredEventOf(const std::shared_ptr<ManagedEvent>& event) {
  if (!event) throw Runtime::NullReferenceException();
  return event->m_pNativeEvent;
}

}  // namespace Detail

}  // namespace KestravonNET
