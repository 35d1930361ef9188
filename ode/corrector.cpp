// The corrector: functional iteration under the Adams method, chord
// iteration on the factored iteration matrix under the BDF method, with the
// convergence-rate and stiffness estimates that order and method selection
// read; and the retreat to the start of the step when it fails or when the
// call's bound on its work (limit_next_call) allows no further evaluation.
#include <cmath>
#include <cstdio>

#include "ode/lsoda_state.h"
#include "ode/lsodapack.h"

namespace {

// Solves with the factors a and pivots ipvt (rows and positions 1..n) as
// dgesl does with job 0, but sums each row's dot products only over the
// positions from first[k] to last[k], where the row can be nonzero.  Adding
// a product of a zero entry and a finite value changes no sum (the sum
// starts at +0 and never becomes -0), so the result is the same bit for bit
// as long as every value involved is finite; that is the case exactly when
// the result is finite, which is returned.
bool solve_within_extents(double* const* a, const int* ipvt, const int* first, const int* last, int n, double* b) {
  for (int k = 1; k <= n; ++k) {
    const double* row = a[k];
    double d = 0.0;
    for (int j = first[k]; j < k; ++j) d = d + row[j] * b[j];
    b[k] = (b[k] - d) / row[k];
  }
  for (int k = n - 1; k >= 1; --k) {
    const double* row = a[k];
    double d = 0.0;
    for (int j = k + 1; j <= last[k]; ++j) d = d + row[j] * b[j];
    b[k] = d + b[k];
    const int l = ipvt[k];
    if (l != k) {
      const double t = b[l];
      b[l] = b[k];
      b[k] = t;
    }
  }
  for (int k = 1; k <= n; ++k) {
    if (!std::isfinite(b[k])) return false;
  }
  return true;
}

}  // namespace

void lsodapack::corrector(double* y, int* correctorOutcome, double predictedNorm, double* correctionNorm,
                          double* previousCorrectionNorm, double* stepStartTime, int* correctorFailures,
                          double* stepRatio, int* iteration, void* data) {
  kz::LsodaState& s = kz::lsodaState;
  const int n = s.equationCount;
  double* const* yh = s.nordsieckHistory.get();
  const double* h1 = yh[1];
  const double* h2 = yh[2];
  double* f = s.savedRhs.get();
  double* acor = s.accumulatedCorrections.get();
  const double* ewt = s.ewt.get();

  // The call's bound on its work reached: the attempt is given up, back at
  // the start of the step (outcome 3).
  const auto bound_reached = [&] {
    if (!kz::evaluations_spent(s)) return false;
    s.tcur = *stepStartTime;
    kz::shift_history(s, false);  // undo the prediction
    *correctorOutcome = 3;
    return true;
  };

  *iteration = 0;
  *correctorOutcome = 0;
  double attemptRate = 0.0;
  *correctionNorm = 0.0;
  for (int i = 1; i <= n; ++i) y[i] = h1[i];
  if (bound_reached()) return;
  evaluate(s.tcur, y + 1, f + 1, data);

  for (;;) {
    if (*iteration == 0) {
      if (s.jacobianUpdatePending > 0) {
        if (bound_reached()) return;
        prja(y, data);
        s.stepsAtLastJacobian = s.nst;
        s.stepCoeffRatio = 1.0;
        s.convergenceRate = 0.7;
        s.jacobianUpdatePending = 0;
        if (s.matrixFailed != 0) {
          corrector_failed(stepStartTime, stepRatio, correctorFailures, correctorOutcome);
          return;
        }
      }
      for (int i = 1; i <= n; ++i) acor[i] = 0.0;
    }

    const double h = s.h;
    const double el1 = s.currentCoeffs[1];
    if (s.miter == 0) {
      for (int i = 1; i <= n; ++i) {
        f[i] = h * f[i] - h2[i];
        y[i] = f[i] - acor[i];
      }
      *correctionNorm = weighted_max_norm(n, y, ewt);
      for (int i = 1; i <= n; ++i) {
        y[i] = h1[i] + el1 * f[i];
        acor[i] = f[i];
      }
    } else {
      for (int i = 1; i <= n; ++i) y[i] = h * f[i] - (h2[i] + acor[i]);
      solsy(y);
      *correctionNorm = weighted_max_norm(n, y, ewt);
      for (int i = 1; i <= n; ++i) {
        acor[i] = acor[i] + y[i];
        y[i] = h1[i] + el1 * acor[i];
      }
    }

    // Converged at roundoff level.
    if (*correctionNorm <= 100.0 * predictedNorm * kz::kUnitRoundoff) return;

    // The Adams corrector always makes a second correction before it
    // judges convergence by the rate.
    if (*iteration > 0 || s.method != 1) {
      if (*iteration > 0) {
        double ratio = 1024.0;
        if (*correctionNorm <= 1024.0 * *previousCorrectionNorm) ratio = *correctionNorm / *previousCorrectionNorm;
        attemptRate = kz::larger(attemptRate, ratio);
        s.convergenceRate = kz::larger(0.2 * s.convergenceRate, ratio);
      }
      const double test =
          kz::smaller(1.0, 1.5 * s.convergenceRate) * *correctionNorm / (s.convergenceConstant * s.testCoeffs[s.order][2]);
      if (test <= 1.0) {
        s.stiffnessEstimate = kz::larger(s.stiffnessEstimate, attemptRate / std::fabs(h * el1));
        if (s.stiffnessEstimate != 0.0) s.lastStiffnessEstimate = s.stiffnessEstimate;
        return;
      }
    }

    ++*iteration;
    if (*iteration == s.maxCorrectorIterations ||
        (*iteration >= 2 && *correctionNorm > 2.0 * *previousCorrectionNorm)) {
      if (s.miter == 0 || s.jacobianCurrent == 1) {
        corrector_failed(stepStartTime, stepRatio, correctorFailures, correctorOutcome);
        return;
      }
      // The matrix in use is not current: start again with a new one.
      s.jacobianUpdatePending = s.miter;
      *iteration = 0;
      attemptRate = 0.0;
      *correctionNorm = 0.0;
      for (int i = 1; i <= n; ++i) y[i] = h1[i];
      if (bound_reached()) return;
      evaluate(s.tcur, y + 1, f + 1, data);
      continue;
    }
    *previousCorrectionNorm = *correctionNorm;
    if (bound_reached()) return;
    evaluate(s.tcur, y + 1, f + 1, data);
  }
}

// The solve step of the chord iteration: v becomes the solution x of
// P x = v with the factors prja left.
void lsodapack::solsy(double* v) {
  const kz::LsodaState& s = kz::lsodaState;
  const int n = s.equationCount;
  if (s.miter != 2) {
    // Only the full finite-difference Jacobian is carried out; the residual
    // itself then serves as the correction.
    kz::say("solsy -- miter != 2\n");
    return;
  }
  if (s.activeFactors != 0) {
    solve_active(v);
    return;
  }
  double* saved = s.solveInput.get();
  for (int i = 1; i <= n; ++i) saved[i] = v[i];
  if (solve_within_extents(s.iterationMatrix.get(), s.pivotIndices.get(), s.factorRowFirst.get(),
                           s.factorRowLast.get(), n, v))
    return;
  for (int i = 1; i <= n; ++i) v[i] = saved[i];
  dgesl(s.iterationMatrix.get(), n, s.pivotIndices.get(), v, 0);
}

// The solve with the factors of the active block.  The rows and columns
// outside the block are those of the unit matrix, so the components outside
// keep their values (the whole solve adds +0 to each, but the last, on the
// way back) and the block's components are the block's solution, the same
// bit for bit as the whole solve gives as long as every value involved is
// finite.  Otherwise the solve is made with the whole matrix, onto which the
// block's factors are then written out.
void lsodapack::solve_active(double* v) {
  kz::LsodaState& s = kz::lsodaState;
  const int n = s.equationCount;
  const int count = s.activeInUse;
  const int* active = s.activeComponents.get();
  double* b = s.activeVector.get();
  bool finite = true;
  int p = 1;
  for (int k = 1; k <= n; ++k) {
    if (p <= count && active[p] == k) {
      b[p] = v[k];
      ++p;
    } else if (!std::isfinite(v[k])) {
      finite = false;
    }
  }
  if (finite && solve_within_extents(s.activeMatrix.get(), s.activePivots.get(), s.activeRowFirst.get(),
                                     s.activeRowLast.get(), count, b)) {
    p = 1;
    for (int k = 1; k <= n; ++k) {
      if (p <= count && active[p] == k) {
        v[k] = b[p];
        ++p;
      } else if (k < n) {
        v[k] = 0.0 + v[k];
      }
    }
    return;
  }
  if (s.activeFactorsWrittenOut == 0) write_out_active_factors();
  dgesl(s.iterationMatrix.get(), n, s.pivotIndices.get(), v, 0);
}

void lsodapack::corrector_failed(double* stepStartTime, double* stepRatio, int* correctorFailures,
                                 int* correctorOutcome) {
  kz::LsodaState& s = kz::lsodaState;
  ++*correctorFailures;
  s.maxStepRatio = 2.0;
  s.tcur = *stepStartTime;
  kz::shift_history(s, false);  // undo the prediction
  if (std::fabs(s.h) <= 1.00001 * s.hmin || *correctorFailures == s.maxCorrectorFailures) {
    *correctorOutcome = 2;
    return;
  }
  *correctorOutcome = 1;
  *stepRatio = 0.25;
  s.jacobianUpdatePending = s.miter;
}
