#pragma once
// A set of nodes loaded from one description file, with its ports and one
// re-entrant lock.

#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>
#include <Kestravon/GenApi/IObject.h>
#include <Kestravon/GenApi/Types.h>

#include <cstdint>

namespace Kestravon::GenApi {

struct INode;
struct IPort;

struct KESTRAVON_API INodeMap : virtual IObject {
  // Every node, enumeration entries included, in document order.
  virtual void GetNodes(NodeList_t& Nodes) const = 0;
  // By plain name, or by "Std::<name>" / "Cust::<name>" when the node's
  // namespace matches; null when there is no such node.
  virtual INode* GetNode(const GenICam::gcstring& Name) const = 0;
  // Marks every cached value stale and fires every registered callback.
  virtual void InvalidateNodes() const = 0;
  // Connects an application port to the port node of that name; a null port
  // disconnects. False when the map has no port node of that name.
  virtual bool Connect(IPort* pPort, const GenICam::gcstring& PortName) const = 0;
  // The same for the port node named "Device".
  virtual bool Connect(IPort* pPort) const = 0;
  virtual GenICam::gcstring GetDeviceName() = 0;
  // Advances the polling clock by ElapsedTime milliseconds: nodes whose
  // polling time has run out are invalidated and their callbacks fired.
  virtual void Poll(int64_t ElapsedTime) = 0;
  virtual uint32_t GetNumNodes() const = 0;
};

}  // namespace Kestravon::GenApi
