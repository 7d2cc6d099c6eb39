#pragma once
// The camera object's base: holds the native camera (borrowed from the
// handle the derived ManagedCamera owns) and forwards the life cycle, the
// three node maps, raw port access, acquisition, events and the queries.
//
// Failures. Every operation but the transport-layer node maps, TLDevice and
// TLStream first checks the native camera: once it is released the
// operation fails with ObjectDisposedException naming the object's type
// ("KestravonNET.ManagedCamera"). A native failure arrives as
// KestravonException with the native code; errors of the object layer (a
// null event, a buffer too small) arrive as they are.
//
// Node maps. The transport-layer device and stream node maps are wrapped
// when the native camera is attached, so they and their feature objects
// (TLDevice, TLStream) are there before Init; a map the native camera cannot
// give is logged at error level and left null. Every GetNodeMap makes a new
// wrapper of the camera's own node map. The wrappers of the camera's own map
// are disposed by DeInit, and every wrapper by the release of the native
// camera, so that nothing made over the camera's native maps (node maps,
// their node objects, the typed and transport-layer features) can reach
// them once they may be gone: such objects then report themselves disposed.
//
// The camera takes no lock: one thread uses it at a time.

#include <Kestravon/Camera.h>
#include <KestravonNET/IManagedCameraBase.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KestravonNET {

namespace GenApi {
class NodeMap;
}

class KESTRAVONNET_API ManagedCameraBase : public virtual IManagedCameraBase, public virtual Runtime::IDisposable {
 public:
  ~ManagedCameraBase() override;
  ManagedCameraBase(const ManagedCameraBase&) = delete;
  ManagedCameraBase& operator=(const ManagedCameraBase&) = delete;

  // Initialises the native camera, then GetNodeMap.
  std::shared_ptr<GenApi::INodeMap> InitBase() override;
  // De-initialises the native camera, disposes the wrappers of its node map
  // and forgets the current one.
  void DeInitBase() override;
  // A new wrapper of the camera's node map, which becomes the current one,
  // also when the native camera then refuses the map.
  std::shared_ptr<GenApi::INodeMap> GetNodeMap() override;
  // The wrappers made at attachment, without the disposed check; a map the
  // native camera could not give fails with KestravonException "Parameter
  // m_pGenTLNodeMap is not initialized" / "Parameter m_pStreamNodeMap is not
  // initialized".
  std::shared_ptr<GenApi::INodeMap> GetTLDeviceNodeMap() override;
  std::shared_ptr<GenApi::INodeMap> GetTLStreamNodeMap() override;
  GenApi::AccessMode GetAccessMode() override;
  std::string GetUniqueID() override;
  // Reads or writes length bytes at address through buffer's first bytes.
  // An empty buffer fails with IndexOutOfRangeException, a length beyond
  // the buffer's size with ArgumentException, before any native call.
  void ReadPort(uint64_t address, std::vector<uint8_t>& buffer, uint64_t length) override;
  void WritePort(uint64_t address, const std::vector<uint8_t>& buffer, uint64_t length) override;
  void BeginAcquisition() override;
  void EndAcquisition() override;
  // A new image object for the next image of stream 0, waiting at most
  // timeout milliseconds (without one: without a limit). The image stays
  // valid after EndAcquisition, DeInit and the camera's disposal, until it
  // is released or disposed.
  std::shared_ptr<IManagedImage> GetNextImage(uint64_t timeout) override;
  std::shared_ptr<IManagedImage> GetNextImage() override;
  bool IsStreaming() override;
  std::string GetGuiXml() override;
  bool IsInitialized() override;
  bool IsValid() override;
  // Registering a null event fails with NullReferenceException, a disposed
  // one with ObjectDisposedException naming its class; unregistering a
  // disposed one does nothing, as it is registered nowhere.
  void RegisterEvent(const std::shared_ptr<ManagedEvent>& event, const std::string& eventName) override;
  void RegisterEvent(const std::shared_ptr<ManagedEvent>& event) override;
  void UnregisterEvent(const std::shared_ptr<ManagedEvent>& event) override;
  uint32_t DiscoverMaxPacketSize() override;
  std::shared_ptr<ManagedTransportLayerDevice> TLDevice() const override;
  std::shared_ptr<ManagedTransportLayerStream> TLStream() const override;

  // Calls the disposal with its disposing flag set.
  void Dispose() override;

  // The transport-layer feature objects, built at attachment.
  std::shared_ptr<ManagedTransportLayerDevice> m_genTLDeviceInfo;
  std::shared_ptr<ManagedTransportLayerStream> m_genTLDataStreamInfo;

 protected:
  // Every field null: only ManagedCamera makes camera objects.
  ManagedCameraBase();

  // The disposal of the derived class; the base's own releases nothing.
  virtual void Dispose(bool disposing);

  // Stores the native camera; a non-null one also gets its transport-layer
  // node maps and feature objects.
  void SetBaseCamera(Kestravon::CameraBase* camera);
  // Disposes every node map wrapper made over the native camera's maps; the
  // derived class calls it before it drops the native camera.
  void ReleaseNodeMaps();

  std::shared_ptr<GenApi::NodeMap> m_pNodeMap;
  std::shared_ptr<GenApi::NodeMap> m_pGenTLNodeMap;
  std::shared_ptr<GenApi::NodeMap> m_pStreamNodeMap;

 private:
  Kestravon::CameraBase& NativeCamera() const;
  // A new wrapper of a transport-layer map, or null (logged) when the native
  // camera raises instead of giving it.
  std::shared_ptr<GenApi::NodeMap> WrapTransportLayerMap(
      const std::function<Kestravon::GenApi::INodeMap&(Kestravon::CameraBase&)>& get);
  void ReleaseDeviceNodeMaps();

  Kestravon::CameraBase* m_pNativeCameraBase = nullptr;
  // Every wrapper GetNodeMap made since the last DeInit.
  std::vector<std::weak_ptr<GenApi::NodeMap>> deviceNodeMaps_;
};

}  // namespace KestravonNET
