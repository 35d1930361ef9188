// The initial-value march run again and again on one block, as a host that
// re-initialises a flowsheet runs it: the stiff lumping march (the mild
// case with every family at lgA 0) and the fragment-mode march of the
// richer example.  The block keeps the integrator's work arrays from one
// march to the next, so after the first a march allocates and clears none
// of them; the first march of each case is left out of the timing.
#include <benchmark/benchmark.h>

#include <string>

#include "mild_case.h"
#include "reactor/kzeorxr.h"

namespace {

// Range 0: 0 the stiff lumping march, 1 the fragment-mode rich march.
void BM_MarchAgain(benchmark::State& state) {
  const bool fragments = state.range(0) != 0;
  MildCase c(fragments ? "rich" : "mild", fragments ? "ARMMode 1\n" : "");
  if (!c.ok) {
    state.SkipWithError("the case does not build");
    return;
  }
  if (!fragments) {
    const int par = c.sheet.find_block("PAR");
    for (int f = 0; f < c.reactor->familyCount; ++f)
      c.sheet.set_value(c.sheet.find_variable(par, "PAR.lgA_" + c.reactor->familyNames[f]), 0.0);
  }
  if (!c.sheet.initial_values()) {
    state.SkipWithError("the march failed");
    return;
  }
  for (auto _ : state) {
    if (!c.sheet.initial_values()) {
      state.SkipWithError("the march failed");
      return;
    }
  }
  const MarchCounters& n = c.reactor->marchCounters;
  state.SetLabel(fragments ? "rich, fragments" : "mild lgA 0, lumping");
  state.counters["rhs"] = static_cast<double>(n.rhsCalls);
  state.counters["jacobians"] = static_cast<double>(n.jacobians);
}
BENCHMARK(BM_MarchAgain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
