// The dense-Jacobian services of the model base: the forward-difference
// Jacobian and the column-major packing of a row-wise Jacobian.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "model/kz_model.h"
#include "support/fresh_dir.h"

namespace {

// A model whose functions and rows the test supplies.
class FunctionModel : public KZModel {
 public:
  FunctionModel() : KZModel("F1") {}
  void define_names() override {}
  void reserved_hook() override {}
  void row_jacobian(void* c1, void* c2, double** rows, int n, int ld, void* c3, void* c4) override {
    // Kept so that a test can check which caller pointer arrives in which position.
    contexts = {c1, c2, c3, c4};
    rowLength = ld;
    // Each entry tells its own place, row 1 column 2 being 12. The write covers ld entries per
    // row, not n, so the caller's rows must be at least ld wide.
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < ld; ++i) rows[k][i] = 10.0 * k + i;
  }
  void eval_functions(double* x, double* f, int n, int a, int b) override {
    ++evaluations;
    trailing = {a, b};
    // A copy is needed because the caller restores x afterwards; it is overwritten by each
    // evaluation.
    seen.assign(x, x + n);
    function(x, f, n);
  }

  std::function<void(const double*, double*, int)> function = [](const double* x, double* f, int n) {
    std::copy(x, x + n, f);
  };
  int evaluations = 0;
  std::vector<int> trailing;
  std::vector<double> seen;  // x at the last evaluation
  std::vector<void*> contexts;
  int rowLength = 0;
};

class DenseJacobianTest : public FreshDirTest {
 protected:
  std::unique_ptr<FunctionModel> model = nullptr;
  void SetUp() override {
    // The folder comes first because constructing a model reads its configuration file and
    // temporary folder.
    FreshDirTest::SetUp();
    model.reset(new FunctionModel());
  }
  void TearDown() override {
    model.reset();
    FreshDirTest::TearDown();
  }
};

TEST_F(DenseJacobianTest, IdentityOfTheIdentityWithXRestoredBitForBit) {
  std::vector<double> x = {0.0, 1.0, -3.0, 0.1, -0.0, 1e-300, -2.5e8, 7.123456789};
  const int n = static_cast<int>(x.size());
  const std::vector<double> before = x;
  const std::vector<double> f0 = x;
  // Filled with 42 so that an off-diagonal zero has to be written, not merely left alone.
  std::vector<std::vector<double>> rows(x.size(), std::vector<double>(x.size(), 42.0));
  std::vector<double*> J;
  for (auto& r : rows) J.push_back(r.data());

  model->fd_jacobian(n, x.data(), f0.data(), J.data());

  EXPECT_EQ(model->evaluations, n);  // f0 is the caller's
  EXPECT_EQ(model->trailing, (std::vector<int>{0, 0}));
  // Compared as bytes because == takes -0.0 and 0.0 as equal.
  EXPECT_EQ(std::memcmp(x.data(), before.data(), x.size() * sizeof(double)), 0);
  // Exactly 1.0 needs the divisor to be the step really taken, (x + h) - x: x + h is rounded, so
  // for x = 0.1 dividing by the nominal h could miss 1 in the last digits.
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n; ++i) EXPECT_EQ(J[k][i], k == i ? 1.0 : 0.0) << k << "," << i;
}

TEST_F(DenseJacobianTest, StepIsUpwardsAndRelative) {
  struct Case {
    double x, perturbed;
  };
  // The step is 1e-4 |x|, or 1e-4 at either zero. It is added whatever the sign, so -3 moves up to
  // -2.9997.
  const Case cases[] = {{-3.0, -3.0 + 3e-4}, {0.0, 1e-4}, {2.0, 2.0 + 2e-4}, {-0.0, 1e-4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    double x = c.x, f0 = c.x, j = 0.0;
    double* row = &j;
    model->fd_jacobian(1, &x, &f0, &row);
    ASSERT_EQ(model->seen.size(), 1u);
    EXPECT_EQ(model->seen[0], c.perturbed);
    EXPECT_EQ(std::signbit(x), std::signbit(c.x));
  }
}

TEST_F(DenseJacobianTest, AgreesWithAnalyticDerivatives) {
  model->function = [](const double* x, double* f, int) {
    f[0] = x[0] * x[0] + 3.0 * x[1] - x[2];
    f[1] = std::sin(x[0]) * x[2];
    f[2] = std::exp(0.5 * x[1]) + x[0] * x[1] * x[2];
  };
  std::vector<double> x = {1.3, -0.4, 2.2};
  std::vector<double> f0(3);
  // The base values must be ready before the call, since fd_jacobian evaluates only the perturbed
  // points.
  model->function(x.data(), f0.data(), 3);
  double J[3][3];
  double* rows[3] = {J[0], J[1], J[2]};
  model->fd_jacobian(3, x.data(), f0.data(), rows);
  const double a = x[0], b = x[1], c = x[2];
  // Rows are functions and columns are variables, the same layout as J[k][i].
  const double exact[3][3] = {
      {2 * a, 3.0, -1.0},
      {std::cos(a) * c, 0.0, std::sin(a)},
      {b * c, 0.5 * std::exp(0.5 * b) + a * c, a * b},
  };
  // A forward difference is off by about half the step times the second derivative: for x[0]^2 at
  // 1.3 that is 1.3e-4, well inside the 3.6e-3 allowed.
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(J[k][i], exact[k][i], 1e-3 * (1.0 + std::fabs(exact[k][i]))) << k << "," << i;
}

TEST_F(DenseJacobianTest, NoVariablesNoEvaluation) {
  // With n = 0 the null arrays must not be touched.
  model->fd_jacobian(0, nullptr, nullptr, nullptr);
  EXPECT_EQ(model->evaluations, 0);
}

TEST_F(DenseJacobianTest, PackSquare) {
  std::vector<double> out(6, -1.0);
  int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  // Two rows go into columns spaced 3 apart, so entry (k, i) lands at 3 i + k. Positions 2 and 5
  // are padding and keep their -1.
  model->pack_jacobian(2, &c1, &c2, out.data(), 3, nullptr, &c3, &c4);
  // rows (0, 1) and (10, 11): columns at positions 0-1 and 3-4
  EXPECT_EQ(out, (std::vector<double>{0, 10, -1, 1, 11, -1}));
  EXPECT_EQ(model->contexts, (std::vector<void*>{&c1, &c2, &c3, &c4}));
  EXPECT_EQ(model->rowLength, 3);
}

TEST_F(DenseJacobianTest, PackRectangular) {
  std::vector<double> out(9, -1.0);
  // Here the column count differs from the row count: entry (1, 2) = 12 lands at 3 * 2 + 1 = 7.
  model->pack_jacobian_rect(2, 3, nullptr, nullptr, out.data(), 3, nullptr, nullptr, nullptr);
  EXPECT_EQ(out, (std::vector<double>{0, 10, -1, 1, 11, -1, 2, 12, -1}));
}

}  // namespace
