#include <Kestravon/GCString.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/StringTools.h>

#include <gtest/gtest.h>

using namespace KestravonNET;

TEST(TextHelpers, TextGoesToTheNativeSideInTheCodePage) {
  // The literal is split because a hex escape takes every hex digit that follows: "\xDFe" would be
  // read as one escape.
  EXPECT_EQ(
      "Gr\xFC\xDF"
      "e \x80",
      ToNative(std::string("Grüße €")).str());
  EXPECT_EQ(
      "Gr\xFC\xDF"
      "e \x80",
      StringTools::MarshalString(std::string("Grüße €")));
  EXPECT_EQ("Grüße €", ToManaged("Gr\xFC\xDF"
                                 "e \x80"));
  EXPECT_EQ("Grüße €", StringTools::MarshalString("Gr\xFC\xDF"
                                                  "e \x80"));
}

TEST(TextHelpers, CharactersOutsideTheCodePageAreReplacedForGood) {
  const std::string text = "Ω-Kamera 日本";
  const Kestravon::GenICam::gcstring native = ToNative(text);
  // One question mark per character, not per byte: 日 is three bytes in UTF-8 but gives a single
  // "?".
  EXPECT_EQ("?-Kamera ??", native.str());
  EXPECT_EQ("?-Kamera ??", ToManaged(native)) << "the same bytes read back do not restore them";
}

TEST(TextHelpers, NativeStringsKeepTheirLengthAndNullGivesEmpty) {
  const char raw[] = {'a', '\0', '\xE9'};
  EXPECT_EQ(std::string("a\0\xC3\xA9", 4), ToManaged(Kestravon::GenICam::gcstring(raw, 3)));
  EXPECT_EQ("a", ToManaged(raw)) << "the C-string form stops at the first NUL";
  EXPECT_EQ("", ToManaged(static_cast<const char*>(nullptr)));
  EXPECT_EQ("", StringTools::MarshalString(static_cast<const char*>(nullptr)));
  // Text bound for the native side goes over as a C string: it ends at the first NUL.
  const std::string withNul("ab\0\xC3\xA9", 5);
  EXPECT_EQ("ab", ToNative(withNul).str());
  Kestravon::GenICam::gcstring kept("x");
  ToNative(withNul, kept);
  EXPECT_EQ("ab", kept.str());
  ToNative(std::string("Grüße €"), kept);
  EXPECT_EQ(
      "Gr\xFC\xDF"
      "e \x80",
      kept.str());
  EXPECT_EQ("ab", StringTools::MarshalString(withNul));
}

TEST(TextHelpers, ANullTextForTheNativeSideIsRefused) {
  const std::string* none = nullptr;
  EXPECT_THROW(ToNative(none), Runtime::NullReferenceException);
  EXPECT_THROW(StringTools::MarshalString(none), Runtime::NullReferenceException);
  const std::string text = "ok";
  EXPECT_EQ("ok", ToNative(&text).str());
}

// Plain ASCII crosses unchanged in both directions, with the same NUL rules as
// converted text: C strings end at the first NUL, stored native strings keep it.
TEST(TextHelpers, AsciiTextCrossesUnchanged) {
  struct Case {
    std::string text;
    std::string toNative;
    std::string fromNativeString;
  };
  const Case cases[] = {
      {"", "", ""},
      {"Gain", "Gain", "Gain"},
      {"Cust::Width_1 ~\x7F", "Cust::Width_1 ~\x7F", "Cust::Width_1 ~\x7F"},
      {std::string("ab\0cd", 5), "ab", std::string("ab\0cd", 5)},
      {std::string("\0x", 2), "", std::string("\0x", 2)},
  };
  // The form that fills a kept native string replaces what it held.
  Kestravon::GenICam::gcstring kept("an earlier and longer text");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toNative);
    EXPECT_EQ(c.toNative, ToNative(c.text).str());
    ToNative(c.text, kept);
    EXPECT_EQ(c.toNative, kept.str());
    EXPECT_EQ(c.toNative, StringTools::MarshalString(c.text));
    EXPECT_EQ(c.fromNativeString, ToManaged(Kestravon::GenICam::gcstring(c.text)));
    EXPECT_EQ(c.toNative, ToManaged(c.text.c_str()));
    EXPECT_EQ(c.toNative, StringTools::MarshalString(c.text.c_str()));
  }
}
