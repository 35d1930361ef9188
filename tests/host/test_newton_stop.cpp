// When Newton stops and what the stop is called, from fabricated iterate
// logs: rounding level is judged by the scaled residual alone, whatever
// the step, and two iterates in a row there end the solve once the steps
// shrink nothing that falls short of the tolerances asked.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "kolv/newton_stop.h"

namespace {

constexpr double kNoise = 2e-16;  // a scaled residual at rounding level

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

// Rows after solves measured on the examples: the README's feed at a
// residual tolerance of 1e-17 (its residual stays at 1.8e-16), the runaway
// at a step tolerance of 1e-14 (its damped steps shrink at rounding level
// until one is within it) and the fragment mode's runaway at 1e-15.
// clang-format off
const StopRow kRows[] = {
    {"within both tolerances", {{1e-3, 1.0}}, {1e-12, 1e-10}, 1e-10, 1e-8, 50, false, S::Converged, ""},
    {"first iterate at rounding level goes on", {{1e-3, 1.0}, {2.6e-12, 2.7e-12}}, {2.5e-16, 2.35e-14},
     1e-10, 1e-15, 50, false, std::nullopt, ""},
    {"second at rounding level, the residual tolerance out of reach and the residual not shrinking",
     {{4.2e-9, 3.5e-4}, {3.8e-10, 1.2e-7}, {1.8e-16, 4.4e-16}}, {1.8e-16, 5.3e-16},
     1e-17, 1e-8, 50, false, S::RoundingLevel,
     "the scaled residual lies at rounding level at iterations 2 and 3 (1.800e-16, then 1.800e-16; relative step "
     "4.400e-16, then 5.300e-16; the largest correction is to B.X), and the steps no longer shrink what falls short of "
     "the tolerances asked: the equations are solved as far as rounding allows, and the tolerances asked (scaled "
     "residual 1.000e-17, relative step 1.000e-08) cannot be met there"},
    {"second at rounding level, the residual still shrinking",
     {{5.3e-10, 2.4e-5}, {9.6e-12, 2.0e-11}, {3.3e-16, 3.3e-16}}, {2.2e-16, 4.5e-16},
     1e-17, 1e-8, 50, false, std::nullopt, ""},
    {"second at rounding level, the step still shrinking",
     {{2.6e-12, 2.7e-12}, {2.5e-16, 2.35e-14}, {2.6e-16, 1.11e-14}}, {2.2e-16, 1.075e-14},
     1e-10, 1e-14, 50, false, std::nullopt, ""},
    {"second at rounding level, the step within its tolerance at last",
     {{2.6e-16, 1.11e-14}, {2.2e-16, 1.075e-14}}, {2.0e-16, 6.9e-15},
     1e-10, 1e-14, 50, false, S::Converged, ""},
    {"second at rounding level, the step not shrinking", {{3.0e-16, 5.4e-15}, {1.5e-16, 1.2e-15}}, {1.5e-16, 1.3e-15},
     1e-10, 1e-16, 50, false, S::RoundingLevel, "the scaled residual lies at rounding level at iterations 1 and 2 ("},
    {"back above rounding level goes on", {{1e-3, 1.0}, {kNoise, 1e-14}}, {4e-15, 2e-14},
     1e-10, 1e-15, 50, false, std::nullopt, ""},
    {"just above rounding level twice goes on",
     {{1e-3, 1.0}, {1.01 * kolv::kRoundingLevel, 1e-13}}, {1.01 * kolv::kRoundingLevel, 1e-13},
     1e-17, 1e-8, 50, false, std::nullopt, ""},
    {"damping floor at rounding level, whatever the step", {{1e-3, 1.0}}, {kNoise, 1e3},
     1e-10, 1e-8, 50, true, S::RoundingLevel,
     "the damping fell below 1.000e-04 at iteration 1, where the scaled residual 2.000e-16 lies at rounding level "
     "(relative step 1.000e+03; the largest correction is to B.X): the equations are solved as far as rounding "
     "allows"},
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
     "the largest correction is to B.X): the equations are solved as far as rounding allows"},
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
