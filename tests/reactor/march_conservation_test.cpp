// What the march holds the points it hands over against: the mass and the
// elements every reaction conserves, the heat that flows below 0 may hold,
// and, in the adiabatic bed, the heat the composition's change released.
// Rows beside each threshold, on a marched state of the mild case.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "march_support.h"
#include "reactor/march/conservation.h"

namespace {

class MarchConservation : public FreshDirTest {};

// The inlet state of the mild case on the small network, and what judge
// says of it changed by each row: its flows scaled (every quantity moves
// by the same share), its temperature moved (the heat released since the
// inlet is none), or hydrogen's flow taken below 0 with the ledger held
// against that state's own flows (its heat alone parts).  An isothermal bed
// judges no heat.  The heat is summed from the last point handed over, which
// the line names.
TEST_F(MarchConservation, EachThresholdRefusesJustBeyondItAndKeepsJustWithin) {
  write_file("KZRXRCfg.dat", rxtest::small_config(false));
  rxtest::ReactorSheet s;
  ASSERT_TRUE(s.declare()) << s.errors();
  KZEORXR& b = *s.block;
  marchtest::set_mild(b, s.x(), -3.0);
  ASSERT_TRUE(s.sheet.initial_values());
  const int n = b.speciesCount + 2, t = b.speciesCount;
  std::vector<double> inlet(static_cast<std::size_t>(n));
  b.point_state(s.x().data(), 0, inlet.data());

  enum class Parts { None, Quantity, Debt, Heat };
  struct Row {
    const char* label;
    double scale, kelvin, debt;  // flows times scale; T plus kelvin; hydrogen's debt in K
    int energyMode;
    Parts parts;
    int from = 0;  // the point handed over last, with the inlet's state
  };
  // The thresholds as measured: a share of 1e-6 of each quantity, 1e-3 K of
  // heat released, 1e-2 K of heat held by flows below 0.
  const double q = 1e-6, k = 1e-3, d = 1e-2;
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

}  // namespace
