// The reactor block's verdict on a solve, driven through the host's
// flowsheet as a host that keeps its blocks between solves drives it: the
// comparison with the march holds only for the inputs that march started
// from, and a system refused for its size names the grid settings.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "kolv/case.h"
#include "kolv/newton.h"
#include "kolv/verdict.h"
#include "reactor_sheet.h"

namespace {

// The mild example on the small lumping network with a feed of 30 %
// hydrocarbons and every family at lgA -1: it ignites in the first zone,
// and the default grid's solution parts from the march by tens of K.
std::string runaway_case() {
  std::ifstream in(std::string(KZ_SOURCE_DIR) + "/examples/mild/mild.case");
  std::string text, line;
  while (std::getline(in, line)) {
    const std::string name = line.substr(0, line.find(' '));
    if (name.rfind("PAR.lgA_", 0) == 0) line = name + " -1";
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
    write_file("bed.case", runaway_case());
    registry.AddFactory(new TestFactory);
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

// Factors too large for the memory allowed: the host refuses the system,
// and the block names its grid and the settings that size it.
TEST_F(Verdict, FactorsTooLargeForTheMemoryNameTheGridSettings) {
  ASSERT_TRUE(sheet.initial_values());
  kolv::NewtonOptions options;
  options.memoryLimit = 1000.0;
  const kolv::NewtonResult r = solve(options);
  ASSERT_EQ(r.stop, kolv::NewtonStop::FactorsTooLarge) << r.reason;
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard.front(), "warning: the grid of 3 zones of 3 points makes " + std::to_string(r.unknowns) +
                               " unknowns, whose factors would not fit in the memory at hand: lower Spline_Order (now "
                               "2; points a zone less one) or Spline_No (now 3; zones) in KZRXRCfg.dat");
}

}  // namespace
