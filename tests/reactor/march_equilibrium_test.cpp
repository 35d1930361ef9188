// Beds that reach their equilibrium with the hydrogen used up: the richer
// example on a small network, every family's rate raised.  At equilibrium
// hydrogen's flow lies some three decades below the integrator's absolute
// tolerance, and the integrator's errors take it a hair below 0; the march
// follows the bed there, and it judges the corrected heat capacity at the
// states of the bed, not at the integrator's iterates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "example_bed.h"
#include "kolv/newton.h"
#include "kolv/verdict.h"
#include "reactor/march/conservation.h"

namespace {

// The richer example with every PAR.lgA_ line raised by `decades`, its
// inlet flow `flow` kmol/s (0: the example's), the lines `extra` added,
// beside the small network's settings (of fragments, with `fragments`) with
// `settings` added.
struct RichBed : rxtest::ExampleBed {
  RichBed(const std::string& folder, double decades, double flow = 0.0, const std::string& extra = "",
          const std::string& settings = "", bool fragments = false)
      : ExampleBed(folder, "rich/rich.case", rxtest::small_config(fragments, settings), decades, flow, extra) {}
};

class MarchEquilibrium : public FreshDirTest {};

// Three decades up the bed reaches its equilibrium within the first
// interval, its hydrogen used up (its flow below 1e-8 kmol/s), as every
// faster one does: the same outlet, to within 0.01 K, with the mass and
// every element the inlet's at every point.  At seven decades up the
// integrator's errors take hydrogen's flow a hair below 0 (some -5e-14
// kmol/s), where the odd extension of the hydrogen factors turned every
// reaction away from its equilibrium and the march stalled; at eleven the
// isomerisation's factor, taken at that flow, made its terms too large for
// double precision to resolve, and the temperature drifted 1.2 K below the
// equilibrium.  (Beds at smaller flows march as these do with their rates
// as many decades faster: MarchTwins.)  On the small network of fragments
// the zone start recombines short side chains on a bed at its equilibrium,
// whose terms are 1e13 times its flows, and the integrator's fresh start
// there failed.  At thirteen decades up the terms are beyond what double
// precision resolves even with the factors taken where hydrogen is used
// up, and the march stops where the mass parts from the inlet's, saying
// so.  With a corrected heat capacity that the bed itself loses as it
// warms (0.031 - C, the species' heat capacities taken at the point's
// temperature: C is 0.0307 at the inlet), the march stops where a state of
// the bed loses it, at 655.9 K, and says so.
TEST_F(MarchEquilibrium, BedsThatUseTheirHydrogenUpCompleteAtTheirEquilibrium) {
  // The equilibrium of each small network: that of the bed three decades up.
  double equilibrium[2] = {};
  for (bool fragments : {false, true}) {
    RichBed reference(workDir, 3.0, 0.0, "", "", fragments);
    ASSERT_TRUE(reference.marched);
    equilibrium[fragments] = reference.T(reference.block->indexMap.points() - 1);
    EXPECT_LT(reference.hydrogen(1), 1e-8);
  }
  EXPECT_NEAR(equilibrium[0], 928.136, 1e-3);
  EXPECT_NEAR(equilibrium[1], 926.6965, 1e-3);

  struct Row {
    const char* label;
    double decades;
    const char* extra;
    const char* settings;
    bool fragments, completes;
    const char* said;
  };
  const Row rows[] = {
      {"hydrogen's flow a hair below 0", 7.0, "", "", false, true, "march done"},
      {"isomerisation's factor at the error of a flow a hair below 0", 11.0, "", "", false, true, "march done"},
      {"a zone start of the fragments on a bed at its equilibrium", 10.0, "", "", true, true, "march done"},
      {"terms beyond what double precision resolves", 13.0, "", "", false, false,
       "the fastest family left, ISOM, of the hydrogen order -0.25 at its factor 6.08 there, has forward and backward "
       "terms of "},
      {"the capacity lost at the bed's own state", 0.0, "RXR.CPCorr_b -1\nRXR.CPCorr_a 0.031\n",
       "TempDepartureFunctionMode 1\n", false, false,
       "point [0,1]: the corrected heat capacity C x RXR.CPCORR_B + RXR.CPCORR_A falls to -8.00826e-12 at Z "
       "0.00240212444, T 655.901 K"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    RichBed bed(workDir, r.decades, 0.0, r.extra, r.settings, r.fragments);
    ASSERT_TRUE(bed.block);
    EXPECT_EQ(bed.marched, r.completes);
    EXPECT_TRUE(bed.said(r.said)) << (bed.progress.empty() ? std::string() : bed.progress.back());
    if (!r.completes || !bed.marched) continue;
    const int last = bed.block->indexMap.points() - 1;
    const std::vector<double> inlet = bed.quantities(0);
    for (int pt = 1; pt <= last; ++pt) {
      EXPECT_NEAR(bed.T(pt), equilibrium[r.fragments], 0.01) << pt;
      const std::vector<double> q = bed.quantities(pt);
      for (int e = 0; e < 4; ++e)  // the mass, carbon, hydrogen and sulfur
        EXPECT_NEAR(q[e] / inlet[e], 1.0, 1e-10) << pt << " " << conservation::kQuantityNames[e];
    }
    EXPECT_LT(std::fabs(bed.hydrogen(last)), 1e-8);
  }
}

// A stop on a bed that has used its hydrogen up says so, whether or not
// the terms of its fastest family lie beyond what double precision
// resolves: three decades up, on the network of ten carbons, a march whose
// budget runs out 20 right-hand sides short of its work, in its last zone
// (the isomerisation's terms 3e7 times the flows they act on there);
// fourteen decades up, on the network of fragments, the integrator's stop
// where the zone start recombines the side chains.
TEST_F(MarchEquilibrium, AStopWhereHydrogenIsUsedUpSaysSo) {
  struct Row {
    const char* label;
    double decades;
    bool fragments;
    long long cut;  // the march's budget less than its own work (0: its own budget)
    const char* said;
    const char* unsaid;
  };
  const Row rows[] = {
      {"terms double precision resolves", 3.0, false, 20, "; hydrogen is used up there, its flow ", "double precision"},
      {"terms beyond what it resolves", 14.0, true, 0, "; hydrogen is used up there, its flow ", "no state of the bed"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    RichBed bed(workDir, r.decades, 0.0, "", "", r.fragments);
    ASSERT_TRUE(bed.block);
    if (r.cut > 0) {
      bed.block->marchWork.budget = bed.block->marchCounters.rhsCalls - r.cut;
      bed.marched = bed.sheet.initial_values();
    }
    EXPECT_FALSE(bed.marched);
    const std::string& last = bed.progress.back();
    EXPECT_EQ(last.rfind("point [", 0), 0u) << last;
    EXPECT_NE(last.find(": the integrator stopped at Z "), std::string::npos) << last;
    EXPECT_NE(last.find(r.said), std::string::npos) << last;
    EXPECT_NE(last.find(", and the fastest family left, ISOM, of the hydrogen order -0.25"), std::string::npos) << last;
    EXPECT_EQ(last.find(r.unsaid), std::string::npos) << last;
  }
}

// The march's right-hand side at the outlet of the bed three decades up,
// hydrogen's flow set a hair below 0 and as far above: below 0 hydrogen is
// not taken further (the reactions that take it give back what the
// integrator's errors took), no other reaction runs the other way than
// above 0 (the odd extension turned each one).  A family of a negative hydrogen order (the
// example's isomerisation, -0.25) runs as above 0.  And the slopes keep the
// mass and every element to rounding: the flows of each quantity change by
// no more than a few units in the last place of the reactions' terms.
TEST_F(MarchEquilibrium, ARightHandSideAtHydrogenAHairBelowZeroTakesNoHydrogenAndKeepsTheElements) {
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
  auto takes_hydrogen = [&](int k) {
    const ReactionRecord& r = *b.activeReactions[static_cast<std::size_t>(k)];
    for (int j = 0; j < r.reactantCount; ++j)
      if (r.reactants[j] == 0) return true;
    return false;
  };
  const double volume = x[m.var_REACTOR_SectionArea] * x[m.var_REACTOR_LENGTH];
  for (double hair : {1e-14, 1e-11, 1e-9}) {
    SCOPED_TRACE(hair);
    std::vector<double> below, above;
    const double slopeBelow = at(-hair, below);
    // Each quantity's slope against the size of the terms it sums.
    std::vector<double> slope(conservation::kQuantities), size(conservation::kQuantities, 0.0);
    conservation::quantity_flows(b, ydot.data(), slope.data());
    for (int k = 0; k < b.activeReactionCount; ++k) {
      const ReactionRecord& r = *b.activeReactions[static_cast<std::size_t>(k)];
      std::vector<double> ends(static_cast<std::size_t>(n), 0.0), moved(conservation::kQuantities);
      for (int j = 0; j < r.reactantCount; ++j) ends[static_cast<std::size_t>(r.reactants[j])] += r.reactantCoefs[j];
      for (int j = 0; j < r.productCount; ++j) ends[static_cast<std::size_t>(r.products[j])] += r.productCoefs[j];
      conservation::quantity_flows(b, ends.data(), moved.data());
      for (int q = 0; q < conservation::kQuantities; ++q) size[q] += std::fabs(below[k] * volume) * moved[q];
    }
    for (int q = 0; q < conservation::kQuantities; ++q)
      EXPECT_LE(std::fabs(slope[q]), 64 * std::numeric_limits<double>::epsilon() * size[q])
          << conservation::kQuantityNames[q];
    at(hair, above);
    EXPECT_GE(slopeBelow, 0.0);
    int turned = 0, running = 0;
    for (int k = 0; k < b.activeReactionCount; ++k) {
      const auto i = static_cast<std::size_t>(k);
      if (!takes_hydrogen(k)) turned += below[i] * above[i] < 0.0;
      running += below[i] != 0.0;
    }
    EXPECT_EQ(turned, 0);
    EXPECT_GT(running, 0);
  }
}

// A solve that stops at the damping floor in the block, on the bed of the
// example (its march warms it by 41 K): where the march used the bed's
// hydrogen up, its partial pressure at some point below a ten-thousandth of
// the inlet's, the warning names that, not the grid; just above, the grid.
// A partial pressure below 0 (the march's hydrogen flow a hair below 0) is
// used up as well, and the least is the lowest, not the one nearest 0; the
// line says it fell below 0 rather than print it as a pressure.
TEST_F(MarchEquilibrium, ADampingFloorOnABedThatUsedItsHydrogenUpNamesThat) {
  struct Row {
    const char* label;
    double share;   // of the inlet's hydrogen partial pressure, at the outlet
    double before;  // the same at point [0,1] (0: as marched)
    const char* heard;
  };
  const Row rows[] = {
      {"just below a ten-thousandth", 0.99e-4, 0.0,
       "warning: no solution was found near the march, and Newton stopped in this block (the largest correction is to "
       "one of its variables): the march used the bed's hydrogen up, its partial pressure falling to 0.00684 atm at "
       "point [2,2], 9.9e-05 of the inlet's (below 0.0001 of it), where the families' hydrogen factors of fractional "
       "orders are at their steepest (ISOM's, of the order -0.25, changes by -127 per atm there)"},
      {"just above it", 1.01e-4, 0.0,
       "warning: no solution was found near the march, whose temperatures span 644.0 to "},
      {"below 0, further than at a point nearer 0", -1e-5, -1e-9,
       "warning: no solution was found near the march, and Newton stopped in this block (the largest correction is to "
       "one of its variables): the march used the bed's hydrogen up, its partial pressure falling below 0 at point "
       "[2,2] (the march's hydrogen flow a hair below 0 there, within the integrator's tolerances), where the "
       "families' hydrogen factors"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    RichBed bed(workDir, 0.0);
    ASSERT_TRUE(bed.marched);
    KZEORXR& b = *bed.block;
    b.marchHydrogen.back() = r.share * b.marchHydrogen.front();
    if (r.before != 0.0) b.marchHydrogen[1] = r.before * b.marchHydrogen.front();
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
