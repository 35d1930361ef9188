// `kolv solve` on the default network, as kolv runs it: the case built in
// its folder, the march (user_init), then Newton's method, in the lumping
// mode and in the fragment mode ("ARMMode 1").  The cases: the mild example
// with every family at lgA -4 (as shipped), -3 and -2, and the richer
// example.  Reports the Newton iterations, the wall time of each stage and,
// per Newton iteration, the time of its residual walks (the trial steps'
// included), its Jacobian walk, its factorization and its solves, and the
// fill of the last factorization.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "kolv/newton.h"
#include "mild_case.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct SolveCase {
  const char* example;
  double lgA;  // every family's, when not 0 (the example's own otherwise)
};
const SolveCase kCases[] = {{"mild", -4}, {"mild", -3}, {"mild", -2}, {"rich", 0}};

void BM_SolveDefault(benchmark::State& state) {
  const SolveCase& sc = kCases[state.range(0)];
  const bool fragments = state.range(1) != 0;
  kolv::NewtonResult last;
  double buildSeconds = 0.0, marchSeconds = 0.0, newtonSeconds = 0.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    MildCase c(sc.example, fragments ? "ARMMode 1\n" : "");
    if (!c.ok) {
      state.SkipWithError("the case does not build");
      return;
    }
    if (sc.lgA != 0.0) {
      const int par = c.sheet.find_block("PAR");
      for (int f = 0; f < c.reactor->familyCount; ++f)
        c.sheet.set_value(c.sheet.find_variable(par, "PAR.lgA_" + c.reactor->familyNames[f]), sc.lgA);
    }
    buildSeconds = seconds_since(start);
    const auto marchStart = Clock::now();
    const bool marched = c.sheet.initial_values();
    marchSeconds = seconds_since(marchStart);
    const auto newtonStart = Clock::now();
    last = kolv::solve_newton(c.sheet);
    newtonSeconds = seconds_since(newtonStart);
    if (!marched || !last.converged()) {
      state.SkipWithError(("not solved: " + last.reason).c_str());
      return;
    }
  }
  const double iterations = last.iterations > 0 ? last.iterations : 1;
  state.SetLabel(std::string(sc.example) + (sc.lgA != 0.0 ? " lgA " + std::to_string(static_cast<int>(sc.lgA)) : "") +
                 (fragments ? ", fragments" : ", lumping"));
  state.counters["unknowns"] = last.unknowns;
  state.counters["newton_iterations"] = last.iterations;
  state.counters["build_s"] = buildSeconds;
  state.counters["march_s"] = marchSeconds;
  state.counters["newton_s"] = newtonSeconds;
  state.counters["wall_s"] = buildSeconds + marchSeconds + newtonSeconds;
  state.counters["march_newton_s"] = marchSeconds + newtonSeconds;
  state.counters["residual_s_per_iteration"] = last.residualSeconds / iterations;
  state.counters["jacobian_s_per_iteration"] = last.jacobianSeconds / iterations;
  state.counters["factorization_s_per_iteration"] = last.factorSeconds / iterations;
  state.counters["solves_s_per_iteration"] = last.solveSeconds / iterations;
  state.counters["analysis_s"] = last.analyzeSeconds;
  state.counters["factorizations"] = last.factorizations + last.refactorizations;
  state.counters["lu_fill"] = last.log.empty() ? 0.0 : static_cast<double>(last.log.back().factorNonzeros);
}
BENCHMARK(BM_SolveDefault)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"case", "fragments"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
