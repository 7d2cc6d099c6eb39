#pragma once
// Turns a formula into a Program: one precedence pass over the tokens (an
// operator stack, no recursion) that emits postfix code as operands complete.
// Expressions used by the formula are read as parenthesised sub-formulas in
// place, Constants as literals, so the program needs no definitions at run time.

#include "genapi/formula/Formula.h"
#include "genapi/formula/OperatorTable.h"
#include "genapi/formula/Tokenizer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kestravon::GenApi::Formula {

class Compiler {
 public:
  Compiler(std::string_view formula, const Definitions& definitions, Mode mode);
  Program Run();

 private:
  // A text being read: the formula itself or an Expression it uses.
  struct Source {
    Tokenizer tokens;
    uint32_t expression;  // index in Definitions::expressions, or kFormula
    uint32_t origin;      // Origin::source of operators written in it
    bool empty;           // no token read yet
  };
  // An entry of the operator stack.
  struct Pending {
    enum class Kind : uint8_t { Operator, Group, Call, Expression };
    Kind kind;
    const OperatorRow* row;       // Operator
    const FunctionRow* function;  // Call
    uint8_t arguments;            // Call: completed arguments
    uint32_t patch;               // Condition, Else, OrElse, AndThen: the jump to aim at the end
    uint32_t height;              // Condition: the stack height before the condition's value
    Origin origin;                // where it was written
  };
  struct Name {
    enum class Kind : uint8_t { Constant, Expression, Variable };
    Kind kind;
    uint32_t index;
  };
  // A name the formula may use and what it means.
  struct NamedEntry {
    std::string_view name;
    Name meaning;
  };
  static constexpr uint32_t kFormula = UINT32_MAX;

  const Name* FindName(std::string_view name) const;
  void Step(const Token& token);
  void NumberOperand(const Token& token);
  void NameOperand(const Token& token);
  void Function(const Token& token);
  void EnterExpression(const Token& token, uint32_t expression);
  void BinaryOperator(const Token& token);
  void PrefixOperator(const Token& token);
  void ElseOperator(const Token& token);
  void CloseGroup(const Token& token);
  void Comma(const Token& token);
  void EndOfSource(const Token& end);
  void OpenGroup(Pending::Kind kind, const Token& token, const FunctionRow* function = nullptr);
  void PopOperators();
  void Reduce(const Pending& entry);
  void Finish();

  uint32_t Emit(Op op, int stackEffect, uint32_t arg = 0);
  void EmitLiteral(const Value& value);
  uint32_t AddOrigin(Origin origin);
  Origin Here(const Token& token) const;
  uint32_t OriginSource(uint32_t expression);

  [[noreturn]] void Fail(Origin where, const std::string& what) const;
  [[noreturn]] void Fail(const Token& token, const std::string& what) const { Fail(Here(token), what); }

  const Definitions& definitions_;
  const Mode mode_;
  Program program_;
  // Sorted by name, one entry per name: its first definition.
  std::vector<NamedEntry> names_;
  std::vector<Source> sources_;
  std::vector<Pending> pending_;
  // Origin::source of each Expression once it has one (0 = none yet).
  std::vector<uint32_t> expressionOrigins_;
  uint32_t variableCount_;  // the defined variables and those resolve() added
  bool expectOperand_ = true;
  uint32_t depth_ = 0;
  uint32_t tokens_ = 0;
  uint32_t height_ = 0;
  Origin current_;  // the token being compiled
};

}  // namespace Kestravon::GenApi::Formula
