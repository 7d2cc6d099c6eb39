// Min, Max and Inc of every numeric kind, given or implied, and the
// descriptive elements every node has.

#include "GenApiFixture.h"

#include <cfloat>

namespace Kestravon::GenApi::Testing {
namespace {

// One fragment serves all three Range tests. Most nodes leave out Min, Max or Inc on purpose, so
// that the value the node map works out for itself can be checked. The registers all sit at
// address 0 and differ in length, sign or bit range, which is enough here because the tests look
// at ranges and not at register contents.
const char* const kNodes = R"(
<Integer Name="Given"><Value>4</Value><Min>-4</Min><Max>40</Max><Inc>4</Inc></Integer>
<Integer Name="Lo"><Value>-10</Value></Integer>
<Integer Name="Hi"><Value>10</Value></Integer>
<Integer Name="Step"><Value>5</Value></Integer>
<Integer Name="FromNodes"><Value>0</Value><pMin>Lo</pMin><pMax>Hi</pMax><pInc>Step</pInc></Integer>
<IntReg Name="S16"><Address>0</Address><Length>2</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Signed</Sign></IntReg>
<IntReg Name="U8"><Address>0</Address><Length>1</Length><pPort>Device</pPort></IntReg>
<IntReg Name="U64"><Address>0</Address><Length>8</Length><pPort>Device</pPort></IntReg>
<MaskedIntReg Name="Nibble"><Address>0</Address><Length>4</Length><pPort>Device</pPort><LSB>4</LSB><MSB>7</MSB></MaskedIntReg>
<Integer Name="OverReg"><pValue>S16</pValue></Integer>
<Integer Name="Unbounded"><Value>0</Value></Integer>
<IntConverter Name="Doubled"><FormulaTo>FROM/2</FormulaTo><FormulaFrom>TO*2</FormulaFrom><pValue>U8</pValue><Slope>Increasing</Slope></IntConverter>
<IntConverter Name="Negated"><FormulaTo>0-FROM</FormulaTo><FormulaFrom>0-TO</FormulaFrom><pValue>U8</pValue><Slope>Decreasing</Slope></IntConverter>
<Enumeration Name="E"><EnumEntry Name="A"><Value>3</Value></EnumEntry><EnumEntry Name="B"><Value>-2</Value></EnumEntry><Value>3</Value></Enumeration>
<Integer Name="OverEnum"><pValue>E</pValue></Integer>
<Float Name="F"><Value>1</Value><Min>-1.5</Min><Max>2.5</Max><Inc>0.5</Inc></Float>
<Float Name="FloatOverU8"><pValue>U8</pValue></Float>
<FloatReg Name="F32"><Address>0</Address><Length>4</Length><pPort>Device</pPort></FloatReg>
<Converter Name="Scaled"><FormulaTo>FROM*10</FormulaTo><FormulaFrom>TO/10</FormulaFrom><pValue>U8</pValue></Converter>
<Node Name="Plain"><ToolTip>t</ToolTip><DocuURL>http://example.com/doc</DocuURL><IsDeprecated>Yes</IsDeprecated><EventID>9001</EventID></Node>
<IntReg Name="Streamed"><Streamable>Yes</Streamable><Address>0</Address><Length>4</Length><pPort>Device</pPort></IntReg>
)";

// The implied ranges follow from width, sign and formula. S16 is two signed bytes, so -32768 to
// 32767; Nibble covers bits 4 to 7, four bits, so 0 to 15. U64 stops at INT64_MAX because the
// interface returns int64_t. Doubled turns U8's 255 into 510. Negated has a decreasing slope, so
// U8's maximum gives the minimum: 0-255 is -255, and 0 becomes the maximum. OverEnum spans the
// entry values, -2 to 3.
TEST(Range, IntegerKindsGiveOrImplyMinMaxAndInc) {
  Loaded loaded(kNodes);
  struct Case {
    const char* node;
    int64_t min, max, inc;
  } cases[] = {
      {"Given", -4, 40, 4},          {"FromNodes", -10, 10, 5},
      {"S16", -32768, 32767, 1},     {"U8", 0, 255, 1},
      {"U64", 0, INT64_MAX, 1},      {"Nibble", 0, 15, 1},
      {"OverReg", -32768, 32767, 1}, {"Unbounded", INT64_MIN, INT64_MAX, 1},
      {"Doubled", 0, 510, 1},        {"Negated", -255, 0, 1},
      {"OverEnum", -2, 3, 1},
  };
  for (const Case& c : cases) {
    auto* value = loaded.Get<IInteger>(c.node);
    // The fatal assertion leaves the test here, before a null pointer would be dereferenced below.
    ASSERT_NE(value, nullptr) << c.node;
    EXPECT_EQ(value->GetMin(), c.min) << c.node;
    EXPECT_EQ(value->GetMax(), c.max) << c.node;
    EXPECT_EQ(value->GetInc(), c.inc) << c.node;
    // Nodes that give no Inc still report a fixed increment, with the implied step of 1.
    EXPECT_EQ(value->GetIncMode(), fixedIncrement) << c.node;
  }
  // An integer over an enumeration reads the number of the current entry, here 3 for entry A, and
  // not its position in the list.
  EXPECT_EQ(loaded.Get<IInteger>("OverEnum")->GetValue(), 3);
}

// Scaled takes its range through FormulaFrom, TO/10, so U8's 0 to 255 becomes 0 to 25.5, and it
// reports no increment. F32 implies the whole finite range of a 32-bit float.
TEST(Range, FloatKindsGiveOrImplyMinMaxAndInc) {
  Loaded loaded(kNodes);
  struct Case {
    const char* node;
    double min, max;
    bool hasInc;
    // In rows where hasInc is false the last number is a filler that is not compared.
    double inc;
  } cases[] = {
      {"F", -1.5, 2.5, true, 0.5},
      {"F32", -FLT_MAX, FLT_MAX, false, 0},
      {"Scaled", 0, 25.5, false, 0},
      {"FloatOverU8", 0, 255, true, 1},  // an integer read as a float keeps its increment
  };
  for (const Case& c : cases) {
    auto* value = loaded.Get<IFloat>(c.node);
    ASSERT_NE(value, nullptr) << c.node;
    EXPECT_EQ(value->GetMin(), c.min) << c.node;
    EXPECT_EQ(value->GetMax(), c.max) << c.node;
    EXPECT_EQ(value->HasInc(), c.hasInc) << c.node;
    EXPECT_EQ(value->GetIncMode(), c.hasInc ? fixedIncrement : noIncrement) << c.node;
    // GetInc is asked for only where the node has an increment; the other rows are settled by
    // HasInc and noIncrement above.
    if (c.hasInc) {
      EXPECT_EQ(value->GetInc(), c.inc) << c.node;
    }
  }
}

// Plain sets the descriptive elements and Streamed sets Streamable, while Given leaves them out
// and so shows the defaults. Plain has no AccessMode and reads as RO, and since kNodes holds no
// Category that could list it, it is not a feature.
TEST(Range, DescriptiveElements) {
  Loaded loaded(kNodes);
  INode* plain = loaded.map->GetNode("Plain");
  EXPECT_EQ(plain->GetDocuURL().str(), "http://example.com/doc");
  EXPECT_TRUE(plain->IsDeprecated());
  EXPECT_EQ(plain->GetEventID().str(), "9001");
  EXPECT_FALSE(plain->IsStreamable());
  EXPECT_FALSE(plain->IsFeature());
  EXPECT_EQ(plain->GetAccessMode(), RO);
  EXPECT_TRUE(loaded.map->GetNode("Streamed")->IsStreamable());
  EXPECT_FALSE(loaded.map->GetNode("Given")->IsDeprecated());
  EXPECT_EQ(loaded.map->GetNode("Given")->GetDocuURL().str(), "");
}

}  // namespace
}  // namespace Kestravon::GenApi::Testing

namespace Kestravon::GenApi::Testing {
namespace {

// ValidValueSet makes the increment a list: the list is read back sorted, bounded
// by Min and Max on request, and a verified write of a value off the list fails.
struct ValidValueCase {
  const char* label;
  const char* node;  // a node named V with ValidValueSet 8;1;2;4 (in some spelling) and value 2
};

// The second row mixes blanks, commas and semicolons as separators and repeats 8, yet must give
// the same list as the others. The two register rows carry no Value element and take their value
// from the port.
const ValidValueCase kValidValueCases[] = {
    {"Integer",
     R"(<Integer Name="V"><Value>2</Value><Min>0</Min><Max>4</Max><ValidValueSet>8;1;2;4</ValidValueSet></Integer>)"},
    {"IntegerSpacedAndRepeated",
     R"(<Integer Name="V"><Value>2</Value><Min>0</Min><Max>4</Max><ValidValueSet> 4, 2 ,1 8;8 </ValidValueSet></Integer>)"},
    {"MaskedIntReg",
     R"(<MaskedIntReg Name="V"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><LSB>0</LSB><MSB>7</MSB><ValidValueSet>1;2;4;8</ValidValueSet></MaskedIntReg>)"},
    {"IntReg",
     R"(<IntReg Name="V"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><ValidValueSet>1;2;4;8</ValidValueSet></IntReg>)"},
};

TEST(ValidValueSet, ListsTheValuesAndRefusesOthers) {
  for (const ValidValueCase& c : kValidValueCases) {
    SCOPED_TRACE(c.label);
    Loaded loaded(c.node);
    // This puts 2 at address 0, which gives the register rows the starting value that the Integer
    // rows hold in their own Value element.
    loaded.port.SetU32(0, 2);
    auto* v = loaded.Get<IInteger>("V");
    EXPECT_EQ(v->GetIncMode(), listIncrement);
    // Passing false asks for the whole list, so 8 is expected even in the Integer rows, where Max
    // is 4.
    EXPECT_EQ(v->GetListOfValidValues(false), (std::vector<int64_t>{1, 2, 4, 8}));
    const std::vector<int64_t> bounded = v->GetListOfValidValues(true);
    for (int64_t value : bounded) EXPECT_TRUE(value >= v->GetMin() && value <= v->GetMax()) << value;
    v->SetValue(4);
    EXPECT_EQ(v->GetValue(), 4);
    // Each refused value tests something different: 3 lies between two entries, 5 is above Max in
    // the Integer rows but within the range of the registers, and 0 equals Min in the Integer rows
    // without being on the list.
    for (int64_t bad : {3, 5, 0}) EXPECT_EQ(Code(GENICAM_ERR_OUT_OF_RANGE), CodeOf([&] { v->SetValue(bad); })) << bad;
    // A refused write must leave the earlier value in place.
    EXPECT_EQ(v->GetValue(), 4);
  }
}

TEST(ValidValueSet, BoundedListFollowsMax) {
  Loaded loaded(
      R"(<Integer Name="V"><Value>2</Value><Min>0</Min><Max>4</Max><ValidValueSet>8;1;2;4</ValidValueSet></Integer>)");
  // Called without an argument, the method bounds the list, so 8 is dropped because it exceeds Max
  // 4.
  EXPECT_EQ(loaded.Get<IInteger>("V")->GetListOfValidValues(), (std::vector<int64_t>{1, 2, 4}));
  Loaded plain(R"(<Integer Name="P"><Value>2</Value></Integer>)");
  EXPECT_EQ(plain.Get<IInteger>("P")->GetIncMode(), fixedIncrement);
  EXPECT_TRUE(plain.Get<IInteger>("P")->GetListOfValidValues().empty());
  // Loading and reading both happen inside the lambda, so the error code is checked whichever of
  // the two raises it.
  EXPECT_EQ(Code(GENICAM_ERR_PROPERTY), CodeOf([] {
              Loaded bad(R"(<Integer Name="V"><Value>2</Value><ValidValueSet>1;two</ValidValueSet></Integer>)");
              bad.Get<IInteger>("V")->GetValue();
            }));
  // A set made of separators alone holds no value and is an error too, not an empty list.
  EXPECT_EQ(Code(GENICAM_ERR_PROPERTY), CodeOf([] {
              Loaded bad(R"(<Integer Name="V"><Value>2</Value><ValidValueSet> ; </ValidValueSet></Integer>)");
              bad.Get<IInteger>("V")->GetValue();
            }));
}

}  // namespace
}  // namespace Kestravon::GenApi::Testing
