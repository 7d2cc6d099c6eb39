#pragma once
// The native bridge behind a node's Updated event: registered as a callback
// on the wrapper's native node while the wrapper has subscribers, it raises
// Updated on the wrapper for every notification of kind cbPostInsideLock.
//
// The bridge holds the wrapper weakly (a wrapper that is gone gets no
// notification). It always deregisters while the native node still exists:
// the wrapper's disposal and the removal of its last subscriber destroy it
// directly, and a node map that leaves its native map first detaches every
// bridge registered on that map's nodes (CallbackRegistry), including those of
// wrappers outside its table, so no callback ever points at a destroyed
// bridge and no deregistration reaches a destroyed native node.

#include <Kestravon/GenApi/INode.h>
#include <Kestravon/GenApi/Types.h>

#include <cstdint>
#include <memory>
#include <unordered_set>

namespace KestravonNET::GenApi {
class Node;
}

namespace KestravonNET::GenApi::Helper {

class NodeUpdatedHelper;

// The bridges registered on nodes of one native map, owned by the node map
// wrapper bound to it.
class CallbackRegistry {
 public:
  void Add(NodeUpdatedHelper* bridge) { bridges_.insert(bridge); }
  void Remove(NodeUpdatedHelper* bridge) { bridges_.erase(bridge); }
  // Deregisters every bridge now; they stay with their wrappers, inert.
  void DetachAll();

 private:
  std::unordered_set<NodeUpdatedHelper*> bridges_;
};

class NodeUpdatedHelper {
 public:
  // Registers the callback on the wrapper's native node (reading Handle runs
  // the wrapper's liveness check); a failure propagates and leaves nothing
  // registered.
  explicit NodeUpdatedHelper(const std::shared_ptr<Node>& node);
  virtual ~NodeUpdatedHelper();
  NodeUpdatedHelper(const NodeUpdatedHelper&) = delete;
  NodeUpdatedHelper& operator=(const NodeUpdatedHelper&) = delete;

  // Called by the callback adaptor; the native node is not used.
  void FeatureUpdated(::Kestravon::GenApi::INode* node);
  // Deregisters now (native failures swallowed); later notifications and the
  // destructor do nothing native.
  void Detach();

  ::Kestravon::GenApi::CallbackHandleType CallbackHandle() const { return callbackHandle_; }

 private:
  // The native node of a live wrapper, read through its Handle; an error
  // becomes a native exception reported at this entry point's site.
  static ::Kestravon::GenApi::INode* GetNode(const Node& node);

  std::weak_ptr<Node> node_;
  ::Kestravon::GenApi::INode* nativeNode_ = nullptr;
  ::Kestravon::GenApi::CallbackHandleType callbackHandle_ = 0;
  std::shared_ptr<CallbackRegistry> registry_;
};

}  // namespace KestravonNET::GenApi::Helper
