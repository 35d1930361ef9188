// The iteration matrix of the chord iteration, P = I - h * leadCoeff * J,
// with J formed by forward differences one column at a time, and its LU
// factorisation in place.
//
// When the problem was started with a set of active components, the
// matrix is formed and factored on the active block alone: the other rows
// and columns are those of the unit matrix, cost nothing to form and stay
// as they are through the factorisation.
#include <cmath>
#include <cstdio>

#include "ode/lsoda_state.h"
#include "ode/lsodapack.h"

namespace {

// The forward-difference increment of a component with value `saved` and
// reciprocal weight ewt, and the factor -(g / increment) that turns the
// difference of two derivatives into the entry of -g * J.
struct ColumnStep {
  double increment;
  double factor;
};

ColumnStep column_step(double saved, double sqrtEta, double base, double ewt, double g) {
  const double relative = sqrtEta * std::fabs(saved);
  const double floor = base / ewt;
  const double increment = relative > floor ? relative : floor;
  return {increment, -(g / increment)};
}

// What every column's difference quotient takes: the point (y, tcur) and
// the derivative f0 there, the increments' parts, g, and where ode_rhs
// writes the derivative at each perturbed point (f1).
struct ColumnInputs {
  double* y;
  void* data;
  double tcur;
  double sqrtEta;
  double base;
  double g;
  const double* ewt;
  const double* f0;
  double* f1;
};

// Forms `count` columns of -g * J, one ode_rhs call each, into the
// column-major panel: panel column c (from 0) is the difference quotient
// in component columnAt(c), its entry r (from 0) that of component
// rowAt(r), for r = 0..rows-1.  Writing each column in order, rather than
// across the rows of the matrix, keeps the writes within a few pages.
template <typename ColumnAt, typename RowAt>
void form_columns(lsodapack& ig, const ColumnInputs& in, int count, ColumnAt columnAt, int rows, RowAt rowAt,
                  double* panel) {
  for (int c = 0; c < count; ++c) {
    const int j = columnAt(c);
    const double saved = in.y[j];
    const ColumnStep step = column_step(saved, in.sqrtEta, in.base, in.ewt[j], in.g);
    in.y[j] = saved + step.increment;
    ig.evaluate(in.tcur, in.y + 1, in.f1 + 1, in.data);
    double* column = panel + static_cast<std::size_t>(c) * static_cast<std::size_t>(rows);
    for (int r = 0; r < rows; ++r) column[r] = (in.f1[rowAt(r)] - in.f0[rowAt(r)]) * step.factor;
    in.y[j] = saved;
  }
}

// Copies the `count` columns of the column-major panel (each `rows`
// entries long) into positions at..at+count-1 of rows 1..rows of m.
void write_panel(double* const* m, int rows, int at, int count, const double* panel) {
  const auto height = static_cast<std::size_t>(rows);
  for (int r = 0; r < rows; ++r) {
    double* row = m[r + 1] + at;
    for (int c = 0; c < count; ++c) row[c] = panel[static_cast<std::size_t>(c) * height + static_cast<std::size_t>(r)];
  }
}

// Forms the `columns` columns of -g * J (see form_columns) into rows
// 1..rows of m, kColumnsPerPanel at a time: each group goes into the
// matrix's rows while the panel still holds it in the cache.  With keepAll
// each group has its own place in the panel, which then holds every
// column; otherwise each reuses the first.
template <typename ColumnAt, typename RowAt>
void form_matrix(lsodapack& ig, const ColumnInputs& in, double* const* m, int rows, int columns, ColumnAt columnAt,
                 RowAt rowAt, double* panel, bool keepAll) {
  for (int c0 = 0; c0 < columns; c0 += kz::kColumnsPerPanel) {
    const int count = columns - c0 < kz::kColumnsPerPanel ? columns - c0 : kz::kColumnsPerPanel;
    double* group = keepAll ? panel + static_cast<std::size_t>(c0) * static_cast<std::size_t>(rows) : panel;
    const auto column = [&columnAt, c0](int c) { return columnAt(c0 + c); };
    form_columns(ig, in, count, column, rows, rowAt, group);
    write_panel(m, rows, 1 + c0, count, group);
  }
}

// For each row k of the factors in a (rows and positions 1..n), the first
// position below k and the last above k that hold a nonzero (k when there
// is none): the solves skip the zeros outside.
void scan_extents(double* const* a, int n, int* first, int* last) {
  for (int k = 1; k <= n; ++k) {
    const double* row = a[k];
    int j = 1;
    while (j < k && row[j] == 0.0) ++j;
    first[k] = j;
    j = n;
    while (j > k && row[j] == 0.0) --j;
    last[k] = j;
  }
}

// The number of active components within the first n.
int active_within(const kz::LsodaState& s, int n) {
  const int* active = s.activeComponents.get();
  int count = 0;
  while (count < s.activeCount && active[count + 1] <= n) ++count;
  return count;
}

// weighted_matrix_norm of the whole n x n matrix that the active block
// stands for, with the same sums in the same order: the entries outside the
// block are zeros, which add +0 to a row's sum (every weight is positive),
// so an active row's sum is its block row's and every other row's sum is
// +0.
double block_norm(int n, double* const* block, const int* active, int count, const double* w) {
  double largest = 0.0;
  int p = 1;
  for (int i = 1; i <= n; ++i) {
    double v = 0.0;
    if (p <= count && active[p] == i) {
      const double* row = block[p];
      double sum = 0.0;
      for (int q = 1; q <= count; ++q) sum = sum + std::fabs(row[q]) / w[active[q]];
      v = sum * w[i];
      ++p;
    } else {
      v = 0.0 * w[i];
    }
    if (std::isnan(v)) return v;
    if (!(largest > v)) largest = v;
  }
  return largest;
}

// Whether the factors of the active block are the factors of the whole
// matrix on the block.  The factorisation of the whole matrix does on the
// block exactly what the block's own does, and elsewhere multiplies zeros
// by the pivot rows' multipliers -1/pivot and by the eliminated entries;
// those products stay zero as long as all of these are finite.  Every
// eliminated entry stays in the factors, so it is enough to look at the
// factors and at the multiplier of every nonzero pivot (a zero pivot is
// passed over without scaling).
bool block_factors_hold(double* const* a, int count) {
  for (int p = 1; p <= count; ++p) {
    const double* row = a[p];
    for (int q = 1; q <= count; ++q) {
      if (!std::isfinite(row[q])) return false;
    }
    if (row[p] != 0.0 && !std::isfinite(-1.0 / row[p])) return false;
  }
  return true;
}

// Writes the whole matrix m (rows and positions 1..n) as the active block
// stands for it: the block's entries entry(p, q) at the active rows and
// columns, 1 on the other diagonal entries, 0 everywhere else.
template <typename Entry>
void write_out_block(double* const* m, int n, const int* active, int count, Entry entry) {
  int p = 1;
  for (int i = 1; i <= n; ++i) {
    double* row = m[i];
    for (int j = 1; j <= n; ++j) row[j] = 0.0;
    if (p <= count && active[p] == i) {
      for (int q = 1; q <= count; ++q) row[active[q]] = entry(p, q);
      ++p;
    } else {
      row[i] = 1.0;
    }
  }
}

}  // namespace

void lsodapack::prja(double* y, void* data) {
  kz::LsodaState& s = kz::lsodaState;
  s.matrixFailed = 0;
  s.jacobianCurrent = 1;
  const double g = s.h * s.leadCoeff;
  if (s.miter != 2) {
    kz::say("[prja] miter != 2\n");
    return;
  }
  const int n = s.equationCount;
  double** m = s.iterationMatrix.get();
  const double* ewt = s.ewt.get();
  const double* f0 = s.savedRhs.get();
  double* f1 = s.accumulatedCorrections.get();
  const double tcur = s.tcur;
  const double sqrtEta = s.sqrtEta;
  s.jacobianCount += 1;

  const double rhsNorm = weighted_max_norm(n, f0, ewt);
  double base = (((1000.0 * std::fabs(s.h)) * kz::kUnitRoundoff) * static_cast<double>(n)) * rhsNorm;
  if (base == 0.0) base = 1.0;

  if (form_active_matrix(y, data, g, base)) return;

  const ColumnInputs in{y, data, tcur, sqrtEta, base, g, ewt, f0, f1};
  const auto component = [](int c) { return c + 1; };
  form_matrix(*this, in, m, n, n, component, component, s.columnPanel.get(), false);

  s.jacobianNorm = weighted_matrix_norm(n, m, ewt) / std::fabs(g);
  for (int i = 1; i <= n; ++i) m[i][i] += 1.0;
  int info = 0;
  dgefa(m, n, s.pivotIndices.get(), &info);
  s.factorizationCount += 1;
  s.matrixFailed = info != 0 ? 1 : 0;
  s.activeFactors = 0;

  // Rows of components that nothing couples to stay rows of the unit
  // matrix and need no work in the solves that follow.
  scan_extents(m, n, s.factorRowFirst.get(), s.factorRowLast.get());
}

// Forms and factors the iteration matrix on the active block, when the
// problem has a set of active components that leaves some of the n
// components out and the block gives the same matrix as the whole: every
// column left out must be exactly 0 off the diagonal, which needs the
// derivative at the unperturbed point to be finite everywhere and 0 at
// every component left out (a derivative that moves a component left out
// means the set is wrong), and the column factor of every component left
// out to be finite.  Returns false, having evaluated nothing and changed
// nothing, when the whole matrix has to be formed instead.
bool lsodapack::form_active_matrix(double* y, void* data, double g, double base) {
  kz::LsodaState& s = kz::lsodaState;
  if (!s.activeComponents) return false;
  const int n = s.equationCount;
  const int count = active_within(s, n);
  if (count == n) return false;
  const int* active = s.activeComponents.get();
  const double* ewt = s.ewt.get();
  const double* f0 = s.savedRhs.get();
  const double sqrtEta = s.sqrtEta;
  int p = 1;
  for (int i = 1; i <= n; ++i) {
    if (!std::isfinite(f0[i])) return false;
    if (p <= count && active[p] == i) {
      ++p;
      continue;
    }
    if (f0[i] != 0.0) return false;
    if (!std::isfinite(column_step(y[i], sqrtEta, base, ewt[i], g).factor)) return false;
  }

  double** a = s.activeMatrix.get();
  // The block's columns stay in the panel, unfactored, until the factors
  // are known to hold.
  const double* panel = s.columnPanel.get();
  const ColumnInputs in{y, data, s.tcur, sqrtEta, base, g, ewt, f0, s.accumulatedCorrections.get()};
  const auto component = [active](int c) { return active[c + 1]; };
  form_matrix(*this, in, a, count, count, component, component, s.columnPanel.get(), true);
  s.activeInUse = count;

  s.jacobianNorm = block_norm(n, a, active, count, ewt) / std::fabs(g);
  for (int r = 1; r <= count; ++r) a[r][r] += 1.0;
  int info = 0;
  if (count > 0) dgefa(a, count, s.activePivots.get(), &info);
  s.factorizationCount += 1;

  if (block_factors_hold(a, count)) {
    s.matrixFailed = info != 0 ? 1 : 0;
    s.activeFactors = 1;
    s.activeFactorsWrittenOut = 0;
    s.activeJacobianCount += 1;
    scan_extents(a, count, s.activeRowFirst.get(), s.activeRowLast.get());
    return true;
  }

  // Values that are not finite, or that overflow during the elimination,
  // would reach the zeros outside the block: factor the whole matrix, made
  // from the block's columns in the panel and its diagonal as it was.
  double** m = s.iterationMatrix.get();
  const auto height = static_cast<std::size_t>(count);
  write_out_block(m, n, active, count, [panel, height](int p, int q) {
    const double v = panel[static_cast<std::size_t>(q - 1) * height + static_cast<std::size_t>(p - 1)];
    return p == q ? v + 1.0 : v;
  });
  info = 0;
  dgefa(m, n, s.pivotIndices.get(), &info);
  s.factorizationCount += 1;
  s.matrixFailed = info != 0 ? 1 : 0;
  s.activeFactors = 0;
  scan_extents(m, n, s.factorRowFirst.get(), s.factorRowLast.get());
  return true;
}

// Writes the factors of the active block, and their pivots, out over the
// whole matrix, as the factorisation of the whole matrix leaves them.
void lsodapack::write_out_active_factors() {
  kz::LsodaState& s = kz::lsodaState;
  const int n = s.equationCount;
  const int count = s.activeInUse;
  const int* active = s.activeComponents.get();
  double* const* block = s.activeMatrix.get();
  write_out_block(s.iterationMatrix.get(), n, active, count, [block](int p, int q) { return block[p][q]; });
  int* ipvt = s.pivotIndices.get();
  const int* blockPivots = s.activePivots.get();
  int p = 1;
  for (int k = 1; k <= n; ++k) {
    if (p <= count && active[p] == k) {
      ipvt[k] = active[blockPivots[p]];
      ++p;
    } else {
      ipvt[k] = k;
    }
  }
  s.activeFactorsWrittenOut = 1;
}

// max over i of w[i] * sum_j |a[i][j]| / w[j], the matrix norm that belongs
// to the weighted max-norm.  As with the vector norm, a row sum that is not
// a number makes the result not a number.
double lsodapack::weighted_matrix_norm(int n, double** a, const double* w) {
  if (n < 1) return 0.0;
  double largest = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double* row = a[i];
    double sum = 0.0;
    for (int j = 1; j <= n; ++j) sum = sum + std::fabs(row[j]) / w[j];
    const double v = sum * w[i];
    if (std::isnan(v)) return v;
    if (!(largest > v)) largest = v;
  }
  return largest;
}
