#pragma once
// The twelve value sets of the transport layer's enumeration features
// (StreamTypeEnum and its kin), numbered from 0 and closed by their count
// member, from TransportLayerEnums.def. They name the entries of the
// transport-layer feature objects' enumeration properties; nothing converts
// between them and a node.

#include <cstdint>

namespace KestravonNET {

#define KESTRAVON_TL_VALUE_SET(Name, COUNT, ...) enum class Name : int32_t { __VA_ARGS__, COUNT };
#include <KestravonNET/TransportLayerEnums.def>

}  // namespace KestravonNET
