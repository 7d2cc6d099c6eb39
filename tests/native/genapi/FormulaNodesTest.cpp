// Formula features as SwissKnife and IntSwissKnife nodes see them: variables
// bound through pVariable to registers, integers and floats, in both modes.

#include "GenApiFixture.h"

namespace Kestravon::GenApi::Testing {
namespace {

// A row gives one formula and its result in both arithmetics. They part where a fraction arises: A
// / B is 7 / 2, so 3 or 3.5, and ROUND(F + 2.25) is 2 or, from 2.75, 3.
struct FormulaCase {
  const char* formula;
  int64_t integer;  // as IntSwissKnife
  double real;      // as SwissKnife
};

// The results hold for the nodes built below with A = 7 from the port, B = 2, F = 0.5 and C = 3.
// E0 is A + C and counts as a unit, so E0 * 2 is 20; pasted in as text it would give 7 + 3 * 2 =
// 13.
const FormulaCase kCases[] = {
    {"A / B", 3, 3.5},         {"A % B", 1, 1},           {"A ** B", 49, 49},        {"-A + B * 3", -1, -1},
    {"(A > B) ? A : B", 7, 7}, {"A = 7 && B <> 3", 1, 1}, {"A << 2 | 1", 29, 29},    {"0x10 + A", 23, 23},
    {"A * F", 0, 3.5},  // F = 0.5 truncates to 0 in integer arithmetic
    {"ABS(B - A)", 5, 5},      {"SQRT(A * 7)", 7, 7},     {"ROUND(F + 2.25)", 2, 3}, {"E0 * 2", 20, 20},
};

std::string Escaped(const char* text) {
  std::string out;
  // The formula is placed in XML text, where a bare '<' or '&' is not allowed, so B <> 3 turns
  // into B &lt;> 3.
  for (const char* p = text; *p; ++p) out += *p == '<' ? "&lt;" : *p == '&' ? "&amp;" : std::string(1, *p);
  return out;
}

std::string Nodes(const char* formula) {
  const std::string variables =
      R"(<pVariable Name="A">A</pVariable><pVariable Name="B">B</pVariable><pVariable Name="F">F</pVariable><Constant Name="C">3</Constant><Expression Name="E0">A + C</Expression><Formula>)" +
      Escaped(formula) + "</Formula>";
  return R"(<IntReg Name="A"><Address>0</Address><Length>4</Length><pPort>Device</pPort></IntReg>
            <Integer Name="B"><Value>2</Value></Integer><Float Name="F"><Value>0.5</Value></Float>
            <IntSwissKnife Name="I">)" +
         variables + R"(</IntSwissKnife><SwissKnife Name="S">)" + variables + "</SwissKnife>";
}

TEST(FormulaNodes, EvaluateInTheirOwnArithmetic) {
  for (const FormulaCase& c : kCases) {
    SCOPED_TRACE(c.formula);
    Loaded loaded(Nodes(c.formula));
    loaded.port.SetU32(0, 7);
    EXPECT_EQ(loaded.Get<IInteger>("I")->GetValue(), c.integer);
    EXPECT_DOUBLE_EQ(loaded.Get<IFloat>("S")->GetValue(), c.real);
  }
}

TEST(FormulaNodes, FollowTheirVariables) {
  Loaded loaded(Nodes("A + B"));
  auto* knife = loaded.Get<IInteger>("I");
  // The port has not been written, so A reads 0 and the sum is 0 + 2.
  EXPECT_EQ(knife->GetValue(), 2);
  loaded.Get<IInteger>("B")->SetValue(5);
  EXPECT_EQ(knife->GetValue(), 5);
  loaded.port.SetU32(0, 1);
  EXPECT_EQ(knife->GetValue(), 5);  // A is cached
  // With the second argument true the read goes past the caches down to A: 1 + 5.
  EXPECT_EQ(knife->GetValue(false, true), 6);
  NodeList_t children;
  knife->GetNode()->GetChildren(children, ctValueChangingChildren);
  // A, B and F count because they are bound by pVariable, although this formula does not use F;
  // the constant and the expression are no nodes.
  EXPECT_EQ(children.size(), 3u);
}

TEST(FormulaNodes, KeepTheirResultUntilAVariableChanges) {
  Loaded loaded(Nodes("A * B"));
  auto* knife = loaded.Get<IInteger>("I");
  loaded.port.SetU32(0, 3);
  EXPECT_EQ(knife->GetValue(), 6);
  EXPECT_TRUE(knife->IsValueCacheValid());
  const int reads = loaded.port.reads;
  EXPECT_EQ(knife->GetValue(), 6);
  EXPECT_EQ(loaded.port.reads, reads);
  loaded.Get<IInteger>("B")->SetValue(4);
  EXPECT_FALSE(knife->IsValueCacheValid());
  EXPECT_EQ(knife->GetValue(), 12);
  loaded.port.SetU32(0, 5);
  // The port was changed behind the map's back, so A must be invalidated by hand; this reaches the
  // knife too, which then gives 5 * 4.
  loaded.map->GetNode("A")->InvalidateNode();
  EXPECT_EQ(knife->GetValue(), 20);
  loaded.port.SetU32(0, 6);
  EXPECT_EQ(knife->GetValue(false, true), 24);
}

TEST(FormulaNodes, ConverterWithItsOwnVariables) {
  Loaded loaded(
      R"(<IntReg Name="Raw"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
    <Float Name="Gain"><Value>2.5</Value></Float>
    <Converter Name="C"><pVariable Name="G">Gain</pVariable><FormulaTo>FROM / G</FormulaTo><FormulaFrom>TO * G</FormulaFrom><pValue>Raw</pValue></Converter>)");
  auto* c = loaded.Get<IFloat>("C");
  loaded.port.SetU32(0, 4);
  // Reading applies FormulaFrom with TO as the raw 4: 4 * 2.5. Writing applies FormulaTo with FROM
  // as the new value: 25 / 2.5 stores 10.
  EXPECT_DOUBLE_EQ(c->GetValue(), 10);
  c->SetValue(25);
  EXPECT_EQ(loaded.port.U32(0), 10u);
  loaded.Get<IFloat>("Gain")->SetValue(5);
  EXPECT_DOUBLE_EQ(c->GetValue(), 50);
}

}  // namespace
}  // namespace Kestravon::GenApi::Testing

namespace Kestravon::GenApi::Testing {
namespace {

// A variable's suffix reads another facet of its node.
struct SuffixCase {
  const char* label;
  const char* variable;  // the pVariable Name (bound to G, or to the enumeration M for Entry)
  const char* formula;
  int64_t expected;
};

// G is 6 with limits 2 and 20, and M is 3, the value of Slow, so M = M.Entry.Slow gives 1. The
// mode rows compare with the number of the enumeration constant.
const SuffixCase kSuffixCases[] = {
    {"Value", "G", "G.Value", 6},
    {"Min", "G", "G.Min", 2},
    {"Max", "G", "G.Max", 20},
    {"Inc", "G", "G.Inc", 2},
    {"AccessMode", "G", "G.AccessMode", RW},
    {"Visibility", "G", "G.Visibility", Expert},
    {"CachingMode", "G", "G.CachingMode", WriteThrough},
    {"PlainAndSuffixedTogether", "G", "G + G.Max - G.Min", 24},
    {"SuffixInTheVariableName", "G.Max", "G.Max * 2", 40},
    {"EntryBySymbolic", "M", "M.Entry.Fast", 5},
    {"EntryComparedWithTheValue", "M", "M = M.Entry.Slow", 1},
};

std::string SuffixNodes(const SuffixCase& c) {
  // Rows with an entry suffix bind to M and the others to G. The formula goes in unescaped, so a
  // row cannot use '<' or '&'.
  const bool entry = std::string(c.formula).find(".Entry.") != std::string::npos;
  return std::string(
             R"(<Integer Name="G"><Visibility>Expert</Visibility><Value>6</Value><Min>2</Min><Max>20</Max><Inc>2</Inc></Integer>
            <Enumeration Name="M"><EnumEntry Name="Slow"><Value>3</Value></EnumEntry><EnumEntry Name="Fast"><Value>5</Value></EnumEntry><Value>3</Value></Enumeration>
            <IntSwissKnife Name="K"><pVariable Name=")") +
         c.variable + "\">" + (entry ? "M" : "G") + "</pVariable><Formula>" + c.formula + "</Formula></IntSwissKnife>";
}

TEST(FormulaNodes, VariableSuffixesReadFacetsOfTheirNode) {
  for (const SuffixCase& c : kSuffixCases) {
    SCOPED_TRACE(c.label);
    Loaded loaded(SuffixNodes(c));
    EXPECT_EQ(loaded.Get<IInteger>("K")->GetValue(), c.expected);
  }
}

TEST(FormulaNodes, FacetsFollowChangesOfTheirNode) {
  Loaded loaded(R"(<Integer Name="Top"><Value>9</Value></Integer>
      <Integer Name="G"><Value>1</Value><pMax>Top</pMax></Integer>
      <IntSwissKnife Name="K"><pVariable Name="G">G</pVariable><Formula>G.Max - G</Formula></IntSwissKnife>)");
  auto* knife = loaded.Get<IInteger>("K");
  EXPECT_EQ(knife->GetValue(), 8);
  loaded.Get<IInteger>("Top")->SetValue(30);
  // G's own value is still 1; the change comes through its pMax and has to pass from Top by way of
  // G to the knife: 30 - 1.
  EXPECT_EQ(knife->GetValue(), 29);
  // 10 is possible only now, as the earlier maximum was 9.
  loaded.Get<IInteger>("G")->SetValue(10);
  EXPECT_EQ(knife->GetValue(), 20);
}

TEST(FormulaNodes, BadSuffixesMakeTheNodeUnusable) {
  // In order: G has no entries, M has no entry Medium, Colour is no suffix, and H is no variable
  // of the node.
  const char* const formulas[] = {"G.Entry.Fast", "M.Entry.Medium", "G.Colour", "H.Max"};
  for (const char* formula : formulas) {
    SCOPED_TRACE(formula);
    // Loading and reading are both inside the call, so the error may come from either step.
    EXPECT_EQ(Code(GENICAM_ERR_PROPERTY), CodeOf([&] {
                Loaded loaded(R"(<Integer Name="G"><Value>1</Value></Integer>
                  <Enumeration Name="M"><EnumEntry Name="Slow"><Value>3</Value></EnumEntry><Value>3</Value></Enumeration>
                  <IntSwissKnife Name="K"><pVariable Name="G">G</pVariable><pVariable Name="M">M</pVariable><Formula>)" +
                              std::string(formula) + "</Formula></IntSwissKnife>");
                loaded.Get<IInteger>("K")->GetValue();
              }));
  }
}

}  // namespace
}  // namespace Kestravon::GenApi::Testing
