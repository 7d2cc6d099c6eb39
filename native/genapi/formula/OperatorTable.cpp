#include "genapi/formula/OperatorTable.h"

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
  auto matches = [&](const OperatorRow& row) { return same(row.spelling) && (row.form == Form::Prefix) == prefix; };
  for (const OperatorRow& row : kOperators)
    if (matches(row)) return &row;
  for (const OperatorRow& row : kSpellings)
    if (matches(row)) return &row;
  return nullptr;
}

const FunctionRow* FindFunction(std::string_view name) {
  for (const FunctionRow& row : kFunctions)
    if (EqualIgnoringCase(name, row.name)) return &row;
  return nullptr;
}

std::string_view Spelling(Op op) {
  for (const OperatorRow& row : kOperators)
    if (row.op == op) return row.spelling;
  for (const FunctionRow& row : kFunctions)
    if (row.op == op) return row.name;
  return {};
}

}  // namespace Kestravon::GenApi::Formula
