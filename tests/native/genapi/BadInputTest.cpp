// Untrusted descriptions and bad accesses fail with a Kestravon::Exception
// carrying the fitting GenICam code: never a crash, a hang or a stack overflow.

#include "GenApiFixture.h"

namespace Kestravon::GenApi::Testing {
namespace {

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A chain N0 -> N1 -> ... -> N<count> of Integers with pValue, ending in a value.
std::string Chain(int count) {
  // Chain(2) makes N0 pointing to N1, N1 pointing to N2, and N2 with the value 1, so the result
  // holds one node more than the count.
  std::string nodes;
  for (int i = 0; i < count; ++i)
    nodes += "<Integer Name=\"N" + std::to_string(i) + "\"><pValue>N" + std::to_string(i + 1) + "</pValue></Integer>";
  return nodes + "<Integer Name=\"N" + std::to_string(count) + "\"><Value>1</Value></Integer>";
}

// What a tolerant load makes of a description: refused as a whole, or loaded
// with the fault confined to node A (unusable, skipped, or working with the
// faulty element at its default). A strict load refuses each of them.
enum class Tolerant { Refused, Unusable, Skipped, Defaulted };

struct LoadCase {
  const char* label;
  std::string xml;  // the whole document
  Error code;
  // A case that leaves this out expects even a tolerant load to refuse the whole document.
  Tolerant tolerant = Tolerant::Refused;
};

// Lets a failing test print the short label in place of the raw parameter.
std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << c.label; }

// It names no access mode, and the tests count on the register then being read-only: a write must
// fail, and with a port connected the mode is RO.
const char* const kReg = R"(<IntReg Name="R"><Address>0</Address><Length>4</Length><pPort>Device</pPort></IntReg>)";

std::vector<LoadCase> LoadCases() {
  // Several rows turn on exact numbers. The Address elements of a register add up, so
  // 0x7FFFFFFFFFFFFFFF and 1 overflow a signed 64-bit value. Entry X of enumeration E occupies the
  // node name EnumEntry_E_X, so a separate node of that name clashes whether it comes before or
  // after. A chain of 300 references is too deep, while a later test loads one of 250.
  return {
      {"Empty", "", GENICAM_ERR_PROPERTY},
      {"NotWellFormed", "<RegisterDescription><Integer Name=\"A\"></RegisterDescription>", GENICAM_ERR_PROPERTY},
      {"WrongRoot", "<Description/>", GENICAM_ERR_PROPERTY},
      {"UnknownReference", Describe(R"(<Integer Name="A"><pValue>Nope</pValue></Integer>)"), GENICAM_ERR_PROPERTY,
       Tolerant::Unusable},
      {"ReferenceOfTheWrongKind", Describe(R"(<Integer Name="A"><pValue>Device</pValue></Integer>)"),
       GENICAM_ERR_PROPERTY, Tolerant::Unusable},
      {"DuplicateName",
       Describe(R"(<Integer Name="A"><Value>1</Value></Integer><Float Name="A"><Value>1</Value></Float>)"),
       GENICAM_ERR_PROPERTY},
      {"EntryNameCollision",
       Describe(
           R"(<Enumeration Name="E"><EnumEntry Name="X"><Value>0</Value></EnumEntry><Value>0</Value></Enumeration><Integer Name="EnumEntry_E_X"><Value>1</Value></Integer>)"),
       GENICAM_ERR_PROPERTY},
      {"EntryNameTakenBefore",
       Describe(
           R"(<Integer Name="EnumEntry_E_X"><Value>1</Value></Integer><Enumeration Name="E"><EnumEntry Name="X"><Value>0</Value></EnumEntry><Value>0</Value></Enumeration>)"),
       GENICAM_ERR_PROPERTY},
      {"NodeWithoutName", Describe(R"(<Integer><Value>1</Value></Integer>)"), GENICAM_ERR_PROPERTY, Tolerant::Skipped},
      {"RegisterWithoutPort", Describe(R"(<IntReg Name="A"><Address>0</Address><Length>4</Length></IntReg>)"),
       GENICAM_ERR_PROPERTY, Tolerant::Unusable},
      {"IntRegLongerThanEightBytes",
       Describe(R"(<IntReg Name="A"><Address>0</Address><Length>9</Length><pPort>Device</pPort></IntReg>)"),
       GENICAM_ERR_PROPERTY, Tolerant::Unusable},
      {"FloatRegOfThreeBytes",
       Describe(R"(<FloatReg Name="A"><Address>0</Address><Length>3</Length><pPort>Device</pPort></FloatReg>)"),
       GENICAM_ERR_PROPERTY, Tolerant::Unusable},
      {"HugeRegister",
       Describe(
           R"(<Register Name="A"><Address>0</Address><Length>0x7FFFFFFFFFFF</Length><pPort>Device</pPort></Register>)"),
       GENICAM_ERR_PROPERTY, Tolerant::Unusable},
      {"AddressOverflow",
       Describe(
           R"(<IntReg Name="A"><Address>0x7FFFFFFFFFFFFFFF</Address><Address>1</Address><Length>4</Length><pPort>Device</pPort></IntReg>)"),
       GENICAM_ERR_PROPERTY, Tolerant::Unusable},
      {"BadNumber", Describe(R"(<Integer Name="A"><Value>12abc</Value></Integer>)"), GENICAM_ERR_PROPERTY,
       Tolerant::Unusable},
      {"BadWord", Describe(R"(<Integer Name="A"><Value>1</Value><Visibility>Nobody</Visibility></Integer>)"),
       GENICAM_ERR_PROPERTY, Tolerant::Defaulted},
      {"IntegerWithoutValue", Describe(R"(<Integer Name="A"><Min>0</Min></Integer>)"), GENICAM_ERR_PROPERTY,
       Tolerant::Unusable},
      {"FormulaSyntax",
       Describe(
           std::string(kReg) +
           R"(<IntSwissKnife Name="A"><pVariable Name="X">R</pVariable><Formula>X + * 2</Formula></IntSwissKnife>)"),
       GENICAM_ERR_PROPERTY, Tolerant::Unusable},
      {"FormulaUnknownVariable", Describe(R"(<IntSwissKnife Name="A"><Formula>Y + 2</Formula></IntSwissKnife>)"),
       GENICAM_ERR_PROPERTY, Tolerant::Unusable},
      {"ExpressionCycle",
       Describe(
           R"(<IntSwissKnife Name="A"><Expression Name="P">Q+1</Expression><Expression Name="Q">P+1</Expression><Formula>P</Formula></IntSwissKnife>)"),
       GENICAM_ERR_PROPERTY, Tolerant::Unusable},
      {"DeepNesting", Describe(Repeat("<Group Comment=\"g\">", 300) + Repeat("</Group>", 300)), GENICAM_ERR_PROPERTY},
      {"DeepReferenceChain", Describe(Chain(300)), GENICAM_ERR_PROPERTY},
      // Nodes that refer to each other in a cycle: reading or walking them never ends.
      {"ReferenceCycle",
       Describe(R"(<Integer Name="A"><pValue>B</pValue></Integer><Integer Name="B"><pValue>A</pValue></Integer>)"),
       GENICAM_ERR_PROPERTY},
      {"FormulaCycle",
       Describe(
           R"(<IntSwissKnife Name="A"><pVariable Name="X">B</pVariable><Formula>X+1</Formula></IntSwissKnife><SwissKnife Name="B"><pVariable Name="Y">A</pVariable><Formula>Y*2</Formula></SwissKnife>)"),
       GENICAM_ERR_PROPERTY},
      {"CycleOfFormulasWithDeepStacks",
       Describe(
           R"(<IntSwissKnife Name="A"><pVariable Name="X">B</pVariable><Formula>X + (1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1)</Formula></IntSwissKnife><SwissKnife Name="B"><pVariable Name="Y">A</pVariable><Formula>Y * (1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1 ** 1)</Formula></SwissKnife>)"),
       GENICAM_ERR_PROPERTY},
      {"AddressCycle",
       Describe(R"(<IntReg Name="A"><pAddress>A</pAddress><Length>4</Length><pPort>Device</pPort></IntReg>)"),
       GENICAM_ERR_PROPERTY},
      {"PredicateCycle",
       Describe(
           R"(<Integer Name="A"><pIsAvailable>B</pIsAvailable><Value>1</Value></Integer><Integer Name="B"><pIsLocked>A</pIsLocked><Value>1</Value></Integer>)"),
       GENICAM_ERR_PROPERTY},
      {"CategoryListingItself", Describe(R"(<Category Name="Root"><pFeature>Root</pFeature></Category>)"),
       GENICAM_ERR_PROPERTY},
      {"CategoryCycleThroughAnother",
       Describe(
           R"(<Category Name="Root"><pFeature>Sub</pFeature></Category><Category Name="Sub"><pFeature>Root</pFeature></Category>)"),
       GENICAM_ERR_PROPERTY},
      {"EnumerationWithoutEntries", Describe(R"(<Enumeration Name="A"><Value>0</Value></Enumeration>)"),
       GENICAM_ERR_PROPERTY, Tolerant::Unusable},
      {"MaskedIntRegWithoutBits",
       Describe(R"(<MaskedIntReg Name="A"><Address>0</Address><Length>4</Length><pPort>Device</pPort></MaskedIntReg>)"),
       GENICAM_ERR_PROPERTY, Tolerant::Unusable},
  };
}

class BadDescription : public ::testing::TestWithParam<LoadCase> {};

TEST_P(BadDescription, StrictLoadFailsWithItsCode) {
  NodeMap map;
  // Strictness has to be set before the load, which is when it takes effect.
  map.SetStrictLoading(true);
  try {
    map.LoadXMLFromString(GetParam().xml);
    ADD_FAILURE() << "loaded";
  } catch (const Kestravon::Exception& error) {
    EXPECT_EQ(error.GetError(), GetParam().code) << error.GetErrorMessage();
    // The exception must say where it was raised, so file and line have to be filled in as well as
    // the code.
    EXPECT_GT(error.GetLineNumber(), 0);
    EXPECT_STRNE(error.GetFileName(), "");
    EXPECT_STRNE(error.GetErrorMessage(), "");
  }
  // A failed load leaves the map empty, with no nodes from the part that was read before the
  // fault.
  EXPECT_EQ(map.GetNumNodes(), 0u);
  // A fault of one node is listed, with its line.
  LoadDeviationList_t deviations;
  map.GetLoadDeviations(deviations);
  // The list of deviations is checked only for faults that belong to one node. The strict load
  // records them even though it then refuses the document.
  if (GetParam().tolerant == Tolerant::Refused) return;
  ASSERT_FALSE(deviations.empty());
  EXPECT_GT(deviations[0].Line, 0u);
  // A skipped node has no name to report, so only its line can be checked.
  if (GetParam().tolerant != Tolerant::Skipped) {
    EXPECT_EQ(deviations[0].NodeName.str(), "A");
  }
}

TEST_P(BadDescription, TolerantLoadConfinesTheFaultToItsNode) {
  NodeMap map;
  // No strictness is set here, so this uses the map's default, which is the tolerant load.
  const auto load = [&] { map.LoadXMLFromString(GetParam().xml); };
  if (GetParam().tolerant == Tolerant::Refused) {
    EXPECT_EQ(CodeOf(load), Code(GetParam().code));
    EXPECT_EQ(map.GetNumNodes(), 0u);
    return;
  }
  ASSERT_EQ(CodeOf(load), 0);
  // The lookup returns null for a name the map does not hold, which is why the branches that need
  // the node assert it first.
  INode* node = map.GetNode("A");
  switch (GetParam().tolerant) {
    // The node can be found, but its first use throws with the reason kept from the load.
    case Tolerant::Unusable:
      ASSERT_NE(node, nullptr);
      try {
        node->GetAccessMode();
        ADD_FAILURE() << "usable";
      } catch (const Kestravon::Exception& error) {
        // The node, the element and its line.
        EXPECT_EQ(error.GetError(), GENICAM_ERR_PROPERTY);
        const std::string message = error.GetErrorMessage();
        // Searching backwards from position 0 can only match at the start, so this tests that the
        // message begins with the node's name.
        EXPECT_EQ(message.rfind("A: ", 0), 0u) << message;
        EXPECT_NE(message.find("> at line 4: "), std::string::npos) << message;
      }
      break;
    case Tolerant::Skipped:
      // The nameless node is dropped without a trace, which leaves the port added by Describe.
      EXPECT_EQ(map.GetNumNodes(), 1u);  // the port
      break;
    // A bad Visibility word costs the node only that property, so asking for its access mode must
    // still work.
    case Tolerant::Defaulted:
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(CodeOf([&] { node->GetAccessMode(); }), 0);
      break;
    // Refused cases returned above; the label keeps the switch complete.
    case Tolerant::Refused:
      break;
  }
  // The port, which nothing faulty reads, works.
  EXPECT_EQ(map.GetNode("Device")->GetAccessMode(), NA);
}

// The label becomes part of the test name, so labels must be unique and hold nothing but letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Load, BadDescription, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// Leaf is listed in Sub ahead of the link back to Root but is no part of the cycle, so the message
// must show the path without it.
TEST(BadDescription, ACycleIsRefusedNamingItsNodes) {
  NodeMap map;
  try {
    map.LoadXMLFromString(Describe(
        R"(<Category Name="Root"><pFeature>Sub</pFeature></Category><Category Name="Sub"><pFeature>Leaf</pFeature><pFeature>Root</pFeature></Category><Integer Name="Leaf"><Value>1</Value></Integer>)"));
    ADD_FAILURE() << "loaded";
  } catch (const Kestravon::Exception& error) {
    EXPECT_NE(std::string(error.GetErrorMessage()).find("Root > Sub > Root"), std::string::npos)
        << error.GetErrorMessage();
  }
}

TEST(BadDescription, ADuplicateNameNamesTheEarlierElementAndItsLine) {
  // The earlier node's element is named from the bytes once the tree is gone;
  // in UTF-16 those are the conversion's.
  const std::string xml =
      "<RegisterDescription>\n<Port Name=\"Device\"/>\n<IntSwissKnife Name=\"A\"><Formula>1</Formula>"
      "</IntSwissKnife>\n\n<Float Name=\"A\"><Value>1</Value></Float>\n</RegisterDescription>";
  // These two bytes are the little-endian UTF-16 byte order mark. A zero after each character then
  // completes the encoding, which works because the text is plain ASCII.
  std::string utf16 = "\xFF\xFE";
  for (const char c : xml) utf16 += std::string{c, '\0'};
  for (const std::string& bytes : {xml, utf16}) {
    NodeMap map;
    try {
      map.LoadXMLFromBuffer(bytes.data(), bytes.size());
      ADD_FAILURE() << "loaded";
    } catch (const Kestravon::Exception& error) {
      const std::string message = error.GetErrorMessage();
      EXPECT_NE(message.find("<Float> at line 5: "), std::string::npos) << message;
      // The message about the second element must also point back to the first, by its kind, its
      // tag and its line.
      EXPECT_NE(message.find("IntSwissKnife node <IntSwissKnife> at line 3"), std::string::npos) << message;
    }
  }
}

TEST(BadDescription, LinksThatNoEvaluationFollowsMayFormCycles) {
  // Invalidators and selections point both ways as a matter of course, and an
  // entry may be available depending on its own enumeration.
  Loaded loaded(R"(<Integer Name="A"><pInvalidator>B</pInvalidator><pSelected>B</pSelected><Value>1</Value></Integer>
    <Integer Name="B"><pInvalidator>A</pInvalidator><pSelected>A</pSelected><Value>2</Value></Integer>
    <Enumeration Name="E"><EnumEntry Name="X"><pIsAvailable>NotX</pIsAvailable><Value>0</Value></EnumEntry>
      <EnumEntry Name="Y"><Value>1</Value></EnumEntry><Value>1</Value></Enumeration>
    <IntSwissKnife Name="NotX"><pVariable Name="V">E</pVariable><Formula>V = 1</Formula></IntSwissKnife>)");
  // Loading has already followed A to B and back through both kinds of link, so reading the value
  // shows that neither counts as a reference cycle.
  EXPECT_EQ(loaded.Get<IInteger>("A")->GetValue(), 1);
  StringList_t symbolics;
  loaded.Get<IEnumeration>("E")->GetSymbolics(symbolics);
  // E holds 1, so the formula V = 1 is true and entry X is available. Together with Y that makes
  // two, although X depends on NotX and NotX reads E.
  EXPECT_EQ(symbolics.size(), 2u);
}

TEST(BadDescription, GarbageBytesAndZipDataFailCleanly) {
  // The lengths are given explicitly because the strings hold zero bytes, at which a plain
  // constructor would stop. The first begins with the ZIP signature, the second with a UTF-16 mark
  // followed by two characters, and the third is nothing but zeros.
  const std::string cases[] = {std::string("PK\x03\x04garbage", 11), std::string("\xFF\xFE<\0R\0", 6),
                               std::string("\0\0\0\0", 4)};
  for (const std::string& bytes : cases) {
    NodeMap map;
    // Only some failure is required here, since the fitting code depends on how far the bytes are
    // understood. The ZIP loader has to give one code for all of them.
    EXPECT_NE(CodeOf([&] { map.LoadXMLFromBuffer(bytes.data(), bytes.size()); }), 0);
    NodeMap zipped;
    EXPECT_EQ(CodeOf([&] { zipped.LoadXMLFromZIPData(bytes.data(), bytes.size()); }),
              Code(GENICAM_ERR_INVALID_ARGUMENT));
  }
}

// Pairs a description that loads with one call that must fail. The nodes are given without the
// surrounding document, which Loaded supplies.
struct AccessCase {
  const char* label;
  std::string nodes;
  std::function<void(Loaded&)> call;
  Error code;
};

std::ostream& operator<<(std::ostream& os, const AccessCase& c) { return os << c.label; }

// The same register as kReg but writable, for cases where the access mode must not be what stops
// the call.
const char* const kRW =
    R"(<IntReg Name="R"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>)";

// Every description here has to load; the fault appears only when the call runs. With a minimum of
// 0 and an increment of 2 the values 2 and 4 are allowed and 3 is not. An unknown entry gives an
// invalid argument when set by name, but an out of range error when set by number.
std::vector<AccessCase> AccessCases() {
  // Some limits cannot be judged from one element alone. The length 0x100000000 comes from another
  // node and is refused when the register is read. Bit 9 lies outside a one byte register, which
  // has bits 0 to 7, and the error comes with the read.
  return {
      {"DivisionByZero",
       R"(<IntSwissKnife Name="A"><pVariable Name="X">Z</pVariable><Formula>10 / X</Formula></IntSwissKnife><Integer Name="Z"><Value>0</Value></Integer>)",
       [](Loaded& l) { l.Get<IInteger>("A")->GetValue(); }, GENICAM_ERR_RUN_TIME},
      {"WriteReadOnly", kReg, [](Loaded& l) { l.Get<IInteger>("R")->SetValue(1); }, GENICAM_ERR_ACCESS},
      {"WriteSwissKnife", R"(<IntSwissKnife Name="A"><Formula>1</Formula></IntSwissKnife>)",
       [](Loaded& l) { l.Get<IInteger>("A")->SetValue(1); }, GENICAM_ERR_ACCESS},
      {"AboveMax", R"(<Integer Name="A"><Value>1</Value><Min>0</Min><Max>10</Max></Integer>)",
       [](Loaded& l) { l.Get<IInteger>("A")->SetValue(11); }, GENICAM_ERR_OUT_OF_RANGE},
      {"OffIncrement", R"(<Integer Name="A"><Value>2</Value><Min>0</Min><Max>10</Max><Inc>2</Inc></Integer>)",
       [](Loaded& l) { l.Get<IInteger>("A")->SetValue(3); }, GENICAM_ERR_OUT_OF_RANGE},
      {"BelowFloatMin", R"(<Float Name="A"><Value>1</Value><Min>0.5</Min><Max>10</Max></Float>)",
       [](Loaded& l) { l.Get<IFloat>("A")->SetValue(0.25); }, GENICAM_ERR_OUT_OF_RANGE},
      {"FloatWithoutInc", R"(<Float Name="A"><Value>1</Value></Float>)",
       [](Loaded& l) { l.Get<IFloat>("A")->GetInc(); }, GENICAM_ERR_ACCESS},
      {"NotAnInteger", R"(<Integer Name="A"><Value>1</Value></Integer>)",
       [](Loaded& l) { l.Get<IValue>("A")->FromString("twelve"); }, GENICAM_ERR_INVALID_ARGUMENT},
      {"UnknownEntry",
       R"(<Enumeration Name="E"><EnumEntry Name="X"><Value>0</Value></EnumEntry><Value>0</Value></Enumeration>)",
       [](Loaded& l) { l.Get<IValue>("E")->FromString("Y"); }, GENICAM_ERR_INVALID_ARGUMENT},
      {"EnumerationValueWithoutEntry",
       R"(<Enumeration Name="E"><EnumEntry Name="X"><Value>0</Value></EnumEntry><Value>0</Value></Enumeration>)",
       [](Loaded& l) { l.Get<IEnumeration>("E")->SetIntValue(5); }, GENICAM_ERR_OUT_OF_RANGE},
      {"StringTooLong",
       R"(<StringReg Name="S"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></StringReg>)",
       [](Loaded& l) { l.Get<IString>("S")->SetValue("toolong"); }, GENICAM_ERR_OUT_OF_RANGE},
      {"RegisterGetTooLong", kRW,
       [](Loaded& l) {
         uint8_t buffer[8];
         // The register has four bytes and eight are asked for. The buffer itself is large enough,
         // so the only thing wrong is the length.
         dynamic_cast<IRegister*>(l.map->GetNode("R"))->Get(buffer, 8);
       },
       GENICAM_ERR_INVALID_ARGUMENT},
      {"RegisterSetNull", kRW, [](Loaded& l) { dynamic_cast<IRegister*>(l.map->GetNode("R"))->Set(nullptr, 4); },
       GENICAM_ERR_INVALID_ARGUMENT},
      {"PortLengthFromNodeTooLarge",
       R"(<Register Name="B"><Address>0</Address><pLength>L</pLength><pPort>Device</pPort></Register><Integer Name="L"><Value>0x100000000</Value></Integer>)",
       [](Loaded& l) { l.Get<IValue>("B")->ToString(); }, GENICAM_ERR_OUT_OF_RANGE},
      {"BooleanNeitherOnNorOff", std::string(kRW) + R"(<Boolean Name="B"><pValue>R</pValue></Boolean>)",
       [](Loaded& l) {
         // The Boolean has no on or off value of its own, so it goes by the defaults, and 7
         // matches neither.
         l.port.SetU32(0, 7);
         l.Get<IBoolean>("B")->GetValue();
       },
       GENICAM_ERR_OUT_OF_RANGE},
      {"BitsOutsideRegister",
       R"(<MaskedIntReg Name="M"><Address>0</Address><Length>1</Length><pPort>Device</pPort><Bit>9</Bit></MaskedIntReg>)",
       [](Loaded& l) { l.Get<IInteger>("M")->GetValue(); }, GENICAM_ERR_PROPERTY},
  };
}

class BadAccess : public ::testing::TestWithParam<AccessCase> {};

TEST_P(BadAccess, FailsWithItsCode) {
  // Built outside the try block, so a description that fails to load fails the test and cannot
  // pass for the expected error.
  Loaded loaded(GetParam().nodes);
  try {
    GetParam().call(loaded);
    ADD_FAILURE() << "no error";
  } catch (const Kestravon::Exception& error) {
    EXPECT_EQ(error.GetError(), GetParam().code) << error.GetErrorMessage();
  }
}

INSTANTIATE_TEST_SUITE_P(Access, BadAccess, ::testing::ValuesIn(AccessCases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(BadAccess, LongChainsOfLargeFormulasEvaluateWithinTheStack) {
  // Each formula needs a deep value stack; the chain is just inside the reference limit.
  const int kCount = 250;
  std::string nested = "X";
  // Each turn wraps the text once more: X, then 1+(X), then 1+(1+(X)). After 40 turns the formula
  // adds 40 to X, and its nesting makes the evaluator hold many values at once.
  for (int i = 0; i < 40; ++i) nested = "1+(" + nested + ")";
  std::string nodes;
  for (int i = 0; i < kCount; ++i)
    nodes += "<IntSwissKnife Name=\"K" + std::to_string(i) + "\"><pVariable Name=\"X\">K" + std::to_string(i + 1) +
             "</pVariable><Formula>" + nested + "</Formula></IntSwissKnife>";
  // The last link is a plain 0, so K0 is the sum of the additions alone.
  nodes += "<Integer Name=\"K" + std::to_string(kCount) + "\"><Value>0</Value></Integer>";
  Loaded loaded(nodes);
  try {
    // 250 formulas that add 40 each give 10000. A run time error is accepted as well, because the
    // evaluator may decline such depth; a wrong value or a crash is not.
    EXPECT_EQ(loaded.Get<IInteger>("K0")->GetValue(), 40 * kCount);
  } catch (const Kestravon::Exception& error) {
    EXPECT_EQ(error.GetError(), GENICAM_ERR_RUN_TIME) << error.GetErrorMessage();
  }
}

TEST(BadAccess, UnconnectedPortIsNotAvailable) {
  NodeMap map;
  map.LoadXMLFromString(Describe(kReg));
  auto* reg = dynamic_cast<IInteger*>(map.GetNode("R"));
  // With no port behind it the register cannot be reached, so the mode is NA and reading fails
  // with an access error.
  EXPECT_EQ(reg->GetAccessMode(), NA);
  EXPECT_EQ(CodeOf([&] { reg->GetValue(); }), Code(GENICAM_ERR_ACCESS));
  MemoryPort port;
  EXPECT_TRUE(map.Connect(&port));
  EXPECT_EQ(reg->GetAccessMode(), RO);
  // Connecting null counts as a success and detaches the port, which takes the register back to
  // NA.
  EXPECT_TRUE(map.Connect(nullptr));
  EXPECT_EQ(reg->GetAccessMode(), NA);
  // Connect reports an unknown port name through its result and does not throw.
  EXPECT_FALSE(map.Connect(&port, "NoSuchPort"));
}

TEST(BadAccess, ApplicationPortErrorsPassThroughUnchanged) {
  struct Failing : MemoryPort {
    // Fails each read with values that the library would not produce itself, so the checks can
    // tell the original exception from a replacement.
    void Read(void*, int64_t, int64_t) override {
      throw Kestravon::Exception(7, "port.cpp", "Read", "device gone", GENICAM_ERR_TIMEOUT);
    }
  } port;
  NodeMap map;
  map.LoadXMLFromString(Describe(kReg));
  map.Connect(&port);
  try {
    dynamic_cast<IInteger*>(map.GetNode("R"))->GetValue();
    ADD_FAILURE() << "no error";
  } catch (const Kestravon::Exception& error) {
    EXPECT_EQ(error.GetError(), GENICAM_ERR_TIMEOUT);
    // The text must match exactly, so no node name or other context may be added to an error from
    // the application's port.
    EXPECT_STREQ(error.GetErrorMessage(), "device gone");
    EXPECT_STREQ(error.GetFileName(), "port.cpp");
    EXPECT_EQ(error.GetLineNumber(), 7);
  }
  // The map stays usable after the failure.
  EXPECT_EQ(map.GetNode("R")->GetAccessMode(), RO);
}

TEST(BadAccess, ErrorsNameThePathThroughTheGraph) {
  // Reading Top leads through Knife, whose formula 1/X takes X from Z, which is 0. The division
  // therefore fails one step below the node that was asked.
  Loaded loaded(
      R"(<Integer Name="Top"><pValue>Knife</pValue></Integer><IntSwissKnife Name="Knife"><pVariable Name="X">Z</pVariable><Formula>1/X</Formula></IntSwissKnife><Integer Name="Z"><Value>0</Value></Integer>)");
  try {
    loaded.Get<IInteger>("Top")->GetValue();
    ADD_FAILURE() << "no error";
  } catch (const Kestravon::Exception& error) {
    // The cause has to survive the way up, so that a caller who read only Top still learns what
    // went wrong.
    EXPECT_NE(std::string(error.GetErrorMessage()).find("division by zero"), std::string::npos)
        << error.GetErrorMessage();
  }
}

}  // namespace
}  // namespace Kestravon::GenApi::Testing
