// Every node kind read as text from a small description over a memory port,
// then written as text where the kind allows it.

#include "GenApiFixture.h"

#include <optional>
#include <utility>

namespace Kestravon::GenApi::Testing {
namespace {

// Drives one parameterised test from a table: a row gives the node XML, the port words set
// beforehand, and the texts expected on reading and after writing. The test loads the XML into a
// node map over a memory port, reads the node under test through IValue, and for a writable row
// writes text, checks the raw port word and reads the text back. Checking both the raw word and
// the text catches a conversion that is wrong in both directions yet still round-trips. Port words
// are little-endian, so the row's word and the byte order a node declares have to be considered
// together.
struct KindCase {
  const char* label;
  // XML placed after kReg, so a row may refer to R10 without declaring it, and an empty string
  // leaves R10 as the only node. A row must not declare a second R10.
  const char* nodes;
  // Words stored before the first read, least significant byte at the lowest address. The word
  // 0x0000FEFF at 0x20 is the bytes FF FE, which a two-byte big-endian signed register reads as
  // 0xFFFE, that is -2. Register follows plain address order: 0x04030201 reads as 0x01020304.
  std::vector<std::pair<size_t, uint32_t>> memory;
  const char* node;
  // Text of the first read, after any address or formula is worked out. IntRegWithIndexOffset
  // reads 0x70 + 2 * 4 = 0x78, and without an Offset the index strides by Length, so S = 1 gives
  // 0x70 + 4 = 0x74. The integer knife divides (10 + 4) / 3 down to 4, while the float SwissKnife
  // keeps 10 / 4 as 2.5.
  const char* text;
  // Null marks a row that is only read, such as the knives, whose formulas work in one direction.
  const char* write = nullptr;                       // text written next, if any
  // Shows that a write landed in the right bits and left the neighbours alone: writing 3 to bits 4
  // to 7 of 0xAB gives 0x3B. A big-endian mask counts bits from the most significant end, so bits
  // 24 to 31 are the byte at 0x43, and writing 255 turns 0x11223344 into 0xFF223344. Leave it
  // empty when the node keeps its own value and no port word changes.
  std::optional<std::pair<size_t, uint32_t>> after;  // the word at an address afterwards
  // Must be set whenever write is set, because the test then compares against it unconditionally.
  const char* reread = nullptr;                      // the text read back afterwards
};

// GoogleTest prints the parameter of a failing case through this operator; the label is far easier
// to read than a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const KindCase& c) { return os << c.label; }

// R10 is there in every case.
const char* const kReg =
    R"(<IntReg Name="R10"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>)";

// Converter rows exercise both formulas: FormulaFrom turns the register's 10 into 10 * 2 = 20, and
// writing 8 goes through FormulaTo as 8 / 2 = 4. Indexed rows pick a source by the value of S:
// with S = 1 the write reaches R10, and with S = 5 no index matches, so ValueDefault 30 is read.
// CommandExecutes writes "1" but finds CommandValue 3 in R10, so the text of a command is not the
// register's value.
const KindCase kCases[] = {
    {"IntegerOwnValue", R"(<Integer Name="N"><Value>42</Value></Integer>)", {}, "N", "42", "7", std::nullopt, "7"},
    {"IntRegLittleEndian", "", {{0x10, 0x12345678}}, "R10", "305419896", "5", {{0x10, 5}}, "5"},
    {"IntRegBigEndianSigned",
     R"(<IntReg Name="N"><Address>0x20</Address><Length>2</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Signed</Sign><Endianess>BigEndian</Endianess></IntReg>)",
     {{0x20, 0x0000FEFF}},
     "N",
     "-2",
     "-3",
     {{0x20, 0x0000FDFF}},
     "-3"},
    {"MaskedIntRegLittleEndian",
     R"(<MaskedIntReg Name="N"><Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><LSB>4</LSB><MSB>7</MSB></MaskedIntReg>)",
     {{0x30, 0xAB}},
     "N",
     "10",
     "3",
     {{0x30, 0x3B}},
     "3"},
    {"MaskedIntRegBigEndianBit",
     R"(<MaskedIntReg Name="N"><Address>0x40</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><LSB>31</LSB><MSB>24</MSB><Endianess>BigEndian</Endianess></MaskedIntReg>)",
     {{0x40, 0x11223344}},
     "N",
     "17",
     "255",
     {{0x40, 0xFF223344}},
     "255"},
    {"MaskedIntRegSignedBit",
     R"(<MaskedIntReg Name="N"><Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><LSB>0</LSB><MSB>3</MSB><Sign>Signed</Sign></MaskedIntReg>)",
     {{0x30, 0xF}},
     "N",
     "-1",
     "-8",
     {{0x30, 0x8}},
     "-8"},
    {"FloatOwnValue", R"(<Float Name="N"><Value>1.5</Value></Float>)", {}, "N", "1.5", "-0.25", std::nullopt, "-0.25"},
    {"FloatRegSingle",
     R"(<FloatReg Name="N"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></FloatReg>)",
     {{0x20, 0x40200000}},
     "N",
     "2.5",
     "-2",
     {{0x20, 0xC0000000}},
     "-2"},
    {"Converter",
     R"(<Converter Name="N"><FormulaTo>FROM/2</FormulaTo><FormulaFrom>TO*2</FormulaFrom><pValue>R10</pValue></Converter>)",
     {{0x10, 10}},
     "N",
     "20",
     "8",
     {{0x10, 4}},
     "8"},
    {"IntConverter",
     R"(<IntConverter Name="N"><pVariable Name="K">K</pVariable><FormulaTo>FROM-K</FormulaTo><FormulaFrom>TO+K</FormulaFrom><pValue>R10</pValue></IntConverter><Integer Name="K"><Value>3</Value></Integer>)",
     {{0x10, 10}},
     "N",
     "13",
     "5",
     {{0x10, 2}},
     "5"},
    {"SwissKnife",
     R"(<SwissKnife Name="N"><pVariable Name="A">R10</pVariable><pVariable Name="B">B</pVariable><Formula>A/B</Formula></SwissKnife><Integer Name="B"><Value>4</Value></Integer>)",
     {{0x10, 10}},
     "N",
     "2.5",
     nullptr,
     std::nullopt,
     nullptr},
    {"IntSwissKnifeWithConstantAndExpression",
     R"(<IntSwissKnife Name="N"><pVariable Name="A">R10</pVariable><Constant Name="C">4</Constant><Expression Name="E">A+C</Expression><Formula>E/3</Formula></IntSwissKnife>)",
     {{0x10, 10}},
     "N",
     "4",
     nullptr,
     std::nullopt,
     nullptr},
    {"Enumeration",
     R"(<Enumeration Name="N"><EnumEntry Name="Off"><Value>0</Value></EnumEntry><EnumEntry Name="On"><Value>1</Value></EnumEntry><pValue>R10</pValue></Enumeration>)",
     {{0x10, 1}},
     "N",
     "On",
     "Off",
     {{0x10, 0}},
     "Off"},
    {"BooleanWithOnAndOffValues",
     R"(<Boolean Name="N"><pValue>R10</pValue><OnValue>5</OnValue><OffValue>2</OffValue></Boolean>)",
     {{0x10, 5}},
     "N",
     "true",
     "false",
     {{0x10, 2}},
     "false"},
    {"StringOwnValue",
     R"(<String Name="N"><Value>hello</Value></String>)",
     {},
     "N",
     "hello",
     "bye",
     std::nullopt,
     "bye"},
    {"StringReg",
     R"(<StringReg Name="N"><Address>0x50</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></StringReg>)",
     {{0x50, 0x4241}},
     "N",
     "AB",
     "xyz",
     {{0x50, 0x7A7978}},
     "xyz"},
    {"Register",
     R"(<Register Name="N"><Address>0x60</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></Register>)",
     {{0x60, 0x04030201}},
     "N",
     "0x01020304",
     "0xa0b0c0d0",
     {{0x60, 0xD0C0B0A0}},
     "0xa0b0c0d0"},
    {"IntegerValueIndexed",
     R"(<Integer Name="N"><pIndex>S</pIndex><ValueIndexed Index="0">10</ValueIndexed><pValueIndexed Index="1">R10</pValueIndexed><ValueDefault>30</ValueDefault></Integer><Integer Name="S"><Value>1</Value></Integer>)",
     {{0x10, 20}},
     "N",
     "20",
     "21",
     {{0x10, 21}},
     "21"},
    {"IntegerValueDefault",
     R"(<Integer Name="N"><pIndex>S</pIndex><ValueIndexed Index="0">10</ValueIndexed><ValueDefault>30</ValueDefault></Integer><Integer Name="S"><Value>5</Value></Integer>)",
     {},
     "N",
     "30",
     nullptr,
     std::nullopt,
     nullptr},
    {"IntRegWithIndexOffset",
     R"(<IntReg Name="N"><Address>0x70</Address><pIndex Offset="4">S</pIndex><Length>4</Length><pPort>Device</pPort></IntReg><Integer Name="S"><Value>2</Value></Integer>)",
     {{0x78, 99}},
     "N",
     "99",
     nullptr,
     std::nullopt,
     nullptr},
    {"IntRegWithIndexStridingByLength",
     R"(<IntReg Name="N"><Address>0x70</Address><pIndex>S</pIndex><Length>4</Length><pPort>Device</pPort></IntReg><Integer Name="S"><Value>1</Value></Integer>)",
     {{0x74, 98}},
     "N",
     "98",
     nullptr,
     std::nullopt,
     nullptr},
    {"IntRegWithInlineSwissKnifeAddress",
     R"(<IntReg Name="N"><IntSwissKnife><pVariable Name="S">S</pVariable><Formula>0x70 + S*8</Formula></IntSwissKnife><Length>4</Length><pPort>Device</pPort></IntReg><Integer Name="S"><Value>1</Value></Integer>)",
     {{0x78, 77}},
     "N",
     "77",
     nullptr,
     std::nullopt,
     nullptr},
    {"IntRegWithAddressNode",
     R"(<IntReg Name="N"><Address>0x8</Address><pAddress>A</pAddress><Length>4</Length><pPort>Device</pPort></IntReg><Integer Name="A"><Value>0x70</Value></Integer>)",
     {{0x78, 76}},
     "N",
     "76",
     nullptr,
     std::nullopt,
     nullptr},
    {"CommandExecutes",
     R"(<Command Name="N"><pValue>R10</pValue><CommandValue>3</CommandValue></Command>)",
     {},
     "N",
     "0",
     "1",
     {{0x10, 3}},
     "1"},
    {"IntegerPValueCopy",
     R"(<Integer Name="N"><pValue>R10</pValue><pValueCopy>C</pValueCopy></Integer><Integer Name="C"><Value>0</Value></Integer>)",
     {{0x10, 1}},
     "N",
     "1",
     "6",
     {{0x10, 6}},
     "6"},
    {"HexRepresentation",
     R"(<Integer Name="N"><Value>31</Value><Representation>HexNumber</Representation></Integer>)",
     {},
     "N",
     "0x1f",
     "0x20",
     std::nullopt,
     "0x20"},
    {"IPv4Representation",
     R"(<Integer Name="N"><Value>0xC0A80102</Value><Representation>IPV4Address</Representation></Integer>)",
     {},
     "N",
     "192.168.1.2",
     "10.0.0.1",
     std::nullopt,
     "10.0.0.1"},
    {"FixedNotation",
     R"(<Float Name="N"><Value>3.14159</Value><DisplayNotation>Fixed</DisplayNotation><DisplayPrecision>2</DisplayPrecision></Float>)",
     {},
     "N",
     "3.14",
     nullptr,
     std::nullopt,
     nullptr},
};

class NodeKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(NodeKindTest, ReadsAndWritesAsText) {
  const KindCase& c = GetParam();
  Loaded loaded(std::string(kReg) + c.nodes);
  // These writes go straight to the port rather than through a node, so they must come before the
  // first read, which could otherwise leave an older value cached.
  for (const auto& [address, word] : c.memory) loaded.port.SetU32(address, word);
  auto* value = loaded.Get<IValue>(c.node);
  // Stops the case here, since every later step dereferences the pointer. It also fails when the
  // node exists but does not offer IValue.
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->ToString().str(), c.text);
  if (c.write == nullptr) return;
  value->FromString(c.write);
  if (c.after) {
    EXPECT_EQ(loaded.port.U32(c.after->first), c.after->second);
  }
  // The second argument ignores the cache, so a register-backed node must fetch the value from the
  // port again instead of repeating what was just written.
  EXPECT_EQ(value->ToString(false, true).str(), c.reread);
}

// The label becomes part of the test's name, so it has to be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, NodeKindTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace Kestravon::GenApi::Testing
