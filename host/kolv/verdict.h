// The end of a solve, the driver's side: every block's verdict on the
// outcome, and what the driver prints once Newton's method has stopped.
// What a block needs to judge is kolv/solve_judge.h.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "kolv/flowsheet.h"
#include "kolv/newton.h"
#include "kolv/solve_judge.h"

namespace kolv {

// The outcome of a solve as the block of slot `block` hears it: where the
// stop lies given in its own positions only.
KOLV_API SolveOutcome outcome_for_block(const Flowsheet& sheet, int block, const NewtonResult& outcome);

// Runs the host's hook after a solve (user_post_solve) of every block, then
// the verdict of every block that has one, each watched for writes (a
// write is undone).  Answers the faults found, one line each, oldest first.
// Of a solve that ran out of memory (NewtonStop::OutOfMemory) before the
// blocks were declared, only the verdicts run; where no memory is left for
// copies of the arrays, a write is told but not undone.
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

// What a log of `kolv init` or `solve` names its case by, so that its
// listing can be told from another case's: "case: 76136 variables, 16255
// fixed, digest 0123456789abcdef", the digest (kolv/case_digest.h) being of
// the 64 bits of every fixed (CONST) variable's value in position order.  The listing
// prints each value to 17 significant digits, which give its bits again,
// so a reader of the listing can take the same digest of it.  Newton moves
// no fixed value: the listing of a solve names the case of its march.
KOLV_API std::string case_line(const Storage& st);

}  // namespace kolv
