#pragma once
// One transport-layer interface of the native library, as the system's
// GetInterfaces hands it out: a new object on every enumeration, with its
// own interface and system handles, its transport-layer node map and the
// feature object over it (TLInterface).
//
// Failures. Once disposed (or when made without a handle) every operation
// but GetTLNodeMap, TLInterface and GetNativeInterfacePtr fails with
// NullReferenceException "Native interface pointer is null.", and
// GetTLNodeMap with NullReferenceException "ManagedTransportLayerInterface
// pointer is null."; TLInterface and GetNativeInterfacePtr are null. A native
// failure arrives as KestravonException with the native code.
//
// Disposal drops the handles, and disposes the node map wrapper first, so
// that the feature object's nodes (and anything else made over that map)
// report themselves disposed instead of reaching a native map that may be
// gone. It does not unregister events, which stay with the native interface,
// and does not touch the cameras handed out, which hold handles of their own.
//
// The interface object takes no lock: callers serialise its use.

#include <Kestravon/BasePtr.h>
#include <KestravonNET/IManagedInterface.h>
#include <KestravonNET/Runtime/Export.h>

#include <memory>

namespace KestravonNET {

namespace GenApi {
class NodeMap;
}

class KESTRAVONNET_API ManagedInterface : public IManagedInterface {
 public:
  // Behaves as a disposed object.
  ManagedInterface();
  // Shares the native interface of the handle and wraps its transport-layer
  // node map; a failure there ends the construction.
  explicit ManagedInterface(const Kestravon::InterfacePtr& nativeInterface);
  ~ManagedInterface() override;
  ManagedInterface(const ManagedInterface&) = delete;
  ManagedInterface& operator=(const ManagedInterface&) = delete;

  // New camera objects, in the native library's order.
  CameraList GetCameras(bool updateCameras) override;
  CameraList GetCameras() override;
  bool UpdateCameras() override;
  Kestravon::InterfacePtr* GetNativeInterfacePtr() override;
  std::shared_ptr<GenApi::INodeMap> GetTLNodeMap() override;
  // Arrival and removal events. The registration stays with the native
  // interface after this object is disposed. Registering a null event fails
  // with NullReferenceException, a disposed one with ObjectDisposedException
  // naming its class; unregistering a disposed one does nothing.
  void RegisterEvent(const std::shared_ptr<ManagedEvent>& event) override;
  void UnregisterEvent(const std::shared_ptr<ManagedEvent>& event) override;
  // Answers of the devices of this interface, at most 25; an action time of
  // 0 when none is given.
  ActionCommandResultList SendActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask,
                                            std::optional<uint64_t> actionTime = std::nullopt) override;
  std::shared_ptr<ManagedTransportLayerInterface> TLInterface() const override;
  bool IsInUse() override;

  void Dispose() override;

 private:
  Kestravon::Interface& NativeInterface() const;

  // The handles come first, so that the node map goes before them.
  std::unique_ptr<Kestravon::InterfacePtr> m_pNativeInterface;
  std::unique_ptr<Kestravon::SystemPtr> m_pNativeSystemPtr;
  std::shared_ptr<GenApi::NodeMap> m_pNodeMap;
  std::shared_ptr<ManagedTransportLayerInterface> m_genTLInterfaceInfo;
};

}  // namespace KestravonNET
