// The initial-value march of the default reactor block on the mild case of
// examples/mild: the whole march (user_init) as the host runs it, with the
// work it took: right-hand sides, integrator calls and steps, iteration
// matrices and their factorisations.  The same case with every family a
// thousand times faster (lgA 0 for -4) is stiff: the integrator then forms
// iteration matrices, each at one right-hand side per moving species.  A
// last benchmark takes the right-hand side alone at the inlet state.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "kolv/flowsheet.h"
#include "ode/lsoda_state.h"
#include "mild_case.h"
#include "reactor/kzeorxr.h"

namespace {

// Marches the case once per iteration and reports the last march's work.
void march_and_count(benchmark::State& state, MildCase& c) {
  for (auto _ : state) {
    if (!c.sheet.initial_values()) {
      state.SkipWithError("the march failed");
      return;
    }
  }
  const MarchCounters& n = c.reactor->marchCounters;
  state.counters["rhs"] = static_cast<double>(n.rhsCalls);
  state.counters["lsoda_calls"] = n.integratorCalls;
  state.counters["continued"] = n.continuations;
  state.counters["steps"] = kz::lsodaState.nst;
  state.counters["jacobians"] = kz::lsodaState.jacobianCount;
  state.counters["factorizations"] = kz::lsodaState.factorizationCount;
  state.counters["species"] = static_cast<double>(c.reactor->activeSpecies.size());
  state.counters["reactions"] = c.reactor->activeReactionCount;
}

void BM_MarchMildDefault(benchmark::State& state) {
  MildCase c;
  if (!c.ok) {
    state.SkipWithError("the mild case does not build");
    return;
  }
  march_and_count(state, c);
}
BENCHMARK(BM_MarchMildDefault)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MarchStiffDefault(benchmark::State& state) {
  MildCase c;
  if (!c.ok) {
    state.SkipWithError("the mild case does not build");
    return;
  }
  const int par = c.sheet.find_block("PAR");
  for (int f = 0; f < c.reactor->familyCount; ++f)
    c.sheet.set_value(c.sheet.find_variable(par, "PAR.lgA_" + c.reactor->familyNames[f]), 0.0);
  march_and_count(state, c);
}
BENCHMARK(BM_MarchStiffDefault)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RightHandSideMildDefault(benchmark::State& state) {
  MildCase c;
  if (!c.ok || !c.sheet.initial_values()) {
    state.SkipWithError("the mild case does not build or march");
    return;
  }
  KZEORXR& b = *c.reactor;
  const IndexMap& m = b.indexMap;
  double* x = c.sheet.storage().values.data();
  std::vector<double> y(static_cast<std::size_t>(b.speciesCount) + 2, 0.0), ydot(y.size());
  for (int i : b.activeSpecies) y[static_cast<std::size_t>(i)] = x[m.var_MF.row(0)[i]] * x[m.var_MOLES[0]];
  y[static_cast<std::size_t>(b.speciesCount)] = x[m.var_Temp[0]];
  y[static_cast<std::size_t>(b.speciesCount) + 1] = x[m.var_Pres[0]];
  for (auto _ : state) {
    b.ode_rhs(0.1, y.data(), ydot.data(), x);
    benchmark::DoNotOptimize(ydot.data());
  }
}
BENCHMARK(BM_RightHandSideMildDefault)->Unit(benchmark::kMicrosecond);

}  // namespace
