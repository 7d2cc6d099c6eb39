#pragma once
// Nodes as the tool shows and sets them: kind, access, value and range as
// text, and a write typed by the node's kind with errors that say what is
// wrong (an unknown name, text of the wrong kind, a value out of range).

#include <KestravonNET/GenApi/GenApi.h>

#include <memory>
#include <optional>
#include <string>

namespace KestravonTool {

namespace GenApi = KestravonNET::GenApi;

// "Integer", "Float", "Enumeration", "Boolean", "String", "Command",
// "Register", "Category", "Port", "EnumEntry" or "Node".
std::string KindOf(const GenApi::INode& node);
// "RW", "RO", "WO", "NA" or "NI".
std::string AccessText(GenApi::AccessMode mode);
// "beginner", "expert", "guru" or "invisible"; nullopt for another word.
std::optional<GenApi::Visibility> ParseVisibility(const std::string& word);

// The value as text (floats with their unit), or nullopt where the node has
// no readable value (not readable, a command, a category, a port).
std::optional<std::string> ValueText(const GenApi::INode& node);
// The value of the named node of a map as text; empty where the map is null,
// lacks the node or cannot read it (transport-layer facts a listing shows).
std::string FeatureText(const std::shared_ptr<GenApi::INodeMap>& map, const char* name);
// The range or choices of a writable node: "[16..2448 step 4]", "[10..1e+06]",
// "{Mono8, Mono16}" (the available entries); empty where there is none to
// show or it cannot be read.
std::string RangeText(const GenApi::INode& node);

// The node of that name, or ToolError "no feature NAME".
std::shared_ptr<GenApi::INode> FindNode(GenApi::INodeMap& map, const std::string& name);
// Writes text to the node as its kind requires and returns the value read
// back ("done" for a command): ToolError for a node that is not writable, text
// that is not of the node's kind, a value out of range or off its increment,
// an entry the enumeration does not have; the node's own errors pass as
// KestravonException.
std::string WriteValue(GenApi::INode& node, const std::string& text);

}  // namespace KestravonTool
