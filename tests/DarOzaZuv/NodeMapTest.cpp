/*
 * Checks the node map wrapper over its whole life: binding to a native map fills a table of
 * wrappers keyed by qualified name, lookups return those cached wrappers, and rebinding, disposal
 * or a failed load decides what becomes of them. Most tests add nodes to the recording native map
 * first and call Bind afterwards, because the table is filled once, inside the handle setter.
 * Lookups may consult the native map as well as the table, and several tests pin what happens when
 * the two disagree. The recording map's logs and injected faults show which calls got through and
 * how failures come back.
 */
#include <KestravonNET/Runtime/Exceptions.h>

#include <cstring>
#include <functional>
#include <utility>

#include "NodeFixture.h"
#include "XmlFixture.h"

namespace KestravonTest {
namespace {

// Compared in full. A disposed map gives this text too, as long as no new handle has been written.
constexpr const char* kUnbound = "NodeMap is not initialized. Use Loadxxx method or assign valid INodeMap Handle!";

class NodeMaps : public BoundMap {};

TEST_F(NodeMaps, ANewMapIsUnbound) {
  EXPECT_EQ(nullptr, map->Handle());
  // These three queries answer without a native map, unlike the operations in the table below.
  EXPECT_TRUE(map->IsReadOnly());
  EXPECT_FALSE(map->Disposed());
  const std::vector<std::function<void()>> checked = {
      [&] { map->Count(); }, [&] { (*map)["Gain"]; },   [&] { map->InvalidateNodes(); },
      [&] { map->Poll(1); }, [&] { map->ModelName(); }, [&] { map->GetNode<IInteger>("Gain"); },
      [&] { map->begin(); },
  };
  for (const auto& act : checked) EXPECT_EQ(kUnbound, MessageOf<Runtime::InvalidOperationException>(act));
}

TEST_F(NodeMaps, TheFactoryChoosesOneWrapperPerNodeInAFixedOrder) {
  nativeMap.Add<rec::RecordingIntReg>("IntReg");
  nativeMap.Add<rec::RecordingInteger>("Int");
  nativeMap.Add<rec::RecordingStringReg>("StrReg");
  nativeMap.Add<rec::RecordingString>("Str");
  auto& enumeration = nativeMap.Add<rec::RecordingEnumeration>("Enum");
  // The entry becomes a node of its own, named EnumEntry_Enum_A, and gets its own wrapper.
  nativeMap.AddEntry(enumeration, "A", 1);
  nativeMap.Add<rec::RecordingBoolean>("Bool");
  nativeMap.Add<rec::RecordingCategory>("Cat");
  nativeMap.Add<rec::RecordingFloatReg>("FloatReg");
  nativeMap.Add<rec::RecordingFloat>("Float");
  nativeMap.Add<rec::RecordingCommand>("Cmd");
  nativeMap.Add<rec::RecordingPortNode>("Port");
  nativeMap.Add<rec::RecordingRegister>("Reg");
  nativeMap.Add<rec::RecordingNode>("Plain");
  Bind();

  // One row for each node that must be wrapped. Thirteen nodes are added by Add and one by
  // AddEntry, which makes 14; without Plain the table holds 13.
  const WrapperKind cases[] = {
      {"IntReg", IsA<IntReg>()},  {"Int", IsA<Integer>()},      {"StrReg", IsA<StringReg>()},
      {"Str", IsA<StringNode>()}, {"Enum", IsA<Enumeration>()}, {"EnumEntry_Enum_A", IsA<EnumEntry>()},
      {"Bool", IsA<BoolNode>()},  {"Cat", IsA<Category>()},     {"FloatReg", IsA<FloatReg>()},
      {"Float", IsA<Float>()},    {"Cmd", IsA<Command>()},      {"Port", IsA<PortNode>()},
      {"Reg", IsA<Register>()},
  };
  for (const WrapperKind& c : cases) {
    SCOPED_TRACE(c.name);
    const auto node = (*map)[c.name];
    ASSERT_NE(nullptr, node);
    EXPECT_TRUE(c.is(node));
  }
  // No wrapper for a node of no known kind: the table skips it and the
  // lookup of a node the native map has reaches the table's own error.
  EXPECT_EQ(13, map->Count());
  EXPECT_FALSE(map->ContainsKey("Cust::Plain"));
  EXPECT_THROW((*map)["Plain"], Runtime::KeyNotFoundException);
  // A register-backed integer is an IntReg and never also an Integer.
  EXPECT_EQ(nullptr, std::dynamic_pointer_cast<Integer>((*map)["IntReg"]));
}

TEST_F(NodeMaps, ANodeThatCannotBeWrappedIsSkippedWithATraceLine) {
  nativeMap.Add<rec::RecordingInteger>("Good");
  auto& bad = nativeMap.Add<rec::RecordingInteger>("Bad");
  bad.fault = rec::Fault::Standard;                                       // its representation cannot be read
  nativeMap.Add<rec::RecordingInteger>("Odd").fault = rec::Fault::Other;  // raises no exception type
  nativeMap.Add<rec::RecordingFloat>("Later");
  // Only Bind runs under the capture, since the fill is what writes the trace lines.
  testing::internal::CaptureStderr();
  Bind();
  const std::string trace = testing::internal::GetCapturedStderr();
  // Bad yields the text of its standard exception, and Odd, which raises no exception type, yields
  // the fixed text. The lines follow the order of the nodes.
  EXPECT_EQ("recorded failure\nUnknown error in native code\n", trace);
  // Later comes after both failures and is still listed, so one bad node does not end the fill.
  EXPECT_EQ((std::vector<std::string>{"Cust::Good", "Cust::Later"}), map->Keys());
}

TEST_F(NodeMaps, TwoNodesOfOneQualifiedNameFailTheFill) {
  // Both nodes have the default namespace, so both would get the key Cust::Gain.
  nativeMap.Add<rec::RecordingInteger>("Gain");
  nativeMap.Add<rec::RecordingFloat>("Gain");
  // Unlike a node that cannot be wrapped, a duplicate key is not skipped: the exception leaves the
  // handle setter.
  EXPECT_THROW(Bind(), Runtime::DuplicateKeyException);
  // Bound, with no half-filled table.
  EXPECT_EQ(static_cast<NativeHandle>(static_cast<native::INodeMap*>(&nativeMap)), map->Handle());
  EXPECT_EQ(0, map->Count());
}

TEST_F(NodeMaps, LookupsReturnTheCachedWrapper) {
  auto& gain = nativeMap.Add<rec::RecordingInteger>("Gain");
  // The other namespace changes the key to Std::Exposure.
  nativeMap.Add<rec::RecordingFloat>("Exposure").nameSpace = native::Standard;
  Bind();
  const auto byName = (*map)["Gain"];
  ASSERT_NE(nullptr, byName);
  EXPECT_EQ(byName, (*map)["Cust::Gain"]);
  // GetNode casts the cached wrapper and creates no new one, so the identity holds for an
  // interface and for a base class.
  EXPECT_EQ(byName, map->GetNode<IInteger>("Gain"));
  EXPECT_EQ(byName, map->GetNode<Node>("Gain"));
  // ContainsKey and TryGetValue compare with the table's keys as they stand. Only the index
  // operator and GetNode also accept a plain name.
  EXPECT_FALSE(map->ContainsKey("Gain"));
  EXPECT_TRUE(map->ContainsKey("Cust::Gain"));
  std::shared_ptr<INode> found;
  EXPECT_FALSE(map->TryGetValue("Gain", found));
  EXPECT_TRUE(map->TryGetValue("Cust::Gain", found));
  EXPECT_EQ(byName, found);
  EXPECT_TRUE(map->Contains({"Cust::Gain", byName}));
  // The key matches but the wrapper does not: a pair is contained only if both halves agree.
  EXPECT_FALSE(map->Contains({"Cust::Gain", (*map)["Exposure"]}));

  // A name that neither the table nor the native map knows gives null, not an exception.
  EXPECT_EQ(nullptr, (*map)["Missing"]);
  EXPECT_EQ(nullptr, map->GetNode<IInteger>("Missing"));
  // The node exists but is of another kind. That raises, so null keeps the single meaning of "no
  // such node".
  EXPECT_THROW(map->GetNode<IFloat>("Gain"), Runtime::InvalidCastException);

  // Enumeration lists each pair once, in table order.
  std::vector<NodePair> pairs;
  for (const NodePair& pair : *map) pairs.push_back(pair);
  ASSERT_EQ(2u, pairs.size());
  EXPECT_EQ("Cust::Gain", pairs[0].first);
  EXPECT_EQ(byName, pairs[0].second);
  EXPECT_EQ("Std::Exposure", pairs[1].first);
  EXPECT_EQ(map->Values(), (std::vector<std::shared_ptr<INode>>{pairs[0].second, pairs[1].second}));
  // Three slots with two pairs written from index 1 fill slots 1 and 2. From index 2 the pairs
  // would need four slots, so the copy is refused.
  std::vector<NodePair> copy(3);
  map->CopyTo(copy, 1);
  EXPECT_EQ(pairs[1], copy[2]);
  EXPECT_THROW(map->CopyTo(copy, 2), Runtime::ArgumentException);
  (void)gain;
}

// A plain name that two namespaces share is the native map's to resolve;
// each qualified name finds its own.
TEST_F(NodeMaps, APlainNameOfTwoNamespacesGoesToTheNativeMap) {
  nativeMap.Add<rec::RecordingInteger>("Gain");
  nativeMap.Add<rec::RecordingFloat>("Gain").nameSpace = native::Standard;
  Bind();
  const auto custom = (*map)["Cust::Gain"];
  const auto standard = (*map)["Std::Gain"];
  ASSERT_TRUE(custom && standard);
  EXPECT_NE(custom, standard);
  // Cust::Gain was added first, so the native map returns it for the plain name.
  EXPECT_EQ(custom, (*map)["Gain"]) << "the native map's first node of that name";
}

// Names outside ASCII are held in the code page natively and in UTF-8 in the
// table; the lookup converts in both directions and still finds the wrapper.
TEST_F(NodeMaps, LookupsConvertNamesOutsideAscii) {
  // The literal is split because a hex escape takes all hex digits that follow: "\xDF" directly
  // before "e" would be read as one longer escape.
  nativeMap.Add<rec::RecordingInteger>(
      "Gr\xF6\xDF"
      "e");
  nativeMap.Add<rec::RecordingFloat>("Gain");
  Bind();
  // The literals here are UTF-8, the form of the table's keys, while the node above was named with
  // single code-page bytes.
  ASSERT_TRUE(map->ContainsKey("Cust::Größe"));
  const auto wrapper = (*map)["Größe"];
  ASSERT_NE(nullptr, wrapper);
  EXPECT_EQ(wrapper, (*map)["Cust::Größe"]);
  std::shared_ptr<INode> listed;
  ASSERT_TRUE(map->TryGetValue("Cust::Größe", listed));
  EXPECT_EQ(listed, wrapper);
  // Rules out a lookup that hands back the same wrapper for whatever name it is given.
  EXPECT_NE(wrapper, (*map)["Gain"]);
  // The very bytes of the native name find nothing when passed to the wrapper.
  EXPECT_EQ(nullptr, (*map)["Gr\xF6\xDF"
                            "e"])
      << "code-page bytes are not UTF-8 text";
}

// A native map that calls back into the wrapper from its lookup.
class CallingBackMap : public rec::RecordingNodeMap {
 public:
  // The callback is taken out before it runs. The lookup nested inside it reaches this method
  // again, finds it empty and does not recurse.
  native::INode* GetNode(const Kestravon::GenICam::gcstring& Name) const override {
    if (during) std::exchange(during, nullptr)();
    return RecordingNodeMap::GetNode(Name);
  }
  // Mutable because the const GetNode has to clear it.
  mutable std::function<void()> during;
};

// The outer lookup of Cust::Gain enters the native map, which runs the inner lookup to its end
// before it goes on with its own name. If the two shared a buffer for the converted name, the
// longer inner name would overwrite the outer one.
TEST(NodeMapLookup, ALookupNestedInAnotherKeepsEachName) {
  CallingBackMap nativeMap;
  nativeMap.Add<rec::RecordingInteger>("Gain");
  nativeMap.Add<rec::RecordingFloat>("ExposureTimeOfTheSecondLookup");
  auto map = std::make_shared<NodeMap>();
  map->Handle(static_cast<native::INodeMap*>(&nativeMap));
  std::shared_ptr<INode> inner;
  // Qualified names go to the native map; plain ones are found in the table.
  nativeMap.during = [&] { inner = (*map)["Cust::ExposureTimeOfTheSecondLookup"]; };
  const std::shared_ptr<INode> outer = (*map)["Cust::Gain"];
  // Values follow the order in which the nodes were added: Gain first, the other second.
  EXPECT_EQ(map->Values()[0], outer);
  EXPECT_EQ(map->Values()[1], inner);
}

TEST_F(NodeMaps, ANodeTheNativeMapGainedAfterTheFillIsNotInTheTable) {
  nativeMap.Add<rec::RecordingInteger>("Gain");
  Bind();
  nativeMap.Add<rec::RecordingInteger>("Late");
  // The native map knows Late but the table does not. That is an error, in contrast to the null
  // for a name unknown to both.
  EXPECT_THROW((*map)["Late"], Runtime::KeyNotFoundException);
  EXPECT_NE(nullptr, (*map)["Gain"]);
}

TEST_F(NodeMaps, TheDictionaryViewIsReadOnly) {
  nativeMap.Add<rec::RecordingInteger>("Gain");
  Bind();
  const auto node = (*map)["Gain"];
  // The refusal depends on the form of the call: operations by key speak of a dictionary, those
  // taking a pair, and Clear, of a collection.
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[&] { map->SetItem("Cust::Gain", node); }, "Dictionary is read-only."},
      {[&] { map->Add("X", node); }, "Dictionary is read-only."},
      {[&] { map->Remove("Cust::Gain"); }, "Dictionary is read-only."},
      {[&] {
         map->Add(NodePair{"X", node});
       },
       "Collection is read-only."},
      {[&] {
         map->Remove(NodePair{"Cust::Gain", node});
       },
       "Collection is read-only."},
      {[&] { map->Clear(); }, "Collection is read-only."},
  };
  for (const auto& [act, message] : cases) EXPECT_EQ(message, MessageOf<Runtime::NotSupportedException>(act));
  // None of the six refused calls has changed the table.
  EXPECT_EQ(1, map->Count());
  // Even an unbound map refuses with these messages.
  EXPECT_EQ("Collection is read-only.",
            MessageOf<Runtime::NotSupportedException>([] { KestravonNET::GenApi::NodeMap().Clear(); }));
}

TEST_F(NodeMaps, RebindingKeepsOrReplacesTheWrappers) {
  nativeMap.Add<rec::RecordingInteger>("Gain");
  rec::RecordingNodeMap second;
  second.Add<rec::RecordingInteger>("Gain");
  Bind();
  const auto first = (*map)["Gain"];
  // Writing the handle already in use keeps the table, so wrappers held by callers stay valid.
  Bind();
  EXPECT_EQ(first, (*map)["Gain"]);

  map->Handle(static_cast<native::INodeMap*>(&second));
  const auto replaced = (*map)["Gain"];
  EXPECT_NE(first, replaced);
  // Holding a reference does not keep an old wrapper usable: moving to another native map disposes
  // the wrappers of the former one.
  EXPECT_TRUE(std::dynamic_pointer_cast<Node>(first)->Disposed());
  EXPECT_EQ(static_cast<NativeHandle>(static_cast<native::INodeMap*>(&second)), map->Handle());

  // A native object, but no node map. The cast has to fail before anything is given up, so the
  // current binding and its wrappers survive.
  rec::RecordingPort notAMap;
  EXPECT_EQ("The given handle is not a valid INodeMap object",
            MessageOf<Runtime::InvalidCastException>([&] { map->Handle(&notAMap); }));
  EXPECT_EQ(replaced, (*map)["Gain"]);
  // Null is accepted and unbinds the map. It also drops second, a local that is destroyed before
  // the fixture's map.
  map->Handle(nullptr);
  EXPECT_EQ(kUnbound, MessageOf<Runtime::InvalidOperationException>([&] { map->Count(); }));

  // Binding needs the map to be owned by a shared_ptr: its wrappers refer to it.
  KestravonNET::GenApi::NodeMap unowned;
  // The refusal comes before the handle is stored, so the map stays unbound.
  EXPECT_THROW(unowned.Handle(static_cast<native::INodeMap*>(&second)), Runtime::InvalidOperationException);
  EXPECT_EQ(nullptr, unowned.Handle());
}

TEST_F(NodeMaps, DisposalDisposesTheWrappersAndEndsTheMap) {
  nativeMap.Add<rec::RecordingInteger>("Gain");
  Bind();
  // Held across the disposal, to show that a wrapper in a caller's hands dies with the map.
  const auto node = std::dynamic_pointer_cast<Integer>((*map)["Gain"]);
  map->Dispose();
  map->Dispose();
  EXPECT_TRUE(map->Disposed());
  EXPECT_TRUE(node->Disposed());
  EXPECT_EQ("Node has been disposed", MessageOf<Runtime::InvalidOperationException>([&] { node->Value(); }));
  // Disposal clears the handle first, so the map reports itself unbound.
  EXPECT_EQ(kUnbound, MessageOf<Runtime::InvalidOperationException>([&] { map->Count(); }));
  EXPECT_EQ(nullptr, map->Handle());
  // A handle written afterwards binds, but the map stays disposed.
  Bind();
  // Now a handle is present and the other message appears, which shows the order of the checks:
  // unbound first, disposed second.
  EXPECT_EQ("NodeMap has been disposed", MessageOf<Runtime::InvalidOperationException>([&] { map->Count(); }));
}

TEST_F(NodeMaps, MapOperationsReachTheNativeMap) {
  nativeMap.Add<rec::RecordingInteger>("Gain");
  Bind();
  map->Poll(1234);
  EXPECT_EQ(std::vector<int64_t>{1234}, nativeMap.polls);
  map->InvalidateNodes();
  EXPECT_EQ(1, nativeMap.invalidations);
  const auto port = std::make_shared<MemoryPort>();
  // Without a name the port is connected as "Device".
  map->Connect(port);
  map->Connect(port, "Aux");
  ASSERT_EQ(2u, nativeMap.connections.size());
  EXPECT_EQ("Device", nativeMap.connections[0].second);
  EXPECT_EQ("Aux", nativeMap.connections[1].second);
  // The native map receives the port's own native object, not a copy.
  EXPECT_EQ(dynamic_cast<native::IPort*>(port->Handle()), nativeMap.connections[0].first);

  // Native failures keep their error code, and a standard exception becomes a KestravonException
  // with the same text.
  nativeMap.fault = rec::Fault::Native;
  nativeMap.faultCode = Kestravon::KESTRAVON_ERR_TIMEOUT;
  EXPECT_EQ(Error::KESTRAVON_ERR_TIMEOUT, RaisedBy<KestravonException>([&] { map->Poll(1); }).ErrorCode());
  nativeMap.fault = rec::Fault::Standard;
  EXPECT_EQ("recorded failure", RaisedBy<KestravonException>([&] { map->InvalidateNodes(); }).Message());
}

TEST_F(NodeMaps, ADisposedPortIsDisconnectedOnceByTheNextCheckedOperation) {
  nativeMap.Add<rec::RecordingInteger>("Gain");
  Bind();
  const auto kept = std::make_shared<MemoryPort>();
  const auto dropped = std::make_shared<MemoryPort>();
  map->Connect(kept, "Keep");
  map->Connect(dropped);
  // Forgets the two connections just made, so the counts below cover only what the checks do.
  nativeMap.connections.clear();
  // While both ports are alive, a checked operation neither reconnects nor invalidates anything.
  map->Count();
  EXPECT_TRUE(nativeMap.connections.empty());
  EXPECT_EQ(0, nativeMap.invalidations);

  dropped->Dispose();
  // This check notices the disposed port, connects null under its name "Device" and invalidates
  // the nodes once. Keep is left alone.
  map->Count();
  ASSERT_EQ(1u, nativeMap.connections.size());
  EXPECT_EQ(nullptr, nativeMap.connections[0].first);
  EXPECT_EQ("Device", nativeMap.connections[0].second);
  EXPECT_EQ(1, nativeMap.invalidations);
  // The dropped port has been forgotten, so later checks do not disconnect it again.
  map->Count();
  (*map)["Gain"];
  EXPECT_EQ(1u, nativeMap.connections.size());
  EXPECT_EQ(1, nativeMap.invalidations);
}

// Loading runs no check: a disposed map takes the new native map and its
// table, every node wrapped, and stays disposed.
TEST_F(NodeMaps, LoadingIntoADisposedMapReplacesItsHandleAndStaysDisposed) {
  const struct {
    const char* name;
    const char* xml;
  } cases[] = {
      {"ports and registers", kCameraXml},
      {"an integer only",
       R"(<RegisterDescription><Integer Name="Gain"><Value>1</Value></Integer></RegisterDescription>)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new map for each row, disposed before it has ever been bound.
    map = std::make_shared<KestravonNET::GenApi::NodeMap>();
    map->Dispose();
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(map->LoadXMLFromString(c.xml));
    // The fill writes a line for a node it skips, so no output means no skipped node.
    EXPECT_EQ("", testing::internal::GetCapturedStderr()) << "nodes skipped by the fill";
    EXPECT_NE(nullptr, map->Handle());
    EXPECT_TRUE(map->Disposed());
    // The loaded map has a handle, so the error is the disposed one and not kUnbound.
    for (const auto& act : std::vector<std::function<void()>>{[&] { map->Count(); }, [&] { (*map)["Gain"]; }}) {
      EXPECT_EQ("NodeMap has been disposed", MessageOf<Runtime::InvalidOperationException>(act));
    }
  }
}

TEST_F(NodeMaps, PortsConnectedThroughTheMapLeaveABoundNativeMapWithIt) {
  nativeMap.Add<rec::RecordingInteger>("Gain");
  Bind();
  map->Connect(std::make_shared<MemoryPort>(), "Aux");
  // Releases the wrapper while nativeMap lives on. A port still connected there would be a
  // dangling pointer.
  map.reset();
  // The port object is gone with the map: the native map no longer holds it.
  EXPECT_EQ(nullptr, nativeMap.PortNamed("Aux"));
}

TEST_F(NodeMaps, DeviceInformationNeedsTheEnginesMap) {
  nativeMap.Add<rec::RecordingInteger>("Gain");
  Bind();
  // The recording map offers nodes but no device information, and the failure carries the general
  // error code.
  const KestravonException e = RaisedBy<KestravonException>([&] { map->VendorName(); });
  EXPECT_EQ(Error::KESTRAVON_ERR_ERROR, e.ErrorCode());
  EXPECT_EQ("The node map has no device information", e.Message());
  EXPECT_THROW(map->GenApiVersion(), KestravonException);
}

TEST_F(NodeMaps, AFailedLoadLeavesTheMapAsItWas) {
  nativeMap.Add<rec::RecordingInteger>("Gain");
  Bind();
  const auto before = (*map)["Gain"];
  // The tag is cut off, so parsing fails. The old binding may be given up only after a load has
  // succeeded.
  EXPECT_THROW(map->LoadXMLFromString("<RegisterDescription"), KestravonException);
  EXPECT_EQ(static_cast<NativeHandle>(static_cast<native::INodeMap*>(&nativeMap)), map->Handle());
  EXPECT_EQ(before, (*map)["Gain"]);
  // The old wrapper must also still be usable, not merely still be listed.
  EXPECT_FALSE(std::dynamic_pointer_cast<Node>(before)->Disposed());
  // A file that cannot be opened leaves the map untouched in the same way.
  EXPECT_THROW(map->LoadXMLFromFile("/nonexistent/device.xml"), KestravonException);
  EXPECT_EQ(before, (*map)["Gain"]);
}

TEST(NodeMapVersion, PrintsItsThreeNumbers) {
  EXPECT_EQ("1.2.3", Version(1, 2, 3).ToString());
  Version v(3, 1, 0);
  // Parts are not checked for range; a negative number is printed as it is.
  v.SubMinor(-1);
  EXPECT_EQ("3.1.-1", v.ToString());
}

}  // namespace
}  // namespace KestravonTest
