// Order, step-size and method selection, worked on a prepared working
// state: ties, the ten-per-cent rule, the caps after failures, the order
// increase, rescaling, and the guards that keep the order at 1 or above and
// the step size positive.
#include <cmath>
#include <limits>
#include <vector>

#include "ode_support.h"

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();

// A working state with its arrays allocated (three equations, one step
// taken), then set to a known method, order and step.
class Selection : public ::testing::Test {
 protected:
  void SetUp() override {
    OdeCall c({1.0, 2.0, 3.0});
    c.itask = 2;
    c.run(ig);
    ASSERT_EQ(c.istate, 2);
    kz::LsodaState& s = kz::lsodaState;
    for (int i = 1; i <= 3; ++i) s.ewt[i] = 1.0;
    s.h = 0.01;
    s.stepResult = 0;
    s.lastStiffnessEstimate = 0.0;
  }

  // Puts the method's tables in place at the given order.
  void use(int method, int order) {
    kz::LsodaState& s = kz::lsodaState;
    s.method = method;
    ig.build_method_coefficients(method);
    s.maxOrder = method == 1 ? 12 : 5;
    s.maxCoeffCount = s.maxOrder + 1;
    s.order = order;
    s.coeffCount = order + 1;
    s.leadCoeff = s.methodCoeffs[order][1];
    ig.load_coefficients();
  }

  // History row `row` set to `value` in every component.
  void fill_row(int row, double value) {
    for (int i = 1; i <= 3; ++i) kz::lsodaState.nordsieckHistory[row][i] = value;
  }

  // The ratio the order below allows, from history row coeffCount.
  double down_ratio() const {
    const kz::LsodaState& s = kz::lsodaState;
    const double dn = std::fabs(s.nordsieckHistory[s.coeffCount][1]) / s.testCoeffs[s.order][1];
    return 1.0 / (1.3 * std::pow(dn, 1.0 / s.order) + 1.3e-6);
  }

  static double same_ratio(double errorNorm) {
    return 1.0 / (1.2 * std::pow(errorNorm, 1.0 / kz::lsodaState.coeffCount) + 1.2e-6);
  }

  TestIntegrator ig{[](double, const double* y, double* d) {
    for (int i = 0; i < 3; ++i) d[i] = -y[i];
  }};
};

TEST_F(Selection, TiesAreBrokenAsStated) {
  // BDF at order 3: no stability caps.  Row 4 gives the ratio of the order
  // below; the error norm that of the same order.
  {
    SCOPED_TRACE("same equal to up: no increase");
    use(2, 3);
    fill_row(4, 1e3);  // the order below is far worse
    ASSERT_LT(down_ratio(), same_ratio(1e-3));
    double up = same_ratio(1e-3);
    double ratio = 0;
    int change = -1;
    ig.choose_order(&up, 1e-3, &ratio, &change);
    EXPECT_EQ(kz::lsodaState.order, 3);
    EXPECT_EQ(change, 1);
    EXPECT_EQ(ratio, same_ratio(1e-3));
  }
  {
    SCOPED_TRACE("down equal to up, both above same: decrease");
    use(2, 3);
    fill_row(4, 1e-9);  // the order below is far better
    double up = down_ratio();
    const double errorNorm = 0.5;
    ASSERT_LT(same_ratio(errorNorm), up);
    double ratio = 0;
    int change = -1;
    ig.choose_order(&up, errorNorm, &ratio, &change);
    EXPECT_EQ(change, 2);
    EXPECT_EQ(kz::lsodaState.order, 2);
    EXPECT_EQ(kz::lsodaState.coeffCount, 3);
    EXPECT_EQ(ratio, up);
  }
}

TEST_F(Selection, TenPerCentRuleAfterASuccessfulStep) {
  struct Case {
    double errorNorm;
    int expectedChange;
  };
  // At BDF order 1 the same-order ratio is 1/(1.2 sqrt(e) + 1.2e-6).
  const double justBelow = std::pow((1.0 / 1.09 - 1.2e-6) / 1.2, 2.0);  // ratio about 1.09
  const double justAbove = std::pow((1.0 / 1.11 - 1.2e-6) / 1.2, 2.0);  // ratio about 1.11
  for (const Case& k : std::vector<Case>{{justBelow, 0}, {justAbove, 1}}) {
    SCOPED_TRACE(k.errorNorm);
    use(2, 1);
    kz::lsodaState.stepsUntilOrderChange = 0;
    double up = 0.0;
    double ratio = 0;
    int change = -1;
    ig.choose_order(&up, k.errorNorm, &ratio, &change);
    EXPECT_EQ(change, k.expectedChange);
    EXPECT_EQ(kz::lsodaState.stepsUntilOrderChange, k.expectedChange == 0 ? 3 : 0);
    EXPECT_EQ(kz::lsodaState.order, 1);
  }
  // An increase below 1.1 is not made either.
  use(2, 1);
  double up = 1.09;
  double ratio = 0;
  int change = -1;
  ig.choose_order(&up, 1.0, &ratio, &change);
  EXPECT_EQ(change, 0);
  EXPECT_EQ(kz::lsodaState.order, 1);
  EXPECT_EQ(kz::lsodaState.stepsUntilOrderChange, 3);
}

TEST_F(Selection, RatiosAfterFailedAttempts) {
  // First failure: a lower order whose ratio exceeds 1 is taken at ratio 1.
  use(2, 3);
  fill_row(4, 1e-12);
  kz::lsodaState.stepResult = -1;
  double up = 0.0;
  double ratio = 0;
  int change = -1;
  ig.choose_order(&up, 2.0, &ratio, &change);
  EXPECT_EQ(change, 2);
  EXPECT_EQ(kz::lsodaState.order, 2);
  EXPECT_EQ(ratio, 1.0);
  // Second failure: the ratio is at most 0.2.
  use(2, 3);
  fill_row(4, 1e-12);
  kz::lsodaState.stepResult = -2;
  up = 0.0;
  ig.choose_order(&up, 2.0, &ratio, &change);
  EXPECT_EQ(kz::lsodaState.order, 2);
  EXPECT_EQ(ratio, 0.2);
}

TEST_F(Selection, IncreaseFromOrderOneFillsTheNewRow) {
  use(1, 1);
  const double corrections[] = {0, 0.5, -1.0, 2.0};
  for (int i = 1; i <= 3; ++i) kz::lsodaState.accumulatedCorrections[i] = corrections[i];
  double up = 3.0;
  double ratio = 0;
  int change = -1;
  ig.choose_order(&up, 1.0, &ratio, &change);
  EXPECT_EQ(change, 2);
  EXPECT_EQ(kz::lsodaState.order, 2);
  EXPECT_EQ(kz::lsodaState.coeffCount, 3);
  EXPECT_EQ(ratio, 3.0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(kz::lsodaState.nordsieckHistory[3][i], corrections[i] * (1.0 / 2.0));
  EXPECT_EQ(kz::lsodaState.stiffnessEstimate, 0.0);  // cleared under Adams
}

// There is no order below 1.  An error estimate that is not a number must
// neither send the order to 0 nor hand on a ratio that would be applied.
TEST_F(Selection, OrderNeverGoesBelowOne) {
  for (int method : {1, 2}) {
    for (int failures : {-1, -2}) {
      SCOPED_TRACE(testing::Message() << "method " << method << " step result " << failures);
      use(method, 1);
      kz::lsodaState.stepResult = failures;
      double up = 0.0;
      double ratio = 0;
      int change = -1;
      ig.choose_order(&up, kNan, &ratio, &change);
      EXPECT_EQ(kz::lsodaState.order, 1);
      EXPECT_EQ(kz::lsodaState.coeffCount, 2);
      EXPECT_NE(change, 2);
    }
  }
}

// A ratio that is not a positive number is never applied: the step size
// and the history stay as they are.
TEST_F(Selection, RescaleKeepsTheStepForARatioThatIsNotPositive) {
  for (double bad : {0.0, -0.5, kNan}) {
    SCOPED_TRACE(bad);
    use(2, 2);
    kz::lsodaState.maxStepRatio = 10.0;
    kz::lsodaState.inverseHmax = 0.0;
    fill_row(2, 1.0);
    fill_row(3, 1.0);
    double ratio = bad;
    ig.rescale_step(&ratio);
    EXPECT_EQ(kz::lsodaState.h, 0.01);
    EXPECT_EQ(ratio, 1.0);
    EXPECT_EQ(kz::lsodaState.nordsieckHistory[3][1], 1.0);
  }
}

TEST_F(Selection, RescaleAppliesItsBounds) {
  // Capped by maxStepRatio: row j multiplied by 2^(j-1).
  use(2, 3);
  kz::lsodaState.maxStepRatio = 2.0;
  kz::lsodaState.inverseHmax = 0.0;
  kz::lsodaState.stepCoeffRatio = 1.0;
  for (int j = 1; j <= 5; ++j) fill_row(j, 1.0);
  double ratio = 3.0;
  ig.rescale_step(&ratio);
  EXPECT_EQ(ratio, 2.0);
  EXPECT_EQ(kz::lsodaState.h, 0.02);
  EXPECT_EQ(kz::lsodaState.stepCoeffRatio, 2.0);
  EXPECT_EQ(kz::lsodaState.stepsUntilOrderChange, 4);
  const double expected[] = {0, 1, 2, 4, 8, 1};  // rows above coeffCount untouched
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(kz::lsodaState.nordsieckHistory[j][2], expected[j]) << j;

  // Bounded by hmax: |h| * (1/hmax) * r = 4 divides r by 4.
  use(2, 1);
  kz::lsodaState.maxStepRatio = 10.0;
  kz::lsodaState.h = 0.01;
  kz::lsodaState.inverseHmax = 1.0 / 0.02;
  ratio = 8.0;
  ig.rescale_step(&ratio);
  EXPECT_EQ(ratio, 2.0);
  EXPECT_EQ(kz::lsodaState.h, 0.02);

  // Adams stability limit: the ratio is replaced by the limit over the step
  // stiffness, and the cut is recorded.
  use(1, 2);
  kz::lsodaState.h = 0.01;
  kz::lsodaState.inverseHmax = 0.0;
  kz::lsodaState.lastStiffnessEstimate = 100.0;  // |h| * estimate = 1
  ratio = 5.0;
  ig.rescale_step(&ratio);
  EXPECT_EQ(ratio, 0.575);
  EXPECT_EQ(kz::lsodaState.stabilityLimited, 1);
  ratio = 0.5;
  ig.rescale_step(&ratio);
  EXPECT_EQ(kz::lsodaState.stabilityLimited, 0);
}

TEST_F(Selection, LoadCoefficientsFollowsTheLeadingCoefficient) {
  use(1, 1);
  EXPECT_EQ(kz::lsodaState.convergenceConstant, 0.5 / 3);
  kz::lsodaState.stepCoeffRatio = 1.0;
  kz::lsodaState.order = 2;
  kz::lsodaState.coeffCount = 3;
  ig.load_coefficients();
  EXPECT_EQ(kz::lsodaState.stepCoeffRatio, 0.5);  // 1 * (1/2) / 1
  EXPECT_EQ(kz::lsodaState.leadCoeff, 0.5);
  EXPECT_EQ(kz::lsodaState.convergenceConstant, 0.125);
  use(1, 12);
  EXPECT_EQ(kz::lsodaState.convergenceConstant, 0.5 / 14);
}

TEST_F(Selection, StiffnessTestFromAdams) {
  // Order 6 or above: never.
  use(1, 6);
  kz::lsodaState.stabilityLimited = 1;
  kz::lsodaState.stiffnessEstimate = 0.0;
  double ratio = -1.0;
  ig.switch_method(0.5, 1.0, &ratio);
  EXPECT_EQ(kz::lsodaState.method, 1);
  EXPECT_EQ(ratio, -1.0);
  // Estimates at roundoff level: no switch unless the last rescale was cut
  // by the stability limit; then BDF at min(order, mxords) with ratio 2.
  for (int limited : {0, 1}) {
    use(1, 4);
    kz::lsodaState.mxords = 3;
    kz::lsodaState.jacobianType = 2;
    kz::lsodaState.stabilityLimited = limited;
    kz::lsodaState.stiffnessEstimate = 0.0;
    kz::lsodaState.switchCountdown = -1;
    ratio = -1.0;
    ig.switch_method(0.5, 1.0, &ratio);
    if (limited == 0) {
      EXPECT_EQ(kz::lsodaState.method, 1);
      EXPECT_EQ(ratio, -1.0);
    } else {
      EXPECT_EQ(kz::lsodaState.method, 2);
      EXPECT_EQ(kz::lsodaState.miter, 2);
      EXPECT_EQ(kz::lsodaState.order, 3);
      EXPECT_EQ(kz::lsodaState.coeffCount, 4);
      EXPECT_EQ(ratio, 2.0);
      EXPECT_EQ(kz::lsodaState.switchCountdown, 20);
    }
  }
}

}  // namespace
