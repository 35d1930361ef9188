// What a block needs to judge a solve: how the solve ended, as a small
// record, and the interface through which the block hears it.
//
// A block that judges a solve in its own terms (a reactor whose solution
// parts from its march, say) derives from SolveJudge beside the host's
// block class.  After every solve the driver looks for that interface on
// each block and hands it the outcome, the last iterate in the values (see
// kolv/verdict.h).  The block says what it finds through its report()
// lines, a warning beginning "warning: ", and writes no value, residual or
// Jacobian entry.  A verdict is advice: a fault in it (a status other than
// 0, a write, an exception) is printed and changes neither the exit status
// nor the listing.
//
// The record holds numbers and an enumeration only, nothing whose layout
// belongs to a library, so that a model library built apart hears it as
// the host wrote it; the interface's type information lives in the host's
// library (its one function's body), where a model library's blocks and
// the driver find the same one.
#pragma once
#include "kolv/api.h"

namespace kolv {

// How a solve ended.
enum class NewtonStop {
  Converged,
  IterationCap,     // maxIterations steps taken without convergence
  DampingFloor,     // no damped step along the Newton direction shrank the error
  RoundingLevel,    // the scaled residual at rounding level, the tolerances asked out of reach
  Singular,         // a singular matrix, or a factorization that failed otherwise
  AnalysisFailed,   // the sparse analysis failed
  NotFinite,        // a Jacobian entry, a residual or the Newton step not finite
  FactorsTooLarge,  // the factorization would likely not fit in the memory left (see check_memory)
  BadInput,         // the flowsheet could not be walked (not declared, a walk failed, not square)
  OutOfMemory,      // the sparse analysis or a factorization ran out of memory
};

// How a solve ended, as one block hears it.
struct SolveOutcome {
  NewtonStop stop = NewtonStop::BadInput;
  int iterations = 0;           // Newton steps taken
  double scaledResidual = 0.0;  // at the last iterate
  int unknowns = 0;             // of the whole system solved, every block's together
  // Where the stop lies, as positions in the host's lists (those the
  // block declared its equations and variables at): the equation of the
  // largest scaled residual at the last iterate, and the variable of the
  // largest correction there (of those the damping judges; for a singular
  // matrix the column without a pivot, for an entry not finite its
  // column).  0 where it lies in another block, or where the solve
  // measured none.
  int equation = 0;
  int variable = 0;

  bool converged() const { return stop == NewtonStop::Converged; }
  // The equations hold as far as can be told: converged, or stopped with
  // the scaled residual at rounding level.
  bool solved() const { return converged() || stop == NewtonStop::RoundingLevel; }
};

class KOLV_API SolveJudge {
 public:
  // The host's body says nothing and answers 0.
  virtual void judge_solve(const SolveOutcome& outcome, long long& status);

 protected:
  SolveJudge() = default;
  SolveJudge(const SolveJudge&) = default;
  SolveJudge& operator=(const SolveJudge&) = default;
  ~SolveJudge() = default;
};

}  // namespace kolv
