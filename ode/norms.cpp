// Error weights and the weighted max-norm, the integrator's one measure of
// vectors: a vector is within tolerance when its norm over the reciprocal
// weights is at most 1.
#include <cmath>

#include "ode/lsoda_state.h"
#include "ode/lsodapack.h"

void lsodapack::set_error_weights(int itol, const double* rtol, const double* atol, const double* solution) {
  if (itol < 1 || itol > 4) return;
  double* ewt = kz::lsodaState.ewt.get();
  const int n = kz::lsodaState.equationCount;
  const bool rtolPerComponent = itol >= 3;
  const bool atolPerComponent = itol == 2 || itol == 4;
  for (int i = 1; i <= n; ++i) {
    const double r = rtolPerComponent ? rtol[i] : rtol[1];
    const double a = atolPerComponent ? atol[i] : atol[1];
    ewt[i] = std::fabs(solution[i]) * r + a;
  }
}

// The largest |v[i]| * w[i].  A product that is not a number makes the norm
// not a number, wherever it stands: a later, larger component must not hide
// it, or a corrupted vector would pass every test made with the norm.
double lsodapack::weighted_max_norm(int n, const double* v, const double* w) {
  double m = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double p = std::fabs(v[i]) * w[i];
    if (std::isnan(p)) return p;
    if (!(m > p)) m = p;
  }
  return m;
}
