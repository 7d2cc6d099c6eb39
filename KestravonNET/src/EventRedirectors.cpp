#include "EventRedirectors.h"

#include <KestravonNET/ManagedLogger.h>
#include <KestravonNET/Runtime/Trace.h>

#include <exception>
#include <string>

namespace KestravonNET::Detail {

namespace {

void LogFailure(const std::string& message) {
  try {
    ManagedLogger::Instance().log(ManagedLoggingLevel::LOG_LEVEL_ERROR, ManagedLogType::KESTRAVONNET, message);
  } catch (...) {
    // The logger failed too (its service or a logging subscriber): the
    // trace output is the last place the failure can go.
    Runtime::Trace::WriteLine(message);
  }
}

// Runs one dispatch; what escapes it is logged as "<where> failed[: <text>]".
template <class F>
void Deliver(const char* where, F&& dispatch) {
  try {
    dispatch();
  } catch (const std::exception& e) {
    LogFailure(std::string(where) + " failed: " + e.what());
  } catch (...) {
    LogFailure(std::string(where) + " failed");
  }
}

}  // namespace

ImageEventRedirector::ImageEventRedirector(ManagedImageEvent::OnImageEventDelegate callback)
    : m_callback(std::move(callback)) {}

ImageEventRedirector::~ImageEventRedirector() { UnregisterFromAll(); }

void ImageEventRedirector::OnImageEvent(Kestravon::ImagePtr image) {
  const ManagedImageEvent::OnImageEventDelegate callback = m_callback;
  Deliver("[ImageEventRedirector::OnImageEvent] an image event subscriber", [&] { callback(image); });
}

DeviceEventRedirector::DeviceEventRedirector(ManagedDeviceEvent::OnDeviceEventDelegate callback)
    : m_callback(std::move(callback)) {}

DeviceEventRedirector::~DeviceEventRedirector() { UnregisterFromAll(); }

void DeviceEventRedirector::OnDeviceEvent(Kestravon::GenICam::gcstring eventName) {
  const ManagedDeviceEvent::OnDeviceEventDelegate callback = m_callback;
  Deliver("[DeviceEventRedirector::OnDeviceEvent] a device event subscriber", [&] { callback(eventName); });
}

InterfaceEventRedirector::InterfaceEventRedirector(ManagedInterfaceEvent::OnDeviceArrivalDelegate arrival,
                                                   ManagedInterfaceEvent::OnDeviceRemovalDelegate removal)
    : m_arrivalCallback(std::move(arrival)), m_removalCallback(std::move(removal)) {}

InterfaceEventRedirector::~InterfaceEventRedirector() { UnregisterFromAll(); }

void InterfaceEventRedirector::OnDeviceArrival(uint64_t serialNumber) {
  const ManagedInterfaceEvent::OnDeviceArrivalDelegate callback = m_arrivalCallback;
  Deliver("[InterfaceEventRedirector::OnDeviceArrival] an interface event subscriber", [&] { callback(serialNumber); });
}

void InterfaceEventRedirector::OnDeviceRemoval(uint64_t serialNumber) {
  const ManagedInterfaceEvent::OnDeviceRemovalDelegate callback = m_removalCallback;
  Deliver("[InterfaceEventRedirector::OnDeviceRemoval] an interface event subscriber", [&] { callback(serialNumber); });
}

}  // namespace KestravonNET::Detail
