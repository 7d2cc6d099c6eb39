#pragma once
// The native bridge behind a node's Updated event: registered as a callback
// on the wrapper's native node while the wrapper has subscribers, it raises
// Updated on the wrapper for every notification of kind cbPostInsideLock.
//
// The bridge holds the wrapper weakly (a wrapper that is gone gets no
// notification). It deregisters when the wrapper is disposed or loses its
// last subscriber, and when the wrapper's node map is disposed or destroyed
// (CallbackRegistry: wrappers outside the table then count as disposed).
// A node map that moves to another native map leaves the bridges of wrappers
// outside its table registered on the old one. Whenever a native map frees a
// callback itself (it is being destroyed), the bridge learns of it, so no
// deregistration ever reaches a destroyed native node, and the callback never
// points at a destroyed bridge.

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

class BridgeCallback;

// The bridges of the wrappers made over one node map wrapper, on whichever
// native map; owned by that node map wrapper.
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

 private:
  friend class BridgeCallback;

  // The native side freed the callback (its map is being destroyed): there
  // is nothing left to deregister.
  void CallbackFreed();

  // The native node of a live wrapper, read through its Handle; an error
  // becomes a native exception reported at this entry point's site.
  static ::Kestravon::GenApi::INode* GetNode(const Node& node);

  std::weak_ptr<Node> node_;
  ::Kestravon::GenApi::INode* nativeNode_ = nullptr;
  ::Kestravon::GenApi::CallbackHandleType callbackHandle_ = 0;
  BridgeCallback* callback_ = nullptr;  // the registered callback, while registered
  std::shared_ptr<CallbackRegistry> registry_;
};

}  // namespace KestravonNET::GenApi::Helper
