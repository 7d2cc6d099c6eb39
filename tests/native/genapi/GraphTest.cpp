// Access modes from predicates and impositions, properties, links between
// nodes, aliases, struct registers and the rarer kinds.

#include "GenApiFixture.h"

#include <algorithm>
#include <tuple>

namespace Kestravon::GenApi::Testing {
namespace {

// RW, RO, WO and Dynamic share address 0, so a difference in their access comes from the
// description and not from the memory. Dynamic names Switch ahead of its declaration, so the order
// of the nodes must not matter to the loader.
const char* const kPredicates = R"(
<Integer Name="Yes"><Value>1</Value></Integer>
<Integer Name="No"><Value>0</Value></Integer>
<IntReg Name="RW"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="RO"><Address>0</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort></IntReg>
<IntReg Name="WO"><Address>0</Address><Length>4</Length><AccessMode>WO</AccessMode><pPort>Device</pPort></IntReg>
<Integer Name="NotImplemented"><pIsImplemented>No</pIsImplemented><pIsAvailable>No</pIsAvailable><pValue>RW</pValue></Integer>
<Integer Name="NotAvailable"><pIsImplemented>Yes</pIsImplemented><pIsAvailable>No</pIsAvailable><pValue>RW</pValue></Integer>
<Integer Name="Locked"><pIsLocked>Yes</pIsLocked><pValue>RW</pValue></Integer>
<Integer Name="LockedWriteOnly"><pIsLocked>Yes</pIsLocked><pValue>WO</pValue></Integer>
<Integer Name="Unlocked"><pIsLocked>No</pIsLocked><pValue>RW</pValue></Integer>
<Integer Name="ImposedRO"><ImposedAccessMode>RO</ImposedAccessMode><pValue>RW</pValue></Integer>
<Integer Name="ImposedROonWO"><ImposedAccessMode>RO</ImposedAccessMode><pValue>WO</pValue></Integer>
<Integer Name="Own"><Value>3</Value></Integer>
<IntSwissKnife Name="Knife"><Formula>1</Formula></IntSwissKnife>
<Category Name="Cat"/>
<Command Name="Cmd"><pValue>RW</pValue><CommandValue>1</CommandValue></Command>
<Command Name="CmdWO"><pValue>WO</pValue><CommandValue>1</CommandValue></Command>
<IntReg Name="Dynamic"><pIsAvailable>Switch</pIsAvailable><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<Integer Name="Switch"><Value>1</Value></Integer>
<ConfRom Name="Rare"><Address>0</Address></ConfRom>
)";

// Not implemented outranks not available: the node NotImplemented has both predicates at 0 and
// gives NI. A lock or an imposed RO takes the write access away, which leaves a write-only target
// with nothing, hence NA for LockedWriteOnly and ImposedROonWO.
TEST(AccessMode, ComesFromTheRegisterThePredicatesAndImpositions) {
  Loaded loaded(kPredicates);
  // Knife and Cat have nothing to write and are RO, a command takes the access of its target, and
  // Device is RW once a port is connected. Rare gives NI although the map still holds it as a
  // node.
  const std::pair<const char*, EAccessMode> cases[] = {
      {"RW", RW},
      {"RO", RO},
      {"WO", WO},
      {"NotImplemented", NI},
      {"NotAvailable", NA},
      {"Locked", RO},
      {"LockedWriteOnly", NA},
      {"Unlocked", RW},
      {"ImposedRO", RO},
      {"ImposedROonWO", NA},
      {"Own", RW},
      {"Knife", RO},
      {"Cat", RO},
      {"Cmd", RW},
      {"CmdWO", WO},
      {"Dynamic", RW},
      {"Rare", NI},
      {"Device", RW},
  };
  for (const auto& [name, mode] : cases) EXPECT_EQ(loaded.map->GetNode(name)->GetAccessMode(), mode) << name;
}

TEST(AccessMode, FollowsPredicateChangesAndImpositions) {
  Loaded loaded(kPredicates);
  INode* dynamic = loaded.map->GetNode("Dynamic");
  EXPECT_EQ(dynamic->GetAccessMode(), RW);
  loaded.Get<IInteger>("Switch")->SetValue(0);
  EXPECT_EQ(dynamic->GetAccessMode(), NA);
  EXPECT_EQ(CodeOf([&] { dynamic_cast<IInteger*>(dynamic)->GetValue(); }), Code(GENICAM_ERR_ACCESS));
  loaded.Get<IInteger>("Switch")->SetValue(1);
  EXPECT_EQ(dynamic->GetAccessMode(), RW);
  dynamic->ImposeAccessMode(RO);
  EXPECT_EQ(dynamic->GetAccessMode(), RO);
  dynamic->ImposeAccessMode(RW);  // an imposition only ever narrows
  EXPECT_EQ(dynamic->GetAccessMode(), RO);

  INode* own = loaded.map->GetNode("Own");
  EXPECT_EQ(own->GetVisibility(), Beginner);
  own->ImposeVisibility(Guru);
  EXPECT_EQ(own->GetVisibility(), Guru);
  own->ImposeVisibility(Expert);
  EXPECT_EQ(own->GetVisibility(), Guru);
  EXPECT_EQ(CodeOf([&] { own->ImposeVisibility(static_cast<EVisibility>(42)); }), Code(GENICAM_ERR_INVALID_ARGUMENT));
}

TEST(AccessMode, UnreadablePredicatesMakeTheNodeUnavailableUntilTheyCanBeRead) {
  NodeMap map;
  map.LoadXMLFromString(
      Describe(R"(<IntReg Name="Avail"><Address>0</Address><Length>4</Length><pPort>Device</pPort></IntReg>
    <IntReg Name="Lock"><Address>4</Address><Length>4</Length><pPort>Device</pPort></IntReg>
    <Integer Name="Guarded"><pIsAvailable>Avail</pIsAvailable><Value>1</Value></Integer>
    <Integer Name="Locked"><pIsLocked>Lock</pIsLocked><Value>1</Value></Integer>)"));
  // Without a port neither predicate can be read, and both fall to the strict side: Guarded counts
  // as unavailable, Locked as locked and therefore read-only.
  EXPECT_EQ(map.GetNode("Guarded")->GetAccessMode(), NA);
  EXPECT_EQ(map.GetNode("Locked")->GetAccessMode(), RO);
  MemoryPort port;
  // Address 0 becomes 1, which makes Guarded available, and address 4 stays 0, which unlocks
  // Locked. Connect must drop the earlier answers by itself, as the test invalidates nothing.
  port.SetU32(0, 1);
  map.Connect(&port);
  EXPECT_EQ(map.GetNode("Guarded")->GetAccessMode(), RW);
  EXPECT_EQ(map.GetNode("Locked")->GetAccessMode(), RW);
}

TEST(AccessMode, ReadOnlyPortMakesRegistersReadOnly) {
  Loaded loaded(kPredicates);
  loaded.port.mode = RO;
  // Connecting again makes the map take up the port's new mode. A read-only port removes the write
  // access, so RW falls to RO and WO to NA.
  loaded.map->Connect(&loaded.port);
  EXPECT_EQ(loaded.map->GetNode("RW")->GetAccessMode(), RO);
  EXPECT_EQ(loaded.map->GetNode("WO")->GetAccessMode(), NA);
}

TEST(Enumeration, UnavailableEntriesAreNotOfferedNorSettable) {
  Loaded loaded(R"(<Integer Name="Off"><Value>0</Value></Integer>
    <Enumeration Name="E"><EnumEntry Name="A"><Value>0</Value></EnumEntry>
    <EnumEntry Name="B"><pIsAvailable>Off</pIsAvailable><Value>1</Value><NumericValue>2.5</NumericValue></EnumEntry>
    <EnumEntry Name="C"><pIsImplemented>Off</pIsImplemented><Value>2</Value><IsSelfClearing>Yes</IsSelfClearing></EnumEntry>
    <Value>0</Value></Enumeration>)");
  auto* e = loaded.Get<IEnumeration>("E");
  StringList_t symbolics;
  e->GetSymbolics(symbolics);
  // B is unavailable and C not implemented, so A is the one name on offer, while GetEntries still
  // returns the three entries whatever their access.
  EXPECT_EQ(symbolics, (StringList_t{"A"}));
  NodeList_t entries;
  e->GetEntries(entries);
  EXPECT_EQ(entries.size(), 3u);
  // The two routes fail differently: by name the access of B is reported, by number the value of C
  // counts as out of range.
  EXPECT_EQ(CodeOf([&] { e->FromString("B"); }), Code(GENICAM_ERR_ACCESS));
  EXPECT_EQ(CodeOf([&] { e->SetIntValue(2); }), Code(GENICAM_ERR_OUT_OF_RANGE));
  EXPECT_EQ(e->GetEntry(1)->GetNumericValue(), 2.5);
  EXPECT_EQ(e->GetEntry(0)->GetNumericValue(), 0.0);
  EXPECT_TRUE(e->GetEntry(2)->IsSelfClearing());
  EXPECT_EQ(e->GetEntryByName("Z"), nullptr);
  // With the check switched off, a value without an entry is accepted; the current entry is then
  // null, so callers have to test it.
  e->SetIntValue(7, false);
  EXPECT_EQ(e->GetCurrentEntry(), nullptr);
}

TEST(Command, IsDoneOnceTheTargetNoLongerHoldsTheCommandValue) {
  Loaded loaded(kPredicates);
  auto* cmd = loaded.Get<ICommand>("Cmd");
  // The register holds 0 and the command value is 1, so the command counts as done before it ever
  // ran.
  EXPECT_TRUE(cmd->IsDone());
  cmd->Execute();
  EXPECT_EQ(loaded.port.U32(0), 1u);
  EXPECT_FALSE(cmd->IsDone());
  loaded.port.SetU32(0, 0);  // the device clears it
  // The register is cleared in the port and nothing is invalidated, so IsDone has to look at the
  // device and not at a cached 1.
  EXPECT_TRUE(cmd->IsDone());
  auto* writeOnly = loaded.Get<ICommand>("CmdWO");
  writeOnly->Execute();
  // A write-only target cannot be polled, so the command reports done at once although the
  // register still holds 1.
  EXPECT_TRUE(writeOnly->IsDone());
}

TEST(Properties, NameEachElementOnceInDocumentOrderAndJoinRepeatsWithTabs) {
  Loaded loaded(R"(<Integer Name="A"><Value>1</Value></Integer><Integer Name="B"><Value>2</Value></Integer>
    <IntSwissKnife Name="K" NameSpace="Standard"><ToolTip>Sum</ToolTip><pVariable Name="X">A</pVariable><pVariable Name="Y">B</pVariable><Formula>X+Y</Formula><Unit>px</Unit></IntSwissKnife>)");
  INode* k = loaded.map->GetNode("K");
  gcstring_vector names;
  k->GetPropertyNames(names);
  EXPECT_EQ(names, (gcstring_vector{"Name", "NameSpace", "ToolTip", "pVariable", "Formula", "Unit"}));
  GenICam::gcstring value, attribute;
  EXPECT_TRUE(k->GetProperty("pVariable", value, attribute));
  // Values and attributes are joined in the same order, so the same position in both lists belongs
  // together: A with X, B with Y.
  EXPECT_EQ(value.str(), "A\tB");
  EXPECT_EQ(attribute.str(), "X\tY");
  EXPECT_TRUE(k->GetProperty("Formula", value, attribute));
  EXPECT_EQ(value.str(), "X+Y");
  EXPECT_EQ(attribute.str(), "");
  EXPECT_FALSE(k->GetProperty("Min", value, attribute));
  EXPECT_EQ(loaded.Get<IInteger>("K")->GetUnit().str(), "px");
}

// Sorted so that the tests do not depend on the order of the links; expected lists must therefore
// be in alphabetical order. Repeats are kept, so a node linked twice would show.
std::vector<std::string> Names(const NodeList_t& nodes) {
  std::vector<std::string> names;
  for (INode* node : nodes) names.push_back(node->GetName().str());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Links, ChildrenByKind) {
  Loaded loaded(
      R"(<IntReg Name="R"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
    <Integer Name="Avail"><Value>1</Value></Integer>
    <Integer Name="Top"><pIsAvailable>Avail</pIsAvailable><pValue>R</pValue><pMax>Max</pMax><pAlias>AliasF</pAlias></Integer>
    <Integer Name="Max"><Value>100</Value></Integer>
    <Float Name="AliasF"><Value>1</Value></Float>
    <IntSwissKnife Name="K"><pVariable Name="X">Top</pVariable><Formula>X</Formula></IntSwissKnife>)");
  INode* top = loaded.map->GetNode("Top");
  NodeList_t list;
  // Reading needs the predicate, the limit and the register, while writing reaches R alone. The
  // alias AliasF appears in none of these lists, and the terminal node is the register R, not its
  // port.
  const std::pair<ELinkType, std::vector<std::string>> cases[] = {
      {ctReadingChildren, {"Avail", "Max", "R"}},
      {ctWritingChildren, {"R"}},
      {ctValueChangingChildren, {"R"}},
      {ctInvalidatingChildren, {"Avail", "Max", "R"}},
      {ctParentNodes, {"K"}},
      {ctDependingNodes, {"K"}},
      {ctTerminalNodes, {"R"}},
  };
  for (const auto& [kind, expected] : cases) {
    // The same list serves one kind after another, so GetChildren has to replace its contents and
    // not add to them.
    top->GetChildren(list, kind);
    EXPECT_EQ(Names(list), expected) << kind;
  }
  loaded.map->GetNode("R")->GetChildren(list, ctDependingNodes);
  // Depending nodes are followed through the graph: Top uses R, and K uses Top.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"K", "Top"}));
  EXPECT_EQ(top->GetAlias(), loaded.map->GetNode("AliasF"));
  EXPECT_EQ(top->GetCastAlias(), nullptr);
  EXPECT_TRUE(top->IsFeature());
  EXPECT_FALSE(loaded.map->GetNode("Device")->IsFeature());
}

TEST(Registers, EveryRegisterKindIsARegister) {
  Loaded loaded(
      R"(<IntReg Name="I"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
    <FloatReg Name="F"><Address>0x18</Address><Length>8</Length><pPort>Device</pPort></FloatReg>
    <StringReg Name="S"><Address>0x20</Address><Length>16</Length><pPort>Device</pPort></StringReg>
    <Register Name="B"><Address>0x30</Address><pLength>L</pLength><AccessMode>RW</AccessMode><pPort>Device</pPort></Register>
    <Integer Name="L"><Value>6</Value></Integer>
    <Integer Name="N"><Value>6</Value></Integer>)");
  const std::tuple<const char*, int64_t, int64_t> cases[] = {
      {"I", 0x10, 4}, {"F", 0x18, 8}, {"S", 0x20, 16}, {"B", 0x30, 6}};
  for (const auto& [name, address, length] : cases) {
    auto* reg = dynamic_cast<IRegister*>(loaded.map->GetNode(name));
    ASSERT_NE(reg, nullptr) << name;
    EXPECT_EQ(reg->GetAddress(), address);
    EXPECT_EQ(reg->GetLength(), length);
  }
  EXPECT_EQ(dynamic_cast<IRegister*>(loaded.map->GetNode("N")), nullptr);
  auto* block = dynamic_cast<IRegister*>(loaded.map->GetNode("B"));
  const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
  block->Set(data, 6);
  uint8_t back[6] = {};
  // The last argument makes the read go past the cache, so the bytes compared come from the port.
  block->Get(back, 6, false, true);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 6), std::vector<uint8_t>(data, data + 6));
  auto* i = dynamic_cast<IRegister*>(loaded.map->GetNode("I"));
  i->Set(data, 2);  // a shorter write touches only its bytes
  // Bytes 1 and 2 land at 0x10 and 0x11 and read as the little-endian word 0x0201; the other two
  // bytes stay 0.
  EXPECT_EQ(loaded.port.U32(0x10), 0x0201u);
}

TEST(Links, InlineAddressFormulasShowTheirVariables) {
  Loaded loaded(
      R"(<IntReg Name="R"><IntSwissKnife><pVariable Name="S">Sel</pVariable><Formula>S*4</Formula></IntSwissKnife><Length>4</Length><pPort>Device</pPort></IntReg>
    <Integer Name="Sel"><Value>1</Value></Integer>)");
  // The inline knife has no name and is no node of the map, so its variable is linked straight to
  // R. The dependence is real: Sel's value 1 puts R at address 4, and a change of it would move
  // the register.
  NodeList_t list;
  loaded.map->GetNode("R")->GetChildren(list, ctReadingChildren);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Sel"}));
  loaded.map->GetNode("Sel")->GetParents(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"R"}));
  loaded.map->GetNode("Sel")->GetChildren(list, ctDependingNodes);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"R"}));
}

TEST(StructReg, EntriesShareTheRegisterAndInvalidateEachOther) {
  Loaded loaded(
      R"(<StructReg Comment="Control"><Address>0x40</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
      <StructEntry Name="Low"><LSB>0</LSB><MSB>7</MSB></StructEntry>
      <StructEntry Name="High"><LSB>8</LSB><MSB>15</MSB><Sign>Signed</Sign></StructEntry>
    </StructReg>)");
  // Low takes bits 0 to 7, which are 0x12. High takes bits 8 to 15, which are 0xFF, and as a
  // signed field of eight bits that is -1.
  loaded.port.SetU32(0x40, 0xFF12);
  auto* low = loaded.Get<IInteger>("Low");
  auto* high = loaded.Get<IInteger>("High");
  EXPECT_EQ(low->GetValue(), 0x12);
  EXPECT_EQ(high->GetValue(), -1);
  // A write replaces the bits of its own entry and keeps the rest of the word, so High's 0xFF
  // survives.
  low->SetValue(0x34);
  EXPECT_EQ(loaded.port.U32(0x40), 0xFF34u);
  high->SetValue(2);
  EXPECT_EQ(loaded.port.U32(0x40), 0x0234u);
  EXPECT_EQ(low->GetValue(), 0x34);  // re-read after its sibling's write
  loaded.port.SetU32(0x40, 0x0535);
  EXPECT_EQ(low->GetValue(), 0x34);  // cached
  // Invalidating one entry makes its sibling read again too, as both lie in the same word: 0x0535
  // gives 0x35 and 5.
  high->GetNode()->InvalidateNode();
  EXPECT_EQ(low->GetValue(), 0x35);
  EXPECT_EQ(high->GetValue(), 5);

  // The entries are linked to each other, and to nothing that is not in the map.
  NodeList_t list;
  low->GetNode()->GetChildren(list, ctInvalidatingChildren);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Device", "High"}));
  low->GetNode()->GetParents(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"High"}));
  low->GetNode()->GetChildren(list, ctDependingNodes);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"High"}));
}

TEST(Port, NodeMapPortsAreUsableAsPorts) {
  Loaded loaded("");
  auto* port = dynamic_cast<IPort*>(loaded.map->GetNode("Device"));
  ASSERT_NE(port, nullptr);
  const uint32_t word = 0xCAFE;
  port->Write(&word, 8, 4);
  EXPECT_EQ(loaded.port.U32(8), 0xCAFEu);
  uint32_t back = 0;
  port->Read(&back, 8, 4);
  EXPECT_EQ(back, 0xCAFEu);
  EXPECT_EQ(CodeOf([&] { port->Read(&back, 0, -1); }), Code(GENICAM_ERR_INVALID_ARGUMENT));
  // Connecting the map to its own port node would make that node forward to itself, so it is
  // refused.
  EXPECT_EQ(CodeOf([&] { loaded.map->Connect(port); }), Code(GENICAM_ERR_INVALID_ARGUMENT));
}

}  // namespace
}  // namespace Kestravon::GenApi::Testing
