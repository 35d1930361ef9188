// The classical fourth-order Runge-Kutta method of the march: one step,
// for any right-hand side f(t, y, ydot) over n entries from 0; and what the
// block's replay of finer steps finds where a step of its march left the
// states the march goes on from (KZEORXR::runge_kutta_replay, in
// runge_kutta.cpp beside the block's step).
//
// One step: the caller supplies the slope dydx at (t, y) and three work
// vectors of n entries; the step evaluates f three times: twice at t + h/2,
// once at t + h.  yout may be the same array as y or dydx: the last pass
// forms each entry from the same entry of y, dydx and the work vectors
// only.
#pragma once
#include <string>
#include <vector>

template <class Rhs>
void rk4_step(Rhs&& f, const double* y, const double* dydx, int n, double t, double h, double* yout, double* trial,
              double* stage, double* midSum) {
  const double hh = h * 0.5;
  const double h6 = h / 6.0;
  const double tm = t + hh;
  for (int i = 0; i < n; ++i) trial[i] = y[i] + hh * dydx[i];
  f(tm, trial, stage);  // stage 2
  for (int i = 0; i < n; ++i) trial[i] = y[i] + hh * stage[i];
  f(tm, trial, midSum);  // stage 3
  for (int i = 0; i < n; ++i) {
    trial[i] = y[i] + h * midSum[i];
    midSum[i] = stage[i] + midSum[i];
  }
  f(t + h, trial, stage);  // stage 4
  for (int i = 0; i < n; ++i) yout[i] = y[i] + h6 * ((dydx[i] + stage[i]) + 2.0 * midSum[i]);
}

// What finer steps do where a Runge-Kutta step of the march left the
// states the march goes on from, and how long the failing step was for the
// bed's falling flows.
struct RungeKuttaReplay {
  int subSteps = 1;         // RK4Cell_No
  double h = 0.0;           // the march's step
  double from = 0.0;        // where the failing step started, and the march stops
  long long mostSteps = 0;  // the RK4Cell_No the march's budget allows at most
  // The finest steps run over the rest of the interval from there: as
  // RK4Cell_No, as a multiple of the march's, and their count (0 when
  // none ran).  The coarsest that crossed it (0: none did), as RK4Cell_No
  // and as a count; whether the finest ones stopped short of its end, and
  // where the last count that did so stopped (the finest ones, where they
  // did) and the state there.
  long long finest = 0, finestFactor = 0, finestCount = 0;
  long long crossed = 0, crossedCount = 0;
  bool finestStopped = false;
  double stopAt = 0.0;
  std::vector<double> stop;
  // The RK4Cell_No whose steps cross it and end where twice as many do,
  // within the march's tolerances (0: none within the work allowed), with
  // its multiple and count; else, of the last two counts that crossed,
  // the quantity whose ends part most against those tolerances (-1: no
  // two crossed) and its ends, as RK4Cell_No and values.
  long long crossing = 0, crossingFactor = 0, crossingCount = 0;
  int parted = -1;
  long long partedSteps = 0;
  double partedAt = 0.0, partedTwice = 0.0;
  // At the start of the failing step: its length over the length in which
  // the falling flow worstFlow would be used up at its rate, the largest
  // such ratio (0 and -1 when no flow falls).
  double worst = 0.0;
  int worstFlow = -1;
  // The species whose flow the failing step took below 0 (-1: none did),
  // and that ratio of its flow at the start (0 where it did not fall there).
  int belowZero = -1;
  double belowRatio = 0.0;
};

// Along the stages of a Runge-Kutta step whose state is not finite (the
// step's start with its slope, the three stages, the state it reaches):
// the first value or slope that is not finite, and before it the quantity
// whose slope is largest against its tolerance (march_tolerance), with the
// rates there (stopcauses::largest_rate_words) where that is past the
// step's start: what ran away, where the state that is not finite may show
// only what it ended in.  Stages count from 1, the step's start, to 5, the
// state it reaches; a component is a species' flow, T (speciesCount) or P
// (speciesCount + 1).
struct StageRunaway {
  int stage = 0;  // 0: every value and slope along the step is finite
  double at = 0.0;
  int component = -1;
  bool slope = false;  // the slope is not finite, else the value
  double value = 0.0;
  std::vector<double> state;  // the stage's
  double flow = 0.0;          // its total flow
  int fastStage = 0;          // 0: none before it
  double fastAt = 0.0;
  int fastest = -1;
  double fastSlope = 0.0, fastValue = 0.0, distance = 0.0;  // its tolerance within dZ distance
  std::string rates;                                        // "" at the step's start
};

// The replay: in a Runge-Kutta march of subSteps steps of length h an
// interval whose step from `from` towards point pt left the states the
// march goes on from, `accepted` being the state there and stepsToGo the
// steps of the interval still to go, the failing one included (belowZero:
// the species whose flow it took below 0, or -1), the rest of the interval
// again in 2, 4, ... times as many steps from that state, each count one
// the march's budget allows, within kMostCrossingWork right-hand sides,
// every step judged as the march judges its own (runge_kutta_step), until a
// count crosses it and ends where twice as many steps do, every flow, T and
// P within the march's tolerances (march_tolerance): a count that crosses
// but ends elsewhere marches the bed to a state that finer steps do not
// confirm.  It takes steps on the block's right-hand side and gives back
// the block's count of right-hand sides and its record of a lost heat
// capacity as they were, so that nothing the march goes on from changes.
//
// From the state before the step that left the states the march goes on
// from, all the crossings together take at most this many right-hand sides
// (four a step): a few seconds on the default network.
constexpr long long kMostCrossingWork = 20'000;
