#pragma once
// The pointer-sized handle the object layer passes around for native GenApi
// objects (nodes, node maps, ports); what it is is found out by dynamic_cast.

#include <Kestravon/GenApi/IObject.h>

namespace KestravonNET::GenApi {

using NativeHandle = ::Kestravon::GenApi::IObject*;

}  // namespace KestravonNET::GenApi
