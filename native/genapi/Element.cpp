#include "genapi/Element.h"

#include <iterator>
#include <unordered_map>

namespace Kestravon::GenApi::Detail {

namespace {

enum Fault : bool { Unusable = false, Default = true };

struct Row {
  const char* name;
  bool attribute;
  Fault fault;
};

constexpr Row kRows[] = {
#define GENAPI_ATTRIBUTE(name) {#name, true, Default},
#define GENAPI_ELEMENT(name, fault) {#name, false, fault},
#include "genapi/Elements.def"
#undef GENAPI_ELEMENT
#undef GENAPI_ATTRIBUTE
};
static_assert(std::size(kRows) == static_cast<size_t>(ElementId::Count));

const std::unordered_map<std::string_view, ElementId>& Index() {
  static const std::unordered_map<std::string_view, ElementId> index = [] {
    std::unordered_map<std::string_view, ElementId> map;
    for (size_t i = 0; i < std::size(kRows); ++i)
      if (!kRows[i].attribute) map.emplace(kRows[i].name, static_cast<ElementId>(i));
    return map;
  }();
  return index;
}

}  // namespace

std::optional<ElementId> FindElement(std::string_view name) {
  const auto& index = Index();
  const auto it = index.find(name);
  if (it == index.end()) return std::nullopt;
  return it->second;
}

std::optional<ElementId> FindAttribute(std::string_view name) {
  for (size_t i = 0; i < std::size(kRows); ++i)
    if (kRows[i].attribute && name == kRows[i].name) return static_cast<ElementId>(i);
  return std::nullopt;
}

const char* ElementName(ElementId id) { return kRows[static_cast<size_t>(id)].name; }
bool IsAttribute(ElementId id) { return kRows[static_cast<size_t>(id)].attribute; }
bool FaultTakesDefault(ElementId id) { return kRows[static_cast<size_t>(id)].fault == Default; }

}  // namespace Kestravon::GenApi::Detail
