// The compiled-in species, core and attribute lists: named positions and
// the structure that ties species names to core names.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/names.h"
#include "shell/strings.h"

namespace {

// One expected pair: a table position and the exact text that must stand there.
struct Named {
  int index;
  const char* name;
};

// Pins sampled positions, not the whole list. The samples sit at the joins between groups: 2695 is
// the last lump and 2696 the first CR_ name, 2892 the last CR_ name and 2893 the first SC_ name.
TEST(SpeciesCatalogue, NamedPositions) {
  const Named cases[] = {
      {0, "H2"},
      {1, "H2S"},
      {2, "NH3"},
      {3, "LE_C1"},
      {11, "NP_C6"},
      {13, "A6_1_C6"},
      {24, "A6_1BN1_C5"},
      {209, "MBP_C20"},
      {343, "A6_2Ph1HT1_C16"},
      {345, "A6_2Ph1HT1_C14"},
      {510, "A6_1A4_1N1Ph1SS1_C18"},
      {2695, "A6_2A4_8_C78"},
      {2696, "CR_A6_1N1Ph1SS1_C14"},
      {2716, "CR_A6_1_C6"},
      {2794, "CR_LE_C4"},
      {2892, "CR_A6_4A4_1N1Ph4ET1_C32"},
      {2893, "SC_C4"},
      {2894, "SC_C1"},
      {2895, "SC_C0"},
      {2900, "SC_C3"},
      {2901, "SC_C8"},
      {2930, "SC_C37"},
  };
  for (const Named& c : cases) EXPECT_STREQ(speciesNameTable[c.index], c.name) << "species " << c.index;
}

TEST(CoreCatalogue, NamedPositions) {
  const Named cases[] = {
      {0, "H2"},   {1, "NP"},   {3, "A6_1"},   {28, "LE"},  {40, "H2S"},
      {41, "A6_1A4_1N1Ph1SS1"}, {50, "NH3"},   {59, "SBP"}, {62, "MBP"},
      {63, "HS"},  {85, "LEO"}, {86, "SBO"},   {87, "NO"},  {88, "MBO"},
      {95, "A6_2A4_1N1Ph2BN1NN1"},            {180, "A6_3A4_5N1Ph3"},
  };
  for (const Named& c : cases) EXPECT_STREQ(coreNameTable[c.index], c.name) << "core " << c.index;
}

// Whether a name is made of the given characters only.
bool made_of(const std::string& name, const std::string& allowed) {
  // An empty name passes, since it holds no character outside the set; the caller checks the
  // length separately.
  return name.find_first_not_of(allowed) == std::string::npos;
}

// Whether a core name is a sequence of increments, each a tag and its
// count, in this order and each at most once; a four-ring count only after
// a six-ring count.
bool follows_increment_grammar(const std::string& name) {
  struct Increment {
    const char* tag;
    const char* counts;
  };
  static const Increment order[] = {{"A6_", "12345"}, {"A4_", "12345678"}, {"N", "1234"},  {"Ph", "1234"},
                                    {"ET", "12"},     {"HT", "12"},       {"BN", "12"},   {"NN", "12"},
                                    {"SN", "1"},      {"SS", "1"}};
  // Characters consumed so far. For A6_1A4_1N1Ph1SS1 it goes 4, 8, 10, 13, 16, and 16 is the whole
  // length, so the name is accepted.
  std::size_t at = 0;
  bool sixRing = false;
  for (const Increment& inc : order) {
    const std::string tag = inc.tag;
    // Without a six-ring count before it, A4_1 is never consumed and the final length test rejects
    // the name.
    if (tag == "A4_" && !sixRing) continue;
    // A tag needs at least one character after it for its count. This also keeps the position
    // within the name, so compare cannot throw for a start past the end.
    if (name.compare(at, tag.size(), tag) != 0 || at + tag.size() >= name.size()) continue;
    // The count check also tells N from NN: in NN1 the tag N matches, but the next character is N
    // and not a digit, so nothing is consumed and the later NN entry takes it.
    if (std::string(inc.counts).find(name[at + tag.size()]) == std::string::npos) continue;
    sixRing = sixRing || tag == "A6_";
    // Each count is one digit, so a second digit stays unconsumed and fails the name.
    at += tag.size() + 1;
  }
  // Tags are tried once, in order. Ph1N1 stops at 3 of 5 characters because N was passed over
  // before Ph was reached.
  return at == name.size();
}

TEST(Catalogue, NamesAreDistinctAlsoUpperCasedAndWellFormed) {
  auto check = [](const char* const* table, int count, std::size_t shortest, std::size_t longest,
                  const std::string& allowed) {
    // A fresh set for each table: names must differ within a table, while H2 may be both a species
    // and a core.
    std::set<std::string> upper;
    for (int i = 0; i < count; ++i) {
      const std::string name = table[i];
      EXPECT_TRUE(made_of(name, allowed)) << name;
      EXPECT_GE(name.size(), shortest) << name;
      EXPECT_LE(name.size(), longest) << name;
      // insert reports false when the upper-cased name is already there, which catches exact
      // duplicates as well as names that differ only in case.
      EXPECT_TRUE(upper.insert(to_upper(name)).second) << name;
    }
  };
  const std::string digits = "0123456789";
  check(speciesNameTable, kSpeciesCount, 2, 26, "ABCEHLMNPRST_h" + digits);
  // The core alphabet has no C and no R, so a core name can contain neither the carbon suffix nor
  // the CR_ prefix that split_species cuts off.
  check(coreNameTable, kCoreCount, 2, 19, "ABEHLMNOPST12345678_h");
  check(attributeNameTable, kAttributeCount, 2, 17,
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_" + digits);
}

// Every lump and core fragment splits, at its last "_C", into a core name
// and a carbon number; the groups stand in their index ranges.
struct SpeciesParts {
  std::string core;  // empty for a side-chain fragment
  // Stays -1 when the name has no carbon suffix, as for the gases.
  int carbon = -1;
  bool coreFragment = false;
};

// CR_A6_1N1Ph1SS1_C14 gives core A6_1N1Ph1SS1, carbon 14 and the fragment flag set; SC_C37 gives
// an empty core, carbon 37 and the flag clear.
SpeciesParts split_species(const std::string& name) {
  SpeciesParts parts;
  const std::size_t cut = name.rfind("_C");
  if (cut == std::string::npos) return parts;
  // stoi throws if no number follows the suffix and ignores text after the digits.
  parts.carbon = std::stoi(name.substr(cut + 2));
  std::string core = name.substr(0, cut);
  if (core == "SC") return parts;
  if (core.compare(0, 3, "CR_") == 0) {
    parts.coreFragment = true;
    core.erase(0, 3);
  }
  parts.core = core;
  return parts;
}

class CatalogueStructure : public ::testing::Test {
 protected:
  // Runs afresh before each test of the fixture. A failed ASSERT here ends the set-up, and the
  // test body is then not run on half-filled lists.
  void SetUp() override {
    for (int k = 0; k < kCoreCount; ++k) coreIndex[coreNameTable[k]] = k;
    // One list per core, empty ones included, so a core without lumps or fragments can still be
    // indexed.
    lumps.assign(kCoreCount, {});
    fragments.assign(kCoreCount, {});
    // Positions 0 to 2 are H2, H2S and NH3, which have no carbon suffix and so no core to split
    // off.
    for (int i = 3; i < kMolecularCount; ++i) {
      const SpeciesParts p = split_species(speciesNameTable[i]);
      ASSERT_FALSE(p.coreFragment) << speciesNameTable[i];
      // Must come before the lookup with [], which would insert an unknown core with index 0 and
      // credit its carbon number to H2.
      ASSERT_TRUE(coreIndex.count(p.core)) << speciesNameTable[i];
      lumps[coreIndex[p.core]].push_back(p.carbon);
    }
    // The 197 core fragments follow the molecular species directly: from position 2696 to 2892,
    // with the side chains from 2893 on.
    for (int i = kMolecularCount; i < kMolecularCount + 197; ++i) {
      const SpeciesParts p = split_species(speciesNameTable[i]);
      ASSERT_TRUE(p.coreFragment) << speciesNameTable[i];
      ASSERT_TRUE(coreIndex.count(p.core)) << speciesNameTable[i];
      fragments[coreIndex[p.core]].push_back(p.carbon);
    }
  }
  std::map<std::string, int> coreIndex;
  std::vector<std::vector<int>> lumps;      // carbon numbers of each core's lumps, in list order
  std::vector<std::vector<int>> fragments;  // carbon numbers of each core's fragments, in list order
};

TEST_F(CatalogueStructure, GasesAreTheirOwnCoresAndNoOtherSpeciesIsACore) {
  EXPECT_EQ(coreIndex.at("H2"), 0);
  EXPECT_EQ(coreIndex.at("H2S"), 40);
  EXPECT_EQ(coreIndex.at("NH3"), 50);
  for (int i = 3; i < kSpeciesCount; ++i) EXPECT_EQ(coreIndex.count(speciesNameTable[i]), 0u) << speciesNameTable[i];
  for (int k : {0, 40, 50}) {
    EXPECT_TRUE(lumps[k].empty());
    EXPECT_TRUE(fragments[k].empty());
  }
  // LEO, SBO, NO and MBO: cores that no species name refers to.
  for (int k : {85, 86, 87, 88}) {
    EXPECT_TRUE(lumps[k].empty()) << coreNameTable[k];
    EXPECT_TRUE(fragments[k].empty()) << coreNameTable[k];
  }
}

TEST_F(CatalogueStructure, AcyclicCores) {
  struct Acyclic {
    const char* core;
    // Smallest and largest carbon number, both included.
    int first, last;
    std::vector<int> fragments;
  };
  const Acyclic cases[] = {
      {"NP", 5, 44, {5}}, {"SBP", 5, 44, {5}}, {"MBP", 6, 20, {}}, {"LE", 1, 4, {4}}, {"HS", 4, 41, {}},
  };
  for (const Acyclic& c : cases) {
    SCOPED_TRACE(c.core);
    std::vector<int> carbons = lumps[coreIndex.at(c.core)];
    std::sort(carbons.begin(), carbons.end());
    std::vector<int> expected;
    for (int n = c.first; n <= c.last; ++n) expected.push_back(n);
    // Comparing the sorted list with the full range rules out gaps and duplicates together; NP
    // must have exactly the 40 lumps from 5 to 44.
    EXPECT_EQ(carbons, expected);
    EXPECT_EQ(fragments[coreIndex.at(c.core)], c.fragments);
  }
}

TEST_F(CatalogueStructure, LumpsAndFragmentsPerCore) {
  // The starting values lie outside the expected results, so the first core with lumps replaces
  // both.
  int coresWithLumps = 0, coresWithGaps = 0, fewest = 1000, most = 0;
  std::map<std::size_t, int> coresByFragmentCount;
  for (int k = 0; k < kCoreCount; ++k) {
    std::vector<int> carbons = lumps[k];
    std::sort(carbons.begin(), carbons.end());
    EXPECT_TRUE(std::adjacent_find(carbons.begin(), carbons.end()) == carbons.end()) << coreNameTable[k];
    if (!carbons.empty()) {
      ++coresWithLumps;
      fewest = std::min<int>(fewest, static_cast<int>(carbons.size()));
      most = std::max<int>(most, static_cast<int>(carbons.size()));
      // With duplicates excluded above, a span wider than the count means a gap. N4 spans 18 to
      // 43, which is 26 numbers, but has 24 lumps.
      if (carbons.back() - carbons.front() + 1 != static_cast<int>(carbons.size())) ++coresWithGaps;
      // The core's carbon number is its smallest lump; every fragment but
      // the light-end one is at least that heavy, and exactly one is at it.
      const int coreCarbon = carbons.front();
      int atCoreCarbon = 0;
      const bool lightEnd = coreNameTable[k] == std::string("LE");
      for (int n : fragments[k]) {
        EXPECT_GE(n, coreCarbon) << coreNameTable[k];
        atCoreCarbon += n == coreCarbon;
      }
      // The condition groups as (empty or light end) ? 0 : 1. LE has smallest lump 1 but its one
      // fragment is at 4, so it expects 0.
      EXPECT_EQ(atCoreCarbon, fragments[k].empty() || lightEnd ? 0 : 1) << coreNameTable[k];
    }
    if (!fragments[k].empty()) ++coresByFragmentCount[fragments[k].size()];
  }
  // The 181 cores less the three gases and the four cores without any species.
  EXPECT_EQ(coresWithLumps, 174);
  EXPECT_EQ(coresWithGaps, 58);
  EXPECT_EQ(fewest, 1);
  EXPECT_EQ(most, 66);
  EXPECT_EQ(lumps[coreIndex.at("A6_1A4_1")].size(), 66u);
  EXPECT_EQ(lumps[coreIndex.at("A6_3A4_1Ph1HT1")].size(), 66u);
  // The counts add up to the fragments read in SetUp: 150 + 30 + 12 + 5 = 197. Cores without
  // fragments are not entered.
  EXPECT_EQ(coresByFragmentCount, (std::map<std::size_t, int>{{1, 150}, {2, 15}, {3, 4}, {5, 1}}));
  for (const char* core : {"N1", "A6_1N1", "A6_1A4_1", "A6_1A4_2"})
    EXPECT_EQ(fragments[coreIndex.at(core)].size(), 3u) << core;
  EXPECT_EQ(fragments[coreIndex.at("A6_1")], (std::vector<int>{6, 7, 9, 10, 8}));

  // N4: carbon numbers 18 and 21 to 43, no core fragment.
  std::vector<int> n4 = lumps[coreIndex.at("N4")];
  std::sort(n4.begin(), n4.end());
  std::vector<int> expected{18};
  for (int n = 21; n <= 43; ++n) expected.push_back(n);
  EXPECT_EQ(n4, expected);
  EXPECT_TRUE(fragments[coreIndex.at("N4")].empty());
  EXPECT_TRUE(fragments[coreIndex.at("NN1")].empty());
}

TEST_F(CatalogueStructure, EveryCoreFragmentHasItsMolecularTwin) {
  std::set<std::string> molecular(speciesNameTable, speciesNameTable + kMolecularCount);
  // Dropping the three characters of CR_ must leave a molecular name: CR_LE_C4 needs LE_C4.
  for (int i = kMolecularCount; i < kMolecularCount + 197; ++i)
    EXPECT_TRUE(molecular.count(std::string(speciesNameTable[i]).substr(3))) << speciesNameTable[i];
  // CR_A6_1A4_1BN1_C13 stands before CR_A6_1A4_1BN1_C9.
  const auto* begin = speciesNameTable + kMolecularCount;
  const auto* end = speciesNameTable + kSpeciesCount;
  // Gives the offset from the first core fragment; an absent name gives the length of the whole
  // range.
  auto at = [&](const char* name) {
    return std::find_if(begin, end, [&](const char* s) { return std::string(s) == name; }) - begin;
  };
  EXPECT_LT(at("CR_A6_1A4_1BN1_C13"), at("CR_A6_1A4_1BN1_C9"));
}

TEST_F(CatalogueStructure, SideChainFragmentsInCatalogueOrder) {
  std::vector<int> carbons;
  for (int i = kMolecularCount + 197; i < kSpeciesCount; ++i) {
    const SpeciesParts p = split_species(speciesNameTable[i]);
    EXPECT_TRUE(p.core.empty()) << speciesNameTable[i];
    // Rebuilding the name from the parsed number also rejects spellings that stoi would accept,
    // such as a leading zero.
    EXPECT_EQ(std::string(speciesNameTable[i]), "SC_C" + std::to_string(p.carbon));
    carbons.push_back(p.carbon);
  }
  // The first eight are out of numeric order and the order is part of the check: SC_C3 is eighth,
  // at position 2893 + 7 = 2900.
  std::vector<int> expected{4, 1, 0, 5, 2, 6, 7, 3};
  for (int n = 8; n <= 37; ++n) expected.push_back(n);
  EXPECT_EQ(carbons, expected);
}

TEST_F(CatalogueStructure, IncrementCoresFollowTheIncrementGrammar) {
  const std::set<std::string> others = {"H2", "H2S", "NH3", "NP", "SBP", "MBP", "LE", "HS", "LEO", "SBO", "NO", "MBO"};
  int incrementCores = 0;
  for (int k = 0; k < kCoreCount; ++k) {
    const std::string name = coreNameTable[k];
    EXPECT_EQ(name.find("_C"), std::string::npos) << name;
    if (others.count(name)) continue;
    ++incrementCores;
    EXPECT_TRUE(follows_increment_grammar(name)) << name;
  }
  // With the 12 names set apart above this makes 181 cores, so position 180 is the last.
  EXPECT_EQ(incrementCores, 169);
  // The lightest and the heaviest lump of all.
  int lightest = 1000, heaviest = 0;
  for (const auto& carbons : lumps)
    for (int n : carbons) {
      lightest = std::min(lightest, n);
      heaviest = std::max(heaviest, n);
    }
  EXPECT_EQ(lightest, 1);
  EXPECT_EQ(heaviest, 90);
}

TEST(AttributeCatalogue, FixedPositionsOfTheRingCounts) {
  EXPECT_STREQ(attributeNameTable[0], "MW");
  EXPECT_STREQ(attributeNameTable[4], "AromRingNum");
  EXPECT_STREQ(attributeNameTable[5], "NaphRingNum");
  // Also the last entry, as the fill test below reads it at kAttributeCount - 1.
  EXPECT_STREQ(attributeNameTable[43], "SPCAtt");
}

TEST(Catalogue, FillWritesOnlyThePositionsBothHave) {
  std::vector<std::string> few(3, "x");
  // The count is smaller than the table, so the third string must keep its x.
  fill_core_names(few.data(), 2);
  EXPECT_EQ(few, (std::vector<std::string>{"H2", "NP", "x"}));
  std::vector<std::string> more(kAttributeCount + 2, "x");
  // The count exceeds the table by two, so filling must stop at the table's end and leave the rest
  // as it was.
  fill_attribute_names(more.data(), kAttributeCount + 2);
  EXPECT_EQ(more[kAttributeCount - 1], "SPCAtt");
  EXPECT_EQ(more[kAttributeCount], "x");
  fill_species_names(nullptr, kSpeciesCount);  // nothing to write into
}

}  // namespace
