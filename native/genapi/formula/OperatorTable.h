#pragma once
// The rows of Operators.def as data: what the compiler needs to parse an
// operator or a function call, and the spelling that messages quote.

#include "genapi/formula/Instruction.h"

#include <cstdint>
#include <string_view>

namespace Kestravon::GenApi::Formula {

enum class Form : uint8_t { Binary, Prefix, Condition, Else, OrElse, AndThen };

struct OperatorRow {
  Op op;
  std::string_view spelling;
  uint8_t precedence;
  bool rightAssociative;
  Form form;
};

struct FunctionRow {
  Op op;
  std::string_view name;
  uint8_t minArguments;
  uint8_t maxArguments;
};

// The row spelled so; a prefix operator when `prefix`, else a binary one (or ?:).
const OperatorRow* FindOperator(std::string_view spelling, bool prefix);
// The function of that name, matched without regard to case.
const FunctionRow* FindFunction(std::string_view name);
// How an operator or a function is written ("**", "SQRT").
std::string_view Spelling(Op op);

}  // namespace Kestravon::GenApi::Formula
