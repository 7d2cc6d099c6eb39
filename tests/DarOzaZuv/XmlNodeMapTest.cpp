// The node layer over the engine: a description loaded from XML, served by an
// application port.

#include <KestravonNET/ManagedLogger.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "NodeFixture.h"
#include "StoredZip.h"
#include "XmlFixture.h"

namespace KestravonTest {
namespace {

// Loads GenICam descriptions into a node map and checks what callers see: wrapper lookup, values
// passing through a port, update events, errors, reloads and log records. Most tests start from
// this fixture, whose map holds kCameraXml and is connected to an in-memory port, so a write
// through a wrapper can be checked in the port's memory and the other way round. The loading tests
// build their own maps without a port. The logging tests bind a native map instead and listen
// through the process-wide logger.
class LoadedMap : public ::testing::Test {
 protected:
  // The load comes first because a load replaces the native map and drops the ports connected to
  // the old one. Connecting before it would leave every register read failing.
  void SetUp() override {
    map->LoadXMLFromString(kCameraXml);
    map->Connect(port);
  }

  // Looks the node up in the map's table and hands out the wrapper kept there. A missing name
  // gives null, and most callers here dereference the result at once, so they must use names that
  // kCameraXml defines.
  template <class W>
  std::shared_ptr<W> Get(const std::string& name) {
    return map->GetNode<W>(name);
  }

  // Both objects are made with the fixture, and GoogleTest builds a new fixture for each test, so
  // written values, subscriptions and disposed ports do not leak from one test to the next.
  std::shared_ptr<KestravonNET::GenApi::NodeMap> map = std::make_shared<KestravonNET::GenApi::NodeMap>();
  std::shared_ptr<MemoryPort> port = std::make_shared<MemoryPort>();
};

TEST_F(LoadedMap, EveryNodeGetsTheWrapperOfItsKind) {
  // Entries of an enumeration are nodes too. The entry On of Mode is listed under the joined name
  // EnumEntry_Mode_On.
  const WrapperKind cases[] = {
      {"Root", IsA<Category>()},
      {"Width", IsA<IntReg>()},
      {"Gain", IsA<Integer>()},
      {"Exposure", IsA<Float>()},
      {"Enable", IsA<BoolNode>()},
      {"Label", IsA<StringReg>()},
      {"Start", IsA<Command>()},
      {"Mode", IsA<Enumeration>()},
      {"Block", IsA<Register>()},
      {"Device", IsA<PortNode>()},
      {"EnumEntry_Mode_On", IsA<EnumEntry>()},
  };
  for (const WrapperKind& c : cases) {
    SCOPED_TRACE(c.name);
    const auto node = (*map)[c.name];
    // An assertion that ends the test is needed here, because the lines below use the node and
    // dereference it.
    ASSERT_NE(nullptr, node);
    EXPECT_TRUE(c.is(node));
    // Compares pointers, not contents: the short and the qualified name must lead to the same
    // wrapper object.
    EXPECT_EQ(node, (*map)[node->QualifiedName()]);
  }
  // An entry is found by its node name only.
  EXPECT_EQ(nullptr, (*map)["On"]);
  // Symbolic() gives the short name from the XML, which is not a key of the table.
  EXPECT_EQ("On", Get<EnumEntry>("EnumEntry_Mode_On")->Symbolic());
  // The table holds every node the engine lists.
  std::vector<std::string> keys = map->Keys();
  EXPECT_EQ(static_cast<size_t>(map->Count()), keys.size());
  EXPECT_TRUE(map->ContainsKey(Get<INode>("Width")->QualifiedName()));
}

TEST_F(LoadedMap, DeviceInformationComesFromTheDescription) {
  EXPECT_EQ("Model", map->ModelName());
  EXPECT_EQ("Vendor", map->VendorName());
  EXPECT_EQ("Tip", map->ToolTip());
  EXPECT_EQ("GEV", map->StandardNameSpace());
  EXPECT_EQ("1.1.0", map->SchemaVersion().ToString());
  EXPECT_EQ("2.3.4", map->DeviceVersion().ToString());
  EXPECT_EQ("11111111-2222-3333-4444-555555555555", map->ProductGuid());
  EXPECT_EQ("66666666-7777-8888-9999-000000000000", map->VersionGuid());
  const Version engine = map->GenApiVersion();
  // Only the sign is checked, so the test does not depend on which GenApi version is linked.
  EXPECT_GE(engine.Major(), 0);
  (void)map->GenApiBuild();

  // The engine's unsigned 16-bit numbers are kept bit for bit.
  const auto wide = std::make_shared<KestravonNET::GenApi::NodeMap>();
  // No port is connected: the version numbers are attributes of the description and need no
  // register access.
  wide->LoadXMLFromString(R"(<?xml version="1.0"?>
<RegisterDescription ModelName="M" VendorName="V" StandardNameSpace="None"
  SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
  MajorVersion="65535" MinorVersion="32768" SubMinorVersion="7"
  xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Port Name="Device"/>
</RegisterDescription>
)");
  const Version device = wide->DeviceVersion();
  // 65535 is 0xFFFF, which reads as -1 in a signed 16-bit number, and 32768 is 0x8000, which reads
  // as -32768. The small 7 stays as it is.
  EXPECT_EQ(-1, device.Major());
  EXPECT_EQ(-32768, device.Minor());
  EXPECT_EQ("-1.-32768.7", device.ToString());
}

TEST_F(LoadedMap, ValuesTravelThroughTheApplicationPort) {
  // The value is put straight into the port's memory, so 640 can only come back if the wrapper
  // really reads the port.
  port->SetU32(0x10, 640);
  const auto width = Get<IntReg>("Width");
  EXPECT_EQ(640, width->Value());
  // Each recorded read is a pair of address and length, here the Address 0x10 and Length 4 of
  // Width.
  EXPECT_EQ((std::pair<int64_t, int64_t>{0x10, 4}), port->reads.back());
  *width = 800;
  // The assignment above goes through the dereferenced wrapper and so writes the node. Assigning
  // to the shared pointer itself would only replace the pointer.
  EXPECT_EQ(800u, port->U32(0x10));
  EXPECT_EQ("Image width", width->ToolTip());

  *Get<Enumeration>("Mode") = std::string("On");
  // Mode has no address of its own. Its pValue leads to ModeReg at 0x34, which receives 1, the
  // value of the entry On.
  EXPECT_EQ(1u, port->U32(0x34));
  EXPECT_EQ("On", Get<Enumeration>("Mode")->Value().String());
  // Off has the value 0 and On the value 1, so the pair of "Off" and 1 names two different entries
  // and is refused as a whole.
  EXPECT_EQ("Enum value entries are not consistent!",
            MessageOf<Runtime::ArgumentException>([&] { Get<Enumeration>("Mode")->Value(EnumValue("Off", 1)); }));

  *Get<BoolNode>("Enable") = true;
  // Enable writes through EnableReg at 0x14, and true is stored as 1.
  EXPECT_EQ(1u, port->U32(0x14));
  Get<StringReg>("Label")->Value("cam");
  EXPECT_EQ('c', port->memory[0x20]);
  Get<Command>("Start")->Execute();
  // Executing the command writes its CommandValue, 1, to StartReg at 0x30.
  EXPECT_EQ(1u, port->U32(0x30));

  Get<Register>("Block")->Write(std::vector<uint8_t>{1, 2, 3, 4});
  std::vector<uint8_t> block;
  Get<Register>("Block")->Read(block);
  // The vector starts empty, so Read must size it to the four bytes of the register as well as
  // fill it.
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), block);

  const auto flag = Get<Integer>("Flag");
  // Flag is a plain integer with the Boolean representation, so its text form is a truth value:
  // "true" is parsed to 1, and 1 is printed as "True" with a capital.
  flag->FromString("true");
  EXPECT_EQ(1, flag->Value());
  EXPECT_EQ("True", flag->ToString());
  EXPECT_EQ("us", Get<Float>("Exposure")->Unit());

  const auto features = Get<Category>("Root")->Features();
  // The size must hold before features[1] is used. Root lists Width, Mode and Exposure in that
  // order, so index 1 is Mode.
  ASSERT_EQ(3u, features.size());
  EXPECT_EQ((*map)["Mode"], std::dynamic_pointer_cast<INode>(features[1]));
}

TEST_F(LoadedMap, VerifyWriteDecidesWhetherTheRangeIsChecked) {
  const auto gain = Get<Integer>("Gain");
  // Gain runs from 0 to 10, so 11 is the first value past its maximum. The refused write must
  // leave the old 5 in place.
  const KestravonException refused = RaisedBy<KestravonException>([&] { gain->Value(11); });
  EXPECT_EQ(Error::GENICAM_ERR_OUT_OF_RANGE, refused.ErrorCode());
  EXPECT_EQ(5, gain->Value());
  // With verification off the same 11 is accepted and read back, although the node's maximum is
  // still 10.
  gain->VerifyWrite(false);
  gain->Value(11);
  EXPECT_EQ(11, gain->Value());
}

TEST_F(LoadedMap, UpdatedFiresOncePerWriteWithTheInsideLockKind) {
  const auto width = Get<IntReg>("Width");
  std::vector<std::shared_ptr<INode>> seen;
  // The handler is kept in a variable because the same one has to be passed to -= later. It
  // captures the vector by reference, so the vector must outlive the subscription.
  const NodeEventHandler handler = [&](std::shared_ptr<INode> n) { seen.push_back(n); };
  width->Updated() += handler;
  width->Value(1024);
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(std::static_pointer_cast<INode>(width), seen[0]);
  width->Updated() -= handler;
  width->Value(2048);
  // Still one entry: the write of 2048 happened after the handler was removed.
  EXPECT_EQ(1u, seen.size());

  // A subscriber's error reaches the writer through the engine unchanged.
  width->Updated() += [](std::shared_ptr<INode>) {
    throw KestravonException(Kestravon::Exception(1, "f", "g", "d", "t", "busy", Kestravon::KESTRAVON_ERR_BUSY));
  };
  const KestravonException e = RaisedBy<KestravonException>([&] { width->Value(4); });
  EXPECT_EQ(Error::KESTRAVON_ERR_BUSY, e.ErrorCode());
  // The error code survives the trip, while the Native entries name the place in the node layer
  // that passed the error on. File name and line are compared exactly, so a change to the position
  // reported there must be followed here. std::get also demands the stored type and throws if it
  // differs.
  EXPECT_EQ("DarOzaZuv\\NodeUpdatedHelper", std::get<std::string>(e.Data().Get("Native.FileName")));
  EXPECT_EQ(44, std::get<int32_t>(e.Data().Get("Native.LineNumber")));
}

TEST_F(LoadedMap, PortErrorsPassTheEngineUnchanged) {
  // The port runs this callable during an access, so the read of Width below meets an error thrown
  // by application code beneath the engine.
  port->fail = [] {
    throw KestravonException(Kestravon::Exception(1, "f", "g", "d", "t", "io", Kestravon::KESTRAVON_ERR_IO));
  };
  const KestravonException e = RaisedBy<KestravonException>([&] { Get<IntReg>("Width")->Value(); });
  EXPECT_EQ(Error::KESTRAVON_ERR_IO, e.ErrorCode());
  EXPECT_EQ("DarOzaZuv\\NativePort", std::get<std::string>(e.Data().Get("Native.FileName")));
  EXPECT_EQ(78, std::get<int32_t>(e.Data().Get("Native.LineNumber")));
}

TEST_F(LoadedMap, ADisposedPortIsSweptAndTheMapFailsInOrder) {
  port->SetU32(0x10, 7);
  port->Dispose();
  // The sweep disconnects it before the read: the engine has no port to use.
  const KestravonException e = RaisedBy<KestravonException>([&] { Get<IntReg>("Width")->Value(); });
  // The failure must be that of a map without a port, not that of a call on a disposed object, and
  // the empty read list shows that the port was never asked.
  EXPECT_NE(Error::KESTRAVON_ERR_INVALID_HANDLE, e.ErrorCode());
  EXPECT_TRUE(port->reads.empty());
  const auto fresh = std::make_shared<MemoryPort>();
  fresh->SetU32(0x10, 9);
  // The map stays usable: connecting another port is enough, without a new load. The 9 comes from
  // the new port, since the old one held 7.
  map->Connect(fresh);
  EXPECT_EQ(9, Get<IntReg>("Width")->Value());
}

TEST_F(LoadedMap, ReloadingReplacesTheOwnedMapAndItsWrappers) {
  const auto before = Get<IntReg>("Width");
  // Three kinds of wrapper are held across the reload: one from the table, one built outside it
  // from another wrapper, and the entries of an enumeration. All of them must notice that their
  // native nodes are gone.
  const auto outside = std::make_shared<IntReg>(std::static_pointer_cast<INode>(before));
  const auto entries = Get<Enumeration>("Mode")->Entries();
  // The process id keeps test runs that share the temporary folder from using the same file.
  const auto path = std::filesystem::temp_directory_path() / ("nodelayer_" + std::to_string(::getpid()) + ".xml");
  {
    // The inner scope closes the stream, so the whole text is on disk before the map loads it.
    std::ofstream file(path);
    file << kCameraXml;
  }
  // The old handle is only compared after the reload, never used, because its native map has been
  // destroyed by then.
  const NativeHandle oldHandle = map->Handle();
  map->LoadXMLFromFile(path.string());
  std::filesystem::remove(path);
  EXPECT_NE(oldHandle, map->Handle());
  EXPECT_TRUE(before->Disposed());
  // Wrappers outside the table pointed into the destroyed native map.
  EXPECT_EQ("Node has been disposed", MessageOf<Runtime::InvalidOperationException>([&] { outside->Value(); }));
  EXPECT_EQ("Node has been disposed",
            MessageOf<Runtime::InvalidOperationException>([&] { (*entries)[0]->Symbolic(); }));
  const auto after = Get<IntReg>("Width");
  EXPECT_NE(before, after);
  // The ports went with the old map.
  EXPECT_THROW(after->Value(), KestravonException);
  map->Connect(port);
  EXPECT_NO_THROW(after->Value());

  const auto kept = Get<IntReg>("Width");
  // The closing tag does not match the open element, so parsing fails. The failed load must not
  // touch the current map, and the same wrapper is found afterwards.
  EXPECT_THROW(map->LoadXMLFromString("<RegisterDescription><Integer Name=\"A\"></Broken>"), KestravonException);
  EXPECT_EQ(kept, Get<IntReg>("Width"));
}

// The fixture with one node that bends the schema (an empty Streamable
// keyword) at the line after the last node of the fixture.
std::string BentXml(uint32_t& line) {
  std::string xml = kCameraXml;
  const size_t end = xml.rfind("</RegisterDescription>");
  line = static_cast<uint32_t>(std::count(xml.begin(), xml.begin() + end, '\n')) + 1;
  xml.insert(end, "<Integer Name=\"Bent\"><Streamable/><Value>3</Value></Integer>\n");
  return xml;
}

TEST(XmlLoading, TolerantLoadsKeepTheDeviationsAndStrictLoadsRefuseThem) {
  uint32_t line = 0;
  const std::string bent = BentXml(line);
  const auto map = std::make_shared<KestravonNET::GenApi::NodeMap>();
  EXPECT_FALSE(map->StrictLoading());
  map->LoadXMLFromString(bent);
  // The list must have an entry before the first one is read below.
  ASSERT_EQ(1u, map->LoadDeviations().size());
  const LoadDeviation& deviation = map->LoadDeviations()[0];
  EXPECT_EQ("Bent", deviation.NodeName);
  EXPECT_EQ("Streamable", deviation.ElementName);
  EXPECT_EQ(line, deviation.Line);
  EXPECT_NE(std::string::npos, deviation.Message.find("Bent")) << deviation.Message;
  const auto loaded = map->GetNode<Integer>("Bent");
  ASSERT_NE(nullptr, loaded);

  // Strict: refused with every deviation listed; the loaded map stays as it was.
  map->StrictLoading(true);
  const auto error = RaisedBy<KestravonException>([&] { map->LoadXMLFromString(bent); });
  EXPECT_EQ(Error::GENICAM_ERR_PROPERTY, error.ErrorCode());
  // The refusal repeats the text that the tolerant load recorded for the same node.
  EXPECT_NE(std::string::npos, error.Message().find(deviation.Message)) << error.Message();
  // The single entry is still that of the earlier tolerant load, as the refused load adds nothing
  // to the list.
  EXPECT_EQ(1u, map->LoadDeviations().size());
  EXPECT_EQ(loaded, map->GetNode<Integer>("Bent"));
  // A clean description loads strictly and clears the list.
  map->LoadXMLFromString(kCameraXml);
  EXPECT_TRUE(map->LoadDeviations().empty());
  EXPECT_EQ(nullptr, (*map)["Bent"]);
}

TEST(XmlLoading, ZippedDescriptionsLoadFromFiles) {
  const auto folder = std::filesystem::temp_directory_path() / ("nodelayer_zip_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto zip = folder / "camera.zip";
  {
    // Binary mode keeps the archive's bytes as they are on platforms that translate line ends.
    std::ofstream file(zip, std::ios::binary);
    file << KestravonTest::StoredZip("camera.xml", kCameraXml);
  }
  // The zip loader and the file loader (which recognises the content) agree.
  for (const auto& load : std::vector<std::function<void(KestravonNET::GenApi::NodeMap&)>>{
           [&](KestravonNET::GenApi::NodeMap& m) { m.LoadXMLFromZIPFile(zip.string()); },
           [&](KestravonNET::GenApi::NodeMap& m) { m.LoadXMLFromFile(zip.string()); }}) {
    // Each loader gets a new map, so the second cannot pass on what the first one loaded.
    const auto map = std::make_shared<KestravonNET::GenApi::NodeMap>();
    load(*map);
    EXPECT_EQ("Model", map->ModelName());
    EXPECT_NE(nullptr, map->GetNode<IntReg>("Width"));
  }
  // A path that is no zip file fails with the engine's code and leaves the map unloaded.
  const auto map = std::make_shared<KestravonNET::GenApi::NodeMap>();
  // The path given is the folder itself, which exists but cannot be read as an archive.
  EXPECT_NE(Error::KESTRAVON_ERR_SUCCESS,
            RaisedBy<KestravonException>([&] { map->LoadXMLFromZIPFile(folder.string()); }).ErrorCode());
  EXPECT_EQ(nullptr, map->Handle());
  std::filesystem::remove_all(folder);
}

// Collects the object layer's log records.
class LogRecorder : public ManagedLoggingEvent {
 public:
  // Messages are kept only for the object layer's own logger, but levels for every record. The two
  // lists can therefore differ in length, and an index in one does not match the other.
  void OnLogEvent(std::shared_ptr<ManagedLoggingEventData> record) override {
    if (record->Logger() == "KestravonNET") lines.push_back(record->Message());
    levels.push_back(record->Level());
  }
  std::vector<std::string> lines;
  std::vector<ManagedLoggingLevel> levels;
};

class NodeLayerLog : public BoundMap {
 protected:
  // Registration happens before a test calls Bind(), so records written while the wrappers are
  // created are caught too. The logger is shared by the whole process, so TearDown must take the
  // recorder out again.
  void SetUp() override { ManagedLogger::Instance().RegisterLoggingEvent(recorder); }
  void TearDown() override { ManagedLogger::Instance().UnregisterLoggingEvent(recorder); }
  std::shared_ptr<LogRecorder> recorder = std::make_shared<LogRecorder>();
};

TEST_F(NodeLayerLog, FailedLookupsAndUnwrappedNodesAreLoggedAtDebugLevel) {
  nativeMap.Add<rec::RecordingNode>("Plain");
  nativeMap.Add<rec::RecordingInteger>("Gain");
  Bind();
  EXPECT_EQ(nullptr, (*map)["Missing"]);
  EXPECT_EQ(nullptr, map->GetNode<IInteger>("Other"));
  // The first message comes from Bind(), which finds no wrapper for the plain node. The other two
  // follow in the order of the lookups, one through the index operator and one through GetNode.
  EXPECT_EQ((std::vector<std::string>{"Node type 'Kestravon::Testing::RecordingNode' not implemented",
                                      "Node with given name not present: Missing",
                                      "Node with given name not present: Other"}),
            recorder->lines);
  for (ManagedLoggingLevel level : recorder->levels) EXPECT_EQ(ManagedLoggingLevel::LOG_LEVEL_DEBUG, level);
}

// A subscriber that looks a missing name up while it receives the record of another.
class LookingUpRecorder : public LogRecorder {
 public:
  void OnLogEvent(std::shared_ptr<ManagedLoggingEventData> record) override {
    // The outer record is stored before the nested lookup starts, so the lines stay in the order
    // outer, nested.
    LogRecorder::OnLogEvent(record);
    // The exchange empties the member before the lookup runs, so the nested lookup happens once at
    // most, and the temporary pointer keeps the map alive until it has finished.
    if (map && record->Message() == "Node with given name not present: Missing")
      (*std::exchange(map, nullptr))["Nested"];
  }
  std::shared_ptr<KestravonNET::GenApi::NodeMap> map;
};

TEST_F(NodeLayerLog, ALookupFromALogSubscriberKeepsBothRecordsWhole) {
  nativeMap.Add<rec::RecordingInteger>("Gain");
  Bind();
  auto looking = std::make_shared<LookingUpRecorder>();
  looking->map = map;
  ManagedLogger::Instance().RegisterLoggingEvent(looking);
  // This lookup sets off the nested one. The next finds the subscriber's map already cleared and
  // adds a single record.
  EXPECT_EQ(nullptr, (*map)["Missing"]);
  EXPECT_EQ(nullptr, (*map)["Again"]);
  ManagedLogger::Instance().UnregisterLoggingEvent(looking);
  const std::vector<std::string> expected = {"Node with given name not present: Missing",
                                             "Node with given name not present: Nested",
                                             "Node with given name not present: Again"};
  EXPECT_EQ(expected, looking->lines);
  // The recorder was registered in SetUp, ahead of the other subscriber, so it receives "Missing"
  // before that subscriber triggers "Nested".
  EXPECT_EQ(expected, recorder->lines) << "the subscriber registered first gets the outer record whole";
}

}  // namespace
}  // namespace KestravonTest
