#pragma once
// The formula engine of SwissKnife, IntSwissKnife, Converter and IntConverter
// nodes: a formula is compiled once into a postfix program and evaluated over a
// fixed stack, reading its variables lazily through the caller's source.

#include "genapi/formula/Conversion.h"
#include "genapi/formula/Instruction.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kestravon::GenApi::Formula {

// A value during evaluation.
struct Value {
  bool isFloat = false;
  int64_t i = 0;   // valid when !isFloat
  double f = 0.0;  // valid when isFloat

  static Value Int(int64_t v) {
    Value r;
    r.i = v;
    return r;
  }
  static Value Float(double v) {
    Value r;
    r.isFloat = true;
    r.f = v;
    return r;
  }
  // An integer is promoted (exact up to 2^53, rounded to nearest beyond).
  double AsFloat() const { return isFloat ? f : static_cast<double>(i); }
  // A float is truncated toward zero; NaN gives 0; values beyond the int64
  // range saturate at INT64_MIN / INT64_MAX.
  int64_t AsInteger() const { return isFloat ? TruncateToInteger(f) : i; }
};

// Integer: IntSwissKnife / IntConverter (int64 arithmetic). Float: SwissKnife / Converter (double).
enum class Mode { Integer, Float };

// The names a formula may use besides PI and E. Index of a variable = its position in `variables`.
// A name is looked up among the constants, then the expressions, then the
// variables; within one kind the first entry of a name wins.
// What a name unknown to the definitions stands for, when the caller knows it:
// a variable (index at or past the defined ones) or a fixed value.
struct NameMeaning {
  bool isLiteral = false;
  uint32_t variable = 0;
  Value literal;
};

struct Definitions {
  std::vector<std::string> variables;                            // pVariable names, and TO / FROM for converters
  std::vector<std::pair<std::string, std::string>> constants;    // <Constant Name="N">text</Constant>
  std::vector<std::pair<std::string, std::string>> expressions;  // <Expression Name="N">formula</Expression>
  // Asked for names not defined above (before PI and E); may throw to refuse one.
  std::function<std::optional<NameMeaning>(std::string_view name)> resolve;
};

// Supplies variable values during one evaluation; called lazily, at most once per variable per evaluation.
class IVariableSource {
 public:
  virtual Value Read(uint32_t index) = 0;

 protected:
  ~IVariableSource() = default;
};

class Program;

// Value stacks of the programs too large for a small frame on the machine
// stack. One evaluation takes a region and gives it back when it ends, so
// evaluations nested through variables stack their regions here instead of
// on the machine stack. Sized before use from the programs that may run over
// it; never grows during evaluation. Not thread-safe: its owner serialises
// the evaluations (a node map's lock).
class Scratch {
 public:
  // Makes room for one evaluation of the program (nothing for small ones).
  void Reserve(const Program& program);
  // Allocates what Reserve asked for; call before the first evaluation.
  void Allocate();
  size_t MemoryBytes() const { return capacity_ * sizeof(int64_t); }

 private:
  friend class Program;
  std::unique_ptr<std::byte[]> storage_;
  size_t reserved_ = 0;  // in 8-byte entries
  size_t capacity_ = 0;
  size_t top_ = 0;
};

class Program {
 public:
  // An empty program: evaluating it fails with GENICAM_ERR_LOGICAL.
  Program() = default;

  // Parses once into a compact postfix program. Errors (syntax, unknown identifier, unbalanced
  // parentheses, Constant/Expression cycles, nesting beyond Kestravon::Limits::kMaxReferenceDepth,
  // an over-long formula) throw Kestravon::Exception with GENICAM_ERR_PROPERTY and a message that
  // quotes the formula and says where and what.
  static Program Compile(std::string_view formula, const Definitions& definitions, Mode mode);

  // Evaluates; GENICAM_ERR_RUN_TIME on division or remainder by zero, on zero raised to a negative
  // power and on a function or power whose result is undefined for its arguments (SQRT(-1),
  // LN(-1), ASIN(2), (-8) ** 0.5); exceptions thrown by the variable source pass through unchanged.
  // Allocates nothing on the heap. Safe to call from several threads at once.
  Value Evaluate(IVariableSource& variables) const;
  // The same with the value stack of a large program in scratch, so the
  // machine stack holds only a small frame per evaluation. Fails with
  // GENICAM_ERR_RUN_TIME when scratch has no room left (evaluations nested
  // beyond what it was sized for, as in a cycle of formulas).
  Value Evaluate(IVariableSource& variables, Scratch& scratch) const;
  int64_t EvaluateInteger(IVariableSource& variables) const { return Evaluate(variables).AsInteger(); }
  double EvaluateFloat(IVariableSource& variables) const { return Evaluate(variables).AsFloat(); }

  // Indices of the variables the formula can read, ascending, without duplicates (dependency links).
  const std::vector<uint32_t>& UsedVariables() const { return usedVariables_; }
  const std::string& Text() const { return text_; }
  size_t MemoryBytes() const;  // heap bytes held, for the engine's memory report

 private:
  friend class Compiler;

  friend class Scratch;

  // Entries of value stack and variable slots a large program needs.
  size_t ScratchEntries() const;
  // Most formulas fit a small frame; the others get one sized for the limits, or scratch.
  static constexpr size_t kSmallStack = 16;
  static constexpr size_t kSmallCached = 8;
  bool FitsSmallFrame() const { return stackDepth_ <= kSmallStack && cachedVariables_ <= kSmallCached; }
  template <class Math>
  typename Math::Number Run(IVariableSource& variables, typename Math::Number* stack, typename Math::Number* cached,
                            uint64_t* isCached) const;
  template <class Math, size_t kStack, size_t kCached>
  typename Math::Number RunInFrame(IVariableSource& variables) const;
  template <class Math>
  typename Math::Number RunLarge(IVariableSource& variables) const;
  template <class Math>
  typename Math::Number RunInScratch(IVariableSource& variables, Scratch* scratch) const;
  template <class Math>
  typename Math::Number Dispatch(IVariableSource& variables, Scratch* scratch) const;
  [[noreturn]] void Fail(const Instruction& instruction, Fault fault) const;

  std::string text_;
  Mode mode_ = Mode::Integer;
  std::vector<Instruction> code_;
  // Where each operator came from, for run-time messages (Instruction::arg of an operator).
  std::vector<Origin> origins_;
  // The Expressions that origins refer to (Origin::source - 1), as "name" and text.
  std::vector<std::pair<std::string, std::string>> sources_;
  std::vector<uint32_t> usedVariables_;
  uint32_t stackDepth_ = 0;
  uint32_t cachedVariables_ = 0;
};

}  // namespace Kestravon::GenApi::Formula
