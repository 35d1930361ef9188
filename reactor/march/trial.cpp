// Trial marches of the block (see trial.h).
#include "reactor/march/trial.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "reactor/kzeorxr.h"

namespace marchtrial {

namespace {

// Everything a march changes on the block besides the host's values: its
// work (the trial's budget and its silence among them), its counters and
// the march mode it reads from the settings; given back as they were when
// the trial ends.
class MarchKept {
 public:
  explicit MarchKept(KZEORXR& block)
      : block_(block),
        work_(block.marchWork),
        counters_(block.marchCounters),
        mode_(block.reactorConfig->ODESolverMode),
        steps_(block.reactorConfig->RK4Cell_No) {}
  ~MarchKept() {
    block_.marchWork = work_;
    block_.marchCounters = counters_;
    block_.reactorConfig->ODESolverMode = mode_;
    block_.reactorConfig->RK4Cell_No = steps_;
  }
  MarchKept(const MarchKept&) = delete;
  MarchKept& operator=(const MarchKept&) = delete;

 private:
  KZEORXR& block_;
  MarchWork work_;
  MarchCounters counters_;
  int mode_, steps_;
};

}  // namespace

Outcome run(KZEORXR& block, const double* x, int subSteps, long long work) {
  const MarchKept kept(block);
  // The block's own variables, the last at vstart() + nvar - 1, are all
  // the march reads and writes.
  std::vector<double> values(x, x + block.vstart() + block.indexMap.nvar);
  block.reactorConfig->ODESolverMode = subSteps > 0 ? 0 : 1;
  block.reactorConfig->RK4Cell_No = subSteps > 0 ? subSteps : block.reactorConfig->RK4Cell_No;
  block.marchWork.trialMarch = true;
  block.marchWork.budget = work;
  Outcome o;
  o.completed = block.march(values.data()) == 0;
  o.work = block.marchCounters.rhsCalls;
  const int n = block.speciesCount + 2;
  o.points.assign(static_cast<std::size_t>(block.marchCounters.points) * n, 0.0);
  for (int pt = 0; pt < block.marchCounters.points; ++pt)
    block.point_state(values.data(), pt, o.points.data() + static_cast<std::size_t>(pt) * n);
  return o;
}

Parting parting(const KZEORXR& block, const Outcome& a, const Outcome& b) {
  Parting p;
  if (a.points.size() != b.points.size()) {
    p.most = std::numeric_limits<double>::infinity();
    return p;
  }
  const int n = block.speciesCount + 2;
  const int points = static_cast<int>(a.points.size()) / n;
  for (int pt = 0; pt < points; ++pt) {
    const double* u = a.points.data() + static_cast<std::size_t>(pt) * n;
    const double* v = b.points.data() + static_cast<std::size_t>(pt) * n;
    auto judge = [&](int k) {
      const double allowed = march_tolerance::kRelative * std::fabs(v[k]) + march_tolerance::kAbsolute;
      // A value that is not a number parts without bound.
      double share = std::fabs(u[k] - v[k]) / allowed;
      if (std::isnan(share)) share = std::numeric_limits<double>::infinity();
      if (share > p.most) p = {share, k, pt};
    };
    for (int i : block.activeSpecies) judge(i);
    judge(block.speciesCount);
    judge(block.speciesCount + 1);
  }
  return p;
}

Advice advise(KZEORXR& block, const double* x, long long firstSteps, long long mostSteps) {
  Advice a;
  const IndexMap& m = block.indexMap;
  // Four right-hand sides a step, RK4Cell_No steps an interval.
  const long long intervals = std::max(1LL, static_cast<long long>(m.zoneCount) * (m.pointsPerZone - 1));
  long long work = 0;
  Outcome coarser;
  for (long long steps = firstSteps; steps > 0 && steps <= mostSteps; steps *= 2) {
    const long long need = 4 * steps * intervals;
    if (work + need > kMostCountWork || steps > std::numeric_limits<int>::max()) break;
    work += need;
    Outcome finer = run(block, x, static_cast<int>(steps), need);
    a.triedUpTo = steps;
    if (coarser.completed && finer.completed && parting(block, coarser, finer).most <= 1.0) {
      a.steps = steps / 2;
      break;
    }
    coarser = std::move(finer);
  }
  a.integratorWork = std::min(kMostIntegratorWork, block.marchWork.budget);
  const Outcome integrator = run(block, x, 0, a.integratorWork);
  a.integratorMarches = integrator.completed;
  a.integratorUnfinished =
      !integrator.completed && integrator.work >= a.integratorWork && a.integratorWork < block.marchWork.budget;
  return a;
}

}  // namespace marchtrial
