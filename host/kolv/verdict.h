// The end of a solve: every block's verdict on the outcome, and what the
// driver prints once Newton's method has stopped.
//
// A block that judges a solve in its own terms (a reactor whose solution
// parts from its march, say) derives from SolveJudge beside the host's
// block class.  After every solve the driver looks for that interface on
// each block and hands it Newton's result, the last iterate in the values.
// The block says what it finds through its report() lines, a warning
// beginning "warning: ", and writes no value, residual or Jacobian entry.
// A verdict is advice: a fault in it (a status other than 0, a write) is
// printed and changes neither the exit status nor the listing.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "kolv/flowsheet.h"
#include "kolv/newton.h"

namespace kolv {

class KOLV_API SolveJudge {
 public:
  // The host's body says nothing and answers 0.
  virtual void judge_solve(const NewtonResult& outcome, long long& status);

 protected:
  SolveJudge() = default;
  SolveJudge(const SolveJudge&) = default;
  SolveJudge& operator=(const SolveJudge&) = default;
  ~SolveJudge() = default;
};

// Runs the host's hook after a solve (user_post_solve) of every block, then
// the verdict of every block that has one, each watched for writes (a
// write is undone).  Answers the faults found, one line each, oldest first.
KOLV_API std::vector<std::string> judge_blocks(Flowsheet& sheet, const NewtonResult& outcome);

// The end of `kolv solve` once Newton has stopped: on err the flowsheet's
// errors, the times and the verdict line (or the reason a solve could not
// run), then every block's verdict, its faults as advisory lines; on out
// the listing of the variables when the solve converged.  Answers the exit
// status: 0 converged, 3 not converged, 2 bad input.
KOLV_API int finish_solve(Flowsheet& sheet, const NewtonResult& outcome, std::FILE* out, std::FILE* err);

// The listing of the variables as `kolv vars` prints it: position, name,
// value, lower, upper, unit, CONST|CALC, one line each.
KOLV_API void print_variables(const Storage& st, std::FILE* out);

}  // namespace kolv
