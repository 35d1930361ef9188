// The march's Runge-Kutta step over the block's plug-flow right-hand side,
// on the block's own work vectors.
#include "reactor/march/runge_kutta.h"

#include "reactor/kzeorxr.h"

void KZEORXR::runge_kutta_step(const double* y, const double* dydx, int n, double t, double h, double* yout,
                               void* data) {
  if (n <= 0) return;
  size_march_work();
  MarchWork& w = marchWork;
  const auto need = static_cast<std::size_t>(n);
  for (std::vector<double>* v : {&w.trial, &w.stage, &w.midSum})
    if (v->size() < need) v->resize(need, 0.0);
  auto rhs = [&](double at, double* state, double* slope) { ode_rhs(at, state, slope, data); };
  rk4_step(rhs, y, dydx, n, t, h, yout, w.trial.data(), w.stage.data(), w.midSum.data());
}
