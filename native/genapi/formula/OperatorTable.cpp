/*
 * Builds the operator and function tables at compile time by including Operators.def several times
 * under different macros, then answers lookups on them. An index by first character keeps an
 * operator search to a few rows, while functions and op names are found by a plain scan. The
 * compile-time checks guarantee what FindOperator relies on: ASCII spellings and lists that end.
 * Results point into constant tables, so callers may keep them.
 */
#include "genapi/formula/OperatorTable.h"

#include <array>
#include <cstddef>

namespace Kestravon::GenApi::Formula {

namespace {

constexpr bool Left = false;
constexpr bool Right = true;

constexpr OperatorRow kOperators[] = {
#define KESTRAVON_FORMULA_OPERATOR(name, spelling, precedence, associativity, form) \
  {Op::name, spelling, precedence, associativity, Form::form},
#include "genapi/formula/Operators.def"
};

// Another spelling takes precedence and associativity from its operator's row.
constexpr OperatorRow Respell(std::string_view spelling, Op op) {
  for (const OperatorRow& row : kOperators)
    if (row.op == op) return {op, spelling, row.precedence, row.rightAssociative, row.form};
  // An op without an operator row gives an empty spelling, which stops the build, since the index
  // needs a first character.
  return {};
}

constexpr OperatorRow kSpellings[] = {
#define KESTRAVON_FORMULA_SPELLING(spelling, name, form) Respell(spelling, Op::name),
#include "genapi/formula/Operators.def"
};

constexpr FunctionRow kFunctions[] = {
#define KESTRAVON_FORMULA_FUNCTION(name, spelling, minArguments, maxArguments, form) \
  {Op::name, spelling, minArguments, maxArguments},
#include "genapi/formula/Operators.def"
};

// The rows whose spelling starts with each character: indices into kOperators,
// then into kSpellings after them, in that order (an operator's row comes
// before another spelling's); kNoRow ends a list.
constexpr uint8_t kNoRow = 0xFF;
// One entry has to stay free as the end mark, so at most seven spellings may share a first
// character.
constexpr size_t kRowsPerFirst = 8;
constexpr auto kRowsByFirst = [] {
  std::array<std::array<uint8_t, kRowsPerFirst>, 128> table{};
  for (auto& rows : table) rows.fill(kNoRow);
  const auto add = [&](std::string_view spelling, size_t index) {
    auto& rows = table[static_cast<unsigned char>(spelling[0])];
    // An eighth spelling takes the end mark and trips SpellingsFit; a ninth runs off the array,
    // which constant evaluation refuses.
    size_t k = 0;
    while (rows[k] != kNoRow) ++k;
    rows[k] = static_cast<uint8_t>(index);
  };
  for (size_t i = 0; i < std::size(kOperators); ++i) add(kOperators[i].spelling, i);
  for (size_t i = 0; i < std::size(kSpellings); ++i) add(kSpellings[i].spelling, std::size(kOperators) + i);
  return table;
}();
// Keeps each index below the end mark, so the cast to uint8_t loses nothing.
static_assert(std::size(kOperators) + std::size(kSpellings) < kNoRow);
constexpr bool SpellingsFit() {
  for (const auto& rows : kRowsByFirst)
    if (rows[kRowsPerFirst - 1] != kNoRow) return false;
  for (const OperatorRow& row : kOperators)
    if (row.spelling.empty() || static_cast<unsigned char>(row.spelling[0]) >= 128) return false;
  for (const OperatorRow& row : kSpellings)
    if (row.spelling.empty() || static_cast<unsigned char>(row.spelling[0]) >= 128) return false;
  return true;
}
static_assert(SpellingsFit(), "every spelling is ASCII and a list of kRowsByFirst keeps a free end");

// Only `a` is folded, so `b` must already be in capitals: "sqrt" matches "SQRT", but not the other
// way round.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    char c = a[k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[k]) return false;
  }
  return true;
}

}  // namespace

const OperatorRow* FindOperator(std::string_view spelling, bool prefix) {
  // Spellings are a few characters: compared in a loop, not by a library call.
  auto same = [&](std::string_view a) {
    if (a.size() != spelling.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
      if (a[k] != spelling[k]) return false;
    return true;
  };
  // Must come before the table access: an empty spelling has no first character, and the table has
  // 128 lists.
  if (spelling.empty() || static_cast<unsigned char>(spelling[0]) >= 128) return nullptr;
  for (const uint8_t index : kRowsByFirst[static_cast<unsigned char>(spelling[0])]) {
    if (index == kNoRow) break;
    const OperatorRow& row =
        index < std::size(kOperators) ? kOperators[index] : kSpellings[index - std::size(kOperators)];
    // The form decides between rows of equal spelling, so one spelling can serve as both a prefix
    // and a binary operator.
    if (same(row.spelling) && (row.form == Form::Prefix) == prefix) return &row;
  }
  return nullptr;
}

const FunctionRow* FindFunction(std::string_view name) {
  for (const FunctionRow& row : kFunctions)
    if (EqualIgnoringCase(name, row.name)) return &row;
  return nullptr;
}

// Alternative spellings are not searched, so a message quotes the operator's main one. Ops without
// a row, such as Jump, give an empty text.
std::string_view Spelling(Op op) {
  for (const OperatorRow& row : kOperators)
    if (row.op == op) return row.spelling;
  for (const FunctionRow& row : kFunctions)
    if (row.op == op) return row.name;
  return {};
}

}  // namespace Kestravon::GenApi::Formula
