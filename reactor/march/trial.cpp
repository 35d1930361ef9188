// Trial marches of the block (see trial.h).
#include "reactor/march/trial.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "reactor/kzeorxr.h"
#include "reactor/march/judgement.h"
#include "reactor/march/stop_causes.h"
#include "shell/strings.h"

namespace marchtrial {

namespace {

// Everything a march changes on the block besides the host's values: its
// work (the trial's budget and its silence among them), its counters and
// the march mode it reads from the settings; given back as they were when
// the trial ends.
class MarchKept {
 public:
  // Copies the whole of the block's march work and counters before run changes them. Those copies,
  // not differences, are what the destructor puts back.
  explicit MarchKept(KZEORXR& block)
      : block_(block),
        work_(block.marchWork),
        counters_(block.marchCounters),
        mode_(block.reactorConfig->ODESolverMode),
        steps_(block.reactorConfig->RK4Cell_No) {}
  // Runs on each way out of run, an exception from the march included, so the march under way
  // finds its own budget, stop record and settings again.
  ~MarchKept() {
    block_.marchWork = work_;
    block_.marchCounters = counters_;
    block_.reactorConfig->ODESolverMode = mode_;
    block_.reactorConfig->RK4Cell_No = steps_;
  }
  // A second copy would put the same values back twice, the later time perhaps over changes made
  // in between.
  MarchKept(const MarchKept&) = delete;
  MarchKept& operator=(const MarchKept&) = delete;

 private:
  KZEORXR& block_;
  MarchWork work_;
  MarchCounters counters_;
  int mode_, steps_;
};

// The intervals of the march, each of RK4Cell_No steps of four
// right-hand sides.
long long intervals(const KZEORXR& block) {
  // A zone of n points has n - 1 intervals: 2 zones of 5 points give 8. The floor of 1 keeps the
  // work of a count above 0, so that a trial's budget is never 0.
  const IndexMap& m = block.indexMap;
  return std::max(1LL, static_cast<long long>(m.zoneCount) * (m.pointsPerZone - 1));
}

}  // namespace

Outcome run(KZEORXR& block, const double* x, int subSteps, long long work, const MarchWork::TrialShown& shown) {
  // Must come before the settings and the work are changed below, since it keeps what it finds.
  // The outcome is filled from the block while this still stands, because the counters and the
  // stop record go back on return.
  const MarchKept kept(block);
  const lsodapack::Quiet quiet;
  // The block's own variables, the last at vstart() + nvar - 1, are all
  // the march reads and writes.
  std::vector<double> values(x, x + block.vstart() + block.indexMap.nvar);
  // Mode 0 takes Runge-Kutta steps and 1 the integrator. For the integrator RK4Cell_No keeps its
  // value.
  block.reactorConfig->ODESolverMode = subSteps > 0 ? 0 : 1;
  block.reactorConfig->RK4Cell_No = subSteps > 0 ? subSteps : block.reactorConfig->RK4Cell_No;
  block.marchWork.trialMarch = true;
  block.marchWork.trialShown = shown;
  block.marchWork.budget = work;
  Outcome o;
  o.completed = block.march(values.data()) == 0;
  o.work = block.marchCounters.rhsCalls;
  if (block.marchWork.stop.outOfMemory) o.outOfMemory = block.marchWork.stop.equations;
  const int n = block.speciesCount + 2;
  // The length follows the number of points reached, which is how parting can tell that two trials
  // got to different points.
  o.points.assign(static_cast<std::size_t>(block.marchCounters.points) * n, 0.0);
  for (int pt = 0; pt < block.marchCounters.points; ++pt)
    block.point_state(values.data(), pt, o.points.data() + static_cast<std::size_t>(pt) * n);
  const MarchWork::Stopped& stopped = block.marchWork.stopped;
  // A completed march has no stop to report. The size test guards the read of the last entry, n -
  // 1, where the pressure lies after the flows and T.
  if (!o.completed && stopped.pt >= 0 && static_cast<int>(stopped.state.size()) == n) {
    o.stopAt = stopped.at;
    o.stopP = stopped.state[static_cast<std::size_t>(n - 1)];
    o.pressureGoes = stopcauses::pressure_heads_to_zero(block, values.data(), stopped.pt, stopped.state, stopped.at);
  }
  return o;
}

std::string progress_line(const KZEORXR& block, double t, const double* y) {
  const MarchWork& w = block.marchWork;
  // A solve's check is looked for first: it takes its point from the march under way, whereas an
  // announced trial names the stop it was started for.
  if (w.trialShown.check) {
    const GridPoint u = block.indexMap.point(w.underWay.pt);
    return formatted(
        "%s: the integrator's march under way at point [%d,%d], Z %.6g of the interval from %.6g to %.6g, T %.6g K; "
        "%lld right-hand sides spent of its bound of %lld",
        w.trialShown.check, u.zone, u.j, t, w.underWay.from, w.underWay.to, y[block.speciesCount],
        w.trialShown.before + block.marchCounters.rhsCalls, w.trialShown.bound);
  }
  if (w.trialShown.pt < 0) return std::string();
  const GridPoint g = block.indexMap.point(w.trialShown.pt);
  // Reads the settings run has put in place for the trial, so the line names the trial's march and
  // not the one the host chose.
  const std::string which = block.reactorConfig->ODESolverMode == 0
                                ? formatted("the march of RK4Cell_No %d", block.reactorConfig->RK4Cell_No)
                                : std::string("the integrator's march");
  return formatted(
      "point [%d,%d]: checking the advice: %s under way at Z %.6g of the interval from %.6g to %.6g, T %.6g K; %lld "
      "right-hand sides spent of the checking marches' bound of %lld",
      g.zone, g.j, which.c_str(), t, w.underWay.from, w.underWay.to, y[block.speciesCount],
      w.trialShown.before + block.marchCounters.rhsCalls, w.trialShown.bound);
}

Parting parting(const KZEORXR& block, const Outcome& a, const Outcome& b) {
  Parting p;
  // Checked before any point is compared, as the loop below takes its point count from a and
  // indexes b with it.
  if (a.points.size() != b.points.size()) {
    p.most = std::numeric_limits<double>::infinity();
    return p;
  }
  const int n = block.speciesCount + 2;
  const int points = static_cast<int>(a.points.size()) / n;
  for (int pt = 0; pt < points; ++pt) {
    const double* u = a.points.data() + static_cast<std::size_t>(pt) * n;
    const double* v = b.points.data() + static_cast<std::size_t>(pt) * n;
    // The tolerance is taken at b's value, so the order of the arguments matters: advise passes
    // the finer march as b. A difference of 3e-4 where 1e-4 is allowed gives a share of 3.
    auto judge = [&](int k) {
      const double allowed = marchjudge::agreement(block, k, v[k]);
      // A value that is not a number parts without bound.
      double share = std::fabs(u[k] - v[k]) / allowed;
      // Without this a NaN would fail the comparison below and pass as agreement.
      if (std::isnan(share)) share = std::numeric_limits<double>::infinity();
      if (share > p.most) p = {share, k, pt};
    };
    for (int i : block.activeSpecies) judge(i);
    judge(block.speciesCount);
    judge(block.speciesCount + 1);
  }
  return p;
}

Plan plan(const KZEORXR& block, int pt, long long firstSteps, long long mostSteps, bool integrator,
          const std::string& stopped) {
  Plan p;
  // A firstSteps of 0 ends the loop at once. With 8 intervals and firstSteps 500 the marches need
  // 16,000, 32,000, 64,000 and 128,000 right-hand sides, 240,000 together; the fifth would need
  // 256,000 more and is not planned.
  for (long long steps = firstSteps; steps > 0 && steps <= mostSteps; steps *= 2) {
    const long long need = 4 * steps * intervals(block);
    // The int limit is there because run takes its step count as an int.
    if (p.countWork + need > kMostCountWork || steps > std::numeric_limits<int>::max()) break;
    p.countWork += need;
    p.counts.push_back(steps);
  }
  const MarchWork& w = block.marchWork;
  if (integrator)
    p.integratorWork = std::min(w.integratorTrialWork > 0 ? w.integratorTrialWork : kMostIntegratorWork, w.budget);
  const long long bound = p.countWork + p.integratorWork;
  // Judged by the most the trials may take, not by what they will spend. The plan still holds its
  // counts and works, but an empty announcement.
  if (bound <= kAnnouncedWork) return p;
  p.shown = {pt, 0, bound};
  std::string which;
  if (p.counts.size() == 1)
    which = formatted("RK4Cell_No %lld, within %lld", p.counts.front(), p.countWork);
  else if (!p.counts.empty())
    which = formatted("RK4Cell_No %lld to %lld, twice as many each time, within %lld together", p.counts.front(),
                      p.counts.back(), p.countWork);
  if (integrator)
    which += formatted("%sthe integrator's, within %lld", which.empty() ? "" : ", and ", p.integratorWork);
  const GridPoint g = block.indexMap.point(pt);
  p.announcement =
      formatted("point [%d,%d]: %s; checking the advice by marches of the whole bed, within %lld right-hand sides: %s",
                g.zone, g.j, stopped.c_str(), bound, which.c_str());
  return p;
}

Advice advise(KZEORXR& block, const double* x, const Plan& plan) {
  Advice a;
  // A copy, whose work before grows with each trial, so that progress lines count on across the
  // trials while the plan stays as it was.
  MarchWork::TrialShown shown = plan.shown;
  Outcome coarser;
  for (long long steps : plan.counts) {
    Outcome finer = run(block, x, static_cast<int>(steps), 4 * steps * intervals(block), shown);
    shown.before += finer.work;
    a.triedUpTo = steps;
    // The first count has no completed coarser march to be held against, so a confirmation takes
    // two counts in a row. The coarser of the two is advised: if 1000 and 2000 agree, steps is
    // 1000 and triedUpTo 2000.
    if (coarser.completed && finer.completed && parting(block, coarser, finer).most <= 1.0) {
      a.steps = steps / 2;
      break;
    }
    // Not reached after a confirmation. When none came, coarser is therefore the finest march
    // tried, which the test below relies on.
    coarser = std::move(finer);
  }
  // No count's march confirmed, and the finest (the last tried) stopped
  // where the pressure heads to 0.
  const bool countsStopped = a.steps == 0 && !plan.counts.empty() && !coarser.completed && coarser.pressureGoes;
  // Being true, it leaves the verdict on the pressure to the counts' marches alone.
  bool integratorStopped = true;  // where it was not tried
  if (plan.integratorWork > 0) {
    a.integratorWork = plan.integratorWork;
    const Outcome trial = run(block, x, 0, a.integratorWork, shown);
    a.integratorMarches = trial.completed;
    a.integratorOutOfMemory = trial.outOfMemory;
    // The budget read here is the march's own again, because run has given the block's work back
    // by now.
    a.integratorUnfinished =
        !trial.completed && trial.work >= a.integratorWork && a.integratorWork < block.marchWork.budget;
    integratorStopped = trial.pressureGoes;
  }
  if (countsStopped && integratorStopped) {
    a.pressureOutAt = coarser.stopAt;
    a.pressureOutP = coarser.stopP;
  }
  return a;
}

}  // namespace marchtrial
