// Beds that reach their equilibrium with the hydrogen used up: the richer
// example on a small network, every family's rate raised.  At equilibrium
// hydrogen's flow lies some three decades below the integrator's absolute
// tolerance, and the integrator's errors take it a hair below 0; the march
// follows the bed there, and it judges the corrected heat capacity at the
// states of the bed, not at the integrator's iterates.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kolv/case.h"
#include "kolv/newton.h"
#include "kolv/verdict.h"
#include "plugin/test_factory.h"
#include "reactor_sheet.h"

namespace {

// The richer example with every PAR.lgA_ line raised by `decades`, its
// inlet flow `flow` kmol/s (0: the example's), the lines `extra` added,
// beside the small network's settings with `settings` added, built as kolv
// builds a case and marched.
struct RichBed {
  ZELFactoryLib registry;
  kolv::Flowsheet sheet{registry};
  KZEORXR* block = nullptr;
  bool marched = false;
  std::vector<std::string> progress;

  RichBed(const std::string& folder, double decades, double flow = 0.0, const std::string& extra = "",
          const std::string& settings = "") {
    std::ofstream(folder + "/KZRXRCfg.dat") << rxtest::small_config(false, settings);
    std::ifstream in(std::string(KZ_SOURCE_DIR) + "/examples/rich/rich.case");
    std::stringstream text;
    const std::regex lgA(R"(^(PAR\.lgA_\S+)\s+(\S+))");
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (std::regex_search(line, m, lgA)) line = m[1].str() + " " + std::to_string(std::stod(m[2].str()) + decades);
      if (flow > 0.0 && line.rfind("RXR.INLET_Moles ", 0) == 0) {
        std::ostringstream value;
        value << flow;
        line = "RXR.INLET_Moles " + value.str();
      }
      text << line << "\n";
    }
    const std::string path = folder + "/rich.case";
    std::ofstream(path) << text.str() << extra;
    registry.AddFactory(new TestFactory);
    sheet.set_progress([this](const ZELEOBlockImpl&, const std::string& line) { progress.push_back(line); });
    kolv::Case c;
    EXPECT_TRUE(c.read(path));
    kolv::ScopedFolder inside(c.folder());
    EXPECT_TRUE(c.build(sheet));
    for (int b = 0; b < sheet.block_count(); ++b)
      if (auto* r = dynamic_cast<KZEORXR*>(sheet.slot(b).impl)) block = r;
    if (block) marched = sheet.initial_values();
  }
  const std::vector<double>& x() { return sheet.storage().values; }
  double T(int pt) { return x()[block->indexMap.var_Temp[pt]]; }
  // Hydrogen's flow at a point.
  double hydrogen(int pt) {
    const IndexMap& m = block->indexMap;
    return x()[m.var_MF.row(pt)[0]] * x()[m.var_MOLES[pt]];
  }
  bool said(const std::string& text) const {
    for (const std::string& line : progress)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

class MarchEquilibrium : public FreshDirTest {};

// Three decades up the bed reaches its equilibrium within the first
// interval, its hydrogen used up (its flow below 1e-8 kmol/s), as every
// faster one does: the same outlet, to within 0.01 K.  At seven decades up
// the integrator's errors take hydrogen's flow a hair below 0 (some
// -5e-14 kmol/s), where the odd extension of the hydrogen factors turned
// every reaction away from its equilibrium and the march stalled.  At an
// inlet flow of 1e-10 kmol/s, far below the integrator's absolute
// tolerance, its corrector iterates are thrown to flows far below 0, where
// the mixture's heat capacity C itself falls below 0 (-0.005 at Z 0.23),
// while no state the integrator accepts loses it.  Four decades up at that
// flow the integrator's corrector fails repeatedly, its iterates losing the
// capacity at 928.152 K: the line gives the state of the last step it
// accepted, 928.091 K, and no capacity lost.  With a corrected heat
// capacity that the bed itself loses as it warms (0.031 - C, the species'
// heat capacities taken at the point's temperature: C is 0.0307 at the
// inlet), the march stops where a state of the bed loses it, at 655.9 K,
// and says so.
TEST_F(MarchEquilibrium, BedsThatUseTheirHydrogenUpCompleteAtTheirEquilibrium) {
  RichBed reference(workDir, 3.0);
  ASSERT_TRUE(reference.marched);
  const int last = reference.block->indexMap.points() - 1;
  const double equilibrium = reference.T(last);
  EXPECT_NEAR(equilibrium, 928.136, 1e-3);
  EXPECT_LT(reference.hydrogen(1), 1e-8);

  struct Row {
    const char* label;
    double decades, flow;
    const char* extra;
    const char* settings;
    bool completes;
    const char* said;
  };
  const Row rows[] = {
      {"hydrogen's flow a hair below 0", 7.0, 0.0, "", "", true, "march done"},
      {"the capacity lost at corrector iterates only", 0.0, 1e-10, "", "", true, "march done"},
      {"the corrector failing at a bed four decades up at 1e-10 kmol/s", 4.0, 1e-10, "", "", false,
       "(state -5, repeated corrector failures); there, at the last step it accepted, T 928.091 K, P 1e+07 Pa, flow "
       "1.34994e-10 kmol/s"},
      {"the capacity lost at the bed's own state", 0.0, 0.0, "RXR.CPCorr_b -1\nRXR.CPCorr_a 0.031\n",
       "TempDepartureFunctionMode 1\n", false,
       "point [0,1]: the corrected heat capacity C x RXR.CPCORR_B + RXR.CPCORR_A falls to -8.00826e-12 at Z "
       "0.00240212444, T 655.901 K"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    RichBed bed(workDir, r.decades, r.flow, r.extra, r.settings);
    ASSERT_TRUE(bed.block);
    EXPECT_EQ(bed.marched, r.completes);
    EXPECT_TRUE(bed.said(r.said)) << (bed.progress.empty() ? std::string() : bed.progress.back());
    if (!r.completes || !bed.marched) continue;
    for (int pt = 1; pt <= last; ++pt) EXPECT_NEAR(bed.T(pt), equilibrium, 0.01) << pt;
    EXPECT_LT(std::fabs(bed.hydrogen(last)), 1e-8);
  }
}

// The march's right-hand side at the outlet of the bed three decades up,
// hydrogen's flow set a hair below 0 and as far above: no reaction runs
// the other way below 0 than above (the odd extension turned each one),
// and hydrogen is not taken further below 0.  A family of a negative
// hydrogen order (the example's isomerisation, -0.25) runs as above 0.
TEST_F(MarchEquilibrium, ARightHandSideAtHydrogenAHairBelowZeroTurnsNoReactionAround) {
  RichBed bed(workDir, 3.0);
  ASSERT_TRUE(bed.marched);
  KZEORXR& b = *bed.block;
  const IndexMap& m = b.indexMap;
  const int last = m.points() - 1;
  std::vector<double> x = bed.x();
  const int n = b.speciesCount + 2;
  std::vector<double> y(static_cast<std::size_t>(n)), ydot(y.size());
  b.point_state(x.data(), last, y.data());
  const int* rate = b.localIndexMap.var_rate.row(0);
  // The rates and hydrogen's slope at a hydrogen flow of h.
  auto at = [&](double h, std::vector<double>& rates) {
    y[0] = h;
    b.ode_rhs(x[m.var_Z[last]], y.data(), ydot.data(), x.data());
    rates.clear();
    for (int k = 0; k < b.activeReactionCount; ++k) rates.push_back(b.marchWork.scratch[rate[k]]);
    return ydot[0];
  };
  for (double hair : {1e-14, 1e-11, 1e-9}) {
    SCOPED_TRACE(hair);
    std::vector<double> below, above;
    const double slopeBelow = at(-hair, below);
    at(hair, above);
    EXPECT_GE(slopeBelow, 0.0);
    int turned = 0, running = 0;
    for (std::size_t k = 0; k < below.size(); ++k) {
      turned += below[k] * above[k] < 0.0;
      running += below[k] != 0.0;
    }
    EXPECT_EQ(turned, 0);
    EXPECT_GT(running, 0);
  }
}

// A solve that stops at the damping floor in the block, on the bed of the
// example (its march warms it by 41 K): where the march used the bed's
// hydrogen up, its partial pressure at some point below a ten-thousandth of
// the inlet's, the warning names that, not the grid; just above, the grid.
TEST_F(MarchEquilibrium, ADampingFloorOnABedThatUsedItsHydrogenUpNamesThat) {
  struct Row {
    const char* label;
    double share;  // of the inlet's hydrogen partial pressure, at the outlet
    const char* heard;
  };
  const Row rows[] = {
      {"just below a ten-thousandth", 0.99e-4,
       "warning: no solution was found near the march, and Newton stopped in this block (the largest correction is to "
       "one of its variables): the march used the bed's hydrogen up, its partial pressure falling to 0.00684 atm at "
       "point [2,2], 9.9e-05 of the inlet's (below 0.0001 of it), where the families' hydrogen factors of fractional "
       "orders are at their steepest (ISOM's, of the order -0.25, changes by -127 per atm there)"},
      {"just above it", 1.01e-4, "warning: no solution was found near the march, whose temperatures span 644.0 to "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    RichBed bed(workDir, 0.0);
    ASSERT_TRUE(bed.marched);
    KZEORXR& b = *bed.block;
    b.marchHydrogen.back() = r.share * b.marchHydrogen.front();
    kolv::NewtonResult result;
    result.stop = kolv::NewtonStop::DampingFloor;
    result.outcome = kolv::NewtonResult::Outcome::NotConverged;
    result.unknowns = static_cast<int>(bed.sheet.storage().vars.size()) - 1;
    const int reactor = bed.sheet.find_block("RXR");
    result.stopEquation = bed.sheet.slot(reactor).estart;
    result.stopVariable = bed.sheet.slot(reactor).vstart;
    bed.progress.clear();
    EXPECT_TRUE(kolv::judge_blocks(bed.sheet, result).empty());
    ASSERT_EQ(bed.progress.size(), 1u);
    EXPECT_EQ(bed.progress.front().rfind(r.heard, 0), 0u) << bed.progress.front();
  }
}

}  // namespace
