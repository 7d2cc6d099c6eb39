#include "genapi/Element.h"

#include <array>
#include <cstdint>
#include <iterator>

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

// The elements by name in an open-addressed table made when the library is
// compiled, keyed by a hash of the name (FNV-1a).
constexpr uint32_t Hash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (const char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}
constexpr size_t kSlots = 512;  // a power of two, well above the number of elements
constexpr uint16_t kEmpty = UINT16_MAX;
constexpr std::array<uint16_t, kSlots> kSlotRow = [] {
  std::array<uint16_t, kSlots> slots{};
  for (uint16_t& slot : slots) slot = kEmpty;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    if (kRows[i].attribute) continue;
    size_t at = Hash(kRows[i].name) & (kSlots - 1);
    while (slots[at] != kEmpty) at = (at + 1) & (kSlots - 1);
    slots[at] = static_cast<uint16_t>(i);
  }
  return slots;
}();

bool Same(std::string_view a, const char* b) {
  size_t k = 0;
  for (; k < a.size(); ++k)
    if (b[k] != a[k]) return false;
  return b[k] == '\0';
}

}  // namespace

std::optional<ElementId> FindElement(std::string_view name) {
  for (size_t at = Hash(name) & (kSlots - 1); kSlotRow[at] != kEmpty; at = (at + 1) & (kSlots - 1))
    if (Same(name, kRows[kSlotRow[at]].name)) return static_cast<ElementId>(kSlotRow[at]);
  return std::nullopt;
}

std::optional<ElementId> FindAttribute(std::string_view name) {
  for (size_t i = 0; i < std::size(kRows); ++i)
    if (kRows[i].attribute && name == kRows[i].name) return static_cast<ElementId>(i);
  return std::nullopt;
}

const char* ElementName(ElementId id) { return kRows[static_cast<size_t>(id)].name; }
bool FaultTakesDefault(ElementId id) { return kRows[static_cast<size_t>(id)].fault == Default; }

}  // namespace Kestravon::GenApi::Detail
