#pragma once
// One factory per node kind of NodeKinds.def; each kind's file defines its own.

#include "genapi/Node.h"

namespace Kestravon::GenApi::Detail {

class NodeMapImpl;

#define GENAPI_NODE_KIND(kind) Node* Create##kind(NodeMapImpl& map, const char* name);
#define GENAPI_RARE_NODE_KIND(kind, reason)
#include "genapi/NodeKinds.def"
#undef GENAPI_RARE_NODE_KIND
#undef GENAPI_NODE_KIND

// A placeholder for a kind the engine does not support: access mode NI, an
// integer view that fails, so references to it still load.
Node* CreateUnsupported(NodeMapImpl& map, const char* name, const char* kind);
// An entry of an enumeration, named EnumEntry_<Enumeration>_<Entry>.
Node* CreateEnumEntry(NodeMapImpl& map, const char* name, const char* symbolic);

}  // namespace Kestravon::GenApi::Detail
