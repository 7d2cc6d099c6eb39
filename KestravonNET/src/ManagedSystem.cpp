/*
 * Gives an application its handle to the native system and keeps logging set up on both sides of
 * the boundary. NativeSystem is the gate: operations that need the handle go through it and fail
 * once Dispose has emptied the pointer. Logging calls act on this object's list, the native system
 * and the process-wide ManagedLogger in turn, so their effects reach beyond this object. Action
 * commands run inside a translating wrapper, while the logging calls let native errors through.
 * Enumeration and interface events end in NotYetAvailable.
 */
#include <KestravonNET/ManagedSystem.h>

#include <Kestravon/System.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/ManagedLogger.h>
#include <KestravonNET/ManagedLoggingEvent.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include "LoggingEventRedirector.h"

#include <algorithm>

namespace KestravonNET {

namespace {
// Capacity of the answer array of a system-wide action command.
constexpr uint32_t kSystemActionCommandCapacity = 100;

constexpr const char* kNullLoggingEvent = "ManagedLoggingEvent handle is NULL";

// Marked noreturn so that functions with a result can end in this call without a return statement.
[[noreturn]] void NotYetAvailable(const char* what) {
  throw Runtime::NotImplementedException(std::string(what) + " is not available in this build.");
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

InterfaceList ManagedSystem::GetInterfaces(bool /*updateInterface*/) { NotYetAvailable("Interface enumeration"); }

InterfaceList ManagedSystem::GetInterfaces() { return GetInterfaces(true); }

CameraList ManagedSystem::GetCameras(bool /*updateInterfaces*/, bool /*updateCameras*/) {
  NotYetAvailable("Camera enumeration");
}

CameraList ManagedSystem::GetCameras() { return GetCameras(true, true); }

bool ManagedSystem::UpdateCameras(bool /*updateInterfaces*/) { NotYetAvailable("Camera update"); }

bool ManagedSystem::UpdateCameras() { return UpdateCameras(true); }

void ManagedSystem::DisposeInterfaces(const InterfaceList& /*interfaceList*/) { NotYetAvailable("Interface disposal"); }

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

void ManagedSystem::RegisterInterfaceEvent(const std::shared_ptr<ManagedEvent>& /*evt*/) {
  NotYetAvailable("Interface event registration");
}

void ManagedSystem::UnregisterInterfaceEvent(const std::shared_ptr<ManagedEvent>& /*evt*/) {
  NotYetAvailable("Interface event registration");
}

bool ManagedSystem::IsInUse() { return NativeSystem().IsInUse(); }

ActionCommandResultList ManagedSystem::SendActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask,
                                                         std::optional<uint64_t> actionTime) {
  // The handle is looked up inside the wrapper, so a disposed system is reported in the translated
  // form as well.
  return Detail::ListCall([&] {
    std::vector<Kestravon::ActionCommandResult> answers(kSystemActionCommandCapacity);
    // Passed by pointer: the capacity goes in, and the number of answers is read from it
    // afterwards.
    uint32_t count = kSystemActionCommandCapacity;
    NativeSystem().SendActionCommand(deviceKey, groupKey, groupMask, actionTime.value_or(0), &count, answers.data());
    ActionCommandResultList results;
    // Bounds the loop by the array: a count of 3 yields 3 results, while a count of 130 would
    // yield 100 instead of reading past the end.
    const uint32_t n = std::min(count, kSystemActionCommandCapacity);
    results.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      auto result = std::make_shared<ActionCommandResult>();
      // Each answer is copied into an object of its own, because the native array dies with this
      // call.
      result->DeviceAddress(answers[i].DeviceAddress);
      result->Status(static_cast<ActionCommandStatus>(answers[i].Status));
      results.push_back(std::move(result));
    }
    return results;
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
