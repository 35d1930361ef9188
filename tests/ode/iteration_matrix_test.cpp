// The iteration matrix P = I - h * leadCoeff * J from forward differences,
// and its factors.
#include <cmath>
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
}

}  // namespace
