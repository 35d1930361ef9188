// The derivative check and Newton's method on toy systems.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kolv/check.h"
#include "kolv/newton.h"
#include "toy_sheet.h"

namespace {

std::string name_of(const kolv::Flowsheet& sheet, const kolv::CheckEntry& e) {
  const auto& st = sheet.storage();
  return st.eqns[static_cast<std::size_t>(e.equation)].name + " / " +
         st.vars[static_cast<std::size_t>(e.variable)].name;
}

}  // namespace

TEST(DerivativeCheck, PassesARightJacobianAndLeavesTheValues) {
  ToySheet s("block P TOYPAR\nblock C TOYCIRCLE,SCALED\nconnect P C\nC.X 1.7\n");
  ASSERT_TRUE(s.built) << s.errors();
  const std::vector<double> before = s.sheet.storage().values;
  const kolv::CheckResult r = kolv::check_derivatives(s.sheet);
  ASSERT_TRUE(r.evaluated);
  EXPECT_TRUE(r.passed());
  EXPECT_EQ(r.entries, 6);  // the pattern's six, the fed A and B included
  EXPECT_LT(r.ranked.front().error, 1e-8);
  EXPECT_EQ(s.sheet.storage().values, before);
}

TEST(DerivativeCheck, FindsAWrongEntryAndADependencyOutsideThePattern) {
  struct Flawed {
    const char* type;
    const char* entry;
    bool inPattern;
  };
  for (const Flawed& f : {Flawed{"TOYCIRCLE,WRONG", "B1.EQN_CIRCLE / B1.Y", true},
                          Flawed{"TOYCIRCLE,MISSING", "B1.EQN_PRODUCT / B1.A", false}}) {
    ToySheet s(std::string("block B1 ") + f.type + "\n");
    ASSERT_TRUE(s.built) << s.errors();
    const kolv::CheckResult r = kolv::check_derivatives(s.sheet);
    ASSERT_TRUE(r.evaluated);
    EXPECT_FALSE(r.passed()) << f.type;
    EXPECT_EQ(r.off + r.unpatterned, 1) << f.type;
    const kolv::CheckEntry& worst = r.ranked.front();
    EXPECT_TRUE(worst.failed);
    EXPECT_EQ(name_of(s.sheet, worst), f.entry);
    EXPECT_EQ(worst.inPattern, f.inPattern);
    EXPECT_GT(worst.error, 1e-3);
    EXPECT_FALSE(r.ranked[1].failed);
  }
}

// X's first difference step (6e-6) crosses a steep switch that the next
// smaller one misses: X's difference is some 1e6 too large and inflates
// its row's scale so far that Y's, 0.1 too large, passes beside it.  Once
// X's entry settles at a smaller step the row is judged again on its true
// scale: Y's entry is off, is stepped again in a second round, and settles.
TEST(DerivativeCheck, JudgesARowAgainOnceTheEntryThatInflatedItsScaleSettles) {
  ToySheet s("block B1 TOYSTEEP\n");
  ASSERT_TRUE(s.built) << s.errors();
  const kolv::CheckResult r = kolv::check_derivatives(s.sheet);
  ASSERT_TRUE(r.evaluated);
  EXPECT_TRUE(r.passed()) << name_of(s.sheet, r.ranked.front()) << " off by " << r.ranked.front().error;
  EXPECT_EQ(r.off, 0);
  EXPECT_EQ(r.settled, 2);
  for (const kolv::CheckEntry& e : r.ranked) {
    const std::string name = name_of(s.sheet, e);
    const bool steep = name == "B1.EQN_STEEP / B1.X" || name == "B1.EQN_STEEP / B1.Y";
    EXPECT_EQ(e.settled, steep) << name;
    if (!steep) continue;
    EXPECT_GT(e.firstError, 1e-2) << name;
    EXPECT_LT(e.step, 1e-6) << name;
    EXPECT_NEAR(e.numeric, 1.0, 1e-6) << name;
  }
}

TEST(Newton, ConvergesQuadraticallyWhateverTheRowScales) {
  for (const char* type : {"TOYCIRCLE", "TOYCIRCLE,SCALED"}) {
    ToySheet s(std::string("block B1 ") + type + "\n");
    ASSERT_TRUE(s.built) << s.errors();
    const kolv::NewtonResult r = kolv::solve_newton(s.sheet);
    ASSERT_TRUE(r.converged()) << type << ": " << r.reason;
    EXPECT_EQ(r.unknowns, 2);
    const double x = s.value("B1", "B1.X"), y = s.value("B1", "B1.Y");
    EXPECT_NEAR(x * x + y * y, 4.0, 1e-12);
    EXPECT_NEAR(x * y, 1.0, 1e-12);
    // Near the root every scaled residual is at most a constant times the
    // square of the one before (down to where rounding takes over).
    int quadratic = 0;
    for (std::size_t k = 0; k + 1 < r.log.size(); ++k) {
      const double now = r.log[k].scaledResidual, next = r.log[k + 1].scaledResidual;
      if (now > 1e-2 || next < 1e-14) continue;
      EXPECT_LE(next, 10.0 * now * now) << type << " iteration " << k;
      ++quadratic;
    }
    EXPECT_GE(quadratic, 2) << type;
    EXPECT_EQ(r.log.back().damping, 0.0);  // the converged point takes no step
    EXPECT_EQ(r.iterations + 1, static_cast<int>(r.log.size()));
    EXPECT_EQ(r.factorizations + r.refactorizations, r.jacobianWalks);
  }
}

// Newton's full steps run off on atan from X = 3.  The damped steps judge
// each trial by its simplified Newton correction, not by its residual:
// the first steps are damped, then full steps converge, though the scaled
// residual rises on the way (the tail T = 1 / (X^2 + 1e-4) is off by far
// whenever X has just moved).  The tail, which nothing else uses, does not
// hold the damping back while X settles.
TEST(Newton, DampsTheStepsTheNewtonModelDoesNotHoldFor) {
  ToySheet s("block B1 TOYATAN\n");
  ASSERT_TRUE(s.built) << s.errors();
  const kolv::NewtonResult r = kolv::solve_newton(s.sheet);
  ASSERT_TRUE(r.converged()) << r.reason;
  EXPECT_NEAR(s.value("B1", "B1.X"), 0.0, 1e-12);
  EXPECT_NEAR(s.value("B1", "B1.Y"), 0.0, 1e-12);
  EXPECT_NEAR(s.value("B1", "B1.T"), 1e4, 1e-8);
  ASSERT_GE(r.log.size(), 3u);
  EXPECT_GT(r.log[0].damping, 0.0);
  EXPECT_LT(r.log[0].damping, 0.5);
  std::size_t firstFull = 0;
  while (firstFull + 1 < r.log.size() && r.log[firstFull].damping < 1.0) ++firstFull;
  for (std::size_t k = firstFull; k + 1 < r.log.size(); ++k) EXPECT_EQ(r.log[k].damping, 1.0) << "iteration " << k;
  bool rose = false;
  for (std::size_t k = 0; k + 1 < r.log.size(); ++k)
    rose = rose || r.log[k + 1].scaledResidual > r.log[k].scaledResidual;
  EXPECT_TRUE(rose);
  EXPECT_LE(r.iterations, 8);
}

// The full Newton step from X = 1 towards sqrt(X) = 0.1 lands at X = -0.8,
// below X's bound of 5e-3, where the block cannot evaluate.  Clipped to the
// bound, the step passes; from there full steps rise to the root.
TEST(Newton, ClipsEveryTrialPointToTheBounds) {
  ToySheet s("block B1 TOYBOUNDED\n");
  ASSERT_TRUE(s.built) << s.errors();
  std::vector<double> taken;  // X after each iteration
  const kolv::NewtonResult r =
      kolv::solve_newton(s.sheet, {}, [&](const kolv::NewtonIteration&) { taken.push_back(s.value("B1", "B1.X")); });
  ASSERT_TRUE(r.converged()) << r.reason;
  EXPECT_NEAR(s.value("B1", "B1.X"), 0.01, kolv::NewtonOptions{}.stepTolerance);
  ASSERT_EQ(taken.size(), r.log.size());
  ASSERT_GE(taken.size(), 3u);
  EXPECT_EQ(taken.front(), 5e-3);
  for (std::size_t k = 0; k + 1 < r.log.size(); ++k) {
    EXPECT_EQ(r.log[k].damping, 1.0) << "iteration " << k;
    if (k > 0) {
      EXPECT_GT(taken[k], taken[k - 1]) << "iteration " << k;
    }
  }
  EXPECT_LE(r.iterations, 5);
}

// What stops Newton, and where: the variable named is the one of the
// largest correction among those the damping judges, and none where none of
// them is corrected (TOYATAN at its root, only the explicit tail T off).
TEST(Newton, ReportsWhatStopsIt) {
  struct Stop {
    const char* text;
    kolv::NewtonResult::Outcome outcome;
    const char* reason;
    int maxIterations;
    bool variable;  // the stop lies in a variable
  };
  using O = kolv::NewtonResult::Outcome;
  const Stop stops[] = {
      {"block B1 TOYSINGULAR\n", O::NotConverged, "singular Jacobian at iteration 0", 50, true},
      {"block B1 TOYCIRCLE\n", O::NotConverged, "no convergence in 2 iterations", 2, true},
      {"block B1 TOYCALCPORT\n", O::BadInput, "the system is not square: 0 equations, 1 free (CALC) variables", 50,
       false},
      {"block B1 TOYATAN\nB1.X 0\nB1.Y 0\n", O::NotConverged,
       "no convergence in 0 iterations: scaled residual 1.000e+04, relative step 1.000e+04 (no variable that the "
       "damping judges is corrected)",
       0, false},
  };
  for (const Stop& stop : stops) {
    ToySheet s(stop.text);
    ASSERT_TRUE(s.built) << s.errors();
    kolv::NewtonOptions o;
    o.maxIterations = stop.maxIterations;
    const kolv::NewtonResult r = kolv::solve_newton(s.sheet, o);
    EXPECT_EQ(r.outcome, stop.outcome) << stop.text;
    EXPECT_EQ(r.reason.rfind(stop.reason, 0), 0u) << r.reason;
    EXPECT_EQ(r.stopVariable != 0, stop.variable) << r.reason;
  }
}

TEST(Newton, FixedVariablesStayAndTheSystemMayHoldFixedColumns) {
  // A and B enter the Jacobian but not the matrix: only X and Y move.
  ToySheet s("block P TOYPAR\nblock C TOYCIRCLE\nconnect P C\nP.A 25\nP.B 12\n");
  ASSERT_TRUE(s.built) << s.errors();
  const kolv::NewtonResult r = kolv::solve_newton(s.sheet);
  ASSERT_TRUE(r.converged()) << r.reason;
  EXPECT_EQ(r.nonzeros, 4);
  EXPECT_EQ(s.value("C", "C.A"), 25.0);
  EXPECT_NEAR(s.value("C", "C.X"), 4.0, 1e-9);
  EXPECT_NEAR(s.value("C", "C.Y"), 3.0, 1e-9);
}

// X^2 + 1 = 0 has no root: from X = 0.3 the first step lands near 0, where
// no damped step shrinks the simplified correction.  Newton stops at its
// damping floor and says what that means, and a floor lowered by orders of
// magnitude stops the same way.
TEST(Newton, AtTheDampingFloorSaysTheEquationsMayHaveNoSolutionNearTheStart) {
  struct Floor {
    double minDamping;
    const char* start;
  };
  for (const Floor& f : {Floor{1e-4, "the damping fell below 1.000e-04 at iteration 1: "},
                         Floor{1e-8, "the damping fell below 1.000e-08 at iteration 1: "},
                         Floor{1e-12, "the damping fell below 1.000e-12 at iteration 1: "}}) {
    ToySheet s("block B1 TOYNOROOT\n");
    ASSERT_TRUE(s.built) << s.errors();
    s.sheet.storage().values[static_cast<std::size_t>(s.sheet.find_variable(0, "B1.X"))] = 0.3;
    kolv::NewtonOptions o;
    o.minDamping = f.minDamping;
    const kolv::NewtonResult r = kolv::solve_newton(s.sheet, o);
    EXPECT_EQ(r.outcome, kolv::NewtonResult::Outcome::NotConverged) << f.minDamping;
    EXPECT_EQ(r.reason.rfind(f.start, 0), 0u) << r.reason;
    const std::string meaning =
        "): the equations may have no solution near the start, which a smaller damping does not change";
    ASSERT_GE(r.reason.size(), meaning.size());
    EXPECT_EQ(r.reason.substr(r.reason.size() - meaning.size()), meaning) << r.reason;
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back().damping, 0.0);  // the stopping iteration took no step
  }
}
