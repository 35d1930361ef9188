// The reactor block's verdict on a solve, driven through the host's
// flowsheet as a host that keeps its blocks between solves drives it: the
// comparison with the march holds only for the inputs that march started
// from, a solve refused for its size, or out of memory, names the grid
// settings and the block's own unknowns, and the grid is named after a
// damping-floor stop only where the stop lies in the block's own variables
// and its march warms the bed strongly.
#include "kolv/verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "kolv/case.h"
#include "kolv/newton.h"
#include "reactor/kzeorxr.h"
#include "reactor/verdict.h"
#include "reactor_sheet.h"

namespace {

// The mild example on the small lumping network with a feed of 30 %
// hydrocarbons and every family at lgA `lgA`.  At -1 it ignites in the
// first zone, and the default grid's solution parts from the march by tens
// of K; at -3.5 its march warms it by 4.4 K.
std::string bed_case(double lgA = -1.0) {
  std::ifstream in(std::string(KZ_SOURCE_DIR) + "/examples/mild/mild.case");
  std::string text, line;
  while (std::getline(in, line)) {
    const std::string name = line.substr(0, line.find(' '));
    if (name.rfind("PAR.lgA_", 0) == 0) line = name + " " + std::to_string(lgA);
    if (name == "RXR.INLET_H2") line = name + " 0.7";
    if (name == "RXR.INLET_A6_1_C7" || name == "RXR.INLET_NP_C10") line = name + " 0.09";
    if (name == "RXR.INLET_A6_1_C10" || name == "RXR.INLET_ET1_C5") line = name + " 0.06";
    text += line + "\n";
  }
  return text;
}

class Verdict : public FreshDirTest {
 protected:
  ZELFactoryLib registry;
  kolv::Flowsheet sheet{registry};
  std::vector<std::string> heard;  // the block's lines since the last solve

  void SetUp() override {
    FreshDirTest::SetUp();
    write_file("KZRXRCfg.dat", rxtest::small_config(false, "MinLumpCarbon 19\n"));
    registry.AddFactory(new TestFactory);
  }
  // The flowsheet of the case text, each block's progress heard.
  void build(const std::string& text) {
    write_file("bed.case", text);
    kolv::Case c;
    ASSERT_TRUE(c.read("bed.case"));
    ASSERT_TRUE(c.build(sheet));
    sheet.set_progress([this](const ZELEOBlockImpl&, const std::string& line) { heard.push_back(line); });
  }
  // Solves from the values in hand and hands the result to the blocks.
  kolv::NewtonResult solve(const kolv::NewtonOptions& options = {}) {
    heard.clear();
    const kolv::NewtonResult r = kolv::solve_newton(sheet, options);
    EXPECT_TRUE(kolv::judge_blocks(sheet, r).empty());
    return r;
  }
  bool heard_of(const std::string& text) const {
    for (const auto& line : heard)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

const char* const kApart = "warning: the solution's temperature parts from the march's at point ";

// After an input changed through the flowsheet, the solution belongs to
// other inputs than the march: no comparison with it, until a march of the
// new inputs.  The mass closure needs no march and is said every time.
TEST_F(Verdict, ASolveAfterAnInputChangedComparesWithTheMarchOfTheSameInputsOnly) {
  build(bed_case());
  ASSERT_TRUE(sheet.initial_values());
  ASSERT_TRUE(solve().converged());
  EXPECT_TRUE(heard_of(kApart));

  const int block = sheet.find_block("RXR");
  const int temperature = sheet.find_variable(block, "RXR.INLET_Temp");
  ASSERT_GT(temperature, 0);
  ASSERT_TRUE(sheet.set_value(temperature, 652.0));
  ASSERT_TRUE(solve().converged());
  EXPECT_FALSE(heard_of(kApart));
  EXPECT_TRUE(heard_of("mass: outlet/inlet - 1 = "));

  ASSERT_TRUE(sheet.initial_values());
  ASSERT_TRUE(solve().converged());
  EXPECT_TRUE(heard_of(kApart));
}

// The temperatures' warning after a march of Runge-Kutta steps names, point
// by point, what parts the solution from the march.  At lgA -1.9 the
// solution parts from a march of two steps an interval (0.05 K from the
// integrator's) at point [1,1] alone, where the integrator's march parts
// from it as well: the grid.  With the march's record of its last point
// shifted by 6 K (no march of Runge-Kutta steps that completes parts from
// the integrator's so on the beds measured), the solution parts from it
// there too, where the integrator's march lies close to the solution: the
// steps.  At lgA -3.5 the solution keeps within 5 K of the integrator's
// march at every point, and the steps alone are named.
struct GapWarningRow {
  double lgA;
  const char* said;
};
class GapWarning : public Verdict, public ::testing::WithParamInterface<GapWarningRow> {};
void PrintTo(const GapWarningRow& row, std::ostream* out) { *out << "lgA " << row.lgA; }

TEST_P(GapWarning, NamesTheStepsAndTheGridEachWhereItIsTheCause) {
  const GapWarningRow& row = GetParam();
  write_file("KZRXRCfg.dat", rxtest::small_config(false, "MinLumpCarbon 19\nODESolverMode 0\nRK4Cell_No 2\n"));
  build(bed_case(row.lgA));
  ASSERT_TRUE(sheet.initial_values());
  auto* block = dynamic_cast<KZEORXR*>(sheet.slot(sheet.find_block("RXR")).impl);
  ASSERT_NE(block, nullptr);
  block->marchTemperatures.back() += 6.0;
  ASSERT_TRUE(solve().converged());
  std::string warning;
  for (const std::string& line : heard)
    if (line.rfind(kApart, 0) == 0) warning = line;
  EXPECT_EQ(warning, row.said);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GapWarning,
    ::testing::Values(
        GapWarningRow{
            -1.9,
            "warning: the solution's temperature parts from the march's at point [2,2] (Z 1): 780.24 K against 786.89 "
            "K "
            "(2 of 9 points more than 5 K apart); the march took Runge-Kutta steps (RK4Cell_No 2), and the "
            "integrator's march of the same inputs lies within 5 K of the solution, or more than 5 K from the march, "
            "at point [2,2] (0.64 K from the solution, 6.02 K from the march): the steps part them there; march with "
            "the integrator (ODESolverMode 1); at point [1,1] (5.39 K from the solution) it lies more than 5 K from "
            "the solution as well: the grid of 3 zones of 3 points is likely too coarse for this bed: raise "
            "Spline_Order (now 2; points a zone less one) or Spline_No (now 3; zones) in KZRXRCfg.dat"},
        GapWarningRow{-3.5,
                      "warning: the solution's temperature parts from the march's at point [2,2] (Z 1): 648.39 K "
                      "against 654.39 K "
                      "(1 of 9 points more than 5 K apart); the march took Runge-Kutta steps (RK4Cell_No 2), and the "
                      "integrator's march of the same inputs lies within 5 K of the solution at every point (0.00 K at "
                      "most): the "
                      "steps, not the grid, part them; march with the integrator (ODESolverMode 1)"}),
    [](const auto& info) { return info.param.lgA < -2 ? "stepsAlone" : "stepsAndGrid"; });

// The pressures' warning after a march of Runge-Kutta steps names what
// parts the solution from the march as the temperatures' does.  The mild
// bed fed hydrogen with 15 % of an alkylbenzene, all but idle at lgA -6,
// whose pressure drop takes up most of its inlet pressure, in one step an
// interval, with the march's record of its outlet pressure halved (no march
// of Runge-Kutta steps that completes parts from the integrator's so on
// the beds measured).  At 3100 Pa the solution parts from the integrator's
// march at the outlet as well (864.1 against 530.9 Pa): the steps and the
// grid; at 4000 Pa it lies within 0.0022 of it at every point: the steps
// alone.
struct PressureGapRow {
  int inlet;  // Pa
  const char* said;
};
class PressureGapWarning : public Verdict, public ::testing::WithParamInterface<PressureGapRow> {};
void PrintTo(const PressureGapRow& row, std::ostream* out) { *out << row.inlet << " Pa"; }

TEST_P(PressureGapWarning, NamesTheStepsAndTheGridEachWhereItIsTheCause) {
  const PressureGapRow& row = GetParam();
  write_file("KZRXRCfg.dat", rxtest::small_config(false, "MinLumpCarbon 19\nODESolverMode 0\nRK4Cell_No 1\n"));
  std::istringstream lines(bed_case(-6.0));
  std::string text;
  for (std::string line; std::getline(lines, line);) {
    const std::string name = line.substr(0, line.find(' '));
    if (name == "RXR.INLET_H2") line = name + " 0.85";
    if (name == "RXR.INLET_A6_1_C10") line = name + " 0.15";
    if (name == "RXR.INLET_A6_1_C7" || name == "RXR.INLET_NP_C10" || name == "RXR.INLET_ET1_C5") line = name + " 0";
    if (name == "RXR.INLET_Pres") line = name + " " + std::to_string(row.inlet);
    text += line + "\n";
  }
  build(text);
  ASSERT_TRUE(sheet.initial_values());
  auto* block = dynamic_cast<KZEORXR*>(sheet.slot(sheet.find_block("RXR")).impl);
  ASSERT_NE(block, nullptr);
  block->marchPressures.back() *= 0.5;
  ASSERT_TRUE(solve().converged());
  std::vector<std::string> warnings;
  for (const std::string& line : heard)
    if (line.rfind("warning: ", 0) == 0) warnings.push_back(line);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings.front(), row.said);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PressureGapWarning,
    ::testing::Values(
        PressureGapRow{3100,
                       "warning: the solution's pressure parts from the march's at point [2,2] (Z 1): 864.136 "
                       "Pa against 264.309 Pa, 2.27 of it (2 of 9 points more than 0.05 of the march's "
                       "pressure apart); the march took Runge-Kutta steps (RK4Cell_No 1), and the "
                       "integrator's march of the same inputs lies within 0.05 of its pressure from the "
                       "solution, or more than 0.05 of its pressure from the march, at point [2,2] (0.628 of "
                       "its pressure from the solution, 0.502 of its pressure from the march): the steps part "
                       "them there; march with the integrator (ODESolverMode 1); at points [2,1] (0.153 of "
                       "its pressure from the solution) and [2,2] (0.628 of its pressure from the solution) "
                       "it lies more than 0.05 of its pressure from the solution as well: the grid of 3 zones "
                       "of 3 points is likely too coarse for this bed's pressure: raise Spline_Order (now 2; "
                       "points a zone less one) in KZRXRCfg.dat"},
        PressureGapRow{4000,
                       "warning: the solution's pressure parts from the march's at point [2,2] (Z 1): 2586.97 "
                       "Pa against 1290.66 Pa, 1 of it (1 of 9 points more than 0.05 of the march's pressure "
                       "apart); the march took Runge-Kutta steps (RK4Cell_No 1), and the integrator's march "
                       "of the same inputs lies within 0.05 of its pressure from the solution at every point "
                       "(0.00219 of its pressure at most): the steps, not the grid, part them; march with the "
                       "integrator (ODESolverMode 1)"}),
    [](const auto& info) { return info.param.inlet < 3500 ? "stepsAndGrid" : "stepsAlone"; });

// Factors too large for the memory allowed, and a solve that ran out of
// memory: the host refuses the system, and each reactor of the flowsheet
// names its grid, the settings that size it and its own unknowns, not the
// flowsheet's.
class TwoReactors : public FreshDirTest {};

TEST_F(TwoReactors, OutOfMemoryNamesEachReactorsGridAndItsOwnUnknowns) {
  write_file("KZRXRCfg.dat", rxtest::small_config(false, "MinLumpCarbon 19\n"));
  std::string text = bed_case(), second;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("RXR.", 0) == 0) second += "RXR2." + line.substr(4) + "\n";
  write_file("bed.case", text + "block RXR2 KZEORXR\nconnect PAR RXR2\n" + second);
  ZELFactoryLib registry;
  kolv::Flowsheet sheet{registry};
  registry.AddFactory(new TestFactory);
  kolv::Case c;
  ASSERT_TRUE(c.read("bed.case"));
  ASSERT_TRUE(c.build(sheet));
  std::vector<std::string> heard;
  sheet.set_progress([&](const ZELEOBlockImpl& b, const std::string& line) {
    if (line.rfind("warning: ", 0) == 0) heard.push_back(std::string(b.name()) + ": " + line);
  });
  ASSERT_TRUE(sheet.initial_values());
  std::vector<std::string> expected;
  int unknowns = 0;
  for (const char* name : {"RXR", "RXR2"}) {
    const int n = sheet.slot(sheet.find_block(name)).neqn;
    unknowns += n;
    expected.push_back(std::string(name) + ": warning: the grid of 3 zones of 3 points makes " + std::to_string(n) +
                       " unknowns in this block, %s: lower Spline_Order (now 2; points a zone less one) or Spline_No "
                       "(now 3; zones) in KZRXRCfg.dat");
  }
  auto said = [&](const std::string& why) {
    std::vector<std::string> lines;
    for (std::string line : expected) lines.push_back(line.replace(line.find("%s"), 2, why));
    return lines;
  };

  kolv::NewtonOptions options;
  options.memoryLimit = 1000.0;
  const kolv::NewtonResult refused = kolv::solve_newton(sheet, options);
  ASSERT_EQ(refused.stop, kolv::NewtonStop::FactorsTooLarge) << refused.reason;
  EXPECT_EQ(refused.unknowns, unknowns);
  EXPECT_TRUE(kolv::judge_blocks(sheet, refused).empty());
  EXPECT_EQ(heard, said("whose factors would likely not fit in the memory left"));

  heard.clear();
  kolv::NewtonResult ranOut;
  ranOut.stop = kolv::NewtonStop::OutOfMemory;
  EXPECT_TRUE(kolv::judge_blocks(sheet, ranOut).empty());
  EXPECT_EQ(heard, said("likely too many for the memory at hand"));
}

// How a stop is judged, from a result made up at the march's values: the
// kind of stop, the block whose variable holds the largest correction
// (the reactor's first equation always holds the largest scaled residual)
// and how strongly the march warms the bed.  Only a damping-floor stop in
// the reactor's own variables, on a bed its march warms by more than
// kMarchGapKelvin, names the grid; a stop at rounding level is judged as a
// solution.
struct JudgedStop {
  const char* label;
  double lgA;
  kolv::NewtonStop stop;
  const char* lies;   // the block holding the largest correction
  const char* heard;  // the start of the one line the reactor says; "" for none
  const char* settings = "";  // added to the settings file: the march's mode
  double shifted = 0.0;       // K added to the march's record of the last point
};

const JudgedStop kJudgedStops[] = {
    {"damping floor in the reactor, a bed that ignites", -1, kolv::NewtonStop::DampingFloor, "RXR",
     "warning: no solution was found near the march, whose temperatures span 644.0 to "},
    {"damping floor in another block", -1, kolv::NewtonStop::DampingFloor, "PAR", ""},
    {"damping floor in the reactor, a bed warmed by 4.4 K", -3.5, kolv::NewtonStop::DampingFloor, "RXR", ""},
    // At lgA -1.9 a march of two Runge-Kutta steps an interval lies 0.05 K
    // from the integrator's march of the same bed (one of one step, 6.96 K
    // off, is stopped where twice as many steps do not confirm its points):
    // the steps are named where they part from it by more than
    // kMarchGapKelvin, the grid otherwise.  No march of Runge-Kutta steps
    // that completes parts from the integrator's by that much on the beds
    // measured, so that the row shifts the march's record of its last point
    // by 7 K.
    {"damping floor after a record of Runge-Kutta steps 7 K off the integrator's march", -1.9,
     kolv::NewtonStop::DampingFloor, "RXR",
     "warning: no solution was found near the march, which took Runge-Kutta steps (RK4Cell_No 2) and parts from the "
     "integrator's march of the same inputs by up to 7.0",
     "ODESolverMode 0\nRK4Cell_No 2\n", 7.0},
    {"damping floor after Runge-Kutta steps 0.05 K off it", -1.9, kolv::NewtonStop::DampingFloor, "RXR",
     "warning: no solution was found near the march, whose temperatures span 644.0 to ",
     "ODESolverMode 0\nRK4Cell_No 2\n"},
    {"iteration cap in the reactor", -1, kolv::NewtonStop::IterationCap, "RXR", ""},
    {"rounding level", -1, kolv::NewtonStop::RoundingLevel, "RXR", "mass: outlet/inlet - 1 = "},
};

class JudgedStops : public Verdict, public ::testing::WithParamInterface<JudgedStop> {};

void PrintTo(const JudgedStop& row, std::ostream* out) { *out << row.label; }

TEST_P(JudgedStops, NameTheGridOnlyForAFloorInTheBlockOnABedTheMarchWarmsStrongly) {
  const JudgedStop& row = GetParam();
  write_file("KZRXRCfg.dat", rxtest::small_config(false, "MinLumpCarbon 19\n") + row.settings);
  build(bed_case(row.lgA));
  ASSERT_TRUE(sheet.initial_values());
  const int reactor = sheet.find_block("RXR");
  auto* block = dynamic_cast<KZEORXR*>(sheet.slot(reactor).impl);
  ASSERT_NE(block, nullptr);
  if (row.shifted != 0.0) block->marchTemperatures.back() += row.shifted;
  const auto [low, high] = std::minmax_element(block->marchTemperatures.begin(), block->marchTemperatures.end());
  ASSERT_NE(low, block->marchTemperatures.end());
  // The beds the rows are meant for: one the march warms by far more than
  // kMarchGapKelvin, one by a little less.
  const double span = *high - *low;
  if (*row.settings != '\0')
    EXPECT_GT(span, 5.0);
  else
    EXPECT_TRUE(row.lgA == -1 ? span > 100.0 : span > 4.0 && span < 5.0) << span << " K";

  kolv::NewtonResult r;
  r.stop = row.stop;
  r.outcome = kolv::NewtonResult::Outcome::NotConverged;
  r.unknowns = static_cast<int>(sheet.storage().vars.size()) - 1;
  r.stopEquation = sheet.slot(reactor).estart;
  r.stopVariable = sheet.slot(sheet.find_block(row.lies)).vstart;
  heard.clear();
  EXPECT_TRUE(kolv::judge_blocks(sheet, r).empty());
  if (*row.heard == '\0') {
    EXPECT_TRUE(heard.empty()) << heard.front();
  } else {
    // After Runge-Kutta steps the integrator's march that the warning is
    // held against is announced first.
    const bool checked = *row.settings != '\0';
    ASSERT_EQ(heard.size(), checked ? 2u : 1u);
    if (checked) {
      EXPECT_EQ(heard.front(),
                "the march took Runge-Kutta steps: checking the solve's warning against the integrator's march of the "
                "same inputs, within 1000000 right-hand sides");
    }
    EXPECT_EQ(heard.back().rfind(row.heard, 0), 0u) << heard.back();
  }
}

std::string judged_stop_name(const ::testing::TestParamInfo<JudgedStop>& info) {
  std::string name;
  for (const char* c = info.param.label; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, JudgedStops, ::testing::ValuesIn(kJudgedStops), judged_stop_name);

// Which cause the temperatures' warning names at each point where the
// solution parts from a march of Runge-Kutta steps by more than
// kMarchGapKelvin: the steps where the integrator's march of the same
// inputs lies within it of the solution, or parts from the march by more;
// the grid where the integrator's march lies beyond it as well; both where
// both hold.  Rows beside each comparison; temperatures of four points, the
// first of which no row parts.  The pressures' gaps are shares of the
// march's pressure, and of the integrator's march's: at 0.0494 of the
// solution's own pressure and 0.052 of the march's, a point parts (the
// pressure rows' second point).
TEST(GapCauses, EachPointNamesWhatPartsTheSolutionFromTheMarch) {
  struct Case {
    const char* label;
    std::vector<double> solution, march, integrator;
    std::vector<int> apart, steps, grid;
    verdict::Gap gap = {};
  };
  const verdict::Gap pressure{verdict::kMarchGapPressureShare, true};
  const Case cases[] = {
      {"the integrator's march 4.99 K from the solution",
       {700, 710, 720, 730},
       {700, 715.01, 720, 730},
       {700, 714.99, 720, 730},
       {1},
       {1},
       {}},
      {"the integrator's march 5.03 K from the solution, 0.1 K from the march",
       {700, 710, 720, 730},
       {700, 715.13, 720, 730},
       {700, 715.03, 720, 730},
       {1},
       {},
       {1}},
      {"the integrator's march 5.03 K from the solution, 5.01 K from the march",
       {700, 710, 720, 730},
       {700, 720.04, 720, 730},
       {700, 715.03, 720, 730},
       {1},
       {1},
       {1}},
      {"the integrator's march 5.03 K from the solution, 4.99 K from the march",
       {700, 710, 720, 730},
       {700, 720.02, 720, 730},
       {700, 715.03, 720, 730},
       {1},
       {},
       {1}},
      {"the march 4.99 K from the solution",
       {700, 710, 720, 730},
       {700, 714.99, 720, 730},
       {700, 730, 720, 730},
       {},
       {},
       {}},
      {"steps at one point, the grid at another",
       {700, 749.32, 720, 760},
       {700, 743.74, 720, 754},
       {700, 749.50, 720, 749.55},
       {1, 3},
       {1},
       {3}},
      {"no integrator's march", {700, 710, 720, 730}, {700, 716, 720, 730}, {}, {1}, {}, {1}},
      {"a solution that is no number",
       {700, std::nan(""), 720, 730},
       {700, 710, 720, 730},
       {700, 710, 720, 730},
       {1},
       {},
       {1}},
      {"pressures: the integrator's march 0.0494 of its pressure from the solution",
       {1000, 105.2, 90, 80},
       {1000, 100, 90, 80},
       {1000, 100.25, 95, 80},
       {1},
       {1},
       {},
       pressure},
      {"pressures: the integrator's march 0.052 of its pressure from the solution (0.0494 of the solution's), 0.049 "
       "from the march (0.0515 of the march's)",
       {1000, 105.2, 90, 80},
       {1000, 95.1, 90, 80},
       {1000, 100, 95, 80},
       {1},
       {},
       {1},
       pressure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const verdict::GapCauses g = verdict::gap_causes(c.solution, c.march, c.integrator, c.gap);
    EXPECT_EQ(g.apart, c.apart);
    EXPECT_EQ(g.steps, c.steps);
    EXPECT_EQ(g.grid, c.grid);
  }
}

// The digest of the march's inputs moves with every fixed variable of the
// block, each changed by one double, and with none of the calculated ones:
// a solve compares with the march only while no input has changed since.
class MarchInputs : public FreshDirTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MarchInputs, EveryFixedVariableMovesTheDigest) {
  write_file("KZRXRCfg.dat", rxtest::small_config(GetParam()));
  rxtest::ReactorSheet s;
  ASSERT_NE(s.block, nullptr);
  ASSERT_TRUE(s.declare()) << s.errors();
  std::vector<double>& x = s.x();
  const std::uint64_t digest = verdict::fixed_inputs_digest(*s.block, x.data());
  int fixed = 0, calculated = 0;
  std::vector<std::string> unmoved, moved;
  for (std::size_t p = 1; p < x.size(); ++p) {
    const double value = x[p];
    x[p] = std::nextafter(value, value < 0.0 ? -1e300 : 1e300);
    const bool moves = verdict::fixed_inputs_digest(*s.block, x.data()) != digest;
    x[p] = value;
    const kolv::Variable& v = s.st().vars[p];
    (v.fixed ? fixed : calculated) += 1;
    if (v.fixed && !moves) unmoved.push_back(v.name);
    if (!v.fixed && moves) moved.push_back(v.name);
  }
  EXPECT_EQ(verdict::fixed_inputs_digest(*s.block, x.data()), digest);
  EXPECT_TRUE(unmoved.empty()) << unmoved.size() << " fixed variables leave it, the first " << unmoved.front();
  EXPECT_TRUE(moved.empty()) << moved.size() << " calculated variables move it, the first " << moved.front();
  EXPECT_GT(fixed, 6700);
  EXPECT_GT(calculated, 1000);
  // Each fixed variable once, the fragment mode's isomer shares among them.
  EXPECT_EQ(s.block->indexMap.var_fixed.size(), static_cast<std::size_t>(fixed));
}

INSTANTIATE_TEST_SUITE_P(Modes, MarchInputs, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "fragments" : "lumping"; });

}  // namespace
