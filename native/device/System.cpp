/*
 * Hands out one shared system object at a time and ties the producers, interfaces, cameras and
 * logging events to its lifetime. Construction loads the selected producers and then listens to
 * them, so that their arrival and removal reports reach the matching interface object. Interface
 * queries refresh a shared list from the producers; camera queries, event registration and action
 * commands start from that list. When the last reference goes, the destructor closes the cameras,
 * drops the interfaces and only then shuts the producers down.
 */
#include <Kestravon/Interface.h>
#include <Kestravon/System.h>

#include "device/Access.h"
#include "device/ActionCommands.h"
#include "device/CameraState.h"
#include "device/InterfaceState.h"
#include "device/NativeLog.h"
#include "device/SystemState.h"

#include <algorithm>
#include <mutex>

namespace Kestravon {

namespace Detail {

namespace {
// Both pointers are weak, so this holder keeps no system alive. GetInstance holds mutex while a
// System is constructed; a message logged meanwhile needs stateMutex alone, so it cannot block on
// a mutex its own thread already holds.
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

// Null while no system exists, and also while the first one is still being constructed, because
// GetInstance stores the state only after the constructor returns.
std::shared_ptr<SystemState> CurrentSystemState() {
  Instance& instance = TheInstance();
  std::lock_guard<std::mutex> lock(instance.stateMutex);
  return instance.state.lock();
}

namespace {

// Routes a producer's arrival and removal reports to its interface objects.
class ProducerEvents : public Producers::IProducerListener {
 public:
  ProducerEvents(std::weak_ptr<SystemState> system, const ProducerHandle& producer)
      : system_(std::move(system)), producer_(producer) {}

  void OnDeviceArrival(const std::string& interfaceId, const Producers::DeviceInfo& device) override {
    Route(interfaceId, [&](InterfaceState& iface) { DeviceArrived(iface, device); });
  }
  void OnDeviceRemoval(const std::string& interfaceId, const Producers::DeviceInfo& device) override {
    Route(interfaceId, [&](InterfaceState& iface) { DeviceRemoved(iface, device); });
  }

 private:
  // Holds the system and the interface object for the length of the report; FindInterface has
  // released interfacesMutex again before f runs. A report for an interface that was never handed
  // out is dropped. Exceptions end here, so none unwinds into the producer that made the call.
  template <class F>
  void Route(const std::string& interfaceId, F&& f) {
    try {
      std::shared_ptr<SystemState> system = system_.lock();
      if (!system) return;
      if (InterfacePtr iface = system->FindInterface(producer_, interfaceId)) f(*InterfaceAccess::State(*iface));
    } catch (const std::exception& e) {
      Log(LOG_LEVEL_ERROR, std::string("[System] an arrival or removal report failed: ") + e.what());
    } catch (...) {
      Log(LOG_LEVEL_ERROR, "[System] an arrival or removal report failed");
    }
  }

  // Weak because the listener is handed to a producer that the state itself owns; a strong pointer
  // could keep both alive in a cycle.
  std::weak_ptr<SystemState> system_;
  const ProducerHandle& producer_;
};

}  // namespace

void SystemState::AddCamera(const std::shared_ptr<CameraState>& camera) {
  std::lock_guard<std::mutex> lock(camerasMutex);
  // Dropping expired entries on each insertion keeps the list from growing with every camera
  // object ever made.
  cameras.erase(std::remove_if(cameras.begin(), cameras.end(), [](const auto& w) { return w.expired(); }),
                cameras.end());
  cameras.push_back(camera);
}

InterfacePtr SystemState::FindInterface(const ProducerHandle& producer, const std::string& interfaceId) {
  // EnumerateInterfaces calls this with the lock already held, which works because the mutex is
  // recursive.
  std::lock_guard<std::recursive_mutex> lock(interfacesMutex);
  for (const InterfacePtr& known : interfaces) {
    const auto& state = InterfaceAccess::State(*known);
    // The producer is compared by address as well as the ID, since two producers may report the
    // same interface ID.
    if (state->producer.get() == &producer && state->info.id == interfaceId) return known;
  }
  return nullptr;
}

void SystemState::Listen() {
  // weak_from_this needs a shared_ptr that already owns the state, so this cannot run from
  // SystemState's own constructor.
  for (auto& producer : producers) producer->Listen(std::make_unique<ProducerEvents>(weak_from_this(), *producer));
}

void SystemState::Shutdown() {
  std::vector<std::weak_ptr<CameraState>> known;
  {
    std::lock_guard<std::mutex> lock(camerasMutex);
    // Swapping the list out frees camerasMutex before any camera's lock is taken.
    known.swap(cameras);
  }
  // Devices close before their producers go.
  for (const auto& weak : known) {
    if (std::shared_ptr<CameraState> camera = weak.lock()) {
      std::lock_guard<std::recursive_mutex> lock(camera->mutex);
      camera->CloseLocked();
      camera->MarkRemoved();
    }
  }
  // The interface objects go outside the interface lock: they may take the
  // last camera objects with them, whose locks come after it (see the lock
  // order in ProducerRegistry.h).
  std::vector<InterfacePtr> gone;
  {
    std::lock_guard<std::recursive_mutex> lock(interfacesMutex);
    gone.swap(interfaces);
  }
  // Interfaces and cameras that lose their last reference here are destroyed while the producers
  // are still running.
  gone.clear();
  for (auto& producer : producers) producer->Shutdown();
  Log(LOG_LEVEL_INFO, "[System] producers shut down");
}

}  // namespace Detail

System::System() : state_(std::make_shared<Detail::SystemState>()) {
  state_->producers = Detail::LoadSelectedProducers();
  // Listen walks the producers list, so it has to be filled first.
  state_->Listen();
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
  // Held through construction, so two threads calling at once get the same system. If the
  // constructor throws, the weak pointer stays empty and the next call tries again.
  std::lock_guard<std::mutex> lock(instance.mutex);
  std::shared_ptr<System> system = instance.system.lock();
  if (!system) {
    system = std::shared_ptr<System>(new System());
    instance.system = system;
    std::lock_guard<std::mutex> stateLock(instance.stateMutex);
    instance.state = system->state_;
  }
  return SystemPtr(system);
}

namespace Detail {
namespace {

// Refreshes s.interfaces from the producers: asks them under the enumeration
// lock alone, then updates the list under the interface lock.
std::vector<InterfacePtr> EnumerateInterfaces(SystemState& s, bool updateInterface) {
  std::lock_guard<std::mutex> enumeration(s.enumerationMutex);
  std::vector<std::vector<Producers::InterfaceInfo>> found;
  // The results are gathered in producer order, so found[k] belongs to producers[k] below. An
  // exception here leaves the old interface list untouched.
  for (const auto& producer : s.producers)
    found.push_back(producer->Call([&](Producers::IProducer& p) { return p.GetInterfaces(updateInterface); }));
  // Interfaces no producer reports any more go once the lock is released:
  // their cameras lock themselves as they close.
  std::vector<InterfacePtr> previous;
  // Must stay declared after previous: locals are destroyed in reverse order, so the lock is
  // released before the dropped interfaces go.
  std::lock_guard<std::recursive_mutex> lock(s.interfacesMutex);
  std::vector<InterfacePtr> current;
  for (size_t k = 0; k < s.producers.size(); ++k) {
    const auto& producer = s.producers[k];
    for (const auto& info : found[k]) {
      // Keep the object of an interface seen before, so its registrations stay.
      InterfacePtr found = s.FindInterface(*producer, info.id);
      if (!found) found = InterfaceAccess::Make(std::make_shared<InterfaceState>(producer, info, s.weak_from_this()));
      current.push_back(found);
    }
  }
  previous.swap(s.interfaces);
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
  // UpdateCameras stands on the left of the || so that it runs for each interface; with the
  // operands swapped, the first true would skip the rest.
  for (const InterfacePtr& iface : GetInterfaces(updateInterfaces)) changed = iface->UpdateCameras() || changed;
  return changed;
}

void System::RegisterInterfaceEvent(Event& event, bool updateInterface) {
  // Covers the interfaces found by this enumeration; one that first appears in a later enumeration
  // is not registered by this call.
  for (const InterfacePtr& iface : GetInterfaces(updateInterface)) iface->RegisterEvent(event);
}

void System::UnregisterInterfaceEvent(Event& event) {
  // Works on a copy of the current list without asking the producers, so UnregisterEvent runs
  // outside the interface lock.
  std::vector<InterfacePtr> known;
  {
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
  // Looks only at the interfaces already in the list; no enumeration is triggered.
  std::lock_guard<std::recursive_mutex> lock(state_->interfacesMutex);
  for (const InterfacePtr& iface : state_->interfaces)
    if (iface->IsInUse()) return true;
  return false;
}

void System::SendActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask, uint64_t actionTime,
                               uint32_t* pResultSize, ActionCommandResult results[]) {
  const uint32_t capacity = Detail::ActionCommandCapacity(pResultSize, results);
  uint32_t written = 0;
  // written carries the running total from one interface to the next: if the first call returns 3,
  // the second starts with 3, and capacity stays the limit for all of them together.
  for (const InterfacePtr& iface : GetInterfaces(false))
    written = Detail::SendActionCommandOn(*Detail::InterfaceAccess::State(*iface), deviceKey, groupKey, groupMask,
                                          actionTime, capacity, written, results);
  if (pResultSize) *pResultSize = written;
}

LibraryVersion System::GetLibraryVersion() const { return LibraryVersion{1, 15, 0, 63}; }

}  // namespace Kestravon
