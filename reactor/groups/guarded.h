// The guarded forms that the balances of the fragment and lumping modes
// (and the march's steps for the same quantities) divide through: every
// quotient by a variable is a product with the guarded reciprocal, the
// value of signed_pow(v, -1): 1/v away from 0, 0 at 0 and a smooth patch for
// |v| <= 1e-10, so that a total of 0 switches off the terms it divides.
#pragma once
#include <cmath>

#include "model/numerics.h"

namespace guarded {

// A value with its slope by its argument.
struct ValueSlope {
  double value = 0.0;
  double slope = 0.0;
};

// signed_pow(v, -1) and its slope, from one call.
inline ValueSlope reciprocal(double v) {
  ValueSlope r;
  signed_pow(v, -1.0, &r.value, &r.slope, nullptr);
  return r;
}

// signed_pow(v, -1) alone, for the solved forms, which need no slope.
inline double inverse(double v) {
  double value = 0.0;
  signed_pow(v, -1.0, &value, nullptr, nullptr);
  return value;
}

// The factor by which the march and its right-hand side turn species flows
// into mole fractions: 1/total.  Above the reciprocal's patch (|total| >
// 1e-10) it is the guarded reciprocal, which is 1/total there; within the
// patch, where the guarded value falls away from 1/total, the plain
// quotient, so that the fractions of a tiny flow still sum to 1.  Only a
// total of exactly 0, or one that is not finite, keeps the guarded value
// (0 for 0 and for an infinity).
inline double per_total(double total) {
  if (total != 0.0 && std::isfinite(total) && std::fabs(total) <= 1e-10) return 1.0 / total;
  return inverse(total);
}

}  // namespace guarded
