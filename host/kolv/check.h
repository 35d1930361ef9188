// The host's derivative check: every analytic Jacobian entry of a flowsheet
// against a central difference of its residuals.  It costs two residual
// walks per variable, so it is meant for small networks.
#pragma once
#include <string>
#include <vector>

#include "kolv/flowsheet.h"

namespace kolv {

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
};

struct CheckEntry {
  int equation = 0, variable = 0;  // positions
  double analytic = 0.0;           // duplicates summed; 0 outside the pattern
  double numeric = 0.0;
  double error = 0.0;              // scaled as the tolerance is
  bool inPattern = true;
  // Off beyond the tolerance, or (outside the pattern) the row moved at all.
  bool failed = false;
};

struct CheckResult {
  // False when the flowsheet could not be evaluated (errors say why); the
  // rest is then meaningless.
  bool evaluated = false;
  std::vector<std::string> errors;
  int variables = 0, equations = 0;
  long long entries = 0;   // (equation, variable) pairs compared
  long long off = 0;       // in the pattern, beyond the tolerance
  long long unpatterned = 0;  // outside the pattern, yet the row moved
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
