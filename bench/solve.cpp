// Solving the mild-chemistry example on the default network as `kolv solve`
// does: the case built in its folder, the march (user_init), then Newton's
// method.  Reports the whole solve and, per Newton iteration, the time of
// its residual walks, its Jacobian walk and its factorization.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kolv/case.h"
#include "kolv/flowsheet.h"
#include "kolv/newton.h"
#include "plugin/test_factory.h"

namespace {

std::string source_folder() {
  std::string file = __FILE__;
  const std::size_t slash = file.find_last_of('/');
  file = slash == std::string::npos ? "." : file.substr(0, slash);
  return file + "/..";
}

void BM_SolveMildDefault(benchmark::State& state) {
  char dir[] = "/tmp/kzbench-XXXXXX";
  const std::string tmp = mkdtemp(dir) ? dir : "";
  setenv("TMPDIR", tmp.c_str(), 1);  // no stray "KZRXRCfg.dat" from there
  kolv::NewtonResult last;
  double marchSeconds = 0.0;
  for (auto _ : state) {
    ZELFactoryLib registry;
    registry.AddFactory(new TestFactory);
    kolv::Flowsheet sheet(registry);
    kolv::Case c;
    if (!c.read(source_folder() + "/examples/mild/mild.case")) {
      state.SkipWithError("cannot read the example");
      break;
    }
    kolv::ScopedFolder inside(c.folder());
    if (!c.build(sheet)) {
      state.SkipWithError("cannot build the example");
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool marched = sheet.initial_values();
    marchSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    last = kolv::solve_newton(sheet);
    if (!marched || !last.converged()) {
      state.SkipWithError(("not solved: " + last.reason).c_str());
      break;
    }
  }
  rmdir(tmp.c_str());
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
