// The node layer over the engine: filling the wrapper table of a map of about
// 2,000 nodes, looking every node up by name (through the wrapper, natively
// from the same std::string names, and natively from names already in native
// form), and an Integer read through its wrapper beside the native read it
// forwards to. Run with repetitions and random interleaving to compare
// medians within one run:
//   bench_nodelayer --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//                   --benchmark_report_aggregates_only=true

#include <Kestravon/GenApi/IInteger.h>
#include <Kestravon/GenApi/INode.h>
#include <Kestravon/GenApi/NodeMap.h>
#include <KestravonNET/GenApi/GenApi.h>

#include <benchmark/benchmark.h>

#include "AllocationCount.h"

#include <memory>
#include <string>
#include <vector>

namespace {

namespace native = Kestravon::GenApi;
using namespace KestravonNET::GenApi;

// Must stay above 42, since both value benchmarks fetch Int42 by name.
constexpr int kIntegers = 1800;
constexpr int kEnumerations = 100;  // two entries each: 2,101 nodes with the port

// Every value is a literal in the XML, so the nodes can be read without connecting the port to a
// device.
std::string Description() {
  std::string xml =
      "<?xml version=\"1.0\"?>\n<RegisterDescription ModelName=\"Bench\" VendorName=\"Bench\" "
      "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
      "MinorVersion=\"0\" SubMinorVersion=\"0\" StandardNameSpace=\"None\" "
      "ProductGuid=\"11111111-2222-3333-4444-555555555555\" VersionGuid=\"66666666-7777-8888-9999-000000000000\" "
      "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n<Port Name=\"Device\"/>\n";
  for (int i = 0; i < kIntegers; ++i) {
    xml += "<Integer Name=\"Int" + std::to_string(i) + "\"><Value>" + std::to_string(i) + "</Value></Integer>\n";
  }
  for (int i = 0; i < kEnumerations; ++i) {
    xml += "<Enumeration Name=\"Enum" + std::to_string(i) +
           "\"><EnumEntry Name=\"A\"><Value>0</Value></EnumEntry><EnumEntry Name=\"B\"><Value>1</Value></EnumEntry>"
           "<Value>0</Value></Enumeration>\n";
  }
  return xml + "</RegisterDescription>\n";
}

struct Fixture {
  Fixture() {
    engine.LoadXMLFromString(Description());
    native::NodeList_t nodes;
    engine.GetNodes(nodes);
    for (native::INode* node : nodes) names.push_back(node->GetName(false).str());
    for (const std::string& name : names) nativeNames.emplace_back(name);
    map->Handle(static_cast<native::INodeMap*>(&engine));
  }
  native::NodeMap engine;
  std::vector<std::string> names;
  std::vector<Kestravon::GenICam::gcstring> nativeNames;
  std::shared_ptr<NodeMap> map = std::make_shared<NodeMap>();
};

// Built on the first call and kept until exit. Each benchmark calls this ahead of its timing loop,
// so parsing the XML is not measured. All of them share the one engine, so a benchmark that
// changed nodes would affect those run after it.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_BindTable(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    // A fresh map per iteration makes each pass fill an empty table; its construction and
    // destruction are timed too.
    auto map = std::make_shared<NodeMap>();
    map->Handle(static_cast<native::INodeMap*>(&f.engine));
    benchmark::DoNotOptimize(map.get());
  }
  // Lets a reader derive the cost per node: 2.1 ms over 2,101 nodes would be about 1 microsecond
  // each.
  state.counters["nodes"] = static_cast<double>(f.names.size());
}
BENCHMARK(BM_BindTable)->Unit(benchmark::kMillisecond);

void BM_LookupEveryNode(benchmark::State& state) {
  Fixture& f = Shared();
  NodeLayerBench::LookupAll(state, f.names, [&](const std::string& name) { return (*f.map)[name]; });
}
BENCHMARK(BM_LookupEveryNode)->Unit(benchmark::kMicrosecond);

void BM_NativeLookupEveryNode(benchmark::State& state) {
  Fixture& f = Shared();
  NodeLayerBench::LookupAll(state, f.names, [&](const std::string& name) { return f.engine.GetNode(name); });
}
BENCHMARK(BM_NativeLookupEveryNode)->Unit(benchmark::kMicrosecond);

void BM_NativeLookupEveryNodeReadyNames(benchmark::State& state) {
  Fixture& f = Shared();
  NodeLayerBench::LookupAll(state, f.nativeNames,
                            [&](const Kestravon::GenICam::gcstring& name) { return f.engine.GetNode(name); });
}
BENCHMARK(BM_NativeLookupEveryNodeReadyNames)->Unit(benchmark::kMicrosecond);

void BM_IntegerValueWrapper(benchmark::State& state) {
  // Resolved once outside the loop, which leaves only the Value call to be timed.
  const auto node = Shared().map->GetNode<Integer>("Int42");
  for (auto _ : state) benchmark::DoNotOptimize(node->Value());
}
BENCHMARK(BM_IntegerValueWrapper);

void BM_IntegerValueNative(benchmark::State& state) {
  // The cast gives null for a node that is not an integer, and the loop dereferences it unchecked,
  // so Int42 must remain an Integer in the description.
  auto* node = dynamic_cast<native::IInteger*>(Shared().engine.GetNode("Int42"));
  for (auto _ : state) benchmark::DoNotOptimize(node->GetValue(false, false));
}
BENCHMARK(BM_IntegerValueNative);

}  // namespace
