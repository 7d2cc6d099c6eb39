#include "device/CameraState.h"

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/ICommand.h>
#include <Kestravon/GenApi/IInteger.h>
#include <Kestravon/GenApi/INode.h>
#include <Kestravon/Limits.h>

#include "device/InterfaceState.h"
#include "device/NativeLog.h"

namespace Kestravon::Detail {

// ---- port ----

GenApi::EAccessMode CameraPort::GetAccessMode() const {
  if (!camera_.initialised) return GenApi::NA;
  return camera_.openedAccess == Producers::DeviceAccess::ReadOnly ? GenApi::RO : GenApi::RW;
}

void CameraPort::Read(void* pBuffer, int64_t Address, int64_t Length) {
  if (Length < 0 || static_cast<uint64_t>(Length) > Limits::kMaxPortLength)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "Port read of a negative or oversized length");
  if (Length > 0 && !pBuffer) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "Port read into a null buffer");
  std::shared_lock<std::shared_mutex> lock(camera_.deviceMutex);
  if (!camera_.device)
    KESTRAVON_THROW(KESTRAVON_ERR_NOT_INITIALIZED, ("Camera " + camera_.Name() + " is not initialised").c_str());
  camera_.device->ReadMemory(static_cast<uint64_t>(Address), pBuffer, static_cast<uint64_t>(Length));
}

void CameraPort::Write(const void* pBuffer, int64_t Address, int64_t Length) {
  if (Length < 0 || static_cast<uint64_t>(Length) > Limits::kMaxPortLength)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "Port write of a negative or oversized length");
  if (Length > 0 && !pBuffer) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "Port write from a null buffer");
  std::shared_lock<std::shared_mutex> lock(camera_.deviceMutex);
  if (!camera_.device)
    KESTRAVON_THROW(KESTRAVON_ERR_NOT_INITIALIZED, ("Camera " + camera_.Name() + " is not initialised").c_str());
  if (camera_.openedAccess == Producers::DeviceAccess::ReadOnly)
    KESTRAVON_THROW(KESTRAVON_ERR_ACCESS_DENIED, ("Camera " + camera_.Name() + " is open read-only").c_str());
  camera_.device->WriteMemory(static_cast<uint64_t>(Address), pBuffer, static_cast<uint64_t>(Length));
}

// ---- transport-layer device features ----

namespace {
constexpr int64_t kExclusiveAccess = 1;
constexpr int64_t kStandardEndianess = 1;
}  // namespace

int64_t DeviceFeatures::GetNumber(TLFeature feature) {
  switch (feature) {
    case TLFeature::Device_DeviceType:
      return std::max<int64_t>(1, EntryIndex(feature, camera_.Info().tlType));
    case TLFeature::Device_DeviceAccessStatus: {
      if (!camera_.present) return 0;            // Unknown
      if (camera_.initialised) return 1;         // ReadWrite: open by this host
      return camera_.Info().accessible ? 1 : 3;  // ReadWrite or NoAccess
    }
    default:
      return TLValues::GetNumber(feature);
  }
}

std::string DeviceFeatures::GetString(TLFeature feature) {
  const Producers::DeviceInfo info = camera_.Info();
  switch (feature) {
    case TLFeature::Device_DeviceID:
      return info.id;
    case TLFeature::Device_DeviceSerialNumber:
      return info.serialNumber;
    case TLFeature::Device_DeviceVendorName:
      return info.vendorName;
    case TLFeature::Device_DeviceModelName:
      return info.modelName;
    case TLFeature::Device_DeviceDisplayName:
      return info.displayName.empty() ? info.vendorName + " " + info.modelName + " (" + info.serialNumber + ")"
                                      : info.displayName;
    case TLFeature::Device_DeviceVersion:
      return info.version;
    case TLFeature::Device_DeviceUserID:
      return info.userDefinedName;
    case TLFeature::Device_DeviceDriverVersion:
      return "Kestravon 1.15.0.63";
    case TLFeature::Device_DeviceInstanceId: {
      const std::string seeded = TLValues::GetString(feature);
      return seeded.empty() ? camera_.producer->Name() + "::" + camera_.interfaceId + "::" + info.id : seeded;
    }
    case TLFeature::Device_GUIXMLPath:
    case TLFeature::Device_GenICamXMLPath: {
      std::lock_guard<std::mutex> lock(camera_.infoMutex);
      return camera_.xmlFileName.empty() ? TLValues::GetString(feature) : "Local:" + camera_.xmlFileName;
    }
    default:
      return TLValues::GetString(feature);
  }
}

void DeviceFeatures::Execute(TLFeature feature) {
  if (feature != TLFeature::Device_GevDeviceDiscoverMaximumPacketSize) return TLValues::Execute(feature);
  std::shared_lock<std::shared_mutex> lock(camera_.deviceMutex);
  if (!camera_.device)
    KESTRAVON_THROW(KESTRAVON_ERR_NOT_INITIALIZED, ("Camera " + camera_.Name() + " is not initialised").c_str());
  Store(TLFeature::Device_GevDeviceMaximumPacketSize, camera_.device->DiscoverMaxPacketSize());
}

std::pair<int64_t, int64_t> DeviceFeatures::GetBounds(TLFeature feature) { return TLValues::GetBounds(feature); }

// ---- the camera's state ----

CameraState::CameraState(std::shared_ptr<ProducerHandle> producer_, std::shared_ptr<InterfaceState> iface_,
                         const Producers::DeviceInfo& info_)
    : producer(std::move(producer_)), iface(iface_), interfaceId(iface_->info.id), deviceId(info_.id), info(info_) {
  tlValues.Seed(TLModule::Device, {{"GevCCP", std::to_string(kExclusiveAccess)},
                                   {"DeviceEndianessMechanism", std::to_string(kStandardEndianess)}});
  tlValues.Seed(TLModule::Device, info.properties);
  tlDevice = std::make_unique<TransportLayerNodeMap>(TLModule::Device, tlValues);
  streams.push_back(std::make_shared<Stream>(deviceId + "/Stream0", info.tlType));
}

CameraState::~CameraState() {
  try {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    CloseLocked();
  } catch (...) {
    // CloseLocked logs; destructors never throw.
  }
  if (acquisitionThread.joinable()) acquisitionThread.detach();
}

Producers::DeviceInfo CameraState::Info() const {
  std::lock_guard<std::mutex> lock(infoMutex);
  return info;
}

std::string CameraState::Name() const { return "'" + deviceId + "'"; }

void CameraState::ThrowIfGone() const {
  if (!present) KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Camera " + Name() + " is no longer available").c_str());
}

void CameraState::MarkRemoved() {
  present = false;
  for (const auto& stream : streams) stream->MarkRemoved();
}

namespace {

// Writes a value to an integer node of the device's map if it has one; a
// failure is logged, as the caller goes on either way.
void SetIfPresent(GenApi::NodeMap* map, const char* name, int64_t value, const std::string& camera) {
  if (!map) return;
  try {
    if (auto* node = dynamic_cast<GenApi::IInteger*>(map->GetNode(name))) node->SetValue(value, false);
  } catch (const std::exception& e) {
    Log(LOG_LEVEL_WARN, "[Camera] camera " + camera + ": setting " + name + " failed: " + e.what());
  }
}

}  // namespace

void CameraState::EndAcquisitionLocked() {
  if (!acquiring) return;
  acquiring = false;
  if (nodeMap) {
    try {
      if (auto* stop = dynamic_cast<GenApi::ICommand*>(nodeMap->GetNode("AcquisitionStop"))) stop->Execute(false);
    } catch (const std::exception& e) {
      Log(LOG_LEVEL_WARN, "[Camera::EndAcquisition] camera " + Name() + ": AcquisitionStop failed: " + e.what());
    }
  }
  for (const auto& stream : streams) stream->Stop();
  StopAcquisitionThread(*this);
  SetIfPresent(nodeMap.get(), "TLParamsLocked", 0, Name());
  Log(LOG_LEVEL_INFO, "[Camera::EndAcquisition] camera " + Name() + ": acquisition stopped");
}

void CameraState::CloseLocked() {
  if (!initialised) return;
  EndAcquisitionLocked();
  std::unique_ptr<Producers::IDevice> closing;
  {
    std::unique_lock<std::shared_mutex> lock(deviceMutex);
    closing = std::move(device);
    initialised = false;
  }
  try {
    if (closing) closing->SetEventListener(nullptr);
    closing.reset();
  } catch (const std::exception& e) {
    Log(LOG_LEVEL_WARN, "[Camera::DeInit] camera " + Name() + ": closing failed: " + e.what());
  }
  if (auto owner = iface.lock()) --owner->camerasInUse;
  Log(LOG_LEVEL_INFO, "[Camera::DeInit] camera " + Name() + " closed");
}

void AcquisitionSignal::Notify() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    pending = true;
  }
  wake.notify_one();
}

void AcquisitionSignal::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  wake.notify_one();
}

}  // namespace Kestravon::Detail
