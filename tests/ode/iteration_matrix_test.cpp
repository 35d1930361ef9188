// The iteration matrix P = I - h * leadCoeff * J from forward differences,
// and its factors.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <cstring>
#include <vector>

#include "ode_support.h"

namespace {

// Prepares the working state for n equations (one step of a decaying
// system) and sets the step quantities prja reads.
void prepare(int n, double h, double leadCoeff) {
  std::vector<double> y0(static_cast<std::size_t>(n), 1.0);
  TestIntegrator starter([n](double, const double* y, double* d) {
    for (int i = 0; i < n; ++i) d[i] = -y[i];
  });
  OdeCall c(y0);
  c.itask = 2;
  c.run(starter);
  ASSERT_EQ(c.istate, 2);
  kz::LsodaState& s = kz::lsodaState;
  s.h = h;
  s.leadCoeff = leadCoeff;
  s.miter = 2;
  for (int i = 1; i <= n; ++i) s.ewt[i] = 1e6;
}

// For a linear right-hand side f = A y with a non-symmetric A, the factors
// solve (I - g A) x = b: row i of the matrix belongs to component i.
TEST(IterationMatrix, FormsIMinusGJWithComponentRows) {
  const double a[2][2] = {{-3.0, 1.0}, {0.5, -40.0}};
  TestIntegrator ig([&](double, const double* y, double* d) {
    d[0] = a[0][0] * y[0] + a[0][1] * y[1];
    d[1] = a[1][0] * y[0] + a[1][1] * y[1];
  });
  prepare(2, 0.1, 0.5);
  const double g = 0.1 * 0.5;
  std::vector<double> y{-9.0, 0.3, -0.7};
  kz::LsodaState& s = kz::lsodaState;
  ig.ode_rhs(0.0, y.data() + 1, s.savedRhs.get() + 1, nullptr);
  const std::vector<double> yBefore = y;
  ig.rhsCalls = 0;
  ig.prja_for_test(y.data());
  EXPECT_EQ(ig.rhsCalls, 2);
  EXPECT_EQ(std::memcmp(y.data(), yBefore.data(), y.size() * sizeof(double)), 0);
  EXPECT_EQ(s.matrixFailed, 0);
  EXPECT_EQ(s.jacobianCurrent, 1);
  // Solve (I - g A) x = b with the factors and compare with the direct
  // solution of the 2 x 2 system.
  const double p[2][2] = {{1.0 - g * a[0][0], -g * a[0][1]}, {-g * a[1][0], 1.0 - g * a[1][1]}};
  const double det = p[0][0] * p[1][1] - p[0][1] * p[1][0];
  std::vector<double> b{0.0, 1.0, 2.0};
  const double x1 = (b[1] * p[1][1] - p[0][1] * b[2]) / det;
  const double x2 = (p[0][0] * b[2] - p[1][0] * b[1]) / det;
  ig.dgesl(s.iterationMatrix.get(), 2, s.pivotIndices.get(), b.data(), 0);
  EXPECT_NEAR(b[1], x1, 1e-7);
  EXPECT_NEAR(b[2], x2, 1e-7);
  // The weighted norm of J with equal weights: the largest absolute row sum.
  EXPECT_NEAR(s.jacobianNorm, 40.5, 1e-5);
}

TEST(IterationMatrix, ZeroPivotIsReported) {
  // f = y with g = 1 gives 1 - g * 1 = 0 exactly at y = 0.
  TestIntegrator ig([](double, const double* y, double* d) { d[0] = y[0]; });
  prepare(1, 1.0, 1.0);
  std::vector<double> y{0.0, 0.0};
  kz::lsodaState.savedRhs[1] = 0.0;
  ig.prja_for_test(y.data());
  EXPECT_EQ(kz::lsodaState.iterationMatrix[1][1], 0.0);
  EXPECT_EQ(kz::lsodaState.matrixFailed, 1);
}

// The corrector's solve skips the zeros of rows that nothing couples to;
// it must give what the full solve gives, bit for bit, also when the values
// overflow or are not numbers.
TEST(IterationMatrix, SolveStepMatchesTheFullSolveBitForBit) {
  const int n = 40;
  const std::vector<int> coupled{2, 3, 11, 17, 18, 30, 39, 40};
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  for (int i : coupled)
    for (int j : coupled) a[i - 1][j - 1] = 50.0 * u(gen);
  TestIntegrator ig([&](double, const double* y, double* d) {
    for (int i = 0; i < n; ++i) {
      d[i] = 0.0;
      for (int j = 0; j < n; ++j) d[i] += a[i][j] * y[j];
    }
  });
  prepare(n, 0.05, 2.0 / 3.0);
  kz::LsodaState& s = kz::lsodaState;
  for (int i = 1; i <= n; ++i) s.ewt[i] = 1e8;
  std::vector<double> y(n + 1);
  for (int i = 1; i <= n; ++i) y[i] = u(gen);
  ig.ode_rhs(0.0, y.data() + 1, s.savedRhs.get() + 1, nullptr);
  ig.prja_for_test(y.data());
  ASSERT_EQ(s.matrixFailed, 0);
  for (int k = 1; k <= n; ++k) {
    if (std::find(coupled.begin(), coupled.end(), k) == coupled.end()) {
      EXPECT_EQ(s.factorRowFirst[k], k) << k;
      EXPECT_EQ(s.factorRowLast[k], k) << k;
    }
  }
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<std::vector<double>> rightHandSides;
  for (int r = 0; r < 20; ++r) {
    std::vector<double> b(n + 1, 0.0);
    for (int i = 1; i <= n; ++i) b[i] = u(gen);
    rightHandSides.push_back(b);
  }
  std::vector<double> special(n + 1, 1.0);
  special[7] = -0.0;
  rightHandSides.push_back(special);
  special[5] = inf;  // an uncoupled component
  rightHandSides.push_back(special);
  special[5] = 1.0;
  special[3] = std::numeric_limits<double>::quiet_NaN();
  rightHandSides.push_back(special);
  std::vector<double> huge(n + 1, 1e308);  // overflows during the solve
  rightHandSides.push_back(huge);
  for (std::size_t r = 0; r < rightHandSides.size(); ++r) {
    std::vector<double> viaStep = rightHandSides[r];
    std::vector<double> full = rightHandSides[r];
    viaStep[0] = full[0] = 12345.0;
    ig.solsy(viaStep.data());
    ig.dgesl(s.iterationMatrix.get(), n, s.pivotIndices.get(), full.data(), 0);
    EXPECT_EQ(std::memcmp(viaStep.data(), full.data(), full.size() * sizeof(double)), 0) << "right-hand side " << r;
  }
}

TEST(IterationMatrix, OtherJacobianTypesAreNotFormed) {
  TestIntegrator ig([](double, const double* y, double* d) { d[0] = y[0]; });
  prepare(1, 1.0, 1.0);
  kz::lsodaState.miter = 1;
  kz::lsodaState.iterationMatrix[1][1] = 42.0;
  std::vector<double> y{0.0, 3.0};
  ig.rhsCalls = 0;
  const Captured out = capture_streams([&] { ig.prja_for_test(y.data()); });
  EXPECT_EQ(out.err, "[prja] miter != 2\n");
  EXPECT_EQ(ig.rhsCalls, 0);
  EXPECT_EQ(kz::lsodaState.iterationMatrix[1][1], 42.0);
  EXPECT_EQ(kz::lsodaState.matrixFailed, 0);
  EXPECT_EQ(kz::lsodaState.jacobianCurrent, 1);
  // The solve leaves the residual as it is.
  std::vector<double> v{0.0, 2.5};
  const Captured solve = capture_streams([&] { ig.solsy(v.data()); });
  EXPECT_EQ(solve.err, "solsy -- miter != 2\n");
  EXPECT_EQ(solve.out, "");
  EXPECT_EQ(v[1], 2.5);
}

}  // namespace
