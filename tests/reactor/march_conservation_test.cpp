// What the march holds the points it hands over against: the mass and the
// elements every reaction conserves, the heat that flows below 0 may hold,
// and, in the adiabatic bed, the heat the composition's change released.
// Rows beside each threshold, on a marched state of the mild case.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "example_bed.h"
#include "march_support.h"
#include "reactor/march/conservation.h"
#include "reactor/thermo.h"

namespace {

class MarchConservation : public FreshDirTest {
 protected:
  // The mild case at lgA -3 marched on the small network with `settings`
  // added; its inlet state.
  std::unique_ptr<rxtest::ReactorSheet> marched(const std::string& settings, std::vector<double>& inlet) {
    write_file("KZRXRCfg.dat", rxtest::small_config(false, settings));
    auto s = std::make_unique<rxtest::ReactorSheet>();
    EXPECT_TRUE(s->declare()) << s->errors();
    marchtest::set_mild(*s->block, s->x(), -3.0);
    EXPECT_TRUE(s->sheet.initial_values());
    inlet.assign(static_cast<std::size_t>(s->block->speciesCount) + 2, 0.0);
    s->block->point_state(s->x().data(), 0, inlet.data());
    return s;
  }
};

// The inlet state of the mild case on the small network, and what judge
// says of it changed by each row: its flows scaled (every quantity moves
// by the same share), its temperature moved (the heat released since the
// inlet is none), or hydrogen's flow taken below 0 with the ledger held
// against that state's own flows (its heat alone parts).  An isothermal bed
// judges no heat.  The heat is summed from the last point handed over, which
// the line names.
TEST_F(MarchConservation, EachThresholdRefusesJustBeyondItAndKeepsJustWithin) {
  std::vector<double> inlet;
  const auto sheet = marched("", inlet);
  rxtest::ReactorSheet& s = *sheet;
  KZEORXR& b = *s.block;
  const int t = b.speciesCount;

  enum class Parts { None, Quantity, Debt, Heat };
  struct Row {
    const char* label;
    double scale, kelvin, debt;  // flows times scale; T plus kelvin; hydrogen's debt in K
    int energyMode;
    Parts parts;
    int from = 0;  // the point handed over last, with the inlet's state
  };
  // The thresholds as measured: a share of 1e-5 of each quantity, 1e-2 K of
  // heat released, 1e-2 K of heat held by flows below 0.
  const double q = 1e-5, k = 1e-2, d = 1e-2;
  const Row rows[] = {
      {"flows within the share", 1.0 + 0.9 * q, 0.0, 0.0, 1, Parts::None},
      {"flows beyond it", 1.0 + 1.1 * q, 0.0, 0.0, 1, Parts::Quantity},
      {"flows beyond it, lower", 1.0 - 1.1 * q, 0.0, 0.0, 1, Parts::Quantity},
      {"a temperature within the heat", 1.0, 0.9 * k, 0.0, 1, Parts::None},
      {"a temperature beyond it", 1.0, 1.1 * k, 0.0, 1, Parts::Heat},
      {"a temperature beyond it, lower", 1.0, -1.1 * k, 0.0, 1, Parts::Heat},
      {"a temperature beyond it since point [0,1]", 1.0, 1.1 * k, 0.0, 1, Parts::Heat, 1},
      {"a debt within its heat", 1.0, 0.0, 0.9 * d, 1, Parts::None},
      {"a debt beyond it", 1.0, 0.0, 1.1 * d, 1, Parts::Debt},
      {"an isothermal bed", 1.0, 1.1 * k, 1.1 * d, 0, Parts::None},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    b.energyMode = r.energyMode;
    std::vector<double> state = inlet;
    for (int i : b.activeSpecies) state[static_cast<std::size_t>(i)] *= r.scale;
    state[t] += r.kelvin;
    conservation::start(b, s.x().data(), inlet.data());
    if (r.from > 0) conservation::handed_over(b, r.from, inlet.data());
    if (r.debt > 0.0) {
      state[0] = 0.0;  // the capacity without hydrogen, which the debt hardly moves
      state[0] = -r.debt * conservation::capacity(b, state.data()) / b.marchWork.ledger.heatTaken[0];
      conservation::zone_start(b, 0, state.data());
    }
    const conservation::Parting p = conservation::judge(b, state.data());
    EXPECT_EQ(p.quantity >= 0, r.parts == Parts::Quantity) << p.share;
    EXPECT_EQ(p.debtor >= 0, r.parts == Parts::Debt) << p.debt;
    EXPECT_EQ(p.heat, r.parts == Parts::Heat) << p.apart;
    if (r.parts == Parts::Debt) {
      EXPECT_EQ(p.debtor, 0);
    }
    if (r.parts == Parts::Heat) {
      const std::string since = "since point [0," + std::to_string(r.from) + "]";
      EXPECT_NE(conservation::words(b, p).find(since), std::string::npos) << conservation::words(b, p);
    }
  }
}

// Where the enthalpies follow the temperature (TempDepartureFunctionMode
// 1), a step's change of T is bracketed by the heat its composition's
// change releases with the enthalpies at either end's temperature, over
// the capacity of either end (the ledger's bracket): a step of 50 K that
// turns a hundredth of the hydrogen into the feed's other species.
TEST_F(MarchConservation, AStepsHeatIsBracketedWithTheEnthalpiesAtBothItsEnds) {
  std::vector<double> from;
  const auto sheet = marched("TempDepartureFunctionMode 1\n", from);
  rxtest::ReactorSheet& s = *sheet;
  KZEORXR& b = *s.block;
  const int t = b.speciesCount;
  std::vector<double> to = from;
  const double moved = 0.01 * from[0];
  to[0] -= moved;
  int others = 0;
  for (int i : b.activeSpecies) others += i != 0 && from[static_cast<std::size_t>(i)] > 0.0;
  for (int i : b.activeSpecies)
    if (i != 0 && from[static_cast<std::size_t>(i)] > 0.0) to[static_cast<std::size_t>(i)] += moved / others;
  to[t] += 50.0;
  conservation::start(b, s.x().data(), from.data());
  conservation::step(b, to.data());
  const conservation::Ledger& L = b.marchWork.ledger;
  auto released = [&](double T) {
    double dQ = 0.0;
    for (int i : b.activeSpecies)
      dQ += b.species_thermo(i, T).enthalpy / kKjPerKcal *
            (to[static_cast<std::size_t>(i)] - from[static_cast<std::size_t>(i)]);
    return dQ;
  };
  std::vector<double> ends;
  for (double dQ : {released(from[t]), released(to[t])})
    for (double cap : {conservation::capacity(b, from.data()), conservation::capacity(b, to.data())})
      ends.push_back(-dQ / cap);
  EXPECT_NE(released(from[t]), released(to[t]));
  EXPECT_DOUBLE_EQ(L.low, *std::min_element(ends.begin(), ends.end()));
  EXPECT_DOUBLE_EQ(L.high, *std::max_element(ends.begin(), ends.end()));
}

// Real beds beside the thresholds, the richer example with its rates raised
// so far that its fastest terms lie beyond what double precision resolves:
// 13.25 decades up on the network of `MaxCarbon 10` it keeps its mass and
// elements to 9.8e-6 of the inlet's, and on the network of ten carbons its
// temperature to 0.009 K of the heat released, each at its equilibrium, and
// completes; 14 decades up on the network of ten carbons its carbon parts
// by 3.3e-5 at its first point, and the march stops.  (Marches of
// tolerances a thousand times tighter keep the quantities to 1e-7, at the
// same temperatures.)
TEST_F(MarchConservation, RealBedsBesideTheThresholds) {
  struct Row {
    const char* label;
    std::string settings;
    double decades, equilibrium;
    bool completes;
    const char* said;
  };
  const std::string grid = "Spline_No 3\nSpline_Prof 0.48 0.32 0.2\n";
  const Row rows[] = {
      {"quantities within their share", "MaxCarbon 10\n" + grid, 13.25, 926.643, true, "march done"},
      {"the heat within its kelvins", rxtest::small_config(false, grid), 13.25, 928.136, true, "march done"},
      {"quantities beyond their share", rxtest::small_config(false, grid), 14.0, 928.136, false,
       "point [0,1] Z 0.24: the march parts from what the bed conserves: its flow of carbon parts from the inlet's by "
       "+3.29e-05 of it, beyond the 1e-05 within which"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    rxtest::ExampleBed bed(workDir, "rich/rich.case", r.settings, r.decades);
    ASSERT_TRUE(bed.block);
    EXPECT_EQ(bed.marched, r.completes);
    EXPECT_TRUE(bed.said(r.said)) << bed.progress.back();
    if (!bed.marched) continue;
    const std::vector<double> inlet = bed.quantities(0);
    for (int pt = 1; pt < bed.block->indexMap.points(); ++pt) {
      EXPECT_NEAR(bed.T(pt), r.equilibrium, 1e-3) << pt;
      const std::vector<double> q = bed.quantities(pt);
      for (int e = 0; e < conservation::kQuantities; ++e) {
        if (inlet[e] > 0.0) {
          EXPECT_NEAR(q[e] / inlet[e], 1.0, 1e-5) << pt << " " << conservation::kQuantityNames[e];
        }
      }
    }
  }
}

}  // namespace
