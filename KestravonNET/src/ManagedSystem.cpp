#include <KestravonNET/ManagedSystem.h>

#include <Kestravon/System.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/IManagedCamera.h>
#include <KestravonNET/ManagedEvent.h>
#include <KestravonNET/ManagedInterface.h>
#include <KestravonNET/ManagedLogger.h>
#include <KestravonNET/ManagedLoggingEvent.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include "ActionCommandCall.h"
#include "EventAccess.h"
#include "LoggingEventRedirector.h"

#include <algorithm>

namespace KestravonNET {

namespace {
// Capacity of the answer array of a system-wide action command.
constexpr uint32_t kSystemActionCommandCapacity = 100;

constexpr const char* kNullLoggingEvent = "ManagedLoggingEvent handle is NULL";

void LogDebug(const char* message) {
  ManagedLogger::Instance().log(ManagedLoggingLevel::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, message);
}
}  // namespace

ManagedSystem::ManagedSystem() {
  // The handle sits behind a unique_ptr so that an empty pointer can mark the disposed state.
  m_pNativeSystemPtr = std::make_unique<Kestravon::SystemPtr>();
  *m_pNativeSystemPtr = Kestravon::System::GetInstance();
}

ManagedSystem::~ManagedSystem() {
  try {
    Dispose();
  } catch (...) {
    // Destructors never throw; dropping a handle does not fail in practice.
  }
}

// The first dereference yields the SystemPtr, the second the system it refers to.
Kestravon::System& ManagedSystem::NativeSystem() const {
  if (!m_pNativeSystemPtr) throw Runtime::NullReferenceException();
  return **m_pNativeSystemPtr;
}

InterfaceList ManagedSystem::GetInterfaces(bool updateInterface) {
  std::lock_guard<std::recursive_mutex> lock(m_interfaceListLock);
  return Detail::ListCall([&] {
    LogDebug("Entering GetInterfaces()");
    InterfaceList result;
    const Kestravon::InterfaceList interfaces = NativeSystem().GetInterfaces(updateInterface);
    result.reserve(interfaces.GetSize());
    for (uint32_t i = 0; i < interfaces.GetSize(); ++i)
      result.push_back(std::make_shared<ManagedInterface>(interfaces[i]));
    LogDebug("Leaving GetInterfaces()");
    return result;
  });
}

InterfaceList ManagedSystem::GetInterfaces() { return GetInterfaces(true); }

CameraList ManagedSystem::GetCameras(bool updateInterfaces, bool updateCameras) {
  // The camera-list lock first, then (inside GetInterfaces) the interface-list lock.
  std::lock_guard<std::recursive_mutex> lock(m_cameraListLock);
  return Detail::ListCall([&] {
    CameraList result;
    const InterfaceList interfaces = GetInterfaces(updateInterfaces);
    for (const std::shared_ptr<IManagedInterface>& iface : interfaces) {
      CameraList cameras = iface->GetCameras(updateCameras);
      result.insert(result.end(), std::make_move_iterator(cameras.begin()), std::make_move_iterator(cameras.end()));
    }
    DisposeInterfaces(interfaces);
    return result;
  });
}

CameraList ManagedSystem::GetCameras() { return GetCameras(true, true); }

bool ManagedSystem::UpdateCameras(bool updateInterfaces) {
  const InterfaceList interfaces = GetInterfaces(updateInterfaces);
  bool changed = false;
  // Every interface is asked, also after one has answered true.
  for (const std::shared_ptr<IManagedInterface>& iface : interfaces) changed = iface->UpdateCameras() || changed;
  DisposeInterfaces(interfaces);
  return changed;
}

bool ManagedSystem::UpdateCameras() { return UpdateCameras(true); }

void ManagedSystem::DisposeInterfaces(const InterfaceList& interfaceList) {
  for (const std::shared_ptr<IManagedInterface>& iface : interfaceList)
    if (iface) iface->Dispose();
}

void ManagedSystem::RegisterLoggingEvent(const std::shared_ptr<ManagedLoggingEvent>& loggingCallback) {
  if (!loggingCallback) throw KestravonException(kNullLoggingEvent);
  // Both are looked up first, so a refusal changes nothing.
  Kestravon::System& system = NativeSystem();
  Kestravon::LoggingEvent& nativeEvent = NativeEventOf(*loggingCallback);
  // The list's reference comes first, so the subscriber and its native event are already held when
  // the native system learns of them. If the native call throws, the entry stays in the list.
  m_callbackList.push_back(loggingCallback);
  system.RegisterLoggingEvent(nativeEvent);
  ManagedLogger::Instance().RegisterLoggingEvent(loggingCallback);
}

// Both loggers are shared across the process, so this also removes subscribers that were
// registered through other system objects.
void ManagedSystem::UnregisterLoggingEvent() {
  m_callbackList.clear();
  NativeSystem().UnregisterAllLoggingEvents();
  ManagedLogger::Instance().UnregisterLoggingEvent();
}

void ManagedSystem::UnregisterLoggingEvent(const std::shared_ptr<ManagedLoggingEvent>& loggingCallback) {
  if (!loggingCallback) throw KestravonException(kNullLoggingEvent);
  // Kept alive until both loggers have let go of it.
  const std::shared_ptr<ManagedLoggingEvent> subscriber = loggingCallback;
  // Takes out one entry only. After two registrations one stays in this list, although both
  // loggers drop the subscriber below.
  auto it = std::find(m_callbackList.begin(), m_callbackList.end(), subscriber);
  if (it != m_callbackList.end()) m_callbackList.erase(it);
  Kestravon::System& system = NativeSystem();
  // A disposed subscriber has already left every native registry.
  if (subscriber->m_nativeEvent) system.UnregisterLoggingEvent(*subscriber->m_nativeEvent);
  ManagedLogger::Instance().UnregisterLoggingEvent(subscriber);
}

void ManagedSystem::SetLoggingEventPriorityLevel(ManagedLoggingLevel level) {
  // The native side goes first: if it throws, or the handle is gone, the object layer's threshold
  // keeps its old value.
  NativeSystem().SetLoggingEventPriorityLevel(static_cast<int32_t>(level));
  ManagedLogger::Instance().SetLoggingCallbackPriority(level);
}

ManagedLoggingLevel ManagedSystem::GetLoggingEventPriorityLevel() {
  // Reads the process-wide logger, so a level set through another system object shows here too.
  return ManagedLogger::Instance().GetLoggingCallbackPriority();
}

Kestravon::LoggingEvent& ManagedSystem::NativeEventOf(ManagedLoggingEvent& loggingCallback) {
  // A disposed subscriber has no native event to register.
  if (!loggingCallback.m_nativeEvent) throw Runtime::NullReferenceException();
  // The reference is valid only until the subscriber is disposed, since the subscriber owns the
  // event.
  return *loggingCallback.m_nativeEvent;
}

void ManagedSystem::RegisterInterfaceEvent(const std::shared_ptr<ManagedEvent>& evt) {
  // A disposed event is refused before the enumeration, whatever interfaces there are.
  if (evt) Detail::EventAccess::NativeEventOf(evt);
  const InterfaceList interfaces = GetInterfaces();
  for (const std::shared_ptr<IManagedInterface>& iface : interfaces) iface->RegisterEvent(evt);
  DisposeInterfaces(interfaces);
}

void ManagedSystem::UnregisterInterfaceEvent(const std::shared_ptr<ManagedEvent>& evt) {
  const InterfaceList interfaces = GetInterfaces();
  for (const std::shared_ptr<IManagedInterface>& iface : interfaces) iface->UnregisterEvent(evt);
  DisposeInterfaces(interfaces);
}

bool ManagedSystem::IsInUse() { return NativeSystem().IsInUse(); }

ActionCommandResultList ManagedSystem::SendActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask,
                                                         std::optional<uint64_t> actionTime) {
  return Detail::SendActionCommand(kSystemActionCommandCapacity, [&](uint32_t* count, auto* answers) {
    NativeSystem().SendActionCommand(deviceKey, groupKey, groupMask, actionTime.value_or(0), count, answers);
  });
}

std::shared_ptr<LibraryVersion> ManagedSystem::GetLibraryVersion() {
  auto version = std::make_shared<LibraryVersion>();
  version->major(1);
  version->minor(15);
  version->type(0);
  version->build(63);
  return version;
}

void ManagedSystem::Dispose() {
  if (!m_pNativeSystemPtr) return;
  // Emptying the pointer is what NativeSystem and a repeated Dispose test for. Subscribers are
  // left registered; neither the list nor ManagedLogger is touched.
  Detail::NativeCall([&] { m_pNativeSystemPtr.reset(); });
}

}  // namespace KestravonNET
