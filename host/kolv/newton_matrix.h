// The matrix Newton's method factorizes: a flowsheet's Jacobian over its
// free (CALC) variables, in compressed-column form with the rows in
// equation order and duplicate (equation, variable) pairs summed into one
// slot, and its scaling.
//
// Scaling: each free variable's column is scaled by max(|x|, 1) and each
// row by the reciprocal of its largest |entry| * max(|x|, 1), fixed
// variables' entries included: the size of the row's largest term (1 for a
// row with no nonzero term).
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "kolv/api.h"
#include "kolv/flowsheet.h"

namespace kolv {

inline double magnitude(double x) { return std::max(std::fabs(x), 1.0); }

class KOLV_API NewtonMatrix {
 public:
  // From the flowsheet's fixed flags and registered pattern.
  explicit NewtonMatrix(const Storage& st);

  int size() const { return static_cast<int>(position_.size()); }  // free variables
  // Column -> variable position, and variable position -> column (-1 for a
  // fixed variable; element 0 unused).
  const std::vector<int>& positions() const { return position_; }
  const std::vector<int>& columns() const { return column_; }
  // The pattern: column c holds the equations (from 0)
  // rowIndex()[colStart()[c]] .. rowIndex()[colStart()[c + 1] - 1], in
  // ascending order.
  const std::vector<int>& colStart() const { return colStart_; }
  const std::vector<int>& rowIndex() const { return rowIndex_; }
  long long nonzeros() const { return static_cast<long long>(rowIndex_.size()); }

  // The row scales of the Jacobian held in st at st's values, one per
  // equation.  Answers 0, or the first nonzero position whose entry is not
  // finite (the scales are then incomplete).
  int row_scales(const Storage& st, std::vector<double>& w) const;
  // The scaled entries in slot order: entry * w[row] * max(|x|, 1).
  void scaled_values(const Storage& st, const std::vector<double>& w, std::vector<double>& values) const;

 private:
  std::vector<int> position_, column_;
  std::vector<int> colStart_, rowIndex_;
  std::vector<int> slotOf_;  // nonzero position -> slot, -1 for a fixed variable's
};

}  // namespace kolv
