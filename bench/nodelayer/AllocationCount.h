#pragma once
// Every allocation through operator new in this program, the libraries'
// included, counted so that a benchmark can report allocations per lookup.

#include <benchmark/benchmark.h>

#include <cstdint>

namespace NodeLayerBench {

uint64_t Allocations();

// A lookup benchmark's loop: every name once per iteration, with the
// allocations per lookup over the whole run as a counter.
template <class Names, class Lookup>
void LookupAll(benchmark::State& state, const Names& names, Lookup lookup) {
  const uint64_t before = Allocations();
  for (auto _ : state) {
    for (const auto& name : names) benchmark::DoNotOptimize(lookup(name));
  }
  const double lookups = static_cast<double>(state.iterations()) * static_cast<double>(names.size());
  state.counters["allocs/lookup"] = static_cast<double>(Allocations() - before) / lookups;
}

}  // namespace NodeLayerBench
