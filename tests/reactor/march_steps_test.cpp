// The march's pure steps: the Runge-Kutta step against right-hand sides
// with known solutions, and the lumping mode's outlet spline of one core on
// hand-made core maps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reactor/groups/lumping.h"
#include "reactor/march/runge_kutta.h"

namespace {

// ---- Runge-Kutta step ----------------------------------------------------------

struct RkCase {
  const char* label;
  bool linear;  // ydot = y (else ydot = c, a constant vector)
  double h;
  int aliasing;  // 0 separate yout, 1 yout is y, 2 yout is dydx
};

TEST(RungeKuttaStep, ConstantAndLinearRightHandSidesInAndOutOfPlace) {
  const RkCase cases[] = {
      {"constant", false, 0.3, 0},           {"constant, backwards", false, -0.2, 0},
      {"constant, in place", false, 0.3, 1}, {"linear", true, 0.1, 0},
      {"linear, backwards", true, -0.25, 0}, {"linear, into y", true, 0.1, 1},
      {"linear, into dydx", true, 0.1, 2},   {"linear, zero step", true, 0.0, 0},
  };
  const std::vector<double> c = {1.5, -2.0, 0.0, 7.25};
  for (const RkCase& k : cases) {
    SCOPED_TRACE(k.label);
    const int n = 4;
    std::vector<double> y = {1.0, -3.0, 0.5, 2.0}, y0 = y;
    std::vector<double> trial(n), stage(n), mid(n), out(n);
    std::vector<double> times;
    auto rhs = [&](double t, const double* state, double* slope) {
      times.push_back(t);
      for (int i = 0; i < n; ++i) slope[i] = k.linear ? state[i] : c[static_cast<std::size_t>(i)];
    };
    std::vector<double> dydx(n);
    rhs(2.0, y.data(), dydx.data());
    times.clear();
    double* yout = k.aliasing == 1 ? y.data() : k.aliasing == 2 ? dydx.data() : out.data();
    rk4_step(rhs, y.data(), dydx.data(), n, 2.0, k.h, yout, trial.data(), stage.data(), mid.data());

    // Stages at t + h/2 (twice) and t + h.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_DOUBLE_EQ(times[0], 2.0 + k.h / 2);
    EXPECT_DOUBLE_EQ(times[1], 2.0 + k.h / 2);
    EXPECT_DOUBLE_EQ(times[2], 2.0 + k.h);
    const double h = k.h;
    const double growth = 1 + h + h * h / 2 + h * h * h / 6 + h * h * h * h / 24;
    for (int i = 0; i < n; ++i) {
      const auto u = static_cast<std::size_t>(i);
      const double expected = k.linear ? y0[u] * growth : y0[u] + h * c[u];
      EXPECT_NEAR(yout[i], expected, 1e-14 * (1 + std::fabs(expected))) << i;
    }
  }
}

// ---- Outlet spline of one core ----------------------------------------------

// A core map from its members' carbon numbers and which of them are
// carried; species index = member position, knots from firstLumpCarbon on.
CoreCarbonMap core_map(const std::vector<double>& carbon, const std::vector<int>& carried, double firstLumpCarbon) {
  CoreCarbonMap c;
  c.memberCount = static_cast<int>(carbon.size());
  c.memberCarbon = carbon;
  for (int l = 0; l < c.memberCount; ++l) {
    c.memberSpecies.push_back(l);
    c.memberActivePos.push_back(-1);
    if (carried[static_cast<std::size_t>(l)]) {
      c.memberActivePos.back() = c.activeCount++;
      c.activeSpecies.push_back(l);
      c.activeCarbon.push_back(carbon[static_cast<std::size_t>(l)]);
    }
  }
  for (int k = 0; k < c.activeCount && c.firstLumpPos < 0; ++k)
    if (c.activeCarbon[static_cast<std::size_t>(k)] >= firstLumpCarbon) c.firstLumpPos = k;
  for (int l = 0; l < c.memberCount; ++l) {
    int bracket = -1;
    for (int k = 0; k < c.activeCount; ++k)
      if (c.memberCarbon[static_cast<std::size_t>(l)] >= c.activeCarbon[static_cast<std::size_t>(k)]) bracket = k;
    c.memberBracket.push_back(bracket);
  }
  return c;
}

// The outlet values of one core as the march writes them: the second
// derivatives by active position (0 below the first knot) and the members'
// amounts.
struct SplineRun {
  lumping::CoreOutlet values;
  std::vector<double> y2, amount;
};

SplineRun run(const CoreCarbonMap& c, const std::vector<double>& mf, const std::vector<double>& mw) {
  SplineRun r;
  r.values = lumping::core_outlet(
      c, [&](int s) { return mf[static_cast<std::size_t>(s)]; }, [&](int s) { return mw[static_cast<std::size_t>(s)]; });
  r.y2.assign(static_cast<std::size_t>(c.activeCount), 0.0);
  for (std::size_t j = 0; j < r.values.second.size(); ++j)
    r.y2[static_cast<std::size_t>(c.firstLumpPos) + j] = r.values.second[j];
  r.amount = r.values.amount;
  return r;
}

double floor_positive(double v) { return lumping::clamp_positive(v).value; }

// The cubic spline between the knots (zLow, yLow) and (zHigh, yHigh) with
// second derivatives y2Low and y2High, at carbon number z.
double spline_value(double zLow, double zHigh, double yLow, double yHigh, double y2Low, double y2High, double z) {
  const double h = zHigh - zLow;
  const double A = (zHigh - z) / h;
  const double B = 1.0 - A;
  return A * yLow + B * yHigh + ((A * A * A - A) * y2Low + (B * B * B - B) * y2High) * (h * h) / 6.0;
}

// Members at carbon numbers 18 to 22, 18 and 22 carried (MinLumpCarbon 19,
// LumpCarbonInterval 4) with knot shares 0.6 and 0.4: a straight line
// between them, shares 0.55, 0.5 and 0.45 in between, total 2.5.
TEST(OutletSpline, WorkedCoreBetweenTwoKnots) {
  const CoreCarbonMap c = core_map({18, 19, 20, 21, 22}, {1, 0, 0, 0, 1}, 18);
  const std::vector<double> mw = {254.0, 268.0, 282.0, 296.0, 310.0};
  // Knot shares 0.6 and 0.4 of a lump weight of 100.
  const std::vector<double> mf = {60.0 / 254.0, 0.7, 0.7, 0.7, 40.0 / 310.0};
  const SplineRun r = run(c, mf, mw);
  EXPECT_NEAR(r.values.lump, 100.0, 1e-12);
  EXPECT_NEAR(r.values.total, 2.5, 1e-14);
  EXPECT_EQ(r.y2[0], 0.0);
  EXPECT_EQ(r.y2[1], 0.0);
  EXPECT_NEAR(r.amount[0], mf[0] / 2.5, 1e-16);
  EXPECT_NEAR(r.amount[4], mf[4] / 2.5, 1e-16);
  const double shares[] = {0.55, 0.5, 0.45};
  for (int l = 1; l <= 3; ++l)
    EXPECT_NEAR(r.amount[static_cast<std::size_t>(l)], shares[l - 1] / 2.5 * 100.0 / mw[static_cast<std::size_t>(l)],
                1e-15)
        << l;
  // The core keeps its mass: the amounts times their weights give the lump
  // weight.
  double mass = 0.0;
  for (int l = 0; l < 5; ++l) mass += r.amount[static_cast<std::size_t>(l)] * mw[static_cast<std::size_t>(l)];
  EXPECT_NEAR(mass, 100.0, 1e-12);
}

// Natural ends, the interior knots' second derivatives continuing the
// first derivative, the shares read off between knots, and a share where
// the curve undershoots floored to at most 1e-12.
TEST(OutletSpline, KnotsCurveAndSharesAreFloored) {
  // Carried 2 and 4 (below the knots), knots 6, 10, 14, 18; 8, 12 and 16
  // interpolated.
  const CoreCarbonMap c = core_map({2, 4, 6, 8, 10, 12, 14, 16, 18}, {1, 1, 1, 0, 1, 0, 1, 0, 1}, 6);
  const std::vector<double> mw(9, 10.0);
  const std::vector<double> mf = {0.1, 0.1, 0.5, 0.0, 0.5, 0.0, 0.0, 0.0, 0.0};
  const SplineRun r = run(c, mf, mw);
  auto p = floor_positive;
  const double L = (0.1 + 0.1 + 0.5 + 0.5 + 2 * p(0.0)) * 10.0;
  EXPECT_NEAR(r.values.lump, L, 1e-14);
  const double kx[] = {6, 10, 14, 18};
  const double ky[] = {p(0.5) * 10 / L, p(0.5) * 10 / L, p(0.0) * 10 / L, p(0.0) * 10 / L};
  const double* y2 = r.y2.data() + 2;
  EXPECT_EQ(r.y2[0], 0.0);  // below the knots
  EXPECT_EQ(r.y2[1], 0.0);
  EXPECT_EQ(y2[0], 0.0);  // natural ends
  EXPECT_EQ(y2[3], 0.0);
  for (int j = 1; j <= 2; ++j) {
    const double lhs =
        (kx[j] - kx[j - 1]) / 6 * y2[j - 1] + (kx[j + 1] - kx[j - 1]) / 3 * y2[j] + (kx[j + 1] - kx[j]) / 6 * y2[j + 1];
    const double rhs = (ky[j + 1] - ky[j]) / (kx[j + 1] - kx[j]) - (ky[j] - ky[j - 1]) / (kx[j] - kx[j - 1]);
    EXPECT_NEAR(lhs, rhs, 1e-16) << j;
  }
  const double w8 = spline_value(6, 10, ky[0], ky[1], y2[0], y2[1], 8);
  const double w12 = spline_value(10, 14, ky[1], ky[2], y2[1], y2[2], 12);
  const double w16 = spline_value(14, 18, ky[2], ky[3], y2[2], y2[3], 16);
  ASSERT_GT(w8, ky[0]);  // the curve overshoots between the high knots
  ASSERT_LT(w16, 0.0);   // and undershoots between the low ones
  const double T = (0.1 + 0.1 + 0.5 + 0.5 + 2 * p(0.0)) * 10 / L + w8 + w12 + p(w16);
  EXPECT_NEAR(r.values.total, T, 1e-14);
  EXPECT_NEAR(r.amount[3], w8 / T / 10 * L, 1e-15);
  EXPECT_GT(r.amount[7], 0.0);
  EXPECT_NEAR(r.amount[7], p(w16) / T / 10 * L, 1e-25);
  EXPECT_NEAR(r.amount[0], 0.1 / T, 1e-16);
}

// Cores without a spline, or without anything.
TEST(OutletSpline, CoresWithoutKnotsOrSpecies) {
  struct Case {
    const char* label;
    std::vector<double> carbon;
    std::vector<int> carried;
    double firstLump;
    std::vector<double> mf;
  };
  const Case cases[] = {
      {"a gas alone at carbon number 0", {0}, {1}, 18, {0.3}},
      {"all below the first knot", {1, 2, 3}, {1, 1, 1}, 18, {0.1, 0.2, 0.3}},
      {"one knot", {1, 2, 19}, {1, 1, 1}, 18, {0.1, 0.2, 0.3}},
      {"two adjacent knots", {18, 19}, {1, 1}, 18, {0.1, 0.2}},
      {"a vanishing fraction", {1, 2}, {1, 1}, 18, {0.0, 0.2}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    const CoreCarbonMap c = core_map(k.carbon, k.carried, k.firstLump);
    const std::vector<double> mw(k.carbon.size(), 7.0);
    const SplineRun r = run(c, k.mf, mw);
    double lump = 0.0;
    for (double f : k.mf) lump += floor_positive(f) * 7.0;
    EXPECT_NEAR(r.values.lump, lump, 1e-15);
    EXPECT_NEAR(r.values.total, 1.0, 1e-15);
    for (double y2 : r.y2) EXPECT_EQ(y2, 0.0);
    for (std::size_t l = 0; l < k.mf.size(); ++l)
      EXPECT_NEAR(r.amount[l], floor_positive(k.mf[l]) / r.values.total, 1e-16);
  }
  // A core with no species: nothing but zeros, no division.
  const SplineRun empty = run(core_map({}, {}, 18), {}, {});
  EXPECT_EQ(empty.values.lump, 0.0);
  EXPECT_EQ(empty.values.total, 0.0);
}

}  // namespace
