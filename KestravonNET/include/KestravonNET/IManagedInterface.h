#pragma once
// The public interface of a transport-layer interface.

#include <Kestravon/BasePtr.h>
#include <KestravonNET/IManagedSystem.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace KestravonNET {

namespace GenApi {
class INodeMap;
}

class ManagedEvent;
class ManagedTransportLayerInterface;

class KESTRAVONNET_API IManagedInterface : public Runtime::IDisposable {
 public:
  virtual CameraList GetCameras(bool updateCameras) = 0;
  virtual CameraList GetCameras() = 0;
  virtual bool UpdateCameras() = 0;
  virtual Kestravon::InterfacePtr* GetNativeInterfacePtr() = 0;
  virtual std::shared_ptr<GenApi::INodeMap> GetTLNodeMap() = 0;
  virtual void RegisterEvent(const std::shared_ptr<ManagedEvent>& event) = 0;
  virtual void UnregisterEvent(const std::shared_ptr<ManagedEvent>& event) = 0;
  virtual ActionCommandResultList SendActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask,
                                                    std::optional<uint64_t> actionTime = std::nullopt) = 0;
  virtual std::shared_ptr<ManagedTransportLayerInterface> TLInterface() const = 0;
  virtual bool IsInUse() = 0;
};

}  // namespace KestravonNET
