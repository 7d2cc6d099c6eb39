#pragma once
// Chooses and builds the wrapper of one native node.

#include <KestravonNET/GenApi/INode.h>

#include <memory>

namespace Kestravon::GenApi {
struct INode;
}

namespace KestravonNET::GenApi::Detail {

// The first matching row wins: integer register, integer, string register,
// string, enumeration, boolean, category, float register, float, command,
// port, register, enumeration entry (the engine's entry class). Any other
// node gives null and a debug line naming its type; a null node fails as a
// plain Node would.
std::shared_ptr<INode> MakeWrapper(const std::shared_ptr<GenApi::NodeMap>& map, ::Kestravon::GenApi::INode* node);

}  // namespace KestravonNET::GenApi::Detail
