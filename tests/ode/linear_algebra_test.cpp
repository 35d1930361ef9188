// Dense linear algebra on row-pointer matrices addressed from 1: the LU
// factorisation with partial pivoting, both solves, and the level-1
// operations they are built on.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "ode_support.h"

namespace {

// An n x n matrix of row pointers, rows and columns 1..n.
struct RowMatrix {
  explicit RowMatrix(int size) : n(size), store((n + 1) * (n + 1), 0.0), rows(n + 1, nullptr) {
    for (int i = 1; i <= n; ++i) rows[i] = &store[i * (n + 1)];
  }
  RowMatrix(const RowMatrix& other) : RowMatrix(other.n) { store = other.store; }
  RowMatrix& operator=(const RowMatrix&) = delete;
  RowMatrix(std::initializer_list<std::vector<double>> values) : RowMatrix(static_cast<int>(values.size())) {
    int i = 1;
    for (const auto& r : values) {
      for (int j = 1; j <= n; ++j) rows[i][j] = r[j - 1];
      ++i;
    }
  }
  int n;
  std::vector<double> store;
  std::vector<double*> rows;
  double& operator()(int i, int j) { return rows[i][j]; }
  double** a() { return rows.data(); }
};

std::vector<double> one_based(std::initializer_list<double> v) {
  std::vector<double> r{0.0};
  r.insert(r.end(), v.begin(), v.end());
  return r;
}

struct FactorCase {
  const char* name;
  RowMatrix matrix;
  std::vector<std::vector<double>> factored;
  std::vector<int> pivots;
  int info;
};

TEST(DenseLu, FactorsTheWorkedExamplesExactly) {
  std::vector<FactorCase> cases;
  cases.push_back({"pivots to the larger entry of the row", RowMatrix{{1, 2}, {3, 4}}, {{2, -0.5}, {4, 1}}, {2, 2}, 0});
  cases.push_back({"first of equal maxima wins; singular", RowMatrix{{1, 1}, {1, 1}}, {{1, -1}, {1, 0}}, {1, 2}, 2});
  cases.push_back({"n = 1", RowMatrix{{5}}, {{5}}, {1}, 0});
  cases.push_back({"n = 1, zero", RowMatrix{{0}}, {{0}}, {1}, 1});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestIntegrator ig;
    std::vector<int> ipvt(c.matrix.n + 1, -7);
    int info = -7;
    ig.dgefa(c.matrix.a(), c.matrix.n, ipvt.data(), &info);
    EXPECT_EQ(info, c.info);
    EXPECT_EQ(ipvt[0], -7);
    for (int i = 1; i <= c.matrix.n; ++i) {
      EXPECT_EQ(ipvt[i], c.pivots[i - 1]) << "pivot " << i;
      for (int j = 1; j <= c.matrix.n; ++j) EXPECT_EQ(c.matrix(i, j), c.factored[i - 1][j - 1]) << i << "," << j;
    }
  }
}

TEST(DenseLu, ZeroRowIsSkippedAndTheFactorisationGoesOn) {
  TestIntegrator ig;
  RowMatrix m{{0, 0, 0}, {1, 2, 3}, {4, 5, 6}};
  std::vector<int> ipvt(4, 0);
  int info = 0;
  ig.dgefa(m.a(), 3, ipvt.data(), &info);
  EXPECT_EQ(info, 1);
  EXPECT_EQ(ipvt[1], 1);
  EXPECT_EQ(ipvt[2], 3);
  EXPECT_EQ(ipvt[3], 3);
  // Step 2 pivots on the 3 of row 2 and stores the multiplier -1/3 * 2.
  EXPECT_EQ(m(2, 1), 1.0);
  EXPECT_EQ(m(2, 2), 3.0);
  EXPECT_EQ(m(2, 3), (-1.0 / 3.0) * 2.0);
  EXPECT_EQ(m(3, 1), 4.0);
  EXPECT_EQ(m(3, 2), 6.0);
  EXPECT_EQ(m(3, 3), 6.0 * ((-1.0 / 3.0) * 2.0) + 5.0);
  EXPECT_DOUBLE_EQ(m(2, 3), -2.0 / 3.0);
  EXPECT_DOUBLE_EQ(m(3, 3), 1.0);
}

TEST(DenseLu, SolvesTheWorkedExampleInBothModes) {
  TestIntegrator ig;
  RowMatrix m{{1, 2}, {3, 4}};
  std::vector<int> ipvt(3, 0);
  int info = -1;
  ig.dgefa(m.a(), 2, ipvt.data(), &info);
  ASSERT_EQ(info, 0);
  auto b = one_based({5, 11});  // rows (1,2),(3,4) times (1,2)
  ig.dgesl(m.a(), 2, ipvt.data(), b.data(), 0);
  EXPECT_EQ(b[1], 1.0);
  EXPECT_EQ(b[2], 2.0);
  auto bt = one_based({7, 10});  // the transpose times (1,2)
  ig.dgesl(m.a(), 2, ipvt.data(), bt.data(), 1);
  EXPECT_EQ(bt[1], 1.0);
  EXPECT_EQ(bt[2], 2.0);
}

// A x = b with job 0 and A^T x = b with any other job, for matrices that
// are neither symmetric nor diagonally dominant, so that a transposed
// layout or a wrong exchange would show.
TEST(DenseLu, SolvesNonSymmetricSystemsInBothModes) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int n : {1, 2, 3, 5, 8, 17, 40}) {
    for (int job : {0, 1, 7}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " job " << job);
      RowMatrix a(n);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) a(i, j) = u(gen) + (j == i % n + 1 ? 3.0 : 0.0);
      RowMatrix original = a;
      std::vector<double> x(n + 1), b(n + 1, 0.0);
      for (int i = 1; i <= n; ++i) x[i] = u(gen);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) b[i] += (job == 0 ? original(i, j) : original(j, i)) * x[j];
      TestIntegrator ig;
      std::vector<int> ipvt(n + 1, 0);
      int info = -1;
      ig.dgefa(a.a(), n, ipvt.data(), &info);
      ASSERT_EQ(info, 0);
      ig.dgesl(a.a(), n, ipvt.data(), b.data(), job);
      for (int i = 1; i <= n; ++i) EXPECT_NEAR(b[i], x[i], 1e-11) << i;
    }
  }
}

TEST(DenseLu, ZeroDiagonalNeedsTheExchange) {
  TestIntegrator ig;
  RowMatrix m{{0, 2, 0}, {0, 0, 3}, {4, 0, 0}};  // A x = (2 x2, 3 x3, 4 x1)
  std::vector<int> ipvt(4, 0);
  int info = -1;
  ig.dgefa(m.a(), 3, ipvt.data(), &info);
  ASSERT_EQ(info, 0);
  auto b = one_based({2, 6, 12});
  ig.dgesl(m.a(), 3, ipvt.data(), b.data(), 0);
  EXPECT_EQ(b[1], 3.0);
  EXPECT_EQ(b[2], 1.0);
  EXPECT_EQ(b[3], 2.0);
}

TEST(DenseLu, RankDeficientMatrixReportsItsLastZeroPivot) {
  TestIntegrator ig;
  RowMatrix m{{1, 2, 3}, {2, 4, 6}, {1, 0, 1}};  // row 2 is twice row 1
  std::vector<int> ipvt(4, 0);
  int info = 0;
  ig.dgefa(m.a(), 3, ipvt.data(), &info);
  EXPECT_NE(info, 0);
  EXPECT_EQ(ipvt[3], 3);
}

// Rows and columns of the unit matrix (inactive components) cost no
// elimination and leave the active block's factors and solution exactly as
// the block alone gives them.
TEST(DenseLu, UnitRowsAndColumnsLeaveTheActiveBlockUntouched) {
  const std::vector<int> active{3, 9, 10, 22, 37};
  const int n = 40;
  const int m = static_cast<int>(active.size());
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  RowMatrix small(m), big(n);
  for (int i = 1; i <= n; ++i) big(i, i) = 1.0;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) big(active[i - 1], active[j - 1]) = small(i, j) = u(gen);
  std::vector<double> bSmall(m + 1), bBig(n + 1);
  for (int i = 1; i <= n; ++i) bBig[i] = i;
  for (int i = 1; i <= m; ++i) bSmall[i] = bBig[active[i - 1]];
  TestIntegrator ig;
  std::vector<int> pSmall(m + 1), pBig(n + 1);
  int info = -1;
  ig.dgefa(small.a(), m, pSmall.data(), &info);
  ASSERT_EQ(info, 0);
  ig.dgefa(big.a(), n, pBig.data(), &info);
  ASSERT_EQ(info, 0);
  for (int job : {0, 1}) {
    auto xs = bSmall;
    auto xb = bBig;
    ig.dgesl(small.a(), m, pSmall.data(), xs.data(), job);
    ig.dgesl(big.a(), n, pBig.data(), xb.data(), job);
    for (int i = 1; i <= m; ++i) EXPECT_EQ(xb[active[i - 1]], xs[i]) << "job " << job;
    for (int i = 1; i <= n; ++i) {
      const bool isActive = std::find(active.begin(), active.end(), i) != active.end();
      if (!isActive) {
        EXPECT_EQ(xb[i], i) << "job " << job;
      }
    }
  }
}

// The plain elimination, each row update over every position after the
// pivot's: the factors that dgefa must give bit for bit, whatever work it
// skips.
void factor_with_full_updates(RowMatrix& m, std::vector<int>& ipvt, int& info) {
  const int n = m.n;
  info = 0;
  for (int k = 1; k <= n - 1; ++k) {
    double* rowK = m.rows[k];
    int j = k;
    for (int p = k + 1; p <= n; ++p) {
      if (std::fabs(rowK[p]) > std::fabs(rowK[j])) j = p;
    }
    ipvt[k] = j;
    if (rowK[j] == 0.0) {
      info = k;
      continue;
    }
    std::swap(rowK[j], rowK[k]);
    const double scale = -1.0 / rowK[k];
    for (int p = k + 1; p <= n; ++p) rowK[p] = scale * rowK[p];
    for (int i = k + 1; i <= n; ++i) {
      double* rowI = m.rows[i];
      const double t = rowI[j];
      rowI[j] = rowI[k];
      rowI[k] = t;
      if (t == 0.0) continue;
      for (int p = k + 1; p <= n; ++p) rowI[p] = t * rowK[p] + rowI[p];
    }
  }
  ipvt[n] = n;
  if (m(n, n) == 0.0) info = n;
}

// dgefa updates each row only over the nonzero span of the pivot row, less
// long runs of zeros inside it, where that changes nothing; its factors,
// pivots and info must be those of the full updates bit for bit: with zero
// tails of either sign (a difference Jacobian's zeros are -0, and -0 + +0
// is +0), with nonzeros far apart, and with values that are not finite,
// which the full update spreads over the zeros.
TEST(DenseLu, SkippedZerosGiveTheFactorsOfTheFullUpdateBitForBit) {
  const int n = 48;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double signalling = std::numeric_limits<double>::signaling_NaN();
  struct Case {
    const char* name;
    int zeroSign;  // +1, -1, or 0 for either sign at random
    std::function<void(RowMatrix&)> change;
    int size = n;
    int stride = 0;  // when not 0, row i holds nonzeros only at i + stride * q and no window
  };
  const std::vector<Case> cases = {
      {"zero tails", +1, [](RowMatrix&) {}},
      {"zero tails of -0", -1, [](RowMatrix&) {}},
      {"zero tails of either sign", 0, [](RowMatrix&) {}},
      {"nonzeros far apart, in more runs than are tracked", +1, [](RowMatrix&) {}, 600, 17},
      {"nonzeros far apart, zeros of either sign", 0, [](RowMatrix&) {}, 200, 20},
      {"an infinity", +1, [&](RowMatrix& m) { m(20, 25) = inf; }},
      {"a value that is not a number", 0, [&](RowMatrix& m) { m(30, 33) = nan; }},
      // Row 1's pivot stays on its diagonal, so the multiplier of a row in
      // step 1 is its first entry.  Here step 1 reaches row 3's signalling
      // value only through a zero of row 1, and step 2 leaves it in place.
      {"a signalling value that is not a number", +1,
       [&](RowMatrix& m) {
         for (int j = 2; j <= n; ++j) m(1, j) = j == 3 ? 0.5 : 0.0;
         m(2, 2) = 10.0;
         m(3, 1) = 0.5;
         m(3, 2) = signalling;
       }},
      {"a multiplier that is not finite", +1, [&](RowMatrix& m) { m(6, 1) = -inf; }},
      {"a pivot whose reciprocal overflows", +1,
       [&](RowMatrix& m) {
         for (int j = 1; j <= n; ++j) m(1, j) = j == 1 ? 1e-310 : 0.0;
       }},
      {"a zero row", -1,
       [&](RowMatrix& m) {
         for (int j = 1; j <= n; ++j) m(12, j) = -0.0;
       }},
  };
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int> reach(0, 6);
  for (const Case& c : cases) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
      // Each row holds its nonzeros in a window about its diagonal (or at
      // the stride from it), some of them exact zeros too; the diagonal
      // dominates row 1.
      const int size = c.size;
      RowMatrix m(size);
      for (int i = 1; i <= size; ++i) {
        const int lo = std::max(1, i - reach(gen)), hi = std::min(size, i + reach(gen));
        for (int j = 1; j <= size; ++j) {
          const double zero = c.zeroSign > 0 ? 0.0 : c.zeroSign < 0 ? -0.0 : (u(gen) < 0 ? -0.0 : 0.0);
          const bool held = c.stride != 0 ? (j - i) % c.stride == 0 : j >= lo && j <= hi;
          m(i, j) = held && u(gen) > -0.8 ? u(gen) : zero;
        }
        m(i, i) += i == 1 ? 10.0 : 1.0;
      }
      c.change(m);
      RowMatrix full = m;
      TestIntegrator ig;
      std::vector<int> pivots(size + 1, -7), fullPivots(size + 1, -7);
      int info = -7, fullInfo = -7;
      ig.dgefa(m.a(), size, pivots.data(), &info);
      factor_with_full_updates(full, fullPivots, fullInfo);
      EXPECT_EQ(info, fullInfo);
      EXPECT_EQ(pivots, fullPivots);
      for (int i = 1; i <= size; ++i) {
        for (int j = 0; j <= size; ++j) {
          ASSERT_EQ(std::memcmp(&m(i, j), &full(i, j), sizeof(double)), 0)
              << "(" << i << ", " << j << "): " << m(i, j) << " vs " << full(i, j);
        }
      }
    }
  }
}

TEST(Blas, DaxpyCases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    int n;
    double da;
    std::vector<double> dx;
    int incx;
    std::vector<double> dy;
    int incy;
    std::vector<double> expected;
  };
  const std::vector<Case> cases = {
      {"unit increments", 3, 2.0, {0, 1, 2, 3}, 1, {0, 10, 20, 30}, 1, {0, 12, 24, 36}},
      {"zero factor ignores non-numbers", 2, 0.0, {0, nan, inf}, 1, {0, 1, 2}, 1, {0, 1, 2}},
      {"negative zero factor", 2, -0.0, {0, nan, inf}, 1, {0, 1, 2}, 1, {0, 1, 2}},
      {"n = 0", 0, 2.0, {0, 1}, 1, {0, 5}, 1, {0, 5}},
      {"n < 0", -1, 2.0, {0, 1}, 1, {0, 5}, 1, {0, 5}},
      {"equal increments of 2", 2, 1.0, {0, 1, 100, 2, 100}, 2, {0, 10, 7, 20, 7}, 2, {0, 11, 7, 22, 7}},
      {"different increments", 2, 1.0, {0, 1, 2}, 1, {0, 10, 7, 20}, 2, {0, 11, 7, 22}},
      // Equal negative increments take the general path: both vectors are
      // walked backwards from position (1 - n) * inc + 1.
      {"equal negative increments", 3, 1.0, {0, 1, 2, 3}, -1, {0, 10, 20, 30}, -1, {0, 11, 22, 33}},
      {"opposite directions", 3, 1.0, {0, 1, 2, 3}, 1, {0, 10, 20, 30}, -1, {0, 13, 22, 31}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestIntegrator ig;
    auto dy = c.dy;
    ig.daxpy(c.n, c.da, c.dx.data(), c.incx, dy.data(), c.incy);
    for (std::size_t i = 0; i < dy.size(); ++i) EXPECT_EQ(dy[i], c.expected[i]) << i;
  }
}

TEST(Blas, DdotCases) {
  TestIntegrator ig;
  const std::vector<double> x{99, 1, 2, 3};
  const std::vector<double> y{99, 4, 5, 6};
  EXPECT_EQ(ig.ddot(3, x.data(), 1, y.data(), 1), 32.0);
  EXPECT_EQ(ig.ddot(3, x.data(), -1, y.data(), -1), 32.0);
  EXPECT_EQ(ig.ddot(3, x.data(), 1, y.data(), -1), 1 * 6 + 2 * 5 + 3 * 4.0);
  EXPECT_EQ(ig.ddot(2, x.data(), 2, y.data(), 2), 1 * 4 + 3 * 6.0);
  for (int n : {0, -3}) {
    const double r = ig.ddot(n, x.data(), 1, y.data(), 1);
    EXPECT_EQ(r, 0.0);
    EXPECT_FALSE(std::signbit(r));
  }
  // A plain sequential sum: 1e16 + 1 + 1 - 1e16 is 0 in that order, where
  // a reordered sum could give 2.
  const std::vector<double> a{0, 1e16, 1, 1, -1e16};
  const std::vector<double> ones{0, 1, 1, 1, 1};
  EXPECT_EQ(ig.ddot(4, a.data(), 1, ones.data(), 1), 0.0);
}

TEST(Blas, DscalCases) {
  TestIntegrator ig;
  std::vector<double> v{7, 1, 2, 3, 4};
  ig.dscal(4, 2.0, v.data(), 1);
  EXPECT_EQ(v, (std::vector<double>{7, 2, 4, 6, 8}));
  ig.dscal(2, 0.5, v.data(), 2);
  EXPECT_EQ(v, (std::vector<double>{7, 1, 4, 3, 8}));
  for (int inc : {0, -1}) {
    auto w = v;
    ig.dscal(4, 3.0, w.data(), inc);
    EXPECT_EQ(w, v) << "increment " << inc;
  }
  auto w = v;
  ig.dscal(0, 3.0, w.data(), 1);
  EXPECT_EQ(w, v);
}

}  // namespace
