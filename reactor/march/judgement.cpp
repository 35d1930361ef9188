// The judgement of the states the march goes on from, of the states a
// Runge-Kutta step takes a slope at, and of a step's course (judgement.h).
#include "reactor/march/judgement.h"

#include <cmath>
#include <vector>

#include "reactor/groups/guarded.h"
#include "reactor/kzeorxr.h"

// Judges states and steps from the cheapest test to the dearest. slope_fault looks at the shared
// capacity-loss flag, then at finiteness, P and T, and state_fault goes on to the lowest flow only
// when that finds nothing. step_course compares a finished step with its start slope's forecast,
// and check_point integrates a whole interval again through ode_rhs and runge_kutta_step, drawing
// on the same marchWork and right-hand-side count as the march itself.
StateFault KZEORXR::state_fault(const double* state) const {
  const StateFault before = marchjudge::slope_fault(*this, state);
  if (before != StateFault::None) return before;
  return lowest_flow(state).fault();
}

LowestFlow KZEORXR::lowest_flow(const double* state) const {
  LowestFlow low;
  for (int i : activeSpecies) {
    // The negated test also skips a NaN flow; state_fault has already refused one through
    // slope_fault.
    if (!(state[i] < low.flow)) continue;
    low.species = i;
    low.flow = state[i];
  }
  if (low.species < 0) return low;
  low.allowed = marchWork.allowed(true, low.flow);
  low.total = total_flow(state);
  low.fraction = low.flow * guarded::per_total(low.total);
  return low;
}

namespace marchjudge {

StateFault slope_fault(const KZEORXR& block, const double* state) {
  // This flag belongs to the march, not to the state passed in: once set, every state is refused
  // until it is cleared.
  if (block.marchWork.capacityLoss.lost) return StateFault::CapacityLost;
  const double T = state[block.speciesCount], P = state[block.speciesCount + 1];
  bool finite = std::isfinite(T) && std::isfinite(P);
  for (int i : block.activeSpecies) finite = finite && std::isfinite(state[i]);
  if (!finite) return StateFault::NotFinite;
  if (!(P > 0.0)) return StateFault::Pressure;
  if (!(T > 0.0)) return StateFault::Temperature;
  return StateFault::None;
}

StepCourse step_course(const KZEORXR& block, const double* y, const double* dydx, const double* yout, double h) {
  StepCourse c;
  const int t = block.speciesCount;
  c.forecastT = h * dydx[t];
  c.changeT = yout[t] - y[t];
  double along = 0.0, squared = 0.0;
  for (int i : block.activeSpecies) {
    const double forecast = h * dydx[i];
    along += (yout[i] - y[i]) * forecast;
    squared += forecast * forecast;
  }
  for (int i : block.sourceSpecies) c.total += y[i];
  c.forecastFlows = std::sqrt(squared);
  // Only the part of the change along the forecast counts: a forecast of (2, 0) and a change of
  // (1, 1) give 2 / 4 = 0.5.
  if (squared > 0.0) c.flowShare = along / squared;
  const int p = t + 1;
  c.startP = y[p];
  c.forecastP = h * dydx[p];
  c.changeP = yout[p] - y[p];
  c.judgedT = std::fabs(c.forecastT) >= kForecastKelvin;
  c.judgedFlows = c.forecastFlows > 0.0 && c.forecastFlows >= kForecastShare * c.total;
  c.judgedP = c.forecastP != 0.0 && std::fabs(c.forecastP) >= kForecastPressureShare * c.startP;
  auto take = [&c](bool judged, int which, double share) {
    // The first judged quantity is taken even above the default share of 1, and a tie keeps the
    // earlier: shares 1.2, 0.9 and 0.9 end with 2, the flows.
    if (judged && (c.judged == 0 || !(share >= c.share))) {
      c.judged = which;
      c.share = share;
    }
  };
  // A zero forecast makes this quotient meaningless, but then judgedT is false and take drops it.
  take(c.judgedT, 1, c.changeT / c.forecastT);
  take(c.judgedFlows, 2, c.flowShare);
  take(c.judgedP, 3, c.changeP / c.forecastP);
  return c;
}

bool StepCourse::smooth() const {
  auto near = [](double share) { return std::fabs(share - 1.0) <= kSmoothShare; };
  return (!judgedT || near(changeT / forecastT)) && (!judgedFlows || near(flowShare)) &&
         (!judgedP || near(changeP / forecastP));
}

PointCheck check_point(KZEORXR& block, double* x, int pt, int subSteps, const double* end) {
  const IndexMap& m = block.indexMap;
  MarchWork& w = block.marchWork;
  PointCheck p;
  const long long steps = 2LL * subSteps;
  // Four right-hand sides a step, within what the march's budget leaves
  // beside the march's own steps still to come.
  long long intervalsLeft = 0;
  for (int q = pt + 1; q < m.points(); ++q) intervalsLeft += m.point(q).interior() ? 1 : 0;
  // With subSteps 5 and two interior points left, 40 calls for the check and 40 for the march must
  // still fit. Otherwise ran stays false, which confirms() accepts.
  if (block.marchCounters.rhsCalls + 4 * steps + 4LL * subSteps * intervalsLeft > w.budget) return p;
  p.ran = true;
  const int n = block.speciesCount + 2;
  std::vector<double> state(static_cast<std::size_t>(n)), slope(state), next(state);
  block.point_state(x, pt - 1, state.data());
  const double z0 = x[m.var_Z[pt - 1]], h = (x[m.var_Z[pt]] - z0) / static_cast<double>(steps);
  const MarchWork::CapacityLoss loss = w.capacityLoss;
  for (long long s = 0; s < steps && p.fault == StateFault::None; ++s) {
    // Computed from z0 each time, so rounding does not build up over the steps.
    const double at = z0 + static_cast<double>(s) * h;
    block.ode_rhs(at, state.data(), slope.data(), x);
    p.fault = block.runge_kutta_step(state.data(), slope.data(), n, at, h, next.data(), x);
    if (p.fault == StateFault::None) state.swap(next);
  }
  // Restored before the early return too, since march_interval ends the march on a lost capacity
  // it finds after the check.
  w.capacityLoss = loss;
  p.crossed = p.fault == StateFault::None;
  if (!p.crossed) return p;
  const int t = block.speciesCount;
  p.T = state[t];
  p.gapT = std::fabs(state[t] - end[t]);
  double squared = 0.0;
  for (int i : block.activeSpecies) squared += (state[i] - end[i]) * (state[i] - end[i]);
  p.gapFlows = std::sqrt(squared);
  for (int i : block.sourceSpecies) p.total += end[i];
  p.P = state[t + 1];
  p.gapP = std::fabs(state[t + 1] - end[t + 1]);
  p.pressure = end[t + 1];
  return p;
}

double agreement(const KZEORXR& block, int component, double value) {
  // At 1e5 Pa the ends may part by 2000 Pa.
  if (component == block.speciesCount + 1) return kPointGapPressureShare * std::fabs(value);
  return block.marchWork.allowed(component < block.speciesCount, value);
}

}  // namespace marchjudge
