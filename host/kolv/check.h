// The host's derivative check: every analytic Jacobian entry of a flowsheet
// against a central difference of its residuals.  It costs two residual
// walks per variable, so it is meant for small networks.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "kolv/flowsheet.h"

namespace kolv {

// How far a long check has come.
struct CheckProgress {
  const char* stage = "";   // "stepping", then "smaller steps"
  int done = 0, total = 0;  // variables of the stage
  double seconds = 0.0;     // since the check began
};

struct CheckOptions {
  // An entry is off when |numeric - analytic| * max(|x|, 1), divided by the
  // row's scale, exceeds this.  The row's scale is the largest of |f| and
  // |entry| * max(|x|, 1) over the row's entries, analytic or numeric.
  double tolerance = 1e-6;
  // The difference step of a variable: relativeStep * max(|x|, 1e-3), so
  // that a small value is not stepped across most of its own size.
  double relativeStep = 6e-6;
  // Which variables are stepped: every one (-1), or every one that has an
  // entry in the pattern and this many of the others, spread evenly over
  // them (a block's many parameters that no equation reads cost two whole
  // residual walks each).
  int othersProbed = -1;
  // A variable with entries off at its step is stepped again by a tenth of
  // that, a hundredth, ..., down to smallestStep * max(|x|, 1); an entry is
  // off only when every step disagrees.  A model may bend sharply near a
  // variable's value (near zero, where a guard takes over), within the
  // first step but not within a smaller one.  The guards near zero bend on
  // scales down to 1e-12, and a value near zero bends on its own scale, so
  // a variable within 1e-6 of zero is stepped down to 1e-6 |x|, but not
  // below smallestStepNearZero.
  double smallestStep = 1e-12;
  double smallestStepNearZero = 1e-16;
  // Called at most every progressSeconds while the check steps variables;
  // none when empty.
  std::function<void(const CheckProgress&)> progress;
  double progressSeconds = 5.0;
};

struct CheckEntry {
  int equation = 0, variable = 0;  // positions
  double analytic = 0.0;           // duplicates summed; 0 outside the pattern
  double numeric = 0.0;            // the difference at `step`
  double error = 0.0;              // scaled as the tolerance is
  double step = 0.0;               // the variable's step
  bool inPattern = true;
  // Off beyond the tolerance, or (outside the pattern) the row moved at all.
  bool failed = false;
  // Off at the variable's first step, agreeing at the smaller `step`;
  // firstNumeric and firstError are what the first step found.
  bool settled = false;
  double firstNumeric = 0.0, firstError = 0.0;
};

struct CheckResult {
  // False when the flowsheet could not be evaluated (errors say why); the
  // rest is then meaningless.
  bool evaluated = false;
  std::vector<std::string> errors;
  int variables = 0, equations = 0;
  long long entries = 0;      // (equation, variable) pairs compared
  long long off = 0;          // in the pattern, beyond the tolerance
  long long unpatterned = 0;  // outside the pattern, yet the row moved
  long long settled = 0;      // off at the first step, agreeing at a smaller one
  // Every entry compared, failed ones first, then by scaled error, largest
  // first.
  std::vector<CheckEntry> ranked;
  bool passed() const { return evaluated && off == 0 && unpatterned == 0; }
};

// Checks a declared flowsheet at its current values (connections have
// already moved theirs: the check itself does not move them again, so that a
// fed variable's column can be perturbed too).  Runs the pattern, the
// Jacobian and the residual walks; leaves the values as they were.
KOLV_API CheckResult check_derivatives(Flowsheet& sheet, const CheckOptions& options = {});

}  // namespace kolv
