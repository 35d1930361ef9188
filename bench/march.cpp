// The initial-value march of the default reactor block, as the host runs it
// (user_init), on the shipped examples in the lumping and in the fragment
// mode ("ARMMode 1"), with the work each took: right-hand sides, integrator
// calls, their continuations and fresh starts, and the integrator's steps,
// iteration matrices and factorisations summed over the whole march.  The
// mild case with every family a thousand times faster (lgA 0 for -4) is
// stiff: the integrator then forms iteration matrices, each at one
// right-hand side per moving component.
//
// A last benchmark takes the right-hand side alone, as a difference
// Jacobian calls it within the march: from the inlet state of a marched
// mild case, the global values held as the march holds them, each call
// with one active species moved (the next one at every call).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "mild_case.h"
#include "reactor/kzeorxr.h"

namespace {

struct MarchCase {
  const char* label;
  const char* example;
  bool fragments;
  bool stiff;  // every family at lgA 0
};
const MarchCase kMarchCases[] = {
    {"mild, lumping", "mild", false, false},     {"mild lgA 0, lumping", "mild", false, true},
    {"mild, fragments", "mild", true, false},    {"rich, lumping", "rich", false, false},
    {"rich, fragments", "rich", true, false},
};

std::string settings(bool fragments) { return fragments ? "ARMMode 1\n" : ""; }

void every_family_at(MildCase& c, double lgA) {
  const int par = c.sheet.find_block("PAR");
  for (int f = 0; f < c.reactor->familyCount; ++f)
    c.sheet.set_value(c.sheet.find_variable(par, "PAR.lgA_" + c.reactor->familyNames[f]), lgA);
}

void BM_March(benchmark::State& state) {
  const MarchCase& marchCase = kMarchCases[state.range(0)];
  MildCase c(marchCase.example, settings(marchCase.fragments));
  if (!c.ok) {
    state.SkipWithError("the case does not build");
    return;
  }
  if (marchCase.stiff) every_family_at(c, 0.0);
  for (auto _ : state) {
    if (!c.sheet.initial_values()) {
      state.SkipWithError("the march failed");
      return;
    }
  }
  const MarchCounters& n = c.reactor->marchCounters;
  state.SetLabel(marchCase.label);
  state.counters["rhs"] = static_cast<double>(n.rhsCalls);
  state.counters["lsoda_calls"] = n.integratorCalls;
  state.counters["continued"] = n.continuations;
  state.counters["restarts"] = n.restarts;
  state.counters["steps"] = static_cast<double>(n.steps);
  state.counters["jacobians"] = static_cast<double>(n.jacobians);
  state.counters["factorizations"] = static_cast<double>(n.factorizations);
  state.counters["species"] = static_cast<double>(c.reactor->activeSpecies.size());
  state.counters["reactions"] = c.reactor->activeReactionCount;
}
BENCHMARK(BM_March)->DenseRange(0, 4)->ArgName("case")->Unit(benchmark::kMillisecond)->Iterations(1);

// One call as a difference Jacobian's column makes it: species i moved.
// Not inlined, so that an instruction count can take it alone
// (valgrind --tool=callgrind --toggle-collect='*one_column*').
__attribute__((noinline)) void one_column(KZEORXR& b, std::vector<double>& y, std::vector<double>& ydot, double* x,
                                          std::size_t i) {
  const double kept = y[i];
  y[i] = kept + 1e-12 + 1e-8 * kept;
  b.ode_rhs(0.1, y.data(), ydot.data(), x);
  y[i] = kept;
}

// Range 0: 0 lumping, 1 fragments.
void BM_RightHandSide(benchmark::State& state) {
  const bool fragments = state.range(0) != 0;
  MildCase c("mild", settings(fragments));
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
  b.marchWork.constantsFrom = x;
  std::size_t next = 0;
  for (auto _ : state) {
    one_column(b, y, ydot, x, static_cast<std::size_t>(b.activeSpecies[next]));
    next = (next + 1) % b.activeSpecies.size();
    benchmark::DoNotOptimize(ydot.data());
  }
  b.marchWork.constantsFrom = nullptr;
  state.SetLabel(fragments ? "fragments" : "lumping");
  state.counters["species"] = static_cast<double>(b.activeSpecies.size());
  state.counters["reactions"] = b.activeReactionCount;
}
BENCHMARK(BM_RightHandSide)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
