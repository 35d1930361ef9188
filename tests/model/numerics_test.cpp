// The smooth numerical helpers: tables of cases at and around every join,
// and the derivatives they return against difference quotients.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/numerics.h"

namespace {

// Compares each smooth helper with values worked out by hand on both sides of the points where its
// formula changes, then checks the returned derivatives against difference quotients. The helpers
// write their results through pointers, so the tests preset the outputs and read them after the
// call. The expected tables spell out the formulas, and a change to a join or a floor in the
// helpers has to be repeated here. Most comparisons go through close, which is relative because
// the values run from 1e-50 to 1e20.
const double kE = std::exp(1.0);
// The logarithm of the patch bound in signed_pow. Inside the patch the expected dp is the value
// times this constant, which stays finite at x = 0 where log |x| does not.
const double kLogPatch = std::log(1e-10);

// Relative closeness, with an absolute floor for expected zeros.
::testing::AssertionResult close(double actual, double expected, double rel = 1e-12) {
  // For an expected zero the tolerance shrinks to rel * 1e-300, so in practice the result must be
  // zero.
  const double tol = rel * std::max(std::fabs(expected), 1e-300);
  // A NaN on either side makes both comparisons false and so fails.
  if (std::fabs(actual - expected) <= tol || actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " differs from " << expected;
}

TEST(SmoothExp, JoinsAndFloor) {
  const double eHi = std::exp(35.0);
  // The slope is a quotient over a nominal 1e-10, not the exponential itself. Doubles near 35 lie
  // 7.1e-15 apart, so 34.9999999999 is rounded by up to 3.6e-5 of that distance, which explains
  // the excess checked below. The expression must stay as written, since the cases compare bit for
  // bit.
  const double sHi = (std::exp(35.0) - std::exp(34.9999999999)) / 1e-10;
  const double eLo = std::exp(-35.0);
  const double sLo = (std::exp(-34.9999999999) - std::exp(-35.0)) / 1e-10;
  // The difference quotients exceed the exponential by about 1.8e-5.
  EXPECT_NEAR(sHi / eHi - 1.0, 1.8e-5, 0.1e-5);
  EXPECT_NEAR(sLo / eLo - 1.0, 1.8e-5, 0.1e-5);

  struct Case {
    double x, value, slope;
  };
  // Beyond the joins the function is a straight line: at 40 it is eHi + (40 - 35) sHi. At -36 the
  // line gives eLo - sLo, just below zero because sLo slightly exceeds eLo, so the floor 1e-38
  // with slope 0 takes over.
  const Case cases[] = {
      {0.0, 1.0, 1.0},
      {35.0, eHi, eHi},  // both comparisons are strict
      {-35.0, eLo, eLo},
      {36.0, eHi + sHi, sHi},
      {40.0, eHi + 5.0 * sHi, sHi},
      {-35.5, eLo - 0.5 * sLo, sLo},
      {-36.0, 1e-38, 0.0},  // the line already crossed zero
      {-1e6, 1e-38, 0.0},
      {1.5, std::exp(1.5), std::exp(1.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    double value = -1.0, slope = -1.0;
    smooth_exp(c.x, &value, &slope);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(slope, c.slope);
  }
  // Continuous in value at both joins.
  double below = 0, above = 0, slope = 0;
  // The first double above 35 is already on the line, which adds only about 7.1e-15 of the value
  // there.
  smooth_exp(std::nextafter(35.0, 36.0), &above, &slope);
  smooth_exp(35.0, &below, &slope);
  EXPECT_TRUE(close(above, below, 1e-14));
}

TEST(SmoothPositive, Cases) {
  const double e2 = std::exp(-2.0);
  struct Case {
    const char* label;
    double a, b, value, da, db;
  };
  // Below the bound the value is b exp(a/b - 1), with da = exp(a/b - 1) and db = (1 - a/b) da. For
  // a = -1e-12 and b = 1e-12 the exponent is -2, giving b e2, e2 and 2 e2. A bound under 1e-20 is
  // replaced by 1e-20, and db is then 0 because the caller's b no longer has any effect.
  const Case cases[] = {
      {"above the bound", 2e-12, 1e-12, 2e-12, 1.0, 0.0},
      {"at the bound", 1e-12, 1e-12, 1e-12, 1.0, 0.0},
      {"below the bound", -1e-12, 1e-12, 1e-12 * e2, e2, 2.0 * e2},
      {"tiny bound replaced", 0.0, 0.0, 1e-20 / kE, 1.0 / kE, 0.0},
      {"negative tiny bound replaced", 0.0, -1e-21, 1e-20 / kE, 1.0 / kE, 0.0},
      {"bound 1e-20 kept", 0.0, 1e-20, 1e-20 / kE, 1.0 / kE, 1.0 / kE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    double value = -1, da = -1, db = -1;
    smooth_positive(c.a, c.b, &value, &da, &db);
    EXPECT_TRUE(close(value, c.value));
    EXPECT_TRUE(close(da, c.da));
    EXPECT_TRUE(close(db, c.db));
  }
  // Far below the bound the exponential is at its floor.
  double value = 0, da = 0, db = 0;
  // The exponent is about -1e12, so the value is 1e-12 * 1e-38 and db is 1e-38 * (1 + 1e12), about
  // 1e-26.
  smooth_positive(-1.0, 1e-12, &value, &da, &db);
  EXPECT_TRUE(close(value, 1e-50));
  EXPECT_EQ(da, 1e-38);
  EXPECT_TRUE(close(db, 1e-26, 1e-6));
}

TEST(SmoothPositive, NullOutputsAreSkipped) {
  // One call below the bound and one above it, so both branches meet null outputs.
  smooth_positive(-1e-12, 1e-12, nullptr, nullptr, nullptr);
  smooth_positive(5.0, 1e-12, nullptr, nullptr, nullptr);
  double da = 7.0;
  smooth_positive(-1e-12, 1e-12, nullptr, &da, nullptr);
  EXPECT_TRUE(close(da, std::exp(-2.0)));
}

TEST(SmoothPositive, OnceDifferentiableAcrossTheBound) {
  const double b = 1e-12;
  for (double rel : {1e-6, 1e-3, 0.5, 2.0}) {
    SCOPED_TRACE(rel);
    const double a = b * (1.0 - rel);
    double v = 0, da = 0, db = 0, vp = 0, vm = 0, unused = 0;
    smooth_positive(a, b, &v, &da, &db);
    // Scaled to b, and ten times smaller than the nearest distance to the bound (1e-6 b), so the
    // shifted points stay on the exponential side.
    const double h = b * 1e-7;
    smooth_positive(a + h, b, &vp, &unused, nullptr);
    smooth_positive(a - h, b, &vm, &unused, nullptr);
    EXPECT_TRUE(close(da, (vp - vm) / (2 * h), 1e-6));
    smooth_positive(a, b + h, &vp, nullptr, nullptr);
    smooth_positive(a, b - h, &vm, nullptr, nullptr);
    // An absolute tolerance, since db is rel * exp(-rel) here and fades to 0 at the bound.
    EXPECT_NEAR(db, (vp - vm) / (2 * h), 1e-6);
    EXPECT_GT(v, 0.0);
    EXPECT_LE(v, b);
  }
  double v = 0, da = 0, db = 0;
  // Just under the bound the derivatives must already be near 1 and 0, the values used above it.
  smooth_positive(b * (1 - 1e-12), b, &v, &da, &db);
  EXPECT_TRUE(close(v, b, 1e-11));
  EXPECT_TRUE(close(da, 1.0, 1e-11));
  EXPECT_NEAR(db, 0.0, 1e-11);
}

TEST(SafeLog, Cases) {
  const double l = std::log(2e-5);
  struct Case {
    double x, value, first, second;
  };
  // Below 2e-5 the value is 2 l - log(4e-5 - x), the logarithm turned about the join. At x = 0
  // that is log(4e-10 / 4e-5) = log(1e-5), with slope 1 / 4e-5 = 25000 and second derivative
  // 25000^2 = 6.25e8.
  const Case cases[] = {
      {1.0, 0.0, 1.0, -1.0},
      {2e-5, l, 50000.0, -2.5e9},  // the join takes the plain logarithm
      {0.0, std::log(1e-5), 25000.0, 6.25e8},
      {-1.0, 2 * l - std::log(1 + 4e-5), 1 / (1 + 4e-5), 1 / ((1 + 4e-5) * (1 + 4e-5))},
      {1e10, std::log(1e10), 1e-10, -1e-20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    double value = 0, first = 0, second = 0;
    safe_log(c.x, &value, &first, &second);
    EXPECT_TRUE(close(value, c.value));
    EXPECT_TRUE(close(first, c.first));
    EXPECT_TRUE(close(second, c.second));
  }
  double value = 0, first = 0, second = 123.0;
  safe_log(0.5, &value, &first, nullptr);
  safe_log(-0.5, &value, &first, nullptr);
  EXPECT_EQ(second, 123.0);
  // Continuous in value and slope at the join, increasing everywhere.
  double v1 = 0, f1 = 0, v2 = 0, f2 = 0;
  safe_log(std::nextafter(2e-5, 0.0), &v1, &f1, nullptr);
  safe_log(2e-5, &v2, &f2, nullptr);
  // Only value and slope are compared: the second derivative changes sign at the join, from 2.5e9
  // below to -2.5e9 on it.
  EXPECT_TRUE(close(v1, v2, 1e-14));
  EXPECT_TRUE(close(f1, f2, 1e-10));
  // Minus infinity lets the first finite value pass the increase check.
  double previous = -std::numeric_limits<double>::infinity();
  for (double x = -1.0; x < 1.0; x += 1e-3) {
    safe_log(x, &value, &first, nullptr);
    ASSERT_TRUE(std::isfinite(value));
    ASSERT_GT(value, previous);
    previous = value;
  }
}

TEST(SignedPow, Cases) {
  struct Case {
    double x, p, value, dx, dp;
  };
  // Outside the patch the value is sign(x) |x|^p, dx is p |x|^(p-1) for either sign, and dp is the
  // value times log |x|. For x = -8 and p = 1/3 that gives -2 and (1/3) * 8^(-2/3) = 1/12.
  const Case cases[] = {
      {4.0, 0.5, 2.0, 0.25, 2.0 * std::log(4.0)},
      {-8.0, 1.0 / 3.0, -2.0, 1.0 / 12.0, -2.0 * std::log(8.0)},  // no power of a negative base
      {-3.0, 2.0, -9.0, 6.0, -9.0 * std::log(3.0)},
      {0.0, 2.0, 0.0, 0.0, 0.0},
      {0.0, 1.0, 0.0, 1.0, 0.0},
      {-2.0, 1.0, -2.0, 1.0, -2.0 * std::log(2.0)},
      {2.0, -1.0, 0.5, -0.25, 0.5 * std::log(2.0)},
      {-2.0, -1.0, -0.5, -0.25, -0.5 * std::log(2.0)},
      {-5.0, 0.0, -1.0, 0.0, -std::log(5.0)},
      // the patch, |x| <= 1e-10 (the bound itself included)
      {1e-10, -1.0, 1e10, -1e20, 1e10 * kLogPatch},
      {-1e-10, -1.0, -1e10, -1e20, -1e10 * kLogPatch},
      {0.75e-10, -1.0, 1.125e10, 0.0, 1.125e10 * kLogPatch},  // the guarded reciprocal's peak
      {1e-11, -1.0, 2.8e9, 2.6e20, 2.8e9 * kLogPatch},
      {0.0, -1.0, 0.0, 3e20, 0.0},
      {0.0, 0.0, 1.0, 2e10, kLogPatch},
      {5e-11, 0.0, 0.75, 1e10, 0.75 * kLogPatch},
      {-5e-11, 0.0, -0.75, 1e10, -0.75 * kLogPatch},
      {1e-10, 0.0, 1.0, 0.0, kLogPatch},
      {0.0, 0.5, 0.0, 1.5e5, 0.0},
      {1e-10, 0.5, 1e-5, 0.5e5, 1e-5 * kLogPatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << " p " << c.p);
    double value = -7, dx = -7, dp = -7;
    signed_pow(c.x, c.p, &value, &dx, &dp);
    EXPECT_TRUE(close(value, c.value, 1e-9));
    // Where the slope vanishes a relative test would leave no room for rounding. At the peak
    // 0.75e-10 the allowance is 1e-6 * 1.125e10 / 0.75e-10 = 1.5e14, small beside slopes near
    // 1e20. The inner choice avoids dividing by x = 0.
    if (c.dx == 0.0)
      EXPECT_NEAR(dx, 0.0, 1e-6 * std::fabs(c.value / (c.x == 0.0 ? 1.0 : c.x)));
    else
      EXPECT_TRUE(close(dx, c.dx, 1e-9));
    EXPECT_TRUE(close(dp, c.dp, 1e-9));
  }
}

// Away from the joins the derivatives agree with central differences;
// at |x| = 1e-10 the patch meets the power in value and slope.
TEST(SignedPow, DerivativesAndPatchJoin) {
  for (double p : {-1.0, -0.5, 0.0, 0.3, 0.5, 1.0, 1.5, 2.0, 3.7}) {
    for (double x : {-4.0, -0.7, -3e-3, 2e-3, 0.9, 5.0}) {
      SCOPED_TRACE(::testing::Message() << "x " << x << " p " << p);
      double v = 0, dx = 0, dp = 0, vp = 0, vm = 0, a = 0, b = 0;
      signed_pow(x, p, &v, &dx, &dp);
      // Relative to x, so the smallest point, 2e-3, moves by 2e-9 and stays far from the patch.
      const double hx = 1e-6 * std::fabs(x);
      signed_pow(x + hx, p, &vp, &a, &b);
      signed_pow(x - hx, p, &vm, &a, &b);
      EXPECT_TRUE(close(dx, (vp - vm) / (2 * hx), 1e-6));
      const double hp = 1e-6;
      signed_pow(x, p + hp, &vp, &a, &b);
      signed_pow(x, p - hp, &vm, &a, &b);
      if (dp != 0.0) {
        EXPECT_TRUE(close(dp, (vp - vm) / (2 * hp), 1e-6));
      }
    }
    // From p = 1 upwards the plain power is used right down to 0, so there is no join to compare.
    if (p >= 1.0) continue;
    for (double sign : {1.0, -1.0}) {
      double vIn = 0, dIn = 0, pIn = 0, vOut = 0, dOut = 0, pOut = 0;
      // The bound itself belongs to the patch, while the next double outwards takes the plain
      // power.
      signed_pow(sign * 1e-10, p, &vIn, &dIn, &pIn);
      signed_pow(sign * std::nextafter(1e-10, 1.0), p, &vOut, &dOut, &pOut);
      EXPECT_TRUE(close(vIn, vOut, 1e-9)) << p;
      EXPECT_TRUE(close(dIn, dOut, 1e-9)) << p;
      EXPECT_TRUE(close(pIn, pOut, 1e-9)) << p;
    }
  }
}

TEST(SignedPow, NotANumberIsNotHidden) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The exponents cover both those that have a patch near 0 and those that do not, because
  // comparisons with NaN are false and could steer it into an ordinary branch.
  for (double p : {-1.0, 0.5, 1.0, 2.0}) {
    double v = 0, dx = 0, dp = 0;
    signed_pow(nan, p, &v, &dx, &dp);
    EXPECT_TRUE(std::isnan(v)) << p;
  }
}

}  // namespace
