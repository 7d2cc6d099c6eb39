#pragma once
// The process-wide system object: the entry point of the native library.

#include <Kestravon/ActionCommand.h>
#include <Kestravon/BasePtr.h>
#include <Kestravon/Event.h>
#include <Kestravon/Export.h>
#include <Kestravon/InterfaceList.h>
#include <Kestravon/LogLevel.h>

#include <cstdint>
#include <memory>

namespace Kestravon {

struct KESTRAVON_API LibraryVersion {
  int32_t major;
  int32_t minor;
  int32_t type;
  int32_t build;
};

namespace Detail {
struct SystemState;
struct SystemAccess;
}  // namespace Detail

class KESTRAVON_API System {
 public:
  // A handle to the one system object of the process. The first call creates
  // it and loads the producers; when the last handle drops, the producers are
  // shut down and their threads joined. A later call creates a new system.
  static SystemPtr GetInstance();

  ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  // The interfaces of every loaded producer, in producer order.
  InterfaceList GetInterfaces(bool updateInterface = true);
  // The cameras of every interface, interface by interface.
  CameraList GetCameras(bool updateInterfaces = true, bool updateCameras = true);
  // Asks every interface to update its camera list; true if any list changed.
  bool UpdateCameras(bool updateInterfaces = true);

  // Arrival and removal events on every current interface.
  void RegisterInterfaceEvent(Event& event, bool updateInterface = true);
  void UnregisterInterfaceEvent(Event& event);

  // Logging events receive the library's log records whose priority passes
  // the level set here (a smaller number is more severe).
  void RegisterLoggingEvent(LoggingEvent& handler);
  void UnregisterLoggingEvent(LoggingEvent& handler);
  void UnregisterAllLoggingEvents();
  void SetLoggingEventPriorityLevel(int32_t level);
  int32_t GetLoggingEventPriorityLevel() const;

  // True while a camera of this system is initialised.
  bool IsInUse();

  // Sends an action command on every interface. *pResultSize is the capacity
  // of results on entry and the number of answers written on return; at most
  // that many entries are written. pResultSize may be null when no answers
  // are wanted; results may be null only when the capacity is 0.
  void SendActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask, uint64_t actionTime = 0,
                         uint32_t* pResultSize = nullptr, ActionCommandResult results[] = nullptr);

  LibraryVersion GetLibraryVersion() const;

 private:
  friend struct Detail::SystemAccess;
  System();
  std::shared_ptr<Detail::SystemState> state_;
};

}  // namespace Kestravon
