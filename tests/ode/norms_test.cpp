// Error weights and the weighted norms.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "ode_support.h"

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();

// Gives the working state an ewt of n components (with a sentinel in
// element 0) so that set_error_weights can be called on its own.
void prepare_weights(int n) {
  kz::lsodaState.ewt.reset(static_cast<double*>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(double))));
  for (int i = 0; i <= n; ++i) kz::lsodaState.ewt[i] = -99.0;
  kz::lsodaState.equationCount = n;
}

TEST(ErrorWeights, FollowTheToleranceKind) {
  const std::vector<double> solution{-7, 1, 0, -2};
  const std::vector<double> rtol{-7, 1e-9, 1e-6, 1e-3};
  const std::vector<double> atol{-7, 1e-8, 1e-5, 1e-2};
  struct Case {
    int itol;
    std::vector<double> expected;
  };
  const std::vector<Case> cases = {
      {1, {1e-9 + 1e-8, 1e-8, 2e-9 + 1e-8}},
      {2, {1e-9 + 1e-8, 1e-5, 2e-9 + 1e-2}},
      {3, {1e-9 + 1e-8, 1e-8, 2e-3 + 1e-8}},
      {4, {1e-9 + 1e-8, 1e-5, 2e-3 + 1e-2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itol);
    prepare_weights(3);
    TestIntegrator ig;
    ig.set_error_weights(c.itol, rtol.data(), atol.data(), solution.data());
    const double* ewt = kz::lsodaState.ewt.get();
    EXPECT_EQ(ewt[0], -99.0);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(ewt[i], c.expected[i - 1]) << i;
  }
}

TEST(ErrorWeights, IllegalKindOrNoComponentsWriteNothing) {
  const std::vector<double> one{0, 1};
  for (int itol : {0, 5}) {
    prepare_weights(1);
    TestIntegrator ig;
    ig.set_error_weights(itol, one.data(), one.data(), one.data());
    EXPECT_EQ(kz::lsodaState.ewt[1], -99.0) << itol;
  }
  prepare_weights(1);
  kz::lsodaState.equationCount = 0;
  TestIntegrator ig;
  ig.set_error_weights(1, one.data(), one.data(), one.data());
  EXPECT_EQ(kz::lsodaState.ewt[1], -99.0);
}

TEST(WeightedMaxNorm, LargestWeightedComponent) {
  TestIntegrator ig;
  const std::vector<double> v{123, -3, 1, 2};
  const std::vector<double> w{123, 1, 10, 0.5};
  EXPECT_EQ(ig.weighted_max_norm(3, v.data(), w.data()), 10.0);
  EXPECT_EQ(ig.weighted_max_norm(1, v.data(), w.data()), 3.0);
  // No element is read for an empty count.
  EXPECT_EQ(ig.weighted_max_norm(0, nullptr, nullptr), 0.0);
  EXPECT_EQ(ig.weighted_max_norm(-2, nullptr, nullptr), 0.0);
}

// A component that is not a number makes the norm not a number wherever it
// stands; a later, larger component must not hide it.
TEST(WeightedMaxNorm, NotANumberAnywhereIsNotHidden) {
  TestIntegrator ig;
  const std::vector<double> ones{0, 1, 1, 1};
  const std::vector<std::vector<double>> vectors = {
      {0, kNan, 1, 5}, {0, 1, kNan, 5}, {0, 5, 1, kNan}, {0, 1, 2, 3}};
  for (std::size_t k = 0; k < vectors.size(); ++k) {
    const double norm = ig.weighted_max_norm(3, vectors[k].data(), ones.data());
    if (k < 3) {
      EXPECT_TRUE(std::isnan(norm)) << k;
    } else {
      EXPECT_EQ(norm, 3.0);
    }
  }
  // A not-a-number weight counts the same.
  const std::vector<double> w{0, kNan, 1, 1};
  EXPECT_TRUE(std::isnan(ig.weighted_max_norm(3, ones.data(), w.data())));
}

TEST(WeightedMatrixNorm, InducedByTheWeightedMaxNorm) {
  TestIntegrator ig;
  // rows (1, -2), (3, 4) with weights w = (1, 0.5):
  // row 1: (1/1 + 2/0.5) * 1 = 5; row 2: (3/1 + 4/0.5) * 0.5 = 5.5
  std::vector<double> r1{0, 1, -2}, r2{0, 3, 4};
  std::vector<double*> a{nullptr, r1.data(), r2.data()};
  const std::vector<double> w{0, 1, 0.5};
  EXPECT_EQ(ig.weighted_matrix_norm(2, a.data(), w.data()), 5.5);
  EXPECT_EQ(ig.weighted_matrix_norm(0, a.data(), w.data()), 0.0);
  r1[2] = kNan;
  EXPECT_TRUE(std::isnan(ig.weighted_matrix_norm(2, a.data(), w.data())));
}

}  // namespace
