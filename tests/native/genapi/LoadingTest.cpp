// Loading from strings, buffers, files and zip data; device information;
// names and lookup.

#include "GenApiFixture.h"

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace Kestravon::GenApi::Testing {
namespace {

// Builds device descriptions as text, loads them into node maps by each public route and checks
// the nodes, names and error codes that result. Most tests wrap a fragment of nodes with Describe,
// load it and look nodes up by name. The zip tests pass the same text through Zip first, so a map
// loaded from an archive can be compared with one loaded from plain text. A map takes one
// successful load, so tests that try several sources or bad inputs make a new map for each. The
// nodes below are the shared fragment, and the expected names, order and values in several tests
// depend on its exact text.
const char* const kNodes = R"(
<Category Name="Root" NameSpace="Standard"><pFeature>Width</pFeature><pFeature>Mode</pFeature></Category>
<Integer Name="Width" NameSpace="Standard"><DisplayName>Image width</DisplayName><ToolTip> Width tip</ToolTip><Description>Width text</Description><Visibility>Expert</Visibility><Value> 640 </Value></Integer>
<Enumeration Name="Mode"><EnumEntry Name="A"><Value>0</Value></EnumEntry><EnumEntry Name="B"><Value>1</Value></EnumEntry><Value>1</Value></Enumeration>
<Group Comment="outer"><Group Comment="inner"><Integer Name="Grouped"><Value>5</Value></Integer></Group></Group>
)";

// Zip data with one entry, stored or deflated.
std::string Zip(const std::string& name, const std::string& content, bool deflated) {
  std::string packed = content;
  if (deflated) {
    z_stream stream{};
    // Negative window bits make zlib write a raw deflate stream without its own header and
    // trailer, which is the form a zip entry holds.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound is large enough for the whole result, so the single deflate call with Z_FINISH can
    // complete. The string is cut to the bytes really written afterwards.
    packed.assign(deflateBound(&stream, content.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
  }
  // The checksum covers the unpacked content, so it is the same for a stored and a deflated entry.
  const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
  // Zip fields are little-endian, low byte first. For example, 0x04034b50 goes out as 50 4B 03 04,
  // which begins with the letters PK.
  auto u16 = [](std::string& s, uint32_t v) { s += char(v & 0xFF), s += char(v >> 8 & 0xFF); };
  auto u32 = [&](std::string& s, uint32_t v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
  // The zip format uses 8 for deflate and 0 for stored data. The number has to be the same in the
  // local header and the directory record.
  const uint32_t method = deflated ? 8 : 0;
  std::string zip;
  u32(zip, 0x04034b50), u16(zip, 20), u16(zip, 0), u16(zip, method), u16(zip, 0), u16(zip, 0);
  u32(zip, crc), u32(zip, uint32_t(packed.size())), u32(zip, uint32_t(content.size()));
  u16(zip, uint32_t(name.size())), u16(zip, 0);
  zip += name + packed;
  // Taken before the directory record is added, because the end record must give the offset where
  // the directory starts.
  const uint32_t directory = uint32_t(zip.size());
  // The directory record repeats the method, checksum and sizes of the local header. Its last
  // field is the offset of that header, which is 0 because the entry is the first thing in the
  // archive.
  u32(zip, 0x02014b50), u16(zip, 20), u16(zip, 20), u16(zip, 0), u16(zip, method), u16(zip, 0), u16(zip, 0);
  u32(zip, crc), u32(zip, uint32_t(packed.size())), u32(zip, uint32_t(content.size()));
  u16(zip, uint32_t(name.size())), u16(zip, 0), u16(zip, 0), u16(zip, 0), u16(zip, 0), u32(zip, 0), u32(zip, 0);
  zip += name;
  // Must be computed before the end record is appended, or that record's bytes would count as part
  // of the directory.
  const uint32_t directorySize = uint32_t(zip.size()) - directory;
  u32(zip, 0x06054b50), u16(zip, 0), u16(zip, 0), u16(zip, 1), u16(zip, 1);
  u32(zip, directorySize), u32(zip, directory), u16(zip, 0);
  return zip;
}

// Checks one node value and one property of the root element, enough to show that the whole text
// arrived. The fragment writes the value as " 640 ", so this also covers white space around a
// number.
void ExpectLoaded(NodeMap& map) {
  auto* width = dynamic_cast<IInteger*>(map.GetNode("Width"));
  // The cast gives null both for a missing node and for one of another kind. A failure here leaves
  // only this helper, so the caller goes on to its next source and its clean-up.
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(width->GetValue(), 640);
  EXPECT_EQ(map.GetModelName().str(), "Model");
}

TEST(Loading, EverySourceGivesTheSameMap) {
  const std::string xml = Describe(kNodes);
  const std::string stored = Zip("device.xml", xml, false), deflated = Zip("device.xml", xml, true);
  // The process id keeps test processes that run at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("genapi_loading_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string xmlPath = (dir / "device.xml").string(), zipPath = (dir / "device.zip").string();
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // loader opens it. Binary mode keeps the bytes exactly as they are, which the zip file needs.
  std::ofstream(xmlPath, std::ios::binary) << xml;
  std::ofstream(zipPath, std::ios::binary) << deflated;

  // Each entry pairs a label with one way to load. The buffer and file loaders are also given zip
  // data, so they have to recognise it themselves. The lambdas hold references to the local
  // strings and must not outlive this test.
  struct Source {
    const char* label;
    std::function<void(NodeMap&)> load;
  } sources[] = {
      {"string", [&](NodeMap& m) { m.LoadXMLFromString(xml); }},
      {"buffer", [&](NodeMap& m) { m.LoadXMLFromBuffer(xml.data(), xml.size()); }},
      {"zipped buffer", [&](NodeMap& m) { m.LoadXMLFromBuffer(deflated.data(), deflated.size()); }},
      {"stored zip data", [&](NodeMap& m) { m.LoadXMLFromZIPData(stored.data(), stored.size()); }},
      {"deflated zip data", [&](NodeMap& m) { m.LoadXMLFromZIPData(deflated.data(), deflated.size()); }},
      {"file", [&](NodeMap& m) { m.LoadXMLFromFile(xmlPath); }},
      {"zipped file", [&](NodeMap& m) { m.LoadXMLFromFile(zipPath); }},
      {"zip file", [&](NodeMap& m) { m.LoadXMLFromZIPFile(zipPath); }},
  };
  for (const Source& source : sources) {
    SCOPED_TRACE(source.label);
    NodeMap map;
    source.load(map);
    ExpectLoaded(map);
  }
  std::filesystem::remove_all(dir);
}

// Each case spoils one thing in a good archive and expects the same error code and an empty map.
// The fields are patched only in the directory record, so the local header still holds the correct
// values and the loader must act on the directory.
TEST(Loading, DamagedZipDataIsRefused) {
  const std::string xml = Describe(kNodes);
  const std::string good = Zip("device.xml", xml, true);
  auto patched = [&](size_t at, char byte) {
    std::string zip = good;
    zip[at] = byte;
    return zip;
  };
  // Counts back from the end over the end record (22 bytes), the fixed part of the directory
  // record (46) and its name (10). Inside the record, the flags are at offset 8, the method at 10
  // and the checksum at 16. A change to the layout written by Zip must be followed here.
  const size_t directory = good.size() - 22 - 46 - std::string("device.xml").size();
  struct Case {
    const char* label;
    std::string zip;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"checksum", patched(directory + 16, char(good[directory + 16] ^ 0x55))},
      {"method", patched(directory + 10, 12)},
      {"encrypted", patched(directory + 8, 1)},
      {"no directory", std::string("PK\x03\x04", 4) + std::string(40, '\0')},
      {"damaged deflate data", patched(40 + 3, char(good[40 + 3] ^ 0xFF))},
  };
  for (const Case& c : cases) {
    NodeMap map;
    EXPECT_EQ(CodeOf([&] { map.LoadXMLFromZIPData(c.zip.data(), c.zip.size()); }), Code(GENICAM_ERR_INVALID_ARGUMENT))
        << c.label;
    EXPECT_EQ(map.GetNumNodes(), 0u) << c.label;
  }
}

// The map's own name comes from the constructor, while vendor, tool tip, name space, identifiers
// and versions come from the text that Describe puts around the nodes.
TEST(Loading, DeviceInformationComesFromTheRootElement) {
  NodeMap map("Cam");
  map.LoadXMLFromString(Describe(kNodes));
  EXPECT_EQ(map.GetDeviceName().str(), "Cam");
  EXPECT_EQ(map.GetVendorName().str(), "Vendor");
  EXPECT_EQ(map.GetToolTip().str(), "Tip");
  EXPECT_EQ(map.GetStandardNameSpace().str(), "GEV");
  EXPECT_EQ(map.GetProductGuid().str(), "11111111-2222-3333-4444-555555555555");
  EXPECT_EQ(map.GetVersionGuid().str(), "66666666-7777-8888-9999-000000000000");
  Version_t schema, device, engine;
  uint16_t build = 0;
  map.GetSchemaVersion(schema);
  map.GetDeviceVersion(device);
  map.GetGenApiVersion(engine, build);
  EXPECT_EQ((std::vector<int>{schema.Major, schema.Minor, schema.SubMinor}), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ((std::vector<int>{device.Major, device.Minor, device.SubMinor}), (std::vector<int>{2, 3, 4}));
  // The engine's own version is not pinned to a number; it is enough that these parts are not all
  // zero.
  EXPECT_GT(engine.Major + engine.Minor + build, 0);
}

TEST(Loading, SecondLoadIsALogicalErrorAndAFailedLoadLeavesTheMapLoadable) {
  NodeMap map;
  // The text ends inside its first tag, so parsing fails. The same map must then be empty and
  // still accept the good text below.
  EXPECT_EQ(CodeOf([&] { map.LoadXMLFromString("<RegisterDescription"); }), Code(GENICAM_ERR_PROPERTY));
  EXPECT_EQ(map.GetNumNodes(), 0u);
  map.LoadXMLFromString(Describe(kNodes));
  EXPECT_EQ(CodeOf([&] { map.LoadXMLFromString(Describe(kNodes)); }), Code(GENICAM_ERR_LOGICAL));
  // The refused second load must also leave the nodes of the first one as they were.
  ExpectLoaded(map);
}

TEST(Loading, OnlyRegularFilesAreReadAndOthersAreRunTimeErrors) {
  // A FIFO would block a reader until a writer came; directories and missing
  // paths fail for root too.
  const auto dir = std::filesystem::temp_directory_path() / ("genapi_fifo_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "device.xml").string();
  // The owner may read and write the FIFO, so permissions are not what stops the loaders. No
  // writer is ever started, and a loader that opened it in the ordinary blocking way would hang
  // the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string paths[] = {"/nonexistent/dir/device.xml", dir.string(), fifo};
  for (const std::string& path : paths) {
    // One map for each loader, so the result of one cannot affect the other.
    NodeMap map, zip;
    EXPECT_EQ(CodeOf([&] { map.LoadXMLFromFile(path); }), Code(GENICAM_ERR_RUN_TIME)) << path;
    EXPECT_EQ(CodeOf([&] { zip.LoadXMLFromZIPFile(path); }), Code(GENICAM_ERR_RUN_TIME)) << path;
    EXPECT_EQ(map.GetNumNodes(), 0u);
  }
  std::filesystem::remove_all(dir);
}

TEST(Loading, NonAsciiTextIsWindows1252) {
  NodeMap map;
  // UTF-8 bytes in the buffer, Windows-1252 in the string form.
  const std::string utf8 = Describe("<Integer Name=\"N\"><ToolTip>\xC2\xB5s</ToolTip><Value>1</Value></Integer>");
  map.LoadXMLFromBuffer(utf8.data(), utf8.size());
  EXPECT_EQ(map.GetNode("N")->GetToolTip().str(), "\xB5s");
  // Longer texts are checked eight bytes at a time: a character in a middle word or in the last few bytes.
  NodeMap longer;
  // Counted from the start of each text, the first character sits at bytes 8 and 9 of 26, inside
  // the second group of eight. The other sits at bytes 20 and 21 of 22, after the last full group.
  const std::string texts = Describe(
      "<Integer Name=\"N\"><ToolTip>time in \xC2\xB5s, at most 10 ms</ToolTip>"
      "<Description>sixteen bytes, then \xC2\xB0</Description><Value>1</Value></Integer>");
  longer.LoadXMLFromBuffer(texts.data(), texts.size());
  EXPECT_EQ(longer.GetNode("N")->GetToolTip().str(), "time in \xB5s, at most 10 ms");
  EXPECT_EQ(longer.GetNode("N")->GetDescription().str(), "sixteen bytes, then \xB0");
  NodeMap fromString;
  // The string loader gets a lone B5 byte, which is not valid UTF-8, and must keep it as
  // Windows-1252.
  fromString.LoadXMLFromString(Describe("<Integer Name=\"N\"><ToolTip>\xB5s</ToolTip><Value>1</Value></Integer>"));
  EXPECT_EQ(fromString.GetNode("N")->GetToolTip().str(), "\xB5s");
}

// An unknown child leaves its node usable, an unknown node kind leaves no node at all, and
// SmartFeature leaves a node that reports itself as not implemented. References to such a
// placeholder still resolve, as UsesS shows.
TEST(Loading, UnknownElementsAndKindsAreSkippedAndRareKindsArePlaceholders) {
  NodeMap map;
  map.LoadXMLFromString(
      Describe(R"(<Integer Name="A"><Value>1</Value><FancyNew>3</FancyNew><Extension><Any/></Extension></Integer>
    <FutureKind Name="F"><Value>1</Value></FutureKind>
    <SmartFeature Name="S"><FeatureID>0123</FeatureID></SmartFeature>
    <Integer Name="UsesS"><pIsAvailable>S</pIsAvailable><Value>2</Value></Integer>)"));
  EXPECT_EQ(dynamic_cast<IInteger*>(map.GetNode("A"))->GetValue(), 1);
  EXPECT_EQ(map.GetNode("F"), nullptr);
  ASSERT_NE(map.GetNode("S"), nullptr);
  EXPECT_EQ(map.GetNode("S")->GetAccessMode(), NI);
  // A node whose predicate cannot be read is not available.
  EXPECT_EQ(map.GetNode("UsesS")->GetAccessMode(), NA);
}

TEST(Names, EntriesAreNodesAndQualifiedNamesMatchTheNamespace) {
  NodeMap map;
  map.LoadXMLFromString(Describe(kNodes));
  NodeList_t nodes;
  map.GetNodes(nodes);
  std::vector<std::string> names;
  for (INode* node : nodes) names.push_back(node->GetName().str());
  // The order is that of the text, with each entry right after its enumeration. Groups, even
  // nested ones, add no node of their own, so Grouped stands at the same level as the rest.
  EXPECT_EQ(names, (std::vector<std::string>{"Device", "Root", "Width", "Mode", "EnumEntry_Mode_A", "EnumEntry_Mode_B",
                                             "Grouped"}));
  EXPECT_EQ(map.GetNumNodes(), nodes.size());

  struct Lookup {
    const char* name;
    bool found;
  } lookups[] = {{"Width", true},      {"Std::Width", true}, {"Cust::Width", false},     {"Cust::Mode", true},
                 {"Std::Mode", false}, {"A", false},         {"EnumEntry_Mode_A", true}, {"Nope", false}};
  for (const Lookup& lookup : lookups) EXPECT_EQ(map.GetNode(lookup.name) != nullptr, lookup.found) << lookup.name;

  INode* width = map.GetNode("Width");
  EXPECT_EQ(width->GetName(true).str(), "Std::Width");
  EXPECT_EQ(map.GetNode("Mode")->GetName(true).str(), "Cust::Mode");
  EXPECT_EQ(width->GetDisplayName().str(), "Image width");
  // Mode has no DisplayName, so its name is used instead.
  EXPECT_EQ(map.GetNode("Mode")->GetDisplayName().str(), "Mode");
  EXPECT_EQ(width->GetToolTip().str(), " Width tip");  // free text keeps its white space
  EXPECT_EQ(width->GetDescription().str(), "Width text");
  EXPECT_EQ(width->GetVisibility(), Expert);
  EXPECT_EQ(width->GetNodeMap(), &map);
  EXPECT_EQ(width->GetDeviceName().str(), "Device");

  auto* entry = dynamic_cast<EnumEntryNode*>(map.GetNode("EnumEntry_Mode_B"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetSymbolic().str(), "B");
  auto* mode = dynamic_cast<IEnumeration*>(map.GetNode("Mode"));
  EXPECT_EQ(mode->ToString().str(), "B");
  EXPECT_EQ(mode->GetEntryByName("A")->GetValue(), 0);
  // The enumeration's value is 1, which selects B, and the entry handed out is the same object
  // that the map finds by name.
  EXPECT_EQ(mode->GetCurrentEntry(), entry);

  auto* root = dynamic_cast<ICategory*>(map.GetNode("Root"));
  FeatureList_t features;
  root->GetFeatures(features);
  ASSERT_EQ(features.size(), 2u);
  // Features come in the order of the pFeature elements.
  EXPECT_EQ(features[0]->GetNode()->GetName().str(), "Width");
  EXPECT_EQ(features[1]->GetNode()->GetName().str(), "Mode");
}

TEST(Names, NamedFormulasInsideRegistersAreNodesOfTheMap) {
  // As cameras write them: an address term with a Name, in a register and in
  // a StructReg whose entries share it.
  Loaded loaded(
      R"(<IntReg Name="R"><Address>0x10</Address><IntSwissKnife Name="ROffset"><pVariable Name="I">Index</pVariable>
      <Formula>I * 4</Formula></IntSwissKnife><Length>4</Length><pPort>Device</pPort></IntReg>
    <StructReg Comment="S"><Address>0x40</Address><IntSwissKnife Name="SOffset"><Formula>2 * 4</Formula></IntSwissKnife>
      <Length>4</Length><pPort>Device</pPort><StructEntry Name="Low"><Bit>0</Bit></StructEntry>
      <StructEntry Name="High"><Bit>1</Bit></StructEntry></StructReg>
    <Integer Name="Index"><Value>3</Value></Integer>
    <IntReg Name="Anonymous"><Address>0</Address><IntSwissKnife><Formula>8</Formula></IntSwissKnife><Length>4</Length>
      <pPort>Device</pPort></IntReg>)");
  NodeList_t nodes;
  loaded.map->GetNodes(nodes);
  std::vector<std::string> names;
  for (INode* node : nodes) names.push_back(node->GetName().str());
  // A named formula follows the register that contains it, and for a StructReg it comes once,
  // after all the entries. The StructReg itself and the unnamed formula add no names.
  EXPECT_EQ(names,
            (std::vector<std::string>{"Device", "R", "ROffset", "Low", "High", "SOffset", "Index", "Anonymous"}));
  // Index is 3, so the formula gives 3 * 4 = 12, and the register below adds that to its fixed
  // address of 0x10.
  EXPECT_EQ(loaded.Get<IInteger>("ROffset")->GetValue(), 12);
  EXPECT_EQ(loaded.Get<IRegister>("R")->GetAddress(), 0x10 + 12);
  // Both entries add the shared formula's 8 to 0x40, and their different bits do not change the
  // address.
  EXPECT_EQ(loaded.Get<IRegister>("Low")->GetAddress(), 0x48);
  EXPECT_EQ(loaded.Get<IRegister>("High")->GetAddress(), 0x48);
  EXPECT_EQ(loaded.Get<IRegister>("Anonymous")->GetAddress(), 8);
  // The register reads through it; an unnamed one stays inside its register.
  NodeList_t children;
  loaded.map->GetNode("R")->GetChildren(children, ctReadingChildren);
  EXPECT_NE(std::find(children.begin(), children.end(), loaded.map->GetNode("ROffset")), children.end());
  // Changing what it reads moves the register.
  loaded.Get<IInteger>("Index")->SetValue(1);
  // With Index at 1 the offset is 4, so the address is 0x10 + 4. An address kept from the earlier
  // read would still be 0x1C.
  EXPECT_EQ(loaded.Get<IRegister>("R")->GetAddress(), 0x14);
  // Its name is a node's name like any other: one in use elsewhere is a duplicate.
  NodeMap duplicate;
  // The formula named Index comes before the Integer of that name, and the whole load is refused
  // rather than one of the two being dropped.
  EXPECT_EQ(
      CodeOf([&] {
        duplicate.LoadXMLFromString(Describe(
            R"(<IntReg Name="R"><Address>0</Address><IntSwissKnife Name="Index"><Formula>4</Formula></IntSwissKnife>
                  <Length>4</Length><pPort>Device</pPort></IntReg><Integer Name="Index"><Value>3</Value></Integer>)"));
      }),
      Code(GENICAM_ERR_PROPERTY));
}

}  // namespace
}  // namespace Kestravon::GenApi::Testing
