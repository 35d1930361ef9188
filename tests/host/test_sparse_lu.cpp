// The sparse LU of Newton's method: the row layout by a maximum-product
// matching, the check of every solve, the outcomes in words, and the
// memory it asks for.
#include <SuiteSparse_config.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "kolv/sparse_lu.h"

namespace {

using kolv::SparseLu;
using kolv::SparseLuOptions;

// A dense matrix (row-major, 0 = no entry) in the form SparseLu takes.
struct Sparse {
  int n = 0;
  std::vector<int> colStart, rowIndex;
  std::vector<double> values;
  explicit Sparse(const std::vector<std::vector<double>>& a) : n(static_cast<int>(a.size())) {
    colStart.push_back(0);
    for (int c = 0; c < n; ++c) {
      for (int r = 0; r < n; ++r)
        if (a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != 0.0) {
          rowIndex.push_back(r);
          values.push_back(a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
        }
      colStart.push_back(static_cast<int>(rowIndex.size()));
    }
  }
};

// The largest product of |a(r, p(r))| over all permutations p, by trying
// every one.
double best_product(const std::vector<std::vector<double>>& a) {
  std::vector<int> p(a.size());
  std::iota(p.begin(), p.end(), 0);
  double best = 0.0;
  do {
    double product = 1.0;
    for (std::size_t r = 0; r < a.size(); ++r) product *= std::fabs(a[r][static_cast<std::size_t>(p[r])]);
    best = std::max(best, product);
  } while (std::next_permutation(p.begin(), p.end()));
  return best;
}

TEST(SparseLuMatching, PairsRowsForTheLargestProductOfDiagonalEntries) {
  // Each row's largest entry sits one place off the diagonal, as the
  // collocation balances of neighbouring points do; the cheap start puts
  // column 0 on row 0 and an augmenting path must undo it.
  const std::vector<std::vector<double>> swapped{{1.0, 1.0, 0.0}, {1.0, 0.1, 0.0}, {0.0, 2e-3, 5.0}};
  Sparse s(swapped);
  SparseLu lu(s.n, s.colStart, s.rowIndex);
  ASSERT_TRUE(lu.analyze().ok());
  ASSERT_TRUE(lu.factor(s.values.data()).ok());
  EXPECT_EQ(lu.rowPositions(), (std::vector<int>{1, 0, 2}));

  // Random 7 x 7 patterns with magnitudes over twelve decades, against the
  // best product found by trying every permutation.
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;  // [0, 1)
  };
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<std::vector<double>> a(7, std::vector<double>(7, 0.0));
    for (auto& row : a)
      for (double& e : row)
        if (next() < 0.45) e = (next() < 0.5 ? -1.0 : 1.0) * std::pow(10.0, 12.0 * next() - 6.0);
    const double best = best_product(a);
    if (best == 0.0) continue;  // no perfect matching on this pattern
    Sparse m(a);
    SparseLu lu(m.n, m.colStart, m.rowIndex);
    ASSERT_TRUE(lu.analyze().ok()) << trial;
    ASSERT_TRUE(lu.factor(m.values.data()).ok()) << trial;
    double product = 1.0;
    for (std::size_t r = 0; r < a.size(); ++r)
      product *= std::fabs(a[r][static_cast<std::size_t>(lu.rowPositions()[r])]);
    EXPECT_NEAR(product / best, 1.0, 1e-12) << trial;
  }
}

TEST(SparseLuMatching, ZerosInThePatternCannotBePivots) {
  // The pattern has a full diagonal, the values do not: row 1's only
  // nonzero lies in column 0, as does row 0's, so column 1 has no pivot.
  const std::vector<std::vector<double>> a{{2.0, 1.0}, {3.0, 1.0}};
  Sparse s(a);
  s.values = {2.0, 3.0, 0.0, 0.0};
  SparseLu lu(s.n, s.colStart, s.rowIndex);
  ASSERT_TRUE(lu.analyze().ok());
  const SparseLu::Outcome f = lu.factor(s.values.data());
  EXPECT_EQ(f.kind, SparseLu::Outcome::Kind::Singular);
  EXPECT_EQ(f.singularColumn, 1);
}

// A matrix that needs pivoting: the laid-out diagonal's first entry is
// 1e-14 beside a 1 in its column.  Given that layout and a pivot tolerance
// that accepts the small pivot, the factors lose the solution entirely.
struct NeedsPivoting : ::testing::Test {
  const std::vector<std::vector<double>> a{{1e-14, 1.0, 0.0}, {1.0, 1.0, 1.0}, {0.0, 1.0, 3.0}};
  const std::vector<double> exact{1.0, -2.0, 3.0};
  Sparse s{a};
  std::vector<double> b() const {
    std::vector<double> out(3, 0.0);
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c) out[r] += a[r][c] * exact[c];
    return out;
  }
  static double error(const std::vector<double>& x, const std::vector<double>& y) {
    double e = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) e = std::max(e, std::fabs(x[i] - y[i]));
    return e;
  }
  SparseLuOptions unpivoted(double check) const {
    SparseLuOptions o;
    o.pivotTolerance = 1e-20;
    o.refinementTolerance = check;
    return o;
  }
};

TEST_F(NeedsPivoting, TheCheckFlagsBadFactorsAndTheSolveComesOutRight) {
  {
    SparseLu lu(s.n, s.colStart, s.rowIndex, {0, 1, 2}, unpivoted(0.0));
    ASSERT_TRUE(lu.analyze().ok());
    ASSERT_TRUE(lu.factor(s.values.data()).ok());
    std::vector<double> x = b();
    ASSERT_TRUE(lu.solve(x.data()));
    EXPECT_GT(error(x, exact), 1e-5);  // unchecked: wrong
  }
  SparseLu lu(s.n, s.colStart, s.rowIndex, {0, 1, 2}, unpivoted(1e-6));
  ASSERT_TRUE(lu.analyze().ok());
  ASSERT_TRUE(lu.factor(s.values.data()).ok());
  std::vector<double> x = b();
  ASSERT_TRUE(lu.solve(x.data()));
  EXPECT_GT(lu.lastCorrection(), 1e-6);
  EXPECT_EQ(lu.rejectedFactorizations(), 1);
  EXPECT_EQ(lu.pivotTolerance(), 0.1);
  EXPECT_EQ(lu.fullFactorizations(), 2);
  EXPECT_LT(error(x, exact), 1e-13);
  // The next solve uses the repaired factors and passes the check.
  x = b();
  ASSERT_TRUE(lu.solve(x.data()));
  EXPECT_LT(lu.lastCorrection(), 1e-12);
  EXPECT_LT(error(x, exact), 1e-13);
}

TEST_F(NeedsPivoting, AReusedPivotOrderThatNoLongerFitsIsGivenUp) {
  // First values with a strong diagonal; the same pattern with a(0,0) at
  // 1e-14 then meets the reused order's small pivot.
  std::vector<double> first = s.values;
  first[0] = 10.0;
  SparseLu lu(s.n, s.colStart, s.rowIndex, {0, 1, 2}, unpivoted(1e-6));
  ASSERT_TRUE(lu.analyze().ok());
  ASSERT_TRUE(lu.factor(first.data()).ok());
  ASSERT_TRUE(lu.factor(s.values.data()).ok());
  EXPECT_FALSE(lu.lastWasFull());
  std::vector<double> x = b();
  ASSERT_TRUE(lu.solve(x.data()));
  EXPECT_GT(lu.lastCorrection(), 1e-6);
  EXPECT_GE(lu.rejectedFactorizations(), 1);
  EXPECT_TRUE(lu.lastWasFull());
  EXPECT_LT(error(x, exact), 1e-13);
}

TEST_F(NeedsPivoting, TheMatchingNeedsNoRepair) {
  SparseLu lu(s.n, s.colStart, s.rowIndex, {}, unpivoted(1e-6));
  ASSERT_TRUE(lu.analyze().ok());
  ASSERT_TRUE(lu.factor(s.values.data()).ok());
  std::vector<double> x = b();
  ASSERT_TRUE(lu.solve(x.data()));
  EXPECT_EQ(lu.rejectedFactorizations(), 0);
  EXPECT_LT(error(x, exact), 1e-13);
}

// Rows and columns whose sizes differ by up to sixteen decades.  The
// matching pairs each row with the column of its largest product; scaled by
// its duals, every diagonal entry is 1 and nothing beside it larger, so the
// diagonal pivots serve, the factors hold no fill beyond the pattern's
// triangles, and the first solve passes the check.  Unscaled, the same
// layout pivots off the diagonal, fills in, and its factors fail the check
// until partial pivoting.
TEST(SparseLuMatching, ItsScalingKeepsTheDiagonalPivotsOfABadlyScaledMatrix) {
  const std::vector<std::vector<double>> a{{1e5, -1e3, -1e-6}, {0.0, 1e-8, -1e8}, {1e-5, 0.0, -1e3}};
  const std::vector<double> exact{1.0, 2.0, 3.0};
  std::vector<double> b(3, 0.0);
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c) b[r] += a[r][c] * exact[c];
  Sparse s(a);
  struct Outcome {
    int rejected;
    double tolerance;
    long long factorNonzeros;
    double error;  // largest, relative
  };
  auto solve = [&](bool scaled) {
    SparseLuOptions o;
    o.matchingScale = scaled;
    SparseLu lu(s.n, s.colStart, s.rowIndex, {}, o);
    EXPECT_TRUE(lu.analyze().ok());
    EXPECT_TRUE(lu.factor(s.values.data()).ok());
    std::vector<double> x = b;
    EXPECT_TRUE(lu.solve(x.data()));
    EXPECT_EQ(lu.rowPositions(), (std::vector<int>{1, 2, 0}));
    double error = 0.0;
    for (std::size_t c = 0; c < 3; ++c) error = std::max(error, std::fabs(x[c] - exact[c]) / exact[c]);
    return Outcome{lu.rejectedFactorizations(), lu.pivotTolerance(), lu.factorNonzeros(), error};
  };
  const Outcome scaled = solve(true);
  EXPECT_EQ(scaled.rejected, 0);
  EXPECT_EQ(scaled.tolerance, SparseLuOptions{}.pivotTolerance);
  EXPECT_EQ(scaled.factorNonzeros, 10);  // L and U, diagonals included: the pattern's 7 and the 3 unit ones
  EXPECT_LT(scaled.error, 1e-12);
  const Outcome unscaled = solve(false);
  EXPECT_GE(unscaled.rejected, 1);
  EXPECT_EQ(unscaled.tolerance, 1.0);
  EXPECT_GT(unscaled.factorNonzeros, scaled.factorNonzeros);
}

TEST(SparseLuCheck, AMatrixTooIllConditionedForTheCheckCostsNoEndlessRepairs) {
  // The Hilbert matrix of order 10 (condition number 1.6e13): under
  // partial pivoting the correction still exceeds the check's tolerance.
  const int n = 10;
  std::vector<std::vector<double>> h(n, std::vector<double>(n));
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) h[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = 1.0 / (r + c + 1);
  Sparse s(h);
  SparseLu lu(s.n, s.colStart, s.rowIndex);
  ASSERT_TRUE(lu.analyze().ok());
  ASSERT_TRUE(lu.factor(s.values.data()).ok());
  std::vector<double> x(n, 0.0);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      x[static_cast<std::size_t>(r)] += h[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  const std::vector<double> b = x;
  ASSERT_TRUE(lu.solve(x.data()));
  EXPECT_GT(lu.lastCorrection(), 1e-6);
  EXPECT_EQ(lu.pivotTolerance(), 1.0);
  const int full = lu.fullFactorizations();
  for (double xc : x) EXPECT_NEAR(xc, 1.0, 1e-2);
  // The next factorization reuses the pivot order; it does as well as
  // partial pivoting, and no factorization is repeated.
  ASSERT_TRUE(lu.factor(s.values.data()).ok());
  x = b;
  ASSERT_TRUE(lu.solve(x.data()));
  EXPECT_FALSE(lu.lastWasFull());
  EXPECT_EQ(lu.fullFactorizations(), full);
  for (double xc : x) EXPECT_NEAR(xc, 1.0, 1e-2);
}

TEST(SparseLuOutcomes, InWords) {
  struct Case {
    int status;
    const char* words;
  };
  for (const Case& c :
       {Case{0, "ok (KLU status 0)"}, Case{1, "singular (KLU status 1)"}, Case{-2, "out of memory (KLU status -2)"},
        Case{-3, "invalid input (KLU status -3)"}, Case{-4, "too large (an integer overflowed) (KLU status -4)"},
        Case{-7, "unknown status (KLU status -7)"}})
    EXPECT_EQ(SparseLu::describe_status(c.status), c.words);

  // A pattern without a full diagonal, values that are not numbers, a
  // layout that is no permutation.
  Sparse s({{1.0, 2.0, 0.0}, {3.0, 4.0, 0.0}, {5.0, 6.0, 0.0}});
  s.colStart.back() = s.colStart[2];
  SparseLu empty(s.n, s.colStart, s.rowIndex);
  const SparseLu::Outcome a = empty.analyze();
  EXPECT_EQ(a.kind, SparseLu::Outcome::Kind::Singular);
  EXPECT_EQ(a.reason, "structural rank 2 of 3");
  EXPECT_EQ(a.singularColumn, 2);

  Sparse t({{1.0, 2.0}, {3.0, 4.0}});
  t.values[1] = std::nan("");
  SparseLu lu(t.n, t.colStart, t.rowIndex);
  ASSERT_TRUE(lu.analyze().ok());
  const SparseLu::Outcome f = lu.factor(t.values.data());
  EXPECT_EQ(f.kind, SparseLu::Outcome::Kind::Failed);
  EXPECT_EQ(f.reason, "a matrix entry is not finite");
  std::vector<double> x{1.0, 1.0};
  EXPECT_FALSE(lu.solve(x.data()));

  SparseLu repeated(t.n, t.colStart, t.rowIndex, {1, 1});
  ASSERT_TRUE(repeated.analyze().ok());
  t.values[1] = 3.0;
  const SparseLu::Outcome g = repeated.factor(t.values.data());
  EXPECT_EQ(g.kind, SparseLu::Outcome::Kind::Failed);
  EXPECT_EQ(g.reason, "the given row layout is not a permutation of the rows");
}

// The sparse library's allocator, watched while one lives: the largest
// request, the count of requests, and how many succeed before every later
// one fails (-1: all do).
class WatchedAllocator {
 public:
  WatchedAllocator() {
    saved_ = SuiteSparse_config;
    SuiteSparse_config.malloc_func = watched_malloc;
    SuiteSparse_config.calloc_func = watched_calloc;
    SuiteSparse_config.realloc_func = watched_realloc;
    largest = 0.0;
    requests = 0;
    succeeding = -1;
  }
  ~WatchedAllocator() { SuiteSparse_config = saved_; }
  WatchedAllocator(const WatchedAllocator&) = delete;
  WatchedAllocator& operator=(const WatchedAllocator&) = delete;

  static inline double largest = 0.0;
  static inline long long requests = 0, succeeding = -1;

 private:
  static bool granted(std::size_t bytes) {
    largest = std::max(largest, static_cast<double>(bytes));
    ++requests;
    if (succeeding == 0) return false;
    if (succeeding > 0) --succeeding;
    return true;
  }
  static void* watched_malloc(std::size_t n) { return granted(n) ? std::malloc(n) : nullptr; }
  static void* watched_calloc(std::size_t n, std::size_t size) {
    return granted(n * size) ? std::calloc(n, size) : nullptr;
  }
  static void* watched_realloc(void* p, std::size_t n) { return granted(n) ? std::realloc(p, n) : nullptr; }
  SuiteSparse_config_struct saved_{};
};

// Two 2-D Laplacians side by side (30 x 30 and 10 x 10 points): two
// diagonal blocks of the block triangular form.
Sparse two_laplacians() {
  std::vector<std::vector<double>> a(1000, std::vector<double>(1000, 0.0));
  auto grid = [&](int first, int side) {
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < side; ++j) {
        const int k = first + i * side + j;
        a[static_cast<std::size_t>(k)][static_cast<std::size_t>(k)] = 4.0;
        if (i > 0) a[static_cast<std::size_t>(k)][static_cast<std::size_t>(k - side)] = -1.0;
        if (i + 1 < side) a[static_cast<std::size_t>(k)][static_cast<std::size_t>(k + side)] = -1.0;
        if (j > 0) a[static_cast<std::size_t>(k)][static_cast<std::size_t>(k - 1)] = -1.0;
        if (j + 1 < side) a[static_cast<std::size_t>(k)][static_cast<std::size_t>(k + 1)] = -1.0;
      }
  };
  grid(0, 30);
  grid(900, 10);
  return Sparse(a);
}

// The memory check before a factorization holds its first allocation
// against the address-space limit: it is the largest request the sparse
// library makes, whatever the factors come to.
TEST(SparseLuMemory, TheFirstAllocationIsTheLargestRequest) {
  const Sparse s = two_laplacians();
  SparseLu lu(s.n, s.colStart, s.rowIndex);
  ASSERT_TRUE(lu.analyze().ok());
  ASSERT_TRUE(lu.prepare(s.values.data()).ok());
  const double first = lu.firstAllocationBytes();
  WatchedAllocator watch;
  ASSERT_TRUE(lu.factor(s.values.data()).ok());
  EXPECT_NEAR(WatchedAllocator::largest, first, 0.01 * first);
  EXPECT_LT(first, lu.estimatedFactorBytes());
}

// Wherever the sparse analysis or the factorization runs short of memory,
// the outcome says out of memory: the ordering's own allocations included,
// which the library alone would call invalid input.
TEST(SparseLuMemory, EveryAllocationThatFailsIsOutOfMemory) {
  const Sparse s = two_laplacians();
  long long requests = 0;
  {
    WatchedAllocator watch;
    SparseLu lu(s.n, s.colStart, s.rowIndex);
    ASSERT_TRUE(lu.analyze().ok());
    ASSERT_TRUE(lu.factor(s.values.data()).ok());
    requests = WatchedAllocator::requests;
  }
  ASSERT_GT(requests, 4);
  long long outOfMemory = 0;
  for (long long k = 0; k < requests; ++k) {
    SCOPED_TRACE(k);
    WatchedAllocator watch;
    WatchedAllocator::succeeding = k;
    SparseLu lu(s.n, s.colStart, s.rowIndex);
    ASSERT_TRUE(lu.analyze().ok());
    const SparseLu::Outcome f = lu.factor(s.values.data());
    // The last requests shrink what was had: refused, the factors stand.
    if (f.ok()) continue;
    ++outOfMemory;
    EXPECT_EQ(f.kind, SparseLu::Outcome::Kind::OutOfMemory) << f.reason;
    EXPECT_NE(f.reason.find("out of memory (KLU status -2)"), std::string::npos) << f.reason;
  }
  EXPECT_GT(outOfMemory, requests / 2);
}

}  // namespace
