// Constructing and destroying a reactor block, as far as construction goes
// today: the model base (configuration file, temporary folder, species,
// core and attribute lists, name maps, resolved columns), the site-type
// table and the reactor's own five name lists.
#include <benchmark/benchmark.h>

#include <memory>

#include "reactor/kzeorxr.h"

namespace {

void BM_ConstructReactor(benchmark::State& state) {
  long long names = 0;
  for (auto _ : state) {
    std::unique_ptr<KZEORXR> block(new KZEORXR("R1", 19, 4, 1, 40, 800, 18));
    // The eight lists the block holds, filled twice for the model base's three.
    names = 2LL * (block->speciesCount + block->coreCount + block->attributeCount) + block->reactionCount +
            block->familyCount + block->paramCount + block->ndgvCount + block->activityCount;
    benchmark::DoNotOptimize(block->activityNames[block->activityCount - 1].data());
  }
  state.counters["names_stored_per_block"] = static_cast<double>(names);
  state.counters["blocks_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate);
  state.SetLabel("model base + site types + 8 name lists (no network yet)");
}
BENCHMARK(BM_ConstructReactor)->Unit(benchmark::kMillisecond);

}  // namespace
