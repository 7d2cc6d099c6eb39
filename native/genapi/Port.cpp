/*
 * Passes register traffic to the application port connected to the node, refusing bad requests
 * before they reach it. The public Read and Write enter through Run, so they hold the map's lock,
 * and a successful write also tells the map that whatever depends on this port has changed.
 */
#include "genapi/Port.h"

#include <Kestravon/Limits.h>

#include "genapi/LoadContext.h"
#include "genapi/NodeFactories.h"
#include "genapi/NodeMapImpl.h"

#include <string>

namespace Kestravon::GenApi::Detail {

void PortNode::ConnectPort(IPort* port) {
  // Connected to itself, the node would recurse without end: ReadPort calls port_->Read, which is
  // this node's Read, which calls ReadPort again. Null passes this test and disconnects.
  if (port == static_cast<IPort*>(this))
    GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT, "A port node cannot be connected to itself");
  port_ = port;
}

// NA while disconnected; a register combines this with its own access mode.
EAccessMode PortNode::BaseAccess() { return port_ ? port_->GetAccessMode() : NA; }

void PortNode::CheckAccess(const void* buffer, int64_t address, int64_t length) {
  if (port_ == nullptr) GENAPI_THROW(this, GENICAM_ERR_ACCESS, "The port is not connected");
  if (buffer == nullptr && length != 0) GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT, "Null buffer");
  if (length < 0 || static_cast<uint64_t>(length) > Limits::kMaxPortLength)
    GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT, "Invalid port access length " + std::to_string(length));
  if (address < 0) GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT, "Negative address " + std::to_string(address));
}

void PortNode::Read(void* pBuffer, int64_t Address, int64_t Length) {
  Run([&] { ReadPort(pBuffer, Address, Length); });
}

void PortNode::Write(const void* pBuffer, int64_t Address, int64_t Length) {
  Run([&] {
    WritePort(pBuffer, Address, Length);
    // Whatever was read through the port may have changed.
    Map().Changed(this, false);
  });
}

bool PortNode::Configure(const XmlElement& e, LoadContext& context) {
  switch (e.id) {
    case ElementId::ChunkID:
    case ElementId::SwapEndianess:
    case ElementId::CacheChunkData:
      // Chunk ports are fed by the chunk adapter; the elements are kept as properties.
      return true;
    case ElementId::pChunkID:
      // The resolved node is not kept; the call is made for the checked name and the read link.
      context.Resolve(e, kCapIntegerLike, kLinkRead);
      return true;
    default:
      return Node::Configure(e, context);
  }
}

Node* CreatePort(NodeMapImpl& map, const char* name) { return new (map) PortNode(map, name); }

}  // namespace Kestravon::GenApi::Detail
