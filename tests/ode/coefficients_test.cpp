// The method coefficient tables against exact fractions.  The tables are
// computed in a fixed order of operations; where that order leaves an
// entry some units in the last place (ulps) away from the double nearest to
// the exact fraction, the table below says by how many.
#include <cmath>
#include <cstring>
#include <vector>

#include "ode_support.h"

namespace {

// The double k ulps away from the double nearest to num/den (num and den
// are exact in double, so the quotient is correctly rounded).
double from_fraction(double num, double den, int k = 0) {
  double v = num / den;
  for (; k > 0; --k) v = std::nextafter(v, INFINITY);
  for (; k < 0; ++k) v = std::nextafter(v, -INFINITY);
  return v;
}

enum Method { kAdams = 1, kBdf = 2 };
enum Table { kMethod, kTest };

struct Entry {
  Method method;
  Table table;
  int q;
  int i;
  double num;
  double den;
  int ulps;
};

const std::vector<Entry> kEntries = {
    // Adams coefficients, orders 1, 2, 3 and 5.
    {kAdams, kMethod, 1, 1, 1, 1, 0},
    {kAdams, kMethod, 1, 2, 1, 1, 0},
    {kAdams, kMethod, 2, 1, 1, 2, 0},
    {kAdams, kMethod, 2, 2, 1, 1, 0},
    {kAdams, kMethod, 2, 3, 1, 2, 0},
    {kAdams, kMethod, 3, 1, 5, 12, -1},
    {kAdams, kMethod, 3, 2, 1, 1, 0},
    {kAdams, kMethod, 3, 3, 3, 4, 0},
    {kAdams, kMethod, 3, 4, 1, 6, 0},
    {kAdams, kMethod, 5, 1, 251, 720, -1},
    {kAdams, kMethod, 5, 2, 1, 1, 0},
    {kAdams, kMethod, 5, 3, 25, 24, -1},
    {kAdams, kMethod, 5, 4, 35, 72, 0},
    {kAdams, kMethod, 5, 5, 5, 48, -1},
    {kAdams, kMethod, 5, 6, 1, 120, 0},
    // The leading coefficient of every higher order.
    {kAdams, kMethod, 4, 1, 3, 8, 0},
    {kAdams, kMethod, 6, 1, 95, 288, 0},
    {kAdams, kMethod, 7, 1, 19087, 60480, 1},
    {kAdams, kMethod, 8, 1, 5257, 17280, -2},
    {kAdams, kMethod, 9, 1, 1070017, 3628800, -1},
    {kAdams, kMethod, 10, 1, 25713, 89600, 0},
    {kAdams, kMethod, 11, 1, 26842253, 95800320, 1},
    {kAdams, kMethod, 12, 1, 4777223, 17418240, -1},
    {kAdams, kMethod, 12, 13, 1, 479001600, 0},
    // Adams error-test constants.
    {kAdams, kTest, 1, 1, 0, 1, 0},
    {kAdams, kTest, 1, 2, 2, 1, 0},
    {kAdams, kTest, 1, 3, 12, 1, -1},
    {kAdams, kTest, 2, 1, 1, 1, 0},
    {kAdams, kTest, 2, 2, 12, 1, -1},
    {kAdams, kTest, 2, 3, 24, 1, 0},
    {kAdams, kTest, 3, 1, 2, 1, -1},
    {kAdams, kTest, 3, 2, 24, 1, 0},
    {kAdams, kTest, 3, 3, 720, 19, -1},
    {kAdams, kTest, 5, 1, 6, 19, -1},
    {kAdams, kTest, 5, 2, 160, 3, 4},
    {kAdams, kTest, 5, 3, 60480, 863, -3},
    {kAdams, kTest, 6, 2, 60480, 863, -3},
    {kAdams, kTest, 12, 3, 0, 1, 0},
    // BDF coefficients, orders 1, 2, 3 and 5.
    {kBdf, kMethod, 1, 1, 1, 1, 0},
    {kBdf, kMethod, 1, 2, 1, 1, 0},
    {kBdf, kMethod, 2, 1, 2, 3, 0},
    {kBdf, kMethod, 2, 2, 1, 1, 0},
    {kBdf, kMethod, 2, 3, 1, 3, 0},
    {kBdf, kMethod, 3, 1, 6, 11, 0},
    {kBdf, kMethod, 3, 2, 1, 1, 0},
    {kBdf, kMethod, 3, 3, 6, 11, 0},
    {kBdf, kMethod, 3, 4, 1, 11, 0},
    {kBdf, kMethod, 4, 5, 1, 50, 0},
    {kBdf, kMethod, 5, 1, 60, 137, 0},
    {kBdf, kMethod, 5, 2, 1, 1, 0},
    {kBdf, kMethod, 5, 3, 225, 274, 0},
    {kBdf, kMethod, 5, 4, 85, 274, 0},
    {kBdf, kMethod, 5, 5, 15, 274, 0},
    {kBdf, kMethod, 5, 6, 1, 274, 0},
    // BDF error-test constants.
    {kBdf, kTest, 1, 1, 1, 1, 0},
    {kBdf, kTest, 1, 2, 2, 1, 0},
    {kBdf, kTest, 1, 3, 3, 1, 0},
    {kBdf, kTest, 2, 1, 1, 1, 0},
    {kBdf, kTest, 2, 2, 9, 2, 0},
    {kBdf, kTest, 2, 3, 6, 1, 0},
    {kBdf, kTest, 3, 1, 1, 2, 0},
    {kBdf, kTest, 3, 2, 22, 3, 1},
    {kBdf, kTest, 3, 3, 55, 6, 1},
    {kBdf, kTest, 5, 1, 1, 24, 0},
    {kBdf, kTest, 5, 2, 137, 10, 0},
    {kBdf, kTest, 5, 3, 959, 60, 0},
};

double entry_value(const Entry& e) {
  const kz::LsodaState& s = ode_state();
  return e.table == kMethod ? s.methodCoeffs[e.q][e.i] : s.testCoeffs[e.q][e.i];
}

TEST(MethodCoefficients, MatchExactFractionsToTheLastPlace) {
  TestIntegrator ig;
  for (Method m : {kAdams, kBdf}) {
    // The other method first, so that nothing left from it can pass for a
    // value of this one.
    ig.build_method_coefficients(m == kAdams ? 2 : 1);
    ig.build_method_coefficients(m);
    for (const Entry& e : kEntries) {
      if (e.method != m) continue;
      if (m == kBdf && e.table == kMethod && e.q > 5) continue;
      SCOPED_TRACE(testing::Message() << (m == kAdams ? "Adams " : "BDF ") << (e.table == kMethod ? "method" : "test")
                                      << " [" << e.q << "][" << e.i << "]");
      EXPECT_EQ(entry_value(e), from_fraction(e.num, e.den, e.ulps));
    }
  }
}

TEST(MethodCoefficients, AdamsRowsHoldTheirStructure) {
  TestIntegrator ig;
  ig.build_method_coefficients(1);
  const kz::LsodaState& s = ode_state();
  double factorial = 1.0;
  for (int q = 1; q <= 12; ++q) {
    SCOPED_TRACE(q);
    factorial *= q;  // exact up to 12!
    EXPECT_EQ(s.methodCoeffs[q][2], 1.0);
    // The last coefficient is 1/q!, formed by repeated division.
    EXPECT_NEAR(s.methodCoeffs[q][q + 1], 1.0 / factorial, 2e-16 / factorial);
    EXPECT_GT(s.testCoeffs[q][2], 0.0);
  }
  EXPECT_EQ(s.testCoeffs[1][1], 0.0);
  EXPECT_EQ(s.testCoeffs[12][3], 0.0);
}

TEST(MethodCoefficients, BdfFillChangesRowsOneToFiveOnly) {
  TestIntegrator ig;
  ig.build_method_coefficients(1);
  double methodBefore[13][14];
  double testBefore[13][4];
  std::memcpy(methodBefore, ode_state().methodCoeffs, sizeof methodBefore);
  std::memcpy(testBefore, ode_state().testCoeffs, sizeof testBefore);
  ig.build_method_coefficients(2);
  const kz::LsodaState& s = ode_state();
  for (int q = 0; q <= 12; ++q) {
    for (int i = 0; i <= 13; ++i) {
      const bool bdfEntry = q >= 1 && q <= 5 && i >= 1 && i <= q + 1;
      if (!bdfEntry) {
        EXPECT_EQ(s.methodCoeffs[q][i], methodBefore[q][i]) << q << "," << i;
      }
    }
    for (int c = 0; c <= 3; ++c) {
      const bool bdfEntry = q >= 1 && q <= 5 && c >= 1;
      if (!bdfEntry) {
        EXPECT_EQ(s.testCoeffs[q][c], testBefore[q][c]) << q << "," << c;
      }
    }
  }
  EXPECT_EQ(s.methodCoeffs[6][1], from_fraction(95, 288));
}

TEST(MethodCoefficients, AnyArgumentOtherThanOneBuildsBdfAndRepeatsBitForBit) {
  TestIntegrator ig;
  ig.build_method_coefficients(2);
  double reference[13][14];
  double referenceTest[13][4];
  std::memcpy(reference, ode_state().methodCoeffs, sizeof reference);
  std::memcpy(referenceTest, ode_state().testCoeffs, sizeof referenceTest);
  for (int arg : {0, 3, 2}) {
    ig.build_method_coefficients(1);
    ig.build_method_coefficients(arg);
    for (int q = 1; q <= 5; ++q) {
      for (int i = 1; i <= q + 1; ++i) EXPECT_EQ(ode_state().methodCoeffs[q][i], reference[q][i]) << arg;
      for (int c = 1; c <= 3; ++c) EXPECT_EQ(ode_state().testCoeffs[q][c], referenceTest[q][c]) << arg;
    }
  }
}

// The first step of a problem forms the error constants of both methods
// and leaves the Adams tables in place.
TEST(MethodCoefficients, FirstStepFormsBothErrorConstantLists) {
  TestIntegrator ig([](double, const double* y, double* d) { d[0] = -y[0]; });
  OdeCall c({1.0});
  c.itask = 2;
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  const kz::LsodaState& s = ode_state();
  EXPECT_EQ(s.adamsErrorConstants[1], 2.0);
  EXPECT_EQ(s.adamsErrorConstants[2], std::nextafter(6.0, 0.0));
  EXPECT_EQ(s.adamsErrorConstants[3], 4.0);
  EXPECT_EQ(s.adamsErrorConstants[4], from_fraction(30, 19, -2));
  EXPECT_EQ(s.bdfErrorConstants[1], 2.0);
  EXPECT_EQ(s.bdfErrorConstants[2], 1.5);
  EXPECT_EQ(s.bdfErrorConstants[3], from_fraction(2, 3, 1));
  EXPECT_EQ(s.bdfErrorConstants[4], from_fraction(5, 24, 1));
  EXPECT_EQ(s.bdfErrorConstants[5], from_fraction(1, 20, -1));
  EXPECT_EQ(s.methodCoeffs[2][1], 0.5);  // Adams
  EXPECT_EQ(s.convergenceConstant, 0.5 / 3);
}

}  // namespace
