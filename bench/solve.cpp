// Solving the mild-chemistry example on the default network as `kolv solve`
// does: the case built in its folder, the march (user_init), then Newton's
// method.  Reports the whole solve and, per Newton iteration, the time of
// its residual walks, its Jacobian walk and its factorization.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "kolv/newton.h"
#include "mild_case.h"

namespace {

void BM_SolveMildDefault(benchmark::State& state) {
  kolv::NewtonResult last;
  double marchSeconds = 0.0;
  for (auto _ : state) {
    MildCase c;
    if (!c.ok) {
      state.SkipWithError("the mild case does not build");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool marched = c.sheet.initial_values();
    marchSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    last = kolv::solve_newton(c.sheet);
    if (!marched || !last.converged()) {
      state.SkipWithError(("not solved: " + last.reason).c_str());
      return;
    }
  }
  const double iterations = last.iterations > 0 ? last.iterations : 1;
  state.counters["unknowns"] = last.unknowns;
  state.counters["newton_iterations"] = last.iterations;
  state.counters["march_s"] = marchSeconds;
  state.counters["residual_s_per_iteration"] = last.residualSeconds / iterations;
  state.counters["jacobian_s_per_iteration"] = last.jacobianSeconds / iterations;
  state.counters["factorization_s_per_iteration"] = last.factorSeconds / iterations;
  state.counters["analysis_s"] = last.analyzeSeconds;
}
BENCHMARK(BM_SolveMildDefault)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
