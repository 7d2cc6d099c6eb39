/*
 * Fixes which texts ParseBoolean and ParseInt32 accept and which FormatException messages they
 * give for the rest. White space around a value is skipped, but inside it is an error. For
 * integers, malformed text and well-formed numbers outside 32 bits share the exception type and
 * differ in the message. A last test feeds the output of ToString back into the parser.
 */
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/Runtime/Parse.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace KestravonNET::Runtime {
namespace {

TEST(ParseBoolean, AcceptsTrueAndFalseInAnyCaseWithWhiteSpace) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"true", true},
      {"True", true},
      {"TRUE", true},
      {"  tRuE\t", true},
      {"false", false},
      {"FALSE", false},
      {"\r\nFalse \v\f", false},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseBoolean(text), expected);
  }
}

TEST(ParseBoolean, RejectsEverythingElse) {
  // The last entry is given a length of 5 so that the NUL stays part of the string. Built from the
  // literal alone it would end at the NUL and become "true", which parses.
  const std::vector<std::string> cases = {
      "", " ", "1", "0", "yes", "tru", "truee", "t rue", "\"true\"", "true.", std::string("true\0", 5)};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseBoolean(text), FormatException);
  }
  try {
    ParseBoolean("yes");
  } catch (const FormatException& e) {
    EXPECT_EQ(e.Message(), "String 'yes' was not recognized as a valid Boolean.");
  }
}

TEST(ParseInt32, AcceptsDecimalWithSignAndWhiteSpace) {
  // The lowest value has a magnitude one above the highest, so it cannot be parsed as a positive
  // int32_t and then negated. The row with many leading zeros shows that the number of digits is
  // no test for overflow.
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"0", 0},
      {"-0", 0},
      {"+17", 17},
      {"-17", -17},
      {"007", 7},
      {" \t42\r\n", 42},
      {"  -5  ", -5},
      {"2147483647", std::numeric_limits<int32_t>::max()},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"00000000000000000002147483647", std::numeric_limits<int32_t>::max()},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseInt32(text), expected);
  }
}

TEST(ParseInt32, RejectsMalformedAndOutOfRangeInput) {
  const std::string format = "Input string was not in a correct format.";
  const std::string range = "Value was either too large or too small for an Int32.";
  // In "99999999999999999999x" the digits overflow before the x is reached, yet the format message
  // is expected. Malformed text takes precedence, so the range error may be reported only after
  // the whole text has been checked.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", format},
      {"   ", format},
      {"+", format},
      {"-", format},
      {"+-1", format},
      {"--1", format},
      {"- 1", format},
      {"1 2", format},
      {"12a", format},
      {"0x1A", format},
      {"1.0", format},
      {"1e3", format},
      {"1,000", format},
      {"99999999999999999999x", format},
      {"2147483648", range},
      {"-2147483649", range},
      {"99999999999999999999", range},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      ParseInt32(text);
      // Reached when no exception came; unlike FAIL, this lets the loop go on to the remaining
      // rows.
      ADD_FAILURE() << "parsed";
    } catch (const FormatException& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

TEST(ToString, PrintsBooleansCapitalized) {
  EXPECT_EQ(ToString(true), "True");
  EXPECT_EQ(ToString(false), "False");
  EXPECT_EQ(ParseBoolean(ToString(false)), false);
}

}  // namespace
}  // namespace KestravonNET::Runtime
