#pragma once
// The public interface of a camera's life cycle, node maps and acquisition.

#include <KestravonNET/GenApi/Enums.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KestravonNET {

namespace GenApi {
class INodeMap;
}

class IManagedImage;
class ManagedEvent;
class ManagedTransportLayerDevice;
class ManagedTransportLayerStream;

class KESTRAVONNET_API IManagedCameraBase {
 public:
  virtual ~IManagedCameraBase() = default;

  virtual std::shared_ptr<GenApi::INodeMap> InitBase() = 0;
  virtual void DeInitBase() = 0;
  virtual std::shared_ptr<GenApi::INodeMap> GetNodeMap() = 0;
  virtual std::shared_ptr<GenApi::INodeMap> GetTLDeviceNodeMap() = 0;
  virtual std::shared_ptr<GenApi::INodeMap> GetTLStreamNodeMap() = 0;
  virtual GenApi::AccessMode GetAccessMode() = 0;
  virtual std::string GetUniqueID() = 0;
  virtual void ReadPort(uint64_t address, std::vector<uint8_t>& buffer, uint64_t length) = 0;
  virtual void WritePort(uint64_t address, const std::vector<uint8_t>& buffer, uint64_t length) = 0;
  virtual void BeginAcquisition() = 0;
  virtual void EndAcquisition() = 0;
  virtual std::shared_ptr<IManagedImage> GetNextImage(uint64_t timeout) = 0;
  virtual std::shared_ptr<IManagedImage> GetNextImage() = 0;
  virtual bool IsStreaming() = 0;
  virtual std::string GetGuiXml() = 0;
  virtual bool IsInitialized() = 0;
  virtual bool IsValid() = 0;
  virtual void RegisterEvent(const std::shared_ptr<ManagedEvent>& event, const std::string& eventName) = 0;
  virtual void RegisterEvent(const std::shared_ptr<ManagedEvent>& event) = 0;
  virtual void UnregisterEvent(const std::shared_ptr<ManagedEvent>& event) = 0;
  virtual uint32_t DiscoverMaxPacketSize() = 0;
  virtual std::shared_ptr<ManagedTransportLayerDevice> TLDevice() const = 0;
  virtual std::shared_ptr<ManagedTransportLayerStream> TLStream() const = 0;
};

}  // namespace KestravonNET
