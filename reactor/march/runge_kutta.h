// One step of the classical fourth-order Runge-Kutta method, for any
// right-hand side f(t, y, ydot) over n entries from 0.  The caller supplies
// the slope dydx at (t, y) and three work vectors of n entries; the step
// evaluates f three times: twice at t + h/2, once at t + h.  yout may be
// the same array as y or dydx: the last pass forms each entry from the
// same entry of y, dydx and the work vectors only.
#pragma once

template <class Rhs>
void rk4_step(Rhs&& f, const double* y, const double* dydx, int n, double t, double h, double* yout, double* trial,
              double* stage, double* midSum) {
  const double hh = h * 0.5;
  const double h6 = h / 6.0;
  const double tm = t + hh;
  for (int i = 0; i < n; ++i) trial[i] = y[i] + hh * dydx[i];
  f(tm, trial, stage);  // stage 2
  for (int i = 0; i < n; ++i) trial[i] = y[i] + hh * stage[i];
  f(tm, trial, midSum);  // stage 3
  for (int i = 0; i < n; ++i) {
    trial[i] = y[i] + h * midSum[i];
    midSum[i] = stage[i] + midSum[i];
  }
  f(t + h, trial, stage);  // stage 4
  for (int i = 0; i < n; ++i) yout[i] = y[i] + h6 * ((dydx[i] + stage[i]) + 2.0 * midSum[i]);
}
