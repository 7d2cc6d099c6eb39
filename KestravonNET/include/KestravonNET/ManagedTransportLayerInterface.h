#pragma once
// The typed features of an interface's transport-layer node map
// (the interface's TLInterface), bound once when the object is made and
// never again. Each property holds a node wrapper of its class over the
// node of the same name, or null when the map lacks the node, has it of
// another kind or is null. The node objects belong to the owner's node map:
// once the owner is disposed they report themselves disposed.

#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>
#include <KestravonNET/TransportLayerFeatures.h>

#include <memory>

namespace KestravonNET {

namespace GenApi {
class NodeMap;
}

class KESTRAVONNET_API ManagedTransportLayerInterface : public Runtime::IDisposable {
 public:
  // Binds every property over nodeMap (made by its owner; null binds none).
  // Nothing fails: a feature that cannot be bound is null.
  explicit ManagedTransportLayerInterface(const std::shared_ptr<GenApi::NodeMap>& nodeMap);

  // Does nothing: the node objects and properties stay as they are.
  void Dispose() override;

#define KESTRAVON_TL_INTERFACE_FEATURE KESTRAVON_TL_FEATURE_ACCESSORS
#include <KestravonNET/TransportLayerFeatures.def>

 private:
#define KESTRAVON_TL_INTERFACE_FEATURE KESTRAVON_TL_FEATURE_FIELD
#include <KestravonNET/TransportLayerFeatures.def>
};

}  // namespace KestravonNET
