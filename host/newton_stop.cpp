#include "kolv/newton_stop.h"

#include <cstdio>

namespace kolv {

namespace {

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3e", v);
  return text;
}

bool at_rounding_level(const NewtonIteration& it) { return it.scaledResidual <= kRoundingLevel; }

// Whether the iterate before `now` lay at rounding level.
bool after_rounding_level(const std::vector<NewtonIteration>& earlier) {
  return !earlier.empty() && at_rounding_level(earlier.back());
}

// Whether a measure that the tolerances asked still want smaller, the
// scaled residual or the step, shrank from `before` to `now`.
bool unmet_measure_shrank(const NewtonIteration& before, const NewtonIteration& now, const NewtonOptions& options) {
  return (now.scaledResidual > options.residualTolerance && now.scaledResidual < before.scaledResidual) ||
         (now.step > options.stepTolerance && now.step < before.step);
}

// Whether `now` and the iterate before it lie at rounding level and the
// step between shrank nothing that falls short of the tolerances asked.
bool rounding_stalls(const std::vector<NewtonIteration>& earlier, const NewtonIteration& now,
                     const NewtonOptions& options) {
  return at_rounding_level(now) && after_rounding_level(earlier) && !unmet_measure_shrank(earlier.back(), now, options);
}

std::string iterations(int n) { return std::to_string(n) + (n == 1 ? " iteration" : " iterations"); }

}  // namespace

std::optional<NewtonStop> judge_iterate(const std::vector<NewtonIteration>& earlier, const NewtonIteration& now,
                                        const NewtonOptions& options, bool dampingFailed) {
  const bool rounding = at_rounding_level(now);
  if (dampingFailed) return rounding ? NewtonStop::RoundingLevel : NewtonStop::DampingFloor;
  if (now.scaledResidual <= options.residualTolerance && now.step <= options.stepTolerance)
    return NewtonStop::Converged;
  if (rounding_stalls(earlier, now, options)) return NewtonStop::RoundingLevel;
  if (now.iteration >= options.maxIterations) return rounding ? NewtonStop::RoundingLevel : NewtonStop::IterationCap;
  return std::nullopt;
}

std::string stop_reason(NewtonStop stop, const std::vector<NewtonIteration>& earlier, const NewtonIteration& now,
                        const NewtonOptions& options, bool dampingFailed, const std::string& largestCorrection) {
  const std::string residual = number(now.scaledResidual), step = number(now.step);
  const std::string k = std::to_string(now.iteration);
  // The variable of the largest correction, or that there is none.
  const std::string correction = largestCorrection.empty() ? "no variable that the damping judges is corrected"
                                                           : "the largest correction is to " + largestCorrection;
  switch (stop) {
    case NewtonStop::DampingFloor:
      return "the damping fell below " + number(options.minDamping) + " at iteration " + k +
             ": the simplified Newton correction does not shrink along the Newton step (scaled residual " + residual +
             ", relative step " + step + "; " + correction +
             "): the equations may have no solution near the start, which a smaller damping does not change";
    case NewtonStop::IterationCap:
      return "no convergence in " + iterations(options.maxIterations) + ": scaled residual " + residual +
             ", relative step " + step + " (" + correction + ")";
    case NewtonStop::RoundingLevel: {
      std::string where;
      if (dampingFailed)
        where = "the damping fell below " + number(options.minDamping) + " at iteration " + k +
                ", where the scaled residual " + residual + " lies at rounding level (relative step " + step + "; " +
                correction + ")";
      else if (rounding_stalls(earlier, now, options))
        where = "the scaled residual lies at rounding level at iterations " + std::to_string(earlier.back().iteration) +
                " and " + k + " (" + number(earlier.back().scaledResidual) + ", then " + residual + "; relative step " +
                number(earlier.back().step) + ", then " + step + "; " + correction +
                "), and the steps no longer shrink what falls short of the tolerances asked";
      else
        where = "no convergence in " + iterations(options.maxIterations) + ": the scaled residual " + residual +
                " lies at rounding level (relative step " + step + "; " + correction + ")";
      return where +
             ": the equations are solved as far as rounding allows, and the tolerances asked (scaled residual " +
             number(options.residualTolerance) + ", relative step " + number(options.stepTolerance) +
             ") cannot be met there";
    }
    default:
      return {};
  }
}

}  // namespace kolv
