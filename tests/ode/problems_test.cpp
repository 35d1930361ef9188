// Classic initial-value problems with known solutions or known properties:
// what a stiff/non-stiff integrator must achieve on each.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ode_support.h"

namespace {

// Counts the method switches of a run by watching the method in force at
// each evaluation of the right-hand side.
struct SwitchCounter {
  int last = 1;
  int switches = 0;
  int highestAdamsOrder = 0;
  void observe() {
    const kz::LsodaState& s = ode_state();
    if (s.method != last) {
      ++switches;
      last = s.method;
    }
    if (s.method == 1) highestAdamsOrder = std::max(highestAdamsOrder, s.order);
  }
};

TEST(ClassicProblems, ExponentialDecay) {
  TestIntegrator ig([](double, const double* y, double* d) { d[0] = -y[0]; });
  OdeCall c({1.0}, 0.0, 0.0);
  for (int k = 1; k <= 10; ++k) {
    c.tout = 0.5 * k;
    c.run(ig);
    ASSERT_EQ(c.istate, 2);
    EXPECT_EQ(c.t, c.tout);
    EXPECT_NEAR(c.y[1], std::exp(-c.tout), 5e-8) << c.tout;
  }
}

// Backward in t, and forward over negative t.
TEST(ClassicProblems, GrowthIntegratedInBothDirections) {
  struct Case {
    double t0;
    double y0;
    double tEnd;
  };
  for (const Case& k : std::vector<Case>{{0.0, 1.0, -2.0}, {-3.0, std::exp(-3.0), -1.0}, {2.0, std::exp(2.0), 0.5}}) {
    SCOPED_TRACE(testing::Message() << k.t0 << " -> " << k.tEnd);
    TestIntegrator ig([](double, const double* y, double* d) { d[0] = y[0]; });
    OdeCall c({k.y0}, k.t0, k.tEnd);
    c.run(ig);
    ASSERT_EQ(c.istate, 2);
    EXPECT_EQ(c.t, k.tEnd);
    const double exact = std::exp(k.tEnd);
    EXPECT_NEAR(c.y[1], exact, 2e-7 * std::max(1.0, exact));
  }
}

// y1' = 998 y1 + 1998 y2, y2' = -999 y1 - 1999 y2 from (1, 0):
// y1 = 2 e^-t - e^-1000t, y2 = -e^-t + e^-1000t.  Once the fast mode has
// died out the problem is stiff: the integrator switches to the stiff
// method once and stays there, and reaches t = 10 with a few hundred
// evaluations where a non-stiff method, held to |h| of order 1e-3 by
// stability, needs tens of thousands.
TEST(ClassicProblems, StiffLinearSystemSwitchesOnceAndIsCheap) {
  SwitchCounter counter;
  TestIntegrator ig([&](double, const double* y, double* d) {
    counter.observe();
    d[0] = 998.0 * y[0] + 1998.0 * y[1];
    d[1] = -999.0 * y[0] - 1999.0 * y[1];
  });
  OdeCall c({1.0, 0.0}, 0.0, 0.0);
  for (int k = 1; k <= 10; ++k) {
    c.tout = k;
    c.run(ig);
    ASSERT_EQ(c.istate, 2);
    const double slow = std::exp(-c.t);
    const double fast = std::exp(-1000.0 * c.t);
    EXPECT_NEAR(c.y[1], 2.0 * slow - fast, 2e-7) << c.t;
    EXPECT_NEAR(c.y[2], -slow + fast, 2e-7) << c.t;
  }
  EXPECT_EQ(counter.switches, 1);
  EXPECT_EQ(ode_state().method, 2);
  EXPECT_LT(ig.rhsCalls, 1000);
}

// Robertson's chemical kinetics: three species, rate constants spanning
// nine decades.  The total y1 + y2 + y3 is conserved to rounding.
TEST(ClassicProblems, RobertsonKinetics) {
  TestIntegrator ig([](double, const double* y, double* d) {
    d[0] = -0.04 * y[0] + 1e4 * y[1] * y[2];
    d[2] = 3e7 * y[1] * y[1];
    d[1] = -d[0] - d[2];
  });
  OdeCall c({1.0, 0.0, 0.0}, 0.0, 0.4);
  c.itol = 2;
  c.rtol = {0.0, 1e-8};
  c.atol = {0.0, 1e-10, 1e-14, 1e-10};
  for (int k = 0; k < 12; ++k) {
    c.run(ig);
    ASSERT_EQ(c.istate, 2) << c.tout;
    EXPECT_NEAR(c.y[1] + c.y[2] + c.y[3], 1.0, 1e-14) << c.tout;
    for (int i = 1; i <= 3; ++i) EXPECT_GE(c.y[i], -1e-12) << c.tout;
    if (c.tout == 40.0) {
      EXPECT_NEAR(c.y[1], 0.7158270687, 5e-9);
      EXPECT_NEAR(c.y[3], 0.2841637458, 5e-9);
    }
    c.tout *= 10.0;
  }
  EXPECT_EQ(ode_state().method, 2);
  EXPECT_LT(ig.rhsCalls, 6000);  // to t = 4e10
}

// The van der Pol oscillator y'' - mu (1 - y^2) y' + y = 0 with mu = 1000:
// a relaxation oscillation whose period is (3 - 2 ln 2) mu + 3 a mu^(-1/3)
// (a = 2.338..., the first zero of the Airy function) up to terms of order
// ln(mu)/mu.  Slow phases are stiff, the jumps are not.
TEST(ClassicProblems, StiffVanDerPolOscillator) {
  const double mu = 1000.0;
  SwitchCounter counter;
  TestIntegrator ig([&](double, const double* y, double* d) {
    counter.observe();
    d[0] = y[1];
    d[1] = mu * (1.0 - y[0] * y[0]) * y[1] - y[0];
  });
  OdeCall c({2.0, 0.0}, 0.0, 4000.0);
  c.rtol[1] = 1e-8;
  c.itask = 2;
  std::vector<double> crossings;
  double tPrev = c.t;
  double yPrev = c.y[1];
  while (crossings.size() < 4) {
    c.run(ig);
    ASSERT_EQ(c.istate, 2);
    ASSERT_LT(c.t, 4000.0);
    if ((yPrev > 0.0) != (c.y[1] > 0.0)) crossings.push_back(tPrev + (c.t - tPrev) * yPrev / (yPrev - c.y[1]));
    tPrev = c.t;
    yPrev = c.y[1];
  }
  const double period = (3.0 - 2.0 * std::log(2.0)) * mu + 3.0 * 2.338107410459767 / std::cbrt(mu);
  EXPECT_NEAR(crossings[0], period / 2, 1.0);
  EXPECT_NEAR(crossings[2] - crossings[0], period, 1.0);
  EXPECT_NEAR(crossings[3] - crossings[1], crossings[2] - crossings[0], 0.01);
  EXPECT_GE(counter.switches, 4);  // to the stiff method and back, each half period
  EXPECT_LT(ig.rhsCalls, 20000);
}

// The harmonic oscillator is not stiff: the integrator never leaves the
// Adams method and uses its higher orders.
TEST(ClassicProblems, HarmonicOscillatorNeverSwitches) {
  SwitchCounter counter;
  TestIntegrator ig([&](double, const double* y, double* d) {
    counter.observe();
    d[0] = y[1];
    d[1] = -y[0];
  });
  OdeCall c({0.0, 1.0}, 0.0, 0.0);
  c.atol[1] = 1e-10;
  for (int k = 1; k <= 30; ++k) {
    c.tout = k;
    c.run(ig);
    ASSERT_EQ(c.istate, 2);
    EXPECT_NEAR(c.y[1], std::sin(c.t), 1e-7) << c.t;
    EXPECT_NEAR(c.y[2], std::cos(c.t), 1e-7) << c.t;
  }
  EXPECT_EQ(counter.switches, 0);
  EXPECT_GT(counter.highestAdamsOrder, 5);
}

// A right-hand side that turns into not-a-number in one component, ahead
// of a larger one, must not be carried into a solution reported as a
// success: the step cannot get past the point.
TEST(ClassicProblems, NotANumberIsNeverReportedAsSuccess) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int order : {0, 1}) {
    SCOPED_TRACE(order == 0 ? "bad component first" : "bad component last");
    TestIntegrator ig([&](double t, const double* y, double* d) {
      const double bad = t > 0.5 ? nan : -y[order];
      d[order] = bad;
      d[1 - order] = -y[1 - order];
    });
    OdeCall c(order == 0 ? std::vector<double>{1.0, 1e6} : std::vector<double>{1e6, 1.0}, 0.0, 1.0);
    const Captured out = capture_streams([&] { c.run(ig); });
    EXPECT_LT(c.istate, 0);
    EXPECT_LE(c.t, 0.5);
    EXPECT_TRUE(std::isfinite(c.y[1]) && std::isfinite(c.y[2]));
    EXPECT_FALSE(out.err.empty());
  }
}

}  // namespace
