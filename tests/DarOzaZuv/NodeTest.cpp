/*
 * Checks what the wrappers have in common: how native codes become enum members, how queries and
 * impositions are passed to the native node, and how relations lead back to the wrappers cached by
 * the map. Simple cases build a wrapper directly on a recording node without a map, while
 * relations need Bind, since only a filled map can supply the other wrappers. The table returned
 * by CheckedMembers is replayed by ExpectDead for the ways a wrapper can die: its own disposal,
 * the disposal of its map, or the loss of that map.
 */
#include <KestravonNET/Runtime/Exceptions.h>

#include "NodeFixture.h"

namespace KestravonTest {
namespace {

TEST(NodeEnums, NativeCodesMapToMembersWithFallbacks) {
  struct Case {
    int32_t code;
    AccessMode access;
    Visibility visibility;
    CachingMode caching;
    NameSpace nameSpace;
    Representation representation;
  };
  // A row sends one native code through five conversions. Codes outside an enum fall back to NI,
  // Invisible, NoCache, Custom and PureNumber. Code 4, for example, is RW as an access mode and
  // HexNumber as a representation, but lies outside the other three enums.
  const Case cases[] = {
      {-1, AccessMode::NI, Visibility::Invisible, CachingMode::NoCache, NameSpace::Custom, Representation::PureNumber},
      {0, AccessMode::NI, Visibility::Beginner, CachingMode::NoCache, NameSpace::Custom, Representation::Linear},
      {1, AccessMode::NA, Visibility::Expert, CachingMode::WriteThrough, NameSpace::Standard,
       Representation::Logarithmic},
      {2, AccessMode::WO, Visibility::Guru, CachingMode::WriteAround, NameSpace::Custom, Representation::Boolean},
      {3, AccessMode::RO, Visibility::Invisible, CachingMode::NoCache, NameSpace::Custom, Representation::PureNumber},
      {4, AccessMode::RW, Visibility::Invisible, CachingMode::NoCache, NameSpace::Custom, Representation::HexNumber},
      {5, AccessMode::NI, Visibility::Invisible, CachingMode::NoCache, NameSpace::Custom, Representation::PureNumber},
      {99, AccessMode::NI, Visibility::Invisible, CachingMode::NoCache, NameSpace::Custom, Representation::PureNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.access, ToAccessMode(c.code));
    EXPECT_EQ(c.visibility, ToVisibility(c.code));
    EXPECT_EQ(c.caching, ToCachingMode(c.code));
    EXPECT_EQ(c.nameSpace, ToNameSpace(c.code));
    EXPECT_EQ(c.representation, ToRepresentation(c.code));
  }
  EXPECT_EQ(0, ToNativeCode(AccessMode::NI));
  EXPECT_EQ(3, ToNativeCode(AccessMode::RO));
  // The way back has fallbacks too: 17 is no access mode and becomes 0, the code of NI.
  EXPECT_EQ(0, ToNativeCode(static_cast<AccessMode>(17)));
  EXPECT_EQ(2, ToNativeCode(Visibility::Guru));
  // An unknown visibility becomes 3, the code of Invisible, so it errs towards hiding.
  EXPECT_EQ(3, ToNativeCode(static_cast<Visibility>(-4)));
}

TEST(NodeProperty, SplitsValueAndAttributeAtEveryTab) {
  const Property p("one\ttwo", "");
  EXPECT_EQ((std::vector<std::string>{"one", "two"}), p.Values());
  // Splitting an empty text gives one empty piece, not an empty list.
  EXPECT_EQ((std::vector<std::string>{""}), p.Attributes());
  EXPECT_EQ((std::vector<std::string>{"single"}), Property("single", "a\t\tb").Values());
  // Two adjacent tabs enclose an empty piece, which is kept: "a\t\tb" gives three pieces.
  EXPECT_EQ((std::vector<std::string>{"a", "", "b"}), Property("single", "a\t\tb").Attributes());
  // Editing the returned list must not reach into the property.
  std::vector<std::string> copy = p.Values();
  copy[0] = "changed";
  EXPECT_EQ("one", p.Values()[0]);
}

class NodeBase : public BoundMap {};

TEST_F(NodeBase, FreshWrapperDefaultsAndHandleChecks) {
  auto& native = nativeMap.Add<rec::RecordingNode>("Plain");
  // A wrapper may be built without a map; the null is accepted, unlike a null handle.
  const auto node = std::make_shared<Node>(nullptr, &native);
  EXPECT_FALSE(node->VerifyRead());
  EXPECT_TRUE(node->VerifyWrite());
  EXPECT_EQ(static_cast<NativeHandle>(&native), node->Handle());

  // A native object of another type. It has to be refused with the same words as null.
  rec::RecordingPort notANode;
  for (NativeHandle handle : {static_cast<NativeHandle>(nullptr), static_cast<NativeHandle>(&notANode)}) {
    EXPECT_EQ("The given handle is not a valid INode object",
              MessageOf<Runtime::InvalidCastException>([&] { Node(nullptr, handle); }));
  }
}

TEST_F(NodeBase, AccessPredicatesFollowTheNativeCode) {
  struct Case {
    int32_t code;
    AccessMode mode;
    bool available, implemented, readable, writable;
  };
  // The predicates work on the native code, not on the converted mode. Code 7 converts to NI, yet
  // it counts as available and implemented because it is neither 0 nor 1. Reading needs code 3 or
  // 4, writing 2 or 4.
  const Case cases[] = {
      {0, AccessMode::NI, false, false, false, false}, {1, AccessMode::NA, false, true, false, false},
      {2, AccessMode::WO, true, true, false, true},    {3, AccessMode::RO, true, true, true, false},
      {4, AccessMode::RW, true, true, true, true},     {7, AccessMode::NI, true, true, false, false},
  };
  auto& native = nativeMap.Add<rec::RecordingNode>("Plain");
  const auto node = std::make_shared<Node>(nullptr, &native);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The same wrapper is used for all rows, so it has to ask the native node again on each call.
    native.accessMode = c.code;
    EXPECT_EQ(c.mode, node->AccessMode());
    EXPECT_EQ(c.available, node->IsAvailable());
    EXPECT_EQ(c.implemented, node->IsImplemented());
    EXPECT_EQ(c.readable, node->IsReadable());
    EXPECT_EQ(c.writable, node->IsWritable());
  }
}

TEST_F(NodeBase, IsVisibleComparesNativeCodes) {
  auto& native = nativeMap.Add<rec::RecordingNode>("Plain");
  const auto node = std::make_shared<Node>(nullptr, &native);
  const Visibility levels[] = {Visibility::Beginner, Visibility::Expert, Visibility::Guru, Visibility::Invisible};
  for (int32_t own = 0; own <= 3; ++own) {
    native.visibility = own;
    EXPECT_EQ(ToVisibility(own), node->Visibility());
    for (Visibility reference : levels) {
      // A node is visible if its own level does not exceed the reference: Expert (1) is visible
      // for Guru (2) but not for Beginner (0).
      EXPECT_EQ(own <= ToNativeCode(reference), node->IsVisible(reference)) << own;
    }
  }
  // The code 5 is shown as Invisible, but the comparison uses the raw number: 5 <= 3 is false, so
  // the node stays hidden even at the highest level.
  native.visibility = 5;
  EXPECT_EQ(Visibility::Invisible, node->Visibility());
  EXPECT_FALSE(node->IsVisible(Visibility::Invisible));
}

TEST_F(NodeBase, ForwardsQueriesAndImpositions) {
  auto& native = nativeMap.Add<rec::RecordingNode>("Gain");
  native.nameSpace = native::Standard;
  native.displayName = "Gain (dB)";
  native.toolTip = "tip";
  native.description = "desc";
  native.eventId = "9001";
  native.pollingTime = 250;
  native.cachingMode = native::WriteAround;
  native.streamable = true;
  // A pair holds the value first and the attribute second; both are split at tabs, so "A\tB" comes
  // back as two values.
  native.properties = {{"pValue", {"A\tB", "x\ty"}}, {"Unit", {"dB", ""}}};
  const auto node = std::make_shared<Node>(nullptr, &native);

  EXPECT_EQ("Gain", node->Name());
  // The prefix comes from the namespace set above; a node left at the default would be Cust::Gain.
  EXPECT_EQ("Std::Gain", node->QualifiedName());
  EXPECT_EQ("Gain (dB)", node->DisplayName());
  EXPECT_EQ("tip", node->ToolTip());
  EXPECT_EQ("desc", node->Description());
  EXPECT_EQ("9001", node->EventID());
  EXPECT_EQ(250, node->PollingTime());
  EXPECT_EQ(NameSpace::Standard, node->NameSpace());
  EXPECT_EQ(CachingMode::WriteAround, node->CachingMode());
  EXPECT_TRUE(node->IsStreamable());
  EXPECT_TRUE(node->IsCachable());
  EXPECT_FALSE(node->IsRegister());
  const auto properties = node->Properties();
  ASSERT_EQ(2u, properties.size());
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), properties.at("pValue").Values());
  EXPECT_EQ((std::vector<std::string>{"x", "y"}), properties.at("pValue").Attributes());

  node->ImposeAccessMode(AccessMode::RO);
  // The recording node logs the code it was given in the length field: RO arrives as 3.
  EXPECT_EQ(3, native.Last("ImposeAccessMode")->length);
  // 12 is no access mode, so the conversion's fallback 0 is what gets imposed.
  node->ImposeAccessMode(static_cast<AccessMode>(12));
  EXPECT_EQ(0, native.Last("ImposeAccessMode")->length);
  node->ImposeVisibility(Visibility::Guru);
  EXPECT_EQ(2, native.Last("ImposeVisibility")->length);
  node->Invalidate();
  EXPECT_EQ(1, native.Count("InvalidateNode"));
}

TEST_F(NodeBase, RelationsYieldTheMapsCachedWrappers) {
  auto& gain = nativeMap.Add<rec::RecordingInteger>("Gain");
  auto& raw = nativeMap.Add<rec::RecordingInteger>("GainRaw");
  auto& selector = nativeMap.Add<rec::RecordingInteger>("GainSelector");
  // The relations are set on the native nodes as plain pointers; the wrapper has to translate them
  // into wrappers of the map.
  gain.children = {&raw};
  gain.alias = &raw;
  selector.selector = true;
  selector.selected = {&gain, &raw};
  gain.selecting = {&selector};
  Bind();

  const auto wrapper = map->GetNode<Integer>("Gain");
  const auto children = wrapper->Children();
  ASSERT_EQ(1u, children.size());
  // Compared by identity: a relation must give the cached wrapper, not a second one for the same
  // node.
  EXPECT_EQ((*map)["GainRaw"], children[0]);
  // Children asks the native node for the reading children, which is again logged as a length.
  EXPECT_EQ(static_cast<int64_t>(native::ctReadingChildren), gain.Last("GetChildren")->length);
  EXPECT_EQ((*map)["GainRaw"], wrapper->Alias());
  // A node without an alias gives null, not an error.
  EXPECT_EQ(nullptr, map->GetNode<Integer>("GainRaw")->Alias());

  const auto selected = map->GetNode<Integer>("GainSelector")->SelectedFeatures();
  ASSERT_EQ(2u, selected.size());
  // The list holds another interface than the map does, so the cast is needed before the two can
  // be compared.
  EXPECT_EQ(std::dynamic_pointer_cast<INode>(selected[0]), (*map)["Gain"]);
  EXPECT_EQ(std::dynamic_pointer_cast<INode>(selected[1]), (*map)["GainRaw"]);
  EXPECT_TRUE(map->GetNode<Integer>("GainSelector")->IsSelector());
  ASSERT_EQ(1u, wrapper->SelectingFeatures().size());
  EXPECT_EQ(std::dynamic_pointer_cast<INode>(wrapper->SelectingFeatures()[0]), (*map)["GainSelector"]);
  // Gain selects nothing, which gives an empty list.
  EXPECT_TRUE(wrapper->SelectedFeatures().empty());
  EXPECT_EQ(map, wrapper->NodeMap());
}

TEST_F(NodeBase, AFeatureThatIsNoValueIsACastError) {
  auto& selector = nativeMap.Add<rec::RecordingInteger>("PortSelector");
  auto& port = nativeMap.Add<rec::RecordingPortNode>("Port");
  auto& gain = nativeMap.Add<rec::RecordingInteger>("Gain");
  // Gain alone would be a valid entry, but a port has no value interface. One such entry fails the
  // whole call; no shortened list is returned.
  selector.selected = {&gain, &port};
  Bind();
  EXPECT_THROW(map->GetNode<Integer>("PortSelector")->SelectedFeatures(), Runtime::InvalidCastException);
  // Set after Bind and still seen, because relations are read from the native node when asked for.
  gain.selecting = {&port};
  EXPECT_THROW(map->GetNode<Integer>("Gain")->SelectingFeatures(), Runtime::InvalidCastException);
}

TEST_F(NodeBase, GuardedMembersTranslateWhatTheNativeNodeRaises) {
  auto& native = nativeMap.Add<rec::RecordingNode>("Plain");
  const auto node = std::make_shared<Node>(nullptr, &native);
  native.fault = rec::Fault::Native;
  native.faultCode = Kestravon::KESTRAVON_ERR_TIMEOUT;
  const KestravonException nativeFailure = RaisedBy<KestravonException>([&] { node->Description(); });
  EXPECT_EQ(Error::KESTRAVON_ERR_TIMEOUT, nativeFailure.ErrorCode());
  // The numeric native code is kept beside the translated one, in the exception's data.
  EXPECT_EQ(-1011, std::get<int32_t>(nativeFailure.Data().Get("Native.Error")));

  // A standard exception has no code of its own, so it gets the general one and keeps its text.
  native.fault = rec::Fault::Standard;
  const KestravonException standard = RaisedBy<KestravonException>([&] { node->Visibility(); });
  EXPECT_EQ("recorded failure", standard.Message());
  EXPECT_EQ(Error::KESTRAVON_ERR_ERROR, standard.ErrorCode());

  // Where there is no exception object to take a text from, a fixed one is used.
  native.fault = rec::Fault::Other;
  EXPECT_EQ("Unknown error in native code", RaisedBy<KestravonException>([&] { node->Invalidate(); }).Message());

  // The access mode is not guarded: the native exception reaches the caller.
  native.fault = rec::Fault::Native;
  EXPECT_EQ(Kestravon::KESTRAVON_ERR_TIMEOUT, RaisedBy<Kestravon::Exception>([&] { node->AccessMode(); }).GetError());
}

// Every checked member of a node, by name.
const std::vector<std::pair<const char*, std::function<void(Node&)>>>& CheckedMembers() {
  // Takes a Node reference, so the same table serves wrappers of derived classes. A new checked
  // member of Node needs a row here, or ExpectDead will not cover it.
  static const std::vector<std::pair<const char*, std::function<void(Node&)>>> members = {
      {"AccessMode", [](Node& n) { n.AccessMode(); }},
      {"DisplayName", [](Node& n) { n.DisplayName(); }},
      {"Name", [](Node& n) { n.Name(); }},
      {"NameSpace", [](Node& n) { n.NameSpace(); }},
      {"ToolTip", [](Node& n) { n.ToolTip(); }},
      {"Description", [](Node& n) { n.Description(); }},
      {"QualifiedName", [](Node& n) { n.QualifiedName(); }},
      {"Visibility", [](Node& n) { n.Visibility(); }},
      {"IsStreamable", [](Node& n) { n.IsStreamable(); }},
      {"IsCachable", [](Node& n) { n.IsCachable(); }},
      {"CachingMode", [](Node& n) { n.CachingMode(); }},
      {"PollingTime", [](Node& n) { n.PollingTime(); }},
      {"EventID", [](Node& n) { n.EventID(); }},
      {"Invalidate", [](Node& n) { n.Invalidate(); }},
      {"ImposeAccessMode", [](Node& n) { n.ImposeAccessMode(AccessMode::RO); }},
      {"ImposeVisibility", [](Node& n) { n.ImposeVisibility(Visibility::Guru); }},
      {"Children", [](Node& n) { n.Children(); }},
      {"Alias", [](Node& n) { n.Alias(); }},
      {"NodeMap", [](Node& n) { n.NodeMap(); }},
      {"Properties", [](Node& n) { n.Properties(); }},
      {"IsAvailable", [](Node& n) { n.IsAvailable(); }},
      {"IsImplemented", [](Node& n) { n.IsImplemented(); }},
      {"IsReadable", [](Node& n) { n.IsReadable(); }},
      {"IsRegister", [](Node& n) { n.IsRegister(); }},
      {"IsWritable", [](Node& n) { n.IsWritable(); }},
      {"IsVisible", [](Node& n) { n.IsVisible(Visibility::Guru); }},
      {"IsSelector", [](Node& n) { n.IsSelector(); }},
      {"SelectedFeatures", [](Node& n) { n.SelectedFeatures(); }},
      {"SelectingFeatures", [](Node& n) { n.SelectingFeatures(); }},
      {"Handle", [](Node& n) { n.Handle(); }},
  };
  return members;
}

// Expects a wrapper that was usable once. The row's name is added to a failure, because the
// expected text is the same for all of them.
void ExpectDead(Node& node) {
  for (const auto& [name, member] : CheckedMembers()) {
    EXPECT_EQ("Node has been disposed", MessageOf<Runtime::InvalidOperationException>([&] { member(node); })) << name;
  }
  // These need no live node.
  node.VerifyRead(true);
  // VerifyRead is false on a fresh wrapper, so true proves that the setter above took effect on a
  // dead one.
  EXPECT_TRUE(node.VerifyRead());
  EXPECT_TRUE(node.VerifyWrite());
}

TEST_F(NodeBase, ADisposedWrapperFailsEveryCheckedMember) {
  auto& native = nativeMap.Add<rec::RecordingInteger>("Gain");
  // There is no map here, so the failures can come only from the wrapper's own disposal.
  const auto node = std::make_shared<Integer>(nullptr, &native);
  node->Dispose();
  node->Dispose();
  EXPECT_TRUE(node->Disposed());
  ExpectDead(*node);
  // Value belongs to Integer and is not in the table, so it is checked separately.
  EXPECT_EQ("Node has been disposed", MessageOf<Runtime::InvalidOperationException>([&] { node->Value(); }));
}

TEST_F(NodeBase, AWrapperOutsideTheTableDiesWithItsMap) {
  auto& native = nativeMap.Add<rec::RecordingInteger>("Gain");
  Bind();
  // Built by hand for a node that the map has already wrapped. The map's table does not know this
  // second wrapper and cannot dispose it.
  const auto outside = std::make_shared<Integer>(map, &native);
  EXPECT_EQ("Gain", outside->Name());
  map->Dispose();
  // The flag stays false and yet the checked members fail: the check asks the map as well as the
  // wrapper itself.
  EXPECT_FALSE(outside->Disposed());
  ExpectDead(*outside);

  // A map that is gone counts as disposed, too.
  auto other = std::make_shared<KestravonNET::GenApi::NodeMap>();
  other->Handle(static_cast<native::INodeMap*>(&nativeMap));
  // The wrapper does not keep its map alive; if it did, the reset below would leave the map, and
  // with it the wrapper, working.
  const auto orphan = std::make_shared<Integer>(other, &native);
  other.reset();
  ExpectDead(*orphan);
}

}  // namespace
}  // namespace KestravonTest
