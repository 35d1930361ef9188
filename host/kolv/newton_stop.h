// When Newton's method stops, and what the stop is called, judged from
// what the solve measured at its iterates: each one's scaled residual and
// the relative size of its full Newton step, and whether the damping found
// a step from it.
//
// Rounding level is judged by the scaled residual alone.  Each row's
// residual is rounded at the size of its largest term, by which it is
// scaled: its noise is a few units of the machine epsilon.  The step's
// noise is that times the condition of the scaled Jacobian, which the
// solve does not measure and which may well exceed 1e6.  An iterate whose
// scaled residual lies at rounding level satisfies the equations as far as
// the arithmetic can tell, whatever its step: a solution as good as
// rounding allows.  Steps from it cannot lower the residual below rounding,
// but may still shrink the step (damped steps settling what the residual
// no longer sees), so a step tolerance may yet be met.  At rounding level
// both measures are noise that rises and falls from one iterate to the
// next, so one step that lowers nothing says little: Newton goes on from
// such iterates until kRoundingStall of them in a row have brought no new
// smallest value (of the whole solve) of a measure that the tolerances
// asked still want smaller, the scaled residual or the step.
//
// At an iterate whose Newton step is measured, in this order:
//   Converged      the scaled residual and the step within the tolerances
//                  asked;
//   RoundingLevel  the scaled residual at rounding level at this iterate
//                  and the kRoundingStall - 1 before it, and none of
//                  them brought a new smallest value of a measure that
//                  falls short of its tolerance at this iterate;
//   IterationCap   maxIterations steps taken (RoundingLevel when the
//                  scaled residual lies at rounding level);
//   none           a damped step follows.
// When the damping falls below its floor at an iterate: RoundingLevel when
// its scaled residual lies at rounding level, else DampingFloor.
#pragma once
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "kolv/newton.h"

namespace kolv {

// Scaled residuals this small are rounding noise: a few units of the
// machine epsilon.
constexpr double kRoundingLevel = 8.0 * std::numeric_limits<double>::epsilon();

// Iterates in a row at rounding level that bring no new smallest value of
// a measure still short of its tolerance, after which Newton stops there.
// The residual's new lows at rounding level come irregularly: the rich
// example with every lgA 0.3 decades up goes 21 iterates there without one
// (iterations 12 to 32) and then meets a residual tolerance of 1.2e-16 at
// iteration 33.  The same iterates never meet 1.1e-16: no window that lets
// the one converge stops the other before the iteration cap.
constexpr int kRoundingStall = 22;

// The stop at the iterate `now` (its scaled residual and step measured),
// the iterates before it in `earlier`; nullopt when Newton goes on.  With
// dampingFailed, the damping has fallen below its floor at `now`.
KOLV_API std::optional<NewtonStop> judge_iterate(const std::vector<NewtonIteration>& earlier,
                                                 const NewtonIteration& now, const NewtonOptions& options,
                                                 bool dampingFailed);

// The one line that says why Newton stopped at `now`, for the stops that
// judge_iterate makes other than Converged, in the same terms: the
// iterates' measures, the tolerances asked and the variable of the largest
// correction (its full name; empty where the solve names none).
KOLV_API std::string stop_reason(NewtonStop stop, const std::vector<NewtonIteration>& earlier,
                                 const NewtonIteration& now, const NewtonOptions& options, bool dampingFailed,
                                 const std::string& largestCorrection);

}  // namespace kolv
