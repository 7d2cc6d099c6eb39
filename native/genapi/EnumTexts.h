#pragma once
// Words of enumerated elements (AccessMode RO, Visibility Expert, ...) and
// their numbers, from EnumTexts.def.

#include <Kestravon/GenApi/Types.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace Kestravon::GenApi::Detail {

enum class EnumTable : uint8_t {
  Visibility,
  AccessMode,
  CachingMode,
  Sign,
  Endianess,
  Representation,
  DisplayNotation,
  Slope,
  NameSpace,
  YesNo,
  StandardNameSpace,
};

// The number of the word in that table (exact spelling), if it is there.
std::optional<int32_t> ParseEnumText(EnumTable table, std::string_view word);

}  // namespace Kestravon::GenApi::Detail
