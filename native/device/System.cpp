/*
 * Creates the process's current system on demand and serves its interface, camera, event and
 * action calls. GetInstance builds a System, whose constructor loads the producers, and publishes
 * its state for the log path. Calls that need a current list go through GetInterfaces, which asks
 * each producer and merges the answer with the objects already handed out;
 * UnregisterInterfaceEvent and IsInUse use the stored list instead. The interface lock guards that
 * list, and destroying the system clears it before shutting the producers down.
 */
#include <Kestravon/Interface.h>
#include <Kestravon/System.h>

#include "device/ActionCommands.h"
#include "device/InterfaceState.h"
#include "device/NativeLog.h"
#include "device/SystemState.h"

#include <mutex>

namespace Kestravon {

namespace Detail {

namespace {
// Both pointers are weak, so neither keeps a system alive: after its last owner is gone, the next
// GetInstance builds a new one. mutex guards system and stateMutex guards state; where both are
// taken, mutex comes first.
struct Instance {
  std::mutex mutex;
  std::weak_ptr<System> system;
  std::weak_ptr<SystemState> state;  // read by the log path without taking the mutex above
  std::mutex stateMutex;
};

Instance& TheInstance() {
  static Instance* instance = new Instance;  // never destroyed: handles may outlive static destruction
  return *instance;
}
}  // namespace

// Null when no system has been published or its state is gone. It takes only stateMutex, so it
// does not wait for a GetInstance that is still loading producers.
std::shared_ptr<SystemState> CurrentSystemState() {
  Instance& instance = TheInstance();
  std::lock_guard<std::mutex> lock(instance.stateMutex);
  return instance.state.lock();
}

// An interface the application still holds keeps its shared ProducerHandle, whose Call then throws
// KESTRAVON_ERR_NOT_AVAILABLE.
void SystemState::Shutdown() {
  {
    std::lock_guard<std::recursive_mutex> lock(interfacesMutex);
    interfaces.clear();
  }
  for (auto& producer : producers) producer->Shutdown();
  Log(LOG_LEVEL_INFO, "[System] producers shut down");
}

}  // namespace Detail

System::System() : state_(std::make_shared<Detail::SystemState>()) {
  state_->producers = Detail::LoadSelectedProducers();
}

System::~System() {
  try {
    state_->Shutdown();
  } catch (...) {
    // Destructors never throw; shutdown errors were logged by the producers' handles.
  }
}

SystemPtr System::GetInstance() {
  Detail::Instance& instance = Detail::TheInstance();
  std::lock_guard<std::mutex> lock(instance.mutex);
  std::shared_ptr<System> system = instance.system.lock();
  if (!system) {
    system = std::shared_ptr<System>(new System());
    // Published only after the constructor has returned: if it throws, both pointers stay as they
    // were and the next call tries again.
    instance.system = system;
    std::lock_guard<std::mutex> stateLock(instance.stateMutex);
    instance.state = system->state_;
  }
  return SystemPtr(system);
}

namespace Detail {
namespace {

// Refreshes s.interfaces from the producers, under the interface lock.
std::vector<InterfacePtr> EnumerateInterfaces(SystemState& s, bool updateInterface) {
  std::lock_guard<std::recursive_mutex> lock(s.interfacesMutex);
  std::vector<InterfacePtr> current;
  for (const auto& producer : s.producers) {
    const auto infos = producer->Call([&](Producers::IProducer& p) { return p.GetInterfaces(updateInterface); });
    for (const auto& info : infos) {
      // Keep the object of an interface seen before, so its registrations stay.
      InterfacePtr found;
      for (const InterfacePtr& known : s.interfaces)
        if (known->State()->producer == producer && known->State()->info.id == info.id) found = known;
      if (!found) {
        auto state = std::make_shared<Detail::InterfaceState>();
        state->producer = producer;
        state->info = info;
        found = InterfacePtr(std::make_shared<Interface>(state));
      }
      current.push_back(found);
    }
  }
  // Replaced only after all producers have answered; if one throws, the old list stays. With A and
  // B known and B and C reported, B keeps its object, C gets a new one and A leaves the list.
  s.interfaces = current;
  return current;
}

}  // namespace
}  // namespace Detail

InterfaceList System::GetInterfaces(bool updateInterface) {
  std::vector<InterfacePtr> current = Detail::EnumerateInterfaces(*state_, updateInterface);
  Detail::Log(LOG_LEVEL_DEBUG, "[System::GetInterfaces] " + std::to_string(current.size()) + " interface(s)");
  return InterfaceList(std::move(current));
}

CameraList System::GetCameras(bool updateInterfaces, bool updateCameras) {
  CameraList cameras;
  for (const InterfacePtr& iface : GetInterfaces(updateInterfaces))
    for (const CameraPtr& camera : iface->GetCameras(updateCameras)) cameras.Append(camera);
  return cameras;
}

bool System::UpdateCameras(bool updateInterfaces) {
  bool changed = false;
  // UpdateCameras stands on the left of || so that it runs for each interface even after changed
  // is true.
  for (const InterfacePtr& iface : GetInterfaces(updateInterfaces)) changed = iface->UpdateCameras() || changed;
  return changed;
}

void System::RegisterInterfaceEvent(Event& event, bool updateInterface) {
  for (const InterfacePtr& iface : GetInterfaces(updateInterface)) iface->RegisterEvent(event);
}

void System::UnregisterInterfaceEvent(Event& event) {
  std::vector<InterfacePtr> known;
  {
    // Copies the stored list, so no producer is asked to enumerate and this lock is released
    // before the interfaces are called.
    std::lock_guard<std::recursive_mutex> lock(state_->interfacesMutex);
    known = state_->interfaces;
  }
  for (const InterfacePtr& iface : known) iface->UnregisterEvent(event);
}

void System::RegisterLoggingEvent(LoggingEvent& handler) { state_->loggingEvents.Add(handler); }

void System::UnregisterLoggingEvent(LoggingEvent& handler) { state_->loggingEvents.Remove(handler); }

void System::UnregisterAllLoggingEvents() { state_->loggingEvents.Clear(); }

void System::SetLoggingEventPriorityLevel(int32_t level) { state_->loggingLevel.store(level); }

int32_t System::GetLoggingEventPriorityLevel() const { return state_->loggingLevel.load(); }

bool System::IsInUse() {
  std::lock_guard<std::recursive_mutex> lock(state_->interfacesMutex);
  for (const InterfacePtr& iface : state_->interfaces)
    if (iface->IsInUse()) return true;
  return false;
}

void System::SendActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask, uint64_t actionTime,
                               uint32_t* pResultSize, ActionCommandResult results[]) {
  const uint32_t capacity = Detail::ActionCommandCapacity(pResultSize, results);
  // The count runs on across interfaces: if the first call returns 2, the second is passed 2 with
  // the same capacity. The caller's count is set only after the loop, so this method leaves it
  // alone when an interface throws.
  uint32_t written = 0;
  for (const InterfacePtr& iface : GetInterfaces(false))
    written = Detail::SendActionCommandOn(*iface->State(), deviceKey, groupKey, groupMask, actionTime, capacity,
                                          written, results);
  if (pResultSize) *pResultSize = written;
}

LibraryVersion System::GetLibraryVersion() const { return LibraryVersion{1, 15, 0, 63}; }

}  // namespace Kestravon
