// What the march goes on from: the judgement of the plug-flow states it
// hands over (KZEORXR::state_fault: the points, and the state each
// Runge-Kutta step reaches), of the states a Runge-Kutta step takes a
// slope at, and of whether Runge-Kutta steps follow the bed.
//
// A step's stages are no states of the bed: they only feed ode_rhs, which
// needs finite values, P and T above 0 and a corrected heat capacity above
// 0; their flows may lie below 0 where the step's end does not.  What a
// step hands over is judged as a point is, and the steps by their course,
// at two grains:
//   - each step against the change its start slope forecasts (the step
//     times that slope): a step too long for the bed's fastest reactions
//     near their equilibrium swings back and forth about it, or settles on
//     a plateau short of it where its four slopes cancel while the bed's
//     own slope does not; either way its change falls to a small share of
//     the forecast, or turns against it.  A step that nears the end of the
//     bed's pressure, whose gradient steepens as the pressure falls,
//     changes it by more than its forecast;
//   - each point against the same interval marched in twice as many steps
//     from the point before, wherever a step of the interval departed from
//     its forecast (a step over which the slope keeps close to its start
//     value is one the classical method follows closely): steps that lag a
//     fast approach to equilibrium, overshoot a fast reaction's course or
//     step over the end of the bed's pressure hand over a point that twice
//     as many steps do not confirm.
#pragma once
#include "reactor/march/march_work.h"

class KZEORXR;

namespace marchjudge {

// A step's temperature is judged where its start slope forecasts a change
// of at least this many K; its flows where the forecast of their changes
// (the step times each start slope, as a vector) is at least this share of
// the total flow at the start; its pressure where the forecast of its
// change is at least kForecastPressureShare of the pressure at the start.
// The pressure's share is of what is left of it, not of the inlet's: the
// bed's pressure gradient grows as 1 / P, so that the forecast over the
// pressure left tells how near the step comes to the end of the pressure
// (a forecast of half of it or more reaches it within the step), and a
// step's change keeps about 1 + r / 2 of a forecast of r of it (r 0.165
// the least that parted from its forecast by more than kSmoothShare, on
// the beds measured).  A step whose forecast lies below 0.01 of its
// pressure keeps within 0.005 of it there, and moves the pressure by less
// than half of what the point check allows (kPointGapPressureShare) even
// where its change parted from its forecast wholly.
constexpr double kForecastKelvin = 1.0;
constexpr double kForecastShare = 1e-3;
constexpr double kForecastPressureShare = 0.01;
// A judged change below this share of its forecast (below 0: against it)
// is a step that does not follow the bed: it swings or stalls.
constexpr double kFollowShare = 0.05;
// A judged change that parts from its forecast by more than this share of
// it has the interval's point checked against twice as many steps; the
// point stands where their ends lie within kPointGapKelvin of T,
// kPointGapShare of the total flow (the root of the sum of the squares of
// the flows' differences) and kPointGapPressureShare of the point's
// pressure.
// The pressure's gap is a share of the pressure the steps hand over, as is
// what a march that completes may part by: on the mild bed fed hydrogen
// with 15 % of an alkylbenzene at 2900 to 3200 Pa, whose pressure runs out
// at or near the outlet, the marches of RK4Cell_No 1 to 40 that lay within
// 0.01 of the integrator's outlet pressure part from twice as many steps
// by 0.0145 of it at most, those beyond 0.1 of it by 0.087 and more (or
// twice as many steps do not cross the interval).
constexpr double kSmoothShare = 0.1;
constexpr double kPointGapKelvin = 0.5;
constexpr double kPointGapShare = 5e-4;
constexpr double kPointGapPressureShare = 0.02;

// Whether ode_rhs can take a slope at a state: StateFault::None, or the
// capacity lost since the march began (marchWork.capacityLoss), values
// that are not finite, or P or T not above 0, in this order.  Its flows are
// not judged.
StateFault slope_fault(const KZEORXR& block, const double* state);

// A Runge-Kutta step from y (start slope dydx) of length h to yout,
// against what the start slope forecasts: for T, the change and its
// forecast in K; for the flows, the forecast's length (the root of the sum
// of its squares, kmol/s), the change's share of it (the change projected
// on the forecast, over the forecast's length squared), and the total flow
// at the start; for P, the change and its forecast in Pa, and the pressure
// at the start.  A quantity is judged where its forecast is large enough
// (kForecastKelvin, kForecastShare, kForecastPressureShare); `judged` names
// the one whose share is lowest (0 for none, 1 the temperature, 2 the
// flows, 3 the pressure).
struct StepCourse {
  double forecastT = 0.0, changeT = 0.0;
  double forecastFlows = 0.0, flowShare = 1.0, total = 0.0;
  double forecastP = 0.0, changeP = 0.0, startP = 0.0;
  bool judgedT = false, judgedFlows = false, judgedP = false;
  int judged = 0;
  double share = 1.0;  // of the quantity judged (1 for none)
  bool strays() const { return judged != 0 && !(share >= kFollowShare); }
  // Every judged share within kSmoothShare of 1.
  bool smooth() const;
};
StepCourse step_course(const KZEORXR& block, const double* y, const double* dydx, const double* yout, double h);

// The interval from point pt - 1 to pt of x, marched again from the point
// before in 2 * subSteps Runge-Kutta steps, each judged as the march judges
// its own, against `end`, where subSteps steps left it: whether the march's
// budget, beside the march's own steps still to come, left room for it
// (ran: the work counts to the march's; a point not checked stands), whether
// the twice as many steps crossed the interval, where they end (T) and how
// far their ends part in T (K), in the flows (kmol/s) and in P (Pa), with
// the total flow and the pressure of `end`; where they did not cross, the
// fault of the state they stopped at.  A lost heat capacity that they find
// stays their own.
struct PointCheck {
  bool ran = false, crossed = false;
  StateFault fault = StateFault::None;
  double T = 0.0, gapT = 0.0, gapFlows = 0.0, total = 0.0;
  double P = 0.0, gapP = 0.0, pressure = 0.0;
  bool confirms() const {
    return !ran || (crossed && gapT <= kPointGapKelvin && gapFlows <= kPointGapShare * total &&
                    gapP <= kPointGapPressureShare * pressure);
  }
};
PointCheck check_point(KZEORXR& block, double* x, int pt, int subSteps, const double* end);

// How far the ends of two marches of the same bed (a count of steps and
// twice as many, or two marches of the whole bed) may part in a component
// and still agree, where one of them is `value`: a flow (component below
// speciesCount) or T within the march's tolerances (MarchWork::allowed),
// the pressure within kPointGapPressureShare of it, the share the point
// check judges it by.  The pressure's gradient grows as 1 / P: steps that
// near the end of the bed's pressure part from twice as many by a share of
// what is left of it, which no tolerance of the integrator's measures.
double agreement(const KZEORXR& block, int component, double value);

}  // namespace marchjudge
