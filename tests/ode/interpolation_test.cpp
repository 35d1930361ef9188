// Interpolation within the last step from the Nordsieck history.
#include <cmath>
#include <string>
#include <vector>

#include "ode_support.h"

namespace {

// Checks that intdy evaluates the solution and its derivatives between tcur - hu and tcur. Each
// test has take_steps integrate y' = -y one step at a time, then reads order, step size and
// history from the shared working state, which outlives the OdeCall. That state must come from
// steps just taken, so the stepping precedes every query. Expected values come from the exact
// solution exp(-t) or from the history rows themselves.
void decay(double, const double* y, double* d) { d[0] = -y[0]; }

// Steps y' = -y (or y' = y backward) from t0 with the given number of
// single steps.
void take_steps(TestIntegrator& ig, double t0, double tEnd, int steps) {
  // Starting at exp(-t0) puts every run on the same curve exp(-t), whatever t0 or direction; t0 =
  // -5 starts at e^5.
  OdeCall c({std::exp(-t0)}, t0, tEnd);
  // With itask 2 each call returns after one internal step; t and istate carry over in c, so the
  // next call continues.
  c.itask = 2;
  for (int k = 0; k < steps; ++k) {
    c.run(ig);
    ASSERT_EQ(c.istate, 2);
  }
}

TEST(Interpolation, SolutionAndDerivativesWithinTheLastStep) {
  TestIntegrator ig(decay);
  take_steps(ig, 0.0, 10.0, 40);
  const kz::LsodaState& s = ode_state();
  // The loop asks for derivatives up to k = 2, and k above the order is refused.
  ASSERT_GE(s.order, 2);
  for (double fraction : {0.0, 0.25, 0.5, 1.0}) {
    const double t = s.tcur - fraction * s.hu;
    for (int k = 0; k <= 2; ++k) {
      SCOPED_TRACE(testing::Message() << "t = tcur - " << fraction << " hu, k " << k);
      // Results are 1-based: out[1] receives the value, and -5 in out[0] must survive.
      std::vector<double> out{-5.0, 0.0};
      int flag = -9;
      ig.intdy(t, k, out.data(), &flag);
      EXPECT_EQ(flag, 0);
      EXPECT_EQ(out[0], -5.0);
      // The k-th derivative of exp(-t) is (-1)^k exp(-t); the tolerance widens with k.
      const double exact = (k % 2 == 0 ? 1.0 : -1.0) * std::exp(-t);
      EXPECT_NEAR(out[1], exact, k == 0 ? 5e-8 : (k == 1 ? 1e-6 : 1e-3));
    }
  }
}

TEST(Interpolation, AtTcurTheHistoryRowsThemselves) {
  TestIntegrator ig(decay);
  take_steps(ig, 0.0, 10.0, 40);
  const kz::LsodaState& s = ode_state();
  const int q = s.order;
  double factorial = 1.0;
  for (int k = 0; k <= q; ++k) {
    if (k > 0) factorial *= k;
    std::vector<double> out(2, 0.0);
    int flag = -9;
    ig.intdy(s.tcur, k, out.data(), &flag);
    ASSERT_EQ(flag, 0);
    // Row k + 1 holds h^k / k! times the k-th derivative, so k = 2 gives 2 * row 3 / h^2. The
    // comparison is exact, so the order of the multiplications matters.
    const double expected = k == 0 ? s.nordsieckHistory[1][1]
                                   : std::pow(s.h, -static_cast<double>(k)) * (factorial * s.nordsieckHistory[k + 1][1]);
    EXPECT_EQ(out[1], expected) << k;
  }
}

TEST(Interpolation, IllegalRequests) {
  TestIntegrator ig(decay);
  take_steps(ig, 0.0, 10.0, 10);
  const kz::LsodaState& s = ode_state();
  struct Case {
    const char* name;
    double t;
    int k;
    int flag;
    std::string message;
  };
  const std::string q1 = std::to_string(s.order + 1);
  const std::vector<Case> cases = {
      {"k above the order", s.tcur, s.order + 1, -1, "[intdy] k = " + q1 + " illegal\n"},
      {"negative k", s.tcur, -1, -1, "[intdy] k = -1 illegal\n"},
      {"k and t both illegal", s.tcur + 1.0, -2, -1, "[intdy] k = -2 illegal\n"},
      {"just past tcur", std::nextafter(s.tcur, 1e9), 0, -2, "intdy -- t = "},
      {"well before the step", s.tcur - 2.0 * s.hu, 0, -2, "intdy -- t = "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> out{7.0, 7.0};
    int flag = 0;
    const Captured cap = capture_streams([&] { ig.intdy(c.t, c.k, out.data(), &flag); });
    EXPECT_EQ(flag, c.flag);
    // Only the start is compared, because the t messages go on with run-dependent numbers.
    EXPECT_EQ(cap.err.rfind(c.message, 0), 0u) << cap.err;
    if (c.flag == -2) {
      EXPECT_NE(cap.err.find(" illegal. t not in interval tcur - hu to tcur\n"), std::string::npos);
    }
    // A refused request leaves the output untouched.
    EXPECT_EQ(out, (std::vector<double>{7.0, 7.0}));
  }
  // Within the allowance below tcur - hu the point is accepted.
  std::vector<double> out(2, 0.0);
  int flag = -9;
  ig.intdy((s.tcur - s.hu) - 10.0 * kz::kUnitRoundoff * (s.tcur + s.hu), 0, out.data(), &flag);
  EXPECT_EQ(flag, 0);
}

// The far end of the last step is always inside the interval, also when
// the allowance has to be measured against negative times or a negative
// step: the interval is widened, never narrowed.
TEST(Interpolation, FarEndOfTheStepWhateverTheSigns) {
  struct Case {
    const char* name;
    double t0;
    double tEnd;
  };
  for (const Case& k : std::vector<Case>{{"forward, positive t", 1.0, 5.0},
                                         {"forward, negative t", -5.0, -1.0},
                                         {"backward, positive t", 5.0, 1.0},
                                         {"backward, negative t", -1.0, -5.0}}) {
    SCOPED_TRACE(k.name);
    TestIntegrator ig(decay);
    take_steps(ig, k.t0, k.tEnd, 15);
    const kz::LsodaState& s = ode_state();
    std::vector<double> out(2, 0.0);
    int flag = -9;
    // Going backward hu is negative, so the far end lies above tcur: tcur = 4 and hu = -0.5 give
    // 4.5.
    ig.intdy(s.tcur - s.hu, 0, out.data(), &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_NEAR(out[1], std::exp(-(s.tcur - s.hu)), 1e-6);
  }
}

}  // namespace
