// When Newton stops and what the stop is called, from fabricated iterate
// logs: rounding level is judged by the scaled residual alone, whatever
// the step, and 22 iterates in a row there end the solve once none of
// them brings a new smallest value of what falls short of the tolerances
// asked.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "kolv/newton_stop.h"

namespace {

constexpr double kNoise = 2e-16;  // a scaled residual at rounding level
// Scaled residuals beside rounding level's edge, 8 machine epsilons
// (1.776e-15).
constexpr double kJustBelow = 1.75e-15, kJustAbove = 1.8e-15;

// An iterate's measures: its scaled residual and its step.
struct Measured {
  double residual, step;
};

struct StopRow {
  const char* label;
  std::vector<Measured> earlier;  // the iterates before
  Measured now;                   // the iterate judged
  double residualTolerance, stepTolerance;
  int maxIterations;
  bool dampingFailed;
  std::optional<kolv::NewtonStop> stop;
  const char* said;  // the start of the reason ("" for none)
};

using S = kolv::NewtonStop;

// Iterates measured by solves: the mild example at a residual tolerance of
// 1e-17 (its residual settles at 1.44e-16 from iteration 4) and at a step
// tolerance of 3e-16 (its step at rounding level rises once, to 4.5e-16,
// and is 2.2e-16 at iteration 5); the rich example with every rate 0.3
// decades faster, whose residual at rounding level brings no new low in
// iterations 12 to 32 and falls to 1.142e-16 at iteration 33, meeting a
// tolerance of 1.2e-16 there.
std::vector<Measured> mild_solve() {
  std::vector<Measured> m = {{5.268e-10, 2.421e-5},  {9.584e-12, 2.017e-11}, {3.255e-16, 3.283e-16},
                             {2.220e-16, 4.492e-16}, {1.440e-16, 3.356e-16}, {1.440e-16, 2.220e-16}};
  while (m.size() < 30) m.push_back({1.440e-16, m.size() % 2 == 0 ? 1.798e-16 : 1.999e-16});
  return m;
}
const std::vector<Measured> kMild = mild_solve();
const std::vector<Measured> kRicher = {
    {1.262e-05, 8.135e-01}, {1.349e-04, 5.003e-03}, {1.613e-08, 2.682e-05}, {9.195e-13, 1.399e-10},
    {2.990e-16, 7.363e-15}, {2.813e-16, 6.534e-15}, {2.238e-16, 1.827e-15}, {2.238e-16, 3.181e-15},
    {2.220e-16, 4.979e-16}, {1.440e-16, 1.337e-15}, {1.440e-16, 1.128e-15}, {1.248e-16, 1.157e-15},
    {2.220e-16, 7.851e-16}, {2.220e-16, 8.786e-16}, {2.238e-16, 2.693e-15}, {2.220e-16, 1.515e-15},
    {2.238e-16, 2.189e-15}, {2.220e-16, 1.980e-15}, {2.238e-16, 2.955e-15}, {4.441e-16, 3.493e-15},
    {4.441e-16, 2.302e-15}, {2.220e-16, 2.275e-15}, {2.220e-16, 1.800e-15}, {1.455e-16, 1.110e-15},
    {1.455e-16, 1.166e-15}, {1.455e-16, 2.624e-15}, {2.220e-16, 5.392e-16}, {1.440e-16, 9.031e-16},
    {2.220e-16, 4.698e-16}, {1.455e-16, 4.892e-16}, {2.220e-16, 6.419e-16}, {1.248e-16, 4.960e-16},
    {1.248e-16, 9.396e-16}, {1.142e-16, 2.397e-15}};
// The iterates of a solve before `iteration`.
std::vector<Measured> before(const std::vector<Measured>& solve, std::size_t iteration) {
  return {solve.begin(), solve.begin() + static_cast<std::ptrdiff_t>(iteration)};
}
// `first`, then `count` iterates measuring `m`.
std::vector<Measured> then(std::vector<Measured> first, Measured m, int count) {
  first.insert(first.end(), static_cast<std::size_t>(count), m);
  return first;
}

// clang-format off
const StopRow kRows[] = {
    {"within both tolerances", {{1e-3, 1.0}}, {1e-12, 1e-10}, 1e-10, 1e-8, 50, false, S::Converged, ""},
    {"first iterate at rounding level goes on", {{1e-3, 1.0}, {2.6e-12, 2.7e-12}}, {2.5e-16, 2.35e-14},
     1e-10, 1e-15, 50, false, std::nullopt, ""},
    {"21 iterates at rounding level without a new low of the residual go on", before(kRicher, 32), kRicher[32],
     1.2e-16, 1e-8, 50, false, std::nullopt, ""},
    {"the 22nd meets the residual tolerance", before(kRicher, 33), kRicher[33], 1.2e-16, 1e-8, 50, false, S::Converged, ""},
    {"the 22nd, a new low of the residual short of its tolerance, goes on", before(kRicher, 33), kRicher[33], 1.1e-16, 1e-8, 50, false,
     std::nullopt, ""},
    {"22 iterates at rounding level without a new low of the residual stop", before(kMild, 26), kMild[26],
     1e-17, 1e-8, 50, false, S::RoundingLevel,
     "the scaled residual lies at rounding level at iterations 2 to 26 (1.440e-16 at iteration 26, relative step "
     "1.798e-16; the largest correction is to B.X), and iterations 5 to 26 brought no new smallest value of the "
     "scaled residual (1.440e-16 at iteration 4): the equations are solved as far as rounding allows, and the "
     "tolerances asked (scaled residual 1.000e-17, relative step 1.000e-08) were not met in 25 iterations at "
     "rounding level"},
    {"the step rises once at rounding level and goes on to fall below its tolerance", before(kMild, 4), kMild[4],
     1e-10, 3e-16, 50, false, std::nullopt, ""},
    {"at rounding level, the step still making new lows",
     {{2.6e-12, 2.7e-12}, {2.5e-16, 2.35e-14}, {2.6e-16, 1.11e-14}}, {2.2e-16, 1.075e-14},
     1e-10, 1e-14, 50, false, std::nullopt, ""},
    {"at rounding level, the step within its tolerance at last",
     {{2.6e-16, 1.11e-14}, {2.2e-16, 1.075e-14}}, {2.0e-16, 6.9e-15},
     1e-10, 1e-14, 50, false, S::Converged, ""},
    {"at rounding level, a new low of the step alone goes on",
     then({{1e-3, 1.0}, {1.5e-16, 1.2e-15}, {1.6e-16, 1.1e-15}}, {1.6e-16, 1.3e-15}, 20), {1.5e-16, 1.4e-15},
     1e-17, 1e-16, 50, false, std::nullopt, ""},
    {"at rounding level, neither the residual nor the step making new lows",
     then({{1e-3, 1.0}, {1.5e-16, 1.2e-15}}, {1.6e-16, 1.3e-15}, 21), {1.5e-16, 1.4e-15},
     1e-17, 1e-16, 50, false, S::RoundingLevel,
     "the scaled residual lies at rounding level at iterations 1 to 23 (1.500e-16 at iteration 23, relative step "
     "1.400e-15; the largest correction is to B.X), and iterations 2 to 23 brought no new smallest value of the "
     "scaled residual (1.500e-16 at iteration 1) or the relative step (1.200e-15 at iteration 1): "},
    {"back above rounding level goes on", {{1e-3, 1.0}, {kNoise, 1e-14}, {kNoise, 1e-14}}, {4e-15, 2e-14},
     1e-10, 1e-15, 50, false, std::nullopt, ""},
    {"just above rounding level within the last 22 goes on",
     then({{1e-3, 1.0}, {kNoise, 1e-13}, {kJustAbove, 1e-13}}, {kNoise, 1e-13}, 20), {kNoise, 1e-13},
     1e-17, 1e-8, 50, false, std::nullopt, ""},
    {"damping floor just below rounding level's edge, whatever the step", {{1e-3, 1.0}}, {kJustBelow, 1e3},
     1e-10, 1e-8, 50, true, S::RoundingLevel,
     "the damping fell below 1.000e-04 at iteration 1, where the scaled residual 1.750e-15 lies at rounding level "
     "(relative step 1.000e+03; the largest correction is to B.X): the equations are solved as far as rounding "
     "allows, and the tolerances asked (scaled residual 1.000e-10, relative step 1.000e-08) were not met in 1 "
     "iteration at rounding level"},
    {"damping floor above rounding level", {{1e-3, 1.0}}, {5e-2, 4.7e3},
     1e-10, 1e-8, 50, true, S::DampingFloor,
     "the damping fell below 1.000e-04 at iteration 1: the simplified Newton correction does not shrink along the "
     "Newton step (scaled residual 5.000e-02, relative step 4.700e+03; the largest correction is to B.X): the "
     "equations may have no solution near the start, which a smaller damping does not change"},
    {"iteration cap", {{1e-1, 1.0}, {1e-2, 1.0}}, {1e-3, 1e-1},
     1e-10, 1e-8, 2, false, S::IterationCap,
     "no convergence in 2 iterations: scaled residual 1.000e-03, relative step 1.000e-01 (the largest correction is "
     "to B.X)"},
    {"iteration cap at the first iterate", {}, {1e-3, 1e-1},
     1e-10, 1e-8, 0, false, S::IterationCap, "no convergence in 0 iterations: "},
    {"iteration cap at rounding level, the step still shrinking", {{1e-3, 1.0}, {kNoise, 1e-5}}, {kNoise, 1e-6},
     1e-10, 1e-8, 2, false, S::RoundingLevel,
     "no convergence in 2 iterations: the scaled residual 2.000e-16 lies at rounding level (relative step 1.000e-06; "
     "the largest correction is to B.X): the equations are solved as far as rounding allows, and the tolerances "
     "asked (scaled residual 1.000e-10, relative step 1.000e-08) were not met in 2 iterations at rounding level"},
};
// clang-format on

void PrintTo(const StopRow& r, std::ostream* out) { *out << r.label; }

class NewtonStops : public ::testing::TestWithParam<StopRow> {};

TEST_P(NewtonStops, JudgesTheIterateFromItsMeasures) {
  const StopRow& row = GetParam();
  std::vector<kolv::NewtonIteration> earlier;
  auto iterate = [&](const Measured& m) {
    kolv::NewtonIteration it;
    it.iteration = static_cast<int>(earlier.size());
    it.scaledResidual = m.residual;
    it.step = m.step;
    return it;
  };
  for (const Measured& m : row.earlier) earlier.push_back(iterate(m));
  const kolv::NewtonIteration now = iterate(row.now);
  kolv::NewtonOptions options;
  options.residualTolerance = row.residualTolerance;
  options.stepTolerance = row.stepTolerance;
  options.maxIterations = row.maxIterations;

  const std::optional<kolv::NewtonStop> stop = kolv::judge_iterate(earlier, now, options, row.dampingFailed);
  ASSERT_EQ(stop.has_value(), row.stop.has_value());
  if (!stop) return;
  EXPECT_EQ(*stop, *row.stop);
  const std::string reason = kolv::stop_reason(*stop, earlier, now, options, row.dampingFailed, "B.X");
  EXPECT_EQ(reason.rfind(row.said, 0), 0u) << reason;
  // A stop at rounding level is a solution as far as rounding allows,
  // never one without a solution near the start.
  EXPECT_EQ(reason.find("solved as far as rounding allows") != std::string::npos, *stop == S::RoundingLevel) << reason;
  if (*stop == S::RoundingLevel) {
    EXPECT_EQ(reason.find("no solution"), std::string::npos) << reason;
  }
}

std::string row_name(const ::testing::TestParamInfo<StopRow>& info) {
  std::string name;
  for (const char* c = info.param.label; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, NewtonStops, ::testing::ValuesIn(kRows), row_name);

}  // namespace
