// The transport-layer feature objects: each binds its rows of
// TransportLayerFeatures.def at construction, as the camera's feature table
// binds at Init.

#include <KestravonNET/Detail/CameraFeatureBinding.h>
#include <KestravonNET/ManagedTransportLayerDevice.h>
#include <KestravonNET/ManagedTransportLayerInterface.h>
#include <KestravonNET/ManagedTransportLayerStream.h>

namespace KestravonNET {

#define KESTRAVON_TL_BIND(NodeClass, Name) m_p##Name = Detail::BindCameraFeature<GenApi::NodeClass>(nodeMap, #Name);

// Bodies of table rows only, which the formatter would run into the brace.
// clang-format off
ManagedTransportLayerDevice::ManagedTransportLayerDevice(const std::shared_ptr<GenApi::NodeMap>& nodeMap) {
#define KESTRAVON_TL_DEVICE_FEATURE KESTRAVON_TL_BIND
#include <KestravonNET/TransportLayerFeatures.def>
}

ManagedTransportLayerStream::ManagedTransportLayerStream(const std::shared_ptr<GenApi::NodeMap>& nodeMap) {
#define KESTRAVON_TL_STREAM_FEATURE KESTRAVON_TL_BIND
#include <KestravonNET/TransportLayerFeatures.def>
}

ManagedTransportLayerInterface::ManagedTransportLayerInterface(const std::shared_ptr<GenApi::NodeMap>& nodeMap) {
#define KESTRAVON_TL_INTERFACE_FEATURE KESTRAVON_TL_BIND
#include <KestravonNET/TransportLayerFeatures.def>
}

// clang-format on

#undef KESTRAVON_TL_BIND

void ManagedTransportLayerDevice::Dispose() {}
void ManagedTransportLayerStream::Dispose() {}
void ManagedTransportLayerInterface::Dispose() {}

}  // namespace KestravonNET
