#pragma once
// Chunk and event ports change what they serve under the lock of the engine
// map whose port nodes they serve, as one operation of that map: a thread
// reading the map's nodes meanwhile sees each change whole, before or after,
// and the callbacks of the nodes the change invalidates fire once when it
// ends. Nodes of other maps offer no lock to take, and a map that is gone
// has no readers: there the change just runs.

#include "genapi/NodeMapImpl.h"

namespace Kestravon::GenApi::Detail {

template <class F>
void UnderMapLock(NodeMapImpl* map, F&& change) {
  if (map == nullptr) {
    change();
    return;
  }
  map->Run(change);
}

}  // namespace Kestravon::GenApi::Detail
