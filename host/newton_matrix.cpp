/*
 * Builds the compressed-column pattern of the Jacobian over the variables that are not fixed, and
 * fills it with scaled values. The constructor works out once which matrix slot each Jacobian
 * nonzero lands in; scaled_values then only follows that map, using row weights such as row_scales
 * computes. Storage arrays are read from index 1, while the matrix rows, columns and slots count
 * from 0.
 */
#include "kolv/newton_matrix.h"

namespace kolv {

NewtonMatrix::NewtonMatrix(const Storage& st) {
  const std::size_t nv = st.values.size() - 1;
  column_.assign(nv + 1, -1);
  for (std::size_t v = 1; v <= nv; ++v) {
    // A fixed variable keeps column -1, which later drops its entries. With variable 2 of 3 fixed,
    // column_ is {-1, 0, -1, 1} and position_ is {1, 3}.
    if (st.vars[v].fixed) continue;
    column_[v] = static_cast<int>(position_.size());
    position_.push_back(static_cast<int>(v));
  }
  const std::size_t n = position_.size();
  const std::size_t nnz = st.jacobian.size() - 1;

  // The entries of the free columns bucketed by column, then each column's
  // rows ordered and repeats merged into one slot.
  std::vector<int> start(n + 1, 0);
  for (std::size_t p = 1; p <= nnz; ++p) {
    const int c = column_[static_cast<std::size_t>(st.nzVariable[p])];
    if (c >= 0) ++start[static_cast<std::size_t>(c) + 1];
  }
  // Counts sit one place up, so the running sum leaves each column's first entry: counts 2, 0, 3
  // become 0, 2, 2, 5.
  for (std::size_t c = 0; c < n; ++c) start[c + 1] += start[c];
  std::vector<std::pair<int, int>> entries(static_cast<std::size_t>(start[n]));  // row, nonzero position
  std::vector<int> next(start.begin(), start.end() - 1);
  for (std::size_t p = 1; p <= nnz; ++p) {
    const int c = column_[static_cast<std::size_t>(st.nzVariable[p])];
    if (c >= 0)
      entries[static_cast<std::size_t>(next[static_cast<std::size_t>(c)]++)] = {st.nzEquation[p] - 1,
                                                                                static_cast<int>(p)};
  }
  slotOf_.assign(nnz + 1, -1);
  colStart_.assign(n + 1, 0);
  rowIndex_.reserve(entries.size());
  for (std::size_t c = 0; c < n; ++c) {
    const auto first = entries.begin() + start[c], last = entries.begin() + start[c + 1];
    std::sort(first, last);
    for (auto e = first; e != last; ++e) {
      if (e == first || e->first != (e - 1)->first) rowIndex_.push_back(e->first);
      slotOf_[static_cast<std::size_t>(e->second)] = static_cast<int>(rowIndex_.size()) - 1;
    }
    colStart_[c + 1] = static_cast<int>(rowIndex_.size());
  }
}

// Returns 0, or the position of the first entry that is not finite; w then still holds partial row
// sizes, not weights. Entries of fixed variables count towards a row's size too.
int NewtonMatrix::row_scales(const Storage& st, std::vector<double>& w) const {
  const std::size_t nnz = st.jacobian.size() - 1;
  w.assign(st.residuals.size() - 1, 0.0);
  for (std::size_t p = 1; p <= nnz; ++p) {
    const double value = st.jacobian[p];
    if (!std::isfinite(value)) return static_cast<int>(p);
    double& size = w[static_cast<std::size_t>(st.nzEquation[p]) - 1];
    size = std::max(size, std::fabs(value) * magnitude(st.values[static_cast<std::size_t>(st.nzVariable[p])]));
  }
  // A row of size 4 gets weight 0.25; a zero row, or one whose reciprocal would overflow, keeps
  // weight 1.
  for (double& wi : w) wi = wi > 0.0 && std::isfinite(1.0 / wi) ? 1.0 / wi : 1.0;
  return 0;
}

void NewtonMatrix::scaled_values(const Storage& st, const std::vector<double>& w, std::vector<double>& values) const {
  const std::size_t nnz = st.jacobian.size() - 1;
  values.assign(rowIndex_.size(), 0.0);
  for (std::size_t p = 1; p <= nnz; ++p) {
    const int slot = slotOf_[p];
    if (slot < 0) continue;
    const std::size_t v = static_cast<std::size_t>(st.nzVariable[p]);
    values[static_cast<std::size_t>(slot)] +=
        st.jacobian[p] * w[static_cast<std::size_t>(st.nzEquation[p]) - 1] * magnitude(st.values[v]);
  }
}

}  // namespace kolv
