// The description files real cameras ship: every one loads, every node can be
// browsed and every readable one read over a pattern memory, and what each
// file bends of the schema is known.

#include "CameraFiles.h"
#include "GenApiFixture.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Kestravon::GenApi::Testing {
namespace {

using Kestravon::Testing::CameraFiles;
using Kestravon::Testing::CameraXmlFolder;

// Calls one query; a Kestravon::Exception is an answer too (a node may be
// unavailable or its value out of its range), anything else is a fault.
template <class F>
void Query(const std::string& what, F&& query) {
  // A failure is recorded without ending the test, so one run reports the faults of every node
  // rather than just the first.
  try {
    query();
  } catch (const Kestravon::Exception&) {
  } catch (const std::exception& error) {
    ADD_FAILURE() << what << ": " << error.what();
  } catch (...) {
    ADD_FAILURE() << what << ": an exception of no known type";
  }
}

void Browse(INode& node) {
  const std::string name = node.GetName().str();
  // These calls share one Query, so an exception from one of them ends the group. The access mode
  // is asked in a Query of its own below and is therefore tried in any case.
  Query(name, [&] {
    node.GetName(true);
    node.GetDisplayName();
    node.GetToolTip();
    node.GetDescription();
    node.GetVisibility();
    node.GetCachingMode();
    node.IsStreamable();
    gcstring_vector properties;
    node.GetPropertyNames(properties);
    for (const auto& property : properties) {
      GenICam::gcstring value, attribute;
      node.GetProperty(property, value, attribute);
    }
    // The lists are reused from call to call because their contents are not checked; what counts
    // is that the calls return or throw the expected kind of exception.
    NodeList_t nodes;
    for (ELinkType link : {ctParentNodes, ctReadingChildren, ctWritingChildren, ctInvalidatingChildren,
                           ctDependingNodes, ctTerminalNodes, ctValueChangingChildren})
      node.GetChildren(nodes, link);
    FeatureList_t features;
    node.GetSelectedFeatures(features);
    node.GetSelectingFeatures(features);
    node.GetAlias();
    if (auto* category = dynamic_cast<ICategory*>(&node)) category->GetFeatures(features);
    if (auto* enumeration = dynamic_cast<IEnumeration*>(&node)) enumeration->GetEntries(nodes);
  });
  Query(name, [&] { node.GetAccessMode(); });
}

void Read(INode& node) {
  const std::string name = node.GetName().str();
  // The mode starts as NI, so if the query below throws, the node counts as unreadable and its
  // value is not read.
  EAccessMode mode = NI;
  Query(name, [&] { mode = node.GetAccessMode(); });
  // The casts are independent of each other, so a node that offers several interfaces goes through
  // each matching block. Limits are asked even when the node is not readable.
  if (auto* integer = dynamic_cast<IInteger*>(&node)) {
    Query(name + " min", [&] { integer->GetMin(); });
    Query(name + " max", [&] { integer->GetMax(); });
    Query(name + " inc", [&] { integer->GetInc(); });
    Query(name + " valid values", [&] { integer->GetListOfValidValues(); });
  }
  if (auto* number = dynamic_cast<IFloat*>(&node)) {
    Query(name + " min", [&] { number->GetMin(); });
    Query(name + " max", [&] { number->GetMax(); });
    Query(name + " inc", [&] {
      // Not every float has an increment, so it is asked for only when HasInc says so.
      if (number->HasInc()) number->GetInc();
    });
  }
  if (auto* enumeration = dynamic_cast<IEnumeration*>(&node)) {
    StringList_t symbolics;
    Query(name + " symbolics", [&] { enumeration->GetSymbolics(symbolics); });
  }
  if (auto* reg = dynamic_cast<IRegister*>(&node)) {
    Query(name + " address", [&] { reg->GetAddress(); });
    Query(name + " length", [&] {
      // The length is asked before the mode is looked at, so GetLength is exercised for unreadable
      // registers too. Only the bytes need read access.
      const int64_t length = reg->GetLength();
      if (mode != RO && mode != RW) return;
      std::vector<uint8_t> bytes(static_cast<size_t>(length));
      reg->Get(bytes.data(), length);
    });
  }
  if (auto* command = dynamic_cast<ICommand*>(&node)) Query(name + " done", [&] { command->IsDone(); });
  if (mode != RO && mode != RW) return;
  if (auto* value = dynamic_cast<IValue*>(&node)) {
    Query(name + " value", [&] { value->ToString(); });
    // The second argument ignores the cache, so this read does not simply repeat the text of the
    // one above, and verification adds the range checks.
    Query(name + " verified", [&] { value->ToString(true, true); });
  }
}

TEST(CameraFiles, EveryFileLoadsAndEveryNodeIsBrowsedAndRead) {
  const auto files = CameraFiles();
  // Without files the loops would check nothing and the test would pass, so it is reported as
  // skipped instead.
  if (files.empty()) GTEST_SKIP() << "no camera description files in " << CameraXmlFolder();
  size_t nodes = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    NodeMap map;
    ASSERT_EQ(CodeOf([&] { map.LoadXMLFromBuffer(file.bytes.data(), file.bytes.size()); }), 0);
    NodeList_t list;
    map.GetNodes(list);
    // This catches a file that loads without an error but yields hardly any nodes.
    ASSERT_GT(list.size(), 20u);
    MemoryPort memory{MemoryPort::WholeAddressSpace{}};
    // Every port of the file is connected to the same memory, and this must come before the passes
    // below, which need something behind the ports to read registers.
    for (INode* node : list) {
      if (dynamic_cast<IPort*>(node) != nullptr) {
        EXPECT_TRUE(map.Connect(&memory, node->GetName()));
      }
    }
    for (INode* node : list) Browse(*node);
    for (INode* node : list) Read(*node);
    nodes += list.size();
  }
  // The totals go to the log so that a run over fewer files than usual can be noticed.
  std::printf("[ camera-xml ] %zu files, %zu nodes browsed and read, from %s\n", files.size(), nodes,
              CameraXmlFolder().c_str());
}

// What each file bends of the schema; a file not listed bends nothing.
struct Bent {
  const char* file;
  std::vector<std::string> deviations;  // node: <element> at line N, as listed
};

// Rows are matched by the full file name with its extension. Keep one row per file: the lookup
// below does not merge rows, and a later match replaces an earlier one.
const Bent kBent[] = {
    {"Basler-acA1300-30gm.xml", {"GlobalResetReleaseModeEnable: <Streamable> at line 2213"}},
};

TEST(CameraFiles, StrictLoadingListsWhatEachFileBends) {
  const auto files = CameraFiles();
  if (files.empty()) GTEST_SKIP() << "no camera description files in " << CameraXmlFolder();
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    std::vector<std::string> expected;
    for (const Bent& bent : kBent)
      if (file.name == bent.file) expected = bent.deviations;
    NodeMap map;
    // Strict mode has to be set before loading, since it decides whether the load fails.
    map.SetStrictLoading(true);
    // Both sides are booleans: loading must fail for a file with listed deviations and succeed for
    // all others.
    EXPECT_EQ(CodeOf([&] { map.LoadXMLFromBuffer(file.bytes.data(), file.bytes.size()); }) != 0, !expected.empty());
    LoadDeviationList_t deviations;
    // The list is read after a failed load as well, so the deviations must outlive the error.
    map.GetLoadDeviations(deviations);
    std::vector<std::string> listed;
    for (const LoadDeviation& deviation : deviations)
      listed.push_back(deviation.NodeName.str() + ": <" + deviation.ElementName.str() + "> at line " +
                       std::to_string(deviation.Line));
    // The whole lists are compared, so an extra, missing or reordered deviation fails, as does a
    // changed line number.
    EXPECT_EQ(listed, expected);
  }
}

}  // namespace
}  // namespace Kestravon::GenApi::Testing
