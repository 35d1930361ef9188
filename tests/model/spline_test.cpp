// The cubic-spline set-up against hand-solved cases, end conditions and a
// cubic that a clamped spline must reproduce.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/numerics.h"

namespace {

struct SplineCase {
  const char* label;
  std::vector<double> x, y;
  double startSlope, endSlope;
  std::vector<double> y2;
  // Largest absolute error allowed at each knot; 0.0 demands the exact value.
  double tolerance;
};

TEST(SplineSecondDerivatives, HandSolvedCases) {
  // A slope of exactly zero, of either sign, selects a natural end with second derivative 0, while
  // 1e-12 is taken as a real slope. For x^2 with a natural start and end slope 4, the equations 4a
  // + b = 12 and a + 2b = 6 give a = 18/7 and b = 12/7.
  const SplineCase cases[] = {
      {"hat, natural", {0, 1, 2}, {0, 1, 0}, 0.0, 0.0, {0, -3, 0}, 1e-14},
      {"hat, slopes of 2x - x^2", {0, 1, 2}, {0, 1, 0}, 2.0, -2.0, {-2, -2, -2}, 1e-14},
      {"x^2, zero start slope is natural", {0, 1, 2}, {0, 1, 4}, 0.0, 4.0, {0, 18.0 / 7.0, 12.0 / 7.0}, 1e-14},
      {"x^2, tiny start slope is prescribed", {0, 1, 2}, {0, 1, 4}, 1e-12, 4.0, {2, 2, 2}, 1e-11},
      {"negative zero start slope is natural", {0, 1, 2}, {0, 1, 4}, -0.0, 4.0, {0, 18.0 / 7.0, 12.0 / 7.0}, 1e-14},
      {"x^3, natural", {0, 1, 2, 3}, {0, 1, 8, 27}, 0.0, 0.0, {0, 4.8, 16.8, 0}, 1e-13},
      {"x^3, natural start, end slope 27", {0, 1, 2, 3}, {0, 1, 8, 27}, 0.0, 27.0, {0, 6, 12, 18}, 1e-13},
      {"two knots, natural", {0, 1}, {3, 5}, 0.0, 0.0, {0, 0}, 0.0},
      {"two knots, both slopes 1", {5, 6}, {1, 3}, 1.0, 1.0, {6, -6}, 1e-14},
      {"end slope above 1e30 is natural", {0, 1, 2}, {0, 1, 0}, 0.0, 2e30, {0, -3, 0}, 1e-14},
  };
  for (const SplineCase& c : cases) {
    SCOPED_TRACE(c.label);
    const int n = static_cast<int>(c.x.size());
    // Filled with a value no case expects, so an entry left unwritten fails even where 0 is due.
    std::vector<double> y2(c.x.size(), 99.0);
    spline_second_derivatives(c.x.data(), c.y.data(), n, c.startSlope, c.endSlope, y2.data());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(y2[i], c.y2[i], c.tolerance) << "knot " << i;
  }
}

// The limit is strict: 2e30 means a natural end, but 1e30 itself still enters the equations and
// gives a second derivative of its own size. The other end has slope 0 and stays natural.
TEST(SplineSecondDerivatives, SlopeOfExactly1e30IsPrescribed) {
  const double x[] = {0, 1, 2}, y[] = {0, 1, 0};
  double y2[3] = {};
  spline_second_derivatives(x, y, 3, 0.0, 1e30, y2);
  EXPECT_GT(std::fabs(y2[2]), 1e29);
  spline_second_derivatives(x, y, 3, 1e30, 0.0, y2);
  EXPECT_GT(std::fabs(y2[0]), 1e29);
  EXPECT_EQ(y2[2], 0.0);
}

// A spline clamped with the true end slopes reproduces a cubic exactly, on
// any knots: its second derivatives are the cubic's.
TEST(SplineSecondDerivatives, ReproducesACubicOnUnevenKnots) {
  // The slope and second derivative below are this cubic's own, worked out by hand; all three must
  // change together.
  auto f = [](double t) { return ((0.5 * t - 2.0) * t + 1.0) * t + 3.0; };
  auto slope = [](double t) { return (1.5 * t - 4.0) * t + 1.0; };
  auto second = [](double t) { return 3.0 * t - 4.0; };
  const std::vector<double> x = {-1.5, -0.2, 0.7, 1.1, 2.9, 3.0, 4.6};
  std::vector<double> y;
  for (double t : x) y.push_back(f(t));
  std::vector<double> y2(x.size());
  // Both end slopes must differ from zero, or that end would turn natural and the cubic would be
  // lost. Here they are about 10.4 and 14.3.
  spline_second_derivatives(x.data(), y.data(), static_cast<int>(x.size()), slope(x.front()), slope(x.back()),
                            y2.data());
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y2[i], second(x[i]), 1e-10) << "knot " << i;
}

// One knot: the caller's single-species range.  Nothing before or after the
// arrays is touched (the arrays hold exactly one element).
TEST(SplineSecondDerivatives, SingleKnotStaysInsideItsArrays) {
  // Natural by zero, natural by size, and prescribed: with no interval to work on, each must give
  // 0.
  for (double slope : {0.0, 2e30, 1.0}) {
    SCOPED_TRACE(slope);
    const std::vector<double> x{7.0}, y{0.25};
    std::vector<double> y2{99.0};
    spline_second_derivatives(x.data(), y.data(), 1, slope, slope, y2.data());
    EXPECT_EQ(y2[0], 0.0);
  }
}

// A count of zero or below must return before reading the null arrays or writing the result.
TEST(SplineSecondDerivatives, NoKnotsWritesNothing) {
  double y2 = 99.0;
  spline_second_derivatives(nullptr, nullptr, 0, 0.0, 0.0, &y2);
  spline_second_derivatives(nullptr, nullptr, -3, 0.0, 0.0, &y2);
  EXPECT_EQ(y2, 99.0);
}

}  // namespace
