// A bed's chemistry does not know the unit its flow is written in: the bed
// at a flow F with its rates k is, but for its pressure drop, the bed at
// s F with its rates s k (its twin).  The march holds each bed's flows at
// its own absolute tolerance, a share of its inlet's flow, and so marches
// a bed at a small flow as it marches its twin at 1e-3 kmol/s with every
// lgA raised by the decades the flow fell.  The examples' beds lose a few
// Pa of their 1e7 Pa at 1e-3 kmol/s: the twins' pressures part, nothing
// else.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "example_bed.h"
#include "reactor/march/conservation.h"

namespace {

class MarchTwins : public FreshDirTest {};

const char* const kTenCarbons = "MaxCarbon 10\nMinLumpCarbon 3\nLumpCarbonInterval 2\n";
const char* const kFragments = "MaxCarbon 10\nARMMode 1\nARMMinARORingNum 1\nARMMinTotalRingNum 1\n";

// Each row: an example's bed at a small flow with every lgA raised by
// `decades`, and its twin at 1e-3 kmol/s.  Where both complete, every
// point's temperature lies within 0.01 K of the twin's and every carried
// species' mole fraction within 1e-6, as does every outlet mole fraction,
// and the mass and each element part from the inlet's as the twin's do (to
// 1e-6 of them); where both stop, the last line names the same cause.
//   - The mild example at 1e-11 kmol/s: a flow of 1e-8 kmol/s each species'
//     absolute tolerance would hold no composition at, where the march
//     parted from the heat its composition released and stopped.
//   - Its feed at lgA 0 at 1e-8 kmol/s, where the march stopped on the heat
//     1.9e-3 K apart.
//   - The richer example using its hydrogen up at 1e-10 and 1e-8 kmol/s:
//     the integrator's steps took hydrogen below 0 by up to 7e-5 of the
//     stream, whose heat stayed in the bed; at its own rates at 1e-10
//     kmol/s its corrector iterates were thrown to flows far below 0.
//   - Both of an isothermal bed and one of fragments, judged by their
//     outlets: at 1e-6 kmol/s the isothermal richer bed ended with 36
//     times its twin's hydrogen, and the fragment mode's outlet turned flows
//     of 1e-10 kmol/s into fractions that summed to 0.976.
//   - Runge-Kutta steps, completing and stopping where a step does not
//     follow the bed, stopping with the same advice where only the flows
//     tell finer steps apart (an isothermal bed), and completing where the
//     enthalpies follow each state's temperature (the heat of a step
//     bracketed at both its ends).
//   - Flows of 1e-20 kmol/s, which spent the whole budget, with rates 17
//     decades slower than the example's.
//   - Both stop where the isomerisation's terms lie beyond what double
//     precision resolves against the flows they act on.
TEST_F(MarchTwins, ABedAtASmallFlowMarchesAsItsTwin) {
  struct Row {
    const char* label;
    const char* example;
    std::string settings;
    double decades, flow;
    bool completes;
    const char* said;  // by the last line of both
  };
  const std::string rungeKutta = std::string(kTenCarbons) + "ODESolverMode 0\n";
  const Row rows[] = {
      {"the mild example at 1e-11 kmol/s", "mild/mild.case", kTenCarbons, 0.0, 1e-11, true, "march done"},
      {"the mild feed at lgA 0 at 1e-8 kmol/s", "mild/mild.case", "MaxCarbon 10\n", 4.0, 1e-8, true, "march done"},
      {"hydrogen used up at 1e-10 kmol/s", "rich/rich.case", kTenCarbons, 4.0, 1e-10, true, "march done"},
      {"hydrogen used up at 1e-8 kmol/s", "rich/rich.case", kTenCarbons, 5.0, 1e-8, true, "march done"},
      {"the richer example at 1e-10 kmol/s", "rich/rich.case", kTenCarbons, 0.0, 1e-10, true, "march done"},
      {"an isothermal bed at 1e-6 kmol/s", "rich/rich.case", "MaxCarbon 10\nEnergyMode 0\n", 2.0, 1e-6, true,
       "march done"},
      {"fragments at 1e-10 kmol/s", "mild/mild.case", kFragments, 0.0, 1e-10, true, "march done"},
      {"Runge-Kutta steps at 1e-9 kmol/s", "mild/mild.case", rungeKutta, -4.0, 1e-9, true, "march done"},
      {"Runge-Kutta steps that do not follow the bed", "mild/mild.case", rungeKutta, -3.0, 1e-9, false,
       "does not follow the bed"},
      {"isothermal Runge-Kutta steps whose advice rests on the flows", "mild/mild.case",
       std::string(kTenCarbons) + "ODESolverMode 0\nRK4Cell_No 1\nEnergyMode 0\n", -2.0, 1e-9, false,
       "raise RK4Cell_No to 8 or"},
      {"Runge-Kutta steps with the enthalpies at each state's temperature", "rich/rich.case",
       std::string(kTenCarbons) + "TempDepartureFunctionMode 1\nODESolverMode 0\nRK4Cell_No 2\n", -4.5, 1e-8, true,
       "march done: 9 points"},
      {"1e-20 kmol/s", "mild/mild.case", kTenCarbons, -13.0, 1e-20, true, "march done"},
      {"terms beyond double precision", "rich/rich.case", kTenCarbons, 9.0, 1e-7, false,
       "within which double precision resolves their difference"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    const double fell = std::round(std::log10(1e-3 / r.flow));
    rxtest::ExampleBed bed(workDir, r.example, r.settings, r.decades, r.flow);
    rxtest::ExampleBed twin(workDir, r.example, r.settings, r.decades + fell, 1e-3);
    ASSERT_TRUE(bed.block && twin.block);
    ASSERT_EQ(bed.marched, r.completes) << bed.progress.back();
    ASSERT_EQ(twin.marched, r.completes) << twin.progress.back();
    EXPECT_NE(bed.progress.back().find(r.said), std::string::npos) << bed.progress.back();
    EXPECT_NE(twin.progress.back().find(r.said), std::string::npos) << twin.progress.back();
    if (!r.completes) continue;
    const KZEORXR& b = *bed.block;
    const IndexMap& m = b.indexMap;
    const std::vector<double> inlet = bed.quantities(0), twinInlet = twin.quantities(0);
    for (int pt = 0; pt < m.points(); ++pt) {
      EXPECT_NEAR(bed.T(pt), twin.T(pt), 0.01) << pt;
      for (int i : b.activeSpecies) {
        const int mf = m.var_MF.row(pt)[i];
        EXPECT_NEAR(bed.x()[mf], twin.x()[mf], 1e-6) << pt << " " << b.speciesNames[i];
      }
      const std::vector<double> q = bed.quantities(pt), tq = twin.quantities(pt);
      for (int e = 0; e < conservation::kQuantities; ++e) {
        if (!(twinInlet[e] > 0.0)) continue;
        EXPECT_NEAR(q[e] / inlet[e], tq[e] / twinInlet[e], 1e-6) << pt << " " << conservation::kQuantityNames[e];
      }
    }
    double sum = 0.0;
    for (int k = 0; k < b.molecularCount; ++k) {
      const int out = m.var_OutLET[static_cast<std::size_t>(k)];
      EXPECT_NEAR(bed.x()[out], twin.x()[out], 1e-6) << b.speciesNames[k];
      sum += bed.x()[out];
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
  }
}

}  // namespace
