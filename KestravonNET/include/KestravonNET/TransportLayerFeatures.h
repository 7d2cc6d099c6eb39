#pragma once
// The expansions that declare the typed properties of the transport-layer
// feature objects from TransportLayerFeatures.def: a getter returning the
// stored node wrapper or null, a setter storing what it is given without a
// check, and the backing field m_p<Name>.

#include <KestravonNET/CameraFeatures.h>

#include <memory>
#include <utility>

#define KESTRAVON_TL_FEATURE_ACCESSORS(NodeClass, Name)                                 \
  std::shared_ptr<::KestravonNET::GenApi::NodeClass> Name() const { return m_p##Name; } \
  void Name(std::shared_ptr<::KestravonNET::GenApi::NodeClass> value) { m_p##Name = std::move(value); }

#define KESTRAVON_TL_FEATURE_FIELD KESTRAVON_CAMERA_FEATURE_FIELD
