// The iteration matrix of the chord iteration, P = I - h * leadCoeff * J,
// with J formed by forward differences one column at a time, and its LU
// factorisation in place.
#include <cmath>
#include <cstdio>

#include "ode/lsoda_state.h"
#include "ode/lsodapack.h"

void lsodapack::prja(double* y, void* data) {
  kz::LsodaState& s = kz::lsodaState;
  s.matrixFailed = 0;
  s.jacobianCurrent = 1;
  const double g = s.h * s.leadCoeff;
  if (s.miter != 2) {
    std::fprintf(stderr, "[prja] miter != 2\n");
    return;
  }
  const int n = s.equationCount;
  double** m = s.iterationMatrix.get();
  const double* ewt = s.ewt.get();
  const double* f0 = s.savedRhs.get();
  double* f1 = s.accumulatedCorrections.get();
  const double tcur = s.tcur;
  const double sqrtEta = s.sqrtEta;

  const double rhsNorm = weighted_max_norm(n, f0, ewt);
  double base = (((1000.0 * std::fabs(s.h)) * kz::kUnitRoundoff) * static_cast<double>(n)) * rhsNorm;
  if (base == 0.0) base = 1.0;

  for (int j = 1; j <= n; ++j) {
    const double saved = y[j];
    const double relative = sqrtEta * std::fabs(saved);
    const double floor = base / ewt[j];
    const double delta = relative > floor ? relative : floor;
    const double c = -(g / delta);
    y[j] = saved + delta;
    ode_rhs(tcur, y + 1, f1 + 1, data);
    for (int i = 1; i <= n; ++i) m[i][j] = (f1[i] - f0[i]) * c;
    y[j] = saved;
  }

  s.jacobianNorm = weighted_matrix_norm(n, m, ewt) / std::fabs(g);
  for (int i = 1; i <= n; ++i) m[i][i] += 1.0;
  int info = 0;
  dgefa(m, n, s.pivotIndices.get(), &info);
  s.matrixFailed = info != 0 ? 1 : 0;

  // Where each factored row holds nonzeros.  Rows of components that
  // nothing couples to stay rows of the unit matrix and need no work in
  // the solves that follow.
  int* first = s.factorRowFirst.get();
  int* last = s.factorRowLast.get();
  for (int k = 1; k <= n; ++k) {
    const double* row = m[k];
    int j = 1;
    while (j < k && row[j] == 0.0) ++j;
    first[k] = j;
    j = n;
    while (j > k && row[j] == 0.0) --j;
    last[k] = j;
  }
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
