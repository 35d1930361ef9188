// The cost of a block's copy of the species property table (one allocation
// per species and a copy of 128,964 doubles).
#include <benchmark/benchmark.h>

#include "model/species_props.h"

static void BM_CopyBuiltinSpeciesProps(benchmark::State& state) {
  for (auto _ : state) {
    SpeciesRows rows = copy_builtin_species_props();
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_CopyBuiltinSpeciesProps);
