#pragma once
// Port nodes: the register spaces of a node map. Every register access goes
// through the application port connected to its port node.

#include <Kestravon/GenApi/IPort.h>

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
  void ReadPort(void* buffer, int64_t address, int64_t length);
  void WritePort(const void* buffer, int64_t address, int64_t length);

  bool Configure(const XmlElement& element, LoadContext& context) override;

 protected:
  EAccessMode BaseAccess() override;

 private:
  void CheckAccess(const void* buffer, int64_t address, int64_t length);

  IPort* port_ = nullptr;
};

}  // namespace Kestravon::GenApi::Detail
