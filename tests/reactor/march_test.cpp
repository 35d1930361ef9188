// The march on the small networks with the point groups in place: what it
// leaves satisfies the block's own equations (all but the collocation
// balances, which it meets only as far as the integration agrees with the
// collocation), conserves the elements along the bed, converges with the
// Runge-Kutta path towards the integrator's result, and leaves a bed that
// does nothing exactly at rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "march_support.h"
#include "ode/lsoda_state.h"

namespace {

using marchtest::flow;
using rxtest::ReactorSheet;

constexpr double kMildLgA = -3.0;

class MarchTest : public FreshDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool fragments() const { return GetParam(); }
  std::unique_ptr<ReactorSheet> mild(const std::string& extra = "") {
    write_file("KZRXRCfg.dat", rxtest::small_config(fragments(), extra));
    auto s = std::make_unique<ReactorSheet>();
    EXPECT_TRUE(s->declare()) << s->errors();
    marchtest::set_mild(*s->block, s->x(), kMildLgA);
    return s;
  }
};

// Of the rows the march solves (all but the collocation balances): the
// worst relative residual; the elements along the bed; ode_rhs at a
// marched point.
TEST_P(MarchTest, MildCaseSolvesItsEquationsAndKeepsTheElements) {
  auto s = mild();
  const KZEORXR& b = *s->block;
  const IndexMap& m = b.indexMap;
  std::vector<double>& x = s->x();
  ASSERT_TRUE(s->sheet.initial_values()) << s->errors();
  const int last = m.points() - 1;

  // The feed visibly converts.
  const double changed = marchtest::changed_share(b, x, 0, last);
  EXPECT_GT(changed, 0.02);
  EXPECT_LT(changed, 0.9);
  EXPECT_GT(x[m.var_Temp[last]], x[m.var_Temp[0]] + 1.0);

  const marchtest::Worst w = marchtest::worst_residual(*s, true);
  EXPECT_LT(w.relative, 1e-9) << w.name;

  // Elements: along the whole bed in the lumping mode, within each zone in
  // the fragment mode (a zone start recombines fragments into molecules).
  std::vector<int> elements = {b.columns.CarbonNum, b.columns.TotalSulfur, b.columns.TotalNitrogen};
  if (marchtest::reactions_balance(b, b.columns.HydrogenNum)) elements.push_back(b.columns.HydrogenNum);
  for (int column : elements) {
    for (int pt = 1; pt < m.points(); ++pt) {
      const int reference = fragments() ? m.point(pt).zone * m.pointsPerZone : 0;
      const double e0 = marchtest::element_flow(b, x, reference, column);
      EXPECT_NEAR(marchtest::element_flow(b, x, pt, column), e0, 1e-7 * e0)
          << b.attributeNames[column] << " at point " << pt;
    }
  }

  // The right-hand side at a marched interior point: the point's net
  // generation times the bed volume per unit of Z; nothing for the species
  // outside the network.
  const int pt = m.pointsPerZone + 1;
  std::vector<double> y(static_cast<std::size_t>(b.speciesCount) + 2, 0.0);
  std::vector<double> ydot(y.size(), std::nan(""));
  for (int i = 0; i < b.speciesCount; ++i)
    if (b.speciesActive[i]) y[static_cast<std::size_t>(i)] = flow(b, x, pt, i);
  y[static_cast<std::size_t>(b.speciesCount)] = x[m.var_Temp[pt]];
  y[static_cast<std::size_t>(b.speciesCount) + 1] = x[m.var_Pres[pt]];
  s->block->ode_rhs(x[m.var_Z[pt]], y.data(), ydot.data(), x.data());
  const double volume = x[m.var_REACTOR_SectionArea] * x[m.var_REACTOR_LENGTH];
  double largest = 0.0;
  for (int i = 0; i < b.speciesCount; ++i)
    if (b.speciesActive[i]) largest = std::max(largest, std::fabs(x[m.var_ngen.row(pt)[i]] * volume));
  ASSERT_GT(largest, 0.0);
  for (int i = 0; i < b.speciesCount; ++i) {
    const double expected = b.speciesActive[i] ? x[m.var_ngen.row(pt)[i]] * volume : 0.0;
    ASSERT_NEAR(ydot[static_cast<std::size_t>(i)], expected, 1e-9 * largest) << b.speciesNames[i];
  }
  EXPECT_GT(ydot[static_cast<std::size_t>(b.speciesCount)], 0.0);      // the heat of the reactions
  EXPECT_LT(ydot[static_cast<std::size_t>(b.speciesCount) + 1], 0.0);  // the pressure drops
}

// The Runge-Kutta path comes closer to the integrator's march as the cells
// per interval grow, and keeps the elements to rounding.
TEST_P(MarchTest, RungeKuttaConvergesTowardsTheIntegrator) {
  auto outlet = [&](const std::string& extra, std::vector<double>* state, ReactorSheet** keep) {
    auto s = mild(extra);
    EXPECT_TRUE(s->sheet.initial_values()) << s->errors();
    const KZEORXR& b = *s->block;
    const int last = b.indexMap.points() - 1;
    state->clear();
    for (int i = 0; i < b.speciesCount; ++i)
      if (b.speciesActive[i]) state->push_back(flow(b, s->x(), last, i));
    state->push_back(s->x()[b.indexMap.var_Temp[last]]);
    if (keep) *keep = s.release();
    return;
  };
  std::vector<double> reference;
  outlet("ODESolverMode 1\n", &reference, nullptr);
  double previous = 1e300;
  for (int cells : {1, 3, 9}) {
    SCOPED_TRACE(cells);
    std::vector<double> rk;
    ReactorSheet* sheet = nullptr;
    outlet("ODESolverMode 0\nRK4Cell_No " + std::to_string(cells) + "\n", &rk, &sheet);
    std::unique_ptr<ReactorSheet> owned(sheet);
    ASSERT_EQ(rk.size(), reference.size());
    double error = 0.0, scale = 0.0;
    for (std::size_t k = 0; k + 1 < rk.size(); ++k) {
      error = std::max(error, std::fabs(rk[k] - reference[k]));
      scale = std::max(scale, std::fabs(reference[k]));
    }
    error = std::max(error / scale, std::fabs(rk.back() - reference.back()) / reference.back());
    EXPECT_LT(error, previous);
    previous = error;

    // Each stage's slope keeps the elements, so the steps do too.
    const KZEORXR& b = *owned->block;
    const IndexMap& m = b.indexMap;
    for (int pt = 1; pt < m.points(); ++pt) {
      const int reference = fragments() ? m.point(pt).zone * m.pointsPerZone : 0;
      for (int column : {b.columns.CarbonNum, b.columns.TotalSulfur}) {
        const double e0 = marchtest::element_flow(b, owned->x(), reference, column);
        EXPECT_NEAR(marchtest::element_flow(b, owned->x(), pt, column), e0, 1e-13 * e0);
      }
    }
  }
  EXPECT_LT(previous, 1e-6);
}

// What ode_rhs keeps from one call to the next (its scratch point, the
// rate constants at an unchanged temperature during a march, the
// adsorption group's factors) changes no value: the derivatives at a state
// are the same bit for bit whatever was evaluated before.
TEST_P(MarchTest, RightHandSideDependsOnItsArgumentsAlone) {
  auto s = mild();
  KZEORXR& b = *s->block;
  const IndexMap& m = b.indexMap;
  std::vector<double>& x = s->x();
  ASSERT_TRUE(s->sheet.initial_values()) << s->errors();
  const std::size_t n = static_cast<std::size_t>(b.speciesCount) + 2;
  auto state_at = [&](int pt) {
    std::vector<double> y(n, 0.0);
    for (int i = 0; i < b.speciesCount; ++i)
      if (b.speciesActive[i]) y[static_cast<std::size_t>(i)] = flow(b, x, pt, i);
    y[n - 2] = x[m.var_Temp[pt]];
    y[n - 1] = x[m.var_Pres[pt]];
    return y;
  };
  const std::vector<double> a = state_at(1);
  std::vector<double> sameT = state_at(m.points() - 1), otherT = sameT;
  sameT[n - 2] = a[n - 2];
  auto rhs = [&](std::vector<double> y) {
    std::vector<double> ydot(n);
    b.ode_rhs(0.3, y.data(), ydot.data(), x.data());
    return ydot;
  };
  const std::vector<double> first = rhs(a);  // a fresh point: two adsorption passes
  rhs(otherT);
  EXPECT_EQ(rhs(a), first);
  // As during a march, with the global values kept.
  b.marchWork.constantsFrom = x.data();
  rhs(sameT);
  EXPECT_EQ(rhs(a), first);
  rhs(otherT);
  EXPECT_EQ(rhs(a), first);
  b.marchWork.constantsFrom = nullptr;
}

// A flow of 5e-11 kmol/s, below 1e-10 where the guarded reciprocal falls
// away from 1/x: the march's fractions still sum to 1 at every point whose
// flows it integrated (in the lumping mode at every point), and the
// right-hand side sees the composition of a large flow: its species slopes
// are those of the same composition at 1e-3 kmol/s (the rates read partial
// pressures alone; a net generation is a difference of nearly equal rates,
// so the rounding of the fractions moves it by some 1e-8).  The bed's rates
// are a decade slower than the mild example's: at lgA -3 and this flow, far
// below the integrator's absolute tolerance, the lumping mode's march hands
// over a point whose temperature parts from the heat its composition
// released by 0.02 K, and stops there.
TEST_P(MarchTest, TinyFlowsKeepTheirFractions) {
  auto s = mild();
  KZEORXR& b = *s->block;
  const IndexMap& m = b.indexMap;
  std::vector<double>& x = s->x();
  x[m.var_INLET_Moles] = 5e-11;
  for (int p : m.var_lgA) x[p] = kMildLgA - 1.0;
  ASSERT_TRUE(s->sheet.initial_values()) << s->errors();
  for (int pt = 0; pt < m.points(); ++pt) {
    if (fragments() && !m.point(pt).interior()) continue;
    double sum = 0.0;
    for (int i : b.sourceSpecies) sum += x[m.var_MF.row(pt)[i]];
    EXPECT_NEAR(sum, 1.0, 1e-14) << "point " << pt;
  }

  const int pt = 1;
  const std::size_t n = static_cast<std::size_t>(b.speciesCount) + 2;
  auto rhs = [&](double total) {
    std::vector<double> y(n, 0.0), ydot(n);
    for (int i : b.activeSpecies) y[static_cast<std::size_t>(i)] = x[m.var_MF.row(pt)[i]] * total;
    y[n - 2] = x[m.var_Temp[pt]];
    y[n - 1] = x[m.var_Pres[pt]];
    b.ode_rhs(x[m.var_Z[pt]], y.data(), ydot.data(), x.data());
    return ydot;
  };
  const double small = x[m.var_MOLES[pt]], large = 1e-3;
  ASSERT_LT(small, 1e-10);
  const std::vector<double> atSmall = rhs(small), atLarge = rhs(large);
  double largest = 0.0;
  for (int i : b.activeSpecies) largest = std::max(largest, std::fabs(atLarge[static_cast<std::size_t>(i)]));
  ASSERT_GT(largest, 0.0);
  for (int i : b.activeSpecies)
    EXPECT_NEAR(atSmall[static_cast<std::size_t>(i)], atLarge[static_cast<std::size_t>(i)], 1e-6 * largest)
        << b.speciesNames[i];
}

// A bed without catalyst (no voids left for it) leaves the feed as it is:
// every equation holds to rounding, the collocation balances included.  In
// the fragment mode the inlet seeds every bare-core fragment at a limit and
// every long side-chain fragment with 1e-12 on top of its share, so the
// flows MOLES counts exceed MOLES at the inlet by a few 1e-12, which the
// first interval's total takes up.
TEST_P(MarchTest, IdleBedStaysAtRest) {
  auto s = mild();
  const KZEORXR& b = *s->block;
  std::vector<double>& x = s->x();
  x[b.indexMap.var_VOID_FRACTION] = 1.0;
  marchtest::set_even_feed(b, x);
  ASSERT_TRUE(s->sheet.initial_values()) << s->errors();
  const marchtest::Worst w = marchtest::worst_residual(*s, false);
  EXPECT_LT(w.relative, fragments() ? 1e-10 : 1e-14) << w.name;
}

// A bed the integrator cannot get through fails soon, not after a long
// run of continuations and a fresh start of 500 steps each: at 1 Pa the
// pressure drop takes up the inlet pressure within 1e-6 of the bed, and
// the first call's steps shrink to the rounding limit of the position.  At
// 1e-12 kmol/s the bed is, but for its pressure drop, the bed at 1e-3
// kmol/s with rates 1e9 times as fast: stiff, it crawls on until its budget
// is spent (here one of 5,000 right-hand sides).  The last line says where
// and why; the flows are held at the bed's own absolute tolerance, which
// its total flow does not fall below.
TEST_P(MarchTest, ABedWithoutProgressFailsSoon) {
  struct Case {
    const char* label;
    double pressure, flow;
    long long budget;  // 0: the march's own
    int mostCalls;
    const char* why;
    const char* there;  // what the state shows
  };
  const Case cases[] = {
      {"1 Pa", 1.0, 1e-3, 0, 1, "(state -1, too many steps: stalled, its step size down to ",
       ": the pressure heads to 0"},
      {"1e-12 kmol/s", 1e7, 1e-12, 5000, 30, "(state -1, the march's budget of 5000 right-hand sides is spent, ",
       " per unit of Z, its tolerance within dZ "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto s = mild();
    KZEORXR& b = *s->block;
    const IndexMap& m = b.indexMap;
    std::vector<std::string> progress;
    s->sheet.set_progress([&](const ZELEOBlockImpl&, const std::string& line) { progress.push_back(line); });
    std::vector<double>& x = s->x();
    x[m.var_INLET_Pres] = c.pressure;
    x[m.var_INLET_Moles] = c.flow;
    if (c.budget > 0) b.marchWork.budget = c.budget;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s->sheet.initial_values());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(b.marchCounters.points, 1);
    EXPECT_LE(b.marchCounters.integratorCalls, c.mostCalls);
    EXPECT_EQ(b.marchCounters.restarts, 0);
    // Each call but a last one cut short by the budget used its steps.
    const int cutShort = c.budget > 0 ? 1 : 0;
    EXPECT_GE(kz::lsodaState.nst, 500 * (b.marchCounters.integratorCalls - cutShort));
    EXPECT_LE(kz::lsodaState.nst, 500 * b.marchCounters.integratorCalls);
    ASSERT_FALSE(progress.empty());
    const std::string& last = progress.back();
    EXPECT_EQ(last.rfind("point [0,1]: the integrator stopped at Z ", 0), 0u) << last;
    EXPECT_NE(last.find(c.why), std::string::npos) << last;
    EXPECT_NE(last.find(c.there), std::string::npos) << last;
    EXPECT_EQ(last.find("absolute tolerance"), std::string::npos) << last;
  }
}

class RightHandSideTest : public FreshDirTest {};

// The bed's shape and the modes in the right-hand side: an isothermal bed
// has no temperature slope; on the radial bed the species slopes grow with
// the diameter from ID at t = 0 to OD at t = 1; without the Ergun
// coefficients the pressure stays.
TEST_F(RightHandSideTest, BedShapeAndModes) {
  write_file("KZRXRCfg.dat", rxtest::small_config(false, "ReactorType 1\nEnergyMode 0\n"));
  ReactorSheet s;
  ASSERT_TRUE(s.declare()) << s.errors();
  KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double>& x = s.x();
  marchtest::set_mild(b, x, kMildLgA);
  x[m.var_REACTOR_INLET_ID] = 0.5;
  x[m.var_REACTOR_INLET_OD] = 2.0;
  ASSERT_TRUE(s.sheet.initial_values()) << s.errors();
  const std::size_t n = static_cast<std::size_t>(b.speciesCount) + 2;
  std::vector<double> y(n, 0.0), atInner(n), atOuter(n);
  for (int i = 0; i < b.speciesCount; ++i)
    if (b.speciesActive[i]) y[static_cast<std::size_t>(i)] = flow(b, x, 1, i);
  y[n - 2] = x[m.var_Temp[1]];
  y[n - 1] = x[m.var_Pres[1]];
  b.ode_rhs(0.0, y.data(), atInner.data(), x.data());
  b.ode_rhs(1.0, y.data(), atOuter.data(), x.data());
  EXPECT_EQ(atInner[n - 2], 0.0);
  EXPECT_EQ(atOuter[n - 2], 0.0);
  int moving = 0;
  for (int i = 0; i < b.speciesCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (atInner[k] == 0.0) continue;
    ++moving;
    EXPECT_NEAR(atOuter[k] / atInner[k], 4.0, 1e-12) << b.speciesNames[i];
  }
  EXPECT_GT(moving, 0);
  EXPECT_LT(atInner[n - 1], 0.0);
  x[m.var_LAM_COEF] = 0.0;
  x[m.var_TURB_COEF] = 0.0;
  b.ode_rhs(0.5, y.data(), atInner.data(), x.data());
  EXPECT_EQ(atInner[n - 1], 0.0);
}

// The pressure the march reaches at the outlet against Ergun's loss
// integrated by hand, on a bed where nothing reacts and the temperature
// stays, so that only the pressure moves the flow's properties: the
// velocity falls as 1 / P while the viscosity grows with the density, so
// the laminar loss a = cL * 150 * mu * u / dp^2 * (1 - e)^2 / e^3 keeps its
// value at the inlet point and the turbulent one, cT * 1.75 / dp * (1 - e)
// / e^3 * u^2 * rho, falls as c / P (u, mu and rho read at the inlet
// point).  Along the bed of length L, dP/dZ = -L (a + c / P), whose
// solution from P0 at Z = 0 to P at Z = 1 is
//   L = (P0 - P) / a - c / a^2 * ln((a P0 + c) / (a P + c)).
// Fine particles and a large flow make the drop some 15 kPa, three fifths
// of it laminar.
TEST_F(RightHandSideTest, MarchedPressureDropFollowsErgun) {
  write_file("KZRXRCfg.dat", rxtest::small_config(false, "EnergyMode 0\n"));
  ReactorSheet s;
  ASSERT_TRUE(s.declare()) << s.errors();
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double>& x = s.x();
  marchtest::set_mild(b, x, -40.0);  // kinetics too slow to change anything
  x[m.var_INLET_Moles] = 0.05;
  x[m.var_PARTICLE_DIAMETER] = 2e-4;
  ASSERT_TRUE(s.sheet.initial_values()) << s.errors();
  const int last = m.points() - 1;
  ASSERT_LT(marchtest::changed_share(b, x, 0, last), 1e-12);

  const double cL = x[m.var_LAM_COEF], cT = x[m.var_TURB_COEF], dp = x[m.var_PARTICLE_DIAMETER];
  const double e = x[m.var_VOID_FRACTION], L = x[m.var_REACTOR_LENGTH], P0 = x[m.var_INLET_Pres];
  const double mu = x[m.var_viscosity[0]], u = x[m.var_Velocity[0]];
  const double rho = x[m.var_AMW[0]] * x[m.var_MOLES[0]] / x[m.var_VolRate[0]];
  const double a = cL * 150 * mu * u / (dp * dp) * (1 - e) * (1 - e) / (e * e * e);
  const double c = cT * 1.75 / dp * (1 - e) / (e * e * e) * u * u * rho * P0;
  auto length_to = [&](double P) { return (P0 - P) / a - c / (a * a) * std::log((a * P0 + c) / (a * P + c)); };
  double P = P0 - L * (a + c / P0);
  for (int k = 0; k < 5; ++k) P -= (length_to(P) - L) / (-1.0 / a + c / (a * (a * P + c)));
  const double drop = P0 - P;
  EXPECT_GT(a * L, 0.3 * drop);
  EXPECT_GT(c / P0 * L, 0.3 * drop);
  EXPECT_NEAR(P0 - x[m.var_Pres[last]], drop, 1e-7 * drop);
  EXPECT_EQ(x[m.var_OutLET_Pres], x[m.var_Pres[last]]);
}

// In the fragment mode the total flow of the right-hand side is that of
// MOLES: the active species other than the core fragments.  Here the core
// fragments carry a few percent of the flow, and the point that ode_rhs
// lays out holds that total and the mole fractions over it.
TEST_F(RightHandSideTest, FragmentTotalFlowLeavesTheCoreFragmentsOut) {
  write_file("KZRXRCfg.dat", rxtest::small_config(true));
  ReactorSheet s;
  ASSERT_TRUE(s.declare()) << s.errors();
  KZEORXR& b = *s.block;
  std::vector<double>& x = s.x();
  marchtest::set_mild(b, x, kMildLgA);
  const std::size_t n = static_cast<std::size_t>(b.speciesCount) + 2;
  std::vector<double> y(n, 0.0), ydot(n);
  int others = 0;
  for (int i = 0; i < b.speciesCount; ++i) others += b.speciesActive[i] && i != b.h2Index;
  double total = 0.0, cores = 0.0;
  for (int i = 0; i < b.speciesCount; ++i) {
    if (!b.speciesActive[i]) continue;
    const double flow = i == b.h2Index ? 0.9 : 0.1 / others;
    y[static_cast<std::size_t>(i)] = flow;
    const double kind = b.speciesProps[i][b.columns.SPCAtt];
    if (kind == 1.0 || kind == 2.0)
      cores += flow;
    else
      total += flow;
  }
  ASSERT_GT(cores, 0.02);
  y[n - 2] = 644.0;
  y[n - 1] = 1e7;
  b.ode_rhs(0.5, y.data(), ydot.data(), x.data());
  const IndexMap& l = b.localIndexMap;
  const std::vector<double>& point = b.marchWork.scratch;
  EXPECT_NEAR(point[l.var_MOLES[0]], total, 1e-15 * total);
  EXPECT_NEAR(point[l.var_MF.row(0)[b.h2Index]], 0.9 / total, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Modes, MarchTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "fragments" : "lumping"; });

}  // namespace
