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
// Rows and enumerators must come from the same list in the same order, or an id would index
// another row; this catches a difference in number.
static_assert(std::size(kRows) == static_cast<size_t>(ElementId::Count));

// The elements by name in an open-addressed table made when the library is
// compiled, keyed by a hash of the name's length and six of its bytes (the
// first two, the last two, the middle one and the one at three quarters):
// the known names differ in those, and the name is compared in full anyway.
constexpr uint8_t Byte(std::string_view name, size_t at) { return static_cast<uint8_t>(name[at]); }
constexpr uint32_t Hash(std::string_view name) {
  const size_t size = name.size();
  uint64_t word = 0;
  if (size >= 2) {
    word = Byte(name, 0) | uint64_t{Byte(name, 1)} << 8 | uint64_t{Byte(name, size - 1)} << 16 |
           uint64_t{Byte(name, size - 2)} << 24 | uint64_t{Byte(name, size / 2)} << 32 |
           uint64_t{Byte(name, size * 3 / 4)} << 40;
  } else if (size == 1) {
    word = Byte(name, 0);
  }
  uint64_t h = ((size * 0x9E3779B97F4A7C15ull) ^ word) * 0xBF58476D1CE4E5B9ull;
  h ^= h >> 31;
  return static_cast<uint32_t>(h);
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
