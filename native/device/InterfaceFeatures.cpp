// The transport-layer interface features: what the producer reports about
// the interface, the device list with its selector, and action commands.

#include "device/ActionCommands.h"
#include "device/InterfaceState.h"

namespace Kestravon::Detail {

namespace {
constexpr int64_t kReadWrite = 1;
constexpr int64_t kNoAccess = 3;

std::optional<std::string> Property(const Producers::DeviceInfo& device, const char* name) {
  for (const auto& [key, value] : device.properties)
    if (key == name) return value;
  return std::nullopt;
}
}  // namespace

bool InterfaceFeatures::Selected(Producers::DeviceInfo& device) {
  const int64_t index = TLValues::GetNumber(TLFeature::Interface_DeviceSelector);
  std::lock_guard<std::mutex> lock(iface_.devicesMutex);
  if (index < 0 || static_cast<size_t>(index) >= iface_.devices.size()) return false;
  device = iface_.devices[static_cast<size_t>(index)];
  return true;
}

int64_t InterfaceFeatures::GetNumber(TLFeature feature) {
  Producers::DeviceInfo device;
  switch (feature) {
    case TLFeature::Interface_DeviceCount: {
      bool known = false;
      {
        std::lock_guard<std::mutex> lock(iface_.devicesMutex);
        known = iface_.devicesKnown;
      }
      if (!known) RefreshDevices(iface_, false);
      std::lock_guard<std::mutex> lock(iface_.devicesMutex);
      return static_cast<int64_t>(iface_.devices.size());
    }
    case TLFeature::Interface_DeviceAccessStatus:
      if (!Selected(device)) return 0;
      return device.accessible ? kReadWrite : kNoAccess;
    case TLFeature::Interface_GevDeviceIPAddress:
    case TLFeature::Interface_GevDeviceSubnetMask:
    case TLFeature::Interface_GevDeviceMACAddress: {
      if (!Selected(device)) return 0;
      const auto text = Property(device, InfoOf(feature).name);
      return text ? ParseValue(feature, *text).value_or(0) : 0;
    }
    default:
      return TLValues::GetNumber(feature);
  }
}

std::string InterfaceFeatures::GetString(TLFeature feature) {
  Producers::DeviceInfo device;
  switch (feature) {
    case TLFeature::Interface_InterfaceID:
      return iface_.QualifiedId();
    case TLFeature::Interface_InterfaceDisplayName:
      return iface_.info.displayName;
    case TLFeature::Interface_InterfaceType:
      return iface_.info.tlType;
    case TLFeature::Interface_DeviceID:
      return Selected(device) ? device.id : "";
    case TLFeature::Interface_DeviceVendorName:
      return Selected(device) ? device.vendorName : "";
    case TLFeature::Interface_DeviceModelName:
      return Selected(device) ? device.modelName : "";
    default:
      return TLValues::GetString(feature);
  }
}

void InterfaceFeatures::Execute(TLFeature feature) {
  switch (feature) {
    case TLFeature::Interface_ActionCommand:
      SendActionCommandOn(iface_, static_cast<uint32_t>(GetNumber(TLFeature::Interface_GevActionDeviceKey)),
                          static_cast<uint32_t>(GetNumber(TLFeature::Interface_GevActionGroupKey)),
                          static_cast<uint32_t>(GetNumber(TLFeature::Interface_GevActionGroupMask)),
                          static_cast<uint64_t>(GetNumber(TLFeature::Interface_GevActionTime)), 0, 0, nullptr);
      return;
    case TLFeature::Interface_DeviceUpdateList:
      RefreshDevices(iface_, true);
      return;
    default:
      TLValues::Execute(feature);
  }
}

std::pair<int64_t, int64_t> InterfaceFeatures::GetBounds(TLFeature feature) {
  switch (feature) {
    case TLFeature::Interface_DeviceSelector:
      return {0, GetNumber(TLFeature::Interface_DeviceCount) - 1};
    case TLFeature::Interface_IncompatibleDeviceSelector:
      return {0, GetNumber(TLFeature::Interface_IncompatibleDeviceCount) - 1};
    default:
      return TLValues::GetBounds(feature);
  }
}

}  // namespace Kestravon::Detail
