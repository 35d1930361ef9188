// The species selection: which molecular species are excluded, which the
// lumping keeps per core, and which molecules and fragments the fragment
// representation carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

#include "reactor/selection.h"
#include "setup_support.h"

using namespace setup_test;

TEST(SetupSelection, BuiltinCatalogueCounts) {
  const DefaultNetwork& net = default_network();
  EXPECT_EQ(net.table.maxCarbonSlots, 91);
  EXPECT_EQ(count_set(net.excluded), 1477);
  for (int i = kMolecularCount; i < kSpeciesCount; ++i) ASSERT_EQ(net.excluded[i], 0) << "fragment " << i;

  // Lumping: 604 species, no fragment among them, no excluded one.
  EXPECT_EQ(count_set(net.lumpActive), 604);
  for (int i = 0; i < kSpeciesCount; ++i)
    if (net.lumpActive[i]) {
      ASSERT_TRUE(i < kMolecularCount && !net.excluded[i]) << speciesNameTable[i];
    }

  // Fragments with the limits 4 / 4 / 13 / 0.
  const FragmentSelection& f = net.frag;
  int fragmented = 0;
  for (int i = 0; i < kMolecularCount; ++i) fragmented += !net.excluded[i] && !f.fragIndividual[i];
  EXPECT_EQ(count_set(f.fragIndividual), 1050);
  EXPECT_EQ(fragmented, 169);
  EXPECT_EQ(count_set(f.fragCoreUsed), 101);
  EXPECT_EQ(count_set(f.fragCoreMark), 30);
  EXPECT_EQ(count_set(f.fragSideChainUsed), 36);
  EXPECT_EQ(count_set(f.fragSideChainLong) + count_set(f.fragSideChainShort), 36);
  EXPECT_EQ(count_set(net.fragActive), 1187);
  EXPECT_EQ(f.maxSideChainLength, 35);
  EXPECT_EQ(f.armCoreFragments.size(), 197u);
  EXPECT_EQ(f.armSideChainFragments.size(), 38u);
  for (const char* gas : {"H2", "H2S", "NH3"}) EXPECT_EQ(f.fragIndividual[species_index(gas)], 1) << gas;
  for (int i = 0; i < kMolecularCount; ++i)
    if (net.excluded[i]) {
      ASSERT_EQ(net.fragActive[i], 0) << speciesNameTable[i];
    }
}

TEST(SetupSelection, ExclusionRules) {
  // Rows 0 .. 8, species 0 is H2 (core 0); the others sit on cores 1 and 2.
  struct Case {
    double carbon, hydrogen, tb;
    int core;
    int excluded;
  };
  const Case cases[] = {
      {0, 2, 20, 0, 0},       // H2, in every list below and still kept
      {40, 82, 700, 1, 0},    // MaxCarbon 40 keeps 40 ...
      {41, 84, 700, 1, 1},    // ... and excludes 41
      {20, 6, 700, 1, 0},     // DBE 1 - (6 - 40) / 2 = 18
      {20, 2, 700, 1, 1},     // DBE 20
      {10, 22, 800, 1, 0},    // Tb 800 kept
      {10, 22, 800.5, 1, 1},  // Tb above 800
      {10, 22, 300, 2, 1},    // core 2 excluded
      {10, 22, 300, 7, 0},    // a core beyond the exclusion list
  };
  const int count = static_cast<int>(std::size(cases));
  SpeciesRows rows = blank_rows(count + 1);
  const SpeciesColumns& c = columns();
  for (int i = 0; i < count; ++i) {
    rows[i][c.CarbonNum] = cases[i].carbon;
    rows[i][c.HydrogenNum] = cases[i].hydrogen;
    rows[i][c.Tb] = cases[i].tb;
    rows[i][c.Core] = cases[i].core;
  }
  // The last row is excluded by name only.
  rows[count][c.Core] = 1;
  std::vector<int> spc(count + 1, 0);
  spc[0] = 1;
  spc[count] = 1;
  const int excludeCore[3] = {1, 0, 1};
  ExclusionLimits limits;
  limits.excludeSpc = spc.data();
  limits.excludeCore = excludeCore;
  limits.coreCount = 3;

  std::vector<int> excluded(count + 2, 7);  // entries it must not write stay 7
  mark_excluded(rows, c, count + 1, limits, 0, excluded.data());
  for (int i = 0; i < count; ++i) EXPECT_EQ(excluded[i] == 1, cases[i].excluded == 1) << "row " << i;
  for (int i = 0; i < count; ++i)
    if (!cases[i].excluded) {
      EXPECT_EQ(excluded[i], 7) << "row " << i;
    }
  EXPECT_EQ(excluded[count], 1);
  EXPECT_EQ(excluded[count + 1], 7);
}

namespace {

// One core whose species index equals its carbon number, 0 .. 40; the
// cells hold the carbon numbers present.  Returns the carried ones.
std::vector<int> lump_one_core(const std::vector<int>& present, const std::set<int>& excludedCarbon,
                               int minLumpCarbon = 19, int interval = 4, int slots = 41) {
  CoreCarbonTable table;
  table.coreCount = 1;
  table.maxCarbonSlots = slots;
  table.cells.assign(slots, -1);
  for (int n : present) table.cells[n] = n;
  std::vector<int> excluded(slots + 2, 0), active(slots + 2, 1);
  for (int n : excludedCarbon) excluded[n] = 1;
  select_lumped(table, excluded.data(), minLumpCarbon, interval, slots, slots + 2, active.data());
  std::vector<int> carried;
  for (int n = 0; n < slots; ++n) {
    if (excluded[n] && present.end() != std::find(present.begin(), present.end(), n)) {
      EXPECT_EQ(table.cells[n], -1) << "excluded cell " << n << " kept";
    }
    if (active[n] && table.cells[n] >= 0) carried.push_back(n);
  }
  EXPECT_EQ(active[slots], 0);  // the fragments
  EXPECT_EQ(active[slots + 1], 0);
  return carried;
}

std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int n = from; n <= to; ++n) v.push_back(n);
  return v;
}

std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(SetupSelection, LumpingKeepsLightEveryFourthAndTheEnds) {
  EXPECT_EQ(lump_one_core(range(1, 30), {}), join(range(1, 18), {22, 26, 30}));
  EXPECT_EQ(lump_one_core(range(1, 28), {}), join(range(1, 18), {22, 26, 28}));
  EXPECT_EQ(lump_one_core(join(range(1, 17), range(19, 30)), {}), join(range(1, 17), {19, 22, 26, 30}));
  // With 18 excluded its cell is cleared, so 19 is carried as well.
  EXPECT_EQ(lump_one_core(range(1, 30), {18, 29, 30}), join(range(1, 17), {19, 22, 26, 28}));
  EXPECT_EQ(lump_one_core(range(3, 12), {}), range(3, 12));
  EXPECT_EQ(lump_one_core(range(3, 25), {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                         23, 24, 25}),
            std::vector<int>{});
}

TEST(SetupSelection, LumpingOnNarrowTablesAndSettingsBelowOne) {
  // Every species at carbon number 0: nothing below the first knot to look at.
  EXPECT_EQ(lump_one_core({0}, {}, 19, 4, 1), std::vector<int>{0});
  EXPECT_EQ(lump_one_core({0, 1, 2}, {}, 19, 4, 3), (std::vector<int>{0, 1, 2}));
  // An interval of 0 is taken as 1: every carbon number is carried.
  EXPECT_EQ(lump_one_core(range(10, 30), {}, 19, 0), range(10, 30));
  EXPECT_EQ(lump_one_core(range(0, 9), {}, 0, 4), (std::vector<int>{0, 4, 8, 9}));

  CoreCarbonTable empty;  // no molecular species at all
  empty.coreCount = 2;
  std::vector<int> active(3, 1);
  select_lumped(empty, nullptr, 19, 4, 0, 3, active.data());
  EXPECT_EQ(active, (std::vector<int>{0, 0, 0}));
}

TEST(SetupSelection, FragmentRules) {
  // Molecules 0 .. 7, then the fragments 8 .. 14.
  enum { kCls, kCore, kC, kCoreC, kAro, kNaph, kDbe };
  const double species[][7] = {
      // class core C  coreC aro naph dbe
      {0, 0, 0, 0, 0, 0, 0},    // 0 H2: individual
      {0, 1, 14, 10, 4, 0, 8},  // 1 four aromatic rings, side chain 4: fragmented
      {0, 1, 10, 10, 4, 0, 8},  // 2 the bare core molecule: individual (short)
      {0, 2, 12, 12, 2, 2, 5},  // 3 core 2: rings, side chains all short -> its fragment unused
      {0, 3, 16, 13, 0, 0, 14}, // 4 DBE 14 reaches the limit: fragmented; core 3 ring-free
      {0, 3, 30, 13, 0, 0, 3},  // 5 excluded: no side chain of 17 counted
      {0, 1, 17, 10, 4, 0, 8},  // 6 side chain 7
      {0, 3, 13, 13, 0, 0, 1},  // 7 bare molecule of core 3
      {1, 1, 10, 10, 4, 0, 8},  // 8 bare core fragment of core 1, reaches a limit: marked
      {2, 1, 11, 10, 4, 0, 8},  // 9 other core fragment of core 1: used, never marked
      {1, 2, 12, 12, 2, 2, 5},  // 10 core 2's bare fragment: unused (emptied core)
      {1, 3, 13, 13, 0, 0, 1},  // 11 core 3's bare fragment: used, no limit, not marked
      {3, -1, 4, 0, 0, 0, 0},   // 12 SC_C4: used, long
      {3, -1, 0, 0, 0, 0, 0},   // 13 SC_C0: used (the bare molecules), short
      {3, -1, 17, 0, 0, 0, 0},  // 14 SC_C17: only an excluded molecule has it: unused
  };
  const int count = static_cast<int>(std::size(species));
  const int molecular = 8;
  const SpeciesColumns& c = columns();
  SpeciesRows rows = blank_rows(count);
  const int cols[] = {c.SPCAtt, c.Core, c.CarbonNum, c.CoreCarbonNum, c.AromRingNum, c.NaphRingNum, c.DBE};
  for (int i = 0; i < count; ++i)
    for (int a = 0; a < 7; ++a) rows[i][cols[a]] = species[i][a];
  std::vector<int> excluded(count, 0);
  excluded[5] = 1;
  std::vector<int> active(count, 1);

  const FragmentSelection f =
      select_fragments(rows, c, excluded.data(), molecular, count, 4, 31, FragmentLimits{}, 0, active.data());
  EXPECT_EQ(active, (std::vector<int>{1, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0}));
  EXPECT_EQ(f.fragIndividual, (std::vector<int>{1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f.fragIndividualShort, (std::vector<int>{1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f.fragCoreUsed, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0}));
  EXPECT_EQ(f.fragCoreMark, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f.fragSideChainUsed, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}));
  EXPECT_EQ(f.fragSideChainLong, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(f.fragSideChainShort, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(f.coreMaxSideChainLength, (std::vector<int>{0, 7, 0, 3}));
  EXPECT_EQ(f.maxSideChainLength, 7);
  EXPECT_EQ(f.armCoreFragments, (std::vector<int>{8, 9, 10, 11}));
  EXPECT_EQ(f.armSideChainFragments, (std::vector<int>{12, 13, 14}));

  // Limits that every molecule reaches, with no side chain short enough:
  // only H2 is still carried as itself (with no short side chain), every
  // other molecule goes to fragments.
  FragmentLimits all;
  all.minDbe = 0;
  all.minScLength = -1;
  std::vector<int> strict(count, 1);
  const FragmentSelection g =
      select_fragments(rows, c, excluded.data(), molecular, count, 4, 31, all, 0, strict.data());
  EXPECT_EQ(g.fragIndividual, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(g.fragIndividualShort, std::vector<int>(count, 0));
  EXPECT_EQ(std::vector<int>(strict.begin(), strict.begin() + molecular), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(SetupSelection, FragmentLengthsAndCoresOutsideTheirRanges) {
  // A molecule with a side chain beyond the length count and one on a core
  // beyond the core count: neither is counted, nothing is written outside.
  const SpeciesColumns& c = columns();
  SpeciesRows rows = blank_rows(4);
  rows[0][c.CarbonNum] = 50;  // side chain 50, maxCarbonSlots 10
  rows[0][c.Core] = 0;
  rows[1][c.CarbonNum] = 3;
  rows[1][c.Core] = 9;
  rows[2][c.SPCAtt] = 3;
  rows[2][c.CarbonNum] = 50;
  rows[3][c.SPCAtt] = 1;
  rows[3][c.Core] = 9;
  std::vector<int> excluded(4, 0), active(4, 1);
  const FragmentSelection f =
      select_fragments(rows, c, excluded.data(), 2, 4, 1, 10, FragmentLimits{}, -1, active.data());
  EXPECT_EQ(active, (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(f.coreMaxSideChainLength, std::vector<int>{50});
  EXPECT_EQ(f.maxSideChainLength, 50);
}
