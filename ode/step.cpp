// One integration step: predict from the Nordsieck history, correct, test
// the local error, and either accept the step (updating the history and
// reconsidering method, order and step size) or try again with a smaller
// step, a lower order or a restart from order 1.  A step that reaches the
// call's bound on its work (limit_next_call) is given up at its start.
#include <cmath>

#include "ode/lsoda_state.h"
#include "ode/lsodapack.h"

using kz::larger;
using kz::smaller;

namespace {

// The ratio by which a failed attempt cuts the step when its error estimate
// gives no usable ratio (an estimate that is not a finite number).
constexpr double kBlindCut = 0.1;

}  // namespace

void lsodapack::integration_step(double* y, void* data) {
  kz::LsodaState& s = kz::lsodaState;
  const int n = s.equationCount;
  double* const* yh = s.nordsieckHistory.get();
  double* acor = s.accumulatedCorrections.get();
  double* savedRhs = s.savedRhs.get();
  const double* ewt = s.ewt.get();

  double stepStartTime = s.tcur;
  int correctorFailures = 0;
  double previousCorrectionNorm = 0.0;
  double correctionNorm = 0.0;
  int iteration = 0;
  int correctorOutcome = 0;
  double predictedNorm = 0.0;
  double errorNorm = 0.0;
  double stepRatio = 0.0;
  double upRatio = 0.0;
  int orderChange = 0;
  s.stepResult = 0;
  s.matrixFailed = 0;
  s.jacobianCurrent = 0;

  if (s.stepStart == 0) {
    s.maxStepRatio = 10000.0;
    s.maxCoeffCount = s.maxOrder + 1;
    s.stepsAtLastJacobian = 0;
    s.stabilityLimited = 0;
    s.jacobianUpdatePending = s.miter;
    s.convergenceRate = 0.7;
    s.historyStep = s.h;
    s.stiffnessEstimate = 0.0;
    s.lastStiffnessEstimate = 0.0;
    s.switchRatio = 5.0;
    s.order = 1;
    s.coeffCount = 2;
    s.stepsUntilOrderChange = 2;
    s.switchCountdown = 20;
    build_method_coefficients(2);
    for (int q = 1; q <= 5; ++q) s.bdfErrorConstants[q] = s.testCoeffs[q][2] * s.methodCoeffs[q][q + 1];
    build_method_coefficients(1);
    for (int q = 1; q <= 12; ++q) s.adamsErrorConstants[q] = s.testCoeffs[q][2] * s.methodCoeffs[q][q + 1];
    s.currentCoeffs[1] = s.methodCoeffs[1][1];
    s.currentCoeffs[2] = s.methodCoeffs[1][2];
    s.leadCoeff = s.currentCoeffs[1];
    s.stepCoeffRatio = 0.0;
    s.convergenceConstant = 0.5 / 3;
  } else if (s.stepStart == -1 || s.stepStart == -2) {
    if (s.stepStart == -1) {
      // Changed inputs or a method switch: new matrix, the order limit of
      // the method in use and, after a switch, its coefficients.
      s.jacobianUpdatePending = s.miter;
      s.maxCoeffCount = s.maxOrder + 1;
      if (s.stepsUntilOrderChange == 1) s.stepsUntilOrderChange = 2;
      if (s.method != s.methodUsed) {
        build_method_coefficients(s.method);
        s.stepsUntilOrderChange = s.coeffCount;
        load_coefficients();
      }
    }
    // The step size the driver asked for is taken as a request.
    if (s.h != s.historyStep) {
      stepRatio = s.h / s.historyStep;
      s.h = s.historyStep;
      rescale_step(&stepRatio);
    }
  }

  for (;;) {
    // One attempt.
    if (std::fabs(s.stepCoeffRatio - 1.0) > s.rcChangeLimit ||
        s.nst >= s.stepsAtLastJacobian + s.maxStepsBetweenJacobians)
      s.jacobianUpdatePending = s.miter;
    s.tcur = s.tcur + s.h;
    kz::shift_history(s, true);
    predictedNorm = weighted_max_norm(n, yh[1], ewt);
    corrector(y, &correctorOutcome, predictedNorm, &correctionNorm, &previousCorrectionNorm, &stepStartTime,
              &correctorFailures, &stepRatio, &iteration, data);
    if (correctorOutcome == 1) {
      stepRatio = larger(stepRatio, s.hmin / std::fabs(s.h));
      rescale_step(&stepRatio);
      continue;
    }
    if (correctorOutcome == 2 || correctorOutcome == 3) {
      s.historyStep = s.h;
      s.stepResult = correctorOutcome == 2 ? -2 : kz::kStepBoundReached;
      s.stepStart = 1;
      return;
    }

    // Local error test.  An estimate that is not a number fails.
    s.jacobianCurrent = 0;
    if (iteration == 0) {
      errorNorm = correctionNorm / s.testCoeffs[s.order][2];
    } else {
      errorNorm = weighted_max_norm(n, acor, ewt) / s.testCoeffs[s.order][2];
    }
    if (errorNorm <= 1.0) break;

    s.stepResult -= 1;
    s.tcur = stepStartTime;
    kz::shift_history(s, false);
    s.maxStepRatio = 2.0;
    if (1.00001 * s.hmin >= std::fabs(s.h)) {
      s.historyStep = s.h;
      s.stepResult = -1;
      s.stepStart = 1;
      return;
    }
    if (s.stepResult == -1 || s.stepResult == -2) {
      upRatio = 0.0;
      choose_order(&upRatio, errorNorm, &stepRatio, &orderChange);
      if (orderChange == 0) {
        stepRatio = smaller(stepRatio, 0.2);
      } else if (orderChange == 2) {
        load_coefficients();
      }
      stepRatio = larger(stepRatio, s.hmin / std::fabs(s.h));
      // An error estimate that is not finite gives no usable ratio (zero or
      // not a number); the step is then cut blindly.
      if (!(stepRatio > 0.0)) stepRatio = larger(kBlindCut, s.hmin / std::fabs(s.h));
      rescale_step(&stepRatio);
      continue;
    }
    if (s.stepResult == -10) {
      s.historyStep = s.h;
      s.stepResult = -1;
      s.stepStart = 1;
      return;
    }
    // Third to ninth failure: the higher derivatives are taken to be wrong;
    // restart from order 1 with a freshly evaluated derivative, unless the
    // call's bound on its work allows no more evaluations.
    if (kz::evaluations_spent(s)) {
      s.historyStep = s.h;
      s.stepResult = kz::kStepBoundReached;
      s.stepStart = 1;
      return;
    }
    stepRatio = larger(0.1, s.hmin / std::fabs(s.h));
    s.h = s.h * stepRatio;
    const double* solution = yh[1];
    for (int i = 1; i <= n; ++i) y[i] = solution[i];
    evaluate(s.tcur, y + 1, savedRhs + 1, data);
    double* scaledDerivative = yh[2];
    for (int i = 1; i <= n; ++i) scaledDerivative[i] = s.h * savedRhs[i];
    s.jacobianUpdatePending = s.miter;
    s.stepsUntilOrderChange = 5;
    if (s.order != 1) {
      s.order = 1;
      s.coeffCount = 2;
      load_coefficients();
    }
  }

  // Accepted.
  s.nst += 1;
  s.hu = s.h;
  s.stepResult = 0;
  s.orderUsed = s.order;
  s.methodUsed = s.method;
  for (int j = 1; j <= s.coeffCount; ++j) {
    const double el = s.currentCoeffs[j];
    double* row = yh[j];
    for (int i = 1; i <= n; ++i) row[i] = row[i] + el * acor[i];
  }
  step_accepted(s.tcur, yh[1] + 1, data);

  s.switchCountdown -= 1;
  if (s.switchCountdown < 0) {
    switch_method(errorNorm, predictedNorm, &stepRatio);
    if (s.method != s.methodUsed) {
      stepRatio = larger(stepRatio, s.hmin / std::fabs(s.h));
      rescale_step(&stepRatio);
      s.maxStepRatio = 10.0;
      finish_step();
      return;
    }
  }

  s.stepsUntilOrderChange -= 1;
  if (s.stepsUntilOrderChange == 0) {
    upRatio = 0.0;
    if (s.coeffCount != s.maxCoeffCount) {
      const double* previous = yh[s.maxCoeffCount];
      for (int i = 1; i <= n; ++i) savedRhs[i] = acor[i] - previous[i];
      const double d = weighted_max_norm(n, savedRhs, ewt) / s.testCoeffs[s.order][3];
      upRatio = 1.0 / (1.4 * std::pow(d, 1.0 / (s.coeffCount + 1)) + 1.4e-6);
    }
    choose_order(&upRatio, errorNorm, &stepRatio, &orderChange);
    if (orderChange == 0) {
      finish_step();
      return;
    }
    if (orderChange == 2) load_coefficients();
    stepRatio = larger(stepRatio, s.hmin / std::fabs(s.h));
    rescale_step(&stepRatio);
    s.maxStepRatio = 10.0;
    finish_step();
    return;
  }
  if (s.stepsUntilOrderChange == 1 && s.coeffCount != s.maxCoeffCount) {
    // Keep this step's corrections for the order-increase estimate of the
    // next step.
    double* row = yh[s.maxCoeffCount];
    for (int i = 1; i <= n; ++i) row[i] = acor[i];
  }
  finish_step();
}

void lsodapack::finish_step() {
  kz::LsodaState& s = kz::lsodaState;
  const int n = s.equationCount;
  double* acor = s.accumulatedCorrections.get();
  const double r = 1.0 / s.testCoeffs[s.orderUsed][2];
  for (int i = 1; i <= n; ++i) acor[i] = acor[i] * r;
  s.historyStep = s.h;
  s.stepStart = 1;
}
