// The integrator tells its user of every step it accepts, with the solution
// there: no prediction, corrector iterate, difference quotient or failed
// attempt comes through that hook, though each of them is a state the
// right-hand side is asked for.
#include <cmath>
#include <vector>

#include "ode_support.h"

namespace {

class AcceptedSteps : public TestIntegrator {
 public:
  using TestIntegrator::TestIntegrator;
  void step_accepted(double t, const double* y, void*) override { accepted.push_back({t, y[0], y[1]}); }
  struct State {
    double t, fast, slow;
  };
  std::vector<State> accepted;
};

// A stiff pair relaxing towards cos t, the first from 3 at 1e4 per unit of
// t, the second from 1 at 1: the integrator forms difference Jacobians and
// corrects its predictions, and the hook sees only the steps it took, each
// with the solution there.
TEST(AcceptedSteps, AreTheStepsTakenWithTheSolutionThere) {
  AcceptedSteps ig([](double t, const double* y, double* d) {
    d[0] = -1e4 * (y[0] - std::cos(t));
    d[1] = -(y[1] - std::cos(t));
  });
  OdeCall c({3.0, 1.0}, 0.0, 2.0);
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  const kz::LsodaState& s = ode_state();
  ASSERT_EQ(static_cast<int>(ig.accepted.size()), s.nst);
  EXPECT_LT(static_cast<long>(ig.accepted.size()), ig.rhsCalls);
  EXPECT_EQ(ig.accepted.back().t, s.tcur);
  double before = 0.0;
  for (const AcceptedSteps::State& a : ig.accepted) {
    EXPECT_GT(a.t, before);
    before = a.t;
    // The slow component's solution: cos t relaxed towards at rate 1,
    // from 1: (cos t + sin t + e^-t) / 2.
    EXPECT_NEAR(a.slow, 0.5 * (std::cos(a.t) + std::sin(a.t) + std::exp(-a.t)), 1e-6) << a.t;
    // The fast one, past its transient of some 1e-3, follows cos t with
    // the lag of its rate k: (k^2 cos t + k sin t) / (k^2 + 1).
    const double k = 1e4;
    if (a.t > 2e-3) {
      EXPECT_NEAR(a.fast, (k * k * std::cos(a.t) + k * std::sin(a.t)) / (k * k + 1.0), 1e-6) << a.t;
    }
  }
}

}  // namespace
