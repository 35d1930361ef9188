// Newton's method on a flowsheet's free (CALC) variables, with sparse LU
// factorizations of the Jacobian.
//
// Scaling: each variable's column is scaled by max(|x|, 1) and each row by
// the reciprocal of its largest |entry| * max(|x|, 1), fixed variables'
// entries included: the size of the row's largest term.  The scaled
// residual is the residual divided by that size; the relative step is
// |dx| / max(|x|, 1).  Both are judged in the largest-entry norm, so that
// rows whose residuals live at 1e-3 and at 1e10 count alike.
//
// Each iteration: residuals and Jacobian at x; a numeric factorization of
// the scaled Jacobian over the free columns (the first one full, later ones
// reusing its pivot order while that stays sound); the Newton correction
// dx.  Converged when the scaled residual is at most residualTolerance and
// the relative step of dx at most stepTolerance, at every iterate alike.
//
// Otherwise a damped step x + lambda dx, every trial point clipped to the
// variables' bounds, is judged by its error, not by its residual: at the
// trial point the simplified Newton correction (the same factors, the
// trial's residuals) must be shorter than dx, theta = |dxbar| / |dx| at
// most 1 - lambda / 4, both in scaled variables (root mean square).  The
// trial also measures how far the Newton model holds; a rejected trial is
// damped to that measure (at least halved), and one that passes with room
// to spare is retried once or twice with the larger damping.  The first
// damping of an iteration is predicted from the last step: the simplified
// correction at x against the new Newton correction tells how fast the
// Jacobian changed along it.  A simplified correction below the step
// tolerance passes, being rounding noise.  The residual may rise on the
// way: rows that define a quantity exactly at x pick up second-order
// errors along any step.  When the damping falls below its floor, no step
// along the Newton direction shrinks the error: the equations may have no
// solution near the start (a turning point lies between), and a lower
// floor only takes smaller steps to the same place.  Where the scaled
// residual lies at rounding level, the equations are solved as far as
// rounding allows, and steps go on there while they still bring new lows
// of what falls short of the tolerances asked.  When Newton stops, and
// what the stop is called, is judged from the iterates' measures in
// kolv/newton_stop.h.
//
// The test leaves out the explicit tail: variables that equations of their
// own define from the rest and that no equation outside the tail uses
// (outlet definitions and the like).  They feed nothing back, their rows
// are solved in one step once their inputs settle, and their corrections
// can swing by orders of magnitude where they divide tiny quantities; they
// take the damping the rest gets.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "kolv/flowsheet.h"
#include "kolv/solve_judge.h"
#include "kolv/sparse_lu.h"

namespace kolv {

struct NewtonResult;

struct NewtonOptions {
  int maxIterations = 50;
  double residualTolerance = 1e-10;  // scaled residual, largest entry
  double stepTolerance = 1e-8;       // relative step, largest entry
  double minDamping = 1e-4;          // the damping gives up below it
  SparseLuOptions linear;            // the sparse factorization's settings
  // The memory the factors may take, in bytes; 0: the limits the process
  // has (memory_limits: its address-space limit, its memory cgroup's, the
  // physical memory), each less what is held of it.
  double memoryLimit = 0.0;
  // Called once the analysis has estimated the factors, before the first
  // numeric factorization: the result so far holds the unknowns, the
  // nonzeros and the estimate.
  std::function<void(const NewtonResult&)> onAnalysis;
};

struct NewtonIteration {
  int iteration = 0;               // from 0
  double scaledResidual = 0.0;     // at the iteration's start point
  double step = 0.0;               // relative size of the full Newton step
  double damping = 0.0;            // fraction of it taken (0 when none was)
  int residualWalks = 0;           // of the trial steps
  bool fullFactorization = false;  // false: the pivot order was reused
  long long factorNonzeros = 0;    // entries of L + U
  double residualSeconds = 0.0, jacobianSeconds = 0.0, factorSeconds = 0.0, solveSeconds = 0.0;
};

struct NewtonResult {
  enum class Outcome { Converged, NotConverged, BadInput };
  Outcome outcome = Outcome::BadInput;
  NewtonStop stop = NewtonStop::BadInput;
  std::string reason;  // one line, empty when converged
  int iterations = 0;  // Newton steps taken
  double scaledResidual = 0.0;
  // Where the stop lies, as positions in the flowsheet's lists (0 where
  // the solve measured none): the equation of the largest scaled residual
  // at the last iterate, and the variable of the largest correction there
  // among the columns the damping judges, 0 where none of them is corrected
  // (for a singular matrix the column without a pivot, for a Jacobian entry
  // not finite its row and column).
  int stopEquation = 0, stopVariable = 0;
  int unknowns = 0;        // free variables = equations
  long long nonzeros = 0;  // of the matrix, duplicates summed, fixed columns dropped
  // The analysis's estimate of the factors (entries of L + U, and bytes),
  // and the memory they were held against with what sets it.
  long long factorEstimate = 0;
  double factorBytes = 0.0, memoryLimit = 0.0;
  std::string memoryLimitSource;
  std::vector<NewtonIteration> log;
  // Totals over the solve, in seconds, and the evaluations behind them.
  double residualSeconds = 0.0, jacobianSeconds = 0.0, analyzeSeconds = 0.0, factorSeconds = 0.0, solveSeconds = 0.0;
  int residualWalks = 0, jacobianWalks = 0, factorizations = 0, refactorizations = 0;
  std::vector<std::string> errors;  // the flowsheet's, when a walk failed
  bool converged() const { return outcome == Outcome::Converged; }
};

// Solves a declared flowsheet from its current values (connections have
// moved theirs; run initial_values() first where the blocks provide them).
// Registers the pattern when that has not been done.  Leaves the last
// iterate in the flowsheet's values.  onIteration, when set, sees every
// iteration as it ends.  The sparse analysis and factorizations that run
// out of memory end the solve (OutOfMemory); any other allocation that
// fails throws std::bad_alloc.
KOLV_API NewtonResult solve_newton(Flowsheet& sheet, const NewtonOptions& options = {},
                                   const std::function<void(const NewtonIteration&)>& onIteration = {});

}  // namespace kolv
