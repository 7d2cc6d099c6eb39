#include "Helper/NodeUpdatedHelper.h"

#include <Kestravon/GenApi/NodeCallback.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/GenApi/NodeMap.h>
#include <KestravonNET/KestravonException.h>

namespace KestravonNET::GenApi::Helper {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::CallbackCall;
namespace Sites = KestravonNET::Detail::CallbackSites;

// The member-callback adaptor for FeatureUpdated, which also tells its bridge
// when the native side frees it.
class BridgeCallback final
    : public native::Member_NodeCallback<NodeUpdatedHelper, void (NodeUpdatedHelper::*)(native::INode*)> {
 public:
  BridgeCallback(native::INode* node, NodeUpdatedHelper& bridge)
      : Member_NodeCallback(node, bridge, &NodeUpdatedHelper::FeatureUpdated, native::cbPostInsideLock),
        bridge_(&bridge) {}
  ~BridgeCallback() override {
    if (bridge_ != nullptr) bridge_->CallbackFreed();
  }
  // The bridge deregisters: a callback deregistered while callbacks are
  // being delivered is freed later, possibly after the bridge.
  void Release() { bridge_ = nullptr; }

 private:
  NodeUpdatedHelper* bridge_;
};

void CallbackRegistry::DetachAll() {
  // Detach removes nothing from the set; take the set first all the same.
  const std::unordered_set<NodeUpdatedHelper*> bridges = std::move(bridges_);
  bridges_.clear();
  for (NodeUpdatedHelper* bridge : bridges) bridge->Detach();
}

native::INode* NodeUpdatedHelper::GetNode(const Node& node) {
  return CallbackCall(Sites::GetNode, [&] {
    auto* nativeNode = dynamic_cast<native::INode*>(node.Handle());
    if (nativeNode == nullptr) throw KestravonException("The node wrapper has no native node");
    return nativeNode;
  });
}

NodeUpdatedHelper::NodeUpdatedHelper(const std::shared_ptr<Node>& node) : node_(node) {
  // The liveness check runs first, outside the entry point, so that a
  // disposed wrapper reports itself to the subscriber as such.
  node->CheckStatus();
  nativeNode_ = GetNode(*node);
  auto* callback = new BridgeCallback(nativeNode_, *this);
  try {
    callbackHandle_ = KestravonNET::Detail::NodeCall([&] { return nativeNode_->RegisterCallback(callback); });
  } catch (...) {
    callback->Release();
    callback->Destroy();
    throw;
  }
  callback_ = callback;
  if (const std::shared_ptr<GenApi::NodeMap> map = node->nodeMap_.lock()) {
    registry_ = map->callbackBridges_;
    registry_->Add(this);
  }
}

NodeUpdatedHelper::~NodeUpdatedHelper() {
  Detach();
  if (registry_) registry_->Remove(this);
}

void NodeUpdatedHelper::Detach() {
  if (callbackHandle_ == 0) return;
  const native::CallbackHandleType handle = callbackHandle_;
  callbackHandle_ = 0;
  callback_->Release();
  callback_ = nullptr;
  // The node the callback was registered on, recorded then: a disposed or
  // dying wrapper no longer answers Handle, and the node still exists, since
  // a native map that frees its callbacks tells the bridge (CallbackFreed).
  try {
    nativeNode_->DeregisterCallback(handle);
  } catch (...) {
    // Detach runs from Dispose and destructors and has nothing to undo: the
    // bridge is released either way, and a callback the node still holds is
    // freed with its map.
  }
}

void NodeUpdatedHelper::CallbackFreed() {
  callbackHandle_ = 0;
  callback_ = nullptr;
  nativeNode_ = nullptr;
}

void NodeUpdatedHelper::FeatureUpdated(native::INode*) {
  CallbackCall(Sites::Raise, [&] {
    if (const std::shared_ptr<Node> node = node_.lock()) node->raise_Updated(node);
  });
}

}  // namespace KestravonNET::GenApi::Helper
