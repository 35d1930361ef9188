// The tasks of the driver (to tout, one step, stop at tout, and both with a
// critical point), the step limit and continuation, the vanishing-step
// warnings and the method-switch line.
#include <cmath>
#include <string>
#include <vector>

#include "ode_support.h"

namespace {

void decay(double, const double* y, double* d) { d[0] = -y[0]; }

// y1' = 998 y1 + 1998 y2, y2' = -999 y1 - 1999 y2: stiff once the fast
// mode has decayed.
void stiff_linear(double, const double* y, double* d) {
  d[0] = 998.0 * y[0] + 1998.0 * y[1];
  d[1] = -999.0 * y[0] - 1999.0 * y[1];
}

TEST(Tasks, OneStepPerCall) {
  TestIntegrator ig(decay);
  OdeCall c({1.0}, 0.0, 1.0);
  c.itask = 2;
  for (int k = 1; k <= 30; ++k) {
    c.run(ig);
    ASSERT_EQ(c.istate, 2);
    EXPECT_EQ(ode_state().nst, k);
    EXPECT_EQ(c.t, ode_state().tcur);
    EXPECT_NEAR(c.y[1], std::exp(-c.t), 5e-8);
  }
  EXPECT_GT(c.t, 1.0);  // one step per call, regardless of tout
}

// A tout inside the step already taken is served by interpolation alone.
TEST(Tasks, ToutWithinTheLastStepTakesNoStep) {
  TestIntegrator ig(decay);
  OdeCall c({1.0}, 0.0, 1.0);
  c.itask = 2;
  for (int k = 0; k < 12; ++k) c.run(ig);
  ASSERT_EQ(c.istate, 2);
  const double tcur = ode_state().tcur;
  const double hu = ode_state().hu;
  const long calls = ig.rhsCalls;
  const int nst = ode_state().nst;
  c.itask = 1;
  c.tout = tcur - 0.5 * hu;
  c.run(ig);
  EXPECT_EQ(c.istate, 2);
  EXPECT_EQ(c.t, c.tout);
  EXPECT_NEAR(c.y[1], std::exp(-c.tout), 5e-8);
  EXPECT_EQ(ig.rhsCalls, calls);
  EXPECT_EQ(ode_state().nst, nst);
}

TEST(Tasks, StopAtTheFirstStepPastTout) {
  TestIntegrator ig(decay);
  OdeCall c({1.0}, 0.0, 0.3);
  c.itask = 3;
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  EXPECT_GE(c.t, 0.3);
  EXPECT_LT(c.t - ode_state().hu, 0.3);
  EXPECT_EQ(c.t, ode_state().tcur);
  // Asked again for the same tout, it returns at once.
  const long calls = ig.rhsCalls;
  const double t1 = c.t;
  c.run(ig);
  EXPECT_EQ(c.istate, 2);
  EXPECT_EQ(c.t, t1);
  EXPECT_EQ(ig.rhsCalls, calls);
}

// Integration never passes the critical point: the right-hand side is not
// evaluated beyond it, and the call returns exactly there.
TEST(Tasks, CriticalPointIsNeverPassed) {
  struct Case {
    int itask;
    double tout;
    double tcrit;
  };
  for (const Case& k : std::vector<Case>{{4, 0.7, 0.7}, {4, 0.4, 0.7}, {5, 0.7, 0.7}}) {
    SCOPED_TRACE(testing::Message() << "itask " << k.itask << " tout " << k.tout);
    double latest = 0.0;
    TestIntegrator ig([&](double t, const double* y, double* d) {
      latest = std::max(latest, t);
      d[0] = -y[0];
    });
    OdeCall c({1.0}, 0.0, k.tout);
    c.itask = k.itask;
    c.tcrit = k.tcrit;
    int calls = 0;
    do {
      c.run(ig);
      ASSERT_EQ(c.istate, 2);
      ++calls;
    } while (k.itask == 5 && c.t < k.tcrit && calls < 1000);
    EXPECT_EQ(c.t, std::min(k.tout, k.tcrit));
    EXPECT_LE(latest, k.tcrit);
    EXPECT_NEAR(c.y[1], std::exp(-c.t), 5e-8);
  }
}

// Continuing with tout beyond tcrit after stopping at tcrit moves on.
TEST(Tasks, ContinuationPastACriticalPointWithANewOne) {
  TestIntegrator ig(decay);
  OdeCall c({1.0}, 0.0, 0.5);
  c.itask = 4;
  c.tcrit = 0.5;
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  ASSERT_EQ(c.t, 0.5);
  c.tout = 1.0;
  c.tcrit = 1.0;
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  EXPECT_EQ(c.t, 1.0);
  EXPECT_NEAR(c.y[1], std::exp(-1.0), 5e-8);
}

TEST(Tasks, StepLimitAndContinuation) {
  TestIntegrator ig(decay);
  OdeCall c({1.0}, 0.0, 1.0);
  c.iopt = 1;
  c.mxstep = 10;
  const Captured out = capture_streams([&] { c.run(ig); });
  EXPECT_EQ(c.istate, -1);
  EXPECT_EQ(out.err, "[lsoda] 10 steps taken before reaching tout\n");
  EXPECT_EQ(ode_state().nst, 10);
  EXPECT_EQ(c.t, ode_state().tcur);
  EXPECT_LT(c.t, 1.0);
  EXPECT_NEAR(c.y[1], std::exp(-c.t), 5e-8);
  // Each continuation may take mxstep further steps.
  int calls = 1;
  while (c.istate == -1 && calls < 10) {
    c.istate = 2;
    capture_streams([&] { c.run(ig); });
    ++calls;
    EXPECT_LE(ode_state().nst, 10 * calls);
  }
  EXPECT_EQ(c.istate, 2);
  EXPECT_GT(calls, 2);
  EXPECT_EQ(c.t, 1.0);
  EXPECT_NEAR(c.y[1], std::exp(-1.0), 5e-8);
}

// Far from the origin a step can be too small to change t; the warning is
// printed at most mxhnil times per problem, the last time with a notice.
TEST(Tasks, VanishingStepWarnings) {
  const double t0 = 1e20;
  for (int mxhnil : {0, 3, 10}) {
    SCOPED_TRACE(mxhnil);
    TestIntegrator ig(decay);
    OdeCall c({1.0}, t0, t0 + 1e6);
    c.iopt = 1;
    c.mxhnil = mxhnil;
    c.mxstep = 40;
    const Captured out = capture_streams([&] { c.run(ig); });
    EXPECT_EQ(c.istate, -1);
    const std::string warning = "lsoda -- warning..internal t = 1e+20 and h = ";
    std::size_t count = 0;
    for (std::size_t p = out.err.find(warning); p != std::string::npos; p = out.err.find(warning, p + 1)) ++count;
    EXPECT_EQ(count, static_cast<std::size_t>(mxhnil));
    const std::string notice = "lsoda -- above warning has been issued " + std::to_string(mxhnil) +
                               " times,\n         it will not be issued again for this problem\n";
    EXPECT_EQ(out.err.find(notice) != std::string::npos, mxhnil > 0);
    if (mxhnil > 0) {
      EXPECT_NE(out.err.find("         such that in the machine, t + h = t on the next step\n"
                             "         solver will continue anyway.\n"),
                std::string::npos);
    }
  }
}

// Whether text is the shape with each '#' of it standing for a number: a
// run of one or more of its characters (digits, signs, point, exponent).
bool shaped_as(const std::string& text, const std::string& shape) {
  std::size_t at = 0;
  for (char c : shape) {
    if (c != '#') {
      if (at >= text.size() || text[at] != c) return false;
      ++at;
      continue;
    }
    const std::size_t end = text.find_first_not_of("+-.e0123456789", at);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    if (stop == at) return false;
    at = stop;
  }
  return at == text.size();
}

// A slope whose weighted norm overflows gives a first step of 0: every
// step then leaves t where it is, and tout counts as reached in no
// direction.  The call must not report tout reached: it fails with -3 and
// the interpolation's complaint, y and t where the integration stands.
// Tasks 1 and 4 both interpolate to tout.
TEST(Tasks, AStepSizeOfZeroNeverReachesTout) {
  for (int itask : {1, 4}) {
    SCOPED_TRACE(itask);
    TestIntegrator ig([](double, const double*, double* d) { d[0] = 1e301; });
    OdeCall c({0.0}, 0.0, 1.0);
    c.itask = itask;
    c.tcrit = 2.0;
    const Captured out = capture_streams([&] { c.run(ig); });
    EXPECT_EQ(ode_state().h, 0.0);
    EXPECT_EQ(c.istate, -3);
    EXPECT_NE(out.err.find("intdy -- t = 1 illegal"), std::string::npos) << out.err;
    EXPECT_NE(out.err.find("[lsoda] trouble from intdy, itask = " + std::to_string(itask) + ", tout = 1\n"),
              std::string::npos)
        << out.err;
    EXPECT_EQ(c.t, 0.0);
    EXPECT_EQ(c.y[1], 0.0);
    EXPECT_EQ(ode_state().nst, 1);
    // A continuation is refused the same way, before any step.
    c.istate = 2;
    capture_streams([&] { c.run(ig); });
    EXPECT_EQ(c.istate, -3);
    EXPECT_EQ(ode_state().nst, 1);
  }
}

TEST(Tasks, MethodSwitchLineOnRequest) {
  for (int ixpr : {0, 1}) {
    TestIntegrator ig(stiff_linear);
    OdeCall c({1.0, 0.0}, 0.0, 1.0);
    c.iopt = 1;
    c.ixpr = ixpr;
    const Captured out = capture_streams([&] { c.run(ig); });
    ASSERT_EQ(c.istate, 2);
    if (ixpr == 0) {
      EXPECT_EQ(out.err, "");
    } else {
      EXPECT_TRUE(shaped_as(out.err,
                            "[lsoda] a switch to the stiff method has occurred at t = #, tentative step size h = "
                            "#, step nst = #\n"))
          << out.err;
    }
  }
}

// Where the integrator is in the stiff system when it has just switched.
struct SwitchPoint {
  double t;
  double nextH;
};

SwitchPoint find_switch() {
  TestIntegrator ig(stiff_linear);
  OdeCall c({1.0, 0.0}, 0.0, 10.0);
  c.itask = 2;
  for (int k = 0; k < 1000; ++k) {
    c.run(ig);
    if (c.istate != 2) break;
    if (ode_state().method == 2) return {c.t, ode_state().h};
  }
  ADD_FAILURE() << "no switch to the stiff method";
  return {0, 0};
}

// Checks that the stiff method runs on its own tables and order limit.
void expect_bdf_in_force() {
  const kz::LsodaState& s = ode_state();
  EXPECT_EQ(s.method, 2);
  EXPECT_EQ(s.methodUsed, 2);
  EXPECT_EQ(s.methodCoeffs[2][1], 2.0 / 3.0);  // the BDF value; Adams has 1/2
  EXPECT_EQ(s.maxCoeffCount, 6);
  EXPECT_LE(s.order, 5);
}

// Runs on to t = 10 and checks the solution, with the order never past the
// BDF tables while the stiff method is in use.
void run_on_and_check(TestIntegrator& ig, OdeCall& c) {
  int worstBdfOrder = 0;
  ig.rhs = [&](double t, const double* y, double* d) {
    if (ode_state().method == 2 && ode_state().methodUsed == 2) worstBdfOrder = std::max(worstBdfOrder, ode_state().order);
    stiff_linear(t, y, d);
  };
  c.itask = 1;
  c.tout = 10.0;
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  EXPECT_LE(worstBdfOrder, 5);
  EXPECT_NEAR(c.y[1], 2.0 * std::exp(-10.0), 2e-7);
  EXPECT_NEAR(c.y[2], -std::exp(-10.0), 2e-7);
}

// A critical point that cuts the step right after a switch to the stiff
// method must not cancel the restart that loads the stiff method's tables.
TEST(Tasks, CriticalPointRightAfterASwitchInTheSameCall) {
  const SwitchPoint sp = find_switch();
  const double tcrit = sp.t + 0.5 * sp.nextH;
  TestIntegrator ig(stiff_linear);
  OdeCall c({1.0, 0.0}, 0.0, tcrit);
  c.itask = 4;
  c.tcrit = tcrit;
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  EXPECT_EQ(c.t, tcrit);
  expect_bdf_in_force();
  run_on_and_check(ig, c);
}

TEST(Tasks, CriticalPointRightAfterASwitchOnContinuation) {
  TestIntegrator ig(stiff_linear);
  OdeCall c({1.0, 0.0}, 0.0, 10.0);
  c.itask = 2;
  for (int k = 0; k < 1000; ++k) {
    c.run(ig);
    ASSERT_EQ(c.istate, 2);
    if (ode_state().method == 2) break;
  }
  ASSERT_EQ(ode_state().method, 2);
  ASSERT_EQ(ode_state().stepStart, -1);
  c.itask = 5;
  c.tcrit = c.t + 0.5 * ode_state().h;
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  EXPECT_EQ(c.t, c.tcrit);
  expect_bdf_in_force();
  run_on_and_check(ig, c);
}

}  // namespace

namespace {

// y0' = -y0, y_i' = 10^i (y_(i-1) - y_i): a chain of relaxations over five
// decades, stiff from the start; each iteration matrix costs six
// evaluations.
void relaxing_chain(double, const double* y, double* d) {
  d[0] = -y[0];
  double rate = 1.0;
  for (int i = 1; i < 6; ++i) {
    rate *= 10.0;
    d[i] = rate * (y[i - 1] - y[i]);
  }
}

OdeCall chain_call() { return OdeCall({1.0, 0.0, 0.0, 0.0, 0.0, 0.0}, 0.0, 20.0); }

}  // namespace

// A call bounded to `count` evaluations makes at least count and fewer than
// count plus one iteration matrix, and returns at its last accepted step:
// the position of the unbounded integration after as many steps, and its
// solution there up to the rounding of the prediction undone.
TEST(Tasks, BoundedWorkEndsTheCallAtTheLastAcceptedStep) {
  // The unbounded integration, one step per call: where each step ends.
  struct Step {
    double t;
    std::vector<double> y;
  };
  std::vector<Step> steps{{0.0, chain_call().y}};
  TestIntegrator reference(relaxing_chain);
  OdeCall r = chain_call();
  r.itask = 2;
  while (r.t < r.tout) {
    r.run(reference);
    ASSERT_EQ(r.istate, 2);
    steps.push_back({r.t, r.y});
  }
  const long unbounded = reference.rhsCalls;
  ASSERT_GT(ode_state().jacobianCount, 3);

  // Every bound the integration reaches: at any evaluation, within a
  // matrix or just before one.
  for (long long count = 1; count < unbounded; ++count) {
    SCOPED_TRACE(count);
    TestIntegrator ig(relaxing_chain);
    OdeCall c = chain_call();
    ig.limit_next_call(count);
    const Captured out = capture_streams([&] { c.run(ig); });
    EXPECT_EQ(c.istate, -1);
    EXPECT_EQ(out.err, "[lsoda] " + std::to_string(ig.rhsCalls) + " right-hand sides evaluated before reaching tout\n");
    EXPECT_GE(ig.rhsCalls, count);
    EXPECT_LT(ig.rhsCalls, count + 6);
    const int accepted = ode_state().nst;
    ASSERT_LT(accepted, static_cast<int>(steps.size()));
    EXPECT_EQ(c.t, steps[static_cast<std::size_t>(accepted)].t);
    const std::vector<double>& y = steps[static_cast<std::size_t>(accepted)].y;
    for (std::size_t i = 1; i < y.size(); ++i) EXPECT_NEAR(c.y[i], y[i], 1e-15 + 1e-14 * std::fabs(y[i])) << i;
  }
}

// The bound belongs to the next call: a bound that call does not reach
// changes nothing, and a continuation after a call that reached its bound
// goes on without one, to the solution the unbounded call finds.
TEST(Tasks, BoundedWorkHoldsForTheNextCallOnly) {
  TestIntegrator free(relaxing_chain);
  OdeCall unbounded = chain_call();
  unbounded.run(free);
  ASSERT_EQ(unbounded.istate, 2);
  const int steps = ode_state().nst;

  TestIntegrator roomy(relaxing_chain);
  OdeCall c = chain_call();
  roomy.limit_next_call(free.rhsCalls);
  c.run(roomy);
  EXPECT_EQ(c.istate, 2);
  EXPECT_EQ(c.y, unbounded.y);
  EXPECT_EQ(roomy.rhsCalls, free.rhsCalls);
  EXPECT_EQ(ode_state().nst, steps);

  TestIntegrator cut(relaxing_chain);
  c = chain_call();
  cut.limit_next_call(free.rhsCalls / 2);
  capture_streams([&] { c.run(cut); });
  ASSERT_EQ(c.istate, -1);
  EXPECT_LT(c.t, c.tout);
  c.istate = 2;
  c.run(cut);
  EXPECT_EQ(c.istate, 2);
  EXPECT_EQ(c.t, c.tout);
  for (int i = 1; i <= 6; ++i)
    EXPECT_NEAR(c.y[static_cast<std::size_t>(i)], unbounded.y[static_cast<std::size_t>(i)], 1e-7);
}
