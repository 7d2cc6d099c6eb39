#include "genapi/NodeMapImpl.h"

#include "genapi/Port.h"

#include <algorithm>
#include <cstdint>

#include <pthread.h>

namespace Kestravon::GenApi::Detail {

NodeMapImpl::NodeMapImpl(INodeMap& outer, GenICam::gcstring deviceName)
    : outer_(&outer), deviceName_(std::move(deviceName)) {}

NodeMapImpl::~NodeMapImpl() {
  // The map owns the callbacks registered on it. Destroy must not throw out
  // of a destructor; a failing one is dropped.
  for (auto& registration : registrations_) {
    try {
      registration->callback->Destroy();
    } catch (...) {
    }
  }
}

void NodeMapImpl::LeaveAfterFailure() noexcept {
  if (--opDepth_ != 0 || pending_ == 0) {
    mutex_.unlock();
    return;
  }
  // What changed before the failure is still announced; the operation's own
  // error is the one the caller sees.
  try {
    Dispatch(true);
  } catch (...) {
    // A callback's error would replace the operation's own.
  }
}

void NodeMapImpl::Changed(Node* origin, bool dropOwn) {
  if (++visitStamp_ == 0) {
    for (auto& node : nodes_) node->visit_ = 0;
    for (auto& node : hidden_) node->visit_ = 0;
    visitStamp_ = 1;
  }
  const uint32_t stamp = visitStamp_;
  walk_.clear();
  walk_.push_back(origin);
  origin->visit_ = stamp;
  while (!walk_.empty()) {
    Node* node = walk_.back();
    walk_.pop_back();
    if (node != origin || dropOwn) node->DropCaches();
    if (node->callbacks_ != 0) Mark(node);
    for (uint32_t i = 0; i < node->dependentCount_; ++i) {
      Node* dependent = node->dependents_[i];
      if (dependent->visit_ != stamp) {
        dependent->visit_ = stamp;
        walk_.push_back(dependent);
      }
    }
  }
}

INode* NodeMapImpl::Find(std::string_view name) const {
  int required = -1;
  if (name.substr(0, 5) == "Std::") {
    required = Standard;
    name.remove_prefix(5);
  } else if (name.substr(0, 6) == "Cust::") {
    required = Custom;
    name.remove_prefix(6);
  }
  Node* node = index_.Find(name);
  if (node == nullptr) return nullptr;
  if (required >= 0 && node->GetNameSpace() != required) return nullptr;
  return node;
}

void NodeMapImpl::InvalidateAll() {
  for (auto& node : nodes_) {
    node->DropCaches();
    if (node->callbacks_ != 0) Mark(node.get());
  }
  for (auto& node : hidden_) node->DropCaches();
}

bool NodeMapImpl::Connect(IPort* port, std::string_view portName) {
  Node* found = index_.Find(portName);
  if (found == nullptr || !(found->Caps() & kCapPort)) return false;
  auto* node = static_cast<PortNode*>(found);
  node->ConnectPort(port);
  Changed(node, true);
  return true;
}

void NodeMapImpl::Poll(int64_t elapsed) {
  if (elapsed <= 0) return;
  for (Poller& poller : pollers_) {
    if (poller.blocker && poller.blocker->ReadInt(false, false) != 0) continue;
    poller.elapsed = elapsed > INT64_MAX - poller.elapsed ? INT64_MAX : poller.elapsed + elapsed;
    if (poller.elapsed >= poller.node->pollingTime_) {
      poller.elapsed = 0;
      Changed(poller.node, true);
    }
  }
}

CallbackHandleType NodeMapImpl::Register(Node* node, CNodeCallback* callback) {
  auto registration = std::make_unique<Registration>(Registration{nextHandle_++, node, callback, true});
  registrations_.push_back(std::move(registration));
  ++node->callbacks_;
  return registrations_.back()->handle;
}

bool NodeMapImpl::Deregister(Node* node, CallbackHandleType handle) {
  const auto it = std::find_if(registrations_.begin(), registrations_.end(),
                               [&](const auto& r) { return r->handle == handle && r->node == node && r->alive; });
  if (it == registrations_.end()) return false;
  Registration& registration = **it;
  registration.alive = false;
  --node->callbacks_;
  // While callbacks are being delivered the registration stays in place, so
  // that a callback may deregister itself; it is destroyed afterwards.
  if (dispatching_ == 0) {
    CNodeCallback* callback = registration.callback;
    registrations_.erase(it);
    callback->Destroy();
  }
  return true;
}

void NodeMapImpl::PurgeDeadRegistrations() {
  std::vector<CNodeCallback*> dead;
  registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                      [&](const auto& r) {
                                        if (r->alive) return false;
                                        dead.push_back(r->callback);
                                        return true;
                                      }),
                       registrations_.end());
  for (CNodeCallback* callback : dead) {
    try {
      callback->Destroy();
    } catch (...) {
      // The registration is gone already; one callback that fails to destroy
      // itself must not keep the others alive.
    }
  }
}

void NodeMapImpl::Dispatch(bool failed) {
  // Lock held, outermost operation finished.
  const uint32_t stamp = notifyStamp_;
  if (++notifyStamp_ == 0) {
    for (auto& node : nodes_) node->notify_ = 0;
    for (auto& node : hidden_) node->notify_ = 0;
    notifyStamp_ = 1;
  }
  pending_ = 0;
  std::vector<Registration*> batch;
  for (auto& registration : registrations_)
    if (registration->alive && registration->node->notify_ == stamp) batch.push_back(registration.get());

  std::exception_ptr first;
  // Callbacks that write nodes nest dispatches on their own thread; a runaway
  // chain of them stops at the reference depth instead of exhausting the stack.
  static thread_local uint32_t dispatchDepth = 0;
  if (dispatchDepth >= Limits::kMaxReferenceDepth) {
    mutex_.unlock();
    if (failed) return;
    KESTRAVON_THROW(GENICAM_ERR_RUN_TIME, "Node callbacks nest deeper than the reference depth limit");
  }
  ++dispatching_;
  ++dispatchDepth;
  struct DepthGuard {
    uint32_t& depth;
    ~DepthGuard() { --depth; }
  } depthGuard{dispatchDepth};
  for (Registration* registration : batch) {
    if (!registration->alive) continue;
    try {
      (*registration->callback)(cbPostInsideLock);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  mutex_.unlock();
  for (Registration* registration : batch) {
    bool alive;
    {
      std::lock_guard<MapLock> lock(mutex_);
      alive = registration->alive;
    }
    if (!alive) continue;
    try {
      (*registration->callback)(cbPostOutsideLock);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  {
    std::lock_guard<MapLock> lock(mutex_);
    if (--dispatching_ == 0) PurgeDeadRegistrations();
  }
  if (first && !failed) std::rethrow_exception(first);
}

namespace {

// Room left on the machine stack below which evaluation stops nesting: enough
// to raise and unwind the error, with its message, and to finish the call.
constexpr uintptr_t kStackReserve = 64 * 1024;

// The lowest address the calling thread's stack may grow to, plus the
// reserve; 0 when the thread's stack cannot be found.
uintptr_t StackFloor() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* low = nullptr;
  size_t size = 0;
  const int failed = pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  if (failed != 0 || low == nullptr) return 0;
  return reinterpret_cast<uintptr_t>(low) + std::min<uintptr_t>(kStackReserve, size / 2);
}

// The calling thread's StackFloor(), with the low bit set once it is known.
thread_local uintptr_t tStackFloor = 0;

}  // namespace

bool NodeMapImpl::MachineStackLow() {
  if (tStackFloor == 0) tStackFloor = StackFloor() | 1;
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < tStackFloor;
}

void NodeMapImpl::ThrowStackLow(const Node* node) const {
  throw Exception(__LINE__, __FILE__, __func__,
                  PathMessage(node, "Node references nest deeper than this thread's stack allows").c_str(),
                  GENICAM_ERR_RUN_TIME);
}

void NodeMapImpl::ThrowTooDeep(const Node* node) const {
  throw Exception(__LINE__, __FILE__, __func__,
                  PathMessage(node, "Node references nest deeper than " + std::to_string(Limits::kMaxReferenceDepth) +
                                        " levels (a reference cycle?)")
                      .c_str(),
                  GENICAM_ERR_RUN_TIME);
}

std::string NodeMapImpl::PathMessage(const Node* node, std::string_view message) const {
  // The evaluation stack belongs to whoever holds the lock; a failure raised
  // before an operation took it sees an empty stack.
  std::unique_lock<MapLock> lock(mutex_, std::try_to_lock);
  std::vector<const Node*> path;
  if (lock.owns_lock()) path.assign(evalStack_.begin(), evalStack_.begin() + evalDepth_);
  if (path.empty() || path.back() != node) path.push_back(node);
  std::string text;
  // A path through a runaway recursion is cut in the middle.
  constexpr size_t kKeep = 4;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path.size() > 2 * kKeep + 1 && i == kKeep) {
      text += " > ...";
      i = path.size() - kKeep - 1;
      continue;
    }
    if (!text.empty()) text += " > ";
    text += path[i]->Name();
  }
  text += ": ";
  text += message;
  return text;
}

}  // namespace Kestravon::GenApi::Detail
