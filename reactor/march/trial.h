// Trial marches: the block's own march from the inlet, run again on a copy
// of the host's values with another march mode or RK4Cell_No and a budget
// of its own, saying nothing but the progress lines of trials announced
// at a stop, so that a stop line's advice rests on a march that followed
// it.  A trial gives back everything the march under way
// keeps (its work, its counters, its settings) as they were, however it
// ends; the host's values are not touched.
#pragma once
#include <string>
#include <vector>

#include "reactor/march/march_work.h"
#include "reactor/march/runge_kutta.h"

class KZEORXR;

namespace marchtrial {

// What a trial march did: whether it reached the outlet, the right-hand
// sides it took, and the plug-flow state of every point it reached (point
// by point, speciesCount + 2 entries each: the flows, T, P); and where the
// integrator could not have its work arrays, for how many equations (0:
// it had them, or took no start).
// Where it stopped short of an interval's end: the position and pressure
// there (stopAt -1: it did not), and whether the pressure heads to 0 there
// (the bed's pressure drop takes up its inlet pressure).
struct Outcome {
  bool completed = false;
  long long work = 0;
  std::vector<double> points;
  int outOfMemory = 0;
  double stopAt = -1.0, stopP = 0.0;
  bool pressureGoes = false;
};

// A march of the block from the inlet on a copy of x (the host's values,
// addressed from 1), with the integrator (subSteps 0) or subSteps
// Runge-Kutta steps an interval, within `work` right-hand sides.  Neither
// the block nor the integrator writes a line of its own, but for the
// progress lines of trials announced at a stop (shown: the stop's point,
// the trials' work before this one and their bound together).
Outcome run(KZEORXR& block, const double* x, int subSteps, long long work, const MarchWork::TrialShown& shown = {});

// The progress line of an announced trial (KZEORXR::report_progress in a
// trial march): which march of the bed is under way, where, and the
// trials' work spent of their bound together (for the integrator's march
// of a solve's check, what it checks, where it is and its work of its
// bound); "" for a trial that was not announced.
std::string progress_line(const KZEORXR& block, double t, const double* y);

// How far the points of two trials part, against what they may part by
// and agree: the largest |a - b| / marchjudge::agreement(b) over every
// point's active flows, T and P (at most 1: they agree), with the quantity (a
// species, speciesCount for T, speciesCount + 1 for P) and the point
// where it is largest.  Trials that reached different points part
// without bound.
struct Parting {
  double most = 0.0;
  int quantity = -1, point = -1;
};
Parting parting(const KZEORXR& block, const Outcome& a, const Outcome& b);

// The work trials may take at one stop of a Runge-Kutta march: the counts'
// marches together, and the integrator's march.  The integrator's marches
// at 1e-3 kmol/s that complete take at most 141,000 right-hand sides on
// the richer example's bed (every lgA shifted by -2.5 to +3 decades, inlets
// of 644 to 900 K) and 427,000 on the mild one (every lgA -6.5 to 8), and
// at smaller flows as their beds at 1e-3 kmol/s with their rates as many
// decades faster do (up to 489,000); a trial of the march's whole budget
// would hold up the stop line for minutes.
constexpr long long kMostCountWork = 250'000;
constexpr long long kMostIntegratorWork = 1'000'000;

// Trials at one stop that may take more than this many right-hand sides
// together (the most the replay of the failing interval takes, without a
// line) are announced before they run, and say how far they got every
// march_budget::kProgressEvery right-hand sides, as the march does.
constexpr long long kAnnouncedWork = kMostCrossingWork;

// The trials at a stop of a Runge-Kutta march short of point pt: from
// firstSteps on (0: no count is tried), RK4Cell_No firstSteps, twice as
// many, four times ..., each a march of its own within kMostCountWork
// together and at most mostSteps (what the march's budget allows); and,
// with `integrator` (where its answer can change the stop line), the
// integrator's march within integratorWork (kMostIntegratorWork, or the
// marchWork.integratorTrialWork a caller set, or the march's budget, the
// least; 0 without it).  Trials that may take more than
// kAnnouncedWork together are announced: the line that says so, after
// what the march's steps did (`stopped`, as "a Runge-Kutta step leaves the
// states the march goes on from"), with their bound, and what their
// progress lines show.
struct Plan {
  std::vector<long long> counts;
  long long countWork = 0, integratorWork = 0;
  std::string announcement;
  MarchWork::TrialShown shown;
};
Plan plan(const KZEORXR& block, int pt, long long firstSteps, long long mostSteps, bool integrator,
          const std::string& stopped);

// What the planned trials say: each count's march in turn until one
// completes and ends where the march of twice as many steps does at every
// point, within the march's tolerances (steps, 0 when none did; triedUpTo,
// the finest tried); whether the integrator's march completes within its
// work (0: it was not tried), whether it spent that work unfinished, when
// it is less than the march's budget (the march of the integrator that
// followed the advice would go on), or whether it could not have its work
// arrays, for how many equations (0: it had them).
// Where none of the counts' marches completes and the finest stops where
// the pressure heads to 0, as the integrator's march does where it was
// tried: that position and pressure (pressureOutAt -1: not so).
struct Advice {
  long long steps = 0, triedUpTo = 0;
  bool integratorMarches = false, integratorUnfinished = false;
  long long integratorWork = 0;
  int integratorOutOfMemory = 0;
  double pressureOutAt = -1.0, pressureOutP = 0.0;
};
Advice advise(KZEORXR& block, const double* x, const Plan& plan);

}  // namespace marchtrial
