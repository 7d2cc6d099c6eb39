/*
 * Presents one producer interface. The object holds only a shared InterfaceState, and its methods
 * work through that state's producer, event registry and device list. UpdateCameras replaces the
 * stored device list and reports whether it changed, while SendActionCommand checks the caller's
 * array before anything is sent. GetCameras and GetTLNodeMap always throw.
 */
#include <Kestravon/Interface.h>

#include "device/ActionCommands.h"
#include "device/InterfaceState.h"
#include "device/NativeLog.h"

namespace Kestravon {

namespace {
// Compares ids position by position, so the same devices in another order count as different,
// while a change in other fields goes unnoticed.
bool SameDevices(const std::vector<Producers::DeviceInfo>& a, const std::vector<Producers::DeviceInfo>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].id != b[i].id) return false;
  return true;
}
}  // namespace

Interface::Interface(std::shared_ptr<Detail::InterfaceState> state) : state_(std::move(state)) {
  // Checked once here, because the methods dereference both pointers without testing them.
  if (!state_ || !state_->producer) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "Interface needs a producer");
}

Interface::~Interface() = default;

GenICam::gcstring Interface::GetID() const { return state_->producer->Name() + "::" + state_->info.id; }

GenICam::gcstring Interface::GetDisplayName() const { return state_->info.displayName; }

CameraList Interface::GetCameras(bool /*updateCameras*/) {
  KESTRAVON_THROW(KESTRAVON_ERR_NOT_IMPLEMENTED, "Cameras of an interface are not available in this build");
}

bool Interface::UpdateCameras() {
  // The producer is asked before devicesMutex is taken, so the lock is not held during the call.
  auto devices = state_->producer->Call([&](Producers::IProducer& p) { return p.GetDevices(state_->info.id, true); });
  // Taken now because the list is moved away before the log line needs its size.
  const size_t count = devices.size();
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(state_->devicesMutex);
    // The first enumeration counts as a change even when it finds no devices, which the comparison
    // with the initially empty list would miss.
    changed = !state_->devicesKnown || !SameDevices(devices, state_->devices);
    state_->devices = std::move(devices);
    state_->devicesKnown = true;
  }
  if (changed)
    Detail::Log(LOG_LEVEL_INFO, "[Interface::UpdateCameras] interface '" + std::string(GetID().c_str()) + "' has " +
                                    std::to_string(count) + " camera(s)");
  return changed;
}

GenApi::INodeMap& Interface::GetTLNodeMap() const {
  KESTRAVON_THROW(KESTRAVON_ERR_NOT_IMPLEMENTED,
                  "The interface's transport-layer node map is not available in this build");
}

void Interface::RegisterEvent(Event& event) { state_->events.Add(event); }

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
