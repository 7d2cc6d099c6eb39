// The camera feature binding (as Init runs it) over a node map that has every
// feature of the camera feature table, each of its node class, beside the 666
// lookups it makes: through the wrapper, natively from the same std::string
// names, and natively from names already in native form.

#include <Kestravon/GenApi/NodeMap.h>
#include <KestravonNET/CameraFeatures.h>
#include <KestravonNET/Detail/CameraFeatureBinding.h>
#include <KestravonNET/GenApi/GenApi.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AllocationCount.h"

namespace {

namespace native = Kestravon::GenApi;
using namespace KestravonNET::GenApi;

// The feature list is expanded by including the .def with KESTRAVON_FEATURE set to a different
// macro each time. Here each expansion contributes to the interface, so it follows the list
// without being edited by hand.
class FeatureInterface {
 public:
  virtual ~FeatureInterface() = default;
#define KESTRAVON_FEATURE KESTRAVON_CAMERA_FEATURE_INTERFACE
#include <KestravonNET/CameraFeatures.def>
};

// The same list is expanded twice, first for the public accessors and then for the private fields
// behind them, so an entry added to the .def reaches both.
class FeatureHolder final : public FeatureInterface {
 public:
#define KESTRAVON_FEATURE KESTRAVON_CAMERA_FEATURE_ACCESSORS
#include <KestravonNET/CameraFeatures.def>
 private:
#define KESTRAVON_FEATURE KESTRAVON_CAMERA_FEATURE_FIELD
#include <KestravonNET/CameraFeatures.def>
};

// Builds the description text of one node from the stringised class name in the list. Names are
// inserted unescaped, which works because they come from macro arguments that are plain
// identifiers.
std::string Node(const std::string& nodeClass, const std::string& name) {
  if (nodeClass == "Integer") return "<Integer Name=\"" + name + "\"><Value>1</Value></Integer>\n";
  if (nodeClass == "Float") return "<Float Name=\"" + name + "\"><Value>1.5</Value></Float>\n";
  // The value 0 matches the sole entry, A, so the enumeration's current value has a symbolic.
  if (nodeClass == "Enumeration") {
    return "<Enumeration Name=\"" + name + "\"><EnumEntry Name=\"A\"><Value>0</Value></EnumEntry><Value>0</Value>" +
           "</Enumeration>\n";
  }
  // Booleans and commands keep no value of their own but point at the integer Flag, which the
  // Fixture must therefore put into the same description.
  if (nodeClass == "BoolNode") return "<Boolean Name=\"" + name + "\"><pValue>Flag</pValue></Boolean>\n";
  if (nodeClass == "StringNode") return "<String Name=\"" + name + "\"><Value>text</Value></String>\n";
  if (nodeClass == "Command") {
    return "<Command Name=\"" + name + "\"><pValue>Flag</pValue><CommandValue>1</CommandValue></Command>\n";
  }
  // Any class not matched above ends here as a 4-byte register at address 0, reached through the
  // port Device.
  return "<Register Name=\"" + name +
         "\"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></Register>\n";
}

struct Fixture {
  Fixture() {
    std::string xml =
        "<?xml version=\"1.0\"?>\n<RegisterDescription ModelName=\"Bench\" VendorName=\"Bench\" "
        "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
        "MinorVersion=\"0\" SubMinorVersion=\"0\" StandardNameSpace=\"None\" "
        "ProductGuid=\"11111111-2222-3333-4444-555555555555\" VersionGuid=\"66666666-7777-8888-9999-000000000000\" "
        "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n<Port Name=\"Device\"/>\n"
        "<Integer Name=\"Flag\"><Value>1</Value></Integer>\n";
// An entry (Integer, Width) would append an Integer node called Width and also record "Width" as a
// name to look up.
#define KESTRAVON_FEATURE(NodeClass, Name) \
  xml += Node(#NodeClass, #Name);          \
  names.emplace_back(#Name);
// These entries get a node but no name, so they enlarge the map without being looked up.
#define KESTRAVON_UNBOUND_FEATURE(NodeClass, Name) xml += Node(#NodeClass, #Name);
#include <KestravonNET/CameraFeatures.def>
    engine.LoadXMLFromString(xml + "</RegisterDescription>\n");
    // Converted once here, so that the ready-names case has no conversion inside its timed loop.
    for (const std::string& name : names) nativeNames.emplace_back(name);
    map->Handle(static_cast<native::INodeMap*>(&engine));
  }
  native::NodeMap engine;
  std::vector<std::string> names;  // the 666 names the binding looks up
  std::vector<Kestravon::GenICam::gcstring> nativeNames;
  // Declared after engine and so destroyed before it, since it was handed the engine's address.
  std::shared_ptr<NodeMap> map = std::make_shared<NodeMap>();
};

Fixture& Shared() {
  // Built on the first call and shared by all cases. Each calls Shared() before its loop, which
  // keeps the loading out of the timings.
  static Fixture fixture;
  return fixture;
}

void BM_BindCameraFeatures(benchmark::State& state) {
  Fixture& f = Shared();
  FeatureHolder features;
  // Read after the fixture and the holder exist, so their allocations are not counted. The same
  // holder is bound again in every iteration.
  const uint64_t before = NodeLayerBench::Allocations();
  for (auto _ : state) {
    KestravonNET::Detail::BindCameraFeatures(features, f.map);
    benchmark::DoNotOptimize(features.ExposureTime());
  }
  state.counters["allocs/binding"] =
      static_cast<double>(NodeLayerBench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BindCameraFeatures)->Unit(benchmark::kMicrosecond);

// One iteration is a pass over all names, comparable with one binding: 66.6 us would mean 0.1 us
// per lookup.
void BM_LookupCameraFeatures(benchmark::State& state) {
  Fixture& f = Shared();
  NodeLayerBench::LookupAll(state, f.names, [&](const std::string& name) { return (*f.map)[name]; });
}
BENCHMARK(BM_LookupCameraFeatures)->Unit(benchmark::kMicrosecond);

void BM_NativeLookupCameraFeatures(benchmark::State& state) {
  Fixture& f = Shared();
  NodeLayerBench::LookupAll(state, f.names, [&](const std::string& name) { return f.engine.GetNode(name); });
}
BENCHMARK(BM_NativeLookupCameraFeatures)->Unit(benchmark::kMicrosecond);

// Differs from the case above only in the type of the names, so the gap between them is the cost
// of passing std::string.
void BM_NativeLookupCameraFeaturesReadyNames(benchmark::State& state) {
  Fixture& f = Shared();
  NodeLayerBench::LookupAll(state, f.nativeNames,
                            [&](const Kestravon::GenICam::gcstring& name) { return f.engine.GetNode(name); });
}
BENCHMARK(BM_NativeLookupCameraFeaturesReadyNames)->Unit(benchmark::kMicrosecond);

}  // namespace
