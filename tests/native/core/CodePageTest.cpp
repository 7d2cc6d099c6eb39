#include <Kestravon/CodePage.h>

#include <gtest/gtest.h>

#include <string>

using namespace Kestravon::CodePage;

TEST(CodePage1252, EveryByteSurvivesARoundTripThroughUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(all, Utf8ToAnsi(AnsiToUtf8(all)));
}

TEST(CodePage1252, MapsTheSpecialRangeAndTheUndefinedBytes) {
  struct Case {
    unsigned char byte;
    char32_t codePoint;
  };
  const Case cases[] = {{0x41, U'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F},
                        {0x90, 0x0090}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
  for (const Case& c : cases) EXPECT_EQ(c.codePoint, AnsiToCodePoint(c.byte)) << int(c.byte);
  EXPECT_EQ("\xE2\x82\xAC", AnsiToUtf8("\x80"));
  EXPECT_EQ("\xC3\xA9", AnsiToUtf8("\xE9"));
}

TEST(CodePage1252, UnmappableAndInvalidTextBecomesQuestionMarks) {
  struct Case {
    const char* utf8;
    const char* ansi;
  };
  const Case cases[] = {
      {"caf\xC3\xA9", "caf\xE9"},          // é is in the code page
      {"\xE2\x82\xAC 5", "\x80 5"},        // so is the euro sign
      {"\xCE\xA9", "?"},                   // Greek omega is not
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},  // nor are CJK characters
      {"\xF0\x9F\x98\x80!", "?!"},         // a character outside the BMP is one replacement
      {"a\xFF"
       "b",
       "a?b"},                  // an invalid byte
      {"\xC0\xAF", "??"},       // an overlong form
      {"\xED\xA0\x80", "???"},  // a UTF-16 surrogate
      {"\xE2\x82", "??"},       // a sequence cut short at the end
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(c.ansi), Utf8ToAnsi(c.utf8)) << c.utf8;
}
