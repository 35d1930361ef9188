// Smooth numerical helpers and the cubic-spline set-up.  Each helper gives
// an elementary function together with its derivatives, continued or
// patched so that value and first derivative stay finite where the plain
// function overflows, has a pole or a kink.  They run inside the reactor
// block's per-point loops: no state, no allocation, no failure.
#pragma once

// e^x, continued by straight lines beyond -35 and 35, never below 1e-38.
// Both outputs are always written.
void smooth_exp(double x, double* value, double* slope);

// A once-differentiable positive clamp of a against the small bound b
// (|b| below 1e-20 is replaced by 1e-20).  Each output whose pointer is
// null is skipped.
void smooth_positive(double a, double b, double* value, double* dvalue_da, double* dvalue_db);

// ln x, continued below 2e-5 by point reflection, so it is defined for
// every x.  value and first are always written, second only when given.
void safe_log(double x, double* value, double* first, double* second);

// x^p extended as an odd function to negative x and, for p below 1,
// patched on |x| <= 1e-10 by a quadratic in |x| times x.  The value is
// always written; each slope whose pointer is null is skipped (the slope by
// the exponent costs a logarithm).
void signed_pow(double x, double p, double* value, double* dvalue_dx, double* dvalue_dp);

// Second derivatives y2[0..n-1] of the cubic spline through the knots
// (x[j], y[j]), x strictly increasing.  An end slope of exactly 0 or above
// 1e30 makes that end natural, any other value prescribes the first
// derivative there.  A single knot gives y2[0] = 0; n <= 0 writes nothing.
void spline_second_derivatives(const double* x, const double* y, int n, double yp1, double ypn, double* y2);
