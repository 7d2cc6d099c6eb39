#include <KestravonNET/ManagedInterfaceEvent.h>

#include "EventRedirectors.h"

namespace KestravonNET {

ManagedInterfaceEvent::ManagedInterfaceEvent() {
  // The owner is looked up at each delivery, as for image events.
  OnDeviceArrivalDelegate arrival([this](uint64_t serialNumber) {
    if (const std::shared_ptr<ManagedEvent> self = weak_from_this().lock()) CallOnDeviceArrival(serialNumber);
  });
  OnDeviceRemovalDelegate removal([this](uint64_t serialNumber) {
    if (const std::shared_ptr<ManagedEvent> self = weak_from_this().lock()) CallOnDeviceRemoval(serialNumber);
  });
  AttachRedirector(
      [&] { return std::make_unique<Detail::InterfaceEventRedirector>(std::move(arrival), std::move(removal)); });
}

ManagedInterfaceEvent::~ManagedInterfaceEvent() { Dispose(); }

void ManagedInterfaceEvent::Dispose() { ReleaseRedirector(); }

void ManagedInterfaceEvent::OnDeviceArrival(uint64_t /*serialNumber*/) {}

void ManagedInterfaceEvent::OnDeviceRemoval(uint64_t /*serialNumber*/) {}

void ManagedInterfaceEvent::CallOnDeviceArrival(uint64_t serialNumber) {
  if (m_pNativeEvent) OnDeviceArrival(serialNumber);
}

void ManagedInterfaceEvent::CallOnDeviceRemoval(uint64_t serialNumber) {
  if (m_pNativeEvent) OnDeviceRemoval(serialNumber);
}

}  // namespace KestravonNET
