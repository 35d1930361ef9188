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
// Three kinds of call that used up its steps end the interval at once,
// without continuations or a fresh start, which would each spend another
// 500 such steps, mostly on difference Jacobians:
//   - a stalled call: its step size at the rounding limit of the position
//     and less than kStalledShare of the interval covered; the state
//     changes faster than any step the position can resolve;
//   - a call whose total flow lies below kUnresolvedShare of the absolute
//     tolerance: the tolerance then bounds no flow, the composition is
//     left to noise, and the steps stay small without end;
//   - the second of two calls in a row that each covered less than
//     kCrawlingShare of the interval: at that pace the continuations could
//     not reach its end.
// An interval that still cannot be completed answers the position reached
// and leaves the integrator's negative code in *istate; marchWork.stop
// says how the last call ended.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ode/lsoda_state.h"
#include "reactor/kzeorxr.h"

namespace interval {

// At 500 steps a call, a stiff first interval may need a few thousand.
constexpr int kMaxContinuations = 40;

// A stalled call: its last step size at most this many units of roundoff
// of the position, and its progress less than this share of the interval.
// The marches that complete end their calls with steps above 1e-7 of
// the position; the stalled ones end below 1e-15 of it, or cover nearly
// half an interval in one call at 1e-13 and stall in the next.
constexpr double kRoundingLimit = 1000.0 * std::numeric_limits<double>::epsilon();
constexpr double kStalledShare = 0.01;

bool stalled(double t, double tout, double from, double reached, double h) {
  const double scale = std::max(std::fabs(reached), std::fabs(tout));
  return std::fabs(h) <= kRoundingLimit * scale && std::fabs(reached - from) < kStalledShare * std::fabs(tout - t);
}

// An unresolved call: its total flow below this share of the absolute
// tolerance.  Marches at 5e-11 kmol/s still complete, on small networks
// with continuations (their steps grow from call to call); at 1e-12
// kmol/s and below the steps shrink, and a call covers a few thousandths
// of the position.
constexpr double kUnresolvedShare = 1e-3;

// A crawling call: less than this share of the interval covered, after a
// call that covered as little.  The marches that complete either cover
// more in their first call, or, after a first call this slow, a fifth of
// the interval and more in the next.
constexpr double kCrawlingShare = 1e-3;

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
    rtol[k] = march_tolerance::kRelative;
    atol[k] = march_tolerance::kAbsolute;
    y[k] = yIn[k - 1];
  }
  const bool ownFlags = static_cast<int>(w.moving.size()) - 1 == n;

  double reached = t;
  int continuations = 0;
  bool restarted = false;
  bool crawled = false;  // the call before crawled
  w.stop = IntervalStop{};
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
    w.stop.step = kz::lsodaState.h;
    if (*istate == -1) {
      w.stop.stalled = interval::stalled(t, tout, from, reached, w.stop.step);
      w.stop.unresolved =
          n == speciesCount + 2 && total_flow(y + 1) < interval::kUnresolvedShare * march_tolerance::kAbsolute;
      const bool crawling = std::fabs(reached - from) < interval::kCrawlingShare * std::fabs(tout - t);
      w.stop.crawling = crawling && crawled;
      crawled = crawling;
      if (w.stop.stalled || w.stop.unresolved || w.stop.crawling) break;
    } else {
      crawled = false;
    }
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
  if (release) keep_work();
  return reached;
}
