#pragma once
// Binding of the camera's typed feature properties, as Init does it after the
// base initialisation: for each row of the camera feature table, in binding
// order, look the node up by name in the camera's node map and store a new
// wrapper of the property's node class over that node, or null. Every
// feature stands alone: an absent node, a node of another kind, a native
// failure or an unusable map ends as a null property and never leaves the
// binding. GevSCPDirection is never looked up and always ends null.

#include <KestravonNET/CameraFeatures.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/GenApi/NodeMap.h>

#include <memory>
#include <string>

namespace KestravonNET::Detail {

// A new wrapper of class T over the node that the map's lookup finds under
// name (the lookup logs a name it lacks), or null. The map's own cached
// wrapper is not the one returned.
template <class T>
std::shared_ptr<T> BindCameraFeature(const std::shared_ptr<GenApi::NodeMap>& map, const std::string& name) {
  if (!map) return nullptr;
  try {
    const std::shared_ptr<GenApi::INode> found = (*map)[name];
    const auto* node = dynamic_cast<const GenApi::Node*>(found.get());
    if (node == nullptr) return nullptr;
    // The wrapper's constructor refuses a node of another kind.
    return std::make_shared<T>(map, node->Handle());
  } catch (...) {
    // A node of another kind, or a lookup that fails, leaves the feature
    // unbound: its property stays null.
    return nullptr;
  }
}

// Camera has the setters of KESTRAVON_CAMERA_FEATURE_INTERFACE. The names
// are made once, so a binding allocates nothing beyond the wrappers it makes.
template <class Camera>
void BindCameraFeatures(Camera& camera, const std::shared_ptr<GenApi::NodeMap>& map) {
  using Bind = void (*)(Camera&, const std::shared_ptr<GenApi::NodeMap>&, const std::string&);
  struct Row {
    std::string name;
    Bind bind;
  };
#define KESTRAVON_FEATURE(NodeClass, Name)                                                                  \
  Row{#Name, [](Camera& target, const std::shared_ptr<GenApi::NodeMap>& nodeMap, const std::string& node) { \
        target.Name(BindCameraFeature<GenApi::NodeClass>(nodeMap, node));                                   \
      }},
#define KESTRAVON_UNBOUND_FEATURE(NodeClass, Name) \
  Row{#Name, [](Camera& target, const std::shared_ptr<GenApi::NodeMap>&, const std::string&) { target.Name(nullptr); }},
  static const Row rows[] = {
#include <KestravonNET/CameraFeatures.def>
  };
  for (const Row& row : rows) row.bind(camera, map, row.name);
}

}  // namespace KestravonNET::Detail
