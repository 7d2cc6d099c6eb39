#include "genapi/formula/Compiler.h"

#include "genapi/formula/Diagnostics.h"
#include "genapi/formula/Literal.h"

#include <Kestravon/Error.h>
#include <Kestravon/Exception.h>
#include <Kestravon/Limits.h>

#include <algorithm>
#include <numbers>
#include <utility>

namespace Kestravon::GenApi::Formula {

// The code for "c ? a : b" is   c JumpIfFalse(L1) a Jump(L2) L1: b L2:
// for "a || b"                  a OrElse(L) b ToBool L:
// and for "a && b"              a AndThen(L) b ToBool L:
// so only the branch taken is evaluated, and a variable of the other is never read.
// Each jump is emitted when its operator is read and aimed when the operand
// after it is complete (when the operator leaves the stack).

Compiler::Compiler(std::string_view formula, const Definitions& definitions, Mode mode)
    : definitions_(definitions),
      mode_(mode),
      expressionOrigins_(definitions.expressions.size(), 0),
      variableCount_(static_cast<uint32_t>(definitions.variables.size())) {
  program_.text_ = std::string(formula);
  program_.mode_ = mode;
  // A name defined more than once means its first definition: Constants come
  // first, then Expressions, then variables, each in its order.
  names_.reserve(definitions.constants.size() + definitions.expressions.size() + definitions.variables.size());
  for (uint32_t k = 0; k < definitions.constants.size(); ++k)
    names_.push_back({definitions.constants[k].first, Name{Name::Kind::Constant, k}});
  for (uint32_t k = 0; k < definitions.expressions.size(); ++k)
    names_.push_back({definitions.expressions[k].first, Name{Name::Kind::Expression, k}});
  for (uint32_t k = 0; k < definitions.variables.size(); ++k)
    names_.push_back({definitions.variables[k], Name{Name::Kind::Variable, k}});
  std::sort(names_.begin(), names_.end(), [](const NamedEntry& a, const NamedEntry& b) {
    if (a.name != b.name) return a.name < b.name;
    return a.meaning.kind != b.meaning.kind ? a.meaning.kind < b.meaning.kind : a.meaning.index < b.meaning.index;
  });
  names_.erase(std::unique(names_.begin(), names_.end(),
                           [](const NamedEntry& a, const NamedEntry& b) { return a.name == b.name; }),
               names_.end());
}

const Compiler::Name* Compiler::FindName(std::string_view name) const {
  const auto at = std::lower_bound(names_.begin(), names_.end(), name,
                                   [](const NamedEntry& entry, std::string_view key) { return entry.name < key; });
  return at != names_.end() && at->name == name ? &at->meaning : nullptr;
}

Program Compiler::Run() {
  const std::string_view formula = program_.text_;
  if (formula.size() > Limits::kMaxFormulaLength)
    Fail(Origin{}, "longer than " + std::to_string(Limits::kMaxFormulaLength) + " characters");
  sources_.push_back(Source{Tokenizer(formula), kFormula, 0, true});
  while (!sources_.empty()) {
    const Token token = sources_.back().tokens.Next();
    if (token.kind == TokenKind::End) {
      EndOfSource(token);
      continue;
    }
    // The count includes an Expression's tokens each time it is used, because each use compiles it
    // again. Without a limit, a chain of ten Expressions that each name the next one twice would
    // compile the text at its end 1024 times.
    if (++tokens_ > Limits::kMaxFormulaTokens)
      Fail(token, "more than " + std::to_string(Limits::kMaxFormulaTokens) + " tokens with its Expressions");
    sources_.back().empty = false;
    current_ = Here(token);
    Step(token);
  }
  Finish();
  return std::move(program_);
}

void Compiler::Step(const Token& token) {
  switch (token.kind) {
    case TokenKind::Invalid:
      Fail(token, std::string(token.problem) + " " + QuoteToken(token.text));
    case TokenKind::Number:
      return NumberOperand(token);
    case TokenKind::Name:
      if (!expectOperand_) Fail(token, "operator expected before " + QuoteToken(token.text));
      if (sources_.back().tokens.NextIsLeftParen()) return Function(token);
      return NameOperand(token);
    case TokenKind::LeftParen:
      if (!expectOperand_) Fail(token, "operator expected before '('");
      return OpenGroup(Pending::Kind::Group, token);
    case TokenKind::RightParen:
      return CloseGroup(token);
    case TokenKind::Comma:
      return Comma(token);
    case TokenKind::Operator:
      if (expectOperand_) return PrefixOperator(token);
      if (token.text == ":") return ElseOperator(token);
      return BinaryOperator(token);
    case TokenKind::End:
      break;
  }
}

void Compiler::NumberOperand(const Token& token) {
  if (!expectOperand_) Fail(token, "operator expected before " + QuoteToken(token.text));
  Value value;
  if (const char* problem = ParseLiteral(token.text, mode_, value))
    Fail(token, std::string(problem) + " " + QuoteToken(token.text));
  EmitLiteral(value);
  expectOperand_ = false;
}

void Compiler::NameOperand(const Token& token) {
  const Name* found = FindName(token.text);
  std::optional<NameMeaning> meaning;
  if (!found && definitions_.resolve) {
    try {
      meaning = definitions_.resolve(token.text);
    } catch (const Exception& error) {
      Fail(token, error.GetErrorMessage());
    }
  }
  if (meaning) {
    if (meaning->isLiteral) {
      EmitLiteral(meaning->literal);
    } else {
      if (meaning->variable >= variableCount_) variableCount_ = meaning->variable + 1;
      Emit(Op::Read, 1, meaning->variable);
    }
    expectOperand_ = false;
    return;
  }
  if (!found) {
    if (token.text == "PI")
      EmitLiteral(mode_ == Mode::Integer ? Value::Int(3) : Value::Float(std::numbers::pi));
    else if (token.text == "E")
      EmitLiteral(mode_ == Mode::Integer ? Value::Int(2) : Value::Float(std::numbers::e));
    else
      Fail(token, "unknown name " + QuoteToken(token.text));
    expectOperand_ = false;
    return;
  }
  const Name name = *found;
  switch (name.kind) {
    case Name::Kind::Constant: {
      const auto& [constantName, text] = definitions_.constants[name.index];
      Value value;
      if (const char* problem = ParseConstant(text, mode_, value))
        Fail(token, "Constant " + Quote(constantName) + " " + Quote(text) + ": " + problem);
      EmitLiteral(value);
      break;
    }
    case Name::Kind::Expression:
      return EnterExpression(token, name.index);
    case Name::Kind::Variable:
      Emit(Op::Read, 1, name.index);
      break;
  }
  expectOperand_ = false;
}

void Compiler::Function(const Token& token) {
  const FunctionRow* function = FindFunction(token.text);
  if (!function) Fail(token, "unknown function " + QuoteToken(token.text));
  sources_.back().tokens.Next();  // the "(" seen ahead
  OpenGroup(Pending::Kind::Call, token, function);
}

void Compiler::EnterExpression(const Token& token, uint32_t expression) {
  const auto& [name, text] = definitions_.expressions[expression];
  // sources_ holds the chain of Expressions now open, so finding this one there means a cycle,
  // which would otherwise expand until a limit stops it. If A uses B and B uses A, the message
  // shows A -> B -> A.
  for (size_t k = 0; k < sources_.size(); ++k) {
    if (sources_[k].expression != expression) continue;
    std::string chain;
    for (size_t j = k; j < sources_.size(); ++j)
      chain += definitions_.expressions[sources_[j].expression].first + " -> ";
    Fail(token, "Expression " + Quote(name) + " uses itself (" + chain + name + ")");
  }
  if (text.size() > Limits::kMaxFormulaLength)
    Fail(token,
         "Expression " + Quote(name) + " longer than " + std::to_string(Limits::kMaxFormulaLength) + " characters");
  // The group acts as a pair of parentheses round the Expression: with A defined as 1 + 2, A * 3
  // gives 9. It is opened before the new source is pushed, so that its origin is the place where
  // the name was used.
  OpenGroup(Pending::Kind::Expression, token);
  sources_.push_back(Source{Tokenizer(text), expression, OriginSource(expression), true});
}

void Compiler::OpenGroup(Pending::Kind kind, const Token& token, const FunctionRow* function) {
  if (++depth_ > Limits::kMaxReferenceDepth)
    Fail(token, "nested deeper than " + std::to_string(Limits::kMaxReferenceDepth) + " levels");
  pending_.push_back(Pending{kind, nullptr, function, 0, 0, 0, Here(token)});
  expectOperand_ = true;
}

void Compiler::PrefixOperator(const Token& token) {
  const OperatorRow* row = FindOperator(token.text, true);
  if (!row) Fail(token, "operand expected before " + QuoteToken(token.text));
  // Nothing is reduced here, since the operators below still lack their right operand. In a * -b,
  // '*' waits under '-', and the negation is emitted first.
  pending_.push_back(Pending{Pending::Kind::Operator, row, nullptr, 0, 0, 0, Here(token)});
}

void Compiler::BinaryOperator(const Token& token) {
  const OperatorRow* row = FindOperator(token.text, false);
  if (!row) Fail(token, QuoteToken(token.text) + " cannot follow an operand");
  // Emits waiting operators that bind tighter, or equally tight when the new one is
  // left-associative, so a - b - c becomes (a - b) - c. The loop stops at the innermost open
  // group, so operators outside it keep waiting.
  while (!pending_.empty() && pending_.back().kind == Pending::Kind::Operator) {
    const OperatorRow& top = *pending_.back().row;
    if (top.precedence < row->precedence || (top.precedence == row->precedence && row->rightAssociative)) break;
    const Pending entry = pending_.back();
    pending_.pop_back();
    Reduce(entry);
  }
  Pending entry{Pending::Kind::Operator, row, nullptr, 0, 0, 0, Here(token)};
  switch (row->form) {
    case Form::OrElse:
      // The jump has to stand between the code of the two operands, so it is emitted now and its
      // index kept in patch. The effect of -1 describes the path that falls through, where the
      // left value is gone before the right one is pushed.
      entry.patch = Emit(Op::OrElse, -1);
      break;
    case Form::AndThen:
      entry.patch = Emit(Op::AndThen, -1);
      break;
    case Form::Condition:
      entry.patch = Emit(Op::JumpIfFalse, -1);
      entry.height = height_;
      break;
    default:
      break;
  }
  pending_.push_back(entry);
  expectOperand_ = true;
}

// Ends the first branch of the nearest open '?' and turns its stack entry into the one for ':'.
// For c ? a : b with three variables the code is 0 Read, 1 JumpIfFalse, 2 Read, 3 Jump, 4 Read, 5
// End; here instruction 1 is aimed at 4, and Reduce later aims instruction 3 at 5.
void Compiler::ElseOperator(const Token& token) {
  while (!pending_.empty() && pending_.back().kind == Pending::Kind::Operator &&
         pending_.back().row->form != Form::Condition) {
    const Pending entry = pending_.back();
    pending_.pop_back();
    Reduce(entry);
  }
  if (pending_.empty() || pending_.back().kind != Pending::Kind::Operator) Fail(token, "':' without '?'");
  Pending& condition = pending_.back();
  const uint32_t jump = Emit(Op::Jump, 0);
  program_.code_[condition.patch].arg = static_cast<uint32_t>(program_.code_.size());
  // The second branch starts from the height the first one started from.
  height_ = condition.height;
  condition.row = FindOperator(":", false);
  condition.patch = jump;
  condition.origin = Here(token);
  expectOperand_ = true;
}

void Compiler::PopOperators() {
  while (!pending_.empty() && pending_.back().kind == Pending::Kind::Operator) {
    const Pending entry = pending_.back();
    pending_.pop_back();
    Reduce(entry);
  }
}

void Compiler::Reduce(const Pending& entry) {
  switch (entry.row->form) {
    case Form::Binary:
      Emit(entry.row->op, -1, AddOrigin(entry.origin));
      break;
    case Form::Prefix:
      Emit(entry.row->op, 0, AddOrigin(entry.origin));
      break;
    case Form::OrElse:
    case Form::AndThen:
      Emit(Op::ToBool, 0);
      // The target lies after ToBool, so only the right operand passes through it; a taken jump
      // must arrive with its value already 0 or 1.
      program_.code_[entry.patch].arg = static_cast<uint32_t>(program_.code_.size());
      break;
    case Form::Else:
      program_.code_[entry.patch].arg = static_cast<uint32_t>(program_.code_.size());
      break;
    case Form::Condition:
      Fail(entry.origin, "'?' without ':'");
  }
}

void Compiler::CloseGroup(const Token& token) {
  if (expectOperand_) Fail(token, "operand expected before ')'");
  PopOperators();
  if (pending_.empty() || pending_.back().kind == Pending::Kind::Expression) Fail(token, "')' without '('");
  const Pending group = pending_.back();
  pending_.pop_back();
  --depth_;
  if (group.kind == Pending::Kind::Call) {
    const FunctionRow& function = *group.function;
    const unsigned given = group.arguments + 1u;
    if (given < function.minArguments)
      Fail(group.origin, std::string(function.name) + " needs " + std::to_string(function.minArguments) + " arguments");
    // Left-out arguments are filled with 0, so the instruction can pop maxArguments values and
    // push one. With a maximum of 2 and one given, one literal is added and the effect is -1.
    for (unsigned k = given; k < function.maxArguments; ++k) EmitLiteral(Value::Int(0));
    Emit(function.op, 1 - static_cast<int>(function.maxArguments), AddOrigin(group.origin));
  }
  expectOperand_ = false;
}

void Compiler::Comma(const Token& token) {
  if (expectOperand_) Fail(token, "operand expected before ','");
  PopOperators();
  if (pending_.empty() || pending_.back().kind != Pending::Kind::Call)
    Fail(token, "',' outside the arguments of a function");
  Pending& call = pending_.back();
  if (call.arguments + 1u >= call.function->maxArguments)
    Fail(token, "too many arguments to " + std::string(call.function->name) + " (at most " +
                    std::to_string(call.function->maxArguments) + ")");
  ++call.arguments;
  expectOperand_ = true;
}

void Compiler::EndOfSource(const Token& end) {
  const Source& source = sources_.back();
  current_ = Here(end);
  if (expectOperand_) {
    if (!source.empty) Fail(end, "operand expected at the end");
    Fail(end, source.expression == kFormula ? "the formula is empty" : "the Expression is empty");
  }
  PopOperators();
  if (source.expression == kFormula) {
    if (!pending_.empty()) Fail(pending_.back().origin, "'(' without ')'");
  } else {
    // pending_ cannot be empty here: the entry that EnterExpression pushed is still there, since
    // CloseGroup refuses to remove it.
    if (pending_.back().kind != Pending::Kind::Expression) Fail(pending_.back().origin, "'(' without ')'");
    pending_.pop_back();
    --depth_;
  }
  sources_.pop_back();
  expectOperand_ = false;
}

void Compiler::Finish() {
  // Jumps at the end of the formula are aimed one past the last instruction, so End must be
  // appended to give them a target.
  Emit(Op::End, 0);
  auto& code = program_.code_;
  // A variable read by more than one instruction is read once, into a slot.
  std::vector<uint32_t> reads(variableCount_, 0);
  for (const Instruction& in : code)
    if (in.op == Op::Read) ++reads[in.arg];
  std::vector<uint32_t> slots(reads.size(), 0);
  uint32_t cached = 0;
  // With read counts 2, 0, 1, 3 the used variables are 0, 2 and 3, variable 0 gets slot 0 and
  // variable 3 slot 1, and cached ends at 2.
  for (uint32_t k = 0; k < reads.size(); ++k) {
    if (reads[k] == 0) continue;
    program_.usedVariables_.push_back(k);
    if (reads[k] > 1) slots[k] = cached++;
  }
  if (program_.usedVariables_.size() > Limits::kMaxFormulaVariables)
    Fail(Origin{}, "reads more than " + std::to_string(Limits::kMaxFormulaVariables) + " variables");
  for (Instruction& in : code) {
    if (in.op != Op::Read || reads[in.arg] < 2) continue;
    in.op = Op::ReadCached;
    in.literal.i = slots[in.arg];
  }
  program_.cachedVariables_ = cached;
  // Keep only the Expressions that run-time messages can name.
  std::vector<uint32_t> renumbered(program_.sources_.size() + 1, 0);
  SourceList kept;
  for (Origin& origin : program_.origins_) {
    if (origin.source == 0) continue;
    uint32_t& number = renumbered[origin.source];
    if (number == 0) {
      // Moved at most once per Expression, since number is non-zero afterwards. Origins with
      // sources 0, 3, 3, 1 become 0, 1, 1, 2, and kept holds the old third and first entries.
      kept.push_back(std::move(program_.sources_[origin.source - 1]));
      number = static_cast<uint32_t>(kept.size());
    }
    origin.source = number;
  }
  program_.sources_ = std::move(kept);
  code.shrink_to_fit();
  program_.origins_.shrink_to_fit();
  program_.usedVariables_.shrink_to_fit();
}

// arg depends on the instruction: a variable for Read, a target for jumps, an index into origins_
// for operators and calls. Returns an index rather than a reference, which the next push_back
// could invalidate. stackEffect keeps height_ in step with execution, so too deep a stack is found
// at compile time, and the greatest height is stored in stackDepth_.
uint32_t Compiler::Emit(Op op, int stackEffect, uint32_t arg) {
  auto& code = program_.code_;
  const auto at = static_cast<uint32_t>(code.size());
  Instruction in;
  in.op = op;
  in.arg = arg;
  code.push_back(in);
  height_ = static_cast<uint32_t>(static_cast<int64_t>(height_) + stackEffect);
  if (height_ > program_.stackDepth_) {
    program_.stackDepth_ = height_;
    if (height_ > Limits::kMaxFormulaStackDepth)
      Fail(current_, "needs more than " + std::to_string(Limits::kMaxFormulaStackDepth) + " stack entries");
  }
  return at;
}

void Compiler::EmitLiteral(const Value& value) {
  Emit(Op::Literal, 1);
  Instruction& in = program_.code_.back();
  if (value.isFloat)
    in.literal.f = value.f;
  else
    in.literal.i = value.i;
}

uint32_t Compiler::AddOrigin(Origin origin) {
  program_.origins_.push_back(origin);
  return static_cast<uint32_t>(program_.origins_.size() - 1);
}

Origin Compiler::Here(const Token& token) const { return Origin{sources_.back().origin, token.offset}; }

// Numbers start at 1, since 0 stands for the formula itself, and an Expression used several times
// keeps its first number.
uint32_t Compiler::OriginSource(uint32_t expression) {
  uint32_t& number = expressionOrigins_[expression];
  if (number == 0) {
    program_.sources_.push_back(definitions_.expressions[expression]);
    number = static_cast<uint32_t>(program_.sources_.size());
  }
  return number;
}

void Compiler::Fail(Origin where, const std::string& what) const {
  const std::string message = Describe(program_.text_, program_.sources_, where, what);
  KESTRAVON_THROW(GENICAM_ERR_PROPERTY, message.c_str());
}

Program Program::Compile(std::string_view formula, const Definitions& definitions, Mode mode) {
  return Compiler(formula, definitions, mode).Run();
}

}  // namespace Kestravon::GenApi::Formula
