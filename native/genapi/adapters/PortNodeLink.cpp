#include "genapi/adapters/PortNodeLink.h"

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/INodeMap.h>

#include "genapi/NodeMapImpl.h"
#include "genapi/Port.h"
#include "genapi/adapters/MapLock.h"

#include <exception>

namespace Kestravon::GenApi::Detail {

bool PortNodeLink::Link(IPort& port, INode& node) {
  INodeMap* map = node.GetNodeMap();
  if (map == nullptr) return false;
  const GenICam::gcstring name = node.GetName();
  if (!map->Connect(&port, name)) return false;
  node_ = &node;
  name_ = name;
  engineNode_ = dynamic_cast<Detail::Node*>(&node);
  engineMap_ = engineNode_ != nullptr ? &engineNode_->Map() : nullptr;
  tracked_ = engineNode_ != nullptr;
  lifetime_ = tracked_ ? engineMap_->Lifetime() : std::weak_ptr<const void>();
  return true;
}

void PortNodeLink::Unlink(IPort& port) {
  if (Alive()) {
    // Someone else may have connected the node meanwhile: leave that be.
    UnderMapLock(engineMap_, [&] {
      auto* engineNode = dynamic_cast<PortNode*>(node_);
      if (engineNode == nullptr || engineNode->Connected() == &port) node_->GetNodeMap()->Connect(nullptr, name_);
    });
  }
  node_ = nullptr;
  engineNode_ = nullptr;
  engineMap_ = nullptr;
  name_ = GenICam::gcstring();
  lifetime_.reset();
  tracked_ = false;
}

std::string PortNodeLink::Label(const char* unlinked) const {
  return node_ != nullptr ? name_.str() : std::string(unlinked);
}

void PortNodeLink::Invalidate() {
  if (Alive()) node_->InvalidateNode();
}

void InvalidateLinks(const std::vector<PortNodeLink*>& links, NodeMapImpl* running) {
  if (links.empty()) return;
  NodeMapImpl* shared = links.front()->EngineMap();
  for (PortNodeLink* link : links)
    if (link->EngineMap() != shared) shared = nullptr;
  if (shared != nullptr) {
    const auto invalidate = [&] {
      for (PortNodeLink* link : links) shared->Changed(link->EngineNode(), true);
    };
    if (shared == running) {
      invalidate();
    } else {
      shared->Run(invalidate);
    }
    return;
  }
  std::exception_ptr first;
  for (PortNodeLink* link : links) {
    try {
      link->Invalidate();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

void CheckContentAccess(const void* buffer, int64_t address, int64_t length, int64_t size, const char* what,
                        const PortNodeLink& link, const char* label) {
  if (buffer == nullptr && length != 0)
    KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, (link.Label(label) + ": null buffer").c_str());
  if (address < 0 || length < 0 || address > size || length > size - address)
    KESTRAVON_THROW(GENICAM_ERR_OUT_OF_RANGE,
                    (link.Label(label) + ": an access of " + std::to_string(length) + " bytes at address " +
                     std::to_string(address) + " lies outside the " + what + " of " + std::to_string(size) + " bytes")
                        .c_str());
}

void CheckBufferArgument(const void* buffer, int64_t length, const char* what) {
  if (length < 0)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER,
                    (std::string(what) + " has a negative length " + std::to_string(length)).c_str());
  if (buffer == nullptr && length != 0)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER, (std::string(what) + " is a null pointer").c_str());
}

}  // namespace Kestravon::GenApi::Detail
