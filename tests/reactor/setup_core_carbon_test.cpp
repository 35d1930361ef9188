// The core carbon table of the molecular species, the per-core maps of the
// lumping representation and their Lagrange weights.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reactor/core_carbon.h"
#include "setup_support.h"

using namespace setup_test;

// A cell is addressed by core and carbon number and holds a species index, or -1 when no molecule
// sits there.
TEST(SetupCoreCarbon, BuiltinTableLandmarks) {
  const CoreCarbonTable& t = default_network().table;
  ASSERT_EQ(t.coreCount, kCoreCount);
  EXPECT_EQ(t.maxCarbonSlots, 91);
  EXPECT_EQ(t.row(0)[0], species_index("H2"));
  EXPECT_EQ(t.row(40)[0], species_index("H2S"));
  EXPECT_EQ(t.row(50)[0], species_index("NH3"));
  EXPECT_STREQ(coreNameTable[1], "NP");
  EXPECT_EQ(species_index("NP_C5"), 8);
  EXPECT_EQ(t.row(1)[5], 8);
  for (int n = 0; n < 5; ++n) EXPECT_EQ(t.row(1)[n], -1) << n;

  // Exactly the molecular species, each once, excluded ones included.
  std::vector<int> seen(kSpeciesCount, 0);
  int emptyRows = 0, rowsWithGaps = 0;
  for (int c = 0; c < t.coreCount; ++c) {
    int lowest = -1, highest = -1, filled = 0;
    for (int n = 0; n < t.maxCarbonSlots; ++n) {
      const int s = t.row(c)[n];
      if (s < 0) continue;
      // This stops the test before a fragment's index is counted; fragments have no cell in this
      // table.
      ASSERT_LT(s, kMolecularCount);
      ++seen[s];
      ++filled;
      if (lowest < 0) lowest = n;
      highest = n;
    }
    emptyRows += filled == 0;
    // A row has gaps when its filled cells are fewer than the span they cover: cells 5, 6 and 8
    // span 4 but fill 3.
    rowsWithGaps += filled > 0 && highest - lowest + 1 != filled;
  }
  for (int i = 0; i < kMolecularCount; ++i) ASSERT_EQ(seen[i], 1) << speciesNameTable[i];
  EXPECT_EQ(emptyRows, 4);
  EXPECT_EQ(rowsWithGaps, 58);
}

TEST(SetupCoreCarbon, TableSkipsWhatHasNoCell) {
  const SpeciesColumns& c = columns();
  SpeciesRows rows = blank_rows(5);
  const double coreCarbon[][2] = {{1, 3}, {1, 3}, {5, 2}, {-1, 2}, {0, -4}};
  for (int i = 0; i < 5; ++i) {
    rows[i][c.Core] = coreCarbon[i][0];
    rows[i][c.CarbonNum] = coreCarbon[i][1];
  }
  // The largest carbon number is 3, which needs the slots 0 .. 3 for each of the two cores, eight
  // cells in all. Species 1, on core 1 with carbon number 3, lands in cell 1 * 4 + 3 = 7.
  const CoreCarbonTable t = build_core_carbon_table(rows, c, 5, 2);
  EXPECT_EQ(t.maxCarbonSlots, 4);
  // Species 1 replaces species 0; cores 5 and -1 and carbon -4 get no cell.
  EXPECT_EQ(t.cells, (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, 1}));

  const CoreCarbonTable none = build_core_carbon_table(rows, c, 0, 3);
  EXPECT_EQ(none.maxCarbonSlots, 0);
  EXPECT_TRUE(none.cells.empty());
}

TEST(SetupCoreCarbon, LumpingMapsHoldEveryCarriedMoleculeOnce) {
  const DefaultNetwork& net = default_network();
  ASSERT_EQ(net.maps.size(), static_cast<std::size_t>(kCoreCount));
  std::vector<int> member(kSpeciesCount, 0), active(kSpeciesCount, 0);
  for (const CoreCarbonMap& m : net.maps) {
    // The lists are indexed by these counts below, so a mismatch has to end the test here.
    ASSERT_EQ(m.memberSpecies.size(), static_cast<std::size_t>(m.memberCount));
    ASSERT_EQ(m.activeSpecies.size(), static_cast<std::size_t>(m.activeCount));
    ASSERT_EQ(m.lagrangeWeights.size(), static_cast<std::size_t>(m.memberCount));
    for (int k = 0; k < m.activeCount; ++k) ++active[m.activeSpecies[k]];
    for (int i = 0; i < m.memberCount; ++i) {
      ++member[m.memberSpecies[i]];
      if (i > 0) {
        EXPECT_LT(m.memberCarbon[i - 1], m.memberCarbon[i]);
      }
      // The position in the core's active list, or -1 for a molecule that is a member without
      // being carried itself.
      const int pos = m.memberActivePos[i];
      if (pos >= 0) {
        EXPECT_EQ(m.activeSpecies[pos], m.memberSpecies[i]);
        EXPECT_EQ(m.memberBracket[i], pos);
        // An active member is its own interpolation node, so its weight is exactly 1, with no
        // tolerance.
        EXPECT_EQ(m.lagrangeWeights[i][pos], 1.0);
      } else {
        // An inactive member lies between two active species of its core.
        const int k = m.memberBracket[i];
        EXPECT_LE(m.firstLumpPos, k);
        EXPECT_GE(k, 0);
        EXPECT_LT(k + 1, m.activeCount);
      }
      // Interpolation weights sum to 1 but may differ in sign and cancel. The tolerance therefore
      // follows the sum of magnitudes: 0.375, 0.75 and -0.125 sum to 1 with a size of 1.25.
      double sum = 0.0, size = 0.0;
      for (double w : m.lagrangeWeights[i]) {
        sum += w;
        size += std::fabs(w);
      }
      EXPECT_NEAR(sum, 1.0, 1e-9 * size) << speciesNameTable[m.memberSpecies[i]];
    }
  }
  // Counting over all maps shows that no molecule is missing or sits on two cores, and that the
  // active lists hold just what the lumping selected.
  for (int i = 0; i < kSpeciesCount; ++i) {
    const bool molecule = i < kMolecularCount && !net.excluded[i];
    ASSERT_EQ(member[i], molecule ? 1 : 0) << speciesNameTable[i];
    ASSERT_EQ(active[i], net.lumpActive[i]) << speciesNameTable[i];
  }
  // "H2" alone on its core.
  const CoreCarbonMap& h2 = net.maps[0];
  EXPECT_EQ(h2.activeCount, 1);
  EXPECT_EQ(h2.memberCount, 1);
  EXPECT_EQ(h2.memberBracket[0], 0);
  EXPECT_EQ(h2.firstLumpPos, -1);
}

namespace {

// One core of a table whose species index is its carbon number; the
// active flags mark the carried carbon numbers.
CoreCarbonMap one_map(const std::vector<int>& members, const std::vector<int>& carried, int minLumpCarbon = 19) {
  // Carbon numbers passed in must stay below this, since they index the cells, the rows and the
  // flags directly.
  const int slots = 45;
  CoreCarbonTable table;
  table.coreCount = 1;
  table.maxCarbonSlots = slots;
  table.cells.assign(slots, -1);
  SpeciesRows rows = blank_rows(slots);
  std::vector<int> active(slots, 0);
  for (int n : members) {
    table.cells[n] = n;
    rows[n][columns().CarbonNum] = n;
  }
  // A carried number should also be among the members; the flag alone puts no species into the
  // table.
  for (int n : carried) active[n] = 1;
  std::vector<CoreCarbonMap> maps = build_core_carbon_maps(table, active.data(), rows, columns(), minLumpCarbon);
  return maps.at(0);
}

}  // namespace

TEST(SetupCoreCarbon, MapPositions) {
  std::vector<int> carried;
  for (int n = 5; n <= 18; ++n) carried.push_back(n);
  for (int n : {22, 26, 30, 34, 38, 40}) carried.push_back(n);
  std::vector<int> members = carried;
  // Appended last, after 40, yet expected at position 14 below: members are ordered by carbon
  // number through their table cells, not by the order given here.
  members.push_back(20);
  const CoreCarbonMap a = one_map(members, carried);
  // Fourteen species from 5 to 18 and six heavier ones are carried; carbon number 20 is the one
  // extra member.
  EXPECT_EQ(a.activeCount, 20);
  EXPECT_EQ(a.memberCount, 21);
  EXPECT_EQ(a.firstLumpPos, 13);  // carbon number 18
  // Member 20 sits between 18 and 22, after the members 5 .. 18.
  EXPECT_EQ(a.memberSpecies[14], 20);
  EXPECT_EQ(a.memberActivePos[14], -1);
  EXPECT_EQ(a.memberBracket[14], 13);

  // The expected positions agree with the first active carbon number at or above minLumpCarbon -
  // 1. With 19 that is 20 at position 1 here; no active one reaches 18 in the next case, giving
  // -1; with a minimum of 1, carbon number 9 at position 0 already qualifies.
  EXPECT_EQ(one_map({17, 20, 22}, {17, 20, 22}).firstLumpPos, 1);
  EXPECT_EQ(one_map({3, 9, 17}, {3, 9, 17}).firstLumpPos, -1);
  EXPECT_EQ(one_map({3, 9, 17}, {9, 17}, 1).firstLumpPos, 0);

  // A member lighter than every active species has no bracket.
  const CoreCarbonMap b = one_map({3, 9, 17}, {9, 17});
  EXPECT_EQ(b.memberBracket, (std::vector<int>{-1, 0, 1}));
  EXPECT_EQ(b.memberActivePos, (std::vector<int>{-1, 0, 1}));

  const CoreCarbonMap none = one_map({}, {});
  EXPECT_EQ(none.activeCount, 0);
  EXPECT_EQ(none.memberCount, 0);
  EXPECT_EQ(none.firstLumpPos, -1);
  // With nothing active there are no nodes to weight, but each member still gets its row, an empty
  // one.
  const CoreCarbonMap unweighted = one_map({4, 5}, {});
  EXPECT_EQ(unweighted.lagrangeWeights, (std::vector<std::vector<double>>{{}, {}}));
}

TEST(SetupCoreCarbon, LagrangeWeights) {
  struct Case {
    std::vector<double> nodes;
    double at;
    std::vector<double> weights;
  };
  // In the first case the weight of node 4 at 6 is (6 - 8)(6 - 12) / ((4 - 8)(4 - 12)) = 12 / 32 =
  // 0.375. A single node has weight 1 wherever the member lies, and a member on a node takes that
  // node alone.
  const Case cases[] = {
      {{4, 8, 12}, 6, {0.375, 0.75, -0.125}},
      {{4, 8, 12}, 8, {0, 1, 0}},
      {{7}, 30, {1}},
      {{2, 3, 5, 9, 14}, 14, {0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    // The map is filled by hand with just the two counts and the two carbon lists; the weights are
    // worked out from these.
    CoreCarbonMap m;
    m.activeCount = static_cast<int>(c.nodes.size());
    m.memberCount = 1;
    m.activeCarbon = c.nodes;
    m.memberCarbon = {c.at};
    lagrange_weights(m);
    ASSERT_EQ(m.lagrangeWeights.size(), 1u);
    // The expected weights are exact binary fractions, so they are compared without a tolerance.
    EXPECT_EQ(m.lagrangeWeights[0], c.weights) << "at " << c.at;
  }
}
