// A whole integration at the reactor's size, with and without naming the
// active components: 2,933 equations of which 606 move (the active
// species, temperature and pressure), a stiff right-hand side that costs
// little, integrated as the reactor's march does (one call per interval).
// Without the set each iteration matrix costs 2,933 right-hand sides and
// the whole-matrix passes; with it, 606 right-hand sides and passes over
// the 606 x 606 block.  The results are the same either way; the second
// run checks that against the first.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "ode/lsoda_state.h"
#include "ode/lsodapack.h"

namespace {

constexpr int kEquations = 2933;
constexpr int kActive = 606;

// Active components spread over the index range, the last two
// (temperature and pressure) among them.  Each active species turns into
// a few others at rates spread over four decades that grow with the
// temperature; the temperature follows the heat of the turnover and the
// pressure the temperature.  The other components stay constant and are
// read by nothing.
class ReactorLike : public lsodapack {
 public:
  ReactorLike() {
    const int stride = (kEquations - 2) / (kActive - 2);
    for (int i = 1; i <= kEquations - 2 && static_cast<int>(active.size()) < kActive - 2; i += stride)
      active.push_back(i);
    active.push_back(kEquations - 1);
    active.push_back(kEquations);
    const int species = kActive - 2;
    std::mt19937 gen(17);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::uniform_int_distribution<int> pick(0, species - 1);
    for (int a = 0; a < species; ++a) {
      rate.push_back(std::pow(10.0, 4.0 * u(gen)));
      heat.push_back(1e-4 * (u(gen) - 0.5));
      std::vector<int> to;
      for (int k = 0; k < 6; ++k) to.push_back(pick(gen));
      products.push_back(to);
    }
  }

  void ode_rhs(double, double* y, double* ydot, void*) override {
    ++rhsCalls;
    for (int i = 0; i < kEquations; ++i) ydot[i] = 0.0;
    const int species = kActive - 2;
    const double temperature = y[kEquations - 2];
    const double speedup = 1.0 + 0.01 * (temperature - 1.0);
    double heatRate = 0.0;
    for (int a = 0; a < species; ++a) {
      const int i = active[a] - 1;
      const double flux = rate[a] * speedup * y[i];
      ydot[i] -= flux;
      const double share = flux / static_cast<double>(products[a].size());
      for (int b : products[a]) ydot[active[b] - 1] += share;
      heatRate += heat[a] * flux;
    }
    ydot[kEquations - 2] = heatRate;
    ydot[kEquations - 1] = 0.5 * heatRate - 0.1 * (y[kEquations - 1] - temperature);
  }

  std::vector<int> flags() const {
    std::vector<int> f(kEquations + 1, 0);
    for (int i : active) f[i] = 1;
    return f;
  }

  std::vector<int> active;
  std::vector<double> rate;
  std::vector<double> heat;
  std::vector<std::vector<int>> products;
  long rhsCalls = 0;
};

std::vector<double> wholeResult;

void BM_IntegrateWithActiveSet(benchmark::State& state) {
  const bool withSet = state.range(0) != 0;
  ReactorLike problem;
  const std::vector<int> flags = problem.flags();
  std::vector<double> y(kEquations + 1);
  const double rtol[2] = {0.0, 1e-9};
  const double atol[2] = {0.0, 1e-8};
  int istate = 0;
  for (auto _ : state) {
    for (int i = 1; i <= kEquations; ++i) y[i] = 1.0;
    problem.rhsCalls = 0;
    if (withSet) problem.set_active_components(flags.data(), kEquations);
    double t = 0.0;
    istate = 1;
    for (int k = 1; k <= 10 && istate > 0; ++k) {
      problem.lsoda(kEquations, y.data(), &t, 0.1 * k, 1, rtol, atol, 1, &istate, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0.0, 0.0,
                    0.0, 0.0, nullptr);
    }
    const kz::LsodaState& s = kz::lsodaState;
    state.counters["rhs_calls"] = static_cast<double>(problem.rhsCalls);
    state.counters["jacobians"] = s.jacobianCount;
    state.counters["block_jacobians"] = s.activeJacobianCount;
    state.counters["factorizations"] = s.factorizationCount;
    state.counters["steps"] = s.nst;
    problem.release_work();
  }
  if (istate != 2) {
    state.SkipWithError("integration failed");
    return;
  }
  if (!withSet) {
    wholeResult = y;
  } else if (!wholeResult.empty()) {
    bool same = true;
    for (int i = 1; i <= kEquations; ++i) same = same && y[i] == wholeResult[i];
    state.counters["same_as_whole"] = same ? 1 : 0;
    if (!same) state.SkipWithError("results differ from the whole matrix's");
  }
}
BENCHMARK(BM_IntegrateWithActiveSet)
    ->ArgName("active_set")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
