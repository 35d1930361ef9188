// The driver lsoda: input checks, the fresh start, the continuation tests,
// the stepping loop with its task rules, and every return.
#include <cmath>
#include <cstdio>

#include "ode/lsoda_state.h"
#include "ode/lsodapack.h"

using kz::larger;
using kz::lsodaState;

namespace {

// Checks the weights that set_error_weights left in ewt and replaces each
// by its reciprocal.  A weight that is not greater than 0 (one that is not
// a number included) ends the call: it is reported by component and false
// is returned.
bool invert_error_weights(const kz::LsodaState& s) {
  double* ewt = s.ewt.get();
  for (int i = 1; i <= s.equationCount; ++i) {
    // The test is negated because a comparison with a NaN is false: ewt[i] <= 0.0 would let it
    // through. On failure the components before i are already reciprocals and the rest are still
    // weights.
    if (!(ewt[i] > 0.0)) {
      kz::say("[lsoda] ewt[%d] = %g <= 0.\n", i, ewt[i]);
      return false;
    }
    ewt[i] = 1.0 / ewt[i];
  }
  return true;
}

// Whether p is reached in the direction of integration.
bool reached(const kz::LsodaState& s, double p) { return (s.tcur - p) * s.h >= 0.0; }

// Whether tcur lies at tcrit within roundoff.
int at_critical_point(const kz::LsodaState& s, double tcrit) {
  return std::fabs(s.tcur - tcrit) <= kz::kHundredRoundoff * (std::fabs(s.tcur) + std::fabs(s.h)) ? 1 : 0;
}

// Shortens the next step so that it ends just short of tcrit, when it would
// pass it.  A pending restart for changed inputs or a method switch (-1)
// already rescales the history to the new step size and must not be
// replaced by the plain rescaling request (-2): it also loads the new
// method's coefficients and order limit.
void stop_short_of(kz::LsodaState& s, double tcrit) {
  // Multiplying by h makes one test serve both directions. With tcur = 0.9, h = 0.3 and tcrit =
  // 1.0 the step would end at 1.2, so h becomes a hair under 0.1.
  if ((s.tcur + s.h * kz::kOnePlusFourRoundoff - tcrit) * s.h > 0.0) {
    s.h = (tcrit - s.tcur) * kz::kOneMinusFourRoundoff;
    if (s.stepStart != -1) s.stepStart = -2;
  }
}

}  // namespace

void lsodapack::reject_input(int* istate) {
  // The count stops at 5, so the repeated-input message starts with the sixth rejection in a row.
  // return_success and return_current set it back to 0.
  if (lsodaState.illegalInputCount == 5) {
    kz::say("[lsoda] repeated occurrence of illegal input. run aborted.. apparent infinite loop\n");
  } else {
    lsodaState.illegalInputCount += 1;
  }
  // Every rejected call reports -3, also the ones after the count has
  // reached its limit: leaving the caller's code would report a call that
  // did nothing as a success.
  *istate = -3;
}

void lsodapack::return_success(double* y, double* t, int itask, int hit, double tcrit, int* istate) {
  kz::LsodaState& s = lsodaState;
  const double* solution = s.nordsieckHistory[1];
  for (int i = 1; i <= s.equationCount; ++i) y[i] = solution[i];
  *t = s.tcur;
  if ((itask == 4 || itask == 5) && hit != 0) *t = tcrit;
  s.illegalInputCount = 0;
  *istate = 2;
}

// Hands back the last point the history holds without touching istate, so the caller sets the code
// itself. Row 1 of the history is the solution.
void lsodapack::return_current(double* y, double* t) {
  kz::LsodaState& s = lsodaState;
  const double* solution = s.nordsieckHistory[1];
  for (int i = 1; i <= s.equationCount; ++i) y[i] = solution[i];
  *t = s.tcur;
  s.illegalInputCount = 0;
}

// On entry istate 1 starts afresh, 2 continues and 3 continues with changed inputs. On return 2 is
// success, -1 a work limit, -2 too much accuracy, -3 rejected input, -4 a failed error test, -5 a
// failed corrector and -6 a bad weight. Negative codes are themselves rejected on entry, so the
// caller must set istate again before going on. The arrays y, rtol and atol are indexed from 1.
void lsodapack::lsoda(int neq, double* y, double* t, double tout, int itol, const double* rtol, const double* atol,
                      int itask, int* istate, int iopt, int jt, int ml, int mu, int ixpr, int mxstep, int mxhnil,
                      int mxordn, int mxords, double tcrit, double initialStep, double hmax, double hmin,
                      void* data) {
  kz::LsodaState& s = lsodaState;

  // Entry.  The call takes over the bound named for it.
  s.evaluationLimit = s.evaluationRequest;
  s.evaluationRequest = 0;
  s.workUnavailable = false;
  if (*istate == 1) {
    // Arrays kept for this object wait for the allocation below.
    if (s.workKeeper != this) free_work();
    // Stays 0 until a step succeeds, so a start that fails before then cannot be continued with
    // istate 2 or 3; it has to be started again.
    s.initialised = 0;
  }
  if (*istate < 1 || *istate > 3) {
    kz::say("[lsoda] illegal istate = %d\n", *istate);
    reject_input(istate);
    return;
  }
  if (itask < 1 || itask > 5) {
    kz::say("[lsoda] illegal itask = %d\n", itask);
    reject_input(istate);
    return;
  }
  if (*istate > 1 && s.initialised == 0) {
    kz::say("[lsoda] istate > 1 but lsoda not initialized\n");
    reject_input(istate);
    return;
  }
  // Nothing to integrate: the call returns with istate still 1 and y and t untouched, so the next
  // call is again a fresh start. The counter only recognises a caller that keeps doing this.
  if (*istate == 1 && tout == *t) {
    s.repeatedStartCount += 1;
    if (s.repeatedStartCount >= 5) {
      kz::say("[lsoda] repeated calls with istate = 1 and tout = t. run aborted.. apparent infinite loop\n");
    }
    return;
  }

  double initialH = 0.0;
  // A call with istate 2 skips this block and runs on the settings stored earlier, such as mxstep
  // and hmin. The tolerances are not stored here; the loop reads them from the arguments again.
  if (*istate == 1 || *istate == 3) {
    s.repeatedStartCount = 0;
    if (neq < 1) {
      kz::say("[lsoda] neq = %d is less than 1\n", neq);
      reject_input(istate);
      return;
    }
    // ready_work is called only for istate 1, so a continuation may lower neq but not raise it.
    // The lowered value becomes the new limit: after 10 and then 6, a request for 8 is rejected.
    if (*istate == 3 && neq > s.equationCount) {
      kz::say("[lsoda] istate = 3 and neq increased\n");
      reject_input(istate);
      return;
    }
    s.equationCount = neq;
    if (itol < 1 || itol > 4) {
      kz::say("[lsoda] itol = %d illegal\n", itol);
      reject_input(istate);
      return;
    }
    if (iopt < 0 || iopt > 1) {
      kz::say("[lsoda] iopt = %d illegal\n", iopt);
      reject_input(istate);
      return;
    }
    if (jt == 3 || jt < 1 || jt > 5) {
      kz::say("[lsoda] jt = %d illegal\n", jt);
      reject_input(istate);
      return;
    }
    s.jacobianType = jt;
    if (jt > 3) {
      if (ml < 0 || ml >= neq) {
        kz::say("[lsoda] ml = %d not between 1 and neq\n", ml);
        reject_input(istate);
        return;
      }
      if (mu < 0 || mu >= neq) {
        kz::say("[lsoda] mu = %d not between 1 and neq\n", mu);
        reject_input(istate);
        return;
      }
    }

    if (iopt == 0) {
      s.ixpr = 0;
      s.mxstep = 500;
      s.mxhnil = 10;
      s.inverseHmax = 0.0;
      s.hmin = 0.0;
      if (*istate == 1) {
        initialH = 0.0;
        s.mxordn = s.maxOrders[1];
        s.mxords = s.maxOrders[2];
      }
    } else {
      s.ixpr = ixpr;
      if (ixpr < 0 || ixpr > 1) {
        kz::say("[lsoda] ixpr = %d is illegal\n", ixpr);
        reject_input(istate);
        return;
      }
      s.mxstep = mxstep;
      if (mxstep < 0) {
        kz::say("[lsoda] mxstep < 0\n");
        reject_input(istate);
        return;
      }
      if (mxstep == 0) s.mxstep = 500;
      s.mxhnil = mxhnil;
      if (mxhnil < 0) {
        kz::say("[lsoda] mxhnil < 0\n");
        reject_input(istate);
        return;
      }
      if (*istate == 1) {
        initialH = initialStep;
        s.mxordn = mxordn;
        if (mxordn < 0) {
          kz::say("[lsoda] mxordn = %d is less than 0\n", mxordn);
          reject_input(istate);
          return;
        }
        if (mxordn == 0 || mxordn > s.maxOrders[1]) s.mxordn = s.maxOrders[1];
        s.mxords = mxords;
        if (mxords < 0) {
          kz::say("[lsoda] mxords = %d is less than 0\n", mxords);
          reject_input(istate);
          return;
        }
        if (mxords == 0 || mxords > s.maxOrders[2]) s.mxords = s.maxOrders[2];
        if ((tout - *t) * initialH < 0.0) {
          kz::say("[lsoda] tout = %g behind t = %g. integration direction is given by %g\n", tout, *t, initialStep);
          reject_input(istate);
          return;
        }
      }
      if (hmax < 0.0) {
        kz::say("[lsoda] hmax < 0.\n");
        reject_input(istate);
        return;
      }
      s.inverseHmax = hmax > 0.0 ? 1.0 / hmax : 0.0;
      s.hmin = hmin;
      if (hmin < 0.0) {
        kz::say("[lsoda] hmin < 0.\n");
        reject_input(istate);
        return;
      }
    }

    if (*istate == 1) {
      // The start takes over the active components named for it.
      const std::unique_ptr<int[]> activeFlags = std::move(s.activeRequest);
      const int activeFlagCount = s.activeRequestCount;
      // The request is used up here even if a later check rejects the start. The local pointer
      // keeps the flags alive through ready_work and frees them when the call returns.
      s.activeRequestCount = 0;
      if (activeFlags && activeFlagCount != neq) {
        kz::say("[lsoda] active components named for %d equations, neq = %d\n", activeFlagCount, neq);
        reject_input(istate);
        return;
      }
      s.sqrtEta = std::sqrt(kz::kUnitRoundoff);
      s.method = 1;
      if (!ready_work(neq, activeFlags.get())) {
        s.workUnavailable = true;
        kz::say("lsoda -- insufficient memory for your problem\n");
        reject_input(istate);
        return;
      }
    }

    // itol 1 reads a single value of each tolerance, 2 an array of atol, 3 an array of rtol and 4
    // both arrays. A single value sits at index 1.
    const bool rtolPerComponent = itol >= 3;
    const bool atolPerComponent = itol == 2 || itol == 4;
    for (int i = 1; i <= neq; ++i) {
      const double r = rtolPerComponent ? rtol[i] : rtol[1];
      const double a = atolPerComponent ? atol[i] : atol[1];
      if (r < 0.0) {
        kz::say("[lsoda] rtol = %g is less than 0.\n", r);
        reject_input(istate);
        return;
      }
      if (a < 0.0) {
        kz::say("[lsoda] atol = %g is less than 0.\n", a);
        reject_input(istate);
        return;
      }
    }
    if (*istate == 3) s.stepStart = -1;
  }

  bool firstPass = false;
  if (*istate == 1) {
    // Fresh start.
    s.tcur = *t;
    s.maxOrder = s.mxordn;
    if (itask == 4 || itask == 5) {
      if ((tout - *t) * (tcrit - tout) < 0.0) {
        kz::say("[lsoda] itask = 4 or 5 and tcrit behind tout\n");
        reject_input(istate);
        return;
      }
      if (initialH != 0.0 && (*t + initialH - tcrit) * initialH > 0.0) initialH = tcrit - *t;
    }
    s.stepStart = 0;
    s.hnilCount = 0;
    s.nst = 0;
    s.jacobianCount = 0;
    s.activeJacobianCount = 0;
    s.factorizationCount = 0;
    s.stepsAtCallStart = 0;
    s.evaluationCount = 0;
    s.evaluationsAtCallStart = 0;
    s.orderUsed = 0;
    s.methodUsed = 0;
    s.miter = 0;
    s.hu = 0.0;
    s.rcChangeLimit = 0.3;
    s.maxCorrectorIterations = 3;
    s.maxStepsBetweenJacobians = 20;
    s.maxCorrectorFailures = 10;

    double* const* yh = s.nordsieckHistory.get();
    // Row 2 must end up holding h times the derivative, but h is not known yet and its estimate
    // needs the plain derivative. The row is therefore filled unscaled here and multiplied by
    // initialH once that is final.
    evaluate(*t, y + 1, yh[2] + 1, data);
    for (int i = 1; i <= neq; ++i) yh[1][i] = y[i];
    s.h = 1.0;
    s.order = 1;

    set_error_weights(itol, rtol, atol, y);
    if (!invert_error_weights(s)) {
      *istate = -6;
      return_current(y, t);
      return;
    }

    if (initialH == 0.0) {
      const double dist = std::fabs(tout - *t);
      const double scale = larger(std::fabs(*t), std::fabs(tout));
      if (kz::kTwoRoundoff * scale > dist) {
        kz::say("[lsoda] tout too close to t to start integration\n ");
        reject_input(istate);
        return;
      }
      double level = rtol[1];
      if (itol > 2) {
        for (int i = 2; i <= neq; ++i) level = larger(level, rtol[i]);
      }
      // With purely absolute tolerances the relative level comes from atol over the solution: atol
      // = 1e-6 and y = 0.01 give 1e-4. Zero components are skipped to avoid dividing by 0. The
      // bounds below then keep level positive and at most 0.001.
      if (!(level > 0.0)) {
        for (int i = 1; i <= neq; ++i) {
          const double a = (itol == 2 || itol == 4) ? atol[i] : atol[1];
          if (y[i] != 0.0) level = larger(level, a / std::fabs(y[i]));
        }
      }
      level = larger(level, kz::kHundredRoundoff);
      level = kz::smaller(level, 0.001);
      const double rhsNorm = weighted_max_norm(neq, yh[2], s.ewt.get());
      // The first term limits the step by the time scale, the second by how fast the solution
      // changes. With level 1e-4, scale 1 and rhsNorm 1e4 both terms are 1e4, and the step is 1 /
      // sqrt(2e4), about 0.0071. It is then cut to the distance to tout and given its direction.
      initialH = 1.0 / std::sqrt(1.0 / (level * scale * scale) + level * rhsNorm * rhsNorm);
      initialH = kz::smaller(initialH, dist);
      if (tout - *t < 0.0) initialH = -initialH;
    }
    // Storing the inverse lets 0 mean no limit. With hmax = 0.5 the inverse is 2, so a step of 2
    // gives ratio 4 and shrinks to 0.5.
    const double ratio = std::fabs(initialH) * s.inverseHmax;
    if (ratio > 1.0) initialH = initialH / ratio;
    s.h = initialH;
    for (int i = 1; i <= neq; ++i) yh[2][i] = yh[2][i] * initialH;
    firstPass = true;
  } else {
    // Continuation: is the task already done, or impossible?
    s.stepsAtCallStart = s.nst;
    s.evaluationsAtCallStart = s.evaluationCount;
    // The tasks differ in where they stop. Task 1 steps to or past tout and interpolates back, 2
    // takes one step, and 3 stops at the first step end at or beyond tout. Tasks 4 and 5 are 1 and
    // 2 with the added rule that no step may pass tcrit.
    switch (itask) {
      case 1:
      case 4:
        if (itask == 4) {
          if ((s.tcur - tcrit) * s.h > 0.0) {
            kz::say("[lsoda] itask = 4 or 5 and tcrit behind tcur\n");
            reject_input(istate);
            return;
          }
          if ((tcrit - tout) * s.h < 0.0) {
            kz::say("[lsoda] itask = 4 or 5 and tcrit behind tout\n");
            reject_input(istate);
            return;
          }
        }
        // The previous call may have stepped beyond its own tout. If tcur is 1.3 and the last step
        // was 0.5 long, a new tout of 1.2 is interpolated from the history without any new step.
        if (reached(s, tout)) {
          int flag = 0;
          intdy(tout, 0, y, &flag);
          if (flag != 0) {
            kz::say("[lsoda] trouble from intdy, itask = %d, tout = %g\n", itask, tout);
            reject_input(istate);
            return;
          }
          *t = tout;
          *istate = 2;
          s.illegalInputCount = 0;
          return;
        }
        break;
      case 2:
        break;
      case 3:
        if ((s.tcur - s.hu * kz::kOnePlusHundredRoundoff - tout) * s.h > 0.0) {
          kz::say("[lsoda] itask = %d and tout behind tcur - hu\n", itask);
          reject_input(istate);
          return;
        }
        if (reached(s, tout)) {
          return_success(y, t, itask, 0, tcrit, istate);
          return;
        }
        break;
      case 5:
        if ((s.tcur - tcrit) * s.h > 0.0) {
          kz::say("[lsoda] itask = 4 or 5 and tcrit behind tcur\n");
          reject_input(istate);
          return;
        }
        break;
    }
    if (itask == 4 || itask == 5) {
      if (at_critical_point(s, tcrit)) {
        return_success(y, t, itask, 1, tcrit, istate);
        return;
      }
      stop_short_of(s, tcrit);
    }
  }

  // The stepping loop.
  for (;;) {
    if (!firstPass) {
      // The limit counts the steps of this call, not of the whole problem: entering with nst = 120
      // and mxstep = 500 stops at 620. The first pass of a fresh start skips this block because
      // its weights are already computed and inverted.
      if (s.nst - s.stepsAtCallStart >= s.mxstep) {
        kz::say("[lsoda] %d steps taken before reaching tout\n", s.mxstep);
        *istate = -1;
        return_current(y, t);
        return;
      }
      set_error_weights(itol, rtol, atol, s.nordsieckHistory[1]);
      if (!invert_error_weights(s)) {
        *istate = -6;
        return_current(y, t);
        return;
      }
    }

    const double measure = kz::kUnitRoundoff * weighted_max_norm(s.equationCount, s.nordsieckHistory[1], s.ewt.get());
    if (measure > 0.01) {
      // Loosening the tolerances by this factor brings measure down to 0.005, half the limit: a
      // measure of 0.05 suggests 10. Before the first step this counts as rejected input; later
      // the solution reached so far is returned.
      const double factor = 200.0 * measure;
      if (s.nst == 0) {
        kz::say("lsoda -- at start of problem, too much accuracy\n");
        kz::say("         requested for precision of machine,\n");
        kz::say("         suggested scaling factor = %g\n", factor);
        reject_input(istate);
        return;
      }
      kz::say("lsoda -- at t = %g, too much accuracy requested\n", *t);
      kz::say("         for precision of machine, suggested\n");
      kz::say("         scaling factor = %g\n", factor);
      *istate = -2;
      return_current(y, t);
      return;
    }

    if (s.tcur + s.h == s.tcur) {
      s.hnilCount += 1;
      if (s.hnilCount <= s.mxhnil) {
        kz::say("lsoda -- warning..internal t = %g and h = %g are\n", s.tcur, s.h);
        kz::say("         such that in the machine, t + h = t on the next step\n");
        kz::say("         solver will continue anyway.\n");
        if (s.hnilCount == s.mxhnil) {
          kz::say("lsoda -- above warning has been issued %d times,\n", s.hnilCount);
          kz::say("         it will not be issued again for this problem\n");
        }
      }
    }

    // The corrector uses y as its working vector, so after a step y need not hold the accepted
    // solution. The exits below fill it again from the history.
    integration_step(y, data);
    firstPass = false;

    // The corrector has already put tcur and the history back to the start of the abandoned step,
    // so the point returned is the last completed one.
    if (s.stepResult == kz::kStepBoundReached) {
      kz::say("[lsoda] %lld right-hand sides evaluated before reaching tout\n",
              s.evaluationCount - s.evaluationsAtCallStart);
      *istate = -1;
      return_current(y, t);
      return;
    }
    if (s.stepResult != 0) {
      kz::say("lsoda -- at t = %g and step size h = %g, the\n", s.tcur, s.h);
      if (s.stepResult == -1) {
        kz::say("         error test failed repeatedly or\n");
        kz::say("         with fabs(h) = hmin\n");
        *istate = -4;
      } else {
        kz::say("         corrector convergence failed repeatedly or\n");
        kz::say("         with fabs(h) = hmin\n");
        *istate = -5;
      }
      return_current(y, t);
      return;
    }

    s.initialised = 1;
    // methodUsed belongs to the step just taken, method to the next one. The -1 has to be set
    // before stop_short_of runs below, since that function keeps a pending -1 but would otherwise
    // request plain rescaling.
    if (s.method != s.methodUsed) {
      s.maxOrder = s.method == 2 ? s.mxords : s.mxordn;
      s.stepStart = -1;
      if (s.ixpr != 0) {
        if (s.method == 2) kz::say("[lsoda] a switch to the stiff method has occurred ");
        if (s.method == 1) kz::say("[lsoda] a switch to the nonstiff method has occurred");
        kz::say("at t = %g, tentative step size h = %g, step nst = %d\n", s.tcur, s.h, s.nst);
      }
    }

    switch (itask) {
      case 1:
      case 4:
        if (reached(s, tout)) {
          // A step size that has fallen to 0 counts every point as
          // reached; the interpolation then refuses tout, which lies
          // ahead of tcur.  That is no success: the call ends as a
          // continuation does whose interpolation fails, with the solution
          // where the integration stands.
          int flag = 0;
          intdy(tout, 0, y, &flag);
          if (flag != 0) {
            kz::say("[lsoda] trouble from intdy, itask = %d, tout = %g\n", itask, tout);
            // This must come before reject_input, because it clears illegalInputCount; in the
            // other order the rejection would go uncounted.
            return_current(y, t);
            reject_input(istate);
            return;
          }
          *t = tout;
          *istate = 2;
          s.illegalInputCount = 0;
          return;
        }
        if (itask == 4) {
          if (at_critical_point(s, tcrit)) {
            return_success(y, t, itask, 1, tcrit, istate);
            return;
          }
          stop_short_of(s, tcrit);
        }
        break;
      case 2:
        return_success(y, t, itask, 0, tcrit, istate);
        return;
      case 3:
        if (reached(s, tout)) {
          return_success(y, t, itask, 0, tcrit, istate);
          return;
        }
        break;
      case 5:
        // When the step ended at tcrit within roundoff, t is reported as exactly tcrit. The next
        // step is not shortened here; the entry of the following call does that through
        // stop_short_of.
        return_success(y, t, itask, at_critical_point(s, tcrit), tcrit, istate);
        return;
    }
  }
}
