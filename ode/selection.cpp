// Order, step-size and method selection: the step ratios possible at the
// order below, the same order and the order above; the stiffness test that
// switches between the Adams and the BDF family; and the application of a
// step ratio to the step size and the history.
#include <cmath>

#include "ode/lsoda_state.h"
#include "ode/lsodapack.h"

using kz::larger;
using kz::smaller;

void lsodapack::choose_order(double* upRatio, double errorNorm, double* stepRatio, int* orderChange) {
  kz::LsodaState& s = kz::lsodaState;
  const int n = s.equationCount;
  double* const* yh = s.nordsieckHistory.get();
  const double* ewt = s.ewt.get();

  *orderChange = 0;
  double same = 1.0 / (1.2 * std::pow(errorNorm, 1.0 / s.coeffCount) + 1.2e-6);
  double down = 0.0;
  if (s.order != 1) {
    const double dn = weighted_max_norm(n, yh[s.coeffCount], ewt) / s.testCoeffs[s.order][1];
    down = 1.0 / (1.3 * std::pow(dn, 1.0 / s.order) + 1.3e-6);
  }
  double stepStiffness = 0.0;
  if (s.method == 1) {
    // Under the Adams method no ratio may exceed the stability limit.
    stepStiffness = larger(std::fabs(s.h) * s.lastStiffnessEstimate, 1e-6);
    if (s.coeffCount < s.maxCoeffCount)
      *upRatio = smaller(*upRatio, s.adamsStepLimits[s.coeffCount] / stepStiffness);
    same = smaller(same, s.adamsStepLimits[s.order] / stepStiffness);
    if (s.order > 1) down = smaller(down, s.adamsStepLimits[s.order - 1] / stepStiffness);
    s.stiffnessEstimate = 0.0;
  }

  enum { kStay, kDown, kUp } choice;
  if (same >= *upRatio) {
    choice = same >= down ? kStay : kDown;
  } else {
    choice = down >= *upRatio ? kDown : kUp;
  }
  // There is no order below 1: a ratio that is not a number must not send
  // the order to 0, where no coefficients exist.
  if (choice == kDown && s.order == 1) choice = kStay;

  int newOrder = s.order;
  if (choice == kUp) {
    *stepRatio = *upRatio;
    if (*upRatio < 1.1) {
      s.stepsUntilOrderChange = 3;
      return;
    }
    // Raise the order: the new top row of the history comes from the
    // corrections of this step.
    const int top = s.coeffCount;
    s.order = top;
    s.coeffCount = top + 1;
    const double factor = s.currentCoeffs[top] / top;
    double* row = yh[top + 1];
    const double* acor = s.accumulatedCorrections.get();
    for (int i = 1; i <= n; ++i) row[i] = acor[i] * factor;
    *orderChange = 2;
    return;
  }
  if (choice == kStay) {
    *stepRatio = same;
  } else {
    newOrder = s.order - 1;
    *stepRatio = down;
    if (s.stepResult < 0 && down > 1.0) *stepRatio = 1.0;
  }

  // A change of less than ten per cent after a successful step is not worth
  // making, unless the Adams stability limit holds the ratio down.
  if (s.method == 1) {
    if (s.adamsStepLimits[newOrder] > *stepRatio * stepStiffness * 1.00001 && s.stepResult == 0 &&
        *stepRatio < 1.1) {
      s.stepsUntilOrderChange = 3;
      return;
    }
  } else if (s.stepResult == 0 && *stepRatio < 1.1) {
    s.stepsUntilOrderChange = 3;
    return;
  }
  if (s.stepResult <= -2) *stepRatio = smaller(*stepRatio, 0.2);
  if (newOrder == s.order) {
    *orderChange = 1;
    return;
  }
  s.order = newOrder;
  s.coeffCount = newOrder + 1;
  *orderChange = 2;
}

void lsodapack::switch_method(double errorNorm, double predictedNorm, double* stepRatio) {
  kz::LsodaState& s = kz::lsodaState;
  const int n = s.equationCount;
  double* const* yh = s.nordsieckHistory.get();
  const double* ewt = s.ewt.get();

  if (s.method == 1) {
    // From Adams, considering BDF.
    if (s.order > 5) return;
    double bdfRatio = 0.0;
    int targetOrder = 0;
    if (errorNorm <= kz::kHundredRoundoff * predictedNorm || s.stiffnessEstimate == 0.0) {
      if (s.stabilityLimited != 1) return;
      bdfRatio = 2.0;
      targetOrder = s.order < s.mxords ? s.order : s.mxords;
    } else {
      double adamsRatio = 1.0 / (1.2 * std::pow(errorNorm, 1.0 / s.coeffCount) + 1.2e-6);
      const double stepStiffness = std::fabs(s.h) * s.lastStiffnessEstimate;
      double cap = 2.0 * adamsRatio;
      if (stepStiffness * adamsRatio > 1e-5) cap = s.adamsStepLimits[s.order] / stepStiffness;
      adamsRatio = smaller(adamsRatio, cap);
      if (s.order > s.mxords) {
        targetOrder = s.mxords;
        const double bdfError =
            weighted_max_norm(n, yh[s.mxords + 2], ewt) / s.bdfErrorConstants[s.mxords];
        bdfRatio = 1.0 / (1.2 * std::pow(bdfError, 1.0 / (s.mxords + 1)) + 1.2e-6);
      } else {
        targetOrder = s.order;
        const double bdfError = errorNorm * (s.adamsErrorConstants[s.order] / s.bdfErrorConstants[s.order]);
        bdfRatio = 1.0 / (1.2 * std::pow(bdfError, 1.0 / s.coeffCount) + 1.2e-6);
      }
      if (s.switchRatio * adamsRatio > bdfRatio) return;
    }
    s.lastStiffnessEstimate = 0.0;
    s.switchCountdown = 20;
    s.method = 2;
    *stepRatio = bdfRatio;
    s.miter = s.jacobianType;
    s.order = targetOrder;
    s.coeffCount = targetOrder + 1;
    return;
  }

  // From BDF, considering Adams.
  int targetOrder = 0;
  double exponent = 0.0;
  double adamsError = 0.0;
  if (s.mxordn < s.order) {
    targetOrder = s.mxordn;
    exponent = 1.0 / (s.mxordn + 1);
    adamsError = weighted_max_norm(n, yh[s.mxordn + 2], ewt) / s.adamsErrorConstants[s.mxordn];
  } else {
    targetOrder = s.order;
    exponent = 1.0 / s.coeffCount;
    adamsError = errorNorm * (s.bdfErrorConstants[s.order] / s.adamsErrorConstants[s.order]);
  }
  double adamsRatio = 1.0 / (1.2 * std::pow(adamsError, exponent) + 1.2e-6);
  const double stepStiffness = std::fabs(s.h) * s.jacobianNorm;
  double cap = 2.0 * adamsRatio;
  if (stepStiffness * adamsRatio > 1e-5) cap = s.adamsStepLimits[targetOrder] / stepStiffness;
  adamsRatio = smaller(adamsRatio, cap);
  const double bdfRatio = 1.0 / (1.2 * std::pow(errorNorm, 1.0 / s.coeffCount) + 1.2e-6);
  if (s.switchRatio * adamsRatio < 5.0 * bdfRatio) return;
  // Not worth it when the Adams error at the new step would be at roundoff
  // level anyway.
  if (adamsError * std::pow(larger(0.001, adamsRatio), exponent) <= kz::kThousandRoundoff * predictedNorm) return;
  s.lastStiffnessEstimate = 0.0;
  s.switchCountdown = 20;
  s.method = 1;
  *stepRatio = adamsRatio;
  s.miter = 0;
  s.order = targetOrder;
  s.coeffCount = targetOrder + 1;
}

void lsodapack::load_coefficients() {
  kz::LsodaState& s = kz::lsodaState;
  for (int i = 1; i <= s.coeffCount; ++i) s.currentCoeffs[i] = s.methodCoeffs[s.order][i];
  s.stepCoeffRatio = s.stepCoeffRatio * s.currentCoeffs[1] / s.leadCoeff;
  s.leadCoeff = s.currentCoeffs[1];
  s.convergenceConstant = 0.5 / (s.order + 2);
}

void lsodapack::rescale_step(double* stepRatio) {
  kz::LsodaState& s = kz::lsodaState;
  double r = *stepRatio;
  // A ratio that is not a positive number cannot be applied: it would make
  // the step size zero, negative or not a number.  The step size is kept.
  if (!(r > 0.0)) r = 1.0;
  r = smaller(r, s.maxStepRatio);
  r = r / larger(1.0, std::fabs(s.h) * s.inverseHmax * r);
  if (s.method == 1) {
    s.stabilityLimited = 0;
    const double stepStiffness = larger(std::fabs(s.h) * s.lastStiffnessEstimate, 1e-6);
    if (r * stepStiffness * 1.00001 >= s.adamsStepLimits[s.order]) {
      r = s.adamsStepLimits[s.order] / stepStiffness;
      s.stabilityLimited = 1;
    }
  }
  const int n = s.equationCount;
  double* const* yh = s.nordsieckHistory.get();
  double factor = 1.0;
  for (int j = 2; j <= s.coeffCount; ++j) {
    factor = factor * r;
    double* row = yh[j];
    for (int i = 1; i <= n; ++i) row[i] = row[i] * factor;
  }
  s.stepCoeffRatio = s.stepCoeffRatio * r;
  s.stepsUntilOrderChange = s.coeffCount;
  s.h = s.h * r;
  *stepRatio = r;
}
