#pragma once
// One transport-layer interface of a producer.

#include <Kestravon/ActionCommand.h>
#include <Kestravon/BasePtr.h>
#include <Kestravon/Event.h>
#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>
#include <Kestravon/InterfaceList.h>

#include <cstdint>
#include <memory>

namespace Kestravon {

namespace GenApi {
struct INodeMap;
}

namespace Detail {
struct InterfaceState;
struct InterfaceAccess;
}  // namespace Detail

class KESTRAVON_API Interface {
 public:
  ~Interface();
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  // The interface's ID, unique within the system ("<producer>::<interface>").
  GenICam::gcstring GetID() const;
  GenICam::gcstring GetDisplayName() const;

  // The cameras of the interface, in the producer's order; updateCameras asks
  // the producer again (the first call always does). A device keeps its
  // camera object across enumerations.
  CameraList GetCameras(bool updateCameras = true);
  // Asks the producer for the interface's devices again; true if the list changed.
  bool UpdateCameras();
  // The interface's transport-layer node map.
  GenApi::INodeMap& GetTLNodeMap() const;

  // Arrival and removal events (IArrivalEvent, IRemovalEvent, or both as an
  // InterfaceEvent), called on the producer's thread with the device's serial
  // number; other kinds fail with KESTRAVON_ERR_INVALID_PARAMETER.
  void RegisterEvent(Event& event);
  void UnregisterEvent(Event& event);

  // True while a camera of this interface is initialised.
  bool IsInUse();

  // As System::SendActionCommand, on this interface alone.
  void SendActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask, uint64_t actionTime = 0,
                         uint32_t* pResultSize = nullptr, ActionCommandResult results[] = nullptr);

 private:
  friend struct Detail::InterfaceAccess;
  explicit Interface(std::shared_ptr<Detail::InterfaceState> state);
  std::shared_ptr<Detail::InterfaceState> state_;
};

}  // namespace Kestravon
