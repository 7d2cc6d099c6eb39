/*
 * Runs compiled programs. Evaluate picks integer or double arithmetic from the mode, Dispatch
 * picks where the value stack lives (a small frame, a scratch region or a large frame), and each
 * choice ends in the same interpreter loop, Run. A Scratch has to see its programs through Reserve
 * and then Allocate before it can serve large ones. Reading a variable may start another
 * evaluation over the same Scratch, so regions are taken and returned in stack order. Arithmetic
 * reports trouble through a Fault, which Fail turns into an exception naming the place in the
 * formula.
 */
#include "genapi/formula/Arithmetic.h"
#include "genapi/formula/Diagnostics.h"
#include "genapi/formula/Formula.h"
#include "genapi/formula/OperatorTable.h"

#include <Kestravon/Error.h>
#include <Kestravon/Exception.h>
#include <Kestravon/Limits.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

namespace Kestravon::GenApi::Formula {

namespace {

template <class T>
size_t HeapBytes(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

size_t HeapBytes(const std::string& s) {
  // Short texts live inside the string object itself.
  return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
}

}  // namespace

// Counted in 8-byte entries: a stack depth of 20 with 70 cached variables needs 20 + 70 + 2 = 92,
// as 70 bits take two words.
size_t Program::ScratchEntries() const {
  // Value stack, variable slots, and the bits saying which slots are filled.
  return size_t{stackDepth_} + cachedVariables_ + (cachedVariables_ + 63) / 64;
}

void Scratch::Reserve(const Program& program) {
  // Sizes are summed, not maximised, so the reserved programs can all be active at once, each
  // nested in another. Small programs use the machine stack, and empty ones throw before needing
  // room.
  if (!program.code_.empty() && !program.FitsSmallFrame()) reserved_ += program.ScratchEntries();
}

void Scratch::Allocate() {
  // Replacing the storage would pull it from under a running evaluation, so no region may be in
  // use past this point.
  if (reserved_ == capacity_) return;
  // Not zeroed: a value stack is written before it is read, and untouched
  // pages cost no memory.
  storage_ = std::make_unique_for_overwrite<std::byte[]>(reserved_ * sizeof(int64_t));
  // Updated only after the allocation succeeded; if that throws, the old storage and capacity
  // still match.
  capacity_ = reserved_;
  top_ = 0;
}

// Runs over the given value stack (`sp` points one past its top) and slots
// for the variables read more than once (isCached marks the filled ones).
template <class Math>
[[gnu::always_inline]] inline typename Math::Number Program::Run(IVariableSource& variables,
                                                                 typename Math::Number* stack,
                                                                 typename Math::Number* cached,
                                                                 uint64_t* isCached) const {
  using Number = typename Math::Number;
  Number* sp = stack;
  const Instruction* const code = code_.data();
  const Instruction* ip = code;
  Fault fault = Fault::None;
  for (;;) {
    // ip moves on before the switch, so a jump simply overwrites it, while `in` still names the
    // current instruction for Fail.
    const Instruction& in = *ip++;
    switch (in.op) {
// The left operand was pushed first and lies below the right one; the result replaces the left and
// the right is dropped.
#define KESTRAVON_FORMULA_CASE_Binary(name)     \
  case Op::name:                                \
    sp[-2] = Math::name(sp[-2], sp[-1], fault); \
    --sp;                                       \
    break;
#define KESTRAVON_FORMULA_CASE_Prefix(name) \
  case Op::name:                            \
    sp[-1] = Math::name(sp[-1], fault);     \
    break;
// These four forms produce no case of their own, but the macros must exist because the form name
// is pasted into a macro name below.
#define KESTRAVON_FORMULA_CASE_Condition(name)
#define KESTRAVON_FORMULA_CASE_Else(name)
#define KESTRAVON_FORMULA_CASE_OrElse(name)
#define KESTRAVON_FORMULA_CASE_AndThen(name)
#define KESTRAVON_FORMULA_CASE_Real1(name)                                                           \
  case Op::name:                                                                                     \
    sp[-1] = Math::FromReal(RealFunctions::name(Math::ToReal(sp[-1])), Math::ToReal(sp[-1]), fault); \
    break;
#define KESTRAVON_FORMULA_CASE_Exact1(name) KESTRAVON_FORMULA_CASE_Prefix(name)
#define KESTRAVON_FORMULA_CASE_Exact2(name) KESTRAVON_FORMULA_CASE_Binary(name)
#define KESTRAVON_FORMULA_OPERATOR(name, spelling, precedence, associativity, form) KESTRAVON_FORMULA_CASE_##form(name)
// The form and the maximum argument count select the macro, e.g. Real with 1 gives Real1.
// minArguments plays no part: the case expects the maximum number of values on the stack.
#define KESTRAVON_FORMULA_FUNCTION(name, spelling, minArguments, maxArguments, form) \
  KESTRAVON_FORMULA_CASE_##form##maxArguments(name)
#include "genapi/formula/Operators.def"
#undef KESTRAVON_FORMULA_CASE_Binary
#undef KESTRAVON_FORMULA_CASE_Prefix
#undef KESTRAVON_FORMULA_CASE_Condition
#undef KESTRAVON_FORMULA_CASE_Else
#undef KESTRAVON_FORMULA_CASE_OrElse
#undef KESTRAVON_FORMULA_CASE_AndThen
#undef KESTRAVON_FORMULA_CASE_Real1
#undef KESTRAVON_FORMULA_CASE_Exact1
#undef KESTRAVON_FORMULA_CASE_Exact2
      case Op::Literal:
        *sp++ = Math::FromLiteral(in);
        break;
      case Op::Read:
        *sp++ = Math::FromValue(variables.Read(in.arg));
        break;
      case Op::ReadCached: {
        // arg already holds the variable index, so the slot number travels in the literal. Slot 70
        // is bit 6 of word 1.
        const auto slot = static_cast<size_t>(in.literal.i);
        const uint64_t bit = uint64_t{1} << (slot % 64);
        if (!(isCached[slot / 64] & bit)) {
          cached[slot] = Math::FromValue(variables.Read(in.arg));
          // Marked only after the read succeeded, so a throwing source never leaves a slot that
          // looks filled.
          isCached[slot / 64] |= bit;
        }
        *sp++ = cached[slot];
        break;
      }
      case Op::Jump:
        // Targets count from the start of the code, not from the current instruction.
        ip = code + in.arg;
        break;
      case Op::JumpIfFalse:
        if (!Math::Truth(*--sp)) ip = code + in.arg;
        break;
      // When the jump is taken, one value stays as the result; otherwise the value is popped to
      // make room for the right operand. Either way the stack ends at the same height. For 5 || x
      // the result is 1 and x is never read.
      case Op::OrElse:
        if (Math::Truth(sp[-1]))
          sp[-1] = Math::FromBool(true), ip = code + in.arg;
        else
          --sp;
        break;
      // Mirrors OrElse: 0 && x leaves 0 and skips the read of x.
      case Op::AndThen:
        if (!Math::Truth(sp[-1]))
          sp[-1] = Math::FromBool(false), ip = code + in.arg;
        else
          --sp;
        break;
      case Op::ToBool:
        sp[-1] = Math::FromBool(Math::Truth(sp[-1]));
        break;
      case Op::End:
        return sp[-1];
      default:
        // "?", ":", "||" and "&&" are compiled into jumps and never appear in code.
        std::abort();
    }
    // Checked after each instruction, so the failing operator itself is reported and its result is
    // never used.
    if (fault != Fault::None) [[unlikely]]
      Fail(in, fault);
  }
}

// The large frame is kept out of Dispatch's own frame (see Dispatch).
template <class Math, size_t kStack, size_t kCached>
typename Math::Number Program::RunInFrame(IVariableSource& variables) const {
  using Number = typename Math::Number;
  std::array<Number, kStack> stack;
  std::array<Number, kCached> cached;
  // Only the bits need a starting value, since a slot is read only once its bit is set.
  std::array<uint64_t, (kCached + 63) / 64> isCached{};
  return Run<Math>(variables, stack.data(), cached.data(), isCached.data());
}

// Not inlined, so its frame is only on the stack of evaluations without scratch.
template <class Math>
[[gnu::noinline]] typename Math::Number Program::RunLarge(IVariableSource& variables) const {
  // A frame's size is fixed at compile time, so this one takes the limits rather than the
  // program's own needs.
  return RunInFrame<Math, Limits::kMaxFormulaStackDepth, Limits::kMaxFormulaVariables>(variables);
}

// Not inlined either: the frames of nested evaluations stay small.
template <class Math>
[[gnu::noinline]] typename Math::Number Program::RunInScratch(IVariableSource& variables, Scratch* scratch) const {
  using Number = typename Math::Number;
  // Values and bit words share one region measured in int64_t units, so both Number types must
  // have that size and fit its alignment.
  static_assert(sizeof(Number) == sizeof(int64_t) && alignof(Number) <= alignof(int64_t));
  if (!scratch) return RunLarge<Math>(variables);
  const size_t entries = ScratchEntries();
  // Subtracting avoids an overflowing sum, as top_ never exceeds capacity_. A Scratch that was
  // never allocated has capacity 0 and fails here too.
  if (scratch->capacity_ - scratch->top_ < entries)
    KESTRAVON_THROW(GENICAM_ERR_RUN_TIME,
                    ("Formula '" + text_ + "' evaluated inside itself, or nested too deeply").c_str());
  // The region is given back however the evaluation ends.
  struct Region {
    Scratch& scratch;
    size_t base;
    ~Region() { scratch.top_ = base; }
  } region{*scratch, scratch->top_};
  std::byte* base = scratch->storage_.get() + region.base * sizeof(int64_t);
  // Raised before Run, because a variable read there may start an evaluation that must take its
  // region above this one.
  scratch->top_ += entries;
  auto* stack = reinterpret_cast<Number*>(base);
  auto* cached = stack + stackDepth_;
  auto* isCached = reinterpret_cast<uint64_t*>(cached + cachedVariables_);
  // Regions are reused without clearing; a stale bit would pass off a value of an earlier
  // evaluation as this one's.
  std::fill(isCached, isCached + (cachedVariables_ + 63) / 64, uint64_t{0});
  return Run<Math>(variables, stack, cached, isCached);
}

template <class Math>
typename Math::Number Program::Dispatch(IVariableSource& variables, Scratch* scratch) const {
  // Reserve uses the same test, so a program that takes the scratch path is one that Reserve
  // counts.
  if (FitsSmallFrame()) [[likely]]
    return RunInFrame<Math, kSmallStack, kSmallCached>(variables);
  return RunInScratch<Math>(variables, scratch);
}

Value Program::Evaluate(IVariableSource& variables) const {
  // Run fetches its first instruction unconditionally, so an empty program has to be stopped here.
  if (code_.empty()) KESTRAVON_THROW(GENICAM_ERR_LOGICAL, "Formula evaluated before it was compiled");
  if (mode_ == Mode::Integer) return Value::Int(Dispatch<IntegerMath>(variables, nullptr));
  return Value::Float(Dispatch<FloatMath>(variables, nullptr));
}

Value Program::Evaluate(IVariableSource& variables, Scratch& scratch) const {
  if (code_.empty()) KESTRAVON_THROW(GENICAM_ERR_LOGICAL, "Formula evaluated before it was compiled");
  if (mode_ == Mode::Integer) return Value::Int(Dispatch<IntegerMath>(variables, &scratch));
  return Value::Float(Dispatch<FloatMath>(variables, &scratch));
}

// `in` must be an operator or function, because only their arg is an index into origins_; the
// other instructions never set a fault.
void Program::Fail(const Instruction& in, Fault fault) const {
  const std::string spelling(Spelling(in.op));
  std::string what;
  switch (fault) {
    case Fault::DivisionByZero:
      what = "division by zero at '/'";
      break;
    case Fault::RemainderByZero:
      what = "remainder by zero at '%'";
      break;
    case Fault::ZeroToNegativePower:
      what = "zero raised to a negative power at '**'";
      break;
    case Fault::Undefined:
    case Fault::None:
      // Functions are named by their table spelling, e.g. "SQRT undefined for its argument".
      what = in.op == Op::Power ? "'**' undefined for its operands" : spelling + " undefined for its argument";
      break;
  }
  const std::string message = Describe(text_, sources_, origins_.at(in.arg), what);
  KESTRAVON_THROW(GENICAM_ERR_RUN_TIME, message.c_str());
}

size_t Program::MemoryBytes() const {
  size_t bytes =
      HeapBytes(text_) + HeapBytes(code_) + HeapBytes(origins_) + HeapBytes(sources_) + HeapBytes(usedVariables_);
  // The vector's own buffer is counted above; this adds the heap blocks of the strings inside it.
  for (const auto& [name, text] : sources_) bytes += HeapBytes(name) + HeapBytes(text);
  return bytes;
}

}  // namespace Kestravon::GenApi::Formula
