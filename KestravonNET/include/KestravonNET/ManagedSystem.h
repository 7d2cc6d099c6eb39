#pragma once
// The system object: the application's way into the camera library.

#include <Kestravon/BasePtr.h>
#include <KestravonNET/IManagedSystem.h>
#include <KestravonNET/ManagedLoggingLevel.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <memory>
#include <mutex>
#include <vector>

namespace Kestravon {
class LoggingEvent;
}

namespace KestravonNET {

class ManagedEvent;

// Every system object holds its own handle to the one native system object of
// the process; two system objects can live side by side. After Dispose, the
// operations that need the handle fail with NullReferenceException (the list
// operations report it as a KestravonException with KESTRAVON_ERR_ERROR).
class KESTRAVONNET_API ManagedSystem : public IManagedSystem, public Runtime::IDisposable {
 public:
  // Not translated: a native failure reaches the caller as the native exception.
  ManagedSystem();
  ~ManagedSystem() override;
  ManagedSystem(const ManagedSystem&) = delete;
  ManagedSystem& operator=(const ManagedSystem&) = delete;

  // Enumeration. Every call makes new objects, which the caller owns; the
  // objects of earlier calls are left as they are. GetInterfaces holds the
  // interface-list lock throughout (and logs "Entering GetInterfaces()" and
  // "Leaving GetInterfaces()" at debug level); GetCameras holds the
  // camera-list lock throughout, so the order is always camera-list lock,
  // then interface-list lock; both locks are re-entrant. A native failure
  // arrives as KestravonException with the native code; any other error
  // inside (a wrapper constructor's, a nested KestravonException, the null
  // reference after Dispose) as a KestravonException with its message and
  // KESTRAVON_ERR_ERROR. Without arguments the update flags are true.
  InterfaceList GetInterfaces(bool updateInterface) override;
  InterfaceList GetInterfaces() override;
  // The cameras of each interface in turn; the interfaces asked are disposed.
  CameraList GetCameras(bool updateInterfaces, bool updateCameras) override;
  CameraList GetCameras() override;
  // Asks every interface (also after one answered true); true if any list
  // changed. No camera-list lock; failures are not translated here.
  bool UpdateCameras(bool updateInterfaces) override;
  bool UpdateCameras() override;
  // Disposes each element, skipping nulls; works after Dispose.
  void DisposeInterfaces(const InterfaceList& interfaceList) override;

  // Logging subscribers receive the object layer's records whose level is at
  // or below the threshold, and the native library's records that pass the
  // native level; both are set by SetLoggingEventPriorityLevel. A null
  // subscriber fails with KestravonException "ManagedLoggingEvent handle is
  // NULL". The native calls are not translated. Registering appends to this
  // object's list even when the subscriber is already in it; the loggers
  // hold it once.
  void RegisterLoggingEvent(const std::shared_ptr<ManagedLoggingEvent>& loggingCallback) override;
  // Removes every subscriber, from the native system and the object layer's logger.
  void UnregisterLoggingEvent() override;
  // Removes the subscriber's first entry here, then the subscriber from both loggers.
  void UnregisterLoggingEvent(const std::shared_ptr<ManagedLoggingEvent>& loggingCallback);
  // The same number goes to the native library and the object layer's logger.
  void SetLoggingEventPriorityLevel(ManagedLoggingLevel level);
  // The object layer's threshold; works after Dispose.
  ManagedLoggingLevel GetLoggingEventPriorityLevel();

  // Arrival and removal events on every current interface: the registration
  // stays with the native interfaces (an interface that shows up later is
  // not covered). A disposed event is refused with ObjectDisposedException
  // before the enumeration; the loop stops at the first failure.
  void RegisterInterfaceEvent(const std::shared_ptr<ManagedEvent>& evt);
  void UnregisterInterfaceEvent(const std::shared_ptr<ManagedEvent>& evt);

  // The native system object's in-use flag. Not translated.
  bool IsInUse();

  // Answers of the devices the command reached, at most 100; an action time of
  // 0 when none is given.
  ActionCommandResultList SendActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask,
                                            std::optional<uint64_t> actionTime = std::nullopt) override;

  // The object layer's own version, a new record on every call.
  std::shared_ptr<LibraryVersion> GetLibraryVersion() override;

  // Drops this object's handle to the native system; a second call does nothing.
  void Dispose() override;

 private:
  // The native system, or NullReferenceException after disposal.
  Kestravon::System& NativeSystem() const;
  // The subscriber's native event, or NullReferenceException once it is disposed.
  static Kestravon::LoggingEvent& NativeEventOf(ManagedLoggingEvent& loggingCallback);

  std::unique_ptr<Kestravon::SystemPtr> m_pNativeSystemPtr;
  std::vector<std::shared_ptr<ManagedLoggingEvent>> m_callbackList;
  std::recursive_mutex m_interfaceListLock;
  std::recursive_mutex m_cameraListLock;
};

}  // namespace KestravonNET
