// The march's Runge-Kutta step over the block's plug-flow right-hand side,
// on the block's own work vectors, judging every state it takes a slope at
// and the state it reaches; and the replay of finer steps where one left
// the states the march goes on from.
#include "reactor/march/runge_kutta.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "reactor/kzeorxr.h"
#include "reactor/march/conservation.h"
#include "reactor/march/judgement.h"
#include "reactor/march/stop_causes.h"

StateFault KZEORXR::runge_kutta_step(const double* y, const double* dydx, int n, double t, double h, double* yout,
                                     void* data, StepLeft* where) {
  if (where) *where = {t + h, false};
  if (n <= 0) return StateFault::None;
  size_march_work();
  MarchWork& w = marchWork;
  const auto need = static_cast<std::size_t>(n);
  for (std::vector<double>* v : {&w.trial, &w.stage, &w.midSum, &w.refused})
    if (v->size() < need) v->resize(need, 0.0);
  // The first state the march would not go on from, kept with its
  // position: y itself where the right-hand side that gave dydx lost the
  // corrected heat capacity (y was judged before the step), else one of
  // the stages.  A stage is judged for what its right-hand side needs
  // before that is taken (marchjudge::slope_fault: its flows may lie below
  // 0), and refused after it where that right-hand side lost the capacity,
  // so that the state kept is the one the loss was found at.  After a
  // refused stage the step takes no further right-hand side: its slopes
  // are 0.  The state the step reaches is judged as a point is, and then by
  // the step's course against its start slope's forecast.
  StateFault fault = StateFault::None;
  auto refuse = [&](StateFault f, double at, const double* state) {
    fault = f;
    std::copy(state, state + n, w.refused.begin());
    if (where) *where = {at, true};
  };
  if (w.capacityLoss.lost) refuse(StateFault::CapacityLost, t, y);
  // The capacities of the stages, which the march's ledger of the heat
  // released takes in beside the step's ends.
  w.stageCapLow = w.stageCapHigh = 0.0;
  bool firstStage = true;
  auto rhs = [&](double at, double* state, double* slope) {
    if (fault == StateFault::None) {
      const StateFault f = marchjudge::slope_fault(*this, state);
      if (f != StateFault::None) {
        refuse(f, at, state);
      } else {
        const double cap = conservation::capacity(*this, state);
        w.stageCapLow = firstStage ? cap : std::min(w.stageCapLow, cap);
        w.stageCapHigh = firstStage ? cap : std::max(w.stageCapHigh, cap);
        firstStage = false;
        ode_rhs(at, state, slope, data);
        if (w.capacityLoss.lost) refuse(StateFault::CapacityLost, at, state);
      }
    }
    if (fault != StateFault::None) std::fill(slope, slope + n, 0.0);
  };
  if (fault == StateFault::None) rk4_step(rhs, y, dydx, n, t, h, yout, w.trial.data(), w.stage.data(), w.midSum.data());
  if (fault != StateFault::None) {
    std::copy(w.refused.begin(), w.refused.begin() + n, yout);
    return fault;
  }
  const StateFault reached = state_fault(yout);
  if (reached != StateFault::None) return reached;
  return marchjudge::step_course(*this, y, dydx, yout, h).strays() ? StateFault::StrayStep : StateFault::None;
}

namespace {

// While the replay runs: the block's count of right-hand sides and its
// record of a lost heat capacity, given back as they were when it ends.
class MarchRecordKept {
 public:
  explicit MarchRecordKept(KZEORXR& block)
      : block_(block), rhsCalls_(block.marchCounters.rhsCalls), loss_(block.marchWork.capacityLoss) {}
  ~MarchRecordKept() {
    block_.marchCounters.rhsCalls = rhsCalls_;
    block_.marchWork.capacityLoss = loss_;
  }
  MarchRecordKept(const MarchRecordKept&) = delete;
  MarchRecordKept& operator=(const MarchRecordKept&) = delete;

 private:
  KZEORXR& block_;
  long long rhsCalls_;
  MarchWork::CapacityLoss loss_;
};

}  // namespace

StageRunaway KZEORXR::runge_kutta_runaway(const double* x, double from, double h, const double* start,
                                          const double* slope) {
  const MarchRecordKept kept(*this);
  const int n = speciesCount + 2;
  const int t = speciesCount, p = t + 1;
  auto* data = const_cast<double*>(x);
  StageRunaway r;
  // The moving components: the active species' flows, T and P.
  std::vector<int> moving(activeSpecies.begin(), activeSpecies.end());
  moving.push_back(t);
  moving.push_back(p);
  auto not_finite = [&](const std::vector<double>& v) {
    for (int k : moving)
      if (!std::isfinite(v[static_cast<std::size_t>(k)])) return k;
    return -1;
  };
  // The classical method's stages: each from the start along the slope of
  // the one before, by these shares of the step; the state reached from
  // the four slopes with these weights.
  const double offset[] = {0.0, 0.5, 0.5, 1.0};
  const double weight[] = {1.0 / 6.0, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0};
  std::vector<std::vector<double>> slopes(4, std::vector<double>(static_cast<std::size_t>(n), 0.0));
  std::vector<double> state(start, start + n), reached(state), fastState;
  slopes[0].assign(slope, slope + n);
  auto first = [&](int stage, double at, int k, bool ofSlope, const std::vector<double>& v) {
    r.stage = stage;
    r.at = at;
    r.component = k;
    r.slope = ofSlope;
    r.value = v[static_cast<std::size_t>(k)];
    r.state = state;
    r.flow = total_flow(state.data());
  };
  for (int s = 0; s < 4 && r.stage == 0; ++s) {
    const double at = from + offset[s] * h;
    for (int k : moving)
      if (s > 0) state[k] = start[k] + offset[s] * h * slopes[static_cast<std::size_t>(s - 1)][k];
    std::vector<double>& f = slopes[static_cast<std::size_t>(s)];
    if (const int k = not_finite(state); k >= 0) {
      first(s + 1, at, k, false, state);
      break;
    }
    if (s > 0) ode_rhs(at, state.data(), f.data(), data);
    if (const int k = not_finite(f); k >= 0) {
      first(s + 1, at, k, true, f);
      break;
    }
    for (int k : moving) {
      const double tolerance = marchWork.allowed(k < t, state[k]);
      const double distance = tolerance / std::fabs(f[k]);
      if (r.fastest >= 0 && !(distance < r.distance)) continue;
      r.fastStage = s + 1;
      r.fastAt = at;
      r.fastest = k;
      r.fastSlope = f[k];
      r.fastValue = state[k];
      r.distance = distance;
      fastState = state;
    }
    for (int k : moving) reached[k] += h * weight[s] * f[k];
  }
  if (r.stage == 0) {
    state = reached;
    if (const int k = not_finite(reached); k >= 0) first(5, from + h, k, false, reached);
  }
  if (r.fastStage > 1) {
    std::vector<double> f(static_cast<std::size_t>(n), 0.0);
    ode_rhs(r.fastAt, fastState.data(), f.data(), data);
    r.rates = stopcauses::largest_rate_words(*this, x);
  }
  return r;
}

RungeKuttaReplay KZEORXR::runge_kutta_replay(const double* x, int pt, int subSteps, double h, double from,
                                             const double* accepted, int stepsToGo, int belowZero) {
  const IndexMap& m = indexMap;
  MarchWork& w = marchWork;
  const int n = speciesCount + 2;
  const MarchRecordKept kept(*this);
  RungeKuttaReplay r;
  r.subSteps = subSteps;
  r.h = h;
  r.from = from;
  const double z1 = x[m.var_Z[pt]];
  auto* data = const_cast<double*>(x);
  // Four right-hand sides a step, as runge_kutta_within_budget counts them.
  const long long intervals = std::max(1LL, static_cast<long long>(m.zoneCount) * (m.pointsPerZone - 1));
  r.mostSteps = w.budget / (4 * intervals);

  // At the start of the step that left: the falling flow whose use-up
  // length the step exceeds most.
  const std::vector<double> start(accepted, accepted + n);
  std::vector<double> slope(start.size(), 0.0), next(slope), state(start);
  w.capacityLoss = {};
  ode_rhs(from, state.data(), slope.data(), data);
  r.belowZero = belowZero;
  for (int i : activeSpecies) {
    if (!(start[i] > 0.0 && slope[i] < 0.0)) continue;
    const double ratio = -r.h * slope[i] / start[i];
    if (i == belowZero) r.belowRatio = ratio;
    if (ratio > r.worst) {
      r.worst = ratio;
      r.worstFlow = i;
    }
  }

  // count steps over the rest of the interval from the state the march
  // stops at, up to the first that leaves the states the march goes on
  // from: whether they cross it, and where the last state they reached
  // lies (r.stopAt, r.stop).
  auto cross = [&](long long count) {
    const double step = (z1 - from) / static_cast<double>(count);
    state = start;
    w.capacityLoss = {};
    for (long long s = 0; s < count; ++s) {
      const double at = from + static_cast<double>(s) * step;
      ode_rhs(at, state.data(), slope.data(), data);
      if (runge_kutta_step(state.data(), slope.data(), n, at, step, next.data(), data) != StateFault::None) {
        r.stopAt = at;
        r.stop = state;
        return false;
      }
      state = next;
    }
    return true;
  };
  // Where the ends of two crossings part most against what they may part
  // by and agree (marchjudge::agreement): the quantity (a species, T or P)
  // and that multiple (at most 1: they agree).
  const int t = speciesCount, p = t + 1;
  auto parting = [&](const std::vector<double>& a, const std::vector<double>& b) {
    std::pair<int, double> most{-1, 0.0};
    auto judge = [&](int i) {
      const double allowed = marchjudge::agreement(*this, i, b[i]);
      const double share = std::fabs(a[i] - b[i]) / allowed;
      if (!(share <= most.second)) most = {i, share};
    };
    for (int i : activeSpecies) judge(i);
    judge(t);
    judge(p);
    return most;
  };
  // 2, 4, ... times as many steps, each count one the budget allows, until
  // one crosses and ends where the next does.
  long long work = 0;
  std::vector<double> coarser;  // the end of the count before, when it crossed
  for (long long factor = 2;; factor *= 2) {
    const long long count = factor * stepsToGo;
    work += 4 * count;
    if (factor * r.subSteps > r.mostSteps || work > kMostCrossingWork) break;
    r.finest = factor * r.subSteps;
    r.finestFactor = factor;
    r.finestCount = count;
    r.finestStopped = !cross(count);
    if (r.finestStopped) {
      coarser.clear();
      continue;
    }
    if (r.crossed == 0) {
      r.crossed = r.finest;
      r.crossedCount = count;
    }
    if (!coarser.empty()) {
      const std::pair<int, double> most = parting(coarser, state);
      if (most.second <= 1.0) {
        r.crossing = r.finest / 2;
        r.crossingFactor = factor / 2;
        r.crossingCount = count / 2;
        break;
      }
      r.parted = most.first;
      r.partedSteps = r.finest / 2;
      r.partedAt = coarser[static_cast<std::size_t>(most.first)];
      r.partedTwice = state[static_cast<std::size_t>(most.first)];
    }
    coarser = state;
  }
  return r;
}
