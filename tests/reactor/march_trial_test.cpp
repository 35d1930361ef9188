// The trial marches behind a Runge-Kutta stop line, on the small network
// with right-hand sides the tests supply: what they say while they run
// (the integrator inside them nothing, the block one line before those
// that may take long), which of them run and within what work, and what
// the line says of a trial that could not have the integrator's memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "march_support.h"
#include "ode/lsoda_state.h"
#include "reactor/march/trial.h"
#include "scripted_march.h"

namespace {

using rxtest::ScriptedReactor;
using Rhs = std::function<void(const ScriptedReactor&, double, const double*, double*)>;

// Every flow relaxes at `rate` per unit of Z to 0.02 kmol/s: the fed ones
// (0.2 kmol/s) at rate / 30 times a step's use-up length with RK4Cell_No
// 5, so that the first step ends with them below 0 at 84 and beyond;
// at 84, 20 steps over the first interval and a march of the bed in 20
// steps an interval end where twice as many do, and at 1e6 no count the
// replay's work allows crosses the interval.
Rhs relaxing(double rate) {
  return [rate](const ScriptedReactor& b, double, const double* y, double* ydot) {
    for (int i : b.activeSpecies) ydot[i] = -rate * (y[i] - 0.02);
  };
}
// Every flow decays at 45 per unit of Z: 40 steps an interval follow it,
// and the integrator's trial gets no further than its total flow far below
// its absolute tolerance.
void decaying(const ScriptedReactor& b, double, const double* y, double* ydot) {
  for (int i : b.activeSpecies) ydot[i] = -45.0 * y[i];
}
// The pressure falls as dP/dZ = -k / P from 1000 Pa, reaching 0 at Z
// 0.4875, within the last step of the interval to [1,1].
void pressure_used_up(const ScriptedReactor& b, double, const double* y, double* ydot) {
  ydot[b.speciesCount + 1] = -1000.0 * 1000.0 / (2.0 * 0.4875) / y[b.speciesCount + 1];
}
// The flows grow with sin(3 Z) and their slopes turn into no number at Z
// 0.45.
void no_number_from_045(const ScriptedReactor& b, double t, const double*, double* ydot) {
  for (int i : b.activeSpecies)
    ydot[i] = t >= 0.45 ? std::numeric_limits<double>::quiet_NaN() : (1.0 + i % 3) * 1.5 * std::sin(3.0 * t);
}

struct Bed {
  Rhs rhs;
  int mode = 0;             // ODESolverMode
  long long budget = 0;     // 0: the march's own
  long long trialWork = 0;  // the integrator's trial's own work; 0: its default
  bool integratorWithoutMemory = false;
};

// What a march of RK4Cell_No 5 (or of the integrator) from 1000 Pa left:
// the block's lines and what reached the standard streams.
struct Marched {
  std::unique_ptr<rxtest::ScriptedSheet> sheet;
  int status = 0;
  std::string err, out;
  const std::vector<std::string>& lines() const { return sheet->progress; }
  ScriptedReactor& block() const { return *sheet->block; }
};

class MarchTrialTest : public rxtest::ScriptedMarchTest {
 protected:
  Marched march(const Bed& r) {
    Marched m;
    m.sheet = sheet(false, "ODESolverMode " + std::to_string(r.mode) + "\nRK4Cell_No 5\n");
    ScriptedReactor& b = *m.sheet->block;
    std::vector<double>& x = m.sheet->x();
    rxtest::feed(b, x);
    x[b.indexMap.var_INLET_Pres] = 1000.0;
    if (r.budget > 0) b.marchWork.budget = r.budget;
    b.marchWork.integratorTrialWork = r.trialWork;
    const Rhs rhs = r.rhs;
    b.rhs = [&b, rhs](double t, const double* y, double* ydot) {
      std::fill(ydot, ydot + b.speciesCount + 2, 0.0);
      rhs(b, t, y, ydot);
    };
    if (r.integratorWithoutMemory) kz::fail_ode_allocation_after(1, true);
    std::fflush(stdout);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    m.status = b.march(x.data());
    std::fflush(stdout);
    m.out = testing::internal::GetCapturedStdout();
    m.err = testing::internal::GetCapturedStderr();
    kz::fail_ode_allocation_after(0);
    return m;
  }
};

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The integrator writes none of its own lines, on either stream, in the
// march as in a trial march: not where its slopes turn into no number, nor
// where it cannot have its work arrays (the march's start is tried once
// more); the block's line says how the march ended.
TEST_F(MarchTrialTest, TheIntegratorSaysNothingOfItsOwn) {
  const struct {
    const char* label;
    Bed bed;
  } rows[] = {
      {"the march's own integrator, slopes that turn into no number", {no_number_from_045, 1}},
      {"the march's own integrator without memory", {relaxing(1e6), 1, 0, 0, true}},
      {"a trial's integrator, slopes that turn into no number", {no_number_from_045, 0}},
      {"a trial's integrator without memory", {relaxing(1e6), 0, 0, 0, true}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const Marched m = march(row.bed);
    EXPECT_EQ(m.status, 1);
    EXPECT_FALSE(m.block().workAtCall.empty() && !row.bed.integratorWithoutMemory);  // the integrator ran
    EXPECT_EQ(m.err, "");
    EXPECT_EQ(m.out, "");
    ASSERT_FALSE(m.lines().empty());
    EXPECT_EQ(m.lines().back().find("ran out of memory") != std::string::npos, row.bed.integratorWithoutMemory)
        << m.lines().back();
  }
}

// Trials that may take more right-hand sides together than the replay of
// the failing interval (20,000) are announced, with their bound, in a line
// just before the stop line: the integrator's trial within a march's
// budget of 20,000 is not, within 20,001 it is, and so are the counts'
// marches from 20 steps on with the integrator's million.
TEST_F(MarchTrialTest, TrialsThatMayTakeLongAreAnnouncedBeforeTheStopLine) {
  const std::string head =
      "point [0,1]: a Runge-Kutta step leaves the states the march goes on from; checking the advice by marches of "
      "the whole bed, within ";
  const struct {
    const char* label;
    Bed bed;
    std::string announced;  // "": none
  } rows[] = {
      {"the integrator's trial within 20,000", {relaxing(1e6), 0, 20'000}, ""},
      {"the integrator's trial within 20,001",
       {relaxing(1e6), 0, 20'001},
       head + "20001 right-hand sides: the integrator's, within 20001"},
      {"the counts' marches and the integrator's",
       {relaxing(84.0)},
       head + "1245280 right-hand sides: RK4Cell_No 20 to 5120, twice as many each time, within 245280 together, and "
              "the integrator's, within 1000000"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const Marched m = march(row.bed);
    const std::vector<std::string>& lines = m.lines();
    const int points = m.block().marchCounters.points;
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(points) + 1 + !row.announced.empty());
    EXPECT_NE(lines.back().find("a Runge-Kutta step from Z 1e-10 to 0.0333333334 leaves the states the march goes on "
                                "from: there"),
              std::string::npos)
        << lines.back();
    EXPECT_NE(lines.back().find("march with the integrator (ODESolverMode 1), whose march crosses the bed"),
              std::string::npos)
        << lines.back();
    if (!row.announced.empty()) {
      EXPECT_EQ(lines[lines.size() - 2], row.announced);
    }
  }
}

// Where finer steps stop as the march did because the pressure heads to 0,
// the bed's pressure drop taking up its inlet pressure, the integrator's
// march meets the same: no trial is run, nothing is announced, and the
// line ends with the cause.
TEST_F(MarchTrialTest, NoTrialWhoseAnswerCannotChangeTheLine) {
  const Marched m = march({pressure_used_up});
  EXPECT_EQ(m.status, 1);
  EXPECT_TRUE(m.block().workAtCall.empty());  // no integrator call
  ASSERT_EQ(m.lines().size(), static_cast<std::size_t>(m.block().marchCounters.points) + 1);
  EXPECT_TRUE(ends_with(m.lines().back(),
                        "finer steps, RK4Cell_No 10240, stop at Z 0.487483724, where T 1 K, P 0.225491 Pa, flow 0.8 "
                        "kmol/s: the pressure heads to 0 (0.225 Pa against 1000 Pa at the inlet, changing by "
                        "-4.55e+06 Pa per unit of Z): the bed's pressure drop takes up its inlet pressure; the "
                        "mixture's viscosity there is 0, 0.671 % of its mass being species whose viscosity is the "
                        "constant exp(25) (hydrogen, ammonia and the heaviest lumps)"))
      << m.lines().back();
}

// The integrator's trial has work of its own, less than the march's
// budget: on the relaxing bed, whose march of the integrator takes 287
// right-hand sides, a trial within 287 crosses the bed and is advised, one
// within 286 says that it does not complete within them, with the march's
// budget, 288, which would have let it.
TEST_F(MarchTrialTest, TheIntegratorsTrialKeepsToItsOwnWork) {
  const std::string head =
      "one step leaves the states the march goes on from, while 10 steps over the rest of the interval (RK4Cell_No "
      "10) stay within them, and up to RK4Cell_No 10, the finest the march's budget and the replay's work allow, no "
      "count below it ends where twice as many do: ";
  const struct {
    long long trialWork;
    std::string end;
  } rows[] = {
      {287, head + "march with the integrator (ODESolverMode 1), whose march crosses the bed"},
      {286, head + "the integrator's march of the bed, tried within 286 right-hand sides, does not complete within "
                   "them (the march's budget is 288)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.trialWork);
    const Marched m = march({relaxing(84.0), 0, 288, row.trialWork});
    ASSERT_FALSE(m.lines().empty());
    EXPECT_TRUE(ends_with(m.lines().back(), row.end)) << m.lines().back();
  }
}

// A trial that cannot have the integrator's work arrays says so, as the
// march's own stop does, with the size of the iteration matrix: after the
// count it advises, or where it would have advised the integrator.
TEST_F(MarchTrialTest, ATrialWithoutTheIntegratorsMemorySaysSo) {
  const struct {
    const char* label;
    Rhs rhs;
    const char* before;
  } rows[] = {
      {"a count advised", decaying, "raise RK4Cell_No to 40; "},
      {"no count crosses", relaxing(1e6), "do not cross the interval: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const Marched m = march({row.rhs, 0, 0, 0, true});
    const double n = m.block().speciesCount + 2;
    char memory[240];
    std::snprintf(memory, sizeof memory,
                  "%sthe integrator's march of the bed, tried, ran out of memory: the integrator could not have its "
                  "work arrays for %.0f equations, whose iteration matrix alone takes some %.0f MB",
                  row.before, n, n * (n + 1.0) * 8.0 / 1e6);
    ASSERT_FALSE(m.lines().empty());
    EXPECT_TRUE(ends_with(m.lines().back(), memory)) << m.lines().back();
  }
}

// An announced trial says how far it got as the march does, every 250,000
// right-hand sides of the trials' work together: the integrator's march
// of the mild example's feed at lgA 8 on the network of ten carbons (the
// block's own right-hand side), which takes some 54,000 right-hand sides
// to cross the bed, after trials that took 240,000 says so at 10,000 of
// its own, and not where the trials were not announced; the integrator's
// march that a solve's warning is held against says what it checks and
// where it is.
TEST_F(MarchTrialTest, AnAnnouncedTrialSaysHowFarItGot) {
  const struct {
    const char* label;
    MarchWork::TrialShown shown;
    std::vector<std::string> lines;
  } rows[] = {
      {"announced",
       {1, 240'000, 260'000},
       {"point [0,1]: checking the advice: the integrator's march under way at Z ",
        " K; 250000 right-hand sides spent of the checking marches' bound of 260000"}},
      {"not announced", {-1, 240'000, 260'000}, {}},
      {"a solve's check",
       {-1, 240'000, 260'000, "checking the solve's warning"},
       {"checking the solve's warning: the integrator's march under way at point [",
        " K; 250000 right-hand sides spent of its bound of 260000"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    auto s = sheet(false, "MaxCarbon 10\nMinLumpCarbon 19\nODESolverMode 0\n");
    ScriptedReactor& b = *s->block;
    std::vector<double>& x = s->x();
    marchtest::set_mild(b, x, 8.0);
    for (int i = 0; i < b.molecularCount; ++i) x[b.indexMap.var_INLET[i]] = 0.0;
    for (const auto& [name, fraction] : {std::pair<const char*, double>{"H2", 0.9},
                                         {"A6_1_C7", 0.03},
                                         {"NP_C10", 0.03},
                                         {"A6_1_C10", 0.02},
                                         {"ET1_C5", 0.02}})
      x[b.indexMap.var_INLET[b.species_index_of(name)]] = fraction;
    const marchtrial::Outcome o = marchtrial::run(b, x.data(), 0, 12'000, row.shown);
    EXPECT_FALSE(o.completed);
    ASSERT_EQ(s->progress.size(), row.lines.empty() ? 0u : 1u);
    if (!row.lines.empty()) {
      EXPECT_EQ(s->progress.front().rfind(row.lines.front(), 0), 0u) << s->progress.front();
      EXPECT_TRUE(ends_with(s->progress.front(), row.lines.back())) << s->progress.front();
    }
  }
}

}  // namespace
