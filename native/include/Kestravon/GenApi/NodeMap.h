#pragma once
// The engine's node map: loads a description file (plain or zipped XML) and
// owns its nodes. Node pointers stay valid until the map is destroyed.

#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>
#include <Kestravon/GenApi/IDeviceInfo.h>
#include <Kestravon/GenApi/INodeMap.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Kestravon::GenApi {

namespace Detail {
class NodeMapImpl;
}

class KESTRAVON_API NodeMap : public virtual INodeMap, public virtual IDeviceInfo {
 public:
  explicit NodeMap(const GenICam::gcstring& DeviceName = "Device");
  ~NodeMap() override;
  NodeMap(const NodeMap&) = delete;
  NodeMap& operator=(const NodeMap&) = delete;

  // Each load may run once per map; a second one fails with
  // GENICAM_ERR_LOGICAL. A failed load leaves the map empty and loadable.
  //
  // A file of XML or of zipped XML (recognised by its content). The path is
  // Windows-1252.
  void LoadXMLFromFile(const GenICam::gcstring& FileName);
  // XML text in Windows-1252, like every native string.
  void LoadXMLFromString(const GenICam::gcstring& XMLData);
  // Raw bytes as a device delivers them: XML in any encoding the XML rules
  // recognise (UTF-8 without a declaration), or zipped XML.
  void LoadXMLFromBuffer(const void* pData, size_t Size);
  // A zip file or zip data holding one XML entry (the first ".xml" entry, or
  // the first entry).
  void LoadXMLFromZIPFile(const GenICam::gcstring& ZipFileName);
  void LoadXMLFromZIPData(const void* pData, size_t Size);

  // INodeMap
  void GetNodes(NodeList_t& Nodes) const override;
  INode* GetNode(const GenICam::gcstring& Name) const override;
  void InvalidateNodes() const override;
  bool Connect(IPort* pPort, const GenICam::gcstring& PortName) const override;
  bool Connect(IPort* pPort) const override;
  GenICam::gcstring GetDeviceName() override;
  void Poll(int64_t ElapsedTime) override;
  uint32_t GetNumNodes() const override;

  // IDeviceInfo
  GenICam::gcstring GetModelName() override;
  GenICam::gcstring GetVendorName() override;
  GenICam::gcstring GetToolTip() override;
  GenICam::gcstring GetStandardNameSpace() override;
  void GetGenApiVersion(Version_t& Version, uint16_t& Build) override;
  void GetSchemaVersion(Version_t& Version) override;
  void GetDeviceVersion(Version_t& Version) override;
  GenICam::gcstring GetProductGuid() override;
  GenICam::gcstring GetVersionGuid() override;

 private:
  std::unique_ptr<Detail::NodeMapImpl> impl_;
};

}  // namespace Kestravon::GenApi
