#pragma once
// The link between a chunk or event port and the port node of a node map it
// serves: the port is connected to the node as the node's register space, the
// node is invalidated whenever the port's content changes, and the port is
// disconnected again when the link ends. For nodes of the engine's own maps
// the link also watches the map's lifetime: once the map is destroyed the
// node is never touched again.

#include <Kestravon/GCString.h>
#include <Kestravon/GenApi/INode.h>
#include <Kestravon/GenApi/IPort.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestravon::GenApi::Detail {

class Node;
class NodeMapImpl;

class PortNodeLink {
 public:
  // Connects port to node; false (and nothing changed) when the node's map
  // has no port node by that name.
  bool Link(IPort& port, INode& node);
  // Disconnects, unless the map is gone or the node serves another port by now.
  void Unlink(IPort& port);
  // Linked to a node whose map still exists.
  bool Alive() const { return node_ != nullptr && (!tracked_ || !lifetime_.expired()); }
  INode* Node() const { return Alive() ? node_ : nullptr; }
  // The node as the engine's own, with its map; null for nodes of other
  // maps, and once the map is gone.
  Detail::Node* EngineNode() const { return Alive() ? engineNode_ : nullptr; }
  NodeMapImpl* EngineMap() const { return Alive() ? engineMap_ : nullptr; }
  // The node's name for messages ("Chunk port" or "Event port" unlinked).
  std::string Label(const char* unlinked) const;
  // Invalidates the node and everything read through it.
  void Invalidate();

 private:
  INode* node_ = nullptr;
  Detail::Node* engineNode_ = nullptr;
  NodeMapImpl* engineMap_ = nullptr;
  GenICam::gcstring name_;
  std::weak_ptr<const void> lifetime_;
  bool tracked_ = false;
};

// Invalidates the nodes of several links. The links of one engine map are
// invalidated in a single map operation, so each callback fires once; an
// error a callback raises reaches the caller after every node is invalidated.
// running names the map whose operation the caller is inside, if any: its
// links are invalidated as part of that operation.
void InvalidateLinks(const std::vector<PortNodeLink*>& links, NodeMapImpl* running = nullptr);

// The range checks of a port access to content of size bytes. what names the
// content ("chunk", "event") and label the port.
void CheckContentAccess(const void* buffer, int64_t address, int64_t length, int64_t size, const char* what,
                        const PortNodeLink& link, const char* label);

// Refuses a null buffer with a length, or a negative length
// (KESTRAVON_ERR_INVALID_BUFFER).
void CheckBufferArgument(const void* buffer, int64_t length, const char* what);

}  // namespace Kestravon::GenApi::Detail
