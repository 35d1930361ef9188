// The interval integration of the march, the only caller of the ODE
// integrator: one interval of the normalised position, from the state
// handed in (a fresh start) or from where the integrator's trajectory
// stands (a continuation), with one relative tolerance of 1e-9 for every
// component and an absolute tolerance per component (the bed's own for its
// flows, 1e-8 for T and P: march_tolerance), the integrator's default
// options and its finite-difference Jacobian.  The integrator is told which
// components can move (the active species, T and P), so that each of its
// Jacobians costs one right-hand side per moving component.
//
// A call that used up its step budget (state -1) is continued towards the
// same end as long as it moves on; any other failure, and a call that used
// up its steps without moving, starts the integrator afresh once from the
// state and position reached (a fresh start whose attempts all failed
// where it began, with its first call ending a short way on:
// interval::kShortStart).  The march as a whole has a budget of work,
// counted in right-hand sides (a difference Jacobian costs one per moving
// component, so that the count follows the time the calls take):
// marchWork.budget, march_budget::kRightHandSides unless a caller sets
// another.  Every call is bounded by what is left of it: the integrator
// makes no right-hand side once the budget is spent, but for the rest of an
// iteration matrix under way, and returns at its last accepted step (state
// -1), so that no march spends more than its budget and one iteration
// matrix.  A call that leaves its interval unfinished ends the interval at
// once, without a continuation or a fresh start, when
//   - the budget is spent;
//   - the call used up its steps (state -1) and stalled: its step size
//     within a few units in the last place of the position it reached, and
//     less than kStalledShare of the interval covered; the state changes
//     faster than any step the position can resolve.
// Nothing else ends a march that moves on: where it crosses a reaction
// front it crawls, and after it speeds up by orders of magnitude, so that
// no pace seen so far tells what the rest will take.
// The integrator says nothing of its own while the march runs it: the
// block's lines say how every interval ended.
// Each step the integrator accepts, and the state an interval hands over,
// is a state of the bed, whose corrected heat capacity is judged there
// (step_accepted); the integrator's other states are its own.
// An interval that still cannot be completed answers the position reached
// and leaves the integrator's negative code in *istate (-1 when the budget
// was spent before the interval's first call); marchWork.stop says how the
// last call ended.  While an interval of the march is under way
// (marchWork.underWay), the right-hand side says every
// march_budget::kProgressEvery right-hand sides where the integrator is
// (report_progress).
#include "reactor/march/interval.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ode/lsoda_state.h"
#include "reactor/groups/guarded.h"
#include "reactor/kzeorxr.h"
#include "reactor/march/conservation.h"
#include "reactor/march/trial.h"

namespace interval {

double rounding_unit(double z) {
  const double a = std::fabs(z);
  return std::nextafter(a, std::numeric_limits<double>::infinity()) - a;
}

bool stalled(double t, double tout, double from, double reached, double h) {
  return std::fabs(h) <= kRoundingUnits * rounding_unit(reached) &&
         std::fabs(reached - from) < kStalledShare * std::fabs(tout - t);
}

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
  // The block's own plug-flow state holds its flows at the bed's absolute
  // tolerance, T and P at kAbsolute; a state of another size, every
  // component at kAbsolute.
  const int flows = n == speciesCount + 2 ? speciesCount : 0;
  for (int k = 1; k <= n; ++k) {
    rtol[k] = march_tolerance::kRelative;
    atol[k] = k <= flows ? w.flowAbsolute : march_tolerance::kAbsolute;
    y[k] = yIn[k - 1];
  }
  const bool ownFlags = static_cast<int>(w.moving.size()) - 1 == n;

  double reached = t;
  bool restarted = false;
  double shortStart = 0.0;
  w.stop = IntervalStop{};
  // The integrator writes none of its own lines here: the block words how
  // each interval ended (report_interval_stop), a start without the memory
  // for its work arrays included, which is tried once more below as any
  // failed start is and would otherwise be told twice before the block's
  // line; the march's continuations of a call that used up its steps are
  // no failure at all.
  const lsodapack::Quiet quiet;
  for (;;) {
    if (*istate == 1) {
      // A fresh start at the end of the interval has nothing left to do.
      if (interval::same_position(reached, tout)) {
        reached = tout;
        break;
      }
    }
    // The call before may have spent the budget and still completed its
    // interval (with its last iteration matrix).
    const long long left = w.budget - marchCounters.rhsCalls;
    if (left <= 0) {
      w.stop.step = kz::lsodaState.h;
      w.stop.budgetSpent = true;
      *istate = -1;
      break;
    }
    if (*istate == 1 && ownFlags) set_active_components(w.moving.data(), n);
    ++marchCounters.integratorCalls;
    const double from = reached;
    const bool fresh = *istate == 1;
    const interval::IntegratorWork before = fresh ? interval::IntegratorWork{} : interval::integrator_work();
    limit_next_call(left);
    w.integratorRuns = true;
    const double target = shortStart > 0.0 ? reached + shortStart : tout;
    lsoda(n, y, &reached, target, 2, rtol, atol, 1, istate, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, data);
    w.integratorRuns = false;
    interval::add_integrator_work(before, fresh && *istate == -3, marchCounters);
    // A fresh start without the memory for its work arrays (tried once
    // more below, as any failed start).
    w.stop.outOfMemory = *istate == -3 && kz::lsodaState.workUnavailable;
    w.stop.equations = n;
    // A short start that got under way goes on to the end of the interval.
    if (shortStart > 0.0 && *istate == 2 && !w.capacityLoss.lost) {
      shortStart = 0.0;
      continue;
    }
    if (*istate == 2 || w.capacityLoss.lost) break;
    w.stop.step = kz::lsodaState.h;
    w.stop.roundingUnit = interval::rounding_unit(reached);
    w.stop.budgetSpent = marchCounters.rhsCalls >= w.budget;
    w.stop.stalled = !w.stop.budgetSpent && *istate == -1 && interval::stalled(t, tout, from, reached, w.stop.step);
    if (w.stop.stalled || w.stop.budgetSpent) break;
    // A call that used up its steps without moving on is stuck, not slow.
    const bool moved = reached != from;
    if (*istate == -1 && moved) {
      ++marchCounters.continuations;
      *istate = 2;
      continue;
    }
    if (*istate < 0 && !restarted) {
      restarted = true;
      ++marchCounters.restarts;
      if (fresh && !moved && (*istate == -4 || *istate == -5)) {
        shortStart = std::fabs(w.stop.step) * interval::kShortStart;
        if (interval::same_position(reached, reached + shortStart)) shortStart = 0.0;
      }
      *istate = 1;
      continue;
    }
    break;
  }

  // The state handed over is one of the bed's, as each step accepted was.
  step_accepted(reached, y + 1, data);
  for (int k = 1; k <= n; ++k) yOut[k - 1] = y[k];
  if (release) keep_work();
  return reached;
}

// A state of the bed from the integrator: a step it accepted, or the state
// an interval hands over.  Where its corrected heat capacity C x CPCorr_b +
// CPCorr_a (C summed as ode_rhs sums it) is not above 0, the first such
// state is noted in marchWork.capacityLoss, and the march ends at the end
// of the integrator's call.  The integrator's other states are its own
// business: a corrector iterate or a difference quotient thrown far off
// (to flows far below 0, to 6,000 K) may lose the capacity where the bed
// does not, and the integrator itself rejects such a trial.  Only the
// block's own plug-flow state (speciesCount + 2 components, the global
// values in data) is judged.
void KZEORXR::step_accepted(double t, const double* y, void* data) {
  MarchWork& w = marchWork;
  const auto* x = static_cast<const double*>(data);
  if (!x || kz::lsodaState.equationCount != speciesCount + 2) return;
  conservation::step(*this, y);
  if (energyMode != 1 || w.capacityLoss.lost) return;
  const double T = y[speciesCount];
  const double perFlow = guarded::per_total(total_flow(y));
  double C = 0.0;
  for (int i : activeSpecies) C += y[i] * perFlow * heat_capacity_of(i, T);
  const double corrected = C * x[indexMap.var_CPCorr_b] + x[indexMap.var_CPCorr_a];
  if (!(corrected <= 0.0)) return;
  w.capacityLoss = MarchWork::CapacityLoss::found(t, T, C, corrected);
  // A state whose flows, or what it conserves, the march would refuse is
  // no state of the bed: its capacity is a symptom (capacity_loss_words).
  w.capacityLoss.low = lowest_flow(y);
  w.capacityLoss.flows = w.capacityLoss.low.fault();
  w.capacityLoss.parting = conservation::judge(*this, y);
}

// A line on the progress channel while an interval is under way: the
// point it leads to, where the integrator is working (the position and the
// temperature of the right-hand side just evaluated) and the right-hand
// sides spent of the budget.  Counted, never timed: the same lines come
// from run to run.
void KZEORXR::report_progress(double t, const double* y) {
  if (marchWork.trialMarch) {
    const std::string line = marchtrial::progress_line(*this, t, y);
    if (!line.empty()) report("%s", line.c_str());
    return;
  }
  const MarchWork::UnderWay& u = marchWork.underWay;
  const GridPoint g = indexMap.point(u.pt);
  report(
      "point [%d,%d]: under way at Z %.6g of the interval from %.6g to %.6g, T %.6g K; %lld right-hand sides "
      "spent of the march's budget of %lld",
      g.zone, g.j, t, u.from, u.to, y[speciesCount], marchCounters.rhsCalls, marchWork.budget);
}
