// The march's control flow on the small networks, with right-hand sides of
// known solution put in place of the block's: the intervals join, zone
// starts hand over (and restart the integrator where the march changed the
// state), a call that runs out of steps is continued, a failed start is
// repeated once, and an interval or point that cannot be completed ends
// the march with status 1.  The hooks' other preconditions too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

#include "march_support.h"
#include "ode/lsoda_state.h"
#include "reactor/march/interval.h"
#include "reactor_sheet.h"
#include "scripted_march.h"

namespace {

using rxtest::feed;
using rxtest::ScriptedReactor;
using rxtest::ScriptedSheet;
class MarchControlTest : public rxtest::ScriptedMarchTest {};

// Every active flow i follows y_i' = c_i s w sin(w t), c_i = 1 + i % 3 for
// a molecule and 0 for a fragment, so that over an interval it grows by
// c_i s (cos w t0 - cos w t1) and never falls below its inlet value (a
// flow below 0 is no state the march goes on from); the fragments keep the
// shares of the feed's split, which a zone start recombines (more core
// fragments than side chains would take a side chain below 0 there).
// Temperature and pressure stay.
double weight(const KZEORXR& b, int i) { return i < b.molecularCount ? 1.0 + i % 3 : 0.0; }
std::function<void(double, const double*, double*)> oscillating(const KZEORXR& b, double s, double w) {
  return [&b, s, w](double t, const double*, double* ydot) {
    const double rate = s * w * std::sin(w * t);
    for (int i = 0; i < b.speciesCount + 2; ++i)
      ydot[i] = i < b.speciesCount && b.speciesActive[i] ? weight(b, i) * rate : 0.0;
  };
}

// The mild bed at every family's lgA given, fed only the fractions named.
using Fractions = std::vector<std::pair<const char*, double>>;
const Fractions kMildFeed = {{"H2", 0.9}, {"A6_1_C7", 0.03}, {"NP_C10", 0.03}, {"A6_1_C10", 0.02}, {"ET1_C5", 0.02}};
const Fractions kLightFeed = {{"H2", 0.9}, {"NP_C5", 0.04}, {"ET1_C4", 0.03}, {"LE_C4", 0.03}};
void set_bed(const KZEORXR& b, std::vector<double>& x, double lgA, const Fractions& fractions) {
  const IndexMap& m = b.indexMap;
  marchtest::set_mild(b, x, lgA);
  for (int i = 0; i < b.molecularCount; ++i) x[m.var_INLET[i]] = 0.0;
  for (const auto& [name, fraction] : fractions) x[m.var_INLET[b.species_index_of(name)]] = fraction;
}

struct PathCase {
  const char* label;
  bool fragments;
  const char* extra;  // configuration lines
  double w;           // frequency of the oscillation
  double tolerance;   // relative, per interval
};

// The flows at every interior point are those of the point before carried
// over the interval, zone starts included: in the fragment mode the
// integrator starts again from the recombined zone start.  With the fast
// oscillation a single call of 500 steps cannot cover an interval, and the
// calls are continued.
TEST_F(MarchControlTest, IntervalsCarryTheStateOfThePointBefore) {
  const PathCase cases[] = {
      {"integrator, lumping", false, "", 600, 1e-5},
      {"integrator, lumping, slow", false, "", 3, 1e-7},
      {"integrator, fragments", true, "", 3, 1e-7},
      {"Runge-Kutta, lumping", false, "ODESolverMode 0\nRK4Cell_No 40\n", 5, 1e-8},
      {"Runge-Kutta, fragments", true, "ODESolverMode 0\nRK4Cell_No 40\n", 5, 1e-8},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto s = sheet(c.fragments, c.extra);
    ScriptedReactor& b = *s->block;
    const IndexMap& m = b.indexMap;
    std::vector<double>& x = s->x();
    feed(b, x);
    b.rhs = oscillating(b, 0.5, c.w);
    testing::internal::CaptureStderr();
    const int status = b.march(x.data());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0);
    EXPECT_EQ(b.marchCounters.points, m.points());
    // A line per point and one at the end.
    EXPECT_EQ(static_cast<int>(s->progress.size()), m.points() + 1);
    EXPECT_TRUE(s->said("march done"));
    if (c.w > 100) {
      EXPECT_GT(b.marchCounters.continuations, 0);
      EXPECT_EQ(b.marchCounters.restarts, 0);
    }
    for (int pt = 1; pt < m.points(); ++pt) {
      if (!m.point(pt).interior()) continue;
      const double growth = 0.5 * (std::cos(c.w * x[m.var_Z[pt - 1]]) - std::cos(c.w * x[m.var_Z[pt]]));
      const int* now = m.var_MF.row(pt);
      const int* before = m.var_MF.row(pt - 1);
      for (int i = 0; i < b.speciesCount; ++i) {
        if (!b.speciesActive[i]) continue;
        const double expected = x[before[i]] * x[m.var_MOLES[pt - 1]] + weight(b, i) * growth;
        ASSERT_NEAR(x[now[i]] * x[m.var_MOLES[pt]], expected, c.tolerance * (std::fabs(expected) + 1.0))
            << "point " << pt << " " << b.speciesNames[i];
      }
      EXPECT_EQ(x[m.var_Temp[pt]], x[m.var_Temp[0]]);
      EXPECT_EQ(x[m.var_Pres[pt]], x[m.var_Pres[0]]);
    }
  }
}

// A right-hand side that stops making sense half way ends the march there
// with status 1: the integrator's steps shrink to the rounding limit of the
// position, and the call that used them up ends the interval without a
// continuation or a fresh start; the points from the failing one on keep
// their values.
TEST_F(MarchControlTest, AnIntervalThatCannotBeIntegratedEndsTheMarch) {
  auto s = sheet(false);
  ScriptedReactor& b = *s->block;
  const IndexMap& m = b.indexMap;
  std::vector<double>& x = s->x();
  const auto growth = oscillating(b, 0.5, 3.0);
  b.rhs = [&](double t, const double* y, double* ydot) {
    growth(t, y, ydot);
    if (t > 0.5) ydot[0] = std::numeric_limits<double>::quiet_NaN();
  };
  const int last = m.points() - 1;
  const double untouched = x[m.var_MOLES[last]] = -123.0;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  const int status = b.march(x.data());
  testing::internal::GetCapturedStdout();
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(diagnostics, "");  // the integrator says nothing of its own: the block's line says it
  EXPECT_TRUE(s->said("the integrator stopped at Z 0.5")) << s->progress.back();
  EXPECT_TRUE(s->said("(state -1, too many steps: stalled, its step size down to ")) << s->progress.back();
  EXPECT_FALSE(s->said("march done"));
  // One call reaches 0.5, the next one stalls there.
  EXPECT_EQ(b.marchCounters.restarts, 0);
  EXPECT_EQ(b.marchCounters.continuations, 1);
  EXPECT_LT(b.marchCounters.points, m.points());
  EXPECT_EQ(x[m.var_MOLES[last]], untouched);
  for (int pt = 0; pt < b.marchCounters.points; ++pt) EXPECT_LE(x[m.var_Z[pt]], 0.5);

  // Through the hook: the host sees the failure.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(s->sheet.initial_values());
  testing::internal::GetCapturedStderr();
}

// A call that used up its steps has stalled where its step size is within
// kRoundingUnits units in the last place of the position it reached (the
// gap from it to the next double) and it covered less than kStalledShare
// of its interval: each threshold with a row on either side.  The steps are
// judged at Z 1e-10 in an interval that ends at 0.1667: the units are the
// position's, not the interval end's, and a step of 1e-14 there, small
// beside 0.1667, is 8e11 of them.
TEST(StallRule, AStepAtTheRoundingOfThePositionReached) {
  const double mid = 0.15, u = std::nextafter(mid, 1.0) - mid;
  const double start = 1e-10, end = 0.16666666676666667, v = std::nextafter(start, 1.0) - start;
  const struct {
    const char* label;
    double t, tout, from, reached, h;
    bool stalled;
  } rows[] = {
      {"a step of 4 units", start, end, start, start, 4 * v, true},
      {"a step just above 4 units", start, end, start, start, 4 * v * (1 + 1e-12), false},
      {"a step of 1e-14", start, end, start, start, 1e-14, false},
      {"0.99 % of the interval covered", 0.1, 0.2, mid - 0.00099, mid, u, true},
      {"1.01 % of the interval covered", 0.1, 0.2, mid - 0.00101, mid, u, false},
  };
  for (const auto& r : rows) EXPECT_EQ(interval::stalled(r.t, r.tout, r.from, r.reached, r.h), r.stalled) << r.label;
}

// A fresh start that fails (here: no memory for the integrator's arrays)
// is repeated once from the same state, and the march goes on.
TEST_F(MarchControlTest, AFailedStartIsRepeatedOnce) {
  auto s = sheet(false);
  ScriptedReactor& b = *s->block;
  std::vector<double>& x = s->x();
  b.rhs = oscillating(b, 0.5, 3.0);
  ASSERT_EQ(b.march(x.data()), 0);
  const std::vector<double> reference = x;
  b.release_work();  // the march kept the integrator's arrays; the next start allocates
  kz::fail_ode_allocation_after(1);
  testing::internal::CaptureStderr();
  const int status = b.march(x.data());
  testing::internal::GetCapturedStderr();
  kz::fail_ode_allocation_after(0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(b.marchCounters.restarts, 1);
  EXPECT_EQ(x, reference);
}

// A start that finds no memory for the integrator's arrays again when it
// is repeated ends the march as out of memory, with the size of the
// iteration matrix, never as a step size that fell to 0.
TEST_F(MarchControlTest, AStartWithoutMemoryTwiceEndsTheMarchAsOutOfMemory) {
  auto s = sheet(false);
  ScriptedReactor& b = *s->block;
  std::vector<double>& x = s->x();
  b.rhs = oscillating(b, 0.5, 3.0);
  b.release_work();
  kz::fail_ode_allocation_after(1, true);
  testing::internal::CaptureStderr();
  const int status = b.march(x.data());
  testing::internal::GetCapturedStderr();
  kz::fail_ode_allocation_after(0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(b.marchCounters.restarts, 1);
  const int n = b.speciesCount + 2;
  char expected[200];
  std::snprintf(expected, sizeof expected,
                "point [0,1]: the march ran out of memory at Z 1e-10: the integrator could not have its work arrays "
                "for %d equations, whose iteration matrix alone takes some %.0f MB",
                n, n * (n + 1.0) * 8.0 / 1e6);
  EXPECT_EQ(s->progress.back(), expected);
}

// Every active flow relaxes fast towards a level of its own: the
// integrator turns to its stiff method and forms iteration matrices.
std::function<void(double, const double*, double*)> relaxing(const KZEORXR& b) {
  return [&b](double, const double* y, double* ydot) {
    for (int i = 0; i < b.speciesCount + 2; ++i)
      ydot[i] = i < b.speciesCount && b.speciesActive[i] ? -3e4 * (y[i] - 1e-3 * (1.0 + i % 3)) : 0.0;
  };
}

// The integrator's work arrays stay with the block from march to march,
// giving the values fresh arrays give, and go with it: after the block is
// gone none are left, and another block marches alike, also one that took
// them over while the first was still there.
TEST_F(MarchControlTest, TheIntegratorsArraysStayWithTheBlock) {
  const kz::LsodaState& ode = kz::lsodaState;
  auto march = [](ScriptedSheet& s) {
    s.block->rhs = relaxing(*s.block);
    EXPECT_EQ(s.block->march(s.x().data()), 0);
    EXPECT_GT(s.block->marchCounters.jacobians, 0);
    return s.x();
  };
  auto first = sheet(false);
  const std::vector<double> reference = march(*first);
  const double* history = ode.historyBlock.get();
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(march(*first), reference);
  EXPECT_EQ(ode.historyBlock.get(), history);
  first.reset();
  EXPECT_FALSE(ode.historyBlock || ode.matrixBlock || ode.columnPanel || ode.activeMatrixBlock);

  first = sheet(false);
  EXPECT_EQ(march(*first), reference);
  auto second = sheet(false);
  EXPECT_EQ(march(*second), reference);
  first.reset();
  ASSERT_TRUE(ode.historyBlock);
  EXPECT_EQ(march(*second), reference);
  second.reset();
  EXPECT_FALSE(ode.historyBlock || ode.matrixBlock || ode.columnPanel || ode.activeMatrixBlock);
}

// Values that are not finite at a point end the march: here the feed.
TEST_F(MarchControlTest, APointThatIsNotFiniteEndsTheMarch) {
  for (bool fragments : {false, true}) {
    SCOPED_TRACE(fragments ? "fragments" : "lumping");
    auto s = sheet(fragments);
    ScriptedReactor& b = *s->block;
    std::vector<double>& x = s->x();
    b.rhs = oscillating(b, 0.5, 3.0);
    x[b.indexMap.var_INLET_Moles] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(b.march(x.data()), 1);
    EXPECT_EQ(b.marchCounters.points, 0);
    ASSERT_EQ(s->progress.size(), 1u);
    EXPECT_TRUE(
        s->said("point [0,0] Z 1e-10: the state is not finite (the total flow is infinite: T 1 K, P 1 "
                "Pa, flow inf kmol/s); this is the inlet point, whose state is the feed's"))
        << s->progress.front();
  }
}

// A state that is not a number names which of T, P and the total flow are
// not numbers, and the last state that was finite, before any other cause
// (a NaN is no pressure heading to 0): a Runge-Kutta step takes a slope that
// turns into no number part way into the next point, and the march stops
// at the step before it; the integrator, whose first step takes such a
// slope, stops with that state, naming the last point whose state was
// finite.  Each holds its whole line: the integrator's trial march of the
// Runge-Kutta bed, which stops where its slopes turn, adds nothing to it.
TEST_F(MarchControlTest, AStateThatIsNoNumberIsNamedWithTheLastFinitePoint) {
  struct Case {
    const char* label;
    const char* extra;
    double from;  // where the slopes turn into no number; below 0: after the first call
    const char* said;
  };
  // The integrator's row turns after the first right-hand side, which the
  // march's check before it starts finds finite.
  const Case cases[] = {
      {"Runge-Kutta", "ODESolverMode 0\n", 0.45,
       "point [1,1]: a Runge-Kutta step from Z 0.433333333 to 0.466666667 leaves the states the march goes on from at "
       "its stage at Z 0.45: there T 1 K, P 1 Pa, flow nan kmol/s, the state is not finite (the total flow is not a "
       "number): the first value or slope along the step's stages that is not finite is the slope of the flow of H2, "
       "nan, at its stage at Z 0.45, where T 1 K, P 1 Pa, flow 45.689 kmol/s; before it the flow of NH3 changed "
       "fastest against its tolerance, by 4.34 kmol/s per unit of Z at 1.09875 kmol/s, at the step's start, Z "
       "0.433333333 (its tolerance within dZ 2.56e-09); the march stops at Z 0.433333333 short of 0.5, where T 1 K, P "
       "1 Pa, flow 42.9188 kmol/s; finer steps, RK4Cell_No 5120, stop at Z 0.449967448, where T 1 K, P 1 Pa, flow "
       "45.7016 kmol/s: NH3 changes fastest, by 4.39 per unit of Z, its tolerance within dZ 2.54e-09"},
      {"integrator", "", -1.0,
       "point [0,1]: the integrator stopped at Z 1e-10 short of 0.166666667 (state -6, an error weight became 0 or "
       "less); there T 1 K, P 1 Pa, flow nan kmol/s: the state is not finite there (the total flow is not a number); "
       "the last point whose state was finite is [0,0] at Z 1e-10 (T 1 K, P 1 Pa, flow 0.8 kmol/s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto s = sheet(false, c.extra);
    ScriptedReactor& b = *s->block;
    std::vector<double>& x = s->x();
    feed(b, x);
    const auto growth = oscillating(b, 0.5, 3.0);
    int calls = 0;
    b.rhs = [&](double t, const double* y, double* ydot) {
      growth(t, y, ydot);
      const bool turned = c.from < 0.0 ? ++calls > 1 : t >= c.from;
      if (turned)
        for (int i : b.activeSpecies) ydot[i] = std::numeric_limits<double>::quiet_NaN();
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(b.march(x.data()), 1);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(s->progress.empty());
    EXPECT_EQ(s->progress.back(), c.said);
    EXPECT_EQ(s->progress.back().find("heads to 0"), std::string::npos) << s->progress.back();
  }
}

// Every Runge-Kutta step's end is judged as a point is, each state it
// takes a slope at for what the right-hand side needs, and the step by its
// course: the first step that fails ends the march at the state before it,
// with the step, the state it judged and the cause.  The pressure falls as
// dP/dZ = -k / P, reaching 0 at Z 0.4875, within the last step of the
// interval to [1,1]: that step takes its last slope at -291 Pa, where it is
// positive, and lands at -59 Pa, from where the next steps would carry the
// pressure back up; finer steps stop close to 0, where it heads to 0.  The
// flows decay at a rate that makes each step 2.80 or 2.77 times the length
// over which they would be used up (beyond or within the method's limit of
// 2.785): the step's middle stage takes them below 0, which its right-hand
// side takes as it is, and the step ends above 0, with the flows grown (by
// -0.008 of the change forecast) or all but unchanged (0.008 of it): it
// does not follow the bed either way.  A budget short of twice the march's
// steps leaves no finer count to try.  The integrator's trial march gets
// no further on these beds: where the pressure heads to 0 it is not tried
// at all, and elsewhere the total flow falls far below its absolute
// tolerance, where no composition is controlled; no line names it.
TEST_F(MarchControlTest, ARungeKuttaStepThatLeavesTheStatesEndsTheMarchBeforeIt) {
  struct Case {
    const char* label;
    double zeroAt;     // where the pressure reaches 0; 0: it stays
    double ratio;      // of each step to the flows' use-up length; 0: they stay
    long long budget;  // 0: the march's own
    int points;        // completed
    std::vector<const char*> said, unsaid;
  };
  const Case cases[] = {
      {"a pressure that falls below 0 on an interval's last step",
       0.4875,
       0.0,
       0,
       4,
       {"point [1,1]: a Runge-Kutta step from Z 0.466666667 to 0.5 leaves the states the march goes on from at its "
        "stage at Z 0.5: there T 1 K, P -291.022 Pa, flow 0.8 kmol/s, the pressure is not above 0; the march stops at "
        "Z 0.466666667 short of 0.5, where T 1 K, P 206.642 Pa, flow 0.8 kmol/s; finer steps, RK4Cell_No 10240, stop "
        "at Z 0.487483724, where T 1 K, P 0.225491 Pa, flow 0.8 kmol/s: the pressure heads to 0 ("},
       {"RK4Cell_No to", "swings", "integrator"}},
      {"steps just beyond the limit",
       0.0,
       2.80,
       239,
       1,
       {"point [0,1]: a Runge-Kutta step from Z 1e-10 to 0.0333333334 does not follow the bed: there T 1 K, P 1000 Pa, "
        "flow 0.81792 kmol/s, the flows change by -0.008 of what the slopes at their start forecast (the step times "
        "those slopes, 1.12 kmol/s in all; the change projected on "
        "them), below the 0.05 of it that a step following the bed keeps; the march stops at Z 1e-10 short of "
        "0.166666667, where T 1 K, P 1000 Pa, flow 0.8 kmol/s",
        "'s flow would be used up at its rate there, beyond the 2.785 at which such a step swings instead of damping, "
        "and the march's budget allows RK4Cell_No 9 at most"},
       {"finer steps", "integrator", "below 0"}},
      // A budget for twice the march's steps: they are tried, and cross the
      // interval (each keeps 0.54 of its forecast), with no count of twice as
      // many to hold them against.
      {"steps beyond the limit, and a budget for twice as many",
       0.0,
       2.80,
       240,
       1,
       {"one step does not follow the bed, while 10 steps over the rest of the interval (RK4Cell_No 10) follow it, "
        "and up to RK4Cell_No 10, the finest the march's budget and the replay's work allow, no count below it ends "
        "where twice as many do"},
       {"RK4Cell_No to", "integrator", "swings"}},
      {"steps just within it",
       0.0,
       2.77,
       239,
       1,
       {"point [0,1]: a Runge-Kutta step from Z 1e-10 to 0.0333333334 does not follow the bed: there T 1 K, P 1000 Pa, "
        "flow 0.781749 kmol/s, the flows change by 0.00824 of what the slopes at their start forecast"},
       {"swings", "RK4Cell_No to", "integrator", "below 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto s = sheet(false, "ODESolverMode 0\nRK4Cell_No 5\n");
    ScriptedReactor& b = *s->block;
    const IndexMap& m = b.indexMap;
    std::vector<double>& x = s->x();
    feed(b, x);
    x[m.var_INLET_Pres] = 1000.0;
    if (c.budget > 0) b.marchWork.budget = c.budget;
    const double k = 1000.0 * 1000.0 / (2.0 * c.zeroAt);
    const double rate = c.ratio * 30.0;  // steps of dZ 1/30
    b.rhs = [&](double, const double* y, double* ydot) {
      for (int i = 0; i < b.speciesCount + 2; ++i) ydot[i] = 0.0;
      for (int i : b.activeSpecies) ydot[i] = -rate * y[i];
      if (c.zeroAt > 0.0) ydot[b.speciesCount + 1] = -k / y[b.speciesCount + 1];
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(b.march(x.data()), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(b.marchCounters.points, c.points);
    ASSERT_FALSE(s->progress.empty());
    const std::string& last = s->progress.back();
    for (const char* text : c.said) EXPECT_NE(last.find(text), std::string::npos) << text << "\n" << last;
    for (const char* text : c.unsaid) EXPECT_EQ(last.find(text), std::string::npos) << text << "\n" << last;
    // No point the march went on from lies past the stop, or holds a
    // pressure above the one before it.
    for (int pt = 1; pt < c.points; ++pt) EXPECT_LE(x[m.var_Pres[pt]], x[m.var_Pres[pt - 1]]) << pt;
  }
}

// A Runge-Kutta stop line prints the state it judged, what keeps the march
// from it, in the order the judgement takes (the pressure before the
// temperature), finer steps that cross with their count and how many times
// the march's they are, and the advice the trial marches of the bed bear
// out.
//   - The corrected heat capacity is lost at a right-hand side whose state
//     lies at Z 0.25 or beyond (its middle stages from Z 0.233333333): that
//     right-hand side gives the temperature no slope, so that the next
//     stage lies back at the step's start temperature; the line names the
//     stage the capacity was lost at, with its own temperature.
//   - From the inlet the pressure and the temperature fall so fast that the
//     first middle stage has both below 0.
//   - The flows decay at 2.8 times a step's use-up length: the first step
//     grows them instead, and 20 steps over the interval, 4 times the
//     march's 5, end where 40 do; a march of the bed in 20 steps an interval
//     ends where one of 40 does.  The integrator's does not: the total flow
//     falls far below its absolute tolerance.
//   - Where the integrator's trial march crosses the bed within the
//     march's budget, and only there, it is named.
TEST_F(MarchControlTest, RungeKuttaStopLinesNameTheStateTheyJudged) {
  struct Case {
    const char* label;
    std::function<void(ScriptedReactor&, double, const double*, double*)> rhs;
    long long budget;  // 0: the march's own
    std::vector<const char*> said, unsaid;
    double moles = 0.0;  // INLET_Moles; 0: the feed's 1 kmol/s
  };
  // Every flow relaxes at 84 per unit of Z to 0.02 kmol/s, the fed ones
  // (0.2 kmol/s) at 2.8 times a step's use-up length: the steps do not
  // follow the bed, while the integrator marches it.
  auto relaxing = [](ScriptedReactor& b, double, const double* y, double* ydot) {
    for (int i : b.activeSpecies) ydot[i] = -84.0 * (y[i] - 0.02);
  };
  const Case cases[] = {
      {"a corrected heat capacity lost at a middle stage",
       [](ScriptedReactor& b, double t, const double* y, double* ydot) {
         const double T = y[b.speciesCount];
         if (t >= 0.25 && !b.marchWork.capacityLoss.lost)
           b.marchWork.capacityLoss = MarchWork::CapacityLoss::found(t, T, 0.01, -0.001);
         ydot[b.speciesCount] = t >= 0.25 ? 0.0 : 600.0;
       },
       0,
       {"point [0,2]: a Runge-Kutta step from Z 0.233333333 to 0.266666667 leaves the states the march goes on from at "
        "its stage at Z 0.25: there T 151 K, P 1000 Pa, flow 0.8 kmol/s, the corrected heat capacity C x "
        "B1.CPCORR_B + B1.CPCORR_A falls to -0.001 at Z 0.25, T 151 K (C 0.01, ",
        "; the march stops at Z 0.233333333 short of 0.333333333, where T 141 K"},
       {}},
      {"the pressure and the temperature below 0 at one stage",
       [](ScriptedReactor& b, double, const double*, double* ydot) {
         ydot[b.speciesCount] = -1e5;
         ydot[b.speciesCount + 1] = -1e6;
       },
       0,
       {"point [0,1]: a Runge-Kutta step from Z 1e-10 to 0.0333333334 leaves the states the march goes on from at its "
        "stage at Z 0.0166666668: there T -1665.67 K, P -15666.7 Pa, flow 0.8 kmol/s, the pressure is not above 0;"},
       {"the temperature is not above 0"}},
      // A right-hand side at a temperature below 0 loses the heat capacity
      // (as heat capacities taken at such a temperature may): the stage is
      // refused for its temperature before that right-hand side is taken.
      {"a temperature below 0 at a stage whose right-hand side would lose the capacity",
       [](ScriptedReactor& b, double t, const double* y, double* ydot) {
         const double T = y[b.speciesCount];
         if (!(T > 0.0) && !b.marchWork.capacityLoss.lost)
           b.marchWork.capacityLoss = MarchWork::CapacityLoss::found(t, T, -0.01, -0.01);
         ydot[b.speciesCount] = -1e5;
       },
       0,
       {"stage at Z 0.0166666668: there T -1665.67 K, P 1000 Pa, flow 0.8 kmol/s, the temperature is not above 0;"},
       {"heat capacity"}},
      {"flows that steps 4 times as many as the march's follow",
       [](ScriptedReactor& b, double, const double* y, double* ydot) {
         for (int i : b.activeSpecies) ydot[i] = -84.0 * y[i];
       },
       0,
       {"does not follow the bed: there T 1 K, P 1000 Pa, flow 0.81792 kmol/s, the flows change by -0.008 of what the "
        "slopes at their start forecast",
        "one step does not follow the bed, while 20 steps over the rest of the interval, 4 times as many, follow it "
        "and end where twice as many do, within the march's tolerances and 0.02 of the pressure: the steps are too few "
        "for this bed; a march "
        "of RK4Cell_No 20 crosses the bed and ends where one of twice as many steps does at every point, within "
        "those tolerances: raise RK4Cell_No to 20"},
       {"integrator"}},
      // The integrator's trial march of that bed takes 286 right-hand sides,
      // and spends a budget of 286 before its end.
      {"relaxing flows, the integrator's march within the march's budget",
       relaxing,
       287,
       {"one step leaves the states the march goes on from, while 10 steps over the rest of the interval (RK4Cell_No "
        "10) stay within them, and up to RK4Cell_No 10, the finest the march's budget and the replay's work allow, no "
        "count below it ends where twice as many do: march with the integrator (ODESolverMode 1), whose march crosses "
        "the bed"},
       {}},
      {"relaxing flows, the integrator's march beyond the march's budget",
       relaxing,
       286,
       {"no count below it ends where twice as many do"},
       {"integrator"}},
      // T grows by 10.86 a step (its stages reach 10.53 K at most): the
      // capacity is lost at the right-hand side of the second step's start,
      // which is refused there, with the first step's end.
      {"a corrected heat capacity lost at a step's start",
       [](ScriptedReactor& b, double t, const double* y, double* ydot) {
         const double T = y[b.speciesCount];
         if (T > 10.7 && !b.marchWork.capacityLoss.lost)
           b.marchWork.capacityLoss = MarchWork::CapacityLoss::found(t, T, 0.01, -0.001);
         ydot[b.speciesCount] = 75.0 * T;
       },
       0,
       {"point [0,1]: a Runge-Kutta step from Z 0.0333333334 to 0.0666666668 leaves the states the march goes on from "
        "at its stage at Z 0.0333333334: there T 10.8568 K, P 1000 Pa, flow 0.8 kmol/s, the corrected heat capacity"},
       {}},
      // Fed at a millionth of the flow, H2 is used up at a constant rate
      // within the first step, which ends at -5e-9 kmol/s: within the
      // tolerances, but a mole fraction of -0.0084.
      {"a composition below the floor at a step's end",
       [](ScriptedReactor& b, double, const double*, double* ydot) {
         ydot[b.species_index_of("H2")] = -(0.2e-6 + 5e-9) / ((1.0 / 6.0 - 1e-10) / 5.0);
       },
       0,
       {"takes the flow of H2 below 0, being 1.03 times the length over which that flow would be used up at its rate "
        "there"},
       {},
       1e-6},
      // H2 rises at the step's start and falls at its other stages, to
      // below 0 at its end: the flow was not falling where the step began.
      {"a flow taken below 0 that was not falling",
       [](ScriptedReactor& b, double t, const double*, double* ydot) {
         ydot[b.species_index_of("H2")] = t < 0.01 ? 1.0 : -30.0;
       },
       0,
       {"the flow of H2 is -0.628 kmol/s, below 0", "takes the flow of H2 below 0"},
       {"being", "swings"}},
      // H2 is used up at a constant rate within the first step while the
      // pressure, falling as dP/dZ = -k / P, reaches 0 at Z 0.05: finer
      // steps stop where it heads to 0, the cause named.
      {"a flow taken below 0 where the pressure heads to 0",
       [](ScriptedReactor& b, double, const double* y, double* ydot) {
         ydot[b.species_index_of("H2")] = -6.3;
         ydot[b.speciesCount + 1] = -1e7 / y[b.speciesCount + 1];
       },
       0,
       {"the flow of H2 is -0.01 kmol/s, below 0", "the pressure heads to 0"},
       {"takes the flow", "swings"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto s = sheet(false, "ODESolverMode 0\nRK4Cell_No 5\n");
    ScriptedReactor& b = *s->block;
    std::vector<double>& x = s->x();
    feed(b, x);
    x[b.indexMap.var_INLET_Pres] = 1000.0;
    if (c.moles > 0.0) x[b.indexMap.var_INLET_Moles] = c.moles;
    if (c.budget > 0) b.marchWork.budget = c.budget;
    b.rhs = [&](double t, const double* y, double* ydot) {
      for (int i = 0; i < b.speciesCount + 2; ++i) ydot[i] = 0.0;
      c.rhs(b, t, y, ydot);
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(b.march(x.data()), 1);
    // No integrator line: the march's own steps take none, and the trials'
    // integrator says nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(s->progress.empty());
    const std::string& last = s->progress.back();
    for (const char* text : c.said) EXPECT_NE(last.find(text), std::string::npos) << text << "\n" << last;
    for (const char* text : c.unsaid) EXPECT_EQ(last.find(text), std::string::npos) << text << "\n" << last;
    // The trial marches behind the advice said nothing but the line that
    // announced them where they may take long, and gave back the march's
    // settings and work.
    const bool announced = s->said("checking the advice by marches of the whole bed");
    EXPECT_EQ(s->progress.size(), static_cast<std::size_t>(b.marchCounters.points) + 1 + announced);
    EXPECT_EQ(b.reactorConfig->ODESolverMode, 0);
    EXPECT_EQ(b.reactorConfig->RK4Cell_No, 5);
    EXPECT_FALSE(b.marchWork.trialMarch);
    EXPECT_EQ(b.marchWork.budget, c.budget > 0 ? c.budget : march_budget::kRightHandSides);
  }
}

// The scripted feed at 600 K and 1e7 Pa, and its inlet state from a march
// of no change.
std::vector<double> inlet_at_600K(ScriptedReactor& b, std::vector<double>& x) {
  feed(b, x);
  x[b.indexMap.var_INLET_Temp] = 600.0;
  x[b.indexMap.var_INLET_Pres] = 1e7;
  b.rhs = [&b](double, const double*, double* ydot) { std::fill(ydot, ydot + b.speciesCount + 2, 0.0); };
  EXPECT_EQ(b.march(x.data()), 0);
  std::vector<double> inlet(b.speciesCount + 2);
  b.point_state(x.data(), 0, inlet.data());
  return inlet;
}

// A march of the block's right-hand side as scripted: it completes where
// `said` is empty, else stops with a last line that holds it.
void expect_march(ScriptedSheet& s, const char* said) {
  s.progress.clear();
  testing::internal::CaptureStderr();
  const int status = s.block->march(s.x().data());
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(s.progress.empty());
  const std::string& last = s.progress.back();
  EXPECT_EQ(status, *said == '\0' ? 0 : 1) << last;
  if (*said != '\0') {
    EXPECT_NE(last.find(said), std::string::npos) << said << "\n" << last;
  }
}

// The step over the relaxation length, z < 0, at which a classical step
// of a linear relaxation keeps the share s of the change its start slope
// forecasts: (R(z) - 1) / z = 1 + z / 2 + z^2 / 6 + z^3 / 24, R the step's
// growth, rises from 0 at the stability limit -2.785 to 1 at 0.
double relaxation_for_share(double s) {
  double low = -2.7853, high = 0.0;
  for (int k = 0; k < 200; ++k) {
    const double z = 0.5 * (low + high);
    (1.0 + z / 2.0 + z * z / 6.0 + z * z * z / 24.0 > s ? high : low) = z;
  }
  return 0.5 * (low + high);
}

// A point the Runge-Kutta steps hand over that parts from what the bed
// conserves is a stop of those steps like any other, and its line advises:
// hydrogen's flow follows 0.004 cos(12 pi Z), a whole period in each
// interval of the isothermal bed, which one step an interval integrates to
// -0.004 / 18 (the bed's hydrogen atoms parting by 6.5e-5 of the inlet's)
// and two steps to 0; the march of two steps an interval, and the
// integrator's, cross the bed keeping them.
TEST_F(MarchControlTest, ARungeKuttaPointThatPartsFromWhatTheBedConservesIsAdvised) {
  auto s = sheet(false, "EnergyMode 0\nODESolverMode 0\nRK4Cell_No 1\n");
  ScriptedReactor& b = *s->block;
  std::vector<double>& x = s->x();
  b.judged = true;
  b.rhs = [&b](double t, const double*, double* ydot) {
    for (int i = 0; i < b.speciesCount + 2; ++i) ydot[i] = 0.0;
    ydot[b.h2Index] = 0.004 * std::cos(12.0 * M_PI * t);
  };
  feed(b, x);
  EXPECT_EQ(b.march(x.data()), 1);
  ASSERT_FALSE(s->progress.empty());
  const std::string& last = s->progress.back();
  for (const char* said :
       {"point [0,1]: the Runge-Kutta steps from Z 1e-10 to 0.166666667, RK4Cell_No 1, hand over a point that parts "
        "from what the bed conserves: there T 1 K, P 1 Pa, flow ",
        ", beyond the 1e-05 within which the march's arithmetic keeps what every reaction of the network conserves; "
        "the march stops at Z 1e-10 short of 0.166666667, where ",
        "raise RK4Cell_No to 2 or march with the integrator (ODESolverMode 1), whose march crosses the bed as well"})
    EXPECT_NE(last.find(said), std::string::npos) << said << "\n" << last;
  EXPECT_EQ(last.find("no state of the bed"), std::string::npos) << last;
}

// A Runge-Kutta step is judged by the share of its start slope's forecast
// (the step times that slope) that its change keeps, beside each threshold.
// T, the flow of H2 or P relaxes linearly towards a level while every other
// slope is 0: every step keeps the same share, and the forecast falls by the
// step's growth R from one step to the next.  Every step keeps at least
// 0.05 of a forecast of 1 K or more (from 1.5 K the forecast falls below
// 1 K within the first interval, whose point twice as many steps confirm);
// a forecast below 1 K, of the flows below 1e-3 of the total flow, or of P
// below 0.01 of the pressure at the step's start, is not judged.
TEST_F(MarchControlTest, AStepIsJudgedByTheShareOfItsForecastItKeeps) {
  enum Quantity { kT, kFlows, kP };
  struct Case {
    const char* label;
    Quantity quantity;  // that relaxes
    double share;       // of each step's forecast that it keeps
    double forecast;    // of the first step: K, or a share of the total flow or of P
    const char* said;   // in the stop line; "" where the march completes
  };
  const Case cases[] = {
      {"every step keeps just above 0.05 of it", kT, 0.055, 1.5, ""},
      {"every step keeps just below 0.05 of it", kT, 0.045, 1.5,
       "point [0,1]: a Runge-Kutta step from Z 1e-10 to 0.0333333334 does not follow the bed: there T 599.932 K, P "
       "1e+07 Pa, flow 0.8 kmol/s, T changes by -0.0675 K where the slope at its start forecasts -1.5 K (the step "
       "times that slope), 0.045 of it, below the 0.05 of it that a step following the bed keeps; the march stops at "
       "Z 1e-10 short of 0.166666667, where T 600 K"},
      {"a forecast just below 1 K", kT, 0.045, 0.99, ""},
      {"a forecast just above 1 K", kT, 0.045, 1.01,
       "T changes by -0.0455 K where the slope at its start forecasts -1.01 K (the step times that slope), 0.045 of "
       "it, below the 0.05"},
      {"flows forecast to change by just below 1e-3 of the total flow", kFlows, 0.045, 0.99e-3, ""},
      {"flows forecast to change by just above 1e-3 of the total flow", kFlows, 0.045, 1.01e-3,
       "does not follow the bed: there T 600 K, P 1e+07 Pa, flow 0.799964 kmol/s, the flows change by 0.045 of what "
       "the slopes at their start forecast (the step times those slopes, 0.000808 kmol/s in all; the change projected "
       "on them), below the 0.05 of it that a step following the bed keeps"},
      {"a pressure forecast to fall by just below 0.01 of it", kP, 0.045, 0.99e-2, ""},
      {"a pressure forecast to fall by just above 0.01 of it", kP, 0.045, 1.01e-2,
       "does not follow the bed: there T 600 K, P 9.99546e+06 Pa, flow 0.8 kmol/s, P changes by -4.54e+03 Pa where "
       "the slope at its start forecasts -1.01e+05 Pa (the step times that slope), 0.045 of it, below the 0.05 of it "
       "that a step following the bed keeps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto s = sheet(false, "ODESolverMode 0\nRK4Cell_No 5\n");
    ScriptedReactor& b = *s->block;
    const IndexMap& m = b.indexMap;
    std::vector<double>& x = s->x();
    // The level lies where the first step's forecast, the relaxation's z
    // times the distance to it, is the one asked.
    const std::vector<double> inlet = inlet_at_600K(b, x);
    const double h = (x[m.var_Z[1]] - x[m.var_Z[0]]) / 5.0;
    const double z = relaxation_for_share(c.share);
    const int quantity = c.quantity == kFlows ? b.species_index_of("H2") : b.speciesCount + (c.quantity == kP);
    const double scale = c.quantity == kFlows ? x[m.var_MOLES[0]] : c.quantity == kP ? inlet[quantity] : 1.0;
    const double level = inlet[quantity] - c.forecast * scale / -z;
    b.rhs = [&](double, const double* y, double* ydot) {
      std::fill(ydot, ydot + b.speciesCount + 2, 0.0);
      ydot[quantity] = z / h * (y[quantity] - level);
    };
    expect_march(*s, c.said);
  }
}

// A point whose interval holds a step that departs from its forecast by
// more than 0.1 of it stands only where the interval, marched again in
// twice as many steps from the point before, ends within 0.5 K, 5e-4 of
// the total flow and 0.02 of the pressure of it; rows beside each
// threshold.
//   - T, the flow of H2 or P relaxes linearly towards a level, each step
//     keeping 0.1 of its forecast: at the first point the ends of 5 and of
//     10 steps part by the distance to the level times R(z)^5 - R(z/2)^10,
//     R a step's growth and z the step over the relaxation length.
//   - T rises at a rate that grows by a share e at 0.3 of the first step:
//     that step keeps 1 + 5e/6 of its forecast, twice as many steps end
//     e/4 of it apart, the others follow their forecasts.  Where it keeps
//     1.09 of it the point is not checked; 1.11 is.
//   - A march whose budget leaves nothing beside its own steps checks no
//     point.
TEST_F(MarchControlTest, APointIsCheckedAgainstTwiceAsManySteps) {
  struct Case {
    const char* label;
    int quantity;      // 0: T relaxes, 1: H2 relaxes, 2: T's rate grows at 0.3 of the first step, 3: P relaxes
    double gap;        // of the ends at the first point (K, or a share of the total flow); the share for 2
    long long budget;  // 0: the march's own
    const char* said;  // in the stop line; "" where the march completes
  };
  const Case cases[] = {
      {"T's ends just within 0.5 K", 0, 0.49, 0, ""},
      {"T's ends just beyond 0.5 K", 0, 0.51, 0,
       "point [0,1]: the Runge-Kutta steps from Z 1e-10 to 0.166666667, RK4Cell_No 5, hand over a point that twice as "
       "many steps do not confirm: there T 598.23 K, P 1e+07 Pa, flow 0.8 kmol/s, twice as many steps from the point "
       "before end at T 597.72 K, 0.51 K from it, beyond the 0.5 K within which they confirm a point; the march stops "
       "at Z 1e-10 short of 0.166666667, where T 600 K"},
      {"the flows' ends just within 5e-4 of the total flow", 1, 0.99, 0, ""},
      {"the flows' ends just beyond it", 1, 1.01, 0,
       "0.000505 of the total flow, beyond the 0.0005 of the total flow within which they confirm a point"},
      {"a step that keeps 1.09 of its forecast", 2, 1.09, 0, ""},
      {"a step that keeps 1.11 of its forecast", 2, 1.11, 0,
       "there T 1017.21 K, P 1e+07 Pa, flow 0.8 kmol/s, twice as many steps from the point before end at T 1014.77 K, "
       "2.44 K from it, beyond the 0.5 K"},
      {"a step that keeps 1.11 of its forecast, and no budget to spare", 2, 1.11, 120, ""},
      {"the pressure's ends just within 0.02 of it", 3, 0.99, 0, ""},
      {"the pressure's ends just beyond it", 3, 1.01, 0,
       "hand over a point that twice as many steps do not confirm: there T 600 K, P 9.34487e+06 Pa, flow 0.8 kmol/s, "
       "twice as many steps from the point before end at T 600 K, 0 K from it, and at P 9.15611e+06 Pa, 1.89e+05 Pa "
       "from it, 0.0202 of it, beyond the 0.02 of the pressure within which they confirm a point"},
  };
  auto growth = [](double z) { return 1.0 + z + z * z / 2.0 + z * z * z / 6.0 + z * z * z * z / 24.0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto s = sheet(false, "ODESolverMode 0\nRK4Cell_No 5\n");
    ScriptedReactor& b = *s->block;
    const IndexMap& m = b.indexMap;
    std::vector<double>& x = s->x();
    const std::vector<double> inlet = inlet_at_600K(b, x);
    const double z0 = x[m.var_Z[0]], h = (x[m.var_Z[1]] - z0) / 5.0, total = x[m.var_MOLES[0]];
    const int quantity = c.quantity == 1 ? b.species_index_of("H2") : b.speciesCount + (c.quantity == 3);
    if (c.quantity == 2) {
      // A forecast of 74 K a step, growing by e = 6 (share - 1) / 5.
      const double rate = 74.0 / h, e = 6.0 * (c.gap - 1.0) / 5.0;
      b.rhs = [&, rate, e](double t, const double*, double* ydot) {
        std::fill(ydot, ydot + b.speciesCount + 2, 0.0);
        ydot[b.speciesCount] = t < z0 + 0.3 * h ? rate : rate * (1.0 + e);
      };
    } else {
      const double z = relaxation_for_share(0.1);
      const double apart = std::pow(growth(z), 5) - std::pow(growth(z / 2.0), 10);
      // The distance to the level whose ends part by the gap asked: for the
      // flows a share of the total flow at the point, for P of the
      // pressure there, each of which loses the change over the interval.
      const double allowed = (c.quantity == 1 ? 5e-4 : 0.02) * c.gap;
      const double scale = c.quantity == 1 ? total : inlet[quantity];
      const double distance =
          c.quantity == 0 ? c.gap / apart : allowed * scale / (apart + allowed * (1.0 - std::pow(growth(z), 5)));
      const double level = inlet[quantity] - distance;
      b.rhs = [&, z, h, level](double, const double* y, double* ydot) {
        std::fill(ydot, ydot + b.speciesCount + 2, 0.0);
        ydot[quantity] = z / h * (y[quantity] - level);
      };
    }
    if (c.budget > 0) b.marchWork.budget = c.budget;
    expect_march(*s, c.said);
  }
}

// The judgement of a state's flows, beside each of its thresholds: a flow
// below 0 by more than the march's tolerances allow it (1e-9 of itself and
// the bed's absolute tolerance: 1e-8 kmol/s for a bed fed 1e-3 kmol/s,
// 1e-12 kmol/s for one fed 1e-7 kmol/s), and within them a mole fraction
// below -1e-3 or a total flow below 0; and where they stand in the
// judgement's order.  Hydrogen carries the rest of the total flow.
TEST_F(MarchControlTest, AStatesFlowsAreJudgedAgainstTheTolerancesAndTheFloor) {
  struct Case {
    const char* label;
    double total;   // kmol/s, of the species MOLES counts
    double lowest;  // the flow of NP_C10
    double P, T;    // Pa, K
    StateFault fault;
    double inlet = 1e-3;  // the bed's inlet flow, kmol/s
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"a flow just below the tolerance below 0", 1e-3, -1.01e-8, 1e5, 600.0, StateFault::FlowBelowZero},
      {"a flow just within it", 1e-3, -0.99e-8, 1e5, 600.0, StateFault::None},
      {"a bed fed 1e-7 kmol/s: a flow just below its tolerance below 0", 1e-7, -1.01e-12, 1e5, 600.0,
       StateFault::FlowBelowZero, 1e-7},
      {"a bed fed 1e-7 kmol/s: a flow just within it", 1e-7, -0.99e-12, 1e5, 600.0, StateFault::None, 1e-7},
      {"a mole fraction just below the floor", 1e-9, -1.01e-12, 1e5, 600.0, StateFault::Composition},
      {"a mole fraction just above it", 1e-9, -0.99e-12, 1e5, 600.0, StateFault::None},
      {"a total flow below 0 within the tolerances", -1e-12, -2e-12, 1e5, 600.0, StateFault::Composition},
      {"no flow below 0", 1e-3, 0.0, 1e5, 600.0, StateFault::None},
      {"a pressure not above 0 is judged first", 1e-3, -1e-3, 0.0, 600.0, StateFault::Pressure},
      {"a temperature not above 0 too", 1e-3, -1e-3, 1e5, -1.0, StateFault::Temperature},
      {"a flow that is not finite too", 1e-3, nan, 1e5, 600.0, StateFault::NotFinite},
  };
  auto s = sheet(false);
  KZEORXR& b = *s->block;
  const int np = b.species_index_of("NP_C10");
  ASSERT_TRUE(b.speciesActive[np]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    b.marchWork.flowAbsolute = march_tolerance::flow_absolute(c.inlet);
    std::vector<double> state(b.speciesCount + 2, 0.0);
    state[np] = c.lowest;
    state[0] = c.total - (std::isnan(c.lowest) ? 0.0 : c.lowest);
    state[b.speciesCount] = c.T;
    state[b.speciesCount + 1] = c.P;
    EXPECT_EQ(b.state_fault(state.data()), c.fault);
  }
}

// A total flow of 0 at an interval's end gives mole fractions of 0 (the
// guarded reciprocal of the total), not 0 / 0.
TEST_F(MarchControlTest, AVanishingTotalGivesFractionsOfZero) {
  for (bool fragments : {false, true}) {
    SCOPED_TRACE(fragments ? "fragments" : "lumping");
    auto s = sheet(fragments);
    ScriptedReactor& b = *s->block;
    const IndexMap& m = b.indexMap;
    std::vector<double>& x = s->x();
    b.rhs = [&b](double, const double*, double* ydot) {
      for (int i = 0; i < b.speciesCount + 2; ++i) ydot[i] = 0.0;
    };
    feed(b, x);
    x[m.var_INLET_Moles] = 0.0;
    ASSERT_EQ(b.march(x.data()), 0);
    const int last = m.points() - 1;
    EXPECT_EQ(x[m.var_MOLES[last]], 0.0);
    for (int i = 0; i < b.speciesCount; ++i) {
      if (!b.speciesActive[i]) continue;
      EXPECT_EQ(x[m.var_MF.row(last)[i]], 0.0) << b.speciesNames[i];
    }
  }
}

// The flows' absolute tolerance is the bed's own, 1e-5 of its inlet's
// flow: 8e-12 kmol/s for the feed's 8e-7 kmol/s (INLET_Moles 1e-6).  Where
// every flow relaxes at 20 per unit of Z to 5e-6 of its inlet value, the
// total falls below the tolerance from Z 0.62 on, at the last four of the
// 9 points: a march that completes says so, and a stop there (its budget
// spent where the temperature oscillates fast, from Z 0.7 on) gives it as a
// fact.  Relaxing to 2e-5 of the inlet's it stays above, and nothing is
// said.
TEST_F(MarchControlTest, ATotalFlowBelowTheBedsOwnToleranceIsSaid) {
  struct Row {
    const char* label;
    double share;  // of its inlet value, each flow's relaxes to
    bool cut;      // the budget spent where T oscillates
    const char* said;
  };
  const Row rows[] = {
      {"below at the last four points", 5e-6, false,
       "right-hand sides\nthe total flow lies below the integrator's absolute tolerance of 8e-12 kmol/s at 4 of the 9 "
       "points (the least "},
      {"a stop below it", 5e-6, true,
       "; the total flow lies below the integrator's absolute tolerance of 8e-12 kmol/s (B1.INLET_MOLES is 1e-06)"},
      {"above it everywhere", 2e-5, false, "march done: 9 points"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    auto s = sheet(false);
    ScriptedReactor& b = *s->block;
    std::vector<double>& x = s->x();
    std::vector<double> target;  // each flow's end, from the inlet's state
    bool oscillates = false;
    b.rhs = [&b, &target, &oscillates, share = r.share](double t, const double* y, double* ydot) {
      if (target.empty()) target.assign(y, y + b.speciesCount);
      for (int i = 0; i < b.speciesCount + 2; ++i)
        ydot[i] = i < b.speciesCount ? -20.0 * (y[i] - share * target[static_cast<std::size_t>(i)]) : 0.0;
      if (oscillates && t > 0.7) ydot[b.speciesCount] = 1e4 * std::cos(1e5 * t);
    };
    feed(b, x);
    x[b.indexMap.var_INLET_Moles] = 1e-6;
    const std::vector<double> inlet = x;
    if (r.cut) {
      // The work before the interval from [2,0], where T oscillates.
      ASSERT_EQ(b.march(x.data()), 0);
      x = inlet;
      oscillates = true;
      b.marchWork.budget = b.workAtCall[4] + 2000;
      b.workAtCall.clear();
      s->progress.clear();
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(b.march(x.data()), r.cut ? 1 : 0);
    testing::internal::GetCapturedStderr();
    std::string all;
    for (const std::string& line : s->progress) all += line + "\n";
    EXPECT_NE(all.find(r.said), std::string::npos) << all;
    EXPECT_EQ(all.find("absolute tolerance") != std::string::npos, r.share < 1e-5) << all;
  }
}

// "ODESolverMode" other than 0 takes the integrator, one call per
// interval while a call suffices; a negative value (which the reader
// already stores as 1) too.
TEST_F(MarchControlTest, AnySolverModeButZeroTakesTheIntegrator) {
  std::vector<double> reference;
  for (int mode : {1, 2, -1, -7}) {
    SCOPED_TRACE(mode);
    auto s = sheet(false, "ODESolverMode " + std::to_string(mode) + "\n");
    ScriptedReactor& b = *s->block;
    const IndexMap& m = b.indexMap;
    b.reactorConfig->ODESolverMode = mode;  // past the reader
    b.rhs = oscillating(b, 0.5, 3.0);
    std::vector<double>& x = s->x();
    ASSERT_EQ(b.march(x.data()), 0);
    EXPECT_EQ(b.marchCounters.integratorCalls, m.zoneCount * (m.pointsPerZone - 1));
    if (reference.empty()) reference = x;
    EXPECT_EQ(x, reference);
  }
}

// The Runge-Kutta march's work is known before it starts, four right-hand
// sides a step, RK4Cell_No steps in each of the grid's six intervals: one
// beyond the march's budget is refused before anything is marched, naming
// the setting, the work and the budget; one just inside it runs.
TEST_F(MarchControlTest, ARungeKuttaMarchBeyondItsBudgetIsRefused) {
  struct Case {
    int steps;
    long long budget;  // 0: the march's own
    const char* said;  // empty when the march runs
  };
  const Case cases[] = {
      {2147483647, 0,
       "cannot start: the Runge-Kutta march (ODESolverMode 0) takes RK4Cell_No 2147483647 steps in each of its 6 "
       "intervals, 4 right-hand sides a step: 51539607528 right-hand sides, more than the march's budget of 5500000 "
       "(RK4Cell_No 229166 at most, or ODESolverMode 1 for the integrator)"},
      {101, 2400,
       "RK4Cell_No 101 steps in each of its 6 intervals, 4 right-hand sides a step: 2424 right-hand sides, "
       "more than the march's budget of 2400 (RK4Cell_No 100 at most"},
      {100, 2400, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    auto s = sheet(false, "ODESolverMode 0\nRK4Cell_No " + std::to_string(c.steps) + "\n");
    ScriptedReactor& b = *s->block;
    std::vector<double>& x = s->x();
    marchtest::set_mild(b, x, -4);
    b.rhs = oscillating(b, 0.5, 3.0);
    if (c.budget > 0) b.marchWork.budget = c.budget;
    const bool runs = *c.said == '\0';
    EXPECT_EQ(s->sheet.initial_values(), runs);
    ASSERT_FALSE(s->progress.empty());
    if (runs) {
      EXPECT_TRUE(s->said("march done"));
      EXPECT_EQ(b.marchCounters.rhsCalls, 4LL * c.steps * 6);
    } else {
      EXPECT_TRUE(s->said(c.said)) << s->progress.back();
      EXPECT_EQ(b.marchCounters.rhsCalls, 0);
      EXPECT_EQ(b.marchCounters.points, 0);
    }
  }
}

// How marches of strong kinetics end, with the work they may take, on
// small lumping networks: the mild example's feed, and a light feed on the
// network of five carbons, at small flows, where each marches as its twin
// at 1e-3 kmol/s with rates as many decades faster does.  The light feed at
// lgA 8 and 1e-9 kmol/s takes so many steps in its first interval that its
// first call is continued, and the march completes in some 2,900
// right-hand sides.  A march completes whatever its pace, as long as its
// budget lasts: a budget of exactly its own work lets it complete with the
// same values.  Once the budget is spent it stops at once, within the
// budget and one iteration matrix (and the stop line's own slopes), with
// the budget line.  While it runs, the march says how far it got every
// 250,000 right-hand sides, with the temperature there, the Runge-Kutta
// steps as the integrator.  The budget alone is under test: the marches
// are not held against what the bed conserves here.
TEST_F(MarchControlTest, MarchesEndWithinTheirBudget) {
  enum class Budget { Default, ItsOwnWork, HalfItsWork, Set };
  struct Case {
    const char* label;
    const char* config;
    const Fractions& feed;
    double lgA, flow;
    Budget budget;
    long long set;  // the budget with Budget::Set
    bool completes;
    int mostCalls;
    long long mostRightHandSides;
  };
  const Fractions& mild = kMildFeed;
  const Fractions& light = kLightFeed;
  const char* fiveCarbons = "MaxCarbon 5\nMinLumpCarbon 19\nLumpCarbonInterval 4\n";
  const char* tenCarbons = "MinLumpCarbon 19\n";
  const std::string rungeKutta = std::string(fiveCarbons) + "ODESolverMode 0\nRK4Cell_No 11000\n";
  const Case cases[] = {
      {"a light feed at 1e-10 kmol/s", fiveCarbons, light, 2, 1e-10, Budget::Default, 0, true, 7, 3500},
      {"a light feed whose first call is continued", fiveCarbons, light, 8, 1e-9, Budget::Default, 0, true, 7, 3500},
      {"strong kinetics at 5e-10 kmol/s", tenCarbons, mild, 0, 5e-10, Budget::Default, 0, true, 8, 60000},
      {"a budget of exactly the march's work", tenCarbons, mild, -2, 2e-10, Budget::ItsOwnWork, 0, true, 7, 15000},
      {"a budget of half the march's work", tenCarbons, mild, -2, 2e-10, Budget::HalfItsWork, 0, false, 7, 0},
      {"strong kinetics at 5e-11 kmol/s", tenCarbons, mild, 0, 5e-11, Budget::Set, 30000, false, 10, 0},
      {"the light feed with a budget of 2,001", fiveCarbons, light, 2, 1e-10, Budget::Set, 2001, false, 10, 0},
      {"Runge-Kutta steps, 66,000 of them", rungeKutta.c_str(), mild, -2, 1e-3, Budget::Default, 0, true, 0, 264100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto s = sheet(false, c.config);
    ScriptedReactor& b = *s->block;
    const IndexMap& m = b.indexMap;
    std::vector<double>& x = s->x();
    set_bed(b, x, c.lgA, c.feed);
    x[m.var_INLET_Moles] = c.flow;
    b.marchWork.ledger.judges = false;
    const std::vector<double> inlet = x;
    std::vector<double> reference;
    testing::internal::CaptureStderr();
    if (c.budget == Budget::ItsOwnWork || c.budget == Budget::HalfItsWork) {
      // The march with the default budget first: its work.
      ASSERT_TRUE(s->sheet.initial_values());
      reference = x;
      x = inlet;
      b.marchWork.budget = c.budget == Budget::ItsOwnWork ? b.marchCounters.rhsCalls : b.marchCounters.rhsCalls / 2;
      s->progress.clear();
    }
    if (c.budget == Budget::Set) b.marchWork.budget = c.set;
    EXPECT_EQ(s->sheet.initial_values(), c.completes);
    testing::internal::GetCapturedStderr();
    EXPECT_LE(b.marchCounters.integratorCalls, c.mostCalls);
    ASSERT_FALSE(s->progress.empty());
    std::vector<std::string> progress;
    for (const std::string& line : s->progress)
      if (line.find(": under way at Z ") != std::string::npos) progress.push_back(line);
    const auto progressLines = static_cast<long long>(progress.size());
    if (c.completes) {
      EXPECT_TRUE(s->said("march done"));
      EXPECT_LE(b.marchCounters.rhsCalls, c.mostRightHandSides);
      EXPECT_EQ(progressLines, b.marchCounters.rhsCalls / march_budget::kProgressEvery);
      if (!progress.empty()) {
        // "point [0,1]: under way at Z 0.0123 of the interval from 1e-10 to
        // 0.166667, T 812 K; 250000 right-hand sides spent of ..."
        const std::string& first = progress.front();
        EXPECT_EQ(first.rfind("point [", 0), 0u) << first;
        EXPECT_NE(first.find(" of the interval from "), std::string::npos) << first;
        EXPECT_NE(first.find(" K; 250000 right-hand sides spent of the march's budget of " +
                             std::to_string(b.marchWork.budget)),
                  std::string::npos)
            << first;
      }
      // Each line's T is the temperature of the state under way: between
      // those of the points its interval joins.
      for (const std::string& line : progress) {
        int zone = 0, j = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "point [%d,%d]: under way", &zone, &j), 2) << line;
        const std::size_t at = line.find(", T ");
        ASSERT_NE(at, std::string::npos) << line;
        const double T = std::stod(line.substr(at + 4));
        const int pt = zone * m.pointsPerZone + j;
        const double low = std::min(x[m.var_Temp[pt - 1]], x[m.var_Temp[pt]]);
        const double high = std::max(x[m.var_Temp[pt - 1]], x[m.var_Temp[pt]]);
        const double margin = 0.01 * (high - low) + 1e-5 * high;
        EXPECT_GE(T, low - margin) << line;
        EXPECT_LE(T, high + margin) << line;
      }
      if (!reference.empty()) {
        EXPECT_EQ(x, reference);
      }
    } else {
      const long long budget = b.marchWork.budget;
      const long long matrix = static_cast<long long>(b.activeSpecies.size()) + 2;
      EXPECT_GE(b.marchCounters.rhsCalls, budget);
      EXPECT_LE(b.marchCounters.rhsCalls, budget + matrix + 1);
      const std::string said = ", the march's budget of " + std::to_string(budget) + " right-hand sides is spent, ";
      EXPECT_NE(s->progress.back().find(said), std::string::npos) << s->progress.back();
    }
  }
}

// A runaway whose corrections cancel the heat capacity (CPCorr_b -1,
// CPCorr_a 0.0131, every rate ten decades faster than the mild bed's):
// stopped by budgets a hundred right-hand sides apart, the corrected heat
// capacity has fallen to 1.24e-3 of its inlet value at the one (named as
// small against the mixture's own, 1.43e-5 of it, not as fallen) and to
// 8.4e-4 at the other (named as fallen).
TEST_F(MarchControlTest, BudgetStopsNameTheCorrectedHeatCapacityByItsFall) {
  struct Case {
    long long budget;
    const char* said;
    const char* unsaid;
  };
  const Case cases[] = {
      {3600,
       "by which the temperature's slope divides, is 1.87e-07 there, 1.43e-05 of the mixture's own heat capacity C",
       "has fallen"},
      {3700,
       "the corrected heat capacity C x B1.CPCORR_B + B1.CPCORR_A, by which the temperature's slope divides, has "
       "fallen to 1.26e-07 there, 0.000838 of its 0.000150547 at the inlet",
       "of the mixture's own heat capacity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    auto s = sheet(false, "MinLumpCarbon 19\n");
    ScriptedReactor& b = *s->block;
    const IndexMap& m = b.indexMap;
    std::vector<double>& x = s->x();
    set_bed(b, x, 4, kMildFeed);
    x[m.var_CPCorr_b] = -1.0;
    x[m.var_CPCorr_a] = 0.0131;
    b.marchWork.budget = c.budget;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s->sheet.initial_values());
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(s->progress.empty());
    const std::string& stop = s->progress.back();
    EXPECT_NE(stop.find("the march's budget of " + std::to_string(c.budget) + " right-hand sides is spent"),
              std::string::npos)
        << stop;
    EXPECT_NE(stop.find("the temperature changes fastest"), std::string::npos) << stop;
    EXPECT_NE(stop.find(c.said), std::string::npos) << stop;
    EXPECT_EQ(stop.find(c.unsaid), std::string::npos) << stop;
  }
}

// Without the host's variable list the hook answers 1 and touches nothing.
TEST_F(MarchControlTest, NoVariableListNoMarch) {
  write_file("KZRXRCfg.dat", rxtest::small_config(false));
  ScriptedSheet s;
  long long status = 0;
  kolv::HostAccess::user_init(*s.block, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(s.block->marchCounters.points, 0);
}

}  // namespace
