#pragma once
// The class of enumeration-entry nodes. Entry nodes are named
// "EnumEntry_<Enumeration>_<Entry>" and are in the node list; their symbolic
// keeps the entry's XML name. The object layer recognises entries by a
// dynamic_cast to this class; test doubles may derive from it.

#include <Kestravon/Export.h>
#include <Kestravon/GenApi/IEnumEntry.h>
#include <Kestravon/GenApi/INode.h>

namespace Kestravon::GenApi {

class KESTRAVON_API EnumEntryNode : public virtual INode, public virtual IEnumEntry {
 public:
  ~EnumEntryNode() override;

 protected:
  EnumEntryNode() = default;
};

}  // namespace Kestravon::GenApi
