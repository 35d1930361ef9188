// The built-in species property table, checked as a whole: the rules every
// row keeps, the rows and values the catalogue fixes, element balances of the
// reaction shapes, physical plausibility, and the species selections the
// reactor's network set-up derives from the table at its default settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "props/table_helpers.h"

using namespace props_test;

namespace {

// Checks the compiled-in array builtinSpeciesProps against rules that tie its columns and rows to
// each other and to the species names. The tests share no mutable state and may run in any order:
// catalogue() supplies the labels, split() and increments() turn a name into expected counts, and
// value() reads a cell by row or species name and by column. Rows come in blocks that the loops
// rely on: three gases, then lumps up to kMolecular, then core fragments, then side-chain
// fragments from row 2893. Balance tests go through expect_balanced(), and the last tests rebuild
// the reactor's selections from exclude() and compare their sizes.
const char* const kWholeColumns[] = {"MW",           "CarbonNum",     "HydrogenNum",   "SideChainNum",
                                     "AromRingNum",  "NaphRingNum",   "ThphRingNum",   "PyrrolicRingNum",
                                     "PyrridenicRingNum", "TotalSulfur", "TotalNitrogen", "TotalOxygen",
                                     "AromCarbonNum", "NaphCarbonNum", "ParCarbonNum",  "Naph6Ring",
                                     "Naph5Ring",    "HDBT",          "DBE",           "MolNum",
                                     "Core",         "CoreCarbonNum", "SPCAtt"};

// The later tests index the array and the catalogue with the same row and column numbers, so a
// length mismatch here makes their messages and lookups meaningless.
TEST(SpeciesPropertyTable, ShapeMatchesTheCatalogue) {
  EXPECT_EQ(catalogue().species.size(), static_cast<std::size_t>(kSpeciesRows));
  EXPECT_EQ(catalogue().attributes.size(), static_cast<std::size_t>(kAttributeColumns));
  EXPECT_EQ(catalogue().cores.size(), 181u);
}

TEST(SpeciesPropertyTable, EveryValueIsAShortFiniteDecimal) {
  for (int r = 0; r < kSpeciesRows; ++r) {
    for (int c = 0; c < kAttributeColumns; ++c) {
      const double x = builtinSpeciesProps[r][c];
      // Fatal, unlike the checks below it, because the round trip and the truncation test say
      // nothing useful about an infinity or a NaN.
      ASSERT_TRUE(std::isfinite(x)) << catalogue().species[r] << " " << catalogue().attributes[c];
      // Zero compares equal to negative zero, so the sign bit has to be asked for separately.
      EXPECT_FALSE(x == 0 && std::signbit(x)) << "negative zero at " << catalogue().species[r];
      char text[32];
      std::snprintf(text, sizeof text, "%.10g", x);
      EXPECT_TRUE(same_bits(std::strtod(text, nullptr), x))
          << catalogue().species[r] << " " << catalogue().attributes[c] << " = " << x
          << " is not the double of a decimal of ten significant digits";
    }
    // Counts and class codes are stored as doubles, and other code casts them to int or compares
    // them exactly. A fraction in one of these columns would be lost without notice in such a
    // cast.
    for (const char* name : kWholeColumns) {
      const double x = value(r, name);
      EXPECT_EQ(x, std::trunc(x)) << catalogue().species[r] << " " << name;
    }
  }
}

// The ten rows the catalogue gives in full, bit for bit.
TEST(SpeciesPropertyTable, TellingRowsAreExact) {
  struct Row {
    const char* name;
    // The position is part of the expectation: a row with the right values in the wrong place
    // fails too.
    int index;
    // Values stand in the column order of catalogue().attributes. A literal that is too short
    // still compiles, its tail filled with zeros, so a new column needs a new entry in the right
    // place of every row here.
    double v[kAttributeColumns];
  };
  static const Row rows[] = {
      {"H2", 0, {2.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 20.39, 0.3, 0.0,
                 0.0, 29.318, -0.0024, 4e-06, 0.0, 9.6127, -9.6127, 0.0, 0.0, 0.0, 0.0, 0.0, 25.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                 0.0, 0.0, 1.0, 0.0, 0.0, 0.0}},
      {"H2S", 1, {34.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 212.87, 0.3,
                  -20.6, -81.9284, 30.96, 0.0068, 1e-05, 0.0, 21.3637, -41.9637, 41.74, 0.04, 0.0, 0.0, 0.0,
                  -19.11828503, 1391.558754, 0.834812913, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 40.0, 0.0, 0.0}},
      {"NH3", 2, {17.0, 0.0, 3.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 239.73, 0.3,
                  -45.94, -103.38546, 25.763, 0.0327, 2e-06, 0.0, 9.6127, -55.5527, 14.3, 0.0, 0.0, 0.0, 0.0, 25.0, 0.0,
                  0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 50.0, 0.0, 0.0}},
      {"LE_C1", 3, {16.0, 1.0, 4.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 111.0, 0.3,
                    -74.87, -50.68, 13.918, 0.0751, -2e-05, 0.0, 11.877, -86.747, 1.67, 0.06, 0.0, 0.0, 0.0,
                    -18.92927668, 408.5831961, 1.316641542, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 28.0, 1.0, 0.0}},
      {"NP_C6", 11, {86.0, 6.0, 14.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 6.0, 0.0, 0.0, 341.88,
                     0.66356, -167.8, -2.007565, 36.316714, 0.422636, -0.00013, 0.0, 33.1841, -200.9841, 18.9, 0.0,
                     0.0, 0.0, 0.0, 21.53835455, -519.7567264, -4.897138461, 0.0, 26.0, 24.8, 42.0, 0.0, 1.0, 1.0, 5.0,
                     0.0}},
      {"A6_1_C6", 13, {78.0, 6.0, 6.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 6.0, 0.0, 0.0, 0.0, 0.0, 353.24,
                       0.883490625, 82.8, 129.710776, -10.2747, 0.349932, -0.000126, 0.0, 34.5151, 48.2849, 13.56, 0.0,
                       0.0, 0.0, 4.0, 8.31988169, 280.551637, -2.9249982, 0.0, 115.04, 119.7603917, 10.7, 0.0, 1.0, 3.0,
                       6.0, 0.0}},
      {"A6_1BN1_C5", 24, {79.0, 5.0, 5.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 5.0, 0.0, 0.0, 0.0, 0.0, 388.41,
                          0.98755, 144.369, 192.654742, -6.887858, 0.327204, -0.000124, 0.0, 41.0975, 103.2715, 12.14,
                          0.01, 0.0, 0.0, 4.0, -5.313367858, 1088.742713, -0.93689807, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0,
                          4.0, 5.0, 0.0}},
      {"A6_2Ph1HT1_C14", 345, {212.0, 14.0, 12.0, 2.0, 3.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 12.0, 0.0, 2.0, 0.0,
                               0.0, 660.3, 1.26190863, 150.831798, 277.773138, 21.322947, 0.753448, -0.000275, 0.0,
                               85.825, 65.006798, -29.98, 0.24, 0.0, 2.0, 9.0, -21.50603277, 4827.915659, 0.0344518,
                               1.0, 0.0, 0.0, 0.0, 8.46235e-06, 1.0, 24.0, 14.0, 0.0}},
      {"CR_A6_1_C6", 2716, {77.0, 6.0, 5.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 6.0, 0.0, 0.0, 0.0, 0.0,
                            353.24, 0.883490625, 82.8, 129.710776, -10.2747, 0.349932, -0.000126, 0.0, 34.5151,
                            48.2849, 13.56, 0.0, 0.0, 0.0, 4.0, 8.31988169, 280.551637, -2.9249982, 0.0, 115.04,
                            119.7603917, 10.7, 0.0, 1.0, 3.0, 6.0, 1.0}},
      {"SC_C1", 2894, {15.0, 1.0, 3.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 383.78,
                       0.870970425, -32.3, -7.110149, 3.852515, 0.065251, -1.9e-05, 0.0, 3.9957, -36.2957, -0.75, 0.0,
                       0.0, 0.0, 0.0, -18.92927668, 408.5831961, 1.316641542, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 3.0, 0.0,
                       3.0}},
  };
  for (const Row& row : rows) {
    // Fatal, since the comparison below reads the row by this index and would otherwise report a
    // difference in nearly every column.
    ASSERT_EQ(index_of(row.name), row.index);
    for (int c = 0; c < kAttributeColumns; ++c)
      EXPECT_TRUE(same_bits(builtinSpeciesProps[row.index][c], row.v[c]))
          << row.name << " " << catalogue().attributes[c] << ": " << builtinSpeciesProps[row.index][c] << " against "
          << row.v[c];
  }
}

// Carbon number, core and the ring and hetero-atom counts follow from the name.
TEST(SpeciesPropertyTable, NamesFixCarbonNumberCoreAndRings) {
  // Collects core indices that have at least one lump, so that the end of the test can show which
  // cores have none.
  std::set<int> coresWithLumps;
  for (int r = 0; r < kSpeciesRows; ++r) {
    const std::string& name = catalogue().species[r];
    const Name n = split(name);
    const std::string where = name;
    if (n.kind == Kind::SideChain) {
      EXPECT_EQ(value(r, "CarbonNum"), n.carbon) << where;
      // Side-chain fragments carry core 3, the index that benzene's row A6_1_C6 also has, but with
      // a core carbon number of 0 instead of 6.
      EXPECT_EQ(value(r, "Core"), 3) << where;
      EXPECT_EQ(value(r, "CoreCarbonNum"), 0) << where;
      for (const char* c : {"AromRingNum", "NaphRingNum", "ThphRingNum", "PyrrolicRingNum", "PyrridenicRingNum",
                            "TotalSulfur", "TotalNitrogen"})
        EXPECT_EQ(value(r, c), 0) << where << " " << c;
      continue;
    }
    // Guards the at() calls below, which would throw for a core name that is not in the catalogue.
    ASSERT_EQ(catalogue().coreIndex.count(n.core), 1u) << where;
    EXPECT_EQ(value(r, "Core"), catalogue().coreIndex.at(n.core)) << where;
    EXPECT_EQ(value(r, "CarbonNum"), n.carbon) << where;
    if (n.kind == Kind::Lump) coresWithLumps.insert(catalogue().coreIndex.at(n.core));
    const Increments inc = increments(n.core);
    // ET and HT both count as a thiophene ring here. They differ in the HDBT column, which has its
    // own test.
    EXPECT_EQ(value(r, "ThphRingNum"), inc.ET + inc.HT) << where;
    EXPECT_EQ(value(r, "PyrrolicRingNum"), inc.NN) << where;
    EXPECT_EQ(value(r, "PyrridenicRingNum"), inc.BN) << where;
    // The comparison adds 1 for NH3, whose nitrogen is not part of a ring increment. The sulfur
    // line treats HS and H2S in the same way.
    EXPECT_EQ(value(r, "TotalNitrogen"), inc.BN + inc.NN + inc.SN + (n.core == "NH3")) << where;
    EXPECT_EQ(value(r, "TotalSulfur"), inc.ET + inc.HT + inc.SS + (n.core == "HS" || n.core == "H2S")) << where;
    EXPECT_EQ(value(r, "NaphRingNum"), inc.N + inc.SN + inc.SS) << where;
    // BN is left out on purpose: it does not add a ring. A6_1BN1_C5 has one aromatic ring, from
    // its A6, and one pyridinic ring count for that same ring. For A6_2Ph1HT1_C14 the sum is 2 + 1
    // = 3.
    EXPECT_EQ(value(r, "AromRingNum"), inc.A6 + inc.A4 + inc.ET + inc.HT + inc.NN) << where;
    if (n.kind == Kind::Lump && acyclic_or_gas(n.core)) {
      // Saturated open chains hold 2n + 2 hydrogens: NP_C6 has 14 and LE_C1 has 4. Sulfur does not
      // change the count, so the rule needs no term for it.
      EXPECT_EQ(value(r, "HydrogenNum"), 2 * n.carbon + 2) << where;
      // The branched classes are recorded as having one or two side chains, while the other cores
      // that reach this branch have none.
      const int chains = n.core == "SBP" ? 1 : n.core == "MBP" ? 2 : 0;
      EXPECT_EQ(value(r, "SideChainNum"), chains) << where;
      EXPECT_EQ(value(r, "ParCarbonNum"), n.carbon) << where;
    }
  }
  EXPECT_EQ(value("H2", "Core"), 0);
  EXPECT_EQ(value("H2S", "Core"), 40);
  EXPECT_EQ(value("NH3", "Core"), 50);
  // Of the 181 catalogue cores, the seven named below have no lump, which leaves 174. Adding a
  // lump to one of them changes both this count and the list.
  EXPECT_EQ(coresWithLumps.size(), 174u);
  for (const char* unused : {"H2", "H2S", "NH3", "LEO", "SBO", "NO", "MBO"})
    EXPECT_EQ(coresWithLumps.count(catalogue().coreIndex.at(unused)), 0u) << unused;
}

// Recomputes the totals from their parts, using whole atomic weights of 12, 1, 32 and 14.
// A6_2Ph1HT1_C14 gives 12 * 14 + 12 + 32 = 212 for MW and 12 + 0 + 2 = 14 for its carbon types.
TEST(SpeciesPropertyTable, AtomAndCarbonCountsAddUp) {
  for (int r = 0; r < kSpeciesRows; ++r) {
    const std::string& name = catalogue().species[r];
    EXPECT_EQ(value(r, "MW"), 12 * value(r, "CarbonNum") + value(r, "HydrogenNum") + 32 * value(r, "TotalSulfur") +
                                  14 * value(r, "TotalNitrogen"))
        << name;
    EXPECT_EQ(value(r, "CarbonNum"), value(r, "AromCarbonNum") + value(r, "NaphCarbonNum") + value(r, "ParCarbonNum"))
        << name;
    EXPECT_EQ(value(r, "NaphRingNum"), value(r, "Naph6Ring") + value(r, "Naph5Ring")) << name;
    // The sums above would still hold if a negative part were offset by one that is too large, so
    // the sign is checked on its own.
    for (const char* c : {"AromCarbonNum", "NaphCarbonNum", "ParCarbonNum", "Naph6Ring", "Naph5Ring"})
      EXPECT_GE(value(r, c), 0) << name << " " << c;
    // These columns hold the same value in every row. gibbs() further down relies on Cp_d being 0,
    // as it integrates the heat capacity without a cubic term.
    EXPECT_EQ(value(r, "TotalOxygen"), 0) << name;
    EXPECT_EQ(value(r, "Cp_d"), 0) << name;
    EXPECT_EQ(value(r, "CpLiq_c"), 0) << name;
    EXPECT_EQ(value(r, "MolNum"), 1) << name;
  }
}

// For H2S, -20.6 less 21.3637 gives -41.9637. The tolerance is two units in the last place of the
// largest of the three magnitudes, so it scales with the row and leaves no room for a wrong
// decimal.
TEST(SpeciesPropertyTable, LiquidFormationEnthalpyIsGasLessVaporisation) {
  for (int r = 0; r < kSpeciesRows; ++r) {
    const double h = value(r, "Hform"), v = value(r, "HVap"), l = value(r, "HfLiq");
    // equal up to the rounding of the three stored decimals
    EXPECT_LE(std::fabs(l - (h - v)), 2 * ulp(std::max({std::fabs(h), std::fabs(v), std::fabs(l)})))
        << catalogue().species[r];
  }
}

TEST(SpeciesPropertyTable, DoubleBondEquivalent) {
  // Counts the rows that take the second branch, so that the exception cannot grow or vanish
  // unnoticed.
  int twoNitrogen = 0;
  for (int r = 0; r < kMolecular; ++r) {
    const double c = value(r, "CarbonNum"), h = value(r, "HydrogenNum"), n = value(r, "TotalNitrogen");
    // Pyridine, C5H5N, gives 5 - 2.5 + 0.5 + 1 = 4. Halves are exact in binary, so the comparison
    // below can be exact.
    const double dbe = c - h / 2 + n / 2 + 1;
    if (n <= 1) {
      EXPECT_EQ(value(r, "DBE"), dbe) << catalogue().species[r];
    } else {
      ++twoNitrogen;
      // With two nitrogens the table stores one less than the formula, which cancels the nitrogen
      // term. C18H10N2 gives 18 - 5 + 1 + 1 = 15, and the column holds 14.
      EXPECT_EQ(value(r, "DBE"), dbe - 1) << catalogue().species[r];
    }
  }
  EXPECT_EQ(twoNitrogen, 18);
  // Only side-chain fragments are checked in this block. Core fragments keep the DBE of their
  // parent lump although they have one hydrogen less, so the formula would not fit them.
  for (int r = kMolecular; r < kSpeciesRows; ++r)
    if (split(catalogue().species[r]).kind == Kind::SideChain) {
      EXPECT_EQ(value(r, "DBE"), 0);
    }
  // the lump the catalogue names: 18 carbons, 10 hydrogens, 2 nitrogens, DBE 14
  EXPECT_EQ(value("A6_2A4_2N1Ph2BN2_C18", "CarbonNum"), 18);
  EXPECT_EQ(value("A6_2A4_2N1Ph2BN2_C18", "HydrogenNum"), 10);
  EXPECT_EQ(value("A6_2A4_2N1Ph2BN2_C18", "TotalNitrogen"), 2);
  EXPECT_EQ(value("A6_2A4_2N1Ph2BN2_C18", "DBE"), 14);
}

// Ties SPCAtt to the row blocks: 0 for molecules, 1 for a core fragment at its core's carbon
// number, 2 for a heavier one and 3 for side chains. CoreCarbonNum is derived independently, as
// the smallest carbon number among the core's lumps.
TEST(SpeciesPropertyTable, SpeciesClassesAndCoreCarbonNumbers) {
  std::map<int, double> lightest;  // core -> smallest CarbonNum of its lumps
  // Starts past H2, H2S and NH3, which have no carbon and no lumps.
  for (int r = 3; r < kMolecular; ++r) {
    const int core = static_cast<int>(value(r, "Core"));
    const double c = value(r, "CarbonNum");
    if (!lightest.count(core) || c < lightest[core]) lightest[core] = c;
  }
  int bare = 0, heavier = 0;
  for (int r = 0; r < kSpeciesRows; ++r) {
    const std::string& name = catalogue().species[r];
    const Kind kind = split(name).kind;
    const double cls = value(r, "SPCAtt");
    if (r < kMolecular) {
      EXPECT_EQ(cls, 0) << name;
    } else if (kind == Kind::CoreFragment) {
      ASSERT_LT(r, 2893) << name;
      // CR_LE_C4 has four carbons where the LE core starts at one, so it is class 2.
      // CR_A6_1A4_1BN1_C9 sits at its core's carbon number and is class 1.
      const bool atCore = value(r, "CarbonNum") == value(r, "CoreCarbonNum");
      EXPECT_EQ(cls, atCore ? 1 : 2) << name;
      EXPECT_GE(value(r, "CarbonNum"), value(r, "CoreCarbonNum")) << name;
      (atCore ? bare : heavier)++;
    } else {
      EXPECT_GE(r, 2893) << name;
      EXPECT_EQ(cls, 3) << name;
    }
    // Core fragments are included, so they must carry the core carbon number found from the lumps,
    // not one derived from the fragments themselves.
    if (r >= 3 && kind != Kind::SideChain) {
      EXPECT_EQ(value(r, "CoreCarbonNum"), lightest.at(static_cast<int>(value(r, "Core")))) << name;
    }
  }
  // Together with the 28 heavier ones this makes the 197 core fragments that the parent-copy test
  // counts.
  EXPECT_EQ(bare, 169);
  EXPECT_EQ(heavier, 28);
  EXPECT_EQ(value("CR_LE_C4", "SPCAtt"), 2);
  EXPECT_EQ(value("CR_A6_1A4_1BN1_C9", "SPCAtt"), 1);
  EXPECT_EQ(value("CR_A6_1A4_1BN1_C13", "SPCAtt"), 2);
}

// Over the lumps of one core the carbon types, saturated-ring sizes and DBE
// are those of the core, but for five named lumps.
TEST(SpeciesPropertyTable, RingStructureIsConstantOverACoreButFiveLumps) {
  const char* const columns[] = {"AromCarbonNum", "NaphCarbonNum", "Naph6Ring", "Naph5Ring", "DBE"};
  std::map<int, int> bareRow;  // core -> row of its lightest lump
  for (int r = 3; r < kMolecular; ++r) {
    const int core = static_cast<int>(value(r, "Core"));
    // The strict comparison keeps the earlier row if two lumps share the lowest carbon number,
    // which makes the reference row unambiguous.
    if (!bareRow.count(core) || value(r, "CarbonNum") < value(bareRow[core], "CarbonNum")) bareRow[core] = r;
  }
  // Differences are gathered as species and column pairs instead of failing at once. Comparing
  // whole sets then catches both a new deviation and a listed one that has disappeared.
  std::set<std::pair<std::string, std::string>> differing;
  for (int r = 3; r < kMolecular; ++r) {
    const int b = bareRow.at(static_cast<int>(value(r, "Core")));
    for (const char* c : columns)
      if (value(r, c) != value(b, c)) differing.insert({catalogue().species[r], c});
  }
  std::set<std::pair<std::string, std::string>> expected;
  for (const char* name : {"N1SN1_C12", "N1SN1_C40", "N1SN1_C41", "A6_1N2Ph1_C42"})
    for (const char* c : {"NaphCarbonNum", "Naph6Ring", "Naph5Ring"}) expected.insert({name, c});
  expected.insert({"A6_3A4_1N1Ph3ET1_C28", "AromCarbonNum"});
  expected.insert({"A6_3A4_1N1Ph3ET1_C28", "DBE"});
  EXPECT_EQ(differing, expected);
  // The C28 lump has two aromatic carbons and one double bond equivalent more than the core's
  // lightest lump. The condensation balances below depend on this difference.
  EXPECT_EQ(value("A6_3A4_1N1Ph3ET1_C28", "AromCarbonNum"), 24);
  EXPECT_EQ(value("A6_3A4_1N1Ph3ET1_C24", "AromCarbonNum"), 22);
  EXPECT_EQ(value("A6_3A4_1N1Ph3ET1_C28", "DBE"), 18);
  EXPECT_EQ(value("A6_3A4_1N1Ph3ET1_C24", "DBE"), 17);
}

// CR_A6_1_C6 shows the rule: 77 and 5 for MW and hydrogen against 78 and 6 for A6_1_C6, with the
// remaining columns identical except for SPCAtt. A change to a parent lump must therefore be
// repeated in its fragment's row.
TEST(SpeciesPropertyTable, CoreFragmentsCopyTheirParentWithOneHydrogenLess) {
  const int h = col("HydrogenNum"), mw = col("MW"), cls = col("SPCAtt");
  int fragments = 0;
  for (int r = kMolecular; r < kSpeciesRows; ++r) {
    const std::string& name = catalogue().species[r];
    if (split(name).kind != Kind::CoreFragment) continue;
    ++fragments;
    // Dropping the three characters of "CR_" leaves the name of the parent lump. The bounds below
    // reject a missing name as well as a gas or another fragment.
    const int p = index_of(name.substr(3));
    ASSERT_GE(p, 3) << name;
    ASSERT_LT(p, kMolecular) << name;
    for (int c = 0; c < kAttributeColumns; ++c) {
      if (c == h || c == mw) {
        EXPECT_EQ(builtinSpeciesProps[r][c], builtinSpeciesProps[p][c] - 1) << name;
      } else if (c != cls) {
        EXPECT_TRUE(same_bits(builtinSpeciesProps[r][c], builtinSpeciesProps[p][c]))
            << name << " " << catalogue().attributes[c];
      }
    }
  }
  EXPECT_EQ(fragments, 197);
}

// A side-chain fragment of n carbons is the alkylbenzene of n side-chain
// carbons less benzene, plus the hydrogen atom that ends the chain.
TEST(SpeciesPropertyTable, SideChainFragmentsAreAlkylbenzeneLessBenzene) {
  // Benzene is the reference that gets subtracted. At n = 0 the alkylbenzene is benzene itself,
  // which is why the differences must then be exactly zero and not merely close.
  const int b = index_of("A6_1_C6");
  // Only columns that follow the difference rule belong here. Hydrogen and MW need the extra atom,
  // boiling point and density are copied, and viscosity and the octane and cetane numbers come
  // from a light paraffin.
  const char* const differences[] = {"CarbonNum", "SideChainNum", "AromRingNum", "NaphRingNum", "ThphRingNum",
                                     "PyrrolicRingNum", "PyrridenicRingNum", "TotalSulfur", "TotalNitrogen",
                                     "TotalOxygen", "AromCarbonNum", "NaphCarbonNum", "ParCarbonNum", "Naph6Ring",
                                     "Naph5Ring", "Hform", "Gform", "Cp_a", "Cp_b", "Cp_c", "Cp_d", "HVap", "HfLiq",
                                     "CpLiq_a", "CpLiq_b", "CpLiq_c", "HDBT", "DBE", "CCR", "CoreCarbonNum"};
  for (int n = 0; n <= 37; ++n) {
    const std::string name = "SC_C" + std::to_string(n);
    const int s = index_of(name);
    ASSERT_GE(s, 2893) << name;
    const int p = index_of(lump_name("A6_1", 6 + n));
    ASSERT_GE(p, 0) << name;
    for (const char* c : differences) {
      const double expected = value(p, c) - value(b, c);
      // The stored value is a rounded decimal, so it can differ slightly from a subtraction of two
      // doubles. The error scales with the larger operand, not with the possibly tiny difference.
      EXPECT_LE(std::fabs(value(s, c) - expected), 2 * ulp(std::max(std::fabs(value(p, c)), std::fabs(value(b, c)))))
          << name << " " << c;
      if (n == 0) {
        EXPECT_EQ(value(s, c), 0) << name << " " << c;
      }
    }
    EXPECT_EQ(value(s, "HydrogenNum"), value(p, "HydrogenNum") - value(b, "HydrogenNum") + 1) << name;
    EXPECT_EQ(value(s, "MW"), value(p, "MW") - value(b, "MW") + 1) << name;
    // The closed forms cross-check the two lines above without using any other row: SC_C1 has 3
    // hydrogens and a weight of 15.
    EXPECT_EQ(value(s, "HydrogenNum"), 2 * n + 1) << name;
    EXPECT_EQ(value(s, "MW"), 14 * n + 1) << name;
    // A difference of two boiling points or densities has no meaning, so the fragment takes both
    // from the alkylbenzene unchanged.
    EXPECT_TRUE(same_bits(value(s, "Tb"), value(p, "Tb"))) << name;
    EXPECT_TRUE(same_bits(value(s, "Density"), value(p, "Density"))) << name;
    const char* const light[] = {"VisA", "VisB", "VisC", "VisD", "MON", "RON", "CetaneNO"};
    if (n == 0) {
      // There is no paraffin with zero carbons to copy from, so SC_C0 gets the constant-viscosity
      // mark: 25 in VisA and zero in the other three coefficients.
      EXPECT_EQ(value(s, "VisA"), 25) << name;
      for (const char* c : light)
        if (std::string(c) != "VisA") {
          EXPECT_EQ(value(s, c), 0) << name << " " << c;
        }
    } else {
      // Up to four carbons the paraffin is listed under LE, above that under NP. SC_C1 thus has
      // the viscosity coefficients of LE_C1.
      const int q = index_of(lump_name(n <= 4 ? "LE" : "NP", n));
      for (const char* c : light) EXPECT_TRUE(same_bits(value(s, c), value(q, c))) << name << " " << c;
    }
    EXPECT_EQ(value(s, "MolNum"), 1);
    EXPECT_EQ(value(s, "Core"), 3);
    EXPECT_EQ(value(s, "SPCAtt"), 3);
  }
}

// The name decides whether HDBT is set, but not its value: A6_2Ph1HT1_C14 carries 2 although its
// name ends in HT1. Lumps and fragments are counted apart so that neither group can lose rows
// behind the other.
TEST(SpeciesPropertyTable, HindredThiophenesCarryHDBT) {
  int lumps = 0, fragments = 0;
  for (int r = 0; r < kSpeciesRows; ++r) {
    const Name n = split(catalogue().species[r]);
    const bool hindered = n.core.find("HT") != std::string::npos;
    const double hdbt = value(r, "HDBT");
    if (!hindered) {
      EXPECT_EQ(hdbt, 0) << catalogue().species[r];
      continue;
    }
    EXPECT_TRUE(hdbt == 1 || hdbt == 2) << catalogue().species[r];
    (n.kind == Kind::Lump ? lumps : fragments)++;
  }
  EXPECT_EQ(lumps, 478);
  EXPECT_EQ(fragments, 23);
}

TEST(SpeciesPropertyTable, BoilingPointsRiseAlongTheList) {
  // Begins at 4 so that the first comparison is between two lumps. Equal temperatures are allowed,
  // and the fragment rows after kMolecular are outside this ordering.
  for (int r = 4; r < kMolecular; ++r)
    EXPECT_GE(value(r, "Tb"), value(r - 1, "Tb")) << catalogue().species[r - 1] << " " << catalogue().species[r];
  // with the default limit of 800 K the last lump kept is list index 1219
  EXPECT_LE(value(1219, "Tb"), 800.0);
  // Since the list is sorted, these two rows are enough to place the cut: every lump after 1220 is
  // above the limit as well. Inserting a lump before this point moves both indices.
  EXPECT_GT(value(1220, "Tb"), 800.0);
}

// "VisB" 0 marks the rows whose viscosity is the constant exp(25).
TEST(SpeciesPropertyTable, ConstantViscosityRows) {
  int lumps = 0, fragments = 0;
  std::vector<std::string> others;
  for (int r = 0; r < kSpeciesRows; ++r) {
    const bool constant = value(r, "VisA") == 25 && value(r, "VisC") == 0 && value(r, "VisD") == 0;
    // Checks both directions: a zero VisB requires the other three coefficients of the constant
    // form, and that form requires a zero VisB. This lets later code test VisB alone.
    EXPECT_EQ(value(r, "VisB") == 0, constant) << catalogue().species[r];
    if (value(r, "VisB") != 0) continue;
    const Name n = split(catalogue().species[r]);
    if (n.kind == Kind::Lump) {
      ++lumps;
      // Among lumps the constant form is limited to heavy species, so a lighter one showing up
      // here points to missing coefficients.
      EXPECT_GE(n.carbon, 33) << catalogue().species[r];
    } else if (n.kind == Kind::CoreFragment) {
      ++fragments;
    } else {
      others.push_back(catalogue().species[r]);
    }
  }
  EXPECT_EQ(lumps, 83);
  EXPECT_EQ(fragments, 9);
  // The expected names are in table order, because the loop collects them row by row.
  EXPECT_EQ(others, (std::vector<std::string>{"H2", "NH3", "SC_C0"}));
}

int nonzero(const char* column) {
  int n = 0;
  // The comparison contributes 1 or 0, so negative values count too, which matters for octane and
  // cetane numbers.
  for (int r = 0; r < kSpeciesRows; ++r) n += value(r, column) != 0;
  return n;
}

// Pins figures that no structural rule can derive, so a lost or shifted block of data still shows
// up. The exact comparisons work because literal and table entry are doubles of the same decimal.
TEST(SpeciesPropertyTable, NamedValuesAndCounts) {
  EXPECT_EQ(nonzero("MON"), 84);
  EXPECT_EQ(nonzero("RON"), 84);
  EXPECT_EQ(nonzero("CetaneNO"), 617);
  EXPECT_EQ(nonzero("CCR"), 1676);
  for (int r = 0; r < kSpeciesRows; ++r) {
    const Name n = split(catalogue().species[r]);
    const bool paraffin = n.core == "NP" || n.core == "SBP" || n.core == "MBP" || n.core == "LE";
    if (paraffin || n.kind == Kind::SideChain) {
      EXPECT_EQ(value(r, "CCR"), 0) << catalogue().species[r];
    }
  }

  std::vector<std::string> gasLike;  // the rows of specific gravity 0.3
  for (int r = 0; r < kSpeciesRows; ++r)
    if (value(r, "Density") == 0.3) gasLike.push_back(catalogue().species[r]);
  EXPECT_EQ(gasLike, (std::vector<std::string>{"H2", "H2S", "NH3", "LE_C1", "LE_C2"}));
  EXPECT_EQ(value("NP_C6", "Density"), 0.66356);
  EXPECT_EQ(value("A6_1_C6", "Density"), 0.883490625);

  // the lowest cetane number, on one lump and its core fragment
  std::vector<std::string> lowest;
  // The infinities make the first row replace both start values. A start of 0 would hide a column
  // whose largest value is negative.
  double cetaneMin = INFINITY, ronMax = -INFINITY;
  for (int r = 0; r < kSpeciesRows; ++r) {
    cetaneMin = std::min(cetaneMin, value(r, "CetaneNO"));
    ronMax = std::max(ronMax, value(r, "RON"));
  }
  // Comparing with == is sound here because cetaneMin is a copy of one of these very values.
  for (int r = 0; r < kSpeciesRows; ++r)
    if (value(r, "CetaneNO") == cetaneMin) lowest.push_back(catalogue().species[r]);
  EXPECT_EQ(cetaneMin, -16382.3009);
  EXPECT_EQ(lowest, (std::vector<std::string>{"A6_1N2Ph1_C13", "CR_A6_1N2Ph1_C13"}));
  EXPECT_EQ(ronMax, 389.1146372);
  EXPECT_EQ(value("SBP_C12", "RON"), 389.1146372);

  // SC_C0 stands for a bare hydrogen atom: one hydrogen, weight 1, no carbon and no formation
  // enthalpy. It takes the place of a chain of length zero.
  EXPECT_EQ(value("SC_C0", "MW"), 1);
  EXPECT_EQ(value("SC_C0", "HydrogenNum"), 1);
  EXPECT_EQ(value("SC_C0", "CarbonNum"), 0);
  EXPECT_EQ(value("SC_C0", "Hform"), 0);
  EXPECT_EQ(value("SC_C0", "HVap"), 0);
  EXPECT_EQ(value("H2", "Hform"), 0);
  EXPECT_EQ(value("H2", "Gform"), 0);
  // reference rows of the thermochemistry
  EXPECT_EQ(value("LE_C2", "Hform"), -85.8);
  EXPECT_EQ(value("LE_C2", "Gform"), -34.628351);
  EXPECT_EQ(value("LE_C2", "Cp_a"), 4.379014);
  EXPECT_EQ(value("LE_C2", "Cp_b"), 0.16788);
  EXPECT_EQ(value("LE_C2", "Cp_c"), -5e-05);
}

// Every column stays within the range the catalogue states for it.
TEST(SpeciesPropertyTable, EveryColumnWithinItsRange) {
  struct Range {
    const char* column;
    double lo, hi;
  };
  // Both bounds are inclusive and are meant to be reached. Data that extends a column needs its
  // range widened here.
  static const Range ranges[] = {
      {"MW", 1, 1262},          {"CarbonNum", 0, 90},          {"HydrogenNum", 1, 150},
      {"SideChainNum", 0, 7},   {"AromRingNum", 0, 10},        {"NaphRingNum", 0, 4},
      {"ThphRingNum", 0, 2},    {"PyrrolicRingNum", 0, 2},     {"PyrridenicRingNum", 0, 2},
      {"TotalSulfur", 0, 2},    {"TotalNitrogen", 0, 2},       {"TotalOxygen", 0, 0},
      {"AromCarbonNum", 0, 44}, {"NaphCarbonNum", 0, 18},      {"ParCarbonNum", 0, 68},
      {"Naph6Ring", 0, 4},      {"Naph5Ring", 0, 1},           {"Tb", 20.39, 1105.223611},
      {"Density", 0.3, 1.56082}, {"Hform", -1194.42, 666.8484}, {"Gform", -103.38546, 1273.226186},
      {"Cp_a", -43.864703, 529.293559}, {"Cp_b", -0.0024, 5.408337}, {"Cp_c", -0.001802, 1e-05},
      {"Cp_d", 0, 0},           {"HVap", 0, 454.8465},         {"HfLiq", -1559.214, 489.0877},
      {"CpLiq_a", -92.71, 190.46}, {"CpLiq_b", -3.99, 0.83},  {"CpLiq_c", 0, 0},
      {"HDBT", 0, 2},           {"DBE", 0, 32},                {"VisA", -282.1094102, 25},
      {"VisB", -519.7567264, 22177.28754}, {"VisC", -7.2743946, 38.92697045}, {"VisD", 0, 7},
      {"MON", -195.4600339, 115.04}, {"RON", -147.8364273, 389.1146372}, {"CetaneNO", -16382.3009, 134.4941022},
      {"CCR", 0, 31.00777409},  {"MolNum", 1, 1},              {"Core", 0, 180},
      {"CoreCarbonNum", 0, 45}, {"SPCAtt", 0, 3}};
  // A column added to the table without a range fails here instead of going unchecked.
  ASSERT_EQ(sizeof ranges / sizeof ranges[0], static_cast<std::size_t>(kAttributeColumns));
  for (const Range& range : ranges)
    for (int r = 0; r < kSpeciesRows; ++r) {
      EXPECT_GE(value(r, range.column), range.lo) << catalogue().species[r] << " " << range.column;
      EXPECT_LE(value(r, range.column), range.hi) << catalogue().species[r] << " " << range.column;
    }
}

// --- element balances of the reaction shapes --------------------------------

struct Term {
  // Positive on both sides. The sign comes from the side of the reaction that the term is listed
  // on.
  double coef;
  std::string species;
};

// C, H, S and N of both sides; returns products less reactants of hydrogen.
double expect_balanced(const std::vector<Term>& reactants, const std::vector<Term>& products, bool checkHydrogen = true) {
  double d[4] = {0, 0, 0, 0};
  const char* const elements[] = {"CarbonNum", "HydrogenNum", "TotalSulfur", "TotalNitrogen"};
  std::string text;
  for (const auto* side : {&reactants, &products}) {
    // Comparing addresses tells the sides apart: reactants count negative and products positive,
    // so a balanced element sums to zero.
    const double sign = side == &reactants ? -1 : 1;
    for (const Term& t : *side) {
      const int r = index_of(t.species);
      if (r < 0) {
        ADD_FAILURE() << "no species " << t.species;
        // Records a failure and stops, as a negative row must not reach value(). The caller
        // carries on with its next reaction.
        return 0;
      }
      // Coefficients and atom counts are small whole numbers, which doubles add exactly, so the
      // sums can be compared with zero without a tolerance.
      for (int e = 0; e < 4; ++e) d[e] += sign * t.coef * value(r, elements[e]);
      text += (text.empty() ? "" : " ") + std::to_string(static_cast<int>(t.coef)) + " " + t.species;
    }
    if (side == &reactants) text += " ->";
  }
  EXPECT_EQ(d[0], 0) << text;
  // Switched off for reactions known to leave hydrogen over. Their callers check the returned
  // surplus instead, while carbon, sulfur and nitrogen must still match.
  if (checkHydrogen) {
    EXPECT_EQ(d[1], 0) << text;
  }
  EXPECT_EQ(d[2], 0) << text;
  EXPECT_EQ(d[3], 0) << text;
  return d[1];
}

bool exists(const std::string& name) { return index_of(name) >= 0; }

// The lumps and, where both exist, the core fragments of a core pair at
// equal carbon numbers, as k H2 + X -> Y (plus an extra product).
int balance_pair(const std::string& x, const std::string& y, int k, const std::string& extra = "") {
  int rows = 0;
  // 90 is the largest carbon number in the table. Carbon numbers found on one side only are
  // skipped, so the two cores may cover different ranges.
  for (int n = 1; n <= 90; ++n)
    for (const char* prefix : {"", "CR_"}) {
      const std::string a = prefix + lump_name(x, n), b = prefix + lump_name(y, n);
      if (!exists(a) || !exists(b)) continue;
      std::vector<Term> products{{1, b}};
      if (!extra.empty()) products.push_back({1, extra});
      std::vector<Term> reactants{{1, a}};
      // With k = 0, as for isomerisation, no hydrogen term is added at all.
      if (k) reactants.insert(reactants.begin(), Term{static_cast<double>(k), "H2"});
      expect_balanced(reactants, products);
      ++rows;
    }
  // Callers check this count because a misspelt core name would match nothing and so pass without
  // testing anything.
  return rows;
}

// Picks out cores built like the products of the condensation list, for example A6_2A4_2N1Ph2. The
// ring opening and cracking rules below do not apply to them.
bool condensation_product(const Increments& inc) { return inc.N == 1 && inc.Ph >= 2; }

// Applies each reaction family of the network to every carbon number for which the species exist.
// Rule-based families derive the product core by changing increments, while irregular ones are
// listed as pairs with their hydrogen demand.
TEST(SpeciesPropertyTable, ReactionShapesBalanceTheElements) {
  std::set<std::string> cores;
  for (int r = 3; r < kMolecular; ++r) cores.insert(split(catalogue().species[r]).core);

  // Ring saturation by rule: a benzene ring (3 H2) or a fused aromatic ring
  // (2 H2) becomes a saturated ring.
  int saturations = 0;
  for (const std::string& core : cores) {
    const Increments inc = increments(core);
    if (inc.A6) {
      // Works on a copy, because the second branch must start from the original core again.
      // A6_2Ph1 becomes A6_1N1Ph1 here, and A6_1A4_1 becomes A6_1N1 in the other branch.
      Increments y = inc;
      --y.A6;
      ++y.N;
      // The rule can produce combinations that no lump has, and these are skipped. The total is
      // checked after the loop so that skipping cannot empty the test.
      if (cores.count(core_of(y))) saturations += balance_pair(core, core_of(y), 3);
    }
    if (inc.A4) {
      Increments y = inc;
      --y.A4;
      ++y.N;
      if (cores.count(core_of(y))) saturations += balance_pair(core, core_of(y), 2);
    }
  }
  EXPECT_GT(saturations, 700);
  // The listed saturation pairs of the hetero-ring families.
  const struct {
    const char *x, *y;
    // Number of H2 molecules consumed. It depends on the pair, so it is written out instead of
    // derived.
    int k;
  } listed[] = {{"A6_1N1Ph1SS1", "N2Ph1SS1", 3},         {"A6_1SS1", "N1SS1", 3},
                {"A6_2A4_1Ph1ET1", "A6_1A4_1N1Ph1SS1", 3}, {"A6_2A4_1Ph1HT1", "A6_1A4_1N1Ph1SS1", 3},
                {"A6_2N1Ph1ET1", "A6_1N2Ph1SS1", 3},     {"A6_2N1Ph1HT1", "A6_1N2Ph1SS1", 3},
                {"A6_2Ph1ET1", "A6_1N1Ph1SS1", 3},       {"A6_2Ph1HT1", "A6_1N1Ph1SS1", 3},
                {"A6_1BN1", "SN1", 3},                   {"A6_2A4_1Ph1NN1", "A6_1A4_1N1Ph1SN1", 3},
                {"A6_2N1Ph1NN1", "A6_1N2Ph1SN1", 3},     {"A6_2Ph1NN1", "A6_1N1Ph1SN1", 3},
                {"ET1", "SS1", 2},                       {"A6_1A4_1BN1", "A6_1SN1", 2},
                {"A6_1A4_1N1BN1", "A6_1N1SN1", 2},       {"A6_1A4_2BN1", "A6_1A4_1SN1", 2},
                {"A6_1A4_2N1BN1", "A6_1A4_1N1SN1", 2},   {"A6_1A4_3BN1", "A6_1A4_2SN1", 2},
                {"NN1", "SN1", 2},                       {"A6_1ET1", "A6_1SS1", 1},
                {"A6_1NN1", "A6_1SN1", 1}};
  for (const auto& p : listed) EXPECT_GT(balance_pair(p.x, p.y, p.k), 0) << p.x;

  // Ring opening: a core with a benzene and a saturated ring loses the latter.
  for (const std::string& core : cores) {
    const Increments inc = increments(core);
    // The saturated ring is opened only where a benzene ring is present too, and condensation
    // products are left out.
    if (!inc.A6 || !inc.N || condensation_product(inc)) continue;
    Increments y = inc;
    // No other count goes up, because the ring's carbons become side chain. Carbon number stays
    // the same and one H2 is taken up, as from A6_1N1 to A6_1.
    --y.N;
    if (cores.count(core_of(y))) balance_pair(core, core_of(y), 1);
  }
  // Isomerisation.
  EXPECT_GT(balance_pair("NP", "SBP", 0), 0);
  // Both branched classes keep the 2n + 2 hydrogens of the straight chain, so these steps need no
  // hydrogen.
  EXPECT_GT(balance_pair("SBP", "MBP", 0), 0);
  // Sulfur removal.
  const struct {
    const char *x, *y;
    int k;
  } sulfur[] = {{"HS", "NP", 1},
                {"ET1", "SBP", 4},
                {"A6_1ET1", "A6_1", 3},
                {"A6_2A4_1Ph1ET1", "A6_2A4_1Ph1", 2},
                {"A6_2A4_1Ph1HT1", "A6_2A4_1Ph1", 2},
                {"A6_2N1Ph1ET1", "A6_2N1Ph1", 2},
                {"A6_2N1Ph1HT1", "A6_2N1Ph1", 2},
                {"A6_2Ph1ET1", "A6_2Ph1", 2},
                {"A6_2Ph1HT1", "A6_2Ph1", 2},
                {"A6_1A4_1N1Ph1SS1", "A6_1A4_1N1Ph1", 2},
                {"A6_1N1Ph1SS1", "A6_1N1Ph1", 2},
                {"A6_1N2Ph1SS1", "A6_1N2Ph1", 2},
                {"A6_1SS1", "A6_1", 2},
                {"N1SS1", "N1", 2},
                {"SS1", "SBP", 2}};
  for (const auto& p : sulfur) EXPECT_GT(balance_pair(p.x, p.y, p.k, "H2S"), 0) << p.x;
  // At four carbons the straight-chain product is listed under LE, not NP, so the pairs above
  // cannot reach these reactions and they are written out.
  expect_balanced({{1, "H2"}, {1, "HS_C4"}}, {{1, "LE_C4"}, {1, "H2S"}});
  expect_balanced({{4, "H2"}, {1, "ET1_C4"}}, {{1, "H2S"}, {1, "LE_C4"}});
  expect_balanced({{4, "H2"}, {1, "CR_ET1_C4"}}, {{1, "H2S"}, {1, "CR_LE_C4"}});
  // Nitrogen removal.
  for (const char* x : {"A6_1A4_1N1Ph1SN1", "A6_1A4_1N1SN1", "A6_1A4_1SN1", "A6_1A4_2SN1", "A6_1N1Ph1SN1",
                        "A6_1N1SN1", "A6_1N2Ph1SN1", "A6_1SN1", "N1SN1", "N2SN1"}) {
    // Cutting the three characters "SN1" out of the name gives the core that remains, so A6_1N1SN1
    // becomes A6_1N1. For SN1 itself nothing would be left, which is why its two paraffin products
    // are handled after the loop.
    std::string y = x;
    y.erase(y.find("SN1"), 3);
    EXPECT_GT(balance_pair(x, y, 2, "NH3"), 0) << x;
  }
  EXPECT_GT(balance_pair("SN1", "SBP", 2, "NH3"), 0);
  EXPECT_GT(balance_pair("SN1", "NP", 2, "NH3"), 0);

  // Cracking of the paraffins and dealkylation: a species of carbon number n
  // gives one of its own core (or class) with m carbons and a light species
  // of n - m.
  auto light = [](int k) { return lump_name(k <= 4 ? "LE" : "NP", k); };
  for (int r = 3; r < kSpeciesRows; ++r) {
    const std::string& x = catalogue().species[r];
    const Name n = split(x);
    // Skips lumps of condensation cores. Fragments and side chains go on to the carbon number
    // loop.
    if (n.kind == Kind::Lump && condensation_product(increments(n.core))) continue;
    // The light product has at least three carbons. Starting at m = 0 matters for side chains,
    // which can shrink to SC_C0: SC_C3 has 7 hydrogens, and 7 + 2 equals 1 for SC_C0 plus 8 for
    // LE_C3.
    for (int m = 0; m + 3 <= n.carbon; ++m) {
      const std::string residue = n.kind == Kind::SideChain      ? "SC_C" + std::to_string(m)
                                  : n.kind == Kind::CoreFragment ? "CR_" + lump_name(n.core, m)
                                                                 : lump_name(n.core, m);
      // A residue below the core's smallest carbon number is not in the table, so the existence
      // test also sets the lower limit of each split.
      if (!exists(residue) || !exists(light(n.carbon - m))) continue;
      expect_balanced({{1, "H2"}, {1, x}}, {{1, residue}, {1, light(n.carbon - m)}});
    }
  }
  // The split rows of the linked cores.
  for (int n = 14; n <= 43; ++n) {
    const std::string x = lump_name("A6_1N1Ph1", n);
    // The benzene side always leaves with seven carbons, so the other part takes the remaining n -
    // 7. At n = 14 that is N1_C7 and A6_1_C7.
    if (exists(x) && exists(lump_name("N1", n - 7))) expect_balanced({{1, "H2"}, {1, x}}, {{1, lump_name("N1", n - 7)}, {1, "A6_1_C7"}});
    const std::string z = lump_name("A6_1N2Ph1", n);
    if (exists(z) && exists(lump_name("A6_1N1", n - 7)))
      expect_balanced({{1, "H2"}, {1, z}}, {{1, "N1_C7"}, {1, lump_name("A6_1N1", n - 7)}});
  }
  // Cracking of the large ring species into a fixed and a variable part.
  const struct {
    const char* x;
    const char* fixedCore;
    // Carbons of the part that stays the same for every n. The other product takes the rest: with
    // 23 fixed carbons, a C33 species leaves a C10 one.
    int fixedCarbon;
    const char* other;
  } ilcr[] = {{"A6_2A4_4", "A6_1A4_3", 23, "A6_1A4_1"},        {"A6_2A4_5", "A6_1A4_3", 19, "A6_1A4_2"},
              {"A6_2A4_6", "A6_1A4_3", 19, "A6_1A4_3"},        {"A6_2A4_7", "A6_1A4_3", 19, "A6_1A4_4"},
              {"A6_2A4_8", "A6_1A4_4", 23, "A6_1A4_4"},        {"A6_3A4_1Ph1HT1", "A6_2Ph1HT1", 15, "A6_1A4_1"},
              {"A6_3A4_2Ph1HT1", "A6_2Ph1HT1", 15, "A6_1A4_2"}, {"A6_3A4_3Ph1HT1", "A6_2A4_1Ph1HT1", 19, "A6_1A4_2"},
              {"A6_3A4_4Ph1HT1", "A6_2A4_1Ph1HT1", 19, "A6_1A4_3"}, {"A6_3A4_5Ph1HT1", "A6_2A4_1Ph1HT1", 19, "A6_1A4_4"},
              {"A6_4A4_1Ph2HT2", "A6_2A4_1Ph1HT1", 19, "A6_2Ph1HT1"},
              {"A6_4A4_2Ph2HT2", "A6_2A4_1Ph1HT1", 19, "A6_2A4_1Ph1ET1"}};
  for (const auto& c : ilcr)
    for (int n = 1; n <= 90; ++n) {
      const std::string x = lump_name(c.x, n), y = lump_name(c.other, n - c.fixedCarbon);
      if (exists(x) && exists(y))
        expect_balanced({{1, "H2"}, {1, x}}, {{1, lump_name(c.fixedCore, c.fixedCarbon)}, {1, y}});
    }

  // Aromatic condensation, X + W -> 2 H2 + Y: the rows the network names,
  // and the four whose product holds two hydrogen atoms more.
  const std::vector<std::vector<std::string>> condensations = {
      {"A6_1A4_1_C10", "A6_1A4_1_C10", "A6_2A4_2N1Ph2_C20"},
      {"A6_1A4_1_C13", "A6_1A4_1_C13", "A6_2A4_2N1Ph2_C26"},
      {"A6_1A4_1BN1_C9", "A6_1A4_1BN1_C9", "A6_2A4_2N1Ph2BN2_C18"},
      {"A6_1A4_2BN1_C13", "A6_1A4_2BN1_C13", "A6_2A4_4N1Ph2BN2_C26"},
      {"A6_1ET1_C8", "A6_1ET1_C8", "A6_2N1Ph2ET2_C16"},
      {"A6_1NN1_C8", "A6_1NN1_C8", "A6_2N1Ph2NN2_C16"},
      {"A6_2A4_1Ph1_C18", "A6_2A4_1Ph1_C18", "A6_4A4_2N1Ph4_C36"},
      {"A6_1A4_1_C10", "A6_1A4_2BN1_C13", "A6_2A4_3N1Ph2BN1_C23"},
      {"A6_1A4_1_C10", "A6_1A4_3_C18", "A6_2A4_4N1Ph2_C28"},
      {"A6_1A4_1_C10", "A6_1A4_3_C18", "A6_4A4_2N1Ph2_C28"},
      {"A6_1A4_1_C11", "A6_1A4_3_C18", "A6_4A4_2N1Ph2_C29"},
      {"A6_1ET1_C8", "A6_2Ph1HT1_C14", "A6_3N1Ph3HT2_C22"},
      {"A6_1ET1_C8", "A6_2A4_1Ph1HT1_C18", "A6_3A4_1N1Ph3HT2_C26"},
      {"A6_1ET1_C8", "A6_2A4_1Ph1ET1_C18", "A6_3A4_1N1Ph3ET2_C26"},
      {"A6_1A4_1_C10", "A6_1A4_1BN1_C9", "A6_2A4_2N1Ph2BN1_C19"},
      {"A6_1ET1_C9", "A6_1A4_3_C18", "A6_2A4_3N1Ph2ET1_C27"},
      {"A6_2Ph1_C14", "A6_2A4_1Ph1HT1_C18", "A6_4A4_1N1Ph4HT1_C32"},
      {"A6_1A4_1_C10", "A6_2Ph1ET1_C14", "A6_3A4_1N1Ph3ET1_C24"},
      {"A6_1A4_1_C13", "A6_2Ph1ET1_C14", "A6_3A4_1N1Ph3ET1_C27"},
      {"A6_2A4_1Ph1_C18", "A6_1ET1_C10", "A6_3A4_1N1Ph3ET1_C28"}};
  // Each bond closed between the two molecules frees hydrogen, two H2 in total, and carbon simply
  // adds up: two A6_1A4_1_C10 give a C20 product.
  for (const auto& c : condensations) expect_balanced({{1, c[0]}, {1, c[1]}}, {{2, "H2"}, {1, c[2]}});
  for (const char* x : {"A6_1ET1_C8", "A6_1ET1_C9", "A6_1NN1_C8", "A6_1NN1_C9"}) {
    const Name n = split(x);
    const std::string y = lump_name(n.core == "A6_1ET1" ? "A6_3A4_1N1Ph3ET1" : "A6_3A4_1N1Ph3NN1", n.carbon + 18);
    // These ET1 products keep the core's usual DBE of 17, whereas the C28 lump in the list above
    // has 18. One DBE less means two hydrogens more, which is the surplus expected for all four
    // rows.
    EXPECT_EQ(expect_balanced({{1, x}, {1, "A6_2A4_1Ph1_C18"}}, {{2, "H2"}, {1, y}}, false), 2) << x;
  }
  // Two core fragments condensing into one leave one hydrogen atom over.
  EXPECT_EQ(expect_balanced({{2, "CR_A6_1A4_1_C10"}}, {{2, "H2"}, {1, "CR_A6_2A4_2N1Ph2_C20"}}, false), 1);
}

// --- physical plausibility ---------------------------------------------------

double viscosity(int r, double t) {
  // The temperature is in kelvin and must be positive for the logarithm. For benzene at 298.15 K
  // the exponent is 8.320 + 0.941 - 16.666 = -7.405, which gives 6.08e-4.
  return std::exp(value(r, "VisA") + value(r, "VisB") / (t + value(r, "VisD")) + value(r, "VisC") * std::log(t));
}

double heat_capacity(int r, double t) {
  // Ideal-gas polynomial in J/(mol K). Benzene at 298.15 K gives -10.27 + 104.33 - 11.20, about
  // 82.9.
  return value(r, "Cp_a") + value(r, "Cp_b") * t + value(r, "Cp_c") * t * t + value(r, "Cp_d") * t * t * t;
}

// Formation Gibbs energy at t, kJ/mol, less the element terms (which cancel
// in a balanced reaction): Hform and the formation entropy at 298.15 K
// carried to t with the species' heat capacity.
double gibbs(int r, double t) {
  const double t0 = 298.15;
  // The division brings the coefficients from J to the kJ of Hform and Gform, so that enthalpy and
  // entropy terms can be added.
  const double a = value(r, "Cp_a") / 1000, b = value(r, "Cp_b") / 1000, c = value(r, "Cp_c") / 1000;
  const double h = value(r, "Hform") + a * (t - t0) + b * (t * t - t0 * t0) / 2 + c * (t * t * t - t0 * t0 * t0) / 3;
  const double s =
      (value(r, "Hform") - value(r, "Gform")) / t0 + a * std::log(t / t0) + b * (t - t0) + c * (t * t - t0 * t0) / 2;
  // At 298.15 K the integrals vanish and the result is Gform exactly as tabulated, up to rounding,
  // which is a quick check when the formula is changed.
  return h - t * s;
}

// Wide bounds that catch coefficients with a wrong sign, unit or column rather than small errors.
// Benzene is held to one percent, which anchors the viscosity unit.
TEST(SpeciesPropertyTable, LiquidViscositiesAndHeatCapacitiesAreSensible) {
  EXPECT_NEAR(viscosity(index_of("A6_1_C6"), 298.15), 6.08e-4, 0.01 * 6.08e-4);
  for (int r = 0; r < kSpeciesRows; ++r) {
    // Rows with the constant form would give exp(25), far above the upper bound, so they are left
    // out.
    if (value(r, "VisB") != 0) {
      const double mu = viscosity(r, 298.15);
      EXPECT_GT(mu, 1e-5) << catalogue().species[r];
      EXPECT_LT(mu, 1e1) << catalogue().species[r];
    }
    // The heat capacity coefficients of SC_C0 are benzene less benzene, all zero, so a positive
    // value cannot be expected.
    if (catalogue().species[r] == "SC_C0") continue;
    for (double t : {298.15, 500.0, 700.0, 1000.0}) EXPECT_GT(heat_capacity(r, t), 0) << catalogue().species[r];
  }
}

// Saturating an aromatic ring releases 58 to 72 kJ per mol of H2; at 600 K
// and 15 MPa the equilibrium lies with the saturated species, at 700 K and
// 5 MPa with the aromatic one.
TEST(SpeciesPropertyTable, AromaticSaturationEquilibriumShiftsWithTemperature) {
  const double r = 8.314462618e-3;  // kJ/(mol K)
  // Pressures relative to one atmosphere, about 148 and 49, because the equilibrium constant
  // refers to hydrogen at that standard pressure.
  const double atm15MPa = 15e6 / 101325, atm5MPa = 5e6 / 101325;
  const int h2 = index_of("H2");
  int pairs = 0;
  for (int x = 3; x < kMolecular; ++x) {
    const Name n = split(catalogue().species[x]);
    const Increments inc = increments(n.core);
    for (int k : {3, 2}) {
      Increments y = inc;
      // A reference into y, so the decrement below changes the increments that core_of() later
      // turns into a name. As y is copied afresh for each k, the two saturations do not add up.
      int& count = k == 3 ? y.A6 : y.A4;
      if (count == 0) continue;
      --count;
      ++y.N;
      const int p = index_of(lump_name(core_of(y), n.carbon));
      if (p < 0) continue;
      ++pairs;
      const std::string what = catalogue().species[x] + " -> " + catalogue().species[p];
      // The formation enthalpy of H2 is 0 in the table, so it drops out and the difference of the
      // two species is the reaction enthalpy.
      const double dh = value(p, "Hform") - value(x, "Hform");
      EXPECT_GE(dh / k, -72) << what;
      EXPECT_LE(dh / k, -58) << what;
      auto ln_kp = [&](double t, double atm) {
        // Hydrogen has to be subtracted here although its formation values are zero, because its
        // entropy and enthalpy still change with temperature through its heat capacity.
        const double dg = gibbs(p, t) - gibbs(x, t) - k * gibbs(h2, t);
        // Positive means that the saturated species is favoured. The pressure term grows with the
        // H2 consumed: at 15 MPa and k = 3 it adds 3 * ln(148), about 15.
        return -dg / (r * t) + k * std::log(atm);
      };
      EXPECT_GT(ln_kp(600, atm15MPa), 0) << what;
      EXPECT_LT(ln_kp(700, atm5MPa), 0) << what;
    }
  }
  EXPECT_GT(pairs, 700);
}

// --- the reactor's species selections at its default settings ---------------

struct Selection {
  std::vector<int> excluded;
  // One more than the largest carbon number, so that it can serve as a size for tables indexed by
  // carbon number.
  int maxCarbonSlots = 0;
};

Selection exclude(int maxCarbon, double maxTb, int maxDbe) {
  Selection s;
  s.excluded.assign(kMolecular, 0);
  for (int i = 0; i < kMolecular; ++i) {
    const double c = value(i, "CarbonNum"), h = value(i, "HydrogenNum");
    // A species goes if it exceeds any one limit, and a value equal to the limit stays. The last
    // term is a double bond equivalent from carbon and hydrogen alone, so with one nitrogen it
    // lies half a unit below the DBE column: pyridine gives 3.5, not 4.
    s.excluded[i] = c > maxCarbon || value(i, "Tb") > maxTb || 1 - (h - 2 * c) * 0.5 > maxDbe;
    // Taken over excluded species as well, which is why the result is 91 and not 41 with a limit
    // of 40 carbons.
    s.maxCarbonSlots = std::max(s.maxCarbonSlots, static_cast<int>(c) + 1);
  }
  return s;
}

// Excluded species drop out first, then the survivors of each core are thinned to a grid of carbon
// numbers. The final count depends on that order, since the heaviest and lightest species are
// chosen among the survivors.
TEST(SpeciesPropertyTable, DefaultExclusionAndLumpingSelection) {
  const Selection s = exclude(40, 800, 18);
  EXPECT_EQ(s.maxCarbonSlots, 91);
  EXPECT_EQ(std::count(s.excluded.begin(), s.excluded.end(), 1), 1477);

  // Lumping: within each core every species below MinLumpCarbon 19, then
  // every 4th carbon number, the heaviest, and the lightest from 19 on when
  // the core has none at 18.
  const int minLump = 19, interval = 4;
  // At the defaults n is 19 and rem is 18 % 4 = 2, so the grid continues from 18 with 22, 26, 30,
  // 34 and 38.
  const int n = std::min(minLump, s.maxCarbonSlots - 1), rem = (n - 1) % interval;
  std::map<int, std::map<int, int>> table;  // core -> carbon -> species
  for (int i = 0; i < kMolecular; ++i)
    table[static_cast<int>(value(i, "Core"))][static_cast<int>(value(i, "CarbonNum"))] = i;
  std::vector<int> active(kMolecular, 1);
  for (auto& [core, row] : table) {
    int lowest = -1, highest = -1;
    // A std::map runs through carbon numbers in ascending order, so the first one past the
    // threshold is the lowest and the last one seen is the highest.
    for (auto& [c, i] : row) {
      if (s.excluded[i]) {
        active[i] = 0;
        continue;
      }
      if (c < n) continue;
      // Clears species off the grid for now. The heaviest and, where needed, the lightest are
      // switched on again after the loop, so those lines must stay behind it.
      if (c % interval != rem) active[i] = 0;
      if (lowest < 0) lowest = c;
      highest = c;
    }
    // With survivors up to 40 carbons the grid ends at 38, and this keeps 40 as well, so the core
    // still covers its full range.
    if (highest >= 0) active[row[highest]] = 1;
    // An excluded species at 18 counts as absent. Without this step such a core could have a gap
    // between its light species and the first grid point.
    const auto below = row.find(n - 1);
    if ((below == row.end() || s.excluded[below->second]) && lowest >= 0) active[row[lowest]] = 1;
  }
  EXPECT_EQ(std::count(active.begin(), active.end(), 1), 604);
}

// Splits the kept molecules into those followed individually and those represented by a core
// fragment plus a side chain, then counts the fragments this needs. The first pass gathers figures
// per core, and the second classifies all rows with them.
TEST(SpeciesPropertyTable, DefaultFragmentSelection) {
  const Selection s = exclude(40, 800, 18);
  const double minArom = 4, minRings = 4, minDbe = 13, minSideChain = 0;
  // Carbons beyond the core: NP_C6 with a core carbon number of 5 gives 1, and a bare core gives
  // 0.
  auto length = [](int i) { return static_cast<int>(value(i, "CarbonNum") - value(i, "CoreCarbonNum")); };
  // Reaching one of the three limits is enough. It marks large ring systems, and a molecule is
  // fragmented only if it also has a side chain.
  auto at_limit = [&](int i) {
    return value(i, "AromRingNum") >= minArom || value(i, "AromRingNum") + value(i, "NaphRingNum") >= minRings ||
           value(i, "DBE") >= minDbe;
  };
  std::map<int, int> kept, longest, ringFree;
  std::map<int, int> lengthCount;
  for (int i = 0; i < kMolecular; ++i) {
    if (s.excluded[i]) continue;
    const int core = static_cast<int>(value(i, "Core")), l = length(i);
    ++kept[core];
    // Counts how often each side-chain length occurs, so that the second pass can pick the
    // side-chain fragments that some kept molecule needs.
    ++lengthCount[l];
    const auto it = longest.find(core);
    if (it == longest.end() || it->second < l) longest[core] = l;
    ringFree[core] = value(i, "AromRingNum") + value(i, "NaphRingNum") == 0;  // the last one decides
  }
  int maxSideChain = -1;
  // Must run before the next loop, which sets some counts to zero and would take those cores out
  // of the maximum.
  for (auto& [core, count] : kept)
    if (count) maxSideChain = std::max(maxSideChain, longest[core]);
  // A ring core whose kept lumps have no side chain yields nothing to split, so its core fragments
  // are not wanted. The entry stays in the map with a count of 0, which is why the later test
  // checks for a positive count as well.
  for (auto& [core, count] : kept)
    if (count && longest[core] <= minSideChain && !ringFree[core]) count = 0;

  int individual = 0, fragmented = 0, coreFragments = 0, marked = 0, sideChains = 0;
  for (int i = 0; i < kSpeciesRows; ++i) {
    const int cls = static_cast<int>(value(i, "SPCAtt"));
    if (cls == 0) {
      if (s.excluded[i]) continue;
      if (!at_limit(i) || length(i) <= minSideChain)
        ++individual;
      else
        ++fragmented;
    } else if (cls == 3) {
      const int l = static_cast<int>(value(i, "CarbonNum"));
      // The carbon number of a side-chain fragment is its length, so it is matched directly
      // against the lengths found. The comparison adds 1 or 0.
      sideChains += lengthCount.count(l) && lengthCount[l] >= 1;
    } else {
      const int core = static_cast<int>(value(i, "Core"));
      if (kept.count(core) && kept[core] > 0) {
        ++coreFragments;
        // Of the selected fragments, only bare ones, class 1, can be marked, and they must reach a
        // limit themselves.
        marked += cls == 1 && at_limit(i);
      }
    }
  }
  // With the 169 fragmented molecules this makes 1219, the number of molecules that survive the
  // exclusion.
  EXPECT_EQ(individual, 1050);
  EXPECT_EQ(fragmented, 169);
  EXPECT_EQ(coreFragments, 101);
  EXPECT_EQ(marked, 30);
  // Lengths 0 to 35 all occur, which makes 36 fragments. The longest follows from the limit of 40
  // carbons and the core carbon number 5 of NP.
  EXPECT_EQ(sideChains, 36);
  EXPECT_EQ(individual + coreFragments + sideChains, 1187);
  EXPECT_EQ(maxSideChain, 35);
}

}  // namespace
