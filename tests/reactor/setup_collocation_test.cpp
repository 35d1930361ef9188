// The collocation operators of one zone: nodes, first- and second-
// derivative operators and quadrature weights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "reactor/collocation.h"

namespace {

using Row = std::vector<double>;

// A wrong length ends only this helper, before any element is read past the end of the shorter
// row; the calling test goes on. The argument i merely labels the message, so callers pass 0 for
// the nodes, which have no rows.
void expect_row(const Row& actual, const Row& expected, double tol, const char* what, int N, int i) {
  ASSERT_EQ(actual.size(), expected.size()) << what << " N=" << N;
  for (std::size_t j = 0; j < expected.size(); ++j)
    EXPECT_NEAR(actual[j], expected[j], tol) << what << " N=" << N << " row " << i << " column " << j;
}

}  // namespace

TEST(SetupCollocation, WorkedOperators) {
  // The interior nodes are the Gauss-Legendre points moved to 0 .. 1: 0.5 -+ r / 6 is about 0.2113
  // and 0.7887 for N = 4, and 0.5 -+ q / 10 is about 0.1127 and 0.8873 for N = 5.
  const double r = std::sqrt(3.0), q = std::sqrt(15.0);
  struct Case {
    int N;
    Row nodes;
    // Each pair is a row number and that row's expected entries. An empty list means the operator
    // is not compared for this N, not that it should be empty.
    std::vector<std::pair<int, Row>> firstRows;
    std::vector<std::pair<int, Row>> secondRows;
    Row weights;
  };
  // The rows can be checked by hand on x^2. For N = 3 its node values are 0, 0.25 and 1, so the
  // middle first-derivative row gives -0 + 1 = 1 = 2 * 0.5, and the second-derivative row gives 0
  // - 2 + 4 = 2.
  const Case cases[] = {
      {2, {0, 1}, {{0, {-1, 1}}, {1, {-1, 1}}}, {{0, {0, 0}}, {1, {0, 0}}}, {0, 0}},
      {3,
       {0, 0.5, 1},
       {{0, {-3, 4, -1}}, {1, {-1, 0, 1}}, {2, {1, -4, 3}}},
       {{0, {4, -8, 4}}, {1, {4, -8, 4}}, {2, {4, -8, 4}}},
       {0, 1, 0}},
      {4,
       {0, 0.5 - r / 6, 0.5 + r / 6, 1},
       {{0, {-7, 3 + 3 * r, 3 - 3 * r, 1}},
        {1, {-(1 + r), r, r, 1 - r}},
        {2, {-(1 - r), -r, -r, 1 + r}},
        {3, {-1, -(3 - 3 * r), -(3 + 3 * r), 7}}},
       {},
       {0, 0.5, 0.5, 0}},
      {5, {0, 0.5 - q / 10, 0.5, 0.5 + q / 10, 1}, {}, {}, {0, 5.0 / 18, 4.0 / 9, 5.0 / 18, 0}},
  };
  for (const Case& c : cases) {
    const CollocationOps ops = build_collocation(c.N);
    EXPECT_EQ(ops.pointCount, c.N);
    EXPECT_EQ(ops.interiorPointCount, c.N - 2);
    EXPECT_EQ(ops.includesLeftEnd, 1);
    EXPECT_EQ(ops.includesRightEnd, 1);
    expect_row(ops.nodes, c.nodes, 1e-14, "nodes", c.N, 0);
    for (const auto& [i, row] : c.firstRows) expect_row(ops.firstDerivative[i], row, 1e-12, "first", c.N, i);
    for (const auto& [i, row] : c.secondRows) expect_row(ops.secondDerivative[i], row, 1e-12, "second", c.N, i);
    // The weights are stored once per row, and every row has to hold the same ones.
    for (int i = 0; i < c.N; ++i) expect_row(ops.quadWeights[i], c.weights, 1e-14, "weights", c.N, i);
  }

  // Five points: the middle row is antisymmetric with 0 on the diagonal.
  const CollocationOps five = build_collocation(5);
  EXPECT_NEAR(five.firstDerivative[2][2], 0.0, 1e-13);
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(five.firstDerivative[2][j], -five.firstDerivative[2][4 - j], 1e-12);
}

TEST(SetupCollocation, NodePolynomialOfThreePointsAndWholeRows) {
  double d1[3], d2[3], d3[3], x[3];
  // With one interior point the node polynomial is p = x (x - 0.5)(x - 1). The three outputs are
  // p' = 3x^2 - 3x + 0.5, p'' = 6x - 3 and p''' = 6 at the nodes; at 0.5 that is -0.25, 0 and 6.
  jacobi_roots(1, 1, 1, 0.0, 0.0, d1, d2, d3, x);
  EXPECT_EQ(Row(x, x + 3), (Row{0, 0.5, 1}));
  EXPECT_EQ(Row(d1, d1 + 3), (Row{0.5, -0.25, 0.5}));
  EXPECT_EQ(Row(d2, d2 + 3), (Row{-3, 0, 3}));
  EXPECT_EQ(Row(d3, d3 + 3), (Row{6, 6, 6}));

  // Every call writes the whole of its three outputs.
  double a[3], b[3], w[3];
  // An entry left unwritten would stay 99, even where the right value is 0, as in both ends of w.
  std::fill(a, a + 3, 99.0);
  std::fill(b, b + 3, 99.0);
  std::fill(w, w + 3, 99.0);
  collocation_operator_row(1, 1, 1, 1, d1, d2, d3, x, a, b, w);
  EXPECT_EQ(Row(a, a + 3), (Row{-1, 0, 1}));
  EXPECT_EQ(Row(b, b + 3), (Row{4, -8, 4}));
  EXPECT_EQ(Row(w, w + 3), (Row{0, 1, 0}));
}

TEST(SetupCollocation, PropertiesUpToTwentyOnePoints) {
  for (int N = 2; N <= 21; ++N) {
    const CollocationOps ops = build_collocation(N);
    const auto& A = ops.firstDerivative;
    const auto& B = ops.secondDerivative;
    const Row& x = ops.nodes;
    ASSERT_EQ(x.size(), static_cast<std::size_t>(N));
    EXPECT_EQ(x.front(), 0.0);
    EXPECT_EQ(x.back(), 1.0);
    // The operator entries grow with N, so the tolerances below are scaled by the largest
    // magnitude in each operator.
    double scaleA = 0.0, scaleB = 0.0;
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j) {
        scaleA = std::max(scaleA, std::fabs(A[i][j]));
        scaleB = std::max(scaleB, std::fabs(B[i][j]));
      }

    for (int i = 0; i < N; ++i) {
      if (i > 0) {
        EXPECT_LT(x[i - 1], x[i]) << "N=" << N;
      }
      EXPECT_NEAR(x[i] + x[N - 1 - i], 1.0, 1e-14) << "N=" << N;
      double sumA = 0.0, sumB = 0.0;
      for (int j = 0; j < N; ++j) {
        sumA += A[i][j];
        sumB += B[i][j];
        double product = 0.0;
        for (int k = 0; k < N; ++k) product += A[i][k] * A[k][j];
        // Differentiating a polynomial of degree below N is exact, so applying A twice must equal
        // B. The terms of the product are as large as scaleA squared, hence the tolerance.
        EXPECT_NEAR(B[i][j], product, 1e-11 * scaleA * scaleA) << "N=" << N << " B[" << i << "][" << j << "]";
        // Mirroring x to 1 - x flips the sign of a first derivative: for N = 3, row 0 is -3, 4, -1
        // and row 2 is 1, -4, 3.
        EXPECT_NEAR(A[N - 1 - i][N - 1 - j], -A[i][j], 1e-11 * scaleA) << "N=" << N;
      }
      // A constant has zero derivatives, so each row sums to 0.
      EXPECT_NEAR(sumA, 0.0, 1e-12 * scaleA * N) << "N=" << N << " row " << i;
      EXPECT_NEAR(sumB, 0.0, 1e-12 * scaleB * N) << "N=" << N << " row " << i;
      EXPECT_EQ(ops.quadWeights[i], ops.quadWeights[0]);
    }

    // Exact derivatives of x^p, p < N, at every node.
    for (int p = 0; p < N; ++p)
      for (int i = 0; i < N; ++i) {
        double derivative = 0.0;
        for (int j = 0; j < N; ++j) derivative += A[i][j] * std::pow(x[j], p);
        // The constant is taken apart because pow(0, -1) at the first node is infinite, and 0
        // times infinity is not a number.
        const double exact = p == 0 ? 0.0 : p * std::pow(x[i], p - 1);
        EXPECT_NEAR(derivative, exact, 1e-11 * scaleA) << "N=" << N << " x^" << p << " at node " << i;
      }

    // Gauss-Legendre weights of the interior nodes: exact up to degree 2n - 1.
    if (N >= 3) {
      const Row& w = ops.quadWeights[0];
      EXPECT_EQ(w.front(), 0.0);
      EXPECT_EQ(w.back(), 0.0);
      // For N = 4 there are two interior nodes and p runs to 3: 0.5 * (0.2113^3 + 0.7887^3) =
      // 0.25, the integral of x^3.
      for (int p = 0; p <= 2 * (N - 2) - 1; ++p) {
        double integral = 0.0;
        for (int j = 0; j < N; ++j) integral += w[j] * std::pow(x[j], p);
        EXPECT_NEAR(integral, 1.0 / (p + 1), 1e-13) << "N=" << N << " x^" << p;
      }
    }
  }
}

TEST(SetupCollocation, FewerThanTwoPointsAreRefused) {
  EXPECT_THROW(build_collocation(1), std::invalid_argument);
  EXPECT_THROW(build_collocation(0), std::invalid_argument);
  EXPECT_THROW(build_collocation(-3), std::invalid_argument);
}
