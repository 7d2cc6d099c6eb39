#include <Kestravon/Interface.h>

#include "device/Access.h"
#include "device/ActionCommands.h"
#include "device/CameraState.h"
#include "device/InterfaceState.h"
#include "device/NativeLog.h"
#include "device/SystemState.h"

#include <algorithm>

namespace Kestravon {

namespace Detail {

namespace {

bool SameDevices(const std::vector<Producers::DeviceInfo>& a, const std::vector<Producers::DeviceInfo>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].id != b[i].id) return false;
  return true;
}

void Removed(const std::vector<CameraPtr>& cameras) {
  for (const CameraPtr& camera : cameras)
    if (camera) CameraAccess::State(*camera)->MarkRemoved();
}

template <class EventKind, class F>
void Notify(InterfaceState& iface, F&& notify) {
  iface.events.ForEach<EventKind>([&](EventKind& event) {
    try {
      notify(event);
    } catch (const std::exception& e) {
      Log(LOG_LEVEL_ERROR, "[Interface] an interface event of '" + iface.QualifiedId() + "' failed: " + e.what());
    } catch (...) {
      Log(LOG_LEVEL_ERROR, "[Interface] an interface event of '" + iface.QualifiedId() + "' failed");
    }
  });
}

}  // namespace

InterfaceState::InterfaceState(std::shared_ptr<ProducerHandle> producer_, Producers::InterfaceInfo info_,
                               std::weak_ptr<SystemState> system_)
    : producer(std::move(producer_)), info(std::move(info_)), system(std::move(system_)) {
  tlValues.Seed(TLModule::Interface, info.properties);
  tlNodeMap = std::make_unique<TransportLayerNodeMap>(TLModule::Interface, tlValues);
}

bool RefreshDevices(InterfaceState& iface, bool update) {
  std::vector<Producers::DeviceInfo> devices =
      iface.producer->Call([&](Producers::IProducer& p) { return p.GetDevices(iface.info.id, update); });
  const size_t count = devices.size();
  std::vector<CameraPtr> gone;
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(iface.devicesMutex);
    changed = !iface.devicesKnown || !SameDevices(devices, iface.devices);
    std::vector<CameraPtr> cameras(devices.size());
    for (size_t i = 0; i < iface.devices.size(); ++i) {
      auto it = std::find_if(devices.begin(), devices.end(),
                             [&](const Producers::DeviceInfo& d) { return d.id == iface.devices[i].id; });
      if (it == devices.end()) {
        gone.push_back(iface.cameras[i]);
        continue;
      }
      const size_t at = static_cast<size_t>(it - devices.begin());
      cameras[at] = iface.cameras[i];
      if (cameras[at]) {
        const auto& state = CameraAccess::State(*cameras[at]);
        std::lock_guard<std::mutex> infoLock(state->infoMutex);
        state->info = *it;
      }
    }
    iface.devices = std::move(devices);
    iface.cameras = std::move(cameras);
    iface.devicesKnown = true;
  }
  Removed(gone);
  if (changed)
    Log(LOG_LEVEL_INFO, "[Interface::UpdateCameras] interface '" + iface.QualifiedId() + "' has " +
                            std::to_string(count) + " camera(s)");
  return changed;
}

CameraList CamerasOf(InterfaceState& iface) {
  std::vector<std::shared_ptr<CameraState>> made;
  CameraList list;
  {
    std::lock_guard<std::mutex> lock(iface.devicesMutex);
    for (size_t i = 0; i < iface.devices.size(); ++i) {
      if (!iface.cameras[i]) {
        auto state = std::make_shared<CameraState>(iface.producer, iface.shared_from_this(), iface.devices[i]);
        made.push_back(state);
        iface.cameras[i] = CameraAccess::Make(state);
      }
      list.Append(iface.cameras[i]);
    }
  }
  if (auto system = iface.system.lock())
    for (const auto& state : made) system->AddCamera(state);
  return list;
}

void DeviceArrived(InterfaceState& iface, const Producers::DeviceInfo& device) {
  {
    std::lock_guard<std::mutex> lock(iface.devicesMutex);
    const bool known = std::any_of(iface.devices.begin(), iface.devices.end(),
                                   [&](const Producers::DeviceInfo& d) { return d.id == device.id; });
    if (iface.devicesKnown && !known) {
      iface.devices.push_back(device);
      iface.cameras.emplace_back();
    }
  }
  Log(LOG_LEVEL_INFO, "[Interface] camera '" + device.id + "' arrived on '" + iface.QualifiedId() + "'");
  Notify<IArrivalEvent>(iface, [&](IArrivalEvent& event) { event.OnDeviceArrival(device.serialNumberValue); });
}

void DeviceRemoved(InterfaceState& iface, const Producers::DeviceInfo& device) {
  std::vector<CameraPtr> gone;
  {
    std::lock_guard<std::mutex> lock(iface.devicesMutex);
    for (size_t i = 0; i < iface.devices.size(); ++i) {
      if (iface.devices[i].id != device.id) continue;
      gone.push_back(iface.cameras[i]);
      iface.devices.erase(iface.devices.begin() + static_cast<std::ptrdiff_t>(i));
      iface.cameras.erase(iface.cameras.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  Removed(gone);
  Log(LOG_LEVEL_INFO, "[Interface] camera '" + device.id + "' left '" + iface.QualifiedId() + "'");
  Notify<IRemovalEvent>(iface, [&](IRemovalEvent& event) { event.OnDeviceRemoval(device.serialNumberValue); });
}

}  // namespace Detail

Interface::Interface(std::shared_ptr<Detail::InterfaceState> state) : state_(std::move(state)) {
  // Checked once here, because the methods dereference both pointers without testing them.
  if (!state_ || !state_->producer) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "Interface needs a producer");
}

Interface::~Interface() = default;

GenICam::gcstring Interface::GetID() const { return state_->QualifiedId(); }

GenICam::gcstring Interface::GetDisplayName() const { return state_->info.displayName; }

CameraList Interface::GetCameras(bool updateCameras) {
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(state_->devicesMutex);
    known = state_->devicesKnown;
  }
  if (updateCameras || !known) Detail::RefreshDevices(*state_, updateCameras);
  return Detail::CamerasOf(*state_);
}

bool Interface::UpdateCameras() { return Detail::RefreshDevices(*state_, true); }

GenApi::INodeMap& Interface::GetTLNodeMap() const { return state_->tlNodeMap->Map(); }

void Interface::RegisterEvent(Event& event) {
  if (!dynamic_cast<IArrivalEvent*>(&event) && !dynamic_cast<IRemovalEvent*>(&event))
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "An interface takes arrival and removal events only");
  state_->events.Add(event);
}

void Interface::UnregisterEvent(Event& event) { state_->events.Remove(event); }

bool Interface::IsInUse() { return state_->camerasInUse.load() > 0; }

void Interface::SendActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask, uint64_t actionTime,
                                  uint32_t* pResultSize, ActionCommandResult results[]) {
  const uint32_t capacity = Detail::ActionCommandCapacity(pResultSize, results);
  const uint32_t written =
      Detail::SendActionCommandOn(*state_, deviceKey, groupKey, groupMask, actionTime, capacity, 0, results);
  // The count goes in as capacity and comes out as answers written: 8 with 3 answers becomes 3.
  if (pResultSize) *pResultSize = written;
}

}  // namespace Kestravon
