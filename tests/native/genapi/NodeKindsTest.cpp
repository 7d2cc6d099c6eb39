// Every node kind read as text from a small description over a memory port,
// then written as text where the kind allows it.

#include "GenApiFixture.h"

#include <optional>
#include <utility>

namespace Kestravon::GenApi::Testing {
namespace {

// Runs a table of small node descriptions through one test that reads a node as text, writes a new
// text and reads it again. Each row gives the nodes, the port memory before the read and the texts
// and memory word expected. The test loads the row's nodes together with the common register R10,
// fills the memory and then follows the row from left to right. Rows without a write end after the
// first read. To cover another kind or option, a row in the table is enough.
struct KindCase {
  const char* label;
  // Placed after the text of R10, so a row can refer to that register but must not define the name
  // again. It may be empty when R10 itself is the node under test.
  const char* nodes;
  // Pairs of address and 32-bit word, stored with the low byte at the lowest address. The word
  // 0x4241 at 0x50 therefore puts the bytes 41 42 there, which the string register reads as "AB".
  // In the same way 0x04030201 reads as 0x01020304 through a plain Register, which shows its bytes
  // in address order.
  std::vector<std::pair<size_t, uint32_t>> memory;
  const char* node;
  // The text follows from the memory and the formulas. The Converter turns 10 into 10 * 2 = 20,
  // and the SwissKnife gives 10 / 4 = 2.5. The IntSwissKnife works in integers, so (10 + 4) / 3
  // gives 4.
  const char* text;
  // Left null for nodes that only compute a value and for rows about reading alone. The test then
  // returns early and does not look at the two members below.
  const char* write = nullptr;                       // text written next, if any
  // Shows that the write reached the port in the right form, which reading the node back could not
  // prove alone. Writing 8 through the Converter stores 8 / 2 = 4 in R10, and writing 5 through
  // the IntConverter stores 5 - 3 = 2. It stays empty for nodes that hold their own value, as no
  // port memory is involved.
  std::optional<std::pair<size_t, uint32_t>> after;  // the word at an address afterwards
  // Set in every row that has a write, because the last check compares against it without testing
  // for null. In these rows it equals the text written, so each write must survive a round trip.
  const char* reread = nullptr;                      // the text read back afterwards
};

// GoogleTest uses this to print the parameter of a failing case, so the message shows the label
// instead of raw bytes. It has to stay in the namespace of KindCase to be found.
std::ostream& operator<<(std::ostream& os, const KindCase& c) { return os << c.label; }

// R10 is there in every case.
const char* const kReg =
    R"(<IntReg Name="R10"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>)";

// The register rows depend on byte order and bit numbering. In IntRegBigEndianSigned the bytes at
// 0x20 are FF FE, read as 0xFFFE, which is -2 in 16 signed bits. MaskedIntRegLittleEndian takes
// bits 4 to 7 of 0xAB, which is 10, and writing 3 gives 0x3B with the low four bits kept.
// Big-endian masks count bits from the most significant end, so bits 24 to 31 are the last byte in
// memory, 0x11 or 17. The four address rows meet at 0x74 or 0x78: for example, 0x70 plus index 2
// times offset 4 is 0x78.
const KindCase kCases[] = {
    {.label = "IntegerOwnValue",
     .nodes = R"(<Integer Name="N"><Value>42</Value></Integer>)",
     .memory = {},
     .node = "N",
     .text = "42",
     .write = "7",
     .after = std::nullopt,
     .reread = "7"},
    {.label = "IntRegLittleEndian",
     .nodes = "",
     .memory = {{0x10, 0x12345678}},
     .node = "R10",
     .text = "305419896",
     .write = "5",
     .after = {{0x10, 5}},
     .reread = "5"},
    {.label = "IntRegBigEndianSigned",
     .nodes =
         R"(<IntReg Name="N"><Address>0x20</Address><Length>2</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Signed</Sign><Endianess>BigEndian</Endianess></IntReg>)",
     .memory = {{0x20, 0x0000FEFF}},
     .node = "N",
     .text = "-2",
     .write = "-3",
     .after = {{0x20, 0x0000FDFF}},
     .reread = "-3"},
    {.label = "MaskedIntRegLittleEndian",
     .nodes =
         R"(<MaskedIntReg Name="N"><Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><LSB>4</LSB><MSB>7</MSB></MaskedIntReg>)",
     .memory = {{0x30, 0xAB}},
     .node = "N",
     .text = "10",
     .write = "3",
     .after = {{0x30, 0x3B}},
     .reread = "3"},
    {.label = "MaskedIntRegBigEndianBit",
     .nodes =
         R"(<MaskedIntReg Name="N"><Address>0x40</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><LSB>31</LSB><MSB>24</MSB><Endianess>BigEndian</Endianess></MaskedIntReg>)",
     .memory = {{0x40, 0x11223344}},
     .node = "N",
     .text = "17",
     .write = "255",
     .after = {{0x40, 0xFF223344}},
     .reread = "255"},
    {.label = "MaskedIntRegSignedBit",
     .nodes =
         R"(<MaskedIntReg Name="N"><Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><LSB>0</LSB><MSB>3</MSB><Sign>Signed</Sign></MaskedIntReg>)",
     .memory = {{0x30, 0xF}},
     .node = "N",
     .text = "-1",
     .write = "-8",
     .after = {{0x30, 0x8}},
     .reread = "-8"},
    {.label = "FloatOwnValue",
     .nodes = R"(<Float Name="N"><Value>1.5</Value></Float>)",
     .memory = {},
     .node = "N",
     .text = "1.5",
     .write = "-0.25",
     .after = std::nullopt,
     .reread = "-0.25"},
    {.label = "FloatRegSingle",
     .nodes =
         R"(<FloatReg Name="N"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></FloatReg>)",
     .memory = {{0x20, 0x40200000}},
     .node = "N",
     .text = "2.5",
     .write = "-2",
     .after = {{0x20, 0xC0000000}},
     .reread = "-2"},
    {.label = "Converter",
     .nodes =
         R"(<Converter Name="N"><FormulaTo>FROM/2</FormulaTo><FormulaFrom>TO*2</FormulaFrom><pValue>R10</pValue></Converter>)",
     .memory = {{0x10, 10}},
     .node = "N",
     .text = "20",
     .write = "8",
     .after = {{0x10, 4}},
     .reread = "8"},
    {.label = "IntConverter",
     .nodes =
         R"(<IntConverter Name="N"><pVariable Name="K">K</pVariable><FormulaTo>FROM-K</FormulaTo><FormulaFrom>TO+K</FormulaFrom><pValue>R10</pValue></IntConverter><Integer Name="K"><Value>3</Value></Integer>)",
     .memory = {{0x10, 10}},
     .node = "N",
     .text = "13",
     .write = "5",
     .after = {{0x10, 2}},
     .reread = "5"},
    {.label = "SwissKnife",
     .nodes =
         R"(<SwissKnife Name="N"><pVariable Name="A">R10</pVariable><pVariable Name="B">B</pVariable><Formula>A/B</Formula></SwissKnife><Integer Name="B"><Value>4</Value></Integer>)",
     .memory = {{0x10, 10}},
     .node = "N",
     .text = "2.5",
     .write = nullptr,
     .after = std::nullopt,
     .reread = nullptr},
    {.label = "IntSwissKnifeWithConstantAndExpression",
     .nodes =
         R"(<IntSwissKnife Name="N"><pVariable Name="A">R10</pVariable><Constant Name="C">4</Constant><Expression Name="E">A+C</Expression><Formula>E/3</Formula></IntSwissKnife>)",
     .memory = {{0x10, 10}},
     .node = "N",
     .text = "4",
     .write = nullptr,
     .after = std::nullopt,
     .reread = nullptr},
    {.label = "Enumeration",
     .nodes =
         R"(<Enumeration Name="N"><EnumEntry Name="Off"><Value>0</Value></EnumEntry><EnumEntry Name="On"><Value>1</Value></EnumEntry><pValue>R10</pValue></Enumeration>)",
     .memory = {{0x10, 1}},
     .node = "N",
     .text = "On",
     .write = "Off",
     .after = {{0x10, 0}},
     .reread = "Off"},
    {.label = "BooleanWithOnAndOffValues",
     .nodes = R"(<Boolean Name="N"><pValue>R10</pValue><OnValue>5</OnValue><OffValue>2</OffValue></Boolean>)",
     .memory = {{0x10, 5}},
     .node = "N",
     .text = "true",
     .write = "false",
     .after = {{0x10, 2}},
     .reread = "false"},
    {.label = "StringOwnValue",
     .nodes = R"(<String Name="N"><Value>hello</Value></String>)",
     .memory = {},
     .node = "N",
     .text = "hello",
     .write = "bye",
     .after = std::nullopt,
     .reread = "bye"},
    {.label = "StringReg",
     .nodes =
         R"(<StringReg Name="N"><Address>0x50</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></StringReg>)",
     .memory = {{0x50, 0x4241}},
     .node = "N",
     .text = "AB",
     .write = "xyz",
     .after = {{0x50, 0x7A7978}},
     .reread = "xyz"},
    {.label = "Register",
     .nodes =
         R"(<Register Name="N"><Address>0x60</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></Register>)",
     .memory = {{0x60, 0x04030201}},
     .node = "N",
     .text = "0x01020304",
     .write = "0xa0b0c0d0",
     .after = {{0x60, 0xD0C0B0A0}},
     .reread = "0xa0b0c0d0"},
    {.label = "IntegerValueIndexed",
     .nodes =
         R"(<Integer Name="N"><pIndex>S</pIndex><ValueIndexed Index="0">10</ValueIndexed><pValueIndexed Index="1">R10</pValueIndexed><ValueDefault>30</ValueDefault></Integer><Integer Name="S"><Value>1</Value></Integer>)",
     .memory = {{0x10, 20}},
     .node = "N",
     .text = "20",
     .write = "21",
     .after = {{0x10, 21}},
     .reread = "21"},
    {.label = "IntegerValueDefault",
     .nodes =
         R"(<Integer Name="N"><pIndex>S</pIndex><ValueIndexed Index="0">10</ValueIndexed><ValueDefault>30</ValueDefault></Integer><Integer Name="S"><Value>5</Value></Integer>)",
     .memory = {},
     .node = "N",
     .text = "30",
     .write = nullptr,
     .after = std::nullopt,
     .reread = nullptr},
    {.label = "IntRegWithIndexOffset",
     .nodes =
         R"(<IntReg Name="N"><Address>0x70</Address><pIndex Offset="4">S</pIndex><Length>4</Length><pPort>Device</pPort></IntReg><Integer Name="S"><Value>2</Value></Integer>)",
     .memory = {{0x78, 99}},
     .node = "N",
     .text = "99",
     .write = nullptr,
     .after = std::nullopt,
     .reread = nullptr},
    {.label = "IntRegWithIndexStridingByLength",
     .nodes =
         R"(<IntReg Name="N"><Address>0x70</Address><pIndex>S</pIndex><Length>4</Length><pPort>Device</pPort></IntReg><Integer Name="S"><Value>1</Value></Integer>)",
     .memory = {{0x74, 98}},
     .node = "N",
     .text = "98",
     .write = nullptr,
     .after = std::nullopt,
     .reread = nullptr},
    {.label = "IntRegWithInlineSwissKnifeAddress",
     .nodes =
         R"(<IntReg Name="N"><IntSwissKnife><pVariable Name="S">S</pVariable><Formula>0x70 + S*8</Formula></IntSwissKnife><Length>4</Length><pPort>Device</pPort></IntReg><Integer Name="S"><Value>1</Value></Integer>)",
     .memory = {{0x78, 77}},
     .node = "N",
     .text = "77",
     .write = nullptr,
     .after = std::nullopt,
     .reread = nullptr},
    {.label = "IntRegWithAddressNode",
     .nodes =
         R"(<IntReg Name="N"><Address>0x8</Address><pAddress>A</pAddress><Length>4</Length><pPort>Device</pPort></IntReg><Integer Name="A"><Value>0x70</Value></Integer>)",
     .memory = {{0x78, 76}},
     .node = "N",
     .text = "76",
     .write = nullptr,
     .after = std::nullopt,
     .reread = nullptr},
    {.label = "CommandExecutes",
     .nodes = R"(<Command Name="N"><pValue>R10</pValue><CommandValue>3</CommandValue></Command>)",
     .memory = {},
     .node = "N",
     .text = "0",
     .write = "1",
     .after = {{0x10, 3}},
     .reread = "1"},
    {.label = "IntegerPValueCopy",
     .nodes =
         R"(<Integer Name="N"><pValue>R10</pValue><pValueCopy>C</pValueCopy></Integer><Integer Name="C"><Value>0</Value></Integer>)",
     .memory = {{0x10, 1}},
     .node = "N",
     .text = "1",
     .write = "6",
     .after = {{0x10, 6}},
     .reread = "6"},
    {.label = "HexRepresentation",
     .nodes = R"(<Integer Name="N"><Value>31</Value><Representation>HexNumber</Representation></Integer>)",
     .memory = {},
     .node = "N",
     .text = "0x1f",
     .write = "0x20",
     .after = std::nullopt,
     .reread = "0x20"},
    {.label = "IPv4Representation",
     .nodes = R"(<Integer Name="N"><Value>0xC0A80102</Value><Representation>IPV4Address</Representation></Integer>)",
     .memory = {},
     .node = "N",
     .text = "192.168.1.2",
     .write = "10.0.0.1",
     .after = std::nullopt,
     .reread = "10.0.0.1"},
    {.label = "FixedNotation",
     .nodes =
         R"(<Float Name="N"><Value>3.14159</Value><DisplayNotation>Fixed</DisplayNotation><DisplayPrecision>2</DisplayPrecision></Float>)",
     .memory = {},
     .node = "N",
     .text = "3.14",
     .write = nullptr,
     .after = std::nullopt,
     .reread = nullptr},
};

// Holds no state of its own. Each case builds its own map and port inside the test, so a write in
// one row cannot show up in another.
class NodeKindTest : public ::testing::TestWithParam<KindCase> {};

// Works only through the general value interface, so one body serves integers, floats, strings,
// enumerations, commands and registers alike.
TEST_P(NodeKindTest, ReadsAndWritesAsText) {
  const KindCase& c = GetParam();
  Loaded loaded(std::string(kReg) + c.nodes);
  // The memory is filled after loading and before the first read, so the text checked below has to
  // come from the words set here.
  for (const auto& [address, word] : c.memory) loaded.port.SetU32(address, word);
  auto* value = loaded.Get<IValue>(c.node);
  ASSERT_NE(value, nullptr);
  // The exact text matters, not just the value: 31 must appear as 0x1f in a hexadecimal node, and
  // 3.14159 as 3.14 in a fixed notation with two digits.
  EXPECT_EQ(value->ToString().str(), c.text);
  if (c.write == nullptr) return;
  // What a write does depends on the kind. An enumeration takes an entry name, a Boolean turns
  // "false" into its OffValue of 2, and a command given "1" writes its CommandValue of 3.
  value->FromString(c.write);
  if (c.after) {
    // Compares the full 32-bit word, so bytes and bits next to the field are checked as well. The
    // two-byte register must leave the upper half at zero, and the big-endian mask must leave
    // 0x223344 in place.
    EXPECT_EQ(loaded.port.U32(c.after->first), c.after->second);
  }
  // In the GenICam interface the second argument asks for a read that ignores cached values, so
  // the text comes from the node's source and not from what the write left behind.
  EXPECT_EQ(value->ToString(false, true).str(), c.reread);
}

// The label becomes part of the test's name. GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique, so a new row must have a label of that form
// that no other row uses.
INSTANTIATE_TEST_SUITE_P(Kinds, NodeKindTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace Kestravon::GenApi::Testing
