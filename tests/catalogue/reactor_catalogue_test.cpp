// The reactor block's eight name lists: named positions, the run layout of
// the reaction names, and the cross-links between the lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "catalogue/catalogue.h"
#include "kolv/zel.h"
#include "reactor/kzeorxr.h"
#include "plugin/test_factory.h"
#include "support/fresh_dir.h"

namespace {

// Gives each test a fresh reactor block named "R1", made through the registry, and helpers that
// copy its name arrays into vectors. The tests read the block through the typed pointer reactor,
// while block owns it.
class ReactorCatalogueTest : public FreshDirTest {
 protected:
  void SetUp() override {
    FreshDirTest::SetUp();
    // Through the host's registry and the library's factory, as the host
    // creates blocks.
    registry = std::make_unique<ZELFactoryLib>();
    registry->AddFactory(new TestFactory);
    // A type string without integers leaves the parser's defaults in place: 19, 4, 1, 40, 800 and
    // 18.
    block.reset(registry->CreateBlock("KZEORXR", "R1"));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use reactor
    // without checking it for null.
    ASSERT_NE(block, nullptr);
    reactor = dynamic_cast<KZEORXR*>(block.get());
    ASSERT_NE(reactor, nullptr);
  }
  // Takes things down in the reverse order of SetUp: the block goes before the registry it was
  // created through, and the base fixture comes last.
  void TearDown() override {
    block.reset();
    registry.reset();
    FreshDirTest::TearDown();
  }

  // The copies belong to the test and remain usable after the block is gone. The array must hold
  // at least count strings.
  static std::vector<std::string> list(const std::unique_ptr<std::string[]>& names, int count) {
    return std::vector<std::string>(names.get(), names.get() + count);
  }
  std::vector<std::string> reactions() const { return list(reactor->reactionNames, reactor->reactionCount); }
  std::vector<std::string> families() const { return list(reactor->familyNames, reactor->familyCount); }
  std::vector<std::string> params() const { return list(reactor->paramNames, reactor->paramCount); }
  std::vector<std::string> ndgv() const { return list(reactor->ndgvNames, reactor->ndgvCount); }
  std::vector<std::string> activities() const { return list(reactor->activityNames, reactor->activityCount); }
  std::vector<std::string> species() const { return list(reactor->speciesNames, reactor->speciesCount); }
  std::vector<std::string> cores() const { return list(reactor->coreNames, reactor->coreCount); }
  std::vector<std::string> attributes() const { return list(reactor->attributeNames, reactor->attributeCount); }

  std::unique_ptr<ZELFactoryLib> registry;
  std::unique_ptr<ZELEOBlock> block;
  // Does not own the block: it is the same object as block, seen as its concrete type, and is
  // valid only as long as block holds it.
  KZEORXR* reactor = nullptr;
};

// The number of reactions of each family, by family code.
const int kFamilyReactions[21] = {104, 85, 388, 34, 139, 352, 27, 28, 343, 162, 55,
                                  6,   100, 155, 32, 36, 291, 2888, 38, 607, 657};

// An empty text is refused, so a bare family name without a number does not pass for a reaction
// name.
bool all_digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The family whose name, followed by digits only, makes up the whole name;
// -1 when there is none.  A prefix test alone would take "Sat6HTh12" for
// "Sat6H".
int family_of(const std::vector<std::string>& families, const std::string& name, int* number) {
  int found = -1;
  for (int f = 0; f < static_cast<int>(families.size()); ++f) {
    const std::string& family = families[f];
    // "Sat6HTh12" passes this test for "Sat6H" as well, but the rest is then "Th12", which the
    // digit test refuses; only "Sat6HTh" leaves "12". In the same way "HDSTH61" is number 61 of
    // HDSTH and not a name of HDSTH6H.
    if (name.compare(0, family.size(), family) != 0) continue;
    const std::string digits = name.substr(family.size());
    // Refusing a leading 0 leaves each number one spelling: "ISOM01" belongs to no family.
    if (!all_digits(digits) || digits[0] == '0') continue;
    // The search goes on after a hit so that a name which fits two families is reported. When none
    // fits, number keeps the caller's value.
    EXPECT_EQ(found, -1) << name << " belongs to two families";
    found = f;
    *number = std::stoi(digits);
  }
  return found;
}

// Pins single entries by literal position and text, independent of the catalogue's own constants
// and position functions. A shift of a whole list that the relative checks below would miss shows
// up here.
TEST_F(ReactorCatalogueTest, NamedPositions) {
  struct Case {
    const char* list;
    int position;
    const char* name;
  };
  // The positions sit mostly at the edges of runs and blocks. Reaction 95 ends the first Sat6HTh
  // run and 96 starts the next family, while 5825 takes Sat6HTh up again at 97. Activities follow
  // reactions at a distance of 22, so reaction 5825 is activity 5847.
  const Case cases[] = {
      {"family", 0, "Sat6HTh"},
      {"family", 10, "ISOM"},
      {"family", 20, "ARConden"},
      {"reaction", 0, "Sat6HTh1"},
      {"reaction", 11, "Sat6HTh12"},
      {"reaction", 95, "Sat6HTh96"},
      {"reaction", 96, "Sat6HNit1"},
      {"reaction", 177, "Sat6H1"},
      {"reaction", 188, "Sat6H12"},
      {"reaction", 546, "Sat4HTh1"},
      {"reaction", 1097, "ROP1"},
      {"reaction", 1502, "PCR78"},
      {"reaction", 1587, "ISOM1"},
      {"reaction", 1642, "ILCR1"},
      {"reaction", 2237, "HSHDS1"},
      {"reaction", 2275, "HPRYL1"},
      {"reaction", 2281, "HDSTH8H1"},
      {"reaction", 2316, "HDSTH6H1"},
      {"reaction", 2347, "HDSTH1"},
      {"reaction", 2407, "HDSTH61"},
      {"reaction", 2441, "HDSSS1"},
      {"reaction", 2590, "HDN1"},
      {"reaction", 2869, "DEALK1"},
      {"reaction", 5389, "DEALK2521"},
      {"reaction", 5390, "ARConden1"},
      {"reaction", 5824, "ARConden435"},
      {"reaction", 5825, "Sat6HTh97"},
      {"reaction", 5912, "HDSTH8H36"},
      {"reaction", 5913, "HDSTH6H32"},
      {"reaction", 5938, "DEALK2522"},
      {"reaction", 5964, "DEALK2548"},
      {"reaction", 6186, "ARConden657"},
      {"reaction", 6187, "DEALK2549"},
      {"reaction", 6526, "DEALK2888"},
      {"param", 0, "Met_ADS"},
      {"param", 3, "HDN_ADS"},
      {"param", 4, "WPCT700P"},
      {"param", 5, "Sat6HTh_FWDCust"},
      {"param", 6, "Sat6HTh_BWDCust"},
      {"param", 25, "ISOM_FWDCust"},
      {"param", 46, "ARConden_BWDCust"},
      {"param", 47, "Met_ADS_CustFactor"},
      {"param", 48, "KAds_H2_Met_ADS"},
      {"param", 49, "KAds_H2S_Met_ADS"},
      {"param", 51, "KAds_LE_C1_Met_ADS"},
      {"param", 2744, "KAds_CR_A6_1N1Ph1SS1_C14_Met_ADS"},
      {"param", 2941, "KAds_SC_C4_Met_ADS"},
      {"param", 2943, "KAds_SC_C0_Met_ADS"},
      {"param", 2978, "KAds_SC_C37_Met_ADS"},
      {"param", 2979, "Acid_ADS_CustFactor"},
      {"param", 2980, "KAds_H2_Acid_ADS"},
      {"param", 5910, "KAds_SC_C37_Acid_ADS"},
      {"param", 5911, "HDS_ADS_CustFactor"},
      {"param", 5912, "KAds_H2_HDS_ADS"},
      {"param", 8842, "KAds_SC_C37_HDS_ADS"},
      {"param", 8843, "HDN_ADS_CustFactor"},
      {"param", 8844, "KAds_H2_HDN_ADS"},
      {"param", 8845, "KAds_H2S_HDN_ADS"},
      {"param", 11774, "KAds_SC_C37_HDN_ADS"},
      {"ndgv", 0, "Met_ADS_Const_NDGV"},
      {"ndgv", 2, "Met_ADS_H2_NDGV"},
      {"ndgv", 7, "Met_ADS_AromRingNum_NDGV"},
      {"ndgv", 8, "Met_ADS_NaphRingNum_NDGV"},
      {"ndgv", 9, "Acid_ADS_Const_NDGV"},
      {"ndgv", 17, "Acid_ADS_NaphRingNum_NDGV"},
      {"ndgv", 18, "HDS_ADS_Const_NDGV"},
      {"ndgv", 25, "HDS_ADS_AromRingNum_NDGV"},
      {"ndgv", 26, "HDN_ADS_Const_NDGV"},
      {"ndgv", 32, "HDN_ADS_NH3_NDGV"},
      {"ndgv", 33, "HDN_ADS_AromRingNum_NDGV"},
      {"ndgv", 34, "Sat6HTh_FWDHPWR_NDGV"},
      {"ndgv", 44, "ISOM_FWDHPWR_NDGV"},
      {"ndgv", 54, "ARConden_FWDHPWR_NDGV"},
      {"activity", 0, "Global_Activity"},
      {"activity", 1, "Sat6HTh_Act"},
      {"activity", 21, "ARConden_Act"},
      {"activity", 22, "Sat6HTh1_Act"},
      {"activity", 117, "Sat6HTh96_Act"},
      {"activity", 118, "Sat6HNit1_Act"},
      {"activity", 5846, "ARConden435_Act"},
      {"activity", 5847, "Sat6HTh97_Act"},
      {"activity", 6208, "ARConden657_Act"},
      {"activity", 6209, "DEALK2549_Act"},
      {"activity", 6548, "DEALK2888_Act"},
      {"species", 2930, "SC_C37"},
      {"core", 180, "A6_3A4_5N1Ph3"},
      {"attribute", 43, "SPCAtt"},
  };
  const std::map<std::string, std::vector<std::string>> lists = {
      {"family", families()}, {"reaction", reactions()}, {"param", params()}, {"ndgv", ndgv()},
      {"activity", activities()}, {"species", species()}, {"core", cores()}, {"attribute", attributes()},
  };
  // Both at() calls throw for an unknown list or a position past the end, so a list that is too
  // short fails the test instead of being read out of bounds.
  for (const Case& c : cases) EXPECT_EQ(lists.at(c.list).at(c.position), c.name) << c.list << " " << c.position;
}

TEST_F(ReactorCatalogueTest, ListsHaveTheirCountsAndNoEmptyEntry) {
  EXPECT_EQ(reactor->reactionCount, kReactionCount);
  EXPECT_EQ(reactor->paramCount, kParamCount);
  EXPECT_EQ(reactor->ndgvCount, kNdgvCount);
  EXPECT_EQ(reactor->familyCount, kFamilyCount);
  EXPECT_EQ(reactor->activityCount, kActivityCount);
  std::size_t total = 0;
  for (const auto& names : {species(), cores(), reactions(), families(), params(), ndgv(), activities(), attributes()}) {
    total += names.size();
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_FALSE(names[i].empty()) << i;
  }
  // The lists of 2931 species, 6527 reactions, 21 families, 11775 parameters, 55 NDGV terms and
  // 6549 activities make 27858, which leaves 225 for cores and attributes together. The total thus
  // also covers the lists whose counts are not compared above.
  EXPECT_EQ(total, 28083u);
}

// Numbered from 1 per family, across runs, in 36 runs at known positions.
TEST_F(ReactorCatalogueTest, ReactionNamesAndTheirRuns) {
  const std::vector<std::string> names = reactions();
  const std::vector<std::string> fams = families();
  // The number each family must show next. It is kept across runs, so a later run has to go on
  // where the earlier one stopped: Sat6HTh96 stands at 95 and Sat6HTh97 at 5825.
  std::vector<int> next(21, 1);
  std::vector<std::pair<int, int>> runs;  // (first position, family code)
  for (int k = 0; k < static_cast<int>(names.size()); ++k) {
    const std::string& name = names[k];
    // The bounds are reached by names such as "ROP1" with 4 characters and "ARConden435" with 11.
    ASSERT_GE(name.size(), 4u) << name;
    ASSERT_LE(name.size(), 11u) << name;
    // The cast is needed because isalnum is undefined for a negative char other than EOF.
    ASSERT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        << name;
    int number = 0;
    const int f = family_of(fams, name, &number);
    // Must be fatal: with -1 the next line would index before the start of next.
    ASSERT_GE(f, 0) << name;
    ASSERT_EQ(number, next[f]++) << name;
    // A run starts where the family differs from that of the entry before, so two runs of one
    // family side by side would count as one.
    if (runs.empty() || runs.back().second != f) runs.emplace_back(k, f);
  }
  // The counter stands one past the last number seen, hence the subtraction.
  for (int f = 0; f < 21; ++f) EXPECT_EQ(next[f] - 1, kFamilyReactions[f]) << fams[f];

  // The distance between neighbouring starts is a run's length. Sat6HTh has 96 entries from 0 and
  // 8 from 5825 to 5832, which makes the 104 in kFamilyReactions.
  const std::vector<std::pair<int, int>> expected = {
      {0, 0},     {96, 1},    {177, 2},   {546, 3},   {580, 4},   {713, 5},   {1042, 6},  {1069, 7},  {1097, 8},
      {1425, 9},  {1587, 10}, {1642, 19}, {2237, 18}, {2275, 11}, {2281, 15}, {2316, 14}, {2347, 12}, {2441, 13},
      {2590, 16}, {2869, 17}, {5390, 20}, {5825, 0},  {5833, 1},  {5837, 2},  {5856, 4},  {5862, 5},  {5885, 8},
      {5900, 19}, {5912, 15}, {5913, 14}, {5914, 12}, {5920, 13}, {5926, 16}, {5938, 17}, {5965, 20}, {6187, 17},
  };
  EXPECT_EQ(runs, expected);
  // Within each of the three blocks the runs stand in strictly descending
  // byte order of their family names; a block starts where that order breaks.
  const std::set<int> blockStarts = {0, 5825, 6187};
  // Starts at 1 because the first run has nothing before it, so the 0 in blockStarts is never
  // looked up.
  for (std::size_t r = 1; r < runs.size(); ++r) {
    // ISOM before ILCR descends, since 'S' is above 'L', so 1642 starts no block. ARConden before
    // Sat6HTh ascends, so 5825 does.
    const bool descending = fams[runs[r - 1].second] > fams[runs[r].second];
    EXPECT_EQ(descending, blockStarts.count(runs[r].first) == 0) << "run at " << runs[r].first;
  }
  // A set drops duplicates, so equal sizes mean that no reaction name occurs twice.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

// The index in this list is the family code that kFamilyReactions and the expected runs use, so
// the order matters as much as the texts.
TEST_F(ReactorCatalogueTest, FamilyNamesAreTheFamilyTable) {
  const std::vector<std::string> fams = families();
  for (int f = 0; f < kFamilyCount; ++f) EXPECT_EQ(fams[f], familyTable[f].name);
  EXPECT_EQ(std::set<std::string>(fams.begin(), fams.end()).size(), 21u);
}

// The layout behind the offsets: 4 site terms, WPCT700P at 4, a forward and a backward entry for
// each of 21 families from 5 to 46, then one block per site from 47. A block is a CustFactor and
// 2931 species entries, 2932 in all, so the last entry is 48 + 2932 * 3 + 2930 = 11774.
TEST_F(ReactorCatalogueTest, ParameterNamesFollowSitesFamiliesAndSpecies) {
  const std::vector<std::string> p = params();
  const std::vector<std::string> sp = species();
  const std::vector<std::string> fams = families();
  for (int s = 0; s < reactor->siteCount; ++s) {
    const std::string& site = reactor->siteNames[s];
    EXPECT_EQ(p[s], site);
    EXPECT_EQ(p[47 + 2932 * s], site + "_CustFactor");
    // Stripping "KAds_" and "_<site>" gives the species list, in order.
    const std::string tail = "_" + site;
    std::vector<std::string> stripped;
    for (int i = 0; i < reactor->speciesCount; ++i) {
      const std::string& name = p[48 + 2932 * s + i];
      // Has to come first and be fatal: for a shorter name the unsigned subtractions below would
      // wrap around. "KAds_H2_Met_ADS" has 15 characters, and 15 - 5 - 8 leaves the 2 of "H2".
      ASSERT_GE(name.size(), 5 + tail.size()) << name;
      ASSERT_EQ(name.compare(0, 5, "KAds_"), 0) << name;
      ASSERT_EQ(name.compare(name.size() - tail.size(), tail.size(), tail), 0) << name;
      stripped.push_back(name.substr(5, name.size() - 5 - tail.size()));
    }
    // Comparing whole vectors checks order and completeness at once; a swapped pair of species
    // would pass a comparison of sets.
    EXPECT_EQ(stripped, sp) << site;
  }
  for (int f = 0; f < reactor->familyCount; ++f) {
    EXPECT_EQ(p[5 + 2 * f], fams[f] + "_FWDCust");
    EXPECT_EQ(p[6 + 2 * f], fams[f] + "_BWDCust");
  }
  std::size_t longest = 0, shortest = 1000;
  for (const std::string& name : p) {
    longest = std::max(longest, name.size());
    shortest = std::min(shortest, name.size());
  }
  EXPECT_EQ(longest, 40u);
  EXPECT_EQ(shortest, 7u);
  std::vector<std::string> shortestNames;
  for (const std::string& name : p)
    if (name.size() == 7) shortestNames.push_back(name);
  // The names come in list order. The fourth site, Acid_ADS, has 8 characters and so is not among
  // them.
  EXPECT_EQ(shortestNames, (std::vector<std::string>{"Met_ADS", "HDS_ADS", "HDN_ADS"}));
  // This name has exactly the 40 characters found as the longest above.
  EXPECT_EQ(std::count(p.begin(), p.end(), "KAds_CR_A6_2A4_1N1Ph2ET1BN1_C17_Acid_ADS"), 1);
}

TEST_F(ReactorCatalogueTest, NdgvNamesFollowSitesAndFamilies) {
  const std::vector<std::string> n = ndgv();
  const std::vector<std::string> fams = families();
  // NaphRingNum has to stay last: the sites with only 8 terms use the first 8 of this array and
  // stop before it.
  const char* const terms[] = {"Const", "H2_Const", "H2", "H2S_Const", "H2S", "NH3_Const", "NH3", "AromRingNum",
                               "NaphRingNum"};
  // Differences give the block lengths 9, 9, 8 and 8. The fifth value closes the last block and is
  // also where the family terms begin, so the list ends at 34 + 21 = 55.
  const int blockStart[] = {0, 9, 18, 26, 34};
  for (int s = 0; s < 4; ++s) {
    const std::string site = reactor->siteNames[s];
    for (int t = 0; t < blockStart[s + 1] - blockStart[s]; ++t)
      EXPECT_EQ(n[blockStart[s] + t], site + "_" + terms[t] + "_NDGV");
  }
  for (int f = 0; f < 21; ++f) EXPECT_EQ(n[34 + f], fams[f] + "_FWDHPWR_NDGV");
  EXPECT_EQ(std::set<std::string>(n.begin(), n.end()).size(), 55u);
}

TEST_F(ReactorCatalogueTest, ActivityNamesFollowFamiliesAndReactions) {
  const std::vector<std::string> a = activities();
  const std::vector<std::string> r = reactions();
  const std::vector<std::string> fams = families();
  EXPECT_EQ(a[0], "Global_Activity");
  for (int f = 0; f < 21; ++f) EXPECT_EQ(a[1 + f], fams[f] + "_Act");
  // Reactions start at 22, after the global entry and 21 families. The check is fatal because a
  // single shift would otherwise report thousands of lines.
  for (int k = 0; k < static_cast<int>(r.size()); ++k) ASSERT_EQ(a[22 + k], r[k] + "_Act") << k;
  EXPECT_EQ(std::set<std::string>(a.begin(), a.end()).size(), a.size());
}

// No text of the parameter list occurs in another list, and no reaction or
// family name is a species name.
TEST_F(ReactorCatalogueTest, ListsDoNotShareTexts) {
  const std::vector<std::string> p = params();
  const std::unordered_set<std::string> paramSet(p.begin(), p.end());
  // Checks first that the parameter names are distinct among themselves; the loops below then
  // compare against the set.
  EXPECT_EQ(paramSet.size(), p.size());
  const std::vector<std::string> sp = species();
  const std::unordered_set<std::string> speciesSet(sp.begin(), sp.end());
  // The parameter list is held against the seven others. Since it contains the bare site names, a
  // species or core called "Met_ADS" would fail here.
  for (const auto& other : {sp, cores(), reactions(), families(), ndgv(), activities(), attributes()})
    for (const std::string& name : other) EXPECT_EQ(paramSet.count(name), 0u) << name;
  for (const auto& other : {reactions(), families()})
    for (const std::string& name : other) EXPECT_EQ(speciesSet.count(name), 0u) << name;
}

// The builder refills the model base's lists with the same texts, so the
// maps built before still hold.
TEST_F(ReactorCatalogueTest, ModelBaseListsAndMapsStayValid) {
  for (int i = 0; i < reactor->speciesCount; ++i) {
    ASSERT_EQ(reactor->speciesNames[i], speciesNameTable[i]);
    // Looking each name up must lead back to its own position, which also rules out duplicates, as
    // one name cannot map to two indices.
    ASSERT_EQ(reactor->species_index_of(reactor->speciesNames[i]), i);
  }
  for (int k = 0; k < reactor->coreCount; ++k) EXPECT_EQ(reactor->coreNames[k], coreNameTable[k]);
  for (int j = 0; j < reactor->attributeCount; ++j) EXPECT_EQ(reactor->attribute_column(reactor->attributeNames[j]), j);
  // The lookups above would not notice left-over keys in the map; its size does.
  EXPECT_EQ(reactor->speciesIndex.size(), 2931u);
  EXPECT_EQ(reactor->h2Index, 0);
  EXPECT_TRUE(reactor->supplies_derivatives());
  EXPECT_TRUE(reactor->supplies_pattern());
  EXPECT_EQ(reactor->initial_sparsity_type(), 1);
}

TEST_F(ReactorCatalogueTest, TwoBlocksHoldIdenticalLists) {
  // The lower-case type name shows that it is upper-cased before it is compared. Two integers set
  // the first two fields only. As they differ from the first block's 19 and 4, the comparisons
  // also show that the lists do not depend on them.
  std::unique_ptr<ZELEOBlock> second(registry->CreateBlock("kzeorxr,25,5", "R2"));
  const auto* other = dynamic_cast<KZEORXR*>(second.get());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->minLumpCarbon, 25);
  EXPECT_EQ(other->lumpCarbonInterval, 5);
  // Reads n strings from both arrays, so each must be at least that long.
  auto same = [](const std::unique_ptr<std::string[]>& a, const std::unique_ptr<std::string[]>& b, int n) {
    return std::equal(a.get(), a.get() + n, b.get());
  };
  EXPECT_TRUE(same(reactor->reactionNames, other->reactionNames, kReactionCount));
  EXPECT_TRUE(same(reactor->paramNames, other->paramNames, kParamCount));
  EXPECT_TRUE(same(reactor->ndgvNames, other->ndgvNames, kNdgvCount));
  EXPECT_TRUE(same(reactor->familyNames, other->familyNames, kFamilyCount));
  EXPECT_TRUE(same(reactor->activityNames, other->activityNames, kActivityCount));
  EXPECT_TRUE(same(reactor->speciesNames, other->speciesNames, kSpeciesCount));
  // From here on other points to a destroyed block and must not be used.
  second.reset();
  // Destroying one block leaves the other's lists intact.
  EXPECT_EQ(reactor->activityNames[6548], "DEALK2888_Act");
}

// The fill functions never write past the array they are given.
TEST(CatalogueFill, ShorterAndLongerArrays) {
  struct Case {
    const char* label;
    void (*fill)(std::string*, int);
    int length;
  };
  const Case cases[] = {
      {"reactions", fill_reaction_names, kReactionCount},
      {"families", fill_family_names, kFamilyCount},
      {"params", fill_param_names, kParamCount},
      {"ndgv", fill_ndgv_names, kNdgvCount},
      {"activities", fill_activity_names, kActivityCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The exact fill is the reference for the two others.
    std::vector<std::string> full(c.length);
    c.fill(full.data(), c.length);
    // One string more than the fill is told of. For the 21 families it is given 10 of 11 strings:
    // the first 10 must match the full list and the last must still be "x".
    std::vector<std::string> shorter(c.length / 2 + 1, "x");
    c.fill(shorter.data(), c.length / 2);
    EXPECT_TRUE(std::equal(shorter.begin(), shorter.end() - 1, full.begin()));
    EXPECT_EQ(shorter.back(), "x");
    std::vector<std::string> longer(c.length + 3, "x");
    // Here the whole length is given, so the fill must stop at the end of its own list: of 24
    // strings for the families it writes 21, and the last keeps its "x".
    c.fill(longer.data(), c.length + 3);
    EXPECT_TRUE(std::equal(full.begin(), full.end(), longer.begin()));
    EXPECT_EQ(longer.back(), "x");
    // Nothing is compared: the test is that a null array with a non-zero length is accepted and
    // the call returns.
    c.fill(nullptr, c.length);
  }
}

}  // namespace
