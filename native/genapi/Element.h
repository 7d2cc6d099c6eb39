#pragma once
// Element names of node descriptions as numbers, from Elements.def.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Kestravon::GenApi::Detail {

enum class ElementId : uint16_t {
#define GENAPI_ATTRIBUTE(name) name,
#define GENAPI_ELEMENT(name, fault) name,
#include "genapi/Elements.def"
#undef GENAPI_ELEMENT
#undef GENAPI_ATTRIBUTE
  Count
};

// The element of that name, if the engine knows it.
std::optional<ElementId> FindElement(std::string_view name);
// The node attribute of that name, if it is one reported as a property.
std::optional<ElementId> FindAttribute(std::string_view name);
// The name as written in description files.
const char* ElementName(ElementId id);
// True when a fault in the element leaves its node usable, the element taking
// its default (the second column of Elements.def).
bool FaultTakesDefault(ElementId id);

// One element of a node description, as the loader hands it to a node.
struct XmlElement {
  ElementId id;
  std::string_view text;         // content, UTF-8 (trimmed except free texts)
  std::string_view name;         // Name attribute (pVariable, Constant, Expression)
  std::string_view index;        // Index attribute (ValueIndexed, pValueIndexed)
  std::string_view offset;       // Offset attribute (pIndex)
  std::string_view pOffset;      // pOffset attribute (pIndex)
  ptrdiff_t sourceOffset = 0;    // byte offset in the document, for messages
  const void* handle = nullptr;  // the loader's own reference to the element
};

}  // namespace Kestravon::GenApi::Detail
