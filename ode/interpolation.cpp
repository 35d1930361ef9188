// Evaluation of the solution or one of its derivatives anywhere within the
// last step, from the polynomial the Nordsieck history holds.
#include <cmath>
#include <cstdio>

#include "ode/lsoda_state.h"
#include "ode/lsodapack.h"

void lsodapack::intdy(double t, int k, double* derivativeOut, int* resultFlag) {
  const kz::LsodaState& s = kz::lsodaState;
  *resultFlag = 0;
  const int q = s.order;
  if (k < 0 || k > q) {
    kz::say("[intdy] k = %d illegal\n", k);
    *resultFlag = -1;
    return;
  }
  // The far end of the step, widened by a relative allowance in the
  // direction away from tcur.  The allowance takes the sign of the step, so
  // that it widens the interval whatever the signs of tcur and hu are.
  const double allowance = std::copysign((std::fabs(s.tcur) + std::fabs(s.hu)) * kz::kHundredRoundoff, s.hu);
  const double tp = (s.tcur - s.hu) - allowance;
  if ((t - tp) * (t - s.tcur) > 0.0) {
    kz::say("intdy -- t = %g illegal. t not in interval tcur - hu to tcur\n", t);
    *resultFlag = -2;
    return;
  }

  const int n = s.equationCount;
  const int top = s.coeffCount;
  double* const* yh = s.nordsieckHistory.get();
  const double sc = (t - s.tcur) / s.h;

  int c = 1;
  for (int jj = top - k; jj <= q; ++jj) c *= jj;
  const double* row = yh[top];
  for (int i = 1; i <= n; ++i) derivativeOut[i] = static_cast<double>(c) * row[i];
  for (int j = q - 1; j >= k; --j) {
    c = 1;
    for (int jj = j + 1 - k; jj <= j; ++jj) c *= jj;
    const double cj = c;
    row = yh[j + 1];
    for (int i = 1; i <= n; ++i) derivativeOut[i] = cj * row[i] + sc * derivativeOut[i];
  }
  if (k == 0) return;
  const double r = std::pow(s.h, static_cast<double>(-k));
  for (int i = 1; i <= n; ++i) derivativeOut[i] = r * derivativeOut[i];
}
