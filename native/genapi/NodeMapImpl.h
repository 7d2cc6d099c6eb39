#pragma once
// The state of one loaded node map: its nodes, their links, the device
// information, the lock, the callbacks and the invalidation machinery.
//
// Every public operation on a node or the map runs through Run(), which takes
// the map's re-entrant lock once for the outermost operation. Writes and
// invalidations mark the nodes they affect; when the outermost operation ends
// the callbacks of the marked nodes are called once each, first with
// cbPostInsideLock while the lock is held, then with cbPostOutsideLock after
// it has been released.

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/INodeMap.h>
#include <Kestravon/GenApi/NodeCallback.h>
#include <Kestravon/GenApi/Types.h>
#include <Kestravon/Limits.h>

#include "genapi/Arena.h"
#include "genapi/MapLock.h"
#include "genapi/NameIndex.h"
#include "genapi/Node.h"
#include "genapi/formula/Formula.h"

#include <array>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Kestravon::GenApi::Detail {

class PortNode;

struct DeviceInformation {
  GenICam::gcstring modelName, vendorName, toolTip, standardNameSpace, productGuid, versionGuid;
  Version_t schemaVersion, deviceVersion;
};

struct Poller {
  Node* node;
  Node* blocker;    // pBlockPolling: no polling while it reads non-zero
  int64_t elapsed;  // milliseconds since the node was last invalidated by polling
};

class NodeMapImpl {
 public:
  NodeMapImpl(INodeMap& outer, GenICam::gcstring deviceName);
  ~NodeMapImpl();
  NodeMapImpl(const NodeMapImpl&) = delete;
  NodeMapImpl& operator=(const NodeMapImpl&) = delete;

  // Runs one public operation under the map's lock (see the file comment).
  template <class F>
  decltype(auto) Run(F&& operation) {
    Enter();
    using R = decltype(operation());
    if constexpr (std::is_void_v<R>) {
      try {
        operation();
      } catch (...) {
        LeaveAfterFailure();
        throw;
      }
      Leave();
    } else {
      R result = InvokeGuarded(operation);
      Leave();
      return result;
    }
  }

  // A node's value changed (written, invalidated): drops the caches of every
  // node depending on it and marks them, and the node itself, for
  // notification. The node's own caches are dropped when dropOwn is set.
  void Changed(Node* node, bool dropOwn);

  // Map operations.
  INode* Find(std::string_view name) const;
  void InvalidateAll();
  bool Connect(IPort* port, std::string_view portName);
  void Poll(int64_t elapsed);
  CallbackHandleType Register(Node* node, CNodeCallback* callback);
  bool Deregister(Node* node, CallbackHandleType handle);

  INodeMap& Outer() const { return *outer_; }
  // Expires when the map is destroyed. Chunk and event ports connected to its
  // port nodes hold it weakly, so they never touch the nodes of a map that is
  // gone.
  std::weak_ptr<const void> Lifetime() const { return lifetime_; }
  const GenICam::gcstring& DeviceName() const { return deviceName_; }
  bool Loaded() const { return loaded_; }

  // Depth of internal evaluation, bounded by kMaxReferenceDepth and, past a
  // few levels, by the machine stack the calling thread has left (threads
  // with small stacks run out before the depth cap); the stack of nodes being
  // evaluated makes error messages read like a path.
  void PushEvaluation(const Node* node) {
    if (evalDepth_ >= Limits::kMaxReferenceDepth) ThrowTooDeep(node);
    if (evalDepth_ % kStackCheckDepth == 0 && evalDepth_ != 0 && MachineStackLow()) ThrowStackLow(node);
    evalStack_[evalDepth_++] = node;
  }
  void PopEvaluation() { --evalDepth_; }
  // "A > B > C: message", from the evaluation stack ending in node.
  std::string PathMessage(const Node* node, std::string_view message) const;

  // Filled by the loader. The arena comes first, so it goes last: the nodes,
  // their names and properties live in it.
  Arena arena_;
  std::vector<std::unique_ptr<Node>> nodes_;   // document order
  std::vector<std::unique_ptr<Node>> hidden_;  // inline nodes, not in the list
  NameIndex index_;
  std::vector<PortNode*> ports_;
  std::vector<Poller> pollers_;
  // Value stacks of large formulas, reserved while loading (see Scratch).
  Formula::Scratch formulaScratch_;
  DeviceInformation info_;
  bool loaded_ = false;
  // The nodes that cannot be used, each with the node whose fault it is: itself
  // (its description, or a formula inside it, is faulty; text says how, as
  // "<Element> at line N: ...") or a node it reads.
  struct Fault {
    const Node* cause;
    std::string text;
  };
  std::unordered_map<const Node*, Fault> faults_;

 private:
  struct Registration {
    CallbackHandleType handle;
    Node* node;
    CNodeCallback* callback;
    bool alive;
  };

  void Enter() {
    mutex_.lock();
    ++opDepth_;
  }
  void Leave() {
    if (--opDepth_ != 0 || pending_ == 0) {
      mutex_.unlock();
      return;
    }
    Dispatch(false);
  }
  void LeaveAfterFailure() noexcept;
  template <class F>
  decltype(auto) InvokeGuarded(F& operation) {
    try {
      return operation();
    } catch (...) {
      LeaveAfterFailure();
      throw;
    }
  }
  // Calls the callbacks of the marked nodes; unlocks. Rethrows the first
  // error a callback raised unless an operation error is already on its way.
  void Dispatch(bool failed);
  void Mark(Node* node) {
    if (node->notify_ != notifyStamp_) {
      node->notify_ = notifyStamp_;
      ++pending_;
    }
  }
  void PurgeDeadRegistrations();
  [[noreturn]] void ThrowTooDeep(const Node* node) const;
  [[noreturn]] void ThrowStackLow(const Node* node) const;
  static bool MachineStackLow();

  // The machine stack is checked every this many levels of evaluation: far
  // less than the reserve it keeps is used in between.
  static constexpr uint32_t kStackCheckDepth = 16;

  INodeMap* outer_;
  GenICam::gcstring deviceName_;
  std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);

  mutable MapLock mutex_;
  uint32_t opDepth_ = 0;
  uint32_t evalDepth_ = 0;
  std::array<const Node*, Limits::kMaxReferenceDepth> evalStack_{};

  uint32_t visitStamp_ = 0;
  uint32_t notifyStamp_ = 1;
  uint32_t pending_ = 0;
  std::vector<Node*> walk_;

  std::vector<std::unique_ptr<Registration>> registrations_;
  CallbackHandleType nextHandle_ = 1;
  uint32_t dispatching_ = 0;
};

// Marks a node as being evaluated for the lifetime of the guard.
class EvalGuard {
 public:
  EvalGuard(NodeMapImpl& map, const Node* node) : map_(map) { map_.PushEvaluation(node); }
  ~EvalGuard() { map_.PopEvaluation(); }
  EvalGuard(const EvalGuard&) = delete;
  EvalGuard& operator=(const EvalGuard&) = delete;

 private:
  NodeMapImpl& map_;
};

template <class F>
decltype(auto) Node::Run(F&& operation) const {
  return map_->Run([&]() -> decltype(auto) {
    if (faulted_) ThrowUnusable();
    return operation();
  });
}

}  // namespace Kestravon::GenApi::Detail

// Raises a Kestravon::Exception whose message starts with the path of nodes
// being evaluated, ending in node.
#define GENAPI_THROW(node, code, message)                                                                          \
  throw ::Kestravon::Exception(__LINE__, __FILE__, __func__, (node)->Map().PathMessage((node), (message)).c_str(), \
                               (code))
