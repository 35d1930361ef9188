// Integration with a set of active components: the iteration matrix is
// formed, factored and solved on the components that can move, and every
// result must be the one the whole matrix gives, value for value.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ode_support.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Equal values, or both not a number: skipped entries may leave +0 where
// the whole matrix leaves -0, so values are compared, not bytes.
bool same_value(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// A small system placed at positions `at` (increasing, from 1) among neq
// components; the others keep their values `still`, have a derivative of
// exactly 0 (alternately +0 and -0) and are read by nothing.
struct Padded {
  int neq;
  std::vector<int> at;
  std::function<void(const double* u, double* du)> core;
  std::vector<double> core0;
  std::vector<double> still;

  std::vector<double> initial() const {
    std::vector<double> y(static_cast<std::size_t>(neq));
    std::size_t p = 0;
    std::size_t q = 0;
    for (int i = 1; i <= neq; ++i) y[i - 1] = (p < at.size() && at[p] == i) ? core0[p++] : still[q++];
    return y;
  }
  // 1-based flags, element 0 unused.
  std::vector<int> flags() const {
    std::vector<int> f(static_cast<std::size_t>(neq) + 1, 0);
    for (int i : at) f[i] = 1;
    return f;
  }
  TestIntegrator::Rhs rhs() const {
    return [this](double, const double* y, double* d) {
      std::vector<double> u(at.size());
      std::vector<double> du(at.size());
      for (std::size_t p = 0; p < at.size(); ++p) u[p] = y[at[p] - 1];
      core(u.data(), du.data());
      for (int i = 0; i < neq; ++i) d[i] = i % 2 == 0 ? 0.0 : -0.0;
      for (std::size_t p = 0; p < at.size(); ++p) d[at[p] - 1] = du[p];
    };
  }
};

// What one lsoda call handed back, with the integrator's choices after it.
struct Record {
  int istate;
  double t;
  std::vector<double> y;
  int nst;
  double h;
  int method;
  int order;
  int jacobians;
};

struct Integration {
  std::vector<Record> records;
  long rhsCalls = 0;
  int jacobians = 0;
  int activeJacobians = 0;
  int factorizations = 0;
};

// Integrates p with outputs at `outputs` (itask 1) or, with no outputs,
// step by step (itask 2) until tEnd.
Integration integrate(const Padded& p, bool withSet, const std::function<void(OdeCall&)>& setup, std::vector<double> outputs,
              double tEnd) {
  TestIntegrator ig(p.rhs());
  OdeCall c(p.initial());
  setup(c);
  if (withSet) {
    const std::vector<int> flags = p.flags();
    EXPECT_TRUE(ig.set_active_components(flags.data(), p.neq));
  }
  Integration run;
  auto record = [&] {
    const kz::LsodaState& s = ode_state();
    run.records.push_back({c.istate, c.t, c.y, s.nst, s.h, s.method, s.order, s.jacobianCount});
  };
  if (outputs.empty()) {
    c.itask = 2;
    c.tout = tEnd;
    while (c.t < tEnd && run.records.size() < 20000) {
      c.run(ig);
      record();
      if (c.istate != 2) break;
    }
  } else {
    for (double tout : outputs) {
      c.tout = tout;
      c.run(ig);
      record();
      if (c.istate != 2) break;
    }
  }
  run.rhsCalls = ig.rhsCalls;
  run.jacobians = ode_state().jacobianCount;
  run.activeJacobians = ode_state().activeJacobianCount;
  run.factorizations = ode_state().factorizationCount;
  ig.release_work();
  return run;
}

Padded robertson() {
  Padded p;
  p.neq = 12;
  p.at = {2, 7, 11};  // the last component stays still
  p.core = [](const double* u, double* du) {
    du[0] = -0.04 * u[0] + 1e4 * u[1] * u[2];
    du[2] = 3e7 * u[1] * u[1];
    du[1] = -du[0] - du[2];
  };
  p.core0 = {1.0, 0.0, 0.0};
  p.still = {0.0, 5.0, -3.25, 1e-3, -0.0, 7e5, 2.0, 0.5, -1.0};
  return p;
}

Padded van_der_pol() {
  Padded p;
  p.neq = 9;
  p.at = {3, 9};  // the last component moves
  p.core = [](const double* u, double* du) {
    du[0] = u[1];
    du[1] = 1000.0 * (1.0 - u[0] * u[0]) * u[1] - u[0];
  };
  p.core0 = {2.0, 0.0};
  p.still = {1.0, -2.0, 0.0, 3.0, 1e-6, 4.0, -5.0};
  return p;
}

// Stiff kinetics over thirteen decades of t at output points (the
// non-stiff start, one switch to the stiff method, interpolation), and a
// relaxation oscillation step by step (switches both ways): every value
// handed back, every step size, method and order is that of the whole
// matrix, and each matrix costs one evaluation per moving component.
TEST(ActiveComponents, SameResultsAsTheWholeMatrix) {
  struct Case {
    const char* name;
    Padded problem;
    std::function<void(OdeCall&)> setup;
    std::vector<double> outputs;
    double tEnd;
  };
  std::vector<double> decades;
  for (double t = 0.4; t < 5e10; t *= 10.0) decades.push_back(t);
  const std::vector<Case> cases = {
      {"Robertson",
       robertson(),
       [](OdeCall& c) {
         c.itol = 2;
         c.rtol = {0.0, 1e-8};
         c.atol = std::vector<double>(13, 1e-8);
         c.atol[2] = 1e-10;
         c.atol[7] = 1e-14;
         c.atol[11] = 1e-10;
       },
       decades, 0.0},
      {"van der Pol", van_der_pol(), [](OdeCall& c) { c.rtol[1] = 1e-8; }, {}, 1700.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Integration whole = integrate(k.problem, false, k.setup, k.outputs, k.tEnd);
    const Integration active = integrate(k.problem, true, k.setup, k.outputs, k.tEnd);
    ASSERT_EQ(whole.records.back().istate, 2);
    ASSERT_EQ(active.records.size(), whole.records.size());
    int toStiff = 0;
    int toNonStiff = 0;
    for (std::size_t r = 0; r < whole.records.size(); ++r) {
      const Record& a = active.records[r];
      const Record& w = whole.records[r];
      ASSERT_EQ(a.istate, w.istate) << r;
      ASSERT_EQ(a.t, w.t) << r;
      ASSERT_EQ(a.nst, w.nst) << r;
      ASSERT_EQ(a.h, w.h) << r;
      ASSERT_EQ(a.method, w.method) << r;
      ASSERT_EQ(a.order, w.order) << r;
      ASSERT_EQ(a.jacobians, w.jacobians) << r;
      for (int i = 1; i <= k.problem.neq; ++i) ASSERT_EQ(a.y[i], w.y[i]) << "record " << r << ", component " << i;
      const int before = r > 0 ? whole.records[r - 1].method : 1;  // a start is non-stiff
      if (w.method != before) ++(w.method == 2 ? toStiff : toNonStiff);
    }
    EXPECT_GE(toStiff, 1);
    if (k.outputs.empty()) {
      EXPECT_GE(toNonStiff, 1);
    }
    // The components that never move keep their values.
    const std::vector<double> y0 = k.problem.initial();
    for (int i = 1; i <= k.problem.neq; ++i) {
      if (k.problem.flags()[i] == 0) {
        EXPECT_EQ(active.records.back().y[i], y0[i - 1]) << i;
      }
    }
    // Every matrix was formed and factored on the active block, at one
    // evaluation per moving component.
    ASSERT_GT(whole.jacobians, 2);
    EXPECT_EQ(active.jacobians, whole.jacobians);
    EXPECT_EQ(active.activeJacobians, active.jacobians);
    EXPECT_EQ(active.factorizations, active.jacobians);
    const long skipped = static_cast<long>(k.problem.neq - static_cast<int>(k.problem.at.size()));
    EXPECT_EQ(active.rhsCalls, whole.rhsCalls - whole.jacobians * skipped);
  }
}

// A linear right-hand side f = A y over n components, the rows and columns
// of the components outside `at` zero unless a case says otherwise.
struct MatrixCase {
  const char* name;
  std::function<void(std::vector<std::vector<double>>& a, std::vector<double>& y)> fill;
  double h;
  double leadCoeff;
  double ewt;
  bool blockFormed;     // formed on the active block
  bool blockFactored;   // and factored there
};

// The matrix and its solves, formed with and without the set, agree value
// for value: on ordinary values through the block, and where the block
// cannot stand for the whole matrix (values that are not finite, overflow
// in the elimination, a set that leaves out a moving component) through
// the whole matrix.
TEST(ActiveComponents, MatrixAndSolvesMatchTheWholeMatrix) {
  const int n = 10;
  const std::vector<int> at{2, 3, 6, 9};
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  auto coupled = [&](std::vector<std::vector<double>>& a, std::vector<double>& y) {
    for (int i : at) {
      for (int j : at) a[i - 1][j - 1] = 40.0 * u(gen);
      y[i] = u(gen);
    }
  };
  const std::vector<MatrixCase> cases = {
      {"ordinary", coupled, 0.05, 2.0 / 3.0, 1e6, true, true},
      {"singular block",
       [&](std::vector<std::vector<double>>& a, std::vector<double>& y) {
         coupled(a, y);
         // At y = 0 each increment is 1 / ewt = 1, so row 6 of P = I - J
         // is exactly 0.
         for (int j : at) a[5][j - 1] = 0.0;
         a[5][5] = 1.0;
         y.assign(y.size(), 0.0);
       },
       1.0, 1.0, 1.0, true, true},
      {"elimination overflows",
       [&](std::vector<std::vector<double>>& a, std::vector<double>&) {
         a[1][1] = a[1][2] = a[2][1] = 1.5e308;
         a[2][2] = -1.5e308;
       },
       1.0, 1.0, 1.0, true, false},
      {"derivative not finite",
       [&](std::vector<std::vector<double>>& a, std::vector<double>& y) {
         coupled(a, y);
         a[2][2] = kInf;
         y[3] = 1.0;
       },
       0.05, 2.0 / 3.0, 1e6, false, false},
      {"a component left out moves",
       [&](std::vector<std::vector<double>>& a, std::vector<double>& y) {
         coupled(a, y);
         a[4][4] = -3.0;
         y[5] = 2.0;
       },
       0.05, 2.0 / 3.0, 1e6, false, false},
  };
  std::vector<std::vector<double>> rightHandSides;
  for (int r = 0; r < 6; ++r) {
    std::vector<double> b(n + 1);
    for (int i = 1; i <= n; ++i) b[i] = u(gen);
    rightHandSides.push_back(b);
  }
  std::vector<double> special(n + 1, 1.0);
  special[4] = -0.0;  // left out
  special[10] = -0.0;  // left out, the last component
  rightHandSides.push_back(special);
  special[7] = kInf;  // left out
  rightHandSides.push_back(special);
  special[7] = 1.0;
  special[3] = kNan;  // active
  rightHandSides.push_back(special);
  rightHandSides.push_back(std::vector<double>(n + 1, 1e308));  // overflows

  for (const MatrixCase& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
    std::vector<double> y(n + 1, 0.0);
    k.fill(a, y);
    TestIntegrator ig([&](double, const double* v, double* d) {
      for (int i = 0; i < n; ++i) {
        d[i] = 0.0;
        for (int j = 0; j < n; ++j) {
          if (a[i][j] != 0.0) d[i] += a[i][j] * v[j];
        }
      }
    });
    // The matrix and its solves, with or without the set.
    struct Outcome {
      int matrixFailed;
      double jacobianNorm;
      long rhsCalls;
      int activeJacobians;
      int factorizations;
      std::vector<std::vector<double>> solutions;
    };
    auto form = [&](bool withSet) {
      const std::vector<int> flags = [&] {
        std::vector<int> f(n + 1, 0);
        for (int i : at) f[i] = 1;
        return f;
      }();
      if (withSet) ig.set_active_components(flags.data(), n);
      OdeCall start(std::vector<double>(n, 1.0));
      start.itask = 2;
      TestIntegrator starter([n](double, const double*, double* d) {
        for (int i = 0; i < n; ++i) d[i] = 0.0;
      });
      start.run(starter);
      EXPECT_EQ(start.istate, 2);
      kz::LsodaState& s = kz::lsodaState;
      s.h = k.h;
      s.leadCoeff = k.leadCoeff;
      s.miter = 2;
      for (int i = 1; i <= n; ++i) s.ewt[i] = k.ewt;
      std::vector<double> v = y;
      ig.ode_rhs(0.0, v.data() + 1, s.savedRhs.get() + 1, nullptr);
      ig.rhsCalls = 0;
      ig.prja_for_test(v.data());
      for (int i = 1; i <= n; ++i) EXPECT_EQ(std::memcmp(&v[i], &y[i], sizeof(double)), 0) << i;
      Outcome o{s.matrixFailed, s.jacobianNorm, ig.rhsCalls, s.activeJacobianCount, s.factorizationCount, {}};
      for (const std::vector<double>& b : rightHandSides) {
        std::vector<double> x = b;
        ig.solsy(x.data());
        o.solutions.push_back(x);
      }
      ig.release_work();
      return o;
    };
    const Outcome whole = form(false);
    const Outcome active = form(true);
    EXPECT_EQ(active.matrixFailed, whole.matrixFailed);
    EXPECT_TRUE(same_value(active.jacobianNorm, whole.jacobianNorm)) << active.jacobianNorm << " " << whole.jacobianNorm;
    EXPECT_EQ(whole.rhsCalls, n);
    EXPECT_EQ(active.rhsCalls, k.blockFormed ? static_cast<long>(at.size()) : n);
    EXPECT_EQ(active.activeJacobians, k.blockFactored ? 1 : 0);
    EXPECT_EQ(active.factorizations, k.blockFormed && !k.blockFactored ? 2 : 1);
    for (std::size_t r = 0; r < rightHandSides.size(); ++r) {
      for (int i = 1; i <= n; ++i) {
        EXPECT_TRUE(same_value(active.solutions[r][i], whole.solutions[r][i]))
            << "right-hand side " << r << ", component " << i << ": " << active.solutions[r][i] << " vs "
            << whole.solutions[r][i];
      }
    }
    if (std::string(k.name) == "singular block") {
      EXPECT_EQ(whole.matrixFailed, 1);
    }
  }
}

// The set belongs to the next fresh start: it must name as many components
// as that start integrates, it is dropped by it, and it can be withdrawn.
TEST(ActiveComponents, TheSetBelongsToTheNextFreshStart) {
  const Padded p = robertson();
  const std::vector<int> flags = p.flags();
  auto count_calls = [&](const std::function<void(TestIntegrator&)>& before) {
    TestIntegrator ig(p.rhs());
    before(ig);
    OdeCall c(p.initial(), 0.0, 40.0);
    c.run(ig);
    EXPECT_EQ(c.istate, 2);
    ig.release_work();
    return ig.rhsCalls;
  };
  const long whole = count_calls([](TestIntegrator&) {});
  const long active = count_calls([&](TestIntegrator& ig) { ig.set_active_components(flags.data(), p.neq); });
  EXPECT_LT(active, whole);
  // Taken over by the start above: the next start has none.
  EXPECT_EQ(count_calls([](TestIntegrator&) {}), whole);
  EXPECT_EQ(count_calls([&](TestIntegrator& ig) {
              ig.set_active_components(flags.data(), p.neq);
              ig.clear_active_components();
            }),
            whole);
  // A set that names every component changes nothing.
  const std::vector<int> all(p.neq + 1, 1);
  EXPECT_EQ(count_calls([&](TestIntegrator& ig) { ig.set_active_components(all.data(), p.neq); }), whole);
  // Unusable arguments name nothing and drop the set named before.
  EXPECT_EQ(count_calls([&](TestIntegrator& ig) {
              ig.set_active_components(flags.data(), p.neq);
              EXPECT_FALSE(ig.set_active_components(nullptr, p.neq));
              EXPECT_FALSE(ig.set_active_components(flags.data(), 0));
            }),
            whole);

  // A set for another number of equations rejects the start and is dropped.
  TestIntegrator ig(p.rhs());
  ASSERT_TRUE(ig.set_active_components(flags.data(), p.neq - 1));
  OdeCall c(p.initial(), 0.0, 40.0);
  const Captured out = capture_streams([&] { c.run(ig); });
  EXPECT_EQ(c.istate, -3);
  EXPECT_EQ(out.err, "[lsoda] active components named for 11 equations, neq = 12\n");
  EXPECT_EQ(ig.rhsCalls, 0);
  c.istate = 1;
  c.run(ig);
  EXPECT_EQ(c.istate, 2);
  ig.release_work();
}

// A failed allocation among the active block's arrays leaves no array
// behind, like any other of a fresh start.
TEST(ActiveComponents, FailedAllocationOfTheBlockReleasesEverything) {
  const Padded p = robertson();
  const std::vector<int> flags = p.flags();
  for (int failing = 13; failing <= 19; ++failing) {
    SCOPED_TRACE(failing);
    TestIntegrator ig(p.rhs());
    ig.set_active_components(flags.data(), p.neq);
    OdeCall c(p.initial(), 0.0, 40.0);
    kz::fail_ode_allocation_after(failing);
    const Captured out = capture_streams([&] { c.run(ig); });
    kz::fail_ode_allocation_after(0);
    EXPECT_EQ(c.istate, -3);
    EXPECT_EQ(out.err, "lsoda -- insufficient memory for your problem\n");
    EXPECT_EQ(out.out, "");
    const kz::LsodaState& s = ode_state();
    EXPECT_FALSE(holds_work_arrays(s));
    EXPECT_EQ(s.activeCount, 0);
  }
}

}  // namespace
