#include <Kestravon/GenApi/INode.h>
#include <Kestravon/GenApi/INodeMap.h>
#include <Kestravon/GenApi/IPort.h>
#include <Kestravon/GenApi/NodeMap.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/GenApi/NodeMap.h>
#include <KestravonNET/GenApi/Port.h>
#include <KestravonNET/KestravonException.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/Runtime/Trace.h>
#include <KestravonNET/StringTools.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Detail/NodeFactory.h"
#include "Detail/NodeLog.h"
#include "Helper/NodeUpdatedHelper.h"

namespace KestravonNET::GenApi {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

namespace {

constexpr const char* kNotInitialized =
    "NodeMap is not initialized. Use Loadxxx method or assign valid INodeMap Handle!";
constexpr const char* kDictionaryReadOnly = "Dictionary is read-only.";
constexpr const char* kCollectionReadOnly = "Collection is read-only.";
constexpr const char* kDefaultPortName = "Device";
constexpr const char* kNotPresent = "Node with given name not present: ";

// Walks a snapshot of the table, so that the enumeration stays valid whatever
// happens to the map meanwhile.
class TableEnumerator final : public Runtime::IEnumerator<NodePair> {
 public:
  explicit TableEnumerator(std::vector<NodePair> entries) : entries_(std::move(entries)) {}
  bool MoveNext() override {
    if (next_ >= entries_.size()) return false;
    current_ = next_++;
    return true;
  }
  NodePair Current() const override { return entries_.at(current_); }
  void Reset() override { next_ = 0; }

 private:
  std::vector<NodePair> entries_;
  size_t next_ = 0;
  size_t current_ = 0;
};

// The native form of a lookup name, built in a buffer this thread keeps, so
// that a lookup by an ASCII name allocates nothing once the buffer has held a
// name as long. A lookup nested in another on the same thread (a native map
// that calls back) converts into a copy of its own.
class LookupName {
 public:
  explicit LookupName(const std::string& name) {
    Scratch& scratch = ThreadScratch();
    if (scratch.busy) {
      ToNative(name, own_);
      return;
    }
    ToNative(name, scratch.text);
    scratch.busy = true;
    held_ = &scratch;
  }
  ~LookupName() {
    if (held_ != nullptr) held_->busy = false;
  }
  LookupName(const LookupName&) = delete;
  LookupName& operator=(const LookupName&) = delete;
  const Kestravon::GenICam::gcstring& Native() const { return held_ != nullptr ? held_->text : own_; }

 private:
  struct Scratch {
    Kestravon::GenICam::gcstring text;
    bool busy = false;
  };
  static Scratch& ThreadScratch() {
    thread_local Scratch scratch;
    return scratch;
  }
  Scratch* held_ = nullptr;
  Kestravon::GenICam::gcstring own_;
};

// The slot of a native node index (a power-of-two number of slots, never
// full) that holds node, or the empty one where it goes: Fibonacci hashing of
// the address, taking the top bits of the product (the low bits of an
// object's address carry little), then linear probing.
template <class Slots>
size_t SlotOf(const Slots& slots, const native::INode* node) {
  const size_t mask = slots.size() - 1;
  const uint64_t key = reinterpret_cast<uintptr_t>(node) * 0x9E3779B97F4A7C15ull;
  size_t slot = static_cast<size_t>(key >> (64 - std::countr_zero(slots.size())));
  while (slots[slot].node != nullptr && slots[slot].node != node) slot = (slot + 1) & mask;
  return slot;
}

// The name a node has within its namespace: the qualified name without its
// "Std::" or "Cust::".
std::string_view PlainName(const std::string& qualifiedName) {
  const size_t colons = qualifiedName.find("::");
  return colons == std::string::npos ? std::string_view(qualifiedName)
                                     : std::string_view(qualifiedName).substr(colons + 2);
}

// The slot of the plain-name index that holds name, or the empty one where it goes.
template <class Slots>
size_t NameSlotOf(const Slots& slots, size_t hash, std::string_view name) {
  const size_t mask = slots.size() - 1;
  size_t slot = static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(slots.size())));
  while (slots[slot].entry != nullptr && (slots[slot].hash != hash || PlainName(slots[slot].entry->first) != name))
    slot = (slot + 1) & mask;
  return slot;
}

native::IPort* NativePortOf(const std::shared_ptr<Port>& port) {
  if (!port) throw Runtime::NullReferenceException();
  return dynamic_cast<native::IPort*>(port->Handle());
}

}  // namespace

NodeMap::NodeMap()
    : callbackBridges_(std::make_shared<Helper::CallbackRegistry>()),
      liveness_(std::make_shared<Helper::MapLiveness>()) {}

NodeMap::~NodeMap() {
  liveness_->dead = true;
  callbackBridges_->DetachAll();
  try {
    ChangeHandle(nullptr, nullptr, nullptr);
  } catch (...) {
  }
}

void NodeMap::Dispose() {
  // Every wrapper made over this map counts as disposed from now on, those
  // outside the table too: none of them listens any more.
  callbackBridges_->DetachAll();
  try {
    ChangeHandle(nullptr, nullptr, nullptr);
  } catch (...) {
    // Dispose does not fail: the map is left and the wrappers are released
    // whatever the native map raises on the way.
  }
  Disposed(true);
}

void NodeMap::Disposed(bool value) {
  disposed_ = value;
  liveness_->dead = value;
}

void NodeMap::Handle(NativeHandle handle) {
  // Assigning the same handle keeps the table and the connected ports. Null unbinds, and a handle
  // of the wrong type is refused before anything is released.
  if (handle == handleObject_) return;
  native::INodeMap* nodeMap = dynamic_cast<native::INodeMap*>(handle);
  if (handle != nullptr && nodeMap == nullptr) {
    throw Runtime::InvalidCastException("The given handle is not a valid INodeMap object");
  }
  ChangeHandle(handle, nodeMap, nullptr);
}

void NodeMap::ReleaseTable() {
  for (const NodePair& entry : nodeDict) {
    if (auto* node = dynamic_cast<Runtime::IDisposable*>(entry.second.get())) node->Dispose();
  }
  nodeDict.clear();
  nodeIndex_.clear();
  nativeIndex_.clear();
  nameIndex_.clear();
}

void NodeMap::ChangeHandle(NativeHandle handle, native::INodeMap* nodeMap, std::unique_ptr<native::NodeMap> owned) {
  if (handle != nullptr && weak_from_this().expired()) {
    throw Runtime::InvalidOperationException("A NodeMap must be owned by a std::shared_ptr to bind a native node map");
  }
  // Wrappers outside the table keep their native nodes: on a map that is
  // only left they go on listening, and on an owned map about to be destroyed
  // their callbacks are freed with it, which their bridges learn of.
  ReleaseTable();
  // Ports connected through this object must not stay behind in a native map
  // that outlives it: they would be called after they are gone.
  if (!nodeMapPtr && nodeMapHandle != nullptr) {
    for (const auto& [name, port] : portDict) {
      try {
        nodeMapHandle->Connect(nullptr, ToNative(name));
      } catch (...) {
        // Leaving the map goes on: the other ports are disconnected all the same.
      }
    }
  }
  if (nodeMapPtr) {
    // Wrappers outside the table that still point into the native map about
    // to be destroyed die with it instead of reaching freed nodes.
    liveness_->dead = true;
    liveness_ = std::make_shared<Helper::MapLiveness>();
    liveness_->dead = disposed_;
  }
  nodeMapPtr = std::move(owned);
  portDict.clear();
  handleObject_ = handle;
  nodeMapHandle = nodeMap;
  auto* engineMap = dynamic_cast<native::NodeMap*>(handle);
  deviceInfo = engineMap != nullptr ? static_cast<native::IDeviceInfo*>(engineMap) : nullptr;
  if (nodeMapHandle != nullptr) FillTable();
}

void NodeMap::FillTable() {
  native::NodeList_t nodes;
  NodeCall([&] { nodeMapHandle->GetNodes(nodes); });
  const std::shared_ptr<NodeMap> self = shared_from_this();
  // The wrappers are built and named without their liveness check, which a
  // map loaded after its disposal would fail: the names come from the
  // native nodes, as the wrappers' QualifiedName would give them.
  std::vector<NodePair> wrappers;
  std::vector<const native::INode*> wrapped;  // the native node of each wrapper
  wrappers.reserve(nodes.size());
  wrapped.reserve(nodes.size());
  for (native::INode* node : nodes) {
    try {
      if (std::shared_ptr<INode> wrapper = Detail::MakeWrapper(self, node)) {
        std::string name = NodeCall([&] { return ToManaged(node->GetName(true)); });
        wrappers.emplace_back(std::move(name), std::move(wrapper));
        wrapped.push_back(node);
      }
    } catch (const std::exception& e) {
      Runtime::Trace::WriteLine(e.what());
    } catch (...) {
      // A native failure of no known type skips this node all the same.
      Runtime::Trace::WriteLine(KestravonNET::Detail::kUnknownNativeError);
    }
  }
  nodeDict.clear();
  nodeIndex_.clear();
  nativeIndex_.clear();
  nameIndex_.clear();
  nodeDict.reserve(wrappers.size());
  nodeIndex_.reserve(wrappers.size());
  // Twice the wrappers, rounded up to a power of two: at most half full.
  nativeIndex_.assign(std::bit_ceil(2 * wrappers.size() + 2), NativeSlot{});
  for (size_t i = 0; i < wrappers.size(); ++i) {
    NodePair& entry = wrappers[i];
    if (!nodeIndex_.emplace(entry.first, nodeDict.size()).second) {
      // No half-filled table: the map stays bound, with no wrappers.
      for (const NodePair& built : wrappers) {
        if (auto* node = dynamic_cast<Runtime::IDisposable*>(built.second.get())) node->Dispose();
      }
      nodeDict.clear();
      nodeIndex_.clear();
      nativeIndex_.clear();
      nameIndex_.clear();
      throw Runtime::DuplicateKeyException();
    }
    NativeSlot& slot = nativeIndex_[SlotOf(nativeIndex_, wrapped[i])];
    if (slot.node == nullptr) slot = NativeSlot{wrapped[i], nodeDict.size()};
    nodeDict.push_back(std::move(entry));
  }
  // Filled once the table no longer moves: the slots point into it.
  nameIndex_.assign(nativeIndex_.size(), NameSlot{});
  for (const NodePair& entry : nodeDict) {
    const std::string_view name = PlainName(entry.first);
    const size_t hash = std::hash<std::string_view>{}(name);
    NameSlot& slot = nameIndex_[NameSlotOf(nameIndex_, hash, name)];
    if (slot.entry == nullptr) {
      slot = NameSlot{hash, &entry, false};
    } else {
      slot.shared = true;
    }
  }
}

void NodeMap::Load(const std::function<void(native::NodeMap&)>& load) {
  auto loaded = std::make_unique<native::NodeMap>(kDefaultPortName);
  loaded->SetStrictLoading(strictLoading_);
  // The deviations are kept whether or not the load succeeds.
  const auto keepDeviations = [&] {
    native::LoadDeviationList_t found;
    loaded->GetLoadDeviations(found);
    loadDeviations_.clear();
    for (const native::LoadDeviation& d : found) {
      loadDeviations_.push_back(
          LoadDeviation{ToManaged(d.NodeName), ToManaged(d.ElementName), d.Line, ToManaged(d.Message)});
    }
  };
  try {
    NodeCall([&] { load(*loaded); });
  } catch (...) {
    keepDeviations();
    throw;
  }
  keepDeviations();
  native::NodeMap* raw = loaded.get();
  ChangeHandle(static_cast<native::INodeMap*>(raw), raw, std::move(loaded));
}

void NodeMap::LoadXMLFromFile(const std::string& filename) {
  const auto path = ToNative(filename);
  Load([&](native::NodeMap& map) { map.LoadXMLFromFile(path); });
}

void NodeMap::LoadXMLFromString(const std::string& xml) {
  const auto text = ToNative(xml);
  Load([&](native::NodeMap& map) { map.LoadXMLFromString(text); });
}

void NodeMap::LoadXMLFromZIPFile(const std::string& zipFileName) {
  const auto path = ToNative(zipFileName);
  Load([&](native::NodeMap& map) { map.LoadXMLFromZIPFile(path); });
}

void NodeMap::CheckStatus() const {
  if (nodeMapHandle == nullptr) throw Runtime::InvalidOperationException(kNotInitialized);
  if (disposed_) throw Runtime::InvalidOperationException("NodeMap has been disposed");
  if (!portDict.empty()) SweepPorts();
}

void NodeMap::SweepPorts() const {
  std::vector<std::string> dead;
  for (const auto& [name, port] : portDict) {
    if (port->Handle() == nullptr) dead.push_back(name);
  }
  if (dead.empty()) return;
  for (const std::string& name : dead) {
    try {
      nodeMapHandle->Connect(nullptr, ToNative(name));
    } catch (...) {
      // The sweep runs inside every checked call: a port the native map will
      // not disconnect must not make the call fail; the entry goes all the same.
    }
  }
  std::erase_if(portDict,
                [&](const auto& entry) { return std::find(dead.begin(), dead.end(), entry.first) != dead.end(); });
  const_cast<NodeMap*>(this)->InvalidateNodes();
}

int32_t NodeMap::Count() const {
  CheckStatus();
  return static_cast<int32_t>(nodeDict.size());
}

bool NodeMap::ContainsKey(const std::string& name) const {
  CheckStatus();
  return nodeIndex_.contains(name);
}

bool NodeMap::TryGetValue(const std::string& name, std::shared_ptr<INode>& node) const {
  CheckStatus();
  const auto found = nodeIndex_.find(name);
  if (found == nodeIndex_.end()) return false;
  node = nodeDict[found->second].second;
  return true;
}

std::shared_ptr<INode> NodeMap::operator[](const std::string& name) const {
  CheckStatus();
  if (!nameIndex_.empty()) {
    const size_t hash = std::hash<std::string_view>{}(name);
    const NameSlot& slot = nameIndex_[NameSlotOf(nameIndex_, hash, name)];
    if (slot.entry != nullptr && !slot.shared) return slot.entry->second;
  }
  native::INode* node = nullptr;
  {
    const LookupName nativeName(name);
    // Not guarded: a native failure of the lookup passes through.
    node = nodeMapHandle->GetNode(nativeName.Native());
  }
  if (node == nullptr) {
    // The record's text is built in a buffer this thread keeps (a logging
    // subscriber that looks a name up gets a text of its own).
    thread_local std::string message;
    thread_local bool logging = false;
    if (logging) {
      Detail::LogDebug(kNotPresent + name);
    } else {
      message.assign(kNotPresent).append(name);
      logging = true;
      try {
        Detail::LogDebug(message);
      } catch (...) {
        logging = false;
        throw;
      }
      logging = false;
    }
    return nullptr;
  }
  // A node of the table is found by its native node, which is the same as by
  // its qualified name, without asking the node for its name.
  if (!nativeIndex_.empty()) {
    const NativeSlot& slot = nativeIndex_[SlotOf(nativeIndex_, node)];
    if (slot.node == node) return nodeDict[slot.position].second;
  }
  // A node the native map did not list at the fill: by its qualified name.
  const auto found = nodeIndex_.find(ToManaged(node->GetName(true)));
  if (found == nodeIndex_.end()) throw Runtime::KeyNotFoundException();
  return nodeDict[found->second].second;
}

std::vector<std::string> NodeMap::Keys() const {
  CheckStatus();
  std::vector<std::string> keys;
  keys.reserve(nodeDict.size());
  for (const NodePair& entry : nodeDict) keys.push_back(entry.first);
  return keys;
}

std::vector<std::shared_ptr<INode>> NodeMap::Values() const {
  CheckStatus();
  std::vector<std::shared_ptr<INode>> values;
  values.reserve(nodeDict.size());
  for (const NodePair& entry : nodeDict) values.push_back(entry.second);
  return values;
}

bool NodeMap::Contains(const NodePair& pair) const {
  CheckStatus();
  const auto found = nodeIndex_.find(pair.first);
  // Compares wrappers by pointer, so a different wrapper on the same native node does not match.
  return found != nodeIndex_.end() && nodeDict[found->second].second == pair.second;
}

void NodeMap::CopyTo(std::vector<NodePair>& array, int32_t index) const {
  CheckStatus();
  if (index < 0) throw Runtime::ArgumentException("Index is less than zero.", "index");
  // The array is never enlarged: with 3 entries and index 3 a size of 6 is needed, and 5 is
  // refused.
  if (array.size() < static_cast<size_t>(index) + nodeDict.size()) {
    throw Runtime::ArgumentException(
        "Destination array is not long enough to copy all the items in the collection. Check array index and length.");
  }
  std::copy(nodeDict.begin(), nodeDict.end(), array.begin() + index);
}

void NodeMap::SetItem(const std::string&, const std::shared_ptr<INode>&) {
  throw Runtime::NotSupportedException(kDictionaryReadOnly);
}
void NodeMap::Add(const std::string&, const std::shared_ptr<INode>&) {
  throw Runtime::NotSupportedException(kDictionaryReadOnly);
}
bool NodeMap::Remove(const std::string&) { throw Runtime::NotSupportedException(kDictionaryReadOnly); }
void NodeMap::Add(const NodePair&) { throw Runtime::NotSupportedException(kCollectionReadOnly); }
bool NodeMap::Remove(const NodePair&) { throw Runtime::NotSupportedException(kCollectionReadOnly); }
void NodeMap::Clear() { throw Runtime::NotSupportedException(kCollectionReadOnly); }

std::unique_ptr<Runtime::IEnumerator<NodePair>> NodeMap::DoGetEnumerator() const {
  CheckStatus();
  return std::make_unique<TableEnumerator>(nodeDict);
}

void NodeMap::Connect(const std::shared_ptr<Port>& port, const std::string& name) {
  CheckStatus();
  native::IPort* nativePort = NativePortOf(port);
  const auto nativeName = ToNative(name);
  NodeCall([&] { nodeMapHandle->Connect(nativePort, nativeName); });
  const auto same =
      std::find_if(portDict.begin(), portDict.end(), [&](const auto& entry) { return entry.first == name; });
  if (same != portDict.end()) {
    same->second = port;
  } else {
    portDict.emplace_back(name, port);
  }
}

void NodeMap::Connect(const std::shared_ptr<Port>& port) {
  CheckStatus();
  native::IPort* nativePort = NativePortOf(port);
  NodeCall([&] { nodeMapHandle->Connect(nativePort); });
  // The form without a name is recorded under the default port name, so a later named connect to
  // "Device" replaces the same entry.
  const auto same =
      std::find_if(portDict.begin(), portDict.end(), [](const auto& entry) { return entry.first == kDefaultPortName; });
  if (same != portDict.end()) {
    same->second = port;
  } else {
    portDict.emplace_back(kDefaultPortName, port);
  }
}

void NodeMap::InvalidateNodes() {
  CheckStatus();
  NodeCall([&] { nodeMapHandle->InvalidateNodes(); });
}

void NodeMap::Poll(int64_t elapsedTime) {
  CheckStatus();
  NodeCall([&] { nodeMapHandle->Poll(elapsedTime); });
}

native::IDeviceInfo& NodeMap::DeviceInfo() const {
  CheckStatus();
  if (deviceInfo == nullptr) throw KestravonException("The node map has no device information");
  return *deviceInfo;
}

namespace {
Version ToVersion(const native::Version_t& version) {
  // The unsigned native numbers are kept bit for bit: 65535 reads as -1.
  return Version(static_cast<int16_t>(version.Major), static_cast<int16_t>(version.Minor),
                 static_cast<int16_t>(version.SubMinor));
}
}  // namespace

std::string NodeMap::ModelName() const {
  native::IDeviceInfo& info = DeviceInfo();
  return NodeCall([&] { return ToManaged(info.GetModelName()); });
}

std::string NodeMap::VendorName() const {
  native::IDeviceInfo& info = DeviceInfo();
  return NodeCall([&] { return ToManaged(info.GetVendorName()); });
}

std::string NodeMap::ToolTip() const {
  native::IDeviceInfo& info = DeviceInfo();
  return NodeCall([&] { return ToManaged(info.GetToolTip()); });
}

std::string NodeMap::StandardNameSpace() const {
  native::IDeviceInfo& info = DeviceInfo();
  return NodeCall([&] { return ToManaged(info.GetStandardNameSpace()); });
}

Version NodeMap::GenApiVersion() const {
  native::IDeviceInfo& info = DeviceInfo();
  return NodeCall([&] {
    native::Version_t version;
    uint16_t build = 0;
    // The build number arrives with the version in one native call; it is dropped here and served
    // by GenApiBuild.
    info.GetGenApiVersion(version, build);
    return ToVersion(version);
  });
}

int16_t NodeMap::GenApiBuild() const {
  native::IDeviceInfo& info = DeviceInfo();
  return NodeCall([&] {
    native::Version_t version;
    uint16_t build = 0;
    info.GetGenApiVersion(version, build);
    // Narrowed to a signed type like the version parts: 40000 reads as -25536.
    return static_cast<int16_t>(build);
  });
}

Version NodeMap::SchemaVersion() const {
  native::IDeviceInfo& info = DeviceInfo();
  return NodeCall([&] {
    native::Version_t version;
    info.GetSchemaVersion(version);
    return ToVersion(version);
  });
}

Version NodeMap::DeviceVersion() const {
  native::IDeviceInfo& info = DeviceInfo();
  return NodeCall([&] {
    native::Version_t version;
    info.GetDeviceVersion(version);
    return ToVersion(version);
  });
}

std::string NodeMap::ProductGuid() const {
  native::IDeviceInfo& info = DeviceInfo();
  return NodeCall([&] { return ToManaged(info.GetProductGuid()); });
}

std::string NodeMap::VersionGuid() const {
  native::IDeviceInfo& info = DeviceInfo();
  return NodeCall([&] { return ToManaged(info.GetVersionGuid()); });
}

}  // namespace KestravonNET::GenApi
