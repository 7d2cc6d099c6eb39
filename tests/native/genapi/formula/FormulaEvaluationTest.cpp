// Results of formulas in both modes: each row gives what an IntSwissKnife and
// what a SwissKnife computes for the same text over the fixture's variables.
#include "FormulaFixture.h"

#include "genapi/formula/Formula.h"

#include <Kestravon/Error.h>
#include <Kestravon/Exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

using namespace Kestravon::GenApi::Formula;
using FormulaTest::Variables;

namespace {

// The two ends of the 64-bit range are reached in two ways. Integer arithmetic wraps, so BIG + 1
// gives kMin, while a float value out of range is clamped, so 1e300 gives kMax and LN(0) gives
// kMin.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
  // Compiled twice, once for each mode, so the text must be valid in both.
  const char* formula;
  // Float values are cut toward zero as they enter integer arithmetic, so 7.9 / 2 is 7 / 2 = 3.
  int64_t integer;  // Mode::Integer
  // May be infinite or NaN; ExpectSame compares those separately.
  double real;      // Mode::Float
};

// A row where the two numbers differ shows where truncation happens: 1.5 + 1.5 is 1 + 1 = 2 in
// integer mode but 3 in float mode. Whole-number literals beyond the signed range keep their
// 64-bit pattern, so 18446744073709551615 becomes -1, whereas a literal with an exponent is
// clamped. That is why 1e300 * 1e300 gives 1: kMax times kMax wraps to 1. The operators % and &
// truncate their operands in float mode too, so 7.5 % 2 is 1 and not 1.5.
const Case kCases[] = {
    // One row per precedence boundary, each chosen so the wrong grouping gives another result.
    {"1 || 0 ? 5 : 6", 5, 5},  // ?: below ||
    {"1 || 0 && 0", 1, 1},     // || below &&
    {"0 && 0 | 1", 0, 0},      // && below |
    {"1 | 1 ^ 1", 1, 1},       // | below ^
    {"1 ^ 1 & 0", 1, 1},       // ^ below &
    {"2 & 2 = 2", 0, 0},       // & below =
    {"2 = 1 < 3", 0, 0},       // = below <
    {"1 < 1 << 1", 1, 1},      // < below <<
    {"1 << 1 + 1", 4, 4},      // << below +
    {"1 + 2 * 3", 7, 7},       // + below *
    {"2 * 3 ** 2", 18, 18},    // * below **
    {"-2 ** 2", 4, 4},         // ** below unary minus
    {"2 = 2 <> 0", 1, 1},      // = and <> on one level, left to right
    {"1 < 2 >= 1", 1, 1},      // < and >= on one level
    // Associativity.
    {"10 - 4 - 3", 3, 3},
    {"7 - 2 + 1", 6, 6},
    {"100 / 10 / 5", 2, 2},
    {"7 % 4 % 2", 1, 1},
    {"2 << 1 << 1", 8, 8},
    {"2 ** 3 ** 2", 512, 512},
    {"1 ? 2 : 0 ? 3 : 4", 2, 2},
    {"0 ? 2 : 0 ? 3 : 4", 4, 4},
    {"0 ? 1 : 1 ? 3 : 4", 3, 3},
    {"1 ? 0 ? 5 : 6 : 7", 6, 6},
    {"0 ? 1 : 2 + 3", 5, 5},
    // Comparisons and logic give 0 or 1.
    {"3 > 2", 1, 1},
    {"3 < 2", 0, 0},
    {"2 <= 2", 1, 1},
    {"2 >= 3", 0, 0},
    {"2 <> 3", 1, 1},
    {"2 = 2", 1, 1},
    {"2 != 2", 0, 0},
    {"2 == 2", 1, 1},
    {"5 && 7", 1, 1},
    {"0 || 7", 1, 1},
    {"5 || 0", 1, 1},
    {"0 && 5", 0, 0},
    {"!5", 0, 0},
    {"!0", 1, 1},
    {"(5 || 0) + (3 && 4)", 2, 2},
    // Unary operators after "(", after operators, and repeated.
    {"(-3)", -3, -3},
    {"2 * -3", -6, -6},
    {"2 - -3", 5, 5},
    {"2--3", 5, 5},
    {"- - 3", 3, 3},
    {"-(2 + 3)", -5, -5},
    {"+3", 3, 3},
    {"-A * B", -6, -6},
    {"A*-B", -6, -6},
    {"1 ? -1 : 2", -1, -1},
    {"ABS(-A)", 2, 2},
    {"~0", -1, -1},
    {"~5", -6, -6},
    {"2 ** -1", 0, 0.5},
    // Literals.
    {"0x10", 16, 16},
    {"0xff + 0XFF", 510, 510},
    {"0xFFFFFFFFFFFFFFFF", -1, -1},
    {"0x7FFFFFFFFFFFFFFF", kMax, 9223372036854775807.0},
    {"18446744073709551615", -1, 18446744073709551615.0},
    {"-9223372036854775808", kMin, -9223372036854775808.0},
    {"2.5", 2, 2.5},
    {".5", 0, 0.5},
    {"5.", 5, 5},
    {"1e3", 1000, 1000},
    {"2.5e-1", 0, 0.25},
    {"1E+2", 100, 100},
    {"1e300", kMax, 1e300},
    {" 1\t+\r\n2 ", 3, 3},
    // Integer versus float division; float literals truncate in integer mode.
    {"7 / 2", 3, 3.5},
    {"-7 / 2", -3, -3.5},
    {"7 % 3", 1, 1},
    {"-7 % 3", -1, -1},
    {"7.9 / 2", 3, 3.95},
    {"1.5 + 1.5", 2, 3},
    {"0.5 ? 1 : 2", 2, 1},
    {"5.7 & 3", 1, 1},
    {"7.5 % 2", 1, 1},
    // Variables; a float variable is truncated in integer mode.
    {"A + B * C", 14, 14},
    {"(A + B) * C", 20, 20},
    {"F * 2", 4, 5},
    {"N / 2", -3, -3.5},
    {"Reg.Value + _x", 11, 11},
    {"A + A * A", 6, 6},
    // Functions, in any case.
    {"SIN(0)", 0, 0},
    {"COS(0)", 1, 1},
    {"TAN(0)", 0, 0},
    {"ASIN(1)", 1, std::numbers::pi / 2},
    {"ACOS(1)", 0, 0},
    {"ATAN(1)", 0, std::numbers::pi / 4},
    {"EXP(1)", 2, std::numbers::e},
    {"LN(E)", 0, 1},
    {"LG(1000)", 3, 3},
    {"LN(0)", kMin, -kInf},
    {"SQRT(16)", 4, 4},
    {"SQRT(2)", 1, std::numbers::sqrt2},
    {"ABS(-5)", 5, 5},
    {"ABS(-2.5)", 2, 2.5},
    {"TRUNC(-2.7)", -2, -2},
    {"FLOOR(-2.5)", -2, -3},
    {"CEIL(2.1)", 2, 3},
    {"ROUND(2.5)", 2, 3},
    {"ROUND(-2.5)", -2, -3},
    {"ROUND(3.14159, 2)", 3, 3.14},
    {"ROUND(2.5, 0)", 2, 3},
    {"ROUND(1234, -2)", 1200, 1200},
    {"ROUND(1250, -2)", 1300, 1300},
    {"ROUND(-1250, -2)", -1300, -1300},
    {"ROUND(BIG, -30)", 0, 0},
    {"ROUND(1e300, 20)", kMax, 1e300},
    {"SGN(-3)", -1, -1},
    {"SGN(0)", 0, 0},
    {"SGN(5)", 1, 1},
    {"NEG(4)", -4, -4},
    {"sin(0) + Cos(0) + round(1.6)", 2, 3},
    {"PI", 3, std::numbers::pi},
    {"2 * E", 4, 2 * std::numbers::e},
    // Shifts: arithmetic to the right; counts of 64 and more shift everything out,
    // negative counts shift the other way.
    {"1 << 4", 16, 16},
    {"256 >> 4", 16, 16},
    {"-16 >> 2", -4, -4},
    {"1 << 63", kMin, -9223372036854775808.0},
    {"1 << 64", 0, 0},
    {"-1 >> 70", -1, -1},
    {"1 << -1", 0, 0},
    {"8 << -2", 2, 2},
    {"1 >> -3", 8, 8},
    {"12 & 10", 8, 8},
    {"12 | 10", 14, 14},
    {"12 ^ 10", 6, 6},
    // Power.
    {"2 ** 10", 1024, 1024},
    {"(-2) ** 3", -8, -8},
    {"2 ** 0.5", 1, std::numbers::sqrt2},
    {"(-1) ** -3", -1, -1},
    {"2 ** -2", 0, 0.25},
    {"7 ** 0", 1, 1},
    // Overflow wraps in integer mode and goes to the nearest double (or infinity) in float mode.
    {"BIG + 1", kMin, 9223372036854775808.0},
    {"MIN - 1", kMax, -9223372036854775808.0},
    {"BIG * 2", -2, 18446744073709551616.0},
    {"MIN / -1", kMin, 9223372036854775808.0},
    {"MIN % -1", 0, 0},
    {"-MIN", kMin, 9223372036854775808.0},
    {"ABS(MIN)", kMin, 9223372036854775808.0},
    {"2 ** 63", kMin, 9223372036854775808.0},
    {"2 ** 64", 0, 18446744073709551616.0},
    {"3 ** 40", -6289078614652622815, 12157665459056928801.0},
    {"1e300 * 1e300", 1, kInf},
    // A NaN variable is not an error of the formula: it becomes 0 in integer mode.
    {"NAN + 1", 1, std::nan("")},
    {"NAN = NAN", 1, 0},
};

// Chooses how strict the comparison is from the expected value. Whole numbers and infinities must
// match exactly, while fractions such as 3.14 may differ by the few units in the last place that
// EXPECT_DOUBLE_EQ allows.
void ExpectSame(double expected, double actual, const char* formula) {
  // NaN has to be tested first, because it compares unequal to itself and would fail either of the
  // other comparisons.
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(actual)) << formula << " gave " << actual;
  else if (std::isinf(expected) || expected == std::trunc(expected))
    EXPECT_EQ(expected, actual) << formula;
  else
    EXPECT_DOUBLE_EQ(expected, actual) << formula;
}

}  // namespace

TEST(FormulaEvaluation, GivesTheResultOfEachModeForEveryOperatorFunctionAndLiteral) {
  // The position of a name in this list is the index that Read later receives, so it has to come
  // from the same table as the values.
  const Definitions names = Variables::Names();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.formula);
    Variables variables;
    // The mode is fixed at compile time, so each row needs two programs; a single one cannot be
    // evaluated both ways.
    const Program integer = Program::Compile(c.formula, names, Mode::Integer);
    const Value i = integer.Evaluate(variables);
    // The flag tells which member of the value holds the result. It follows the mode and not the
    // operands, so F * 2 still gives an integer here although F is 2.5.
    EXPECT_FALSE(i.isFloat);
    EXPECT_EQ(c.integer, i.i) << c.formula;
    const Program real = Program::Compile(c.formula, names, Mode::Float);
    const Value f = real.Evaluate(variables);
    // Comparisons and logic also come back as floats in this mode: 3 > 2 gives 1.0.
    EXPECT_TRUE(f.isFloat);
    ExpectSame(c.real, f.f, c.formula);
  }
}

TEST(FormulaEvaluation, FailsWithARunTimeErrorThatSaysWhatAndWhere) {
  struct Failure {
    const char* formula;
    Mode mode;
    // Looked up as a part of the whole message. The first two rows spell out the full text with
    // its quoted formula, and the others give just the part that matters.
    const char* message;
  };
  // Positions count characters from 1, so the slash in "1 / 0" is at 3. Some divisors become zero
  // only by truncation: 0.4 is cut to 0 in integer mode, and 0.5 is cut to 0 by % even in float
  // mode.
  const Failure failures[] = {
      {"1 / 0", Mode::Integer, "Formula \"1 / 0\": division by zero at '/' (position 3)"},
      {"1 / 0", Mode::Float, "Formula \"1 / 0\": division by zero at '/' (position 3)"},
      {"A / (B - 3)", Mode::Float, "division by zero at '/' (position 3)"},
      {"1.5 / 0.4", Mode::Integer, "division by zero"},
      {"1 % 0", Mode::Integer, "remainder by zero at '%' (position 3)"},
      {"5 % 0.5", Mode::Float, "remainder by zero"},
      {"0 ** -1", Mode::Integer, "zero raised to a negative power at '**' (position 3)"},
      {"0 ** -1", Mode::Float, "zero raised to a negative power"},
      {"1 + SQRT(-1)", Mode::Integer, "SQRT undefined for its argument (position 5)"},
      {"SQRT(-1)", Mode::Float, "SQRT undefined for its argument"},
      {"LN(-1)", Mode::Float, "LN undefined"},
      {"LG(-1)", Mode::Integer, "LG undefined"},
      {"ASIN(2)", Mode::Float, "ASIN undefined"},
      {"ACOS(-2)", Mode::Integer, "ACOS undefined"},
      {"(-8) ** 0.5", Mode::Float, "'**' undefined for its operands (position 6)"},
  };
  const Definitions names = Variables::Names();
  for (const Failure& c : failures) {
    SCOPED_TRACE(c.formula);
    // Compiling stays outside the try block, since even a constant formula such as 1 / 0 must
    // compile and fail only when it is evaluated.
    const Program program = Program::Compile(c.formula, names, c.mode);
    Variables variables;
    try {
      program.Evaluate(variables);
      // Records the failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << "no error";
    } catch (const Kestravon::Exception& e) {
      EXPECT_EQ(Kestravon::GENICAM_ERR_RUN_TIME, e.GetError());
      EXPECT_NE(std::string(e.GetErrorMessage()).find(c.message), std::string::npos) << e.GetErrorMessage();
    }
  }
}

TEST(FormulaEvaluation, EvaluatesOnlyTheBranchTaken) {
  const Definitions names = Variables::Names();
  struct Case {
    const char* formula;
    // One number serves both modes, because each row gives a whole result: 0 && 1 / 0 || 3 groups
    // as (0 && 1 / 0) || 3 and yields 1.
    int64_t result;
  };
  // BAD and ODD throw when read; 1/0 fails when computed.
  const Case cases[] = {
      {"1 ? A : BAD", 2},  {"0 ? BAD : A", 2},   {"0 && BAD", 0},        {"1 || BAD", 1},
      {"A > 1 || ODD", 1}, {"1 ? 2 : 1 / 0", 2}, {"0 && 1 / 0 || 3", 1}, {"(0 ? BAD : 0 ? ODD : A) * B", 6},
  };
  for (const Case& c : cases) {
    for (Mode mode : {Mode::Integer, Mode::Float}) {
      Variables variables;
      // EvaluateInteger also accepts a program compiled in float mode, which lets both modes share
      // one expectation.
      EXPECT_EQ(c.result, Program::Compile(c.formula, names, mode).EvaluateInteger(variables)) << c.formula;
      // The fixture counts a read before it throws, so a read would show up here even if its
      // exception had been swallowed on the way.
      EXPECT_EQ(0, variables.ReadsOf("BAD") + variables.ReadsOf("ODD")) << c.formula;
    }
  }
}

TEST(FormulaEvaluation, PassesTheSourcesExceptionsThroughUnchanged) {
  const Definitions names = Variables::Names();
  Variables variables;
  try {
    // The left side is true, so the right side has to be read and the fixture throws its timeout.
    Program::Compile("1 && BAD", names, Mode::Integer).Evaluate(variables);
    FAIL();
  } catch (const Kestravon::Exception& e) {
    // The code must stay the source's own and not turn into the run-time error that a failing
    // formula reports. The message, file name and line number below are the ones the fixture
    // passed in.
    EXPECT_EQ(Kestravon::KESTRAVON_ERR_TIMEOUT, e.GetError());
    EXPECT_STREQ("read failed", e.GetErrorMessage());
    EXPECT_STREQ("source.cpp", e.GetFileName());
    EXPECT_EQ(7, e.GetLineNumber());
  }
  // An exception of a standard type has to reach the caller as well, without being turned into a
  // formula error.
  EXPECT_THROW(Program::Compile("A + ODD", names, Mode::Float).Evaluate(variables), std::runtime_error);
}

TEST(FormulaEvaluation, ReadsEachVariableAtMostOncePerEvaluation) {
  const Definitions names = Variables::Names();
  const Program program = Program::Compile("A * A + (B > 0 ? A + B : B) + C", names, Mode::Integer);
  Variables variables;
  // A is 2, B is 3 and C is 4, so the terms are 2 * 2, then 2 + 3 because B is positive, then 4. A
  // is used three times on this path and B twice.
  EXPECT_EQ(4 + 5 + 4, program.Evaluate(variables).i);
  EXPECT_EQ(1, variables.ReadsOf("A"));
  EXPECT_EQ(1, variables.ReadsOf("B"));
  EXPECT_EQ(1, variables.ReadsOf("C"));
  // A second evaluation reads again.
  EXPECT_EQ(13, program.Evaluate(variables).i);
  // The fixture's counter adds up over both evaluations. Two means one read for each, so values
  // are kept within an evaluation but not in the program, and a changed register is seen the next
  // time.
  EXPECT_EQ(2, variables.ReadsOf("A"));
}

TEST(FormulaEvaluation, ConvertersMapTheRawValueBothWays) {
  Definitions names;
  // This order gives TO index 0 and FROM index 1, which Source::Read and the checks on
  // UsedVariables depend on.
  names.variables = {"TO", "FROM"};
  struct Source : IVariableSource {
    // Each must be set before a program that uses it runs; the loop fills "to" first and derives
    // "from" out of it.
    Value to, from;
    Value Read(uint32_t index) override { return index == 0 ? to : from; }
  };
  // Converter: raw milli-units with an offset; IntConverter: a register in units of 4.
  const Program from = Program::Compile("TO * 0.001 + 2", names, Mode::Float);
  const Program to = Program::Compile("(FROM - 2) * 1000", names, Mode::Float);
  // Shifting left by two multiplies by 4, and the arithmetic shift back keeps the sign: -1250
  // becomes -5000 and returns to -1250.
  const Program intFrom = Program::Compile("TO << 2", names, Mode::Integer);
  const Program intTo = Program::Compile("FROM >> 2", names, Mode::Integer);
  for (int64_t raw : {int64_t{0}, int64_t{5000}, int64_t{-1250}, int64_t{123456}}) {
    Source s;
    s.to = Value::Int(raw);
    // Feeds the result of one direction in as the input of the other: 5000 * 0.001 + 2 is 7, and
    // (7 - 2) * 1000 is 5000 again.
    s.from = Value::Float(from.EvaluateFloat(s));
    EXPECT_DOUBLE_EQ(static_cast<double>(raw) * 0.001 + 2, s.from.f);
    // A small tolerance is needed because 0.001 has no exact binary form, so the round trip may
    // miss the raw value by a rounding error.
    EXPECT_NEAR(static_cast<double>(raw), to.EvaluateFloat(s), 1e-9);
    // Replaces the float with an integer for the second pair of programs; "to" still holds the raw
    // value.
    s.from = Value::Int(intFrom.EvaluateInteger(s));
    EXPECT_EQ(raw * 4, s.from.i);
    EXPECT_EQ(raw, intTo.EvaluateInteger(s));
  }
  // Lists indices into names.variables, so each direction reports just the one variable its
  // formula mentions.
  EXPECT_EQ((std::vector<uint32_t>{0}), from.UsedVariables());
  EXPECT_EQ((std::vector<uint32_t>{1}), to.UsedVariables());
}

TEST(FormulaEvaluation, AnEmptyProgramRefusesToEvaluate) {
  Variables variables;
  try {
    // A default-constructed program has no formula behind it, and evaluating it must throw instead
    // of returning some value.
    Program().Evaluate(variables);
    FAIL();
  } catch (const Kestravon::Exception& e) {
    // A misuse of the object is told apart from a formula that fails on its values, which gives
    // the run-time code.
    EXPECT_EQ(Kestravon::GENICAM_ERR_LOGICAL, e.GetError());
  }
}
