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
  // The first stage the march would not go on from (y itself was judged
  // before the step), kept with its position.
  StateFault fault = StateFault::None;
  auto rhs = [&](double at, double* state, double* slope) {
    if (fault == StateFault::None) {
      fault = state_fault(state);
      if (fault != StateFault::None) {
        std::copy(state, state + n, w.refused.begin());
        if (left) *left = {at, true};
      }
    }
    ode_rhs(at, state, slope, data);
  };
  rk4_step(rhs, y, dydx, n, t, h, yout, w.trial.data(), w.stage.data(), w.midSum.data());
  if (fault == StateFault::None) return state_fault(yout);
  std::copy(w.refused.begin(), w.refused.begin() + n, yout);
  return fault;
}
