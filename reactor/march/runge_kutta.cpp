// The march's Runge-Kutta step over the block's plug-flow right-hand side,
// on the block's own work vectors, judging every state it takes a slope at
// and the state it reaches.
#include "reactor/march/runge_kutta.h"

#include <algorithm>

#include "reactor/kzeorxr.h"

StateFault KZEORXR::runge_kutta_step(const double* y, const double* dydx, int n, double t, double h, double* yout,
                                     void* data, StepLeft* left) {
  if (left) *left = {t + h, false};
  if (n <= 0) return StateFault::None;
  size_march_work();
  MarchWork& w = marchWork;
  const auto need = static_cast<std::size_t>(n);
  for (std::vector<double>* v : {&w.trial, &w.stage, &w.midSum, &w.refused})
    if (v->size() < need) v->resize(need, 0.0);
  // The first state the march would not go on from, kept with its
  // position: y itself where the right-hand side that gave dydx lost the
  // corrected heat capacity (y was judged before the step), else one of
  // the stages.  A stage is judged before its right-hand side is taken,
  // and again after it where that right-hand side lost the capacity, so
  // that the state kept is the one the loss was found at.  After a refused
  // stage the step takes no further right-hand side: its slopes are 0.
  StateFault fault = StateFault::None;
  auto refuse = [&](StateFault f, double at, const double* state) {
    fault = f;
    std::copy(state, state + n, w.refused.begin());
    if (left) *left = {at, true};
  };
  if (w.capacityLoss.lost) refuse(state_fault(y), t, y);
  auto rhs = [&](double at, double* state, double* slope) {
    if (fault == StateFault::None) {
      const StateFault f = state_fault(state);
      if (f != StateFault::None) {
        refuse(f, at, state);
      } else {
        ode_rhs(at, state, slope, data);
        if (w.capacityLoss.lost) refuse(state_fault(state), at, state);
      }
    }
    if (fault != StateFault::None) std::fill(slope, slope + n, 0.0);
  };
  if (fault == StateFault::None) {
    rk4_step(rhs, y, dydx, n, t, h, yout, w.trial.data(), w.stage.data(), w.midSum.data());
    if (fault == StateFault::None) return state_fault(yout);
  }
  std::copy(w.refused.begin(), w.refused.begin() + n, yout);
  return fault;
}
