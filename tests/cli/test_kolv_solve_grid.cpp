// What `kolv solve` says of a reactor bed that its grid resolves poorly, on
// a small network with the default grid (three zones of three points).  The
// mild example's chemistry keeps the solution within a fraction of a K of
// the march: no warning, one line with the mass closure.  A feed three
// times as rich in hydrocarbons with kinetics a thousand times faster
// ignites in the first zone: the collocation's solution parts from the
// march by tens of K, and one warning names the point where it parts most,
// the two temperatures there and the grid settings, while the solve still
// succeeds; a hundred times faster, the balances lose mass on the coarse
// grid and the closure is warned of, the mass line agreeing with the
// listing's flows.  A solve that Newton stops names the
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

#include "model/names.h"
#include "model/species_props.h"
#include "reactor/reactor_sheet.h"
#include "run_tool.h"
#include "support/fresh_dir.h"

namespace {

// An example case (its path under the source folder), each line handed to
// edit with its first word, the name it sets, to change it in place.
template <class Edit>
std::string edited_case(const std::string& path, Edit edit) {
  std::ifstream in(std::string(KZ_SOURCE_DIR) + "/" + path);
  std::string text, line;
  while (std::getline(in, line)) {
    edit(line.substr(0, line.find(' ')), line);
    text += line + "\n";
  }
  return text;
}

// The mild example with every family's lgA set to one value and, when
// heavy, a feed of 30 % hydrocarbons in the mild proportions.
std::string mild_case(double lgA, bool heavy) {
  const std::map<std::string, std::string> feed = {{"RXR.INLET_H2", "0.7"},
                                                   {"RXR.INLET_A6_1_C7", "0.09"},
                                                   {"RXR.INLET_NP_C10", "0.09"},
                                                   {"RXR.INLET_A6_1_C10", "0.06"},
                                                   {"RXR.INLET_ET1_C5", "0.06"}};
  return edited_case("examples/mild/mild.case", [&](const std::string& name, std::string& line) {
    std::ostringstream value;
    value << lgA;
    if (name.rfind("PAR.lgA_", 0) == 0) line = name + " " + value.str();
    if (heavy && feed.count(name)) line = name + " " + feed.at(name);
  });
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

// The mass line of a solve recomputed from its listing: the flows of the
// first and the last point from their total and mole fractions, weighed
// with the species table's molar masses and element counts.  Each closure
// is outlet/inlet - 1, of the elements those the first point carries
// beyond a trace (1e-9 of its atoms).
struct Closure {
  double mass = 0.0;
  std::map<std::string, double> elements;  // by symbol
};

Closure closure_of(const std::map<std::string, double>& values) {
  std::map<std::string, int> speciesIndex;
  for (int i = 0; i < kSpeciesCount; ++i) speciesIndex[speciesNameTable[i]] = i;
  auto column = [](const char* name) {
    for (int c = 0; c < kAttributeColumns; ++c)
      if (std::string(attributeNameTable[c]) == name) return c;
    ADD_FAILURE() << "no column " << name;
    return 0;
  };
  const char* const symbols[] = {"C", "H", "S", "N"};
  const int columns[] = {column("CarbonNum"), column("HydrogenNum"), column("TotalSulfur"), column("TotalNitrogen")};
  const int mw = column("MW");
  // The last point: the one with the largest zone and index.
  std::string last = "[0,0]";
  for (const auto& [name, value] : values)
    if (name.rfind("RXR.Z_[", 0) == 0 && name.substr(6) > last) last = name.substr(6);
  auto flows = [&](const std::string& point, double& mass, double* elements) {
    const double total = values.at("RXR.MOLES_" + point);
    const std::string tail = "_MF_" + point;
    for (const auto& [name, value] : values) {
      if (name.size() <= tail.size() + 4 || name.compare(name.size() - tail.size(), tail.size(), tail) != 0) continue;
      const std::string species = name.substr(4, name.size() - 4 - tail.size());
      const double* row = builtinSpeciesProps[speciesIndex.at(species)];
      mass += total * value * row[mw];
      for (int e = 0; e < 4; ++e) elements[e] += total * value * row[columns[e]];
    }
  };
  double massIn = 0.0, massOut = 0.0, in[4] = {}, out[4] = {};
  flows("[0,0]", massIn, in);
  flows(last, massOut, out);
  Closure c;
  c.mass = massOut / massIn - 1.0;
  const double atoms = in[0] + in[1] + in[2] + in[3];
  for (int e = 0; e < 4; ++e)
    if (in[e] > 1e-9 * atoms) c.elements[symbols[e]] = out[e] / in[e] - 1.0;
  return c;
}

// The mass line's closures, as it prints them.
Closure closure_said(const std::string& line) {
  Closure c;
  std::string text = line.substr(line.find(" = ") + 3);
  for (char& ch : text)
    if (ch == '(' || ch == ')' || ch == ',') ch = ' ';
  std::istringstream in(text);
  in >> c.mass;
  std::string symbol;
  double value = 0.0;
  while (in >> symbol >> value) c.elements[symbol] = value;
  return c;
}

// Agreement to the three digits printed.
bool three_digits(double said, double measured) { return std::fabs(said - measured) <= 5e-3 * std::fabs(measured); }

struct ClosureRow {
  const char* label;
  bool fragments;
  double lgA;
  bool heavy;
  const char* named;  // the element the warning names, "" none
};

void PrintTo(const ClosureRow& r, std::ostream* out) { *out << r.label; }

class KolvSolveClosure : public KolvSolveGrid, public ::testing::WithParamInterface<ClosureRow> {};

// A bed whose balances lose mass on the coarse grid is warned of, once,
// with the closure and the grid settings.  The mass line is the one the
// listing gives: the mass and every element carried, each to the digits
// shown.  The warning names an element only where its closure parts from
// the mass's by more than a tenth of it: on the lumping network every
// element closes as the mass does (the balances lose total flow, not
// composition), in the fragment mode a fast bed shifts the elements apart.
TEST_P(KolvSolveClosure, TheMassLineIsTheListingsAndNamesOnlyAnElementThatPartsClearly) {
  const ClosureRow& row = GetParam();
  write_file("KZRXRCfg.dat", rxtest::small_config(row.fragments, row.fragments ? "" : "MinLumpCarbon 19\n"));
  write_file("bed.case", mild_case(row.lgA, row.heavy));
  const Outcome solved = run_kolv("solve bed.case");
  ASSERT_EQ(solved.status, 0) << solved.err;
  std::string massLine;
  for (const auto& line : split_lines(solved.err))
    if (line.rfind("kolv: RXR: mass: ", 0) == 0) massLine = line;
  ASSERT_FALSE(massLine.empty()) << solved.err;
  const Closure said = closure_said(massLine), measured = closure_of(listing(solved.out));
  EXPECT_TRUE(three_digits(said.mass, measured.mass)) << massLine << "; measured " << measured.mass;
  ASSERT_EQ(said.elements.size(), measured.elements.size()) << massLine;
  for (const auto& [symbol, closure] : measured.elements) {
    ASSERT_TRUE(said.elements.count(symbol)) << symbol << " not in " << massLine;
    EXPECT_TRUE(three_digits(said.elements.at(symbol), closure)) << massLine << "; " << symbol << " " << closure;
  }

  // One warning of the mass (another, of the march, may go with it).
  std::vector<std::string> found;
  for (const std::string& line : warnings(solved.err))
    if (line.rfind(std::string(kWarning) + "the outlet carries ", 0) == 0) found.push_back(line);
  ASSERT_EQ(found.size(), 1u) << solved.err;
  const std::string& w = found.front();
  EXPECT_GT(std::fabs(measured.mass), 1e-4);
  const std::string named = std::string("; of the elements, ") + row.named + " parts from it most, ";
  EXPECT_EQ(w.find("of the elements") != std::string::npos, *row.named != 0) << w;
  if (*row.named) {
    EXPECT_NE(w.find(named), std::string::npos) << w;
    const double apart = std::fabs(measured.elements.at(row.named) - measured.mass);
    for (const auto& [symbol, closure] : measured.elements) {
      if (symbol != row.named) {
        EXPECT_LT(std::fabs(closure - measured.mass), apart) << symbol;
      }
    }
    EXPECT_GT(apart, 0.1 * std::fabs(measured.mass));
  } else {
    for (const auto& [symbol, closure] : measured.elements) {
      EXPECT_LE(std::fabs(closure - measured.mass), 0.1 * std::fabs(measured.mass)) << symbol;
    }
  }
  EXPECT_EQ(w.substr(w.size() - std::string(kGridAdvice).size()), kGridAdvice);
}

INSTANTIATE_TEST_SUITE_P(Rows, KolvSolveClosure,
                         ::testing::Values(ClosureRow{"lumping, every element as the mass", false, -2, true, ""},
                                           ClosureRow{"fragments, sulfur apart", true, 4, false, "S"}));

// Five points a zone close the mass, and the warning goes.
TEST_F(KolvSolveGrid, AFinerGridClosesTheMass) {
  const Outcome fine = kolv("solve", -2, true, "", "Spline_Order 4\n");
  ASSERT_EQ(fine.status, 0) << fine.err;
  EXPECT_TRUE(warnings(fine.err).empty()) << fine.err;
  const std::vector<std::string> lines = split_lines(fine.err);
  ASSERT_FALSE(lines.empty());
  double refined = 1.0;
  ASSERT_EQ(std::sscanf(lines.back().c_str(), "kolv: RXR: mass: outlet/inlet - 1 = %lf", &refined), 1) << fine.err;
  EXPECT_LT(std::fabs(refined), 1e-5);
}

// The richer example with every family's lgA two decades lower, at 800 and
// 810 K.  A march of one Runge-Kutta step an interval ends its first
// interval 1.8 K (800 K) or 10.1 K (810 K) from the integrator's, twice as
// many steps ending 1.77 or 9.54 K from it: the march stops there, and so
// does `kolv solve`.  Steps of 4 at 810 K march the bed within 0.03 K of
// the integrator; the solution parts from that march by 5.06 K at [0,1],
// and from the integrator's by 5.03 K: the grid is named, not the steps.
// Marched with the integrator, the bed at 800 K solves quietly.
TEST_F(KolvSolveGrid, ARungeKuttaMarchThatPartsFromTheSolutionNamesWhatPartsThem) {
  struct Case {
    const char* label;
    double inlet;          // K
    const char* settings;  // the march's mode
    int status;
    const char* said;  // the last warning, or the stop line; "" for none
  };
  const Case cases[] = {
      {"one step an interval at 800 K", 800, "ODESolverMode 0\nRK4Cell_No 1\n", 2,
       "kolv: RXR: point [0,1]: the Runge-Kutta steps from Z 1e-10 to 0.166666667, RK4Cell_No 1, hand over a point "
       "that twice as many steps do not confirm: there T 777.014 K"},
      {"four steps an interval at 810 K", 810, "ODESolverMode 0\nRK4Cell_No 4\n", 0,
       "kolv: RXR: warning: the solution's temperature parts from the march's at point [0,1] (Z 0.1667): 786.93 K "
       "against 781.87 K (1 of 9 points more than 5 K apart); the grid of 3 zones of 3 points is likely too coarse"},
      {"the integrator at 800 K", 800, "ODESolverMode 1\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_file("bed.case", edited_case("examples/rich/rich.case", [&](const std::string& name, std::string& line) {
                 if (name.rfind("PAR.lgA_", 0) == 0) {
                   std::ostringstream value;
                   value << std::stod(line.substr(line.find(' ') + 1)) - 2.0;
                   line = name + " " + value.str();
                 }
                 if (name == "RXR.INLET_Temp") line = name + " " + std::to_string(c.inlet);
               }));
    write_file("KZRXRCfg.dat", rxtest::small_config(false, "MinLumpCarbon 19\n") + c.settings);
    const Outcome solved = run_kolv("solve bed.case");
    EXPECT_EQ(solved.status, c.status) << solved.err;
    const std::vector<std::string> found = warnings(solved.err);
    for (const std::string& w : found) EXPECT_EQ(w.find("Runge-Kutta steps"), std::string::npos) << w;
    if (*c.said == '\0') {
      for (const std::string& w : found) EXPECT_EQ(w.find("parts from the march"), std::string::npos) << w;
    } else {
      EXPECT_NE(solved.err.find(c.said), std::string::npos) << solved.err;
    }
  }
}

// The mild bed fed hydrogen with 15 % of an alkylbenzene, every family at
// lgA -6 (the bed all but idle), at the inlet pressure given: its pressure
// drop takes up most of that pressure, and the collocation's quadratics
// follow its steepening fall the worse the less of it is left.  At 3060 Pa
// the march leaves 189.5 Pa at the outlet, 0.062 of the inlet's, and the
// solution 778.5 Pa: more points a zone and more zones together bring them
// within 0.05 of the march's pressure, where either alone does not, and 3
// zones of 5 points stop Newton at the damping floor in the block.  At
// 3315 Pa (0.39 of the pressure left) they part by 0.05003 of the march's
// pressure there, and more points a zone bring them within it; at 3320 Pa
// by 0.0481: no warning.
TEST_F(KolvSolveGrid, ASolutionWhosePressurePartsFromTheMarchsIsWarnedOf) {
  struct Case {
    int inlet;             // Pa
    const char* settings;  // of the grid
    int status;
    const char* said;  // the warning; "" for none
  };
  const Case cases[] = {
      {3060, "", 0,
       "kolv: RXR: warning: the solution's pressure parts from the march's at point [2,2] (Z 1): 778.46 Pa against "
       "189.542 Pa, 3.11 of it (2 of 9 points more than 0.05 of the march's pressure apart); the grid of 3 zones of 3 "
       "points is likely too coarse for this bed, whose march leaves 0.062 of its inlet pressure: raise Spline_Order "
       "(now 2; points a zone less one) and Spline_No (now 3; zones) together in KZRXRCfg.dat"},
      {3060, "Spline_Order 4\n", 3,
       "kolv: RXR: warning: no solution was found near the march, and Newton stopped in this block (the largest "
       "correction is to one of its variables): the march's pressure falls to 189.542 Pa at point [2,4], 0.062 of its "
       "inlet's 3060 Pa, where its gradient, which grows as the pressure falls, steepens faster than the grid of 3 "
       "zones of 5 points follows; "},
      {3315, "", 0,
       "kolv: RXR: warning: the solution's pressure parts from the march's at point [2,2] (Z 1): 1352.35 Pa against "
       "1287.91 Pa, 0.05 of it (1 of 9 points more than 0.05 of the march's pressure apart); the grid of 3 zones of 3 "
       "points is likely too coarse for this bed's pressure: raise Spline_Order (now 2; points a zone less one) in "
       "KZRXRCfg.dat"},
      {3320, "", 0, ""},
  };
  const std::map<std::string, std::string> values = {
      {"PAR.lgA_*", "-6"},        {"RXR.INLET_H2", "0.85"},  {"RXR.INLET_A6_1_C10", "0.15"},
      {"RXR.INLET_A6_1_C7", "0"}, {"RXR.INLET_NP_C10", "0"}, {"RXR.INLET_ET1_C5", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.inlet) + " " + c.settings);
    write_file("bed.case", edited_case("examples/mild/mild.case", [&](const std::string& name, std::string& line) {
                 if (values.count(name)) line = name + " " + values.at(name);
                 if (name == "RXR.INLET_Pres") line = name + " " + std::to_string(c.inlet);
               }));
    write_file("KZRXRCfg.dat", rxtest::small_config(false, std::string("MinLumpCarbon 19\n") + c.settings));
    const Outcome solved = run_kolv("solve bed.case");
    ASSERT_EQ(solved.status, c.status) << solved.err;
    const std::vector<std::string> found = warnings(solved.err);
    if (*c.said == '\0') {
      EXPECT_TRUE(found.empty()) << solved.err;
    } else {
      ASSERT_EQ(found.size(), 1u) << solved.err;
      EXPECT_EQ(found.front().rfind(c.said, 0), 0u) << found.front();
    }
  }
}

}  // namespace
