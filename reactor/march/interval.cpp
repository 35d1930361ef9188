// The interval integration of the march, the only caller of the ODE
// integrator: one interval of the normalised position, from the state
// handed in (a fresh start) or from where the integrator's trajectory
// stands (a continuation), with one relative tolerance of 1e-9 and one
// absolute tolerance of 1e-8 for every component, the integrator's default
// options and its finite-difference Jacobian.  The integrator is told which
// components can move (the active species, T and P), so that each of its
// Jacobians costs one right-hand side per moving component.
//
// A call that used up its step budget (state -1) is continued towards the
// same end, up to kMaxContinuations times per interval, as long as each
// call moves on; any other failure, and a call that used up its steps
// without moving, starts the integrator afresh once from the state and
// position reached.
// An interval that still cannot be completed answers the position reached
// and leaves the integrator's negative code in *istate.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ode/lsoda_state.h"
#include "reactor/kzeorxr.h"

namespace interval {

// At 500 steps a call, a stiff first interval may need a few thousand.
constexpr int kMaxContinuations = 40;
constexpr double kRelativeTolerance = 1e-9;
constexpr double kAbsoluteTolerance = 1e-8;

// Whether t and tout are the same position for the integrator: too close
// for a fresh start, which it refuses below twice the unit roundoff.
bool same_position(double t, double tout) {
  const double scale = std::max(std::fabs(t), std::fabs(tout));
  return std::fabs(tout - t) <= 2.0 * std::numeric_limits<double>::epsilon() * scale;
}

// The integrator's counters of steps, iteration matrices and
// factorisations, which a fresh start restarts from 0.
struct IntegratorWork {
  int steps = 0, jacobians = 0, factorizations = 0;
};
IntegratorWork integrator_work() {
  const kz::LsodaState& s = kz::lsodaState;
  return {s.nst, s.jacobianCount, s.factorizationCount};
}
// Adds what one call did to the march's counters, from the counters before
// it (zero for a fresh start).  A fresh start refused for its input took no
// step and may have left the counters of the call before: it adds nothing.
void add_integrator_work(const IntegratorWork& before, bool refusedStart, MarchCounters& c) {
  if (refusedStart) return;
  const IntegratorWork after = integrator_work();
  c.steps += after.steps - before.steps;
  c.jacobians += after.jacobians - before.jacobians;
  c.factorizations += after.factorizations - before.factorizations;
}

}  // namespace interval

double KZEORXR::integrate_interval(int n, double t, double tout, const double* yIn, double* yOut, void* data,
                                   int* istate, bool release) {
  size_march_work();
  MarchWork& w = marchWork;
  const auto width = static_cast<std::size_t>(n) + 1;
  if (n <= 0) return t;
  if (w.y.size() < width) {
    // A state of another size than the block's: its own vectors, all
    // components moving.
    for (std::vector<double>* v : {&w.y, &w.rtol, &w.atol}) v->assign(width, 0.0);
    w.moving.assign(width, 1);
  }
  double* y = w.y.data();
  double* rtol = w.rtol.data();
  double* atol = w.atol.data();
  rtol[0] = 0.0;
  atol[0] = 0.0;
  for (int k = 1; k <= n; ++k) {
    rtol[k] = interval::kRelativeTolerance;
    atol[k] = interval::kAbsoluteTolerance;
    y[k] = yIn[k - 1];
  }
  const bool ownFlags = static_cast<int>(w.moving.size()) - 1 == n;

  double reached = t;
  int continuations = 0;
  bool restarted = false;
  for (;;) {
    if (*istate == 1) {
      // A fresh start at the end of the interval has nothing left to do.
      if (interval::same_position(reached, tout)) {
        reached = tout;
        break;
      }
      if (ownFlags) set_active_components(w.moving.data(), n);
    }
    ++marchCounters.integratorCalls;
    const double from = reached;
    const bool fresh = *istate == 1;
    const interval::IntegratorWork before = fresh ? interval::IntegratorWork{} : interval::integrator_work();
    lsoda(n, y, &reached, tout, 1, rtol, atol, 1, istate, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, data);
    interval::add_integrator_work(before, fresh && *istate == -3, marchCounters);
    if (*istate == 2) break;
    // A call that used up its steps without moving on is stuck, not slow.
    const bool moved = reached != from;
    if (*istate == -1 && moved && continuations < interval::kMaxContinuations) {
      ++continuations;
      ++marchCounters.continuations;
      *istate = 2;
      continue;
    }
    if (*istate < 0 && !restarted) {
      restarted = true;
      ++marchCounters.restarts;
      *istate = 1;
      continue;
    }
    break;
  }

  for (int k = 1; k <= n; ++k) yOut[k - 1] = y[k];
  if (release) release_work();
  return reached;
}
