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
#include <vector>

namespace Kestravon::GenApi {

namespace Detail {
class NodeMapImpl;
}

// A place where a description file departs from the schema and the loader
// took it anyway. A fault confined to one node never refuses the file: an
// element that only describes or presents the node (a Visibility or
// Streamable word, a tool tip, an invalidator or category feature naming no
// node) takes its default and the node works; a fault in what defines the
// node's value, range, access or registers makes the node, and every node that
// reads it, fail when used with GENICAM_ERR_PROPERTY naming that node, the
// element and its line. A reference to a node with a floating-point value
// where an integer is wanted reads the float rounded to the nearest integer
// (halves away from zero); its writes pass the integer on as a float. Unknown
// elements and node kinds, and nodes without a name, are skipped.
struct KESTRAVON_API LoadDeviation {
  GenICam::gcstring NodeName;     // empty where no node is concerned
  GenICam::gcstring ElementName;  // the element, or the node kind for a fault of the node as a whole
  uint32_t Line = 0;              // in the description, from 1
  GenICam::gcstring Message;      // the whole text, as logged
};
using LoadDeviationList_t = std::vector<LoadDeviation>;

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

  // Loads are tolerant by default: a description that departs from the schema
  // in single nodes loads (see LoadDeviation), with one warning in the log per
  // deviation. A strict load fails instead, with GENICAM_ERR_PROPERTY listing
  // every deviation on a line of its own, and leaves the map empty. Either way
  // a description that cannot be used at all is refused: not XML, no
  // RegisterDescription root, two nodes of one name, nodes that refer to each
  // other in a cycle, or beyond the limits of Kestravon/Limits.h.
  void SetStrictLoading(bool Strict);
  bool GetStrictLoading() const;
  // The deviations the last load met, by line: after a tolerant load, after a
  // strict load that failed on them, and those met before a load was refused.
  void GetLoadDeviations(LoadDeviationList_t& Deviations) const;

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
  bool strict_ = false;
  LoadDeviationList_t deviations_;
};

}  // namespace Kestravon::GenApi
