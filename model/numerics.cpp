#include "model/numerics.h"

#include <cmath>
#include <vector>

namespace {

// The two straight lines that continue e^x: they start at e^35 and e^-35
// with slopes taken as difference quotients over the decimal step 1e-10,
// exactly as written here.
const double kExpHigh = std::exp(35.0);
const double kSlopeHigh = (std::exp(35.0) - std::exp(34.9999999999)) / 1e-10;
const double kExpLow = std::exp(-35.0);
const double kSlopeLow = (std::exp(-34.9999999999) - std::exp(-35.0)) / 1e-10;
constexpr double kExpFloor = 1e-38;

constexpr double kClampMinBound = 1e-20;

constexpr double kLogJoin = 2e-5;
const double kLogOfJoin = std::log(kLogJoin);

constexpr double kPowPatch = 1e-10;
const double kLogOfPatch = std::log(kPowPatch);

bool natural_end(double slope) { return slope == 0.0 || slope > 1e30; }

}  // namespace

void smooth_exp(double x, double* value, double* slope) {
  if (x > 35.0) {
    *value = kExpHigh + (x - 35.0) * kSlopeHigh;
    *slope = kSlopeHigh;
  } else if (x < -35.0) {
    const double v = kExpLow + (x + 35.0) * kSlopeLow;
    if (v < 0.0) {
      *value = kExpFloor;
      *slope = 0.0;
    } else {
      *value = v;
      *slope = kSlopeLow;
    }
  } else {
    const double e = std::exp(x);
    *value = e;
    *slope = e;
  }
}

void smooth_positive(double a, double b, double* value, double* dvalue_da, double* dvalue_db) {
  bool boundReplaced = false;
  if (std::fabs(b) < kClampMinBound) {
    b = kClampMinBound;
    boundReplaced = true;
  }
  if (a > b) {
    if (value) *value = a;
    if (dvalue_da) *dvalue_da = 1.0;
    if (dvalue_db) *dvalue_db = 0.0;
    return;
  }
  const double r = a / b;
  double e = 0.0;
  double unusedSlope = 0.0;
  smooth_exp(r - 1.0, &e, &unusedSlope);
  if (value) *value = b * e;
  if (dvalue_da) *dvalue_da = e;
  if (dvalue_db) *dvalue_db = boundReplaced ? 0.0 : (1.0 - r) * e;
}

void safe_log(double x, double* value, double* first, double* second) {
  if (x < kLogJoin) {
    // The point reflection of ln about (2e-5, ln 2e-5).
    const double t = 4e-5 - x;
    *value = 2.0 * kLogOfJoin - std::log(t);
    *first = 1.0 / t;
    if (second) *second = 1.0 / (t * t);
  } else {
    *value = std::log(x);
    *first = 1.0 / x;
    if (second) *second = -1.0 / (x * x);
  }
}

void signed_pow(double x, double p, double* value, double* dvalue_dx, double* dvalue_dp) {
  // pow is only ever called on |x|; the sign is put back afterwards.
  const double ax = std::fabs(x);
  if (p >= 1.0 && x == 0.0) {
    *value = 0.0;
    if (dvalue_dx) *dvalue_dx = p == 1.0 ? 1.0 : 0.0;
    if (dvalue_dp) *dvalue_dp = 0.0;
    return;
  }
  if (p >= 1.0 || ax > kPowPatch) {
    const double m = std::pow(ax, p);
    const double v = (p >= 1.0 ? x < 0.0 : x < -kPowPatch) ? -m : m;
    *value = v;
    if (dvalue_dx) *dvalue_dx = v * p / x;
    if (dvalue_dp) *dvalue_dp = v * std::log(ax);
    return;
  }
  // |x| <= 1e-10 (or x not a number): the quadratic patch, which meets the
  // power in value and slope at |x| = 1e-10.
  const double a = (p - 1.0) * std::pow(kPowPatch, p - 2.0);
  const double b = (2.0 - p) * std::pow(kPowPatch, p - 1.0);
  const double v = x == 0.0 ? (p == 0.0 ? 1.0 : 0.0) : (a * ax + b) * x;
  *value = v;
  if (dvalue_dx) *dvalue_dx = 2.0 * a * ax + b;
  if (dvalue_dp) *dvalue_dp = v * kLogOfPatch;
}

void spline_second_derivatives(const double* x, const double* y, int n, double yp1, double ypn, double* y2) {
  if (n <= 0) return;
  if (n == 1) {
    // No interval to fit: the second derivative of the single knot is 0.
    y2[0] = 0.0;
    return;
  }
  std::vector<double> u(static_cast<std::size_t>(n));

  if (natural_end(yp1)) {
    y2[0] = 0.0;
    u[0] = 0.0;
  } else {
    y2[0] = -0.5;
    u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
  }

  for (int i = 1; i <= n - 2; ++i) {
    const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const double p = sig * y2[i - 1] + 2.0;
    y2[i] = (sig - 1.0) / p;
    const double d = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[i] = (6.0 * d / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
  }

  double qn = 0.0;
  double un = 0.0;
  if (!natural_end(ypn)) {
    qn = 0.5;
    un = (3.0 / (x[n - 1] - x[n - 2])) * (ypn - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
  }
  y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);

  for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}
