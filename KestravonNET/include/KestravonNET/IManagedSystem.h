#pragma once
// The public interface of the system object.

#include <KestravonNET/ActionCommandResult.h>
#include <KestravonNET/LibraryVersion.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace KestravonNET {

class IManagedInterface;
class IManagedCamera;
class ManagedLoggingEvent;

using InterfaceList = std::vector<std::shared_ptr<IManagedInterface>>;
using CameraList = std::vector<std::shared_ptr<IManagedCamera>>;
using ActionCommandResultList = std::vector<std::shared_ptr<ActionCommandResult>>;

class KESTRAVONNET_API IManagedSystem {
 public:
  virtual ~IManagedSystem() = default;

  virtual InterfaceList GetInterfaces(bool updateInterface) = 0;
  virtual InterfaceList GetInterfaces() = 0;
  virtual CameraList GetCameras(bool updateInterfaces, bool updateCameras) = 0;
  virtual CameraList GetCameras() = 0;
  virtual bool UpdateCameras(bool updateInterfaces) = 0;
  virtual bool UpdateCameras() = 0;
  virtual void DisposeInterfaces(const InterfaceList& interfaceList) = 0;
  virtual void RegisterLoggingEvent(const std::shared_ptr<ManagedLoggingEvent>& loggingCallback) = 0;
  virtual void UnregisterLoggingEvent() = 0;
  // Default arguments follow the static type of the call, so an override does not inherit this
  // one: a call through a derived type needs the default repeated there.
  virtual ActionCommandResultList SendActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask,
                                                    std::optional<uint64_t> actionTime = std::nullopt) = 0;
  virtual std::shared_ptr<LibraryVersion> GetLibraryVersion() = 0;
};

}  // namespace KestravonNET
