/*
 * Reads and changes one native node for application code and relays its update notifications.
 * Accessors check liveness first, then call the native node and convert the result. Related nodes
 * are not wrapped anew: Cached looks them up in the owning map, so callers get the map's own
 * wrappers. The first Updated subscriber creates a native callback bridge, and the removal of the
 * last one destroys it. ReleaseNative ends the link to the native side and runs from both disposal
 * and the destructor.
 */
#include <Kestravon/GenApi/INode.h>
#include <Kestravon/GenApi/IRegister.h>
#include <Kestravon/GenApi/ISelector.h>
#include <Kestravon/GenApi/IValue.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/GenApi/NodeMap.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/StringTools.h>

#include <algorithm>

#include "Helper/NodeUpdatedHelper.h"

namespace KestravonNET::GenApi {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

// The map is held weakly, since its table owns wrappers and a strong link would form a cycle. The
// liveness token is shared, so the map can mark it dead even for wrappers outside its table. A
// null map is accepted; a null handle is not, because its cast yields null.
Node::Node(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle)
    : nodeMap_(map),
      mapLiveness_(map != nullptr ? map->liveness_ : nullptr),
      nodeHandle(dynamic_cast<native::INode*>(handle)) {
  selectorHandle = nodeHandle;
  if (nodeHandle == nullptr) throw Runtime::InvalidCastException("The given handle is not a valid INode object");
}

Node::~Node() { ReleaseNative(); }

void Node::ThrowDisposed() { throw Runtime::InvalidOperationException("Node has been disposed"); }

AccessMode Node::AccessMode() const {
  CheckStatus();
  return ToAccessMode(nodeHandle->GetAccessMode());
}

std::string Node::DisplayName() const {
  CheckStatus();
  return NodeCall([&] { return ToManaged(nodeHandle->GetDisplayName()); });
}

std::string Node::Name() const {
  CheckStatus();
  return NodeCall([&] { return ToManaged(nodeHandle->GetName(false)); });
}

NameSpace Node::NameSpace() const {
  CheckStatus();
  return NodeCall([&] { return ToNameSpace(nodeHandle->GetNameSpace()); });
}

std::string Node::ToolTip() const {
  CheckStatus();
  return NodeCall([&] { return ToManaged(nodeHandle->GetToolTip()); });
}

std::string Node::Description() const {
  CheckStatus();
  return NodeCall([&] { return ToManaged(nodeHandle->GetDescription()); });
}

std::string Node::QualifiedName() const {
  CheckStatus();
  return NodeCall([&] { return ToManaged(nodeHandle->GetName(true)); });
}

Visibility Node::Visibility() const {
  CheckStatus();
  return NodeCall([&] { return ToVisibility(nodeHandle->GetVisibility()); });
}

bool Node::IsStreamable() const {
  CheckStatus();
  return NodeCall([&] { return nodeHandle->IsStreamable(); });
}

bool Node::IsCachable() const {
  CheckStatus();
  return NodeCall([&] { return nodeHandle->IsCachable(); });
}

CachingMode Node::CachingMode() const {
  CheckStatus();
  return NodeCall([&] { return ToCachingMode(nodeHandle->GetCachingMode()); });
}

int64_t Node::PollingTime() const {
  CheckStatus();
  return NodeCall([&] { return nodeHandle->GetPollingTime(); });
}

std::string Node::EventID() const {
  CheckStatus();
  return NodeCall([&] { return ToManaged(nodeHandle->GetEventID()); });
}

void Node::Invalidate() {
  CheckStatus();
  NodeCall([&] { nodeHandle->InvalidateNode(); });
}

void Node::ImposeAccessMode(GenApi::AccessMode mode) {
  CheckStatus();
  const auto code = static_cast<native::EAccessMode>(ToNativeCode(mode));
  NodeCall([&] { nodeHandle->ImposeAccessMode(code); });
}

void Node::ImposeVisibility(GenApi::Visibility visibility) {
  CheckStatus();
  const auto code = static_cast<native::EVisibility>(ToNativeCode(visibility));
  NodeCall([&] { nodeHandle->ImposeVisibility(code); });
}

bool Node::IsVisible(GenApi::Visibility reference) const {
  CheckStatus();
  const int32_t limit = ToNativeCode(reference);
  // Compares numeric codes: a node of code 2 is visible at a limit of 2 or 3, but not at 1.
  return NodeCall([&] { return static_cast<int32_t>(nodeHandle->GetVisibility()) <= limit; });
}

bool Node::IsAvailable() const {
  CheckStatus();
  const int32_t mode = NodeCall([&] { return static_cast<int32_t>(nodeHandle->GetAccessMode()); });
  // NA and NI both count as unavailable, whereas IsImplemented rules out NI alone: an NA node is
  // implemented but not available.
  return mode != native::NA && mode != native::NI;
}

bool Node::IsImplemented() const {
  CheckStatus();
  return NodeCall([&] { return nodeHandle->GetAccessMode() != native::NI; });
}

bool Node::IsReadable() const {
  CheckStatus();
  const int32_t mode = NodeCall([&] { return static_cast<int32_t>(nodeHandle->GetAccessMode()); });
  return mode == native::RO || mode == native::RW;
}

bool Node::IsWritable() const {
  CheckStatus();
  const int32_t mode = NodeCall([&] { return static_cast<int32_t>(nodeHandle->GetAccessMode()); });
  return mode == native::WO || mode == native::RW;
}

bool Node::IsRegister() const {
  CheckStatus();
  return dynamic_cast<native::IRegister*>(nodeHandle) != nullptr;
}

bool Node::IsSelector() const {
  CheckStatus();
  return NodeCall([&] { return selectorHandle->IsSelector(); });
}

// Goes by qualified name through the map's operator[], so the result is the wrapper in the table.
// Null comes back when the map is gone, when node is null or when the native map does not know the
// name; a node that the native map knows but the table lacks raises KeyNotFoundException.
std::shared_ptr<INode> Node::Cached(native::INode* node) const {
  const std::shared_ptr<GenApi::NodeMap> map = nodeMap_.lock();
  if (!map || node == nullptr) return nullptr;
  const std::string name = NodeCall([&] { return ToManaged(node->GetName(true)); });
  return (*map)[name];
}

std::vector<std::shared_ptr<IValue>> Node::FeatureList(bool selected) const {
  CheckStatus();
  native::FeatureList_t list;
  NodeCall([&] {
    if (selected) {
      selectorHandle->GetSelectedFeatures(list);
    } else {
      selectorHandle->GetSelectingFeatures(list);
    }
  });
  // Sized to the native list up front so that positions match: entry i belongs to native feature
  // i, even where it stays null.
  std::vector<std::shared_ptr<IValue>> features(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    native::INode* node = list[i] != nullptr ? list[i]->GetNode() : nullptr;
    const std::shared_ptr<INode> cached = Cached(node);
    features[i] = std::dynamic_pointer_cast<IValue>(cached);
    // A name the map does not resolve stays null; a wrapper that is no value
    // (a port node) is a cast error, not a silent gap in the list.
    if (cached && !features[i]) throw Runtime::InvalidCastException();
  }
  return features;
}

std::vector<std::shared_ptr<IValue>> Node::SelectedFeatures() const { return FeatureList(true); }

std::vector<std::shared_ptr<IValue>> Node::SelectingFeatures() const { return FeatureList(false); }

std::vector<std::shared_ptr<INode>> Node::Children() const {
  CheckStatus();
  native::NodeList_t list;
  NodeCall([&] { nodeHandle->GetChildren(list, native::ctReadingChildren); });
  std::vector<std::shared_ptr<INode>> children(list.size());
  // An unresolved child stays as a null entry instead of shortening the list, so callers must test
  // the elements.
  for (size_t i = 0; i < list.size(); ++i) children[i] = Cached(list[i]);
  return children;
}

std::shared_ptr<INode> Node::Alias() const {
  CheckStatus();
  native::INode* alias = NodeCall([&] { return nodeHandle->GetAlias(); });
  return Cached(alias);
}

std::shared_ptr<GenApi::NodeMap> Node::NodeMap() const {
  CheckStatus();
  return nodeMap_.lock();
}

std::map<std::string, Property> Node::Properties() const {
  CheckStatus();
  return NodeCall([&] {
    native::gcstring_vector names;
    nodeHandle->GetPropertyNames(names);
    std::map<std::string, Property> properties;
    for (const auto& name : names) {
      ::Kestravon::GenICam::gcstring value;
      ::Kestravon::GenICam::gcstring attribute;
      nodeHandle->GetProperty(name, value, attribute);
      // If the native list repeats a name, the later value and attribute replace the earlier ones.
      properties.insert_or_assign(ToManaged(name), Property(ToManaged(value), ToManaged(attribute)));
    }
    return properties;
  });
}

NativeHandle Node::Handle() const {
  CheckStatus();
  return nodeHandle;
}

void Node::Handle(NativeHandle handle) {
  if (auto* node = dynamic_cast<native::INode*>(handle)) nodeHandle = node;
}

void Node::add_Updated(const NodeEventHandler& handler) {
  if (updatedEvent_.empty()) {
    std::shared_ptr<Node> self = weak_from_this().lock();
    if (!self) {
      throw Runtime::InvalidOperationException(
          "A node must be owned by a std::shared_ptr to receive Updated notifications");
    }
    // The bridge is created before the handler is stored, so if registration throws, the list
    // stays empty and the next call tries again.
    updateHelper = std::make_unique<Helper::NodeUpdatedHelper>(self);
  }
  updatedEvent_.push_back(handler);
}

void Node::remove_Updated(const NodeEventHandler& handler) {
  const auto last = std::find(updatedEvent_.rbegin(), updatedEvent_.rend(), handler);
  if (last == updatedEvent_.rend()) return;
  // Removes the latest of several equal handlers. A reverse iterator's base lies one past its
  // element, hence the extra step: with A, B, A, removing A finds index 2, next(last).base()
  // points at index 2, and A, B remain.
  updatedEvent_.erase(std::next(last).base());
  // A disposed node has no bridge any more, though its list may still hold handlers.
  if (updateHelper && updatedEvent_.empty()) updateHelper.reset();
}

void Node::raise_Updated(const std::shared_ptr<INode>& node) {
  // A subscriber may subscribe or unsubscribe while it runs.
  const std::vector<NodeEventHandler> subscribers = updatedEvent_;
  // A handler removed during this loop is still called this round, and one added waits for the
  // next notification.
  for (const NodeEventHandler& subscriber : subscribers) subscriber(node);
}

// May run twice, from disposal and again from the destructor; the second pass finds the bridge
// gone and the pointers null, so it changes nothing.
void Node::ReleaseNative() {
  // Deregisters the native callback; its native failures are swallowed there.
  updateHelper.reset();
  nodeMap_.reset();
  mapLiveness_.reset();
  nodeHandle = nullptr;
  selectorHandle = nullptr;
  disposed_ = true;
}

void Node::Dispose(bool) { ReleaseNative(); }

void Node::Dispose() { Dispose(true); }

// Serves constructors that build a wrapper from an existing one, as IntegerNode does. Null and an
// INode that is not a Node both fail the cast.
std::shared_ptr<GenApi::NodeMap> Node::SourceMap(const std::shared_ptr<INode>& node) {
  const auto source = std::dynamic_pointer_cast<Node>(node);
  if (!source) throw Runtime::InvalidCastException();
  return source->NodeMap();
}

NativeHandle Node::SourceHandle(const std::shared_ptr<INode>& node) {
  const auto source = std::dynamic_pointer_cast<Node>(node);
  if (!source) throw Runtime::InvalidCastException();
  return source->Handle();
}

// Expects a non-null node. The flags are copied once, so later changes on the source do not
// follow.
void Node::CopyVerifyFlags(const std::shared_ptr<INode>& node) {
  verifyRead_ = node->VerifyRead();
  verifyWrite_ = node->VerifyWrite();
}

}  // namespace KestravonNET::GenApi
