/*
 * Turns words of a description into numbers by a linear search of a constant table that the
 * preprocessor builds from EnumTexts.def. Table and exact word must both match, otherwise the
 * result is empty.
 */
#include "genapi/EnumTexts.h"

#include <iterator>

namespace Kestravon::GenApi::Detail {

namespace {

struct Row {
  EnumTable table;
  std::string_view word;
  int32_t value;
};

constexpr Row kRows[] = {
#define GENAPI_ENUM_TEXT(table, word, value) {EnumTable::table, word, static_cast<int32_t>(value)},
#include "genapi/EnumTexts.def"
#undef GENAPI_ENUM_TEXT
};

}  // namespace

std::optional<int32_t> ParseEnumText(EnumTable table, std::string_view word) {
  for (const Row& row : kRows)
    if (row.table == table && row.word == word) return row.value;
  return std::nullopt;
}

}  // namespace Kestravon::GenApi::Detail
