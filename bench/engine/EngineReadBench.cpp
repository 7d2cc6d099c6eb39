// Reads through the engine: a cached Integer, an IntSwissKnife over three
// nodes (kept result and evaluated afresh), one whose formula needs a deep
// value stack, and a chain of 32 IntSwissKnives evaluated afresh.
//   build/bench/engine/bench_engine --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <Kestravon/GenApi/GenApi.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using namespace Kestravon::GenApi;

namespace {

// Stands in for a device with plain memory, so the timings contain no transport cost.
class MemoryPort final : public IPort {
 public:
  EAccessMode GetAccessMode() const override { return RW; }
  void Read(void* buffer, int64_t address, int64_t length) override {
    // There is no bounds check: address plus length must stay within the 64 bytes. The only
    // register described, A, takes bytes 0 to 3.
    std::memcpy(buffer, bytes_ + address, static_cast<size_t>(length));
  }
  void Write(const void* buffer, int64_t address, int64_t length) override {
    std::memcpy(bytes_ + address, buffer, static_cast<size_t>(length));
  }

 private:
  // Zero-filled, so A reads 0 in every benchmark.
  uint8_t bytes_[64] = {};
};

// Joins 41 ones with 40 power operators. The product with 0 removes that part, so the result is A
// + B + C = 0 + 5 + 7 = 12.
std::string DeepFormula() {
  std::string power = "1";
  for (int k = 0; k < 40; ++k) power += " ** 1";
  return "A + B + C + 0 * (" + power + ")";
}

std::string Description() {
  std::string nodes = R"(<Port Name="Device"/>
<IntReg Name="A"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Cachable>WriteThrough</Cachable></IntReg>
<Integer Name="B"><Value>5</Value></Integer><Integer Name="C"><Value>7</Value></Integer>
<IntSwissKnife Name="Three"><pVariable Name="A">A</pVariable><pVariable Name="B">B</pVariable><pVariable Name="C">C</pVariable><Formula>(A + B) * C</Formula></IntSwissKnife>
<IntSwissKnife Name="Deep"><pVariable Name="A">A</pVariable><pVariable Name="B">B</pVariable><pVariable Name="C">C</pVariable><Formula>)" +
                      DeepFormula() + "</Formula></IntSwissKnife>\n";
  // Each node adds 1 to the next one, and K31 reads B. K31 is therefore 6, and K0 is 5 + 32 = 37.
  for (int i = 0; i < 32; ++i)
    nodes += "<IntSwissKnife Name=\"K" + std::to_string(i) + "\"><pVariable Name=\"X\">" +
             (i == 31 ? std::string("B") : "K" + std::to_string(i + 1)) +
             "</pVariable><Formula>X + 1</Formula></IntSwissKnife>\n";
  return R"(<?xml version="1.0"?><RegisterDescription ModelName="M" VendorName="V" StandardNameSpace="None" SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" ProductGuid="11111111-2222-3333-4444-555555555555" VersionGuid="66666666-7777-8888-9999-000000000000" xmlns="http://www.genicam.org/GenApi/Version_1_1">)" +
         nodes + "</RegisterDescription>";
}

struct Map {
  std::unique_ptr<NodeMap> map = std::make_unique<NodeMap>();
  MemoryPort port;
  // The description is loaded first, because connecting needs the port node it declares.
  Map() {
    map->LoadXMLFromString(Description());
    map->Connect(&port);
  }
  // Gives null for a name that is missing or not an integer node, and Read does not check, so
  // benchmark names must exist in Description.
  IInteger* Get(const char* name) { return dynamic_cast<IInteger*>(map->GetNode(name)); }
};

void Read(benchmark::State& state, const char* name, bool ignoreCache) {
  Map m;
  IInteger* node = m.Get(name);
  // One read before timing fills the caches, so the kept variants do not time a first evaluation.
  node->GetValue();
  // DoNotOptimize keeps the compiler from discarding the unused value.
  for (auto _ : state) benchmark::DoNotOptimize(node->GetValue(false, ignoreCache));
}

}  // namespace

BENCHMARK_CAPTURE(Read, CachedInteger, "A", false);
// This and the next case read the same node, (0 + 5) * 7 = 35; only the ignoreCache flag differs,
// so their gap is the cost of evaluating.
BENCHMARK_CAPTURE(Read, IntSwissKnifeKept, "Three", false);
BENCHMARK_CAPTURE(Read, IntSwissKnifeEvaluated, "Three", true);
BENCHMARK_CAPTURE(Read, DeepStackEvaluated, "Deep", true);
// Starting at K0 with the cache ignored makes the read pass through all 32 formulas.
BENCHMARK_CAPTURE(Read, ChainOf32Evaluated, "K0", true);
