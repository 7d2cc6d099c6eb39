#pragma once
// The compiled form of a formula: postfix instructions over a value stack,
// with forward jumps for "?:", "&&" and "||".

#include <cstdint>

namespace Kestravon::GenApi::Formula {

enum class Op : uint8_t {
#define KESTRAVON_FORMULA_OPERATOR(name, spelling, precedence, associativity, form) name,
#define KESTRAVON_FORMULA_FUNCTION(name, spelling, minArguments, maxArguments, form) name,
#include "genapi/formula/Operators.def"
  Literal,      // push the literal
  Read,         // push variable `arg`, read from the source (the only read of it in the program)
  ReadCached,   // push variable `arg`, read from the source on first use, kept in slot `literal.i`
  Jump,         // continue at `arg`
  JumpIfFalse,  // pop; continue at `arg` if it was 0
  OrElse,       // if the top is not 0, replace it by 1 and continue at `arg`; else pop
  AndThen,      // if the top is 0, replace it by 0 and continue at `arg`; else pop
  ToBool,       // replace the top by 0 or 1
  End,          // the top is the result
};

struct Instruction {
  Op op = Op::End;
  // Variable index, jump target, or for an operator or function the index of its Origin.
  uint32_t arg = 0;
  union {
    int64_t i;
    double f;
  } literal = {0};
};

// Where an operator was written: in the formula itself (source 0) or in one of
// the Expressions it uses, at a byte offset of that text.
struct Origin {
  uint32_t source = 0;
  uint32_t offset = 0;
};

// Why an evaluation failed.
enum class Fault : uint8_t { None, DivisionByZero, RemainderByZero, ZeroToNegativePower, Undefined };

}  // namespace Kestravon::GenApi::Formula
