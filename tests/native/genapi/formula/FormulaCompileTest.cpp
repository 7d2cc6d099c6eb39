// Compiling formulas: name resolution (Constants, Expressions, variables, PI
// and E), the errors with their positions, and the limits.
#include "FormulaFixture.h"

#include "genapi/formula/Formula.h"

#include <Kestravon/Error.h>
#include <Kestravon/Exception.h>
#include <Kestravon/Limits.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kestravon::GenApi::Formula;
using FormulaTest::Variables;

namespace {

// The fixture's variables with Constants and Expressions around them.
Definitions WithDefinitions() {
  // The names collide on purpose: A is both a Constant and a variable, K a Constant and an
  // Expression, and B an Expression and a variable. Several definitions are broken, which is
  // harmless until a formula uses them.
  Definitions d = Variables::Names();
  // NEGK has blanks around a signed hexadecimal number and stands for -16.
  d.constants = {{"K", "10"}, {"NEGK", " -0x10 "}, {"HALF", "0.5"}, {"BADC", "1 +"}, {"A", "100"}};
  // LOOP1 and LOOP2 refer to each other and SELF to itself. ARGS, OPEN and CLOSE hold pieces that
  // would make sense only if pasted into the formula as text, which is not how an Expression is
  // used.
  d.expressions = {{"SUM", "A + B"}, {"TWICE", "SUM * 2"}, {"LOOP1", "LOOP2 + 1"}, {"LOOP2", "2 * LOOP1"},
                   {"SELF", "SELF"}, {"BROKEN", "B +"},    {"DIV", "B / (C - 4)"}, {"EMPTY", " "},
                   {"K", "12345"},   {"B", "7"},           {"ARGS", "1, 2"},       {"OPEN", "(B"},
                   {"CLOSE", "B)"},  {"LAZY", "N ? B : C"}};
  return d;
}

// The message of the Kestravon::Exception that compiling throws, after checking its code.
std::string CompileError(const std::string& formula, const Definitions& names, Mode mode = Mode::Integer) {
  try {
    Program::Compile(formula, names, mode);
  } catch (const Kestravon::Exception& e) {
    EXPECT_EQ(Kestravon::GENICAM_ERR_PROPERTY, e.GetError()) << formula;
    return e.GetErrorMessage();
  }
  // ADD_FAILURE does not stop the test, and the empty string returned next contains no expected
  // message, so the caller's search fails as well.
  ADD_FAILURE() << formula << " compiled";
  return {};
}

// A Program asks for variables by their index in names.variables, so names must keep the fixture's
// own variable list in its order. Adding Constants or Expressions does not disturb it.
int64_t Evaluate(const std::string& formula, const Definitions& names, Mode mode = Mode::Integer) {
  Variables variables;
  return Program::Compile(formula, names, mode).EvaluateInteger(variables);
}

}  // namespace

// Positions count from 1, and an error at the end points one past the last character, so "1 +"
// reports 4. An unclosed parenthesis is blamed on the parenthesis itself: in "(1 + (2)" the inner
// pair matches and position 1 is reported. Names are case-sensitive, so "a" and "pi" are unknown.
// A function name without parentheses is an unknown name, and a variable followed by them is an
// unknown function.
TEST(FormulaCompile, RefusesBadSyntaxSayingWhatAndWhere) {
  struct Case {
    const char* formula;
    const char* message;  // a part of the message
  };
  const Case cases[] = {
      {"", "Formula \"\": the formula is empty (position 1)"},
      {"   ", "the formula is empty"},
      {"1 +", "Formula \"1 +\": operand expected at the end (position 4)"},
      {"* 2", "operand expected before '*' (position 1)"},
      {"2 +* 3", "operand expected before '*' (position 4)"},
      {"1 2", "operator expected before '2' (position 3)"},
      {"A B", "operator expected before 'B' (position 3)"},
      {"(A) (B)", "operator expected before '(' (position 5)"},
      {"A ~ B", "'~' cannot follow an operand (position 3)"},
      {"(1", "'(' without ')' (position 1)"},
      {"(1 + (2)", "'(' without ')' (position 1)"},
      {"ROUND(1, 2", "'(' without ')' (position 1)"},
      {"1)", "')' without '(' (position 2)"},
      {"()", "operand expected before ')' (position 2)"},
      {"SIN()", "operand expected before ')' (position 5)"},
      {"1 ? 2", "'?' without ':' (position 3)"},
      {"(1 ? 2) : 3", "'?' without ':' (position 4)"},
      {"1 : 2", "':' without '?' (position 3)"},
      {"1 ? 2 : 3 : 4", "':' without '?' (position 11)"},
      {"1 ? 2 :", "operand expected at the end"},
      {"1, 2", "',' outside the arguments of a function (position 2)"},
      {"SIN(1, 2)", "too many arguments to SIN (at most 1) (position 6)"},
      {"ROUND(1, 2, 3)", "too many arguments to ROUND (at most 2)"},
      {"(1, 2)", "',' outside the arguments of a function"},
      {"UNKNOWN + 1", "unknown name 'UNKNOWN' (position 1)"},
      {"a", "unknown name 'a'"},
      {"pi", "unknown name 'pi'"},
      {"SIN", "unknown name 'SIN'"},
      {"FOO(1)", "unknown function 'FOO' (position 1)"},
      {"A(1)", "unknown function 'A'"},
      {"1 $ 2", "unexpected character '$' (position 3)"},
      {"1 \x01", "unexpected character 0x01 (position 3)"},
      {"1 \xE9", "unexpected character 0xE9"},
      {"0x", "hexadecimal digits expected '0x' (position 1)"},
      {"1 + 0x1G", "malformed number '0x1G' (position 5)"},
      {"1.2.3", "malformed number '1.2.3'"},
      {"2E", "malformed number '2E'"},
      {"3A", "malformed number '3A'"},
      {"0x10000000000000000", "hexadecimal number wider than 64 bits"},
      {"99999999999999999999", "number wider than 64 bits"},
      {"1e999", "number outside the range of a double"},
  };
  const Definitions names = Variables::Names();
  for (const Case& c : cases) {
    const std::string message = CompileError(c.formula, names);
    // Only a part has to match, so a row may leave out the formula prefix or the position when
    // these are not its point.
    EXPECT_NE(message.find(c.message), std::string::npos) << c.formula << ": " << message;
  }
  // A decimal integer beyond 64 bits is still a number in float mode.
  Variables variables;
  EXPECT_DOUBLE_EQ(1e20, Program::Compile("100000000000000000000", names, Mode::Float).EvaluateFloat(variables));
}

// K * 2 gives 20 rather than 24690, so the Constant 10 wins over the Expression 12345. K - NEGK is
// 10 - (-16) = 26. In integer mode each operand is truncated before the arithmetic: E * PI is 2 *
// 3 = 6, where truncating the real product would give 8, and HALF * 4 is 0 * 4 = 0.
TEST(FormulaCompile, ResolvesNamesAsConstantThenExpressionThenVariableThenPiAndE) {
  const Definitions names = WithDefinitions();
  struct Case {
    const char* formula;
    int64_t integer;
    double real;
  };
  const Case cases[] = {
      {"K * 2", 20, 20},     // a Constant
      {"K - NEGK", 26, 26},  // signed hexadecimal Constant, used as one operand
      {"2 ** NEGK", 0, 1.0 / 65536},
      {"HALF * 4", 0, 2},     // a float Constant is truncated in integer mode
      {"A", 100, 100},        // the Constant A hides the variable A
      {"SUM * C", 428, 428},  // an Expression is one parenthesised operand: (100 + 7) * 4
      {"B", 7, 7},            // the Expression B hides the variable B
      {"TWICE", 214, 214},    // Expressions using Expressions
      {"LAZY", 7, 7},
      {"Reg.Value", 10, 10},
      {"E * PI", 6, 2.718281828459045 * 3.141592653589793},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    Variables variables;
    EXPECT_EQ(c.integer, Program::Compile(c.formula, names, Mode::Integer).EvaluateInteger(variables));
    EXPECT_DOUBLE_EQ(c.real, Program::Compile(c.formula, names, Mode::Float).EvaluateFloat(variables));
  }
  // The variables of the Expressions count as the formula's.
  Definitions plain = Variables::Names();
  plain.expressions = {{"SUM", "A + B"}};
  // With A = 2, B = 3 and C = 4 the result is (2 + 3) * 4 = 20; pasting the text in without
  // parentheses would give 14.
  EXPECT_EQ(20, Evaluate("SUM * C", plain));
  const auto a = Variables::IndexOf("A"), b = Variables::IndexOf("B"), c = Variables::IndexOf("C");
  // C comes first in the formula but last in the list, because the indices are sorted, not kept in
  // order of appearance.
  EXPECT_EQ((std::vector<uint32_t>{a, b, c}), Program::Compile("C + SUM", plain, Mode::Integer).UsedVariables());
  // Variables named PI and E are variables.
  Definitions shadow;
  // Index 0 is E and index 1 is PI, matching Read below: 40 + 2 = 42. The built-in numbers would
  // give about 5.86.
  shadow.variables = {"E", "PI"};
  struct Source : IVariableSource {
    Value Read(uint32_t index) override { return Value::Int(index == 0 ? 40 : 2); }
  } source;
  EXPECT_EQ(42, Program::Compile("E + PI", shadow, Mode::Float).EvaluateInteger(source));
}

// An error inside an Expression is placed by its position in that Expression's own text, with the
// formula named in front. Parentheses cannot pair across the border, so OPEN is not closed by the
// formula around it, and CLOSE does not close the formula's "(". A cycle is reported with the
// whole path of names.
TEST(FormulaCompile, RefusesBrokenDefinitionsWhereTheyAreUsed) {
  const Definitions names = WithDefinitions();
  struct Case {
    const char* formula;
    const char* message;
  };
  const Case cases[] = {
      {"LOOP1", "Expression \"LOOP1\" uses itself (LOOP1 -> LOOP2 -> LOOP1) (position 5 of Expression \"LOOP2\""},
      {"1 + SELF", "Expression \"SELF\" uses itself (SELF -> SELF)"},
      {"BROKEN * 2",
       "Formula \"BROKEN * 2\": operand expected at the end (position 4 of Expression \"BROKEN\" \"B +\")"},
      {"EMPTY", "the Expression is empty (position 2 of Expression \"EMPTY\""},
      {"ROUND(ARGS)", "',' outside the arguments of a function (position 2 of Expression \"ARGS\""},
      {"OPEN", "'(' without ')' (position 1 of Expression \"OPEN\""},
      {"(CLOSE)", "')' without '(' (position 2 of Expression \"CLOSE\""},
      {"BADC + 1", "Constant \"BADC\" \"1 +\": not a number (position 1)"},
  };
  for (const Case& c : cases) {
    const std::string message = CompileError(c.formula, names);
    EXPECT_NE(message.find(c.message), std::string::npos) << c.formula << ": " << message;
  }
  // Broken definitions the formula does not use are no concern of it.
  EXPECT_EQ(3, Evaluate("K - 7", names));
}

// DIV is well formed and fails only when evaluated: C is 4, so the divisor C - 4 is zero. The
// error code is therefore the run-time one, unlike the property errors of compiling, but the
// position still refers to the Expression's text.
TEST(FormulaCompile, NamesTheExpressionOfARunTimeError) {
  const Definitions names = WithDefinitions();
  const Program program = Program::Compile("1 + DIV", names, Mode::Integer);
  Variables variables;
  try {
    program.Evaluate(variables);
    FAIL();
  } catch (const Kestravon::Exception& e) {
    EXPECT_EQ(Kestravon::GENICAM_ERR_RUN_TIME, e.GetError());
    EXPECT_STREQ("Formula \"1 + DIV\": division by zero at '/' (position 3 of Expression \"DIV\" \"B / (C - 4)\")",
                 e.GetErrorMessage());
  }
}

TEST(FormulaCompile, RefusesNestingBeyondTheLimitWithoutExhaustingTheStack) {
  const Definitions names = Variables::Names();
  const uint32_t limit = Kestravon::Limits::kMaxReferenceDepth;
  // Builds depth openings, a 1 and depth closings: nested(2, "ABS(", ")") gives "ABS(ABS(1))".
  auto nested = [](uint32_t depth, const std::string& open, const std::string& close) {
    std::string text;
    for (uint32_t k = 0; k < depth; ++k) text += open;
    text += "1";
    for (uint32_t k = 0; k < depth; ++k) text += close;
    return text;
  };
  // Exactly 256 levels must still compile; the next level is refused at the 257th opening
  // parenthesis.
  EXPECT_EQ(1, Evaluate(nested(limit, "(", ")"), names));
  EXPECT_EQ(1, Evaluate(nested(limit, "ABS(", ")"), names));
  EXPECT_NE(CompileError(nested(limit + 1, "(", ")"), names).find("nested deeper than 256 levels (position 257)"),
            std::string::npos);
  // Far beyond the limit the compiler has to give up early, since a level of recursion for each
  // parenthesis could exhaust the thread's stack.
  EXPECT_NE(CompileError(nested(10000, "(", ")"), names).find("nested deeper than 256 levels"), std::string::npos);
  EXPECT_NE(CompileError(nested(10000, "SQRT(", ")"), names).find("nested deeper"), std::string::npos);
  // Expressions nest too: each one is a parenthesised operand.
  Definitions chain = names;
  for (uint32_t k = 0; k < 300; ++k)
    chain.expressions.push_back({"X" + std::to_string(k), "X" + std::to_string(k + 1)});
  chain.expressions.push_back({"X300", "A"});
  EXPECT_NE(CompileError("X0", chain).find("nested deeper than 256 levels"), std::string::npos);
  // X60 passes through X60 to X300, 241 Expressions, which stays under 256, and ends at A = 2. X0
  // would need 301.
  EXPECT_EQ(2, Evaluate("X60", chain));
  // A long chain of a right-associative operator nests without parentheses.
  std::string powers = "1";
  // All operands of a right-associative chain wait on the stack until the last one is read, so
  // 1024 powers need 1025 entries, one more than allowed.
  for (uint32_t k = 0; k < Kestravon::Limits::kMaxFormulaStackDepth; ++k) powers += " ** 1";
  EXPECT_NE(CompileError(powers, names).find("needs more than 1024 stack entries"), std::string::npos);
  powers = "2";
  // 501 operands fit, and 2 raised to 1 over and over stays 2.
  for (uint32_t k = 0; k < 500; ++k) powers += " ** 1";
  EXPECT_EQ(2, Evaluate(powers, names));
  // Unary operators nest without growing the stack.
  EXPECT_EQ(-1, Evaluate(std::string(5001, '-') + "1", names));
}

TEST(FormulaCompile, RefusesOverLongFormulasAndExpressionsThatMultiply) {
  const Definitions names = Variables::Names();
  std::string sum = "1";
  while (sum.size() <= Kestravon::Limits::kMaxFormulaLength) sum += " + 1";
  // The loop adds four characters at a time and ends at 65537, one past the limit.
  EXPECT_NE(CompileError(sum, names).find("longer than 65536 characters"), std::string::npos);
  // Each level doubles the formula: 2^40 tokens if nothing stopped it.
  Definitions doubling = names;
  doubling.expressions.push_back({"D0", "A"});
  for (int k = 1; k <= 40; ++k)
    doubling.expressions.push_back(
        {"D" + std::to_string(k), "D" + std::to_string(k - 1) + " + D" + std::to_string(k - 1)});
  EXPECT_NE(CompileError("D40", doubling).find("more than 65536 tokens with its Expressions"), std::string::npos);
  // D10 expands to 1024 copies of A = 2, so the sum is 2048, within the token limit.
  EXPECT_EQ(2 << 10, Evaluate("D10", doubling));
  Definitions huge = names;
  huge.expressions.push_back({"H", sum});
  // The formula is the single character H, so this error comes from the separate length check on
  // an Expression's text.
  EXPECT_NE(CompileError("H", huge).find("Expression \"H\" longer than 65536 characters"), std::string::npos);
}

// Both branches of the conditional count, although one evaluation takes only one of them, so a
// caller learns every variable the result may depend on.
TEST(FormulaCompile, ListsEachVariableTheFormulaCanReadOnceInAscendingOrder) {
  const Definitions names = Variables::Names();
  const auto a = Variables::IndexOf("A"), b = Variables::IndexOf("B"), c = Variables::IndexOf("C");
  const Program program = Program::Compile("C + A ? B : A * C", names, Mode::Integer);
  EXPECT_EQ((std::vector<uint32_t>{a, b, c}), program.UsedVariables());
  EXPECT_EQ("C + A ? B : A * C", program.Text());
  EXPECT_TRUE(Program::Compile("PI + 0x10", names, Mode::Float).UsedVariables().empty());
}

TEST(FormulaCompile, ManyVariablesReadMoreThanOnceEachReadOnce) {
  Definitions names;
  std::string formula = "0";
  for (int k = 0; k < 40; ++k) {
    names.variables.push_back("V" + std::to_string(k));
    formula += " + V" + std::to_string(k) + " * V" + std::to_string(k);
  }
  struct Source : IVariableSource {
    std::vector<int> reads = std::vector<int>(40, 0);
    // Counts the read, then returns the index as the variable's value. The at() call throws on an
    // index outside the 40 names.
    Value Read(uint32_t index) override { return ++reads.at(index), Value::Int(index); }
  } source;
  // Sum of k^2 for k < 40.
  EXPECT_EQ(20540, Program::Compile(formula, names, Mode::Integer).EvaluateInteger(source));
  // Each variable appears twice in the formula, yet one evaluation must ask the source for it once
  // and reuse the value.
  EXPECT_EQ(std::vector<int>(40, 1), source.reads);
}

TEST(FormulaCompile, ReportsTheHeapItHolds) {
  const Definitions names = WithDefinitions();
  const Program small = Program::Compile("(A + B) * C", names, Mode::Integer);
  std::string text = "A";
  for (int k = 0; k < 200; ++k) text += " + B * " + std::to_string(k);
  const Program large = Program::Compile(text, names, Mode::Integer);
  EXPECT_GT(small.MemoryBytes(), 0u);
  // A lower bound rather than an exact size: the 200 added products must cost more than 200 * 2 *
  // 16 = 6400 bytes beyond the small program.
  EXPECT_GT(large.MemoryBytes(), small.MemoryBytes() + 200 * 2 * 16);
  // A default-constructed Program holds no heap memory.
  EXPECT_EQ(0u, Program().MemoryBytes());
}
