// Dense LU factor and solve of the integrator's iteration matrix at the
// reactor's size: 2,933 equations of which only a few hundred (the active
// species' flows, temperature and pressure) are coupled; the rows and
// columns of the inactive species are those of the unit matrix.  The
// elimination skips zero multipliers, so the cost should follow the
// coupled part rather than the full size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "ode/lsoda_state.h"
#include "ode/lsodapack.h"

namespace {

class LinearAlgebra : public lsodapack {
 public:
  void ode_rhs(double, double*, double*, void*) override {}
  using lsodapack::dgefa;
  using lsodapack::dgesl;
};

// A matrix of row pointers (rows and columns 1..n) shaped like I - h*l*J
// for a reactor with `coupled` active components spread over the index
// range, the last two (temperature and pressure) among them.
struct IterationMatrix {
  IterationMatrix(int size, int coupled) : n(size), width(size + 1), store(width * width, 0.0), rows(width, nullptr) {
    for (int i = 1; i <= n; ++i) rows[i] = &store[i * width];
    const int stride = (n - 2) / (coupled - 2);
    for (int i = 1; i <= n - 2 && static_cast<int>(active.size()) < coupled - 2; i += stride) active.push_back(i);
    active.push_back(n - 1);
    active.push_back(n);
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-0.05, 0.05);
    for (int i = 1; i <= n; ++i) rows[i][i] = 1.0;
    for (int i : active)
      for (int j : active) rows[i][j] += u(gen);
    pristine = store;
  }
  // Restores the rows that the factorisation changes in value: only the
  // coupled ones (the others only see zeros scaled).
  void restore() {
    for (int i : active) std::memcpy(rows[i], &pristine[i * width], width * sizeof(double));
  }
  int n;
  std::size_t width;
  std::vector<double> store;
  std::vector<double> pristine;
  std::vector<double*> rows;
  std::vector<int> active;
};

void BM_FactorReactorSized(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  IterationMatrix m(n, static_cast<int>(state.range(1)));
  LinearAlgebra la;
  std::vector<int> ipvt(n + 1);
  int info = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.restore();
    state.ResumeTiming();
    la.dgefa(m.rows.data(), n, ipvt.data(), &info);
    benchmark::DoNotOptimize(info);
  }
  if (info != 0) state.SkipWithError("singular");
}
BENCHMARK(BM_FactorReactorSized)->Args({2933, 300})->Args({2933, 100})->Args({300, 300})->Unit(benchmark::kMillisecond);

void BM_SolveReactorSized(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  IterationMatrix m(n, static_cast<int>(state.range(1)));
  LinearAlgebra la;
  std::vector<int> ipvt(n + 1);
  int info = 0;
  la.dgefa(m.rows.data(), n, ipvt.data(), &info);
  std::vector<double> b(n + 1, 1.0);
  for (auto _ : state) {
    la.dgesl(m.rows.data(), n, ipvt.data(), b.data(), 0);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_SolveReactorSized)->Args({2933, 300})->Args({300, 300})->Unit(benchmark::kMillisecond);

// A whole integration at the reactor's size with the reactor's settings:
// 2,933 equations, the coupled ones a stiff linear system with rates
// spread over four decades, the others constant.  Each iteration matrix
// costs 2,933 right-hand sides and one factorisation.
class StiffReactorLike : public lsodapack {
 public:
  StiffReactorLike(int size, int coupled) : n(size), active(IterationMatrix(size, coupled).active) {
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (std::size_t a = 0; a < active.size(); ++a) rate.push_back(std::pow(10.0, 4.0 * u(gen)));
  }
  void ode_rhs(double, double* y, double* ydot, void*) override {
    for (int i = 0; i < n; ++i) ydot[i] = 0.0;
    // Each coupled component decays into the next one.
    const std::size_t m = active.size();
    for (std::size_t a = 0; a < m; ++a) {
      const int i = active[a] - 1;
      const double flux = rate[a] * y[i];
      ydot[i] -= flux;
      ydot[active[(a + 1) % m] - 1] += flux;
    }
  }
  int n;
  std::vector<int> active;
  std::vector<double> rate;
};

void BM_IntegrateReactorSized(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  StiffReactorLike problem(n, static_cast<int>(state.range(1)));
  std::vector<double> y(n + 1);
  const double rtol[2] = {0.0, 1e-9};
  const double atol[2] = {0.0, 1e-8};
  for (auto _ : state) {
    for (int i = 1; i <= n; ++i) y[i] = 1.0;
    double t = 0.0;
    int istate = 1;
    // Continued as the reactor's march is: one call per interval.
    for (int k = 1; k <= 10 && istate > 0; ++k) {
      problem.lsoda(n, y.data(), &t, 0.1 * k, 1, rtol, atol, 1, &istate, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0,
                    nullptr);
    }
    if (istate != 2) state.SkipWithError("integration failed");
    state.counters["steps"] = kz::lsodaState.nst;
    problem.release_work();
  }
}
BENCHMARK(BM_IntegrateReactorSized)->Args({2933, 300})->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
