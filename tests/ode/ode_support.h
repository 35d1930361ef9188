// Test support for the integrator: an lsodapack whose right-hand side is a
// function over 0-based arrays that counts its evaluations and exposes the
// integrator's routines, and a record of one lsoda call with 1-based
// vectors and the reactor's settings as defaults.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ode/lsoda_state.h"
#include "ode/lsodapack.h"

class TestIntegrator : public lsodapack {
 public:
  using Rhs = std::function<void(double t, const double* y, double* ydot)>;
  explicit TestIntegrator(Rhs f = nullptr) : rhs(std::move(f)) {}
  ~TestIntegrator() = default;

  void ode_rhs(double t, double* y, double* ydot, void*) override {
    ++rhsCalls;
    rhs(t, y, ydot);
  }

  Rhs rhs;
  long rhsCalls = 0;

  void prja_for_test(double* y) { prja(y, nullptr); }
  using lsodapack::solsy;

  using lsodapack::build_method_coefficients;
  using lsodapack::choose_order;
  using lsodapack::daxpy;
  using lsodapack::ddot;
  using lsodapack::dgefa;
  using lsodapack::dgesl;
  using lsodapack::dscal;
  using lsodapack::free_work;
  using lsodapack::intdy;
  using lsodapack::load_coefficients;
  using lsodapack::rescale_step;
  using lsodapack::set_error_weights;
  using lsodapack::switch_method;
  using lsodapack::weighted_matrix_norm;
  using lsodapack::weighted_max_norm;
};

// The arguments of one lsoda call; vectors are 1-based (element 0 unused).
struct OdeCall {
  explicit OdeCall(std::vector<double> initial, double t0 = 0.0, double tEnd = 1.0)
      : neq(static_cast<int>(initial.size())), t(t0), tout(tEnd) {
    y.push_back(0.0);
    y.insert(y.end(), initial.begin(), initial.end());
  }
  int neq;
  std::vector<double> y;
  double t;
  double tout;
  int itol = 1;
  std::vector<double> rtol{0.0, 1e-9};
  std::vector<double> atol{0.0, 1e-8};
  int itask = 1;
  int istate = 1;
  int iopt = 0;
  int jt = 2;
  int ml = 0;
  int mu = 0;
  int ixpr = 0;
  int mxstep = 0;
  int mxhnil = 0;
  int mxordn = 0;
  int mxords = 0;
  double tcrit = 0.0;
  double h0 = 0.0;
  double hmax = 0.0;
  double hmin = 0.0;

  void run(TestIntegrator& ig) {
    ig.lsoda(neq, y.data(), &t, tout, itol, rtol.data(), atol.data(), itask, &istate, iopt, jt, ml, mu, ixpr, mxstep,
             mxhnil, mxordn, mxords, tcrit, h0, hmax, hmin, nullptr);
  }
};

// What a call wrote to the standard error and standard output streams.
struct Captured {
  std::string err;
  std::string out;
};

template <typename F>
Captured capture_streams(F&& f) {
  std::fflush(stdout);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  std::fflush(stderr);
  Captured c;
  c.out = ::testing::internal::GetCapturedStdout();
  c.err = ::testing::internal::GetCapturedStderr();
  return c;
}

inline const kz::LsodaState& ode_state() { return kz::lsodaState; }

// Whether the working state holds any work array.
inline bool holds_work_arrays(const kz::LsodaState& s) {
  return s.nordsieckHistory || s.historyBlock || s.iterationMatrix || s.matrixBlock || s.ewt || s.savedRhs ||
         s.accumulatedCorrections || s.pivotIndices || s.factorRowFirst || s.factorRowLast || s.solveInput ||
         s.columnPanel || s.activeComponents || s.activeMatrix || s.activeMatrixBlock || s.activePivots ||
         s.activeRowFirst || s.activeRowLast || s.activeVector;
}
