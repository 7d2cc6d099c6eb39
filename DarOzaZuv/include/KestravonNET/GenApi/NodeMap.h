#pragma once
// The object layer's view of one native node map. Bound to a native map
// (Handle) or owning one loaded from GenICam XML, it wraps every native node
// once, keeps the wrappers under their qualified names, and hands out those
// same objects on every lookup. To callers it is a read-only dictionary.
//
// A NodeMap lives in a shared_ptr: binding a handle needs it, since the
// wrappers refer back to their map.

#include <KestravonNET/GenApi/EnumerableFactory.h>
#include <KestravonNET/GenApi/IDeviceInfo.h>
#include <KestravonNET/GenApi/INodeMap.h>
#include <KestravonNET/GenApi/LoadDeviation.h>
#include <KestravonNET/GenApi/NativeHandle.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Kestravon::GenApi {
struct INode;
struct INodeMap;
struct IDeviceInfo;
class NodeMap;
}  // namespace Kestravon::GenApi

namespace KestravonNET::GenApi {

namespace Helper {
class CallbackRegistry;
class NodeUpdatedHelper;
struct MapLiveness;
}  // namespace Helper

class Node;

class KESTRAVONNET_API NodeMap : public Helper::NodeEnumerableFactory,
                                 public virtual INodeMap,
                                 public virtual IDeviceInfo,
                                 public Runtime::IDisposable,
                                 public std::enable_shared_from_this<NodeMap> {
 public:
  NodeMap();
  ~NodeMap() override;
  NodeMap(const NodeMap&) = delete;
  NodeMap& operator=(const NodeMap&) = delete;

  // The native node map every operation acts on; no check.
  NativeHandle Handle() const { return handleObject_; }
  // A different handle disposes every wrapper of the table, destroys an owned
  // native map (wrappers made outside the table over its nodes then report
  // themselves disposed), disconnects and forgets the ports connected through
  // this object, and fills the table anew. Wrappers outside the table over a
  // map that is only left keep their native nodes and their subscribers. A
  // handle that is no native node map: InvalidCastException "The given handle
  // is not a valid INodeMap object", and nothing changes.
  void Handle(NativeHandle handle);
  // Loads into a new native map named "Device", which this object then owns.
  // A failed load leaves everything as it was but the deviations. A file may
  // hold XML or zipped XML (recognised by its content); a zip file holds one
  // XML entry (the first ".xml" entry, or the first entry).
  void LoadXMLFromFile(const std::string& filename);
  void LoadXMLFromString(const std::string& xml);
  void LoadXMLFromZIPFile(const std::string& zipFileName);
  // Loads are tolerant by default: a description that departs from the
  // schema in single nodes loads, and its deviations are logged and kept. A
  // strict load fails instead with a KestravonException (GENICAM_ERR_PROPERTY)
  // listing every deviation on a line of its own. Applies to later loads.
  bool StrictLoading() const { return strictLoading_; }
  void StrictLoading(bool value) { strictLoading_ = value; }
  // The deviations the last load met, by line: after a tolerant load, after a
  // strict load that failed on them, and those met before a load was refused.
  const std::vector<LoadDeviation>& LoadDeviations() const { return loadDeviations_; }
  bool Disposed() const { return disposed_; }

  // The dictionary view; every member runs the liveness check.
  int32_t Count() const override;
  // Qualified names only.
  bool ContainsKey(const std::string& name) const override;
  bool TryGetValue(const std::string& name, std::shared_ptr<INode>& node) const override;
  // Any name the native map resolves: the cached wrapper, or null with a
  // debug log line when there is no such node.
  std::shared_ptr<INode> operator[](const std::string& name) const override;
  std::vector<std::string> Keys() const override;
  std::vector<std::shared_ptr<INode>> Values() const override;
  bool Contains(const NodePair& pair) const override;
  void CopyTo(std::vector<NodePair>& array, int32_t index) const override;
  // Always true, without a check.
  bool IsReadOnly() const override { return true; }
  // NotSupportedException "Dictionary is read-only." ...
  void SetItem(const std::string& name, const std::shared_ptr<INode>& node) override;
  void Add(const std::string& name, const std::shared_ptr<INode>& node) override;
  bool Remove(const std::string& name) override;
  // ... and "Collection is read-only.".
  void Add(const NodePair& pair) override;
  bool Remove(const NodePair& pair) override;
  void Clear() override;

  // Connects the port under a port name ("Device" for the second form) and
  // keeps it until it is disposed or the handle changes.
  void Connect(const std::shared_ptr<Port>& port, const std::string& name) override;
  void Connect(const std::shared_ptr<Port>& port) override;
  void InvalidateNodes() override;
  void Poll(int64_t elapsedTime) override;

  // The device information of a map of the engine's own class; any other
  // native map fails with a KestravonException.
  std::string ModelName() const override;
  std::string VendorName() const override;
  std::string ToolTip() const override;
  std::string StandardNameSpace() const override;
  GenApi::Version GenApiVersion() const override;
  int16_t GenApiBuild() const override;
  GenApi::Version SchemaVersion() const override;
  GenApi::Version DeviceVersion() const override;
  std::string ProductGuid() const override;
  std::string VersionGuid() const override;

  void Dispose() override;

  using INodeMap::Add;
  using INodeMap::GetNode;
  using INodeMap::Remove;

 protected:
  void Disposed(bool value);
  std::unique_ptr<Runtime::IEnumerator<NodePair>> DoGetEnumerator() const override;

 private:
  friend class Helper::NodeUpdatedHelper;
  friend class Node;

  void CheckStatus() const;
  void SweepPorts() const;
  // owned, when given, is the native map behind handle, which this object
  // then owns.
  void ChangeHandle(NativeHandle handle, ::Kestravon::GenApi::INodeMap* nodeMap,
                    std::unique_ptr<::Kestravon::GenApi::NodeMap> owned);
  void FillTable();
  void ReleaseTable();
  ::Kestravon::GenApi::IDeviceInfo& DeviceInfo() const;
  void Load(const std::function<void(::Kestravon::GenApi::NodeMap&)>& load);

  NativeHandle handleObject_ = nullptr;
  ::Kestravon::GenApi::INodeMap* nodeMapHandle = nullptr;
  ::Kestravon::GenApi::IDeviceInfo* deviceInfo = nullptr;
  std::unique_ptr<::Kestravon::GenApi::NodeMap> nodeMapPtr;
  bool disposed_ = false;
  bool strictLoading_ = false;
  std::vector<LoadDeviation> loadDeviations_;
  // The wrapper table, in fill order, and its index by qualified name.
  std::vector<NodePair> nodeDict;
  std::unordered_map<std::string, size_t> nodeIndex_;
  // The same entries by native node, for the lookup by any name form: open
  // addressing over a power-of-two number of slots, at most half of them used.
  struct NativeSlot {
    const ::Kestravon::GenApi::INode* node = nullptr;
    size_t position = 0;
  };
  std::vector<NativeSlot> nativeIndex_;
  // The entries by the plain name within their qualified name, so that a
  // lookup by a node's own name needs no native call: open addressing like
  // the index above; a plain name that two entries share is left to the
  // native lookup.
  struct NameSlot {
    size_t hash = 0;
    const NodePair* entry = nullptr;
    bool shared = false;
  };
  std::vector<NameSlot> nameIndex_;
  // Connected ports by port name, in connection order; the sweep drops
  // disposed ones, so it changes even in const operations.
  mutable std::vector<std::pair<std::string, std::shared_ptr<Port>>> portDict;
  // The Updated bridges of every wrapper made over this map, deregistered
  // when it is disposed or destroyed.
  std::shared_ptr<Helper::CallbackRegistry> callbackBridges_;
  // Set once disposed or destroyed, or once an owned native map is destroyed
  // (then replaced by a new one); the wrappers check it.
  std::shared_ptr<Helper::MapLiveness> liveness_;
};

}  // namespace KestravonNET::GenApi
