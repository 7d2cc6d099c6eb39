#pragma once
// Port nodes: the register spaces of a node map. Every register access goes
// through the application port connected to its port node.

#include <Kestravon/GenApi/IPort.h>
#include <Kestravon/Limits.h>

#include "genapi/Node.h"

#include <cstdint>

namespace Kestravon::GenApi::Detail {

class PortNode final : public Node, public virtual IPort {
 public:
  PortNode(NodeMapImpl& map, const char* name) : Node(map, name, kCapPort) {}
  const char* KindName() const override { return "Port"; }

  // IPort, for applications that use the node as a port.
  void Read(void* pBuffer, int64_t Address, int64_t Length) override;
  void Write(const void* pBuffer, int64_t Address, int64_t Length) override;

  // A null port disconnects.
  void ConnectPort(IPort* port);
  IPort* Connected() const { return port_; }

  // Register accesses, with the map's lock held.
  void ReadPort(void* buffer, int64_t address, int64_t length) {
    if (!AccessFine(buffer, address, length)) CheckAccess(buffer, address, length);
    port_->Read(buffer, address, length);
  }
  void WritePort(const void* buffer, int64_t address, int64_t length) {
    if (!AccessFine(buffer, address, length)) CheckAccess(buffer, address, length);
    port_->Write(buffer, address, length);
  }

  bool Configure(const XmlElement& element, LoadContext& context) override;

 protected:
  EAccessMode BaseAccess() override;

 private:
  // What CheckAccess lets through (a negative length wraps past the cap).
  bool AccessFine(const void* buffer, int64_t address, int64_t length) const {
    return port_ != nullptr && (buffer != nullptr || length == 0) &&
           static_cast<uint64_t>(length) <= Limits::kMaxPortLength && address >= 0;
  }
  // Throws for an access AccessFine refuses.
  void CheckAccess(const void* buffer, int64_t address, int64_t length);

  IPort* port_ = nullptr;
};

}  // namespace Kestravon::GenApi::Detail
