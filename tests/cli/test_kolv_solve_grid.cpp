// What `kolv solve` says of a reactor bed that its grid resolves poorly, on
// a small network with the default grid (three zones of three points).  The
// mild example's chemistry keeps the solution within a fraction of a K of
// the march: no warning, one line with the mass closure.  A feed three
// times as rich in hydrocarbons with kinetics a thousand times faster
// ignites in the first zone: the collocation's solution parts from the
// march by tens of K, and one warning names the point where it parts most,
// the two temperatures there and the grid settings, while the solve still
// succeeds; a hundred times faster, the balances lose mass on the coarse
// grid and the closure is warned of.  A solve that Newton stops names the
// grid only where the grid is the likely cause: at the damping floor, on a
// bed whose march warms it strongly; every other stop says its own cause.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "reactor/reactor_sheet.h"
#include "run_tool.h"
#include "support/fresh_dir.h"

namespace {

// The mild example with every family's lgA set to one value and, when
// heavy, a feed of 30 % hydrocarbons in the mild proportions.
std::string mild_case(double lgA, bool heavy) {
  const std::map<std::string, std::string> feed = {{"RXR.INLET_H2", "0.7"},
                                                   {"RXR.INLET_A6_1_C7", "0.09"},
                                                   {"RXR.INLET_NP_C10", "0.09"},
                                                   {"RXR.INLET_A6_1_C10", "0.06"},
                                                   {"RXR.INLET_ET1_C5", "0.06"}};
  std::ifstream in(std::string(KZ_SOURCE_DIR) + "/examples/mild/mild.case");
  std::string text, line;
  while (std::getline(in, line)) {
    const std::string name = line.substr(0, line.find(' '));
    std::ostringstream value;
    value << lgA;
    if (name.rfind("PAR.lgA_", 0) == 0) line = name + " " + value.str();
    if (heavy && feed.count(name)) line = name + " " + feed.at(name);
    text += line + "\n";
  }
  return text;
}

const char* const kWarning = "kolv: RXR: warning: ";
const char* const kGridAdvice =
    "the grid of 3 zones of 3 points is likely too coarse for this bed: raise Spline_Order (now 2; points a zone "
    "less one) or Spline_No (now 3; zones) in KZRXRCfg.dat";

class KolvSolveGrid : public FreshDirTest {
 protected:
  Outcome kolv(const std::string& command, double lgA, bool heavy, const std::string& options = "",
               const std::string& settings = "") {
    write_file("KZRXRCfg.dat", rxtest::small_config(false, "MinLumpCarbon 19\n" + settings));
    write_file("bed.case", mild_case(lgA, heavy));
    return run_kolv(options + " " + command + " bed.case");
  }
  // The lines of a log that start kWarning.
  static std::vector<std::string> warnings(const std::string& err) {
    std::vector<std::string> found;
    for (const auto& line : split_lines(err))
      if (line.rfind(kWarning, 0) == 0) found.push_back(line);
    return found;
  }
};

TEST_F(KolvSolveGrid, MildChemistryStaysQuiet) {
  const Outcome solved = kolv("solve", -4, false);
  ASSERT_EQ(solved.status, 0) << solved.err;
  EXPECT_TRUE(warnings(solved.err).empty()) << solved.err;
  EXPECT_EQ(solved.err.find("warning"), std::string::npos) << solved.err;
  // The verdict counts its steps in words that agree with the number, and
  // the converged row of the table took no step; the block's mass line
  // follows.
  const std::vector<std::string> lines = split_lines(solved.err);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.back().rfind("kolv: RXR: mass: outlet/inlet - 1 = ", 0), 0u) << lines.back();
  const std::string& verdict = lines[lines.size() - 2];
  int steps = -1;
  ASSERT_EQ(std::sscanf(verdict.c_str(), "kolv: converged in %d", &steps), 1) << verdict;
  const std::string words =
      "kolv: converged in " + std::to_string(steps) + (steps == 1 ? " iteration:" : " iterations:");
  EXPECT_EQ(verdict.rfind(words, 0), 0u) << verdict;
  const std::string& last = lines[lines.size() - 4];
  EXPECT_EQ(last.rfind("newton\t" + std::to_string(steps) + "\t", 0), 0u) << solved.err;
  EXPECT_EQ(last.substr(last.size() - 2), "\t-") << last;
}

// The warning's point is the one where the listings of `kolv init` and
// `kolv solve` part most, its temperatures are theirs, and its count of
// points apart is theirs.
TEST_F(KolvSolveGrid, ARunawayOnTheDefaultGridIsSolvedAndWarnedOf) {
  const Outcome marched = kolv("init", -1, true);
  ASSERT_EQ(marched.status, 0) << marched.err;
  const Outcome solved = kolv("solve", -1, true);
  ASSERT_EQ(solved.status, 0) << solved.err;
  // One warning of the temperatures, the last line; another of the mass
  // the coarse grid loses may come before it.
  const std::vector<std::string> found = warnings(solved.err);
  ASSERT_GE(found.size(), 1u) << solved.err;
  const std::string& w = found.back();
  EXPECT_EQ(split_lines(solved.err).back(), w);

  const std::map<std::string, double> march = listing(marched.out), solution = listing(solved.out);
  std::string worst;
  int apart = 0;
  for (int zone = 0; zone < 3; ++zone)
    for (int j = 0; j < 3; ++j) {
      const std::string name = "RXR.TEMP_[" + std::to_string(zone) + "," + std::to_string(j) + "]";
      ASSERT_TRUE(march.count(name) && solution.count(name)) << name;
      const double gap = std::fabs(solution.at(name) - march.at(name));
      apart += gap > 5.0;
      if (worst.empty() || gap > std::fabs(solution.at(worst) - march.at(worst))) worst = name;
    }
  ASSERT_GT(std::fabs(solution.at(worst) - march.at(worst)), 10.0) << worst;

  const std::string lead = std::string(kWarning) + "the solution's temperature parts from the march's at ";
  ASSERT_EQ(w.rfind(lead, 0), 0u) << w;
  int zone = -1, j = -1, count = -1, points = -1;
  double z = 0.0, atSolution = 0.0, atMarch = 0.0;
  ASSERT_EQ(std::sscanf(w.c_str() + lead.size(), "point [%d,%d] (Z %lf): %lf K against %lf K (%d of %d points", &zone,
                        &j, &z, &atSolution, &atMarch, &count, &points),
            7)
      << w;
  EXPECT_EQ("RXR.TEMP_[" + std::to_string(zone) + "," + std::to_string(j) + "]", worst) << w;
  EXPECT_NEAR(atSolution, solution.at(worst), 0.005) << w;
  EXPECT_NEAR(atMarch, march.at(worst), 0.005) << w;
  EXPECT_EQ(count, apart) << w;
  EXPECT_EQ(points, 9);
  EXPECT_EQ(w.substr(w.size() - std::string(kGridAdvice).size()), kGridAdvice) << w;
}

// A bed whose balances lose mass on the coarse grid is warned of, once,
// with the closure, the element that parts most and the grid settings;
// five points a zone close it, and the warning goes.
TEST_F(KolvSolveGrid, ABedWhoseCoarseGridLosesMassIsWarnedOf) {
  const Outcome coarse = kolv("solve", -2, true);
  ASSERT_EQ(coarse.status, 0) << coarse.err;
  const std::vector<std::string> found = warnings(coarse.err);
  ASSERT_EQ(found.size(), 1u) << coarse.err;
  const std::string lead = std::string(kWarning) + "the outlet carries ";
  ASSERT_EQ(found.front().rfind(lead, 0), 0u) << found.front();
  double closure = 0.0;
  const std::size_t at = found.front().find("(outlet/inlet - 1 = ");
  ASSERT_NE(at, std::string::npos) << found.front();
  ASSERT_EQ(std::sscanf(found.front().c_str() + at, "(outlet/inlet - 1 = %lf", &closure), 1);
  EXPECT_GT(std::fabs(closure), 1e-4) << found.front();
  EXPECT_NE(found.front().find("of the elements C parts most"), std::string::npos) << found.front();
  EXPECT_EQ(found.front().substr(found.front().size() - std::string(kGridAdvice).size()), kGridAdvice);

  const Outcome fine = kolv("solve", -2, true, "", "Spline_Order 4\n");
  ASSERT_EQ(fine.status, 0) << fine.err;
  EXPECT_TRUE(warnings(fine.err).empty()) << fine.err;
  const std::vector<std::string> lines = split_lines(fine.err);
  ASSERT_FALSE(lines.empty());
  double refined = 1.0;
  ASSERT_EQ(std::sscanf(lines.back().c_str(), "kolv: RXR: mass: outlet/inlet - 1 = %lf", &refined), 1) << fine.err;
  EXPECT_LT(std::fabs(refined), 1e-5);
}

}  // namespace
