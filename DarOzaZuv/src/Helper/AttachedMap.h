#pragma once
// What the adapters check of the node map they are attached to.

#include <KestravonNET/GenApi/INodeMap.h>
#include <KestravonNET/GenApi/NativeHandle.h>
#include <KestravonNET/GenApi/NodeMap.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include <memory>

namespace KestravonNET::GenApi::Helper {

// The node map an adapter attaches: a NodeMap object (null:
// NullReferenceException; another kind: InvalidCastException).
inline std::shared_ptr<GenApi::NodeMap> RequireNodeMap(const std::shared_ptr<INodeMap>& nodeMap) {
  if (!nodeMap) throw Runtime::NullReferenceException();
  std::shared_ptr<GenApi::NodeMap> map = std::dynamic_pointer_cast<GenApi::NodeMap>(nodeMap);
  if (!map) throw Runtime::InvalidCastException("The given node map is not a NodeMap object");
  return map;
}

// The map attached is neither disposed nor gone, and still bound to the
// native map it was attached with (a reload or a new handle frees or
// replaces that one).
inline bool StillAttached(const std::weak_ptr<GenApi::NodeMap>& attached, NativeHandle handle) {
  const std::shared_ptr<GenApi::NodeMap> map = attached.lock();
  return map && !map->Disposed() && map->Handle() == handle;
}

}  // namespace KestravonNET::GenApi::Helper
