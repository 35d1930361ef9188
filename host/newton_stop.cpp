/*
 * Decides after a Newton iteration whether to stop, and words the reason for the user. Neither
 * public function keeps state: both work from the log of earlier iterates, the current one and the
 * options. judge_iterate picks the verdict, and stop_reason runs the same helper tests again to
 * find which path led to it. It therefore needs the same arguments that judge_iterate was given,
 * or the text may describe another case.
 */
#include "kolv/newton_stop.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace kolv {

namespace {

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3e", v);
  return text;
}

std::string iterations(int n) { return std::to_string(n) + (n == 1 ? " iteration" : " iterations"); }

bool at_rounding_level(const NewtonIteration& it) { return it.scaledResidual <= kRoundingLevel; }

// The iterates so far, `earlier` and then `now`, by their place in the log.
struct Iterates {
  // Both members are references, so the log is not copied, and an Iterates must not outlive the
  // arguments it was built from.
  const std::vector<NewtonIteration>& earlier;
  const NewtonIteration& now;
  std::size_t size() const { return earlier.size() + 1; }
  const NewtonIteration& operator[](std::size_t i) const { return i < earlier.size() ? earlier[i] : now; }
};

// How many iterates in a row, ending at `now`, lie at rounding level.
std::size_t rounding_run(const Iterates& its) {
  // Counts backwards from `now` and ends at the first iterate above rounding level, so earlier
  // spells at that level do not count. The size test comes first and keeps the index from wrapping
  // below 0.
  std::size_t run = 0;
  while (run < its.size() && at_rounding_level(its[its.size() - 1 - run])) ++run;
  return run;
}

// A measure the tolerances asked still want smaller at `now`: its smallest
// value among the iterates before the last `window` and among those last
// ones.
struct Unmet {
  const char* name;
  // Infinity stands for "no value yet". With no iterates before the window, `before` stays
  // infinite and any finite value within it counts as lowered, so a short log does not pass for a
  // stall.
  double before = std::numeric_limits<double>::infinity(), within = std::numeric_limits<double>::infinity();
  int beforeAt = -1;  // the iteration of the smallest value before
  // Strictly smaller: merely equalling the earlier best is no progress.
  bool lowered() const { return within < before; }
};

std::vector<Unmet> unmet_measures(const Iterates& its, std::size_t window, const NewtonOptions& options) {
  std::vector<Unmet> unmet;
  auto follow = [&](const char* name, double tolerance, double NewtonIteration::*measure) {
    // A measure already within its tolerance at `now` is left out, so the list is empty when both
    // are met.
    if (its.now.*measure <= tolerance) return;
    Unmet u{name};
    for (std::size_t i = 0; i < its.size(); ++i) {
      // With 10 iterates and a window of 3, indices 7 to 9 are within. The sum avoids the unsigned
      // wrap that size() - window would give on a log shorter than the window.
      const bool within = i + window >= its.size();
      if (within) {
        u.within = std::min(u.within, its[i].*measure);
      } else if (its[i].*measure < u.before) {
        u.before = its[i].*measure;
        u.beforeAt = its[i].iteration;
      }
    }
    unmet.push_back(u);
  };
  follow("the scaled residual", options.residualTolerance, &NewtonIteration::scaledResidual);
  follow("the relative step", options.stepTolerance, &NewtonIteration::step);
  return unmet;
}

// Whether Newton has stalled at rounding level: `now` and the iterates
// before it, kRoundingStall in all, lie at rounding level, and none of
// them brought a new smallest value of a measure that still falls short
// of its tolerance at `now`.
bool rounding_stalls(const Iterates& its, const NewtonOptions& options) {
  const std::size_t window = static_cast<std::size_t>(kRoundingStall);
  // Passing this test also guarantees at least `window` iterates, which stop_reason relies on when
  // it indexes back by the window.
  if (rounding_run(its) < window) return false;
  const std::vector<Unmet> unmet = unmet_measures(its, window, options);
  // One unmet measure that still reaches a new low is enough to let the iteration go on.
  return !unmet.empty() && std::none_of(unmet.begin(), unmet.end(), [](const Unmet& u) { return u.lowered(); });
}

}  // namespace

// The order of the tests sets the verdict. A failed damping is judged first, so it is not reported
// as converged even if both tolerances hold. Convergence comes before the stall test, and the
// iteration cap last, so an iterate that converges exactly at the cap still counts as converged.
// An empty result means carry on.
std::optional<NewtonStop> judge_iterate(const std::vector<NewtonIteration>& earlier, const NewtonIteration& now,
                                        const NewtonOptions& options, bool dampingFailed) {
  const bool rounding = at_rounding_level(now);
  if (dampingFailed) return rounding ? NewtonStop::RoundingLevel : NewtonStop::DampingFloor;
  if (now.scaledResidual <= options.residualTolerance && now.step <= options.stepTolerance)
    return NewtonStop::Converged;
  if (rounding_stalls({earlier, now}, options)) return NewtonStop::RoundingLevel;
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
      const Iterates its{earlier, now};
      // The run reaches back as far as rounding level lasts, so it can be longer than the stall
      // window. With 9 iterates and a run of 6, the text starts from the iterate at index 3.
      const std::size_t run = rounding_run(its);
      std::string where;
      if (dampingFailed) {
        where = "the damping fell below " + number(options.minDamping) + " at iteration " + k +
                ", where the scaled residual " + residual + " lies at rounding level (relative step " + step + "; " +
                correction + ")";
      } else if (rounding_stalls(its, options)) {
        const std::size_t window = static_cast<std::size_t>(kRoundingStall);
        where = "the scaled residual lies at rounding level at iterations " +
                std::to_string(its[its.size() - run].iteration) + " to " + k + " (" + residual + " at iteration " + k +
                ", relative step " + step + "; " + correction + "), and iterations " +
                std::to_string(its[its.size() - window].iteration) + " to " + k + " brought no new smallest value of ";
        const std::vector<Unmet> unmet = unmet_measures(its, window, options);
        // In a stall none of these measures was lowered, so the value quoted is the best from
        // before the window, with the iteration that reached it.
        for (std::size_t i = 0; i < unmet.size(); ++i)
          where += std::string(i == 0 ? "" : " or ") + unmet[i].name + " (" + number(unmet[i].before) +
                   " at iteration " + std::to_string(unmet[i].beforeAt) + ")";
      } else {
        where = "no convergence in " + iterations(options.maxIterations) + ": the scaled residual " + residual +
                " lies at rounding level (relative step " + step + "; " + correction + ")";
      }
      return where +
             ": the equations are solved as far as rounding allows, and the tolerances asked (scaled residual " +
             number(options.residualTolerance) + ", relative step " + number(options.stepTolerance) +
             ") were not met in " + iterations(static_cast<int>(run)) + " at rounding level";
    }
    // Other verdicts, convergence among them, get an empty text.
    default:
      return {};
  }
}

}  // namespace kolv
