// Cost of building the reaction table: one record, with its six arrays, per
// row of the network.  It runs once per reactor block.
#include <benchmark/benchmark.h>

#include "reactions/reaction_rows.h"
#include "reactions/reaction_table.h"

static void BM_BuildReactionTable(benchmark::State& state) {
  for (auto _ : state) {
    ReactionTable table = build_reaction_table(reactionRowCount);
    benchmark::DoNotOptimize(table.data());
  }
  state.counters["rows"] = reactionRowCount;
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(reactionRowCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BuildReactionTable)->Unit(benchmark::kMicrosecond);
