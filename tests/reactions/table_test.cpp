// The reaction table as built: its layout against the catalogue's run table,
// named records, shapes and product orders, the cross-links of every record
// into the catalogue's name lists, balances and duplicate reactions.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/families.h"
#include "model/names.h"
#include "reactions/reaction_rows.h"
#include "reactions/reaction_table.h"

namespace {

// Species indices fall into three ranges: 0 to 2695 for the gases and molecular species, 2696 to
// 2892 for the core fragments, whose names start with "CR_", and 2893 upward for the side-chain
// fragments. block_of and the fragment checks rest on these two bounds, so they must move with the
// species list.
constexpr int kFirstCoreFragment = 2696;
constexpr int kFirstSideChain = 2893;

// The network's 36 runs in table order: block, family, first K, rows.
struct TableRun {
  // 1, 2 or 3, as block_of derives it from a record's species; the records themselves are not
  // asked for a block.
  int block;
  std::string family;
  int firstK;
  int rows;
  bool operator==(const TableRun& o) const {
    return block == o.block && family == o.family && firstK == o.firstK && rows == o.rows;
  }
};
// GoogleTest prints a run through this operator when a comparison fails, and SCOPED_TRACE(runs[i])
// streams it as well.
std::ostream& operator<<(std::ostream& os, const TableRun& r) {
  return os << "{block " << r.block << ", " << r.family << ", K " << r.firstK << ", " << r.rows << " rows}";
}
// The runs touch without gaps: firstK plus rows gives the next firstK, as 0 + 96 = 96 and 96 + 81
// = 177, and the last run ends at 6187 + 340 = 6527, the row count. A family may return in a later
// block, so DEALK has three runs of 2521, 27 and 340 rows. Adding a row to one run shifts firstK
// in the runs after it.
const std::vector<TableRun> kNetworkRuns = {
    {1, "Sat6HTh", 0, 96},       {1, "Sat6HNit", 96, 81},     {1, "Sat6H", 177, 369},     {1, "Sat4HTh", 546, 34},
    {1, "Sat4HNit", 580, 133},   {1, "Sat4H", 713, 329},      {1, "Sat2HS", 1042, 27},    {1, "Sat2HNit", 1069, 28},
    {1, "ROP", 1097, 328},       {1, "PCR", 1425, 162},       {1, "ISOM", 1587, 55},      {1, "ILCR", 1642, 595},
    {1, "HSHDS", 2237, 38},      {1, "HPRYL", 2275, 6},       {1, "HDSTH8H", 2281, 35},   {1, "HDSTH6H", 2316, 31},
    {1, "HDSTH", 2347, 94},      {1, "HDSSS", 2441, 149},     {1, "HDN", 2590, 279},      {1, "DEALK", 2869, 2521},
    {1, "ARConden", 5390, 435},  {2, "Sat6HTh", 5825, 8},     {2, "Sat6HNit", 5833, 4},   {2, "Sat6H", 5837, 19},
    {2, "Sat4HNit", 5856, 6},    {2, "Sat4H", 5862, 23},      {2, "ROP", 5885, 15},       {2, "ILCR", 5900, 12},
    {2, "HDSTH8H", 5912, 1},     {2, "HDSTH6H", 5913, 1},     {2, "HDSTH", 5914, 6},      {2, "HDSSS", 5920, 6},
    {2, "HDN", 5926, 12},        {2, "DEALK", 5938, 27},      {2, "ARConden", 5965, 222}, {3, "DEALK", 6187, 340},
};

// Built on first use and then shared by the tests, which is why it is handed out as const. If the
// build throws, the static stays uninitialised and the next call tries again.
const ReactionTable& table() {
  static const ReactionTable t = build_reaction_table(kReactionCount);
  return t;
}

// The catalogue's lists, as a reactor block fills them.
std::vector<std::string> catalogue_list(void (*fill)(std::string*, int), int count) {
  // The fill function gets a bare pointer and a count, so the vector must already hold that many
  // strings; reserved capacity would not be enough.
  std::vector<std::string> names(static_cast<std::size_t>(count));
  fill(names.data(), count);
  return names;
}
const std::vector<std::string>& reaction_names() {
  static const auto names = catalogue_list(fill_reaction_names, kReactionCount);
  return names;
}
const std::vector<std::string>& family_names() {
  static const auto names = catalogue_list(fill_family_names, kFamilyNameCount);
  return names;
}
const std::vector<std::string>& param_names() {
  static const auto names = catalogue_list(fill_param_names, kParamCount);
  return names;
}
const std::vector<std::string>& activity_names() {
  static const auto names = catalogue_list(fill_activity_names, kActivityCount);
  return names;
}

// The family code indexes familyTable without a range check, so the record must carry a real code.
// name_of below uses at() instead, where a preset index of -1 becomes a huge position and throws.
std::string family_of(const ReactionRecord& r) { return familyTable[r.familyCode].name; }
const std::string& name_of(const ReactionRecord& r) { return reaction_names().at(r.reactionIndex); }
std::string text(const ReactionRecord& r) { return reaction_row_text(r, speciesNameTable); }

// One side-chain species puts a record in block 3; failing that, one core fragment puts it in
// block 2; otherwise it is block 1. K 6526 has reactants 0 and 2900, and 2900 is past 2893, so it
// is block 3. Which side the species stands on does not matter.
int block_of(const ReactionRecord& r) {
  int block = 1;
  for (int i = 0; i < r.reactantCount + r.productCount; ++i) {
    // One counter runs over both sides. With two reactants, i = 3 reads products[1].
    const int s = i < r.reactantCount ? r.reactants[i] : r.products[i - r.reactantCount];
    if (s >= kFirstSideChain) return 3;
    if (s >= kFirstCoreFragment) block = 2;
  }
  return block;
}

// The core of a species as the dealkylation rows name it: the name before
// its last "_C", a "CR_" prefix included; "SC" for the side-chain fragments.
std::string core_of(const std::string& name) { return name.substr(0, name.rfind("_C")); }

// The tests look records up both by position and by reactionIndex, so the two must agree. name_of
// goes by the index, NamedRows by the position.
TEST(ReactionTable, HoldsEveryRowOfTheNetwork) {
  EXPECT_EQ(reactionRowCount, 6527);
  EXPECT_EQ(reactionRowCount, kReactionCount);
  EXPECT_EQ(static_cast<int>(table().size()), kReactionCount);
  for (int k = 0; k < kReactionCount; ++k) {
    ASSERT_NE(table()[k], nullptr) << k;
    ASSERT_EQ(table()[k]->reactionIndex, k);
  }
}

TEST(ReactionTable, FirstRecordInFull) {
  const ReactionRecord& r = *table().at(0);
  EXPECT_EQ(name_of(r), "Sat6HTh1");
  EXPECT_EQ(text(r), "3 H2 + A6_1N1Ph1SS1_C14 -> N2Ph1SS1_C14");
  EXPECT_EQ(r.reactionIndex, 0);
  EXPECT_EQ(r.reactantCount, 2);
  EXPECT_EQ(r.productCount, 1);
  EXPECT_EQ(r.activityRefCount, 3);
  EXPECT_EQ(r.kadsParamCount, 2);
  EXPECT_EQ(r.reversible, 1);
  EXPECT_EQ(r.siteType, 0);
  EXPECT_EQ(r.sitePower, 2.0);
  EXPECT_EQ(r.familyCode, 0);
  // In the two records pinned in full, the customisation parameters sit at 5 + 2 * familyCode and
  // the position after it: 5 and 6 for family 0, and 39 and 40 for family 17, since 5 + 34 = 39.
  EXPECT_EQ(r.fwdCustParam, 5);
  EXPECT_EQ(r.bwdCustParam, 6);
  EXPECT_EQ(r.reactants[0], 0);
  EXPECT_EQ(r.reactants[1], 212);
  EXPECT_EQ(r.reactantCoefs[0], 3.0);
  EXPECT_EQ(r.reactantCoefs[1], 1.0);
  EXPECT_EQ(r.products[0], 204);
  EXPECT_EQ(r.productCoefs[0], 1.0);
  // Three activities apply: the global one at 0, the family's at 1 + familyCode and the reaction's
  // own at 22 + K. Here that gives 0, 1 and 22; for K 6526 of family 17 it gives 0, 18 and 6548.
  EXPECT_EQ(r.activityRefs[0], 0);
  EXPECT_EQ(r.activityRefs[1], 1);
  EXPECT_EQ(r.activityRefs[2], 22);
  // A null array must stop the test here, because the next lines index it.
  ASSERT_NE(r.kadsParams, nullptr);
  // The adsorption positions follow the reactants in order, offset by species index within the
  // site's group: hydrogen, species 0, is at 48, and species 212 at 48 + 212 = 260.
  EXPECT_EQ(r.kadsParams[0], 48);
  EXPECT_EQ(r.kadsParams[1], 260);
}

TEST(ReactionTable, LastRecordInFull) {
  const ReactionRecord& r = *table().at(6526);
  EXPECT_EQ(name_of(r), "DEALK2888");
  EXPECT_EQ(text(r), "H2 + SC_C3 -> LE_C3 + SC_C0");
  EXPECT_EQ(r.reactionIndex, 6526);
  EXPECT_EQ(r.reactantCount, 2);
  EXPECT_EQ(r.productCount, 2);
  EXPECT_EQ(r.activityRefCount, 3);
  EXPECT_EQ(r.kadsParamCount, 2);
  EXPECT_EQ(r.reversible, 0);
  EXPECT_EQ(r.siteType, 1);
  EXPECT_EQ(r.sitePower, 1.0);
  EXPECT_EQ(r.familyCode, 17);
  EXPECT_EQ(r.fwdCustParam, 39);
  EXPECT_EQ(r.bwdCustParam, 40);
  EXPECT_EQ(r.reactants[0], 0);
  EXPECT_EQ(r.reactants[1], 2900);
  EXPECT_EQ(r.reactantCoefs[0], 1.0);
  EXPECT_EQ(r.reactantCoefs[1], 1.0);
  EXPECT_EQ(r.products[0], 5);
  EXPECT_EQ(r.products[1], 2895);
  EXPECT_EQ(r.productCoefs[0], 1.0);
  EXPECT_EQ(r.productCoefs[1], 1.0);
  EXPECT_EQ(r.activityRefs[0], 0);
  EXPECT_EQ(r.activityRefs[1], 18);
  EXPECT_EQ(r.activityRefs[2], 6548);
  ASSERT_NE(r.kadsParams, nullptr);
  // This record is on site 1, whose group starts at 2980 for species 0, so species 2900 is at 2980
  // + 2900 = 5880.
  EXPECT_EQ(r.kadsParams[0], 2980);
  EXPECT_EQ(r.kadsParams[1], 5880);
  // The positions name what they should in the catalogue's lists.
  EXPECT_EQ(param_names()[39], "DEALK_FWDCust");
  EXPECT_EQ(param_names()[40], "DEALK_BWDCust");
  EXPECT_EQ(param_names()[2980], "KAds_H2_Acid_ADS");
  EXPECT_EQ(param_names()[5880], "KAds_SC_C3_Acid_ADS");
  EXPECT_EQ(activity_names()[18], "DEALK_Act");
  EXPECT_EQ(activity_names()[6548], "DEALK2888_Act");
  // Position 6548 above holds the same name, so the activity of the last reaction also closes the
  // list.
  EXPECT_EQ(activity_names().back(), "DEALK2888_Act");
}

// The count must match the rows exactly: one too few, one too many, zero, a negative value and the
// largest int are all refused. EXPECT_THROW accepts std::length_error or a type derived from it,
// so an INT_MAX that got as far as a failed allocation, with std::bad_alloc, would fail this test.
TEST(ReactionTable, ACountThatDisagreesWithTheRowsFailsCleanly) {
  for (int count : {reactionRowCount - 1, reactionRowCount + 1, 0, -1, INT_MAX}) {
    SCOPED_TRACE(count);
    EXPECT_THROW(build_reaction_table(count), std::length_error);
  }
}

// The runs as the records fall: consecutive records of one family and block.
std::vector<TableRun> runs_of_the_table() {
  std::vector<TableRun> runs;
  for (const auto& r : table()) {
    const int block = block_of(*r);
    // The empty test must come first, since back() on an empty vector is undefined. A change of
    // block or of family opens a new run: at K 5390 the family turns from DEALK to ARConden, and
    // at K 5825 both change.
    if (runs.empty() || runs.back().block != block || runs.back().family != family_of(*r)) {
      // A run opens with zero rows because the increment below also counts the record that opened
      // it.
      runs.push_back({block, family_of(*r), r->reactionIndex, 0});
    }
    ++runs.back().rows;
  }
  return runs;
}

TEST(ReactionTable, RunLayout) { EXPECT_EQ(runs_of_the_table(), kNetworkRuns); }

// The catalogue numbers its reaction names by the same runs.
TEST(ReactionTable, RunLayoutIsTheCataloguesRunTable) {
  const auto runs = runs_of_the_table();
  // The loop indexes runs up to the catalogue's count, so a different size has to end the test
  // here.
  ASSERT_EQ(static_cast<int>(runs.size()), kReactionRunCount);
  for (int i = 0; i < kReactionRunCount; ++i) {
    SCOPED_TRACE(runs[i]);
    EXPECT_EQ(familyTable[reactionRunTable[i].familyCode].name, runs[i].family);
    // The first K is not compared. It follows from the row counts, being the sum of the rows in
    // the runs before it.
    EXPECT_EQ(reactionRunTable[i].reactions, runs[i].rows);
  }
}

// A position in the table, with the name and the text the record there must have.
struct NamedRow {
  int k;
  const char* name;
  const char* row;
};

// The texts are compared as strings, so they also pin the order of species: K 1429 and K 1433 are
// one reaction with its products swapped, and both orders are wanted. The number in a name carries
// on from block to block. K 6187 opens block 3 as DEALK2549 because blocks 1 and 2 hold 2521 + 27
// = 2548 rows of that family. Inserting a row therefore changes the positions and many of the
// names after it.
TEST(ReactionTable, NamedRows) {
  const NamedRow cases[] = {
      {0, "Sat6HTh1", "3 H2 + A6_1N1Ph1SS1_C14 -> N2Ph1SS1_C14"},
      {1, "Sat6HTh2", "3 H2 + A6_1SS1_C9 -> N1SS1_C9"},
      {11, "Sat6HTh12", "3 H2 + A6_2A4_1Ph1ET1_C31 -> A6_1A4_1N1Ph1SS1_C31"},
      {95, "Sat6HTh96", "3 H2 + A6_2Ph1HT1_C36 -> A6_1N1Ph1SS1_C36"},
      {96, "Sat6HNit1", "3 H2 + A6_1BN1_C10 -> SN1_C10"},
      {177, "Sat6H1", "3 H2 + A6_1_C10 -> N1_C10"},
      {210, "Sat6H34", "3 H2 + A6_1_C43 -> N1_C43"},
      {211, "Sat6H35", "3 H2 + A6_1_C6 -> N1_C6"},
      {214, "Sat6H38", "3 H2 + A6_1_C9 -> N1_C9"},
      {215, "Sat6H39", "3 H2 + A6_1N1_C10 -> N2_C10"},
      {298, "Sat6H122", "3 H2 + A6_1N1Ph1SS1_C14 -> N2Ph1SS1_C14"},
      {478, "Sat6H302", "3 H2 + A6_1SS1_C9 -> N1SS1_C9"},
      {546, "Sat4HTh1", "2 H2 + ET1_C10 -> SS1_C10"},
      {580, "Sat4HNit1", "2 H2 + A6_1A4_1BN1_C13 -> A6_1SN1_C13"},
      {713, "Sat4H1", "2 H2 + A6_1A4_1_C10 -> A6_1N1_C10"},
      {1042, "Sat2HS1", "H2 + A6_1ET1_C13 -> A6_1SS1_C13"},
      {1069, "Sat2HNit1", "H2 + A6_1NN1_C13 -> A6_1SN1_C13"},
      {1097, "ROP1", "H2 + A6_1A4_1N1_C14 -> A6_1A4_1_C14"},
      {1257, "ROP161", "H2 + A6_1N1BN1_C9 -> A6_1BN1_C9"},
      {1280, "ROP184", "H2 + A6_1N2_C14 -> A6_1N1_C14"},
      {1281, "ROP185", "H2 + A6_1N2_C19 -> A6_1N1_C19"},
      {1361, "ROP265", "H2 + A6_2N1Ph1_C18 -> A6_2Ph1_C18"},
      {1424, "ROP328", "H2 + A6_2N1Ph1NN1_C35 -> A6_2Ph1NN1_C35"},
      {1425, "PCR1", "H2 + MBP_C10 -> LE_C4 + NP_C6"},
      {1429, "PCR5", "H2 + MBP_C11 -> LE_C3 + SBP_C8"},
      {1433, "PCR9", "H2 + MBP_C11 -> SBP_C8 + LE_C3"},
      {1495, "PCR71", "H2 + MBP_C7 -> LE_C4 + LE_C3"},
      {1496, "PCR72", "H2 + MBP_C8 -> 2 LE_C4"},
      {1502, "PCR78", "H2 + SBP_C10 -> 2 NP_C5"},
      {1568, "PCR144", "H2 + SBP_C38 -> NP_C17 + NP_C21"},
      {1578, "PCR154", "H2 + SBP_C43 -> NP_C19 + NP_C24"},
      {1586, "PCR162", "H2 + SBP_C9 -> NP_C6 + LE_C3"},
      {1587, "ISOM1", "NP_C10 -> SBP_C10"},
      {1622, "ISOM36", "NP_C5 -> SBP_C5"},
      {1627, "ISOM41", "SBP_C10 -> MBP_C10"},
      {1641, "ISOM55", "SBP_C9 -> MBP_C9"},
      {1642, "ILCR1", "H2 + A6_2A4_4_C33 -> A6_1A4_1_C11 + A6_1A4_3_C22"},
      {1645, "ILCR4", "H2 + A6_2A4_4_C36 -> A6_1A4_1_C13 + A6_1A4_3_C23"},
      {1648, "ILCR7", "H2 + A6_2A4_4_C39 -> A6_1A4_3_C23 + A6_1A4_1_C16"},
      {1754, "ILCR113", "H2 + A6_2A4_6_C38 -> A6_1A4_3_C18 + A6_1A4_3_C20"},
      {1941, "ILCR300", "H2 + A6_3A4_1Ph1HT1_C90 -> A6_2Ph1HT1_C15 + A6_1A4_1_C75"},
      {2194, "ILCR553", "H2 + A6_4A4_2Ph2HT2_C39 -> A6_2A4_1Ph1ET1_C18 + A6_2A4_1Ph1ET1_C21"},
      {2236, "ILCR595", "H2 + A6_4A4_2Ph2HT2_C81 -> A6_2A4_1Ph1HT1_C19 + A6_2A4_1Ph1ET1_C62"},
      {2237, "HSHDS1", "H2 + HS_C10 -> NP_C10 + H2S"},
      {2267, "HSHDS31", "H2 + HS_C4 -> LE_C4 + H2S"},
      {2275, "HPRYL1", "H2 + LE_C2 -> 2 LE_C1"},
      {2278, "HPRYL4", "H2 + LE_C4 -> LE_C3 + LE_C1"},
      {2280, "HPRYL6", "H2 + NP_C5 -> LE_C4 + LE_C1"},
      {2281, "HDSTH8H1", "4 H2 + ET1_C10 -> H2S + SBP_C10"},
      {2312, "HDSTH8H32", "4 H2 + ET1_C5 -> H2S + SBP_C5"},
      {2314, "HDSTH8H34", "4 H2 + ET1_C9 -> H2S + SBP_C9"},
      {2315, "HDSTH8H35", "4 H2 + ET1_C4 -> H2S + LE_C4"},
      {2316, "HDSTH6H1", "3 H2 + A6_1ET1_C10 -> H2S + A6_1_C10"},
      {2347, "HDSTH1", "2 H2 + A6_2A4_1Ph1ET1_C18 -> H2S + A6_2A4_1Ph1_C18"},
      {2360, "HDSTH14", "2 H2 + A6_2A4_1Ph1HT1_C18 -> H2S + A6_2A4_1Ph1_C18"},
      {2361, "HDSTH15", "2 H2 + A6_2A4_1Ph1HT1_C23 -> A6_2A4_1Ph1_C23 + H2S"},
      {2373, "HDSTH27", "2 H2 + A6_2N1Ph1ET1_C18 -> H2S + A6_2N1Ph1_C18"},
      {2441, "HDSSS1", "2 H2 + A6_1A4_1N1Ph1SS1_C18 -> H2S + A6_1A4_1N1Ph1_C18"},
      {2589, "HDSSS149", "2 H2 + SS1_C9 -> H2S + SBP_C9"},
      {2590, "HDN1", "2 H2 + A6_1A4_1N1Ph1SN1_C18 -> NH3 + A6_1A4_1N1Ph1_C18"},
      {2774, "HDN185", "2 H2 + N1SN1_C9 -> N1_C9 + NH3"},
      {2799, "HDN210", "2 H2 + SN1_C10 -> NH3 + SBP_C10"},
      {2800, "HDN211", "2 H2 + SN1_C10 -> NP_C10 + NH3"},
      {2868, "HDN279", "2 H2 + SN1_C9 -> NP_C9 + NH3"},
      {5825, "Sat6HTh97", "3 H2 + CR_A6_1N1Ph1SS1_C14 -> CR_N2Ph1SS1_C14"},
      {5826, "Sat6HTh98", "3 H2 + CR_A6_1SS1_C9 -> CR_N1SS1_C9"},
      {5844, "Sat6H377", "3 H2 + CR_A6_1N1Ph1SS1_C14 -> CR_N2Ph1SS1_C14"},
      {5851, "Sat6H384", "3 H2 + CR_A6_1SS1_C9 -> CR_N1SS1_C9"},
      {5856, "Sat4HNit134", "2 H2 + CR_A6_1A4_1BN1_C13 -> CR_A6_1SN1_C13"},
      {5857, "Sat4HNit135", "2 H2 + CR_A6_1A4_1BN1_C9 -> CR_A6_1SN1_C9"},
      {5884, "Sat4H352", "2 H2 + CR_A6_2A4_1Ph1NN1_C18 -> CR_A6_2N1Ph1NN1_C18"},
      {5885, "ROP329", "H2 + CR_A6_1A4_1N1_C14 -> CR_A6_1A4_1_C14"},
      {5891, "ROP335", "H2 + CR_A6_1N1_C10 -> CR_A6_1_C10"},
      {5899, "ROP343", "H2 + CR_A6_2N1Ph1NN1_C18 -> CR_A6_2Ph1NN1_C18"},
      {5900, "ILCR596", "H2 + CR_A6_2A4_4_C33 -> A6_1A4_1_C11 + CR_A6_1A4_3_C22"},
      {5901, "ILCR597", "H2 + CR_A6_2A4_5_C33 -> CR_A6_1A4_2_C14 + A6_1A4_3_C19"},
      {5911, "ILCR607", "H2 + CR_A6_4A4_2Ph2HT2_C37 -> A6_2A4_1Ph1HT1_C19 + CR_A6_2A4_1Ph1ET1_C18"},
      {5912, "HDSTH8H36", "4 H2 + CR_ET1_C4 -> H2S + CR_LE_C4"},
      {5913, "HDSTH6H32", "3 H2 + CR_A6_1ET1_C8 -> H2S + CR_A6_1_C8"},
      {5919, "HDSTH100", "2 H2 + CR_A6_2Ph1HT1_C14 -> H2S + CR_A6_2Ph1_C14"},
      {5925, "HDSSS155", "2 H2 + CR_SS1_C5 -> H2S + CR_SBP_C5"},
      {5934, "HDN288", "2 H2 + CR_N1SN1_C9 -> CR_N1_C9 + NH3"},
      {5936, "HDN290", "2 H2 + CR_SN1_C5 -> NH3 + CR_SBP_C5"},
      {5937, "HDN291", "2 H2 + CR_SN1_C5 -> CR_NP_C5 + NH3"},
      {2869, "DEALK1", "H2 + A6_1_C10 -> A6_1_C7 + LE_C3"},
      {2880, "DEALK12", "H2 + A6_1_C13 -> A6_1_C9 + LE_C4"},
      {2881, "DEALK13", "H2 + A6_1_C13 -> LE_C4 + A6_1_C9"},
      {3208, "DEALK340", "H2 + A6_1_C9 -> LE_C3 + A6_1_C6"},
      {3211, "DEALK343", "H2 + A6_1A4_1_C14 -> LE_C4 + A6_1A4_1_C10"},
      {3213, "DEALK345", "H2 + A6_1A4_1_C15 -> NP_C5 + A6_1A4_1_C10"},
      {3444, "DEALK576", "H2 + A6_1A4_1N1Ph1_C41 -> NP_C23 + A6_1A4_1N1Ph1_C18"},
      {3661, "DEALK793", "H2 + A6_1A4_4_C32 -> NP_C10 + A6_1A4_4_C22"},
      {3662, "DEALK794", "H2 + A6_1BN1_C10 -> NP_C5 + A6_1BN1_C5"},
      {3721, "DEALK853", "H2 + A6_1BN1_C8 -> LE_C3 + A6_1BN1_C5"},
      {3957, "DEALK1089", "H2 + A6_1N1Ph1_C14 -> N1_C7 + A6_1_C7"},
      {3959, "DEALK1091", "H2 + A6_1N1Ph1_C19 -> A6_1N1Ph1_C14 + NP_C5"},
      {3960, "DEALK1092", "H2 + A6_1N1Ph1_C19 -> N1_C12 + A6_1_C7"},
      {3961, "DEALK1093", "H2 + A6_1N1Ph1_C19 -> N1_C7 + A6_1_C12"},
      {3962, "DEALK1094", "H2 + A6_1N1Ph1_C19 -> NP_C5 + A6_1N1Ph1_C14"},
      {4496, "DEALK1628", "H2 + A6_1SS1_C39 -> NP_C24 + A6_1SS1_C15"},
      {4497, "DEALK1629", "H2 + A6_2A4_1Ph1_C23 -> A6_2A4_1Ph1_C18 + NP_C5"},
      {4648, "DEALK1780", "H2 + A6_2Ph1_C23 -> A6_2Ph1_C14 + NP_C9"},
      {4649, "DEALK1781", "H2 + A6_2Ph1_C23 -> A6_2Ph1_C14 + SBP_C9"},
      {4830, "DEALK1962", "H2 + N1_C15 -> NP_C8 + N1_C7"},
      {4883, "DEALK2015", "H2 + N1_C34 -> N1_C10 + NP_C24"},
      {4887, "DEALK2019", "H2 + N1_C34 -> NP_C24 + N1_C10"},
      {4894, "DEALK2026", "H2 + N1_C36 -> N1_C12 + NP_C24"},
      {4897, "DEALK2029", "H2 + N1_C36 -> NP_C24 + N1_C12"},
      {4936, "DEALK2068", "H2 + N1_C44 -> NP_C38 + N1_C6"},
      {5389, "DEALK2521", "H2 + SS1_C9 -> LE_C4 + SS1_C5"},
      {5390, "ARConden1", "2 A6_1A4_1_C10 -> 2 H2 + A6_2A4_2N1Ph2_C20"},
      {5391, "ARConden2", "2 A6_1A4_1_C10 -> A6_2A4_2N1Ph2_C20 + 2 H2"},
      {5401, "ARConden12", "2 A6_2A4_1Ph1_C18 -> 2 H2 + A6_4A4_2N1Ph4_C36"},
      {5406, "ARConden17", "A6_1A4_1_C10 + A6_1A4_1BN1_C9 -> 2 H2 + A6_2A4_2N1Ph2BN1_C19"},
      {5679, "ARConden290", "A6_1ET1_C8 + A6_2A4_1Ph1_C18 -> 2 H2 + A6_3A4_1N1Ph3ET1_C26"},
      {5702, "ARConden313", "A6_1ET1_C9 + A6_1A4_3_C18 -> 2 H2 + A6_2A4_3N1Ph2ET1_C27"},
      {5772, "ARConden383", "A6_1NN1_C9 + A6_2A4_1Ph1_C18 -> 2 H2 + A6_3A4_1N1Ph3NN1_C27"},
      {5824, "ARConden435", "A6_2Ph1_C14 + A6_2A4_1Ph1HT1_C18 -> 2 H2 + A6_4A4_1N1Ph4HT1_C32"},
      {5938, "DEALK2522", "H2 + CR_A6_1_C10 -> CR_A6_1_C7 + LE_C3"},
      {5942, "DEALK2526", "H2 + CR_A6_1A4_1_C14 -> LE_C4 + CR_A6_1A4_1_C10"},
      {5953, "DEALK2537", "H2 + CR_A6_1N1Ph1_C14 -> CR_N1_C7 + A6_1_C7"},
      {5954, "DEALK2538", "H2 + CR_A6_1N1Ph1_C14 -> N1_C7 + CR_A6_1_C7"},
      {5957, "DEALK2541", "H2 + CR_A6_1N2Ph1_C18 -> CR_A6_1N2Ph1_C13 + NP_C5"},
      {5965, "ARConden436", "2 CR_A6_1A4_1_C10 -> 2 H2 + CR_A6_2A4_2N1Ph2_C20"},
      {5966, "ARConden437", "2 CR_A6_1A4_1_C10 -> CR_A6_2A4_2N1Ph2_C20 + 2 H2"},
      {5973, "ARConden444", "CR_A6_1A4_1_C10 + A6_1A4_1BN1_C9 -> 2 H2 + CR_A6_2A4_2N1Ph2BN1_C19"},
      {5974, "ARConden445", "A6_1A4_1_C10 + CR_A6_1A4_1BN1_C9 -> 2 H2 + CR_A6_2A4_2N1Ph2BN1_C19"},
      {6120, "ARConden591", "A6_1ET1_C9 + CR_A6_1A4_3_C18 -> 2 H2 + CR_A6_2A4_3N1Ph2ET1_C27"},
      {6186, "ARConden657", "A6_2Ph1_C14 + CR_A6_2A4_1Ph1HT1_C18 -> 2 H2 + CR_A6_4A4_1N1Ph4HT1_C32"},
      {6187, "DEALK2549", "H2 + SC_C4 -> SC_C1 + LE_C3"},
      {6188, "DEALK2550", "H2 + SC_C4 -> LE_C4 + SC_C0"},
      {6198, "DEALK2560", "H2 + SC_C7 -> SC_C3 + LE_C4"},
      {6199, "DEALK2561", "H2 + SC_C7 -> LE_C4 + SC_C3"},
      {6523, "DEALK2885", "H2 + SC_C37 -> SC_C0 + NP_C37"},
      {6526, "DEALK2888", "H2 + SC_C3 -> LE_C3 + SC_C0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ReactionRecord& r = *table().at(c.k);
    EXPECT_EQ(name_of(r), c.name);
    EXPECT_EQ(text(r), c.row);
  }
}

// The row's shape: "H2", "H2S" and "NH3" by name, other reactants as X and W,
// other products as Y and Z, coefficients as written.
std::string shape(const ReactionRecord& r) {
  // Renders one side. The first species that is not a gas gets letter a and later ones get b,
  // while the gases leave the letter unused. K 1496, "H2 + MBP_C8 -> 2 LE_C4", becomes "H2 + X ->
  // 2 Y".
  auto side = [](int count, const int* species, const double* coefs, const char* a, const char* b) {
    std::string out;
    const char* next = a;
    for (int i = 0; i < count; ++i) {
      if (i) out += " + ";
      // A coefficient of one is left out. The cast drops the decimals that std::to_string would
      // give a double, so 2.0 is written as "2".
      if (coefs[i] != 1.0) out += std::to_string(static_cast<int>(coefs[i])) + " ";
      // Species 0, 1 and 2 are H2, H2S and NH3, which keep their names in the shape.
      if (species[i] <= 2) {
        out += speciesNameTable[species[i]];
      } else {
        out += next;
        next = b;
      }
    }
    return out;
  };
  return side(r.reactantCount, r.reactants.get(), r.reactantCoefs.get(), "X", "W") + " -> " +
         side(r.productCount, r.products.get(), r.productCoefs.get(), "Y", "Z");
}

TEST(ReactionTable, ShapesOfEachFamily) {
  // The counts join a family's blocks: Sat6H has 369 + 19 = 388 rows, and ARConden 435 + 222 =
  // 657, which is 637 + 18 + 2. Because whole maps are compared, a new shape or an unlisted family
  // fails as surely as a wrong count.
  const std::map<std::string, std::map<std::string, int>> expected = {
      {"Sat6HTh", {{"3 H2 + X -> Y", 104}}},
      {"Sat6HNit", {{"3 H2 + X -> Y", 85}}},
      {"Sat6H", {{"3 H2 + X -> Y", 388}}},
      {"Sat4HTh", {{"2 H2 + X -> Y", 34}}},
      {"Sat4HNit", {{"2 H2 + X -> Y", 139}}},
      {"Sat4H", {{"2 H2 + X -> Y", 352}}},
      {"Sat2HS", {{"H2 + X -> Y", 27}}},
      {"Sat2HNit", {{"H2 + X -> Y", 28}}},
      {"ROP", {{"H2 + X -> Y", 343}}},
      {"PCR", {{"H2 + X -> Y + Z", 142}, {"H2 + X -> 2 Y", 20}}},
      {"ISOM", {{"X -> Y", 55}}},
      {"HPRYL", {{"H2 + X -> Y + Z", 4}, {"H2 + X -> 2 Y", 2}}},
      {"HDSTH", {{"2 H2 + X -> H2S + Y", 88}, {"2 H2 + X -> Y + H2S", 12}}},
      {"HDSSS", {{"2 H2 + X -> H2S + Y", 155}}},
      {"HDSTH6H", {{"3 H2 + X -> H2S + Y", 32}}},
      {"HDSTH8H", {{"4 H2 + X -> H2S + Y", 36}}},
      {"HDN", {{"2 H2 + X -> NH3 + Y", 253}, {"2 H2 + X -> Y + NH3", 38}}},
      {"DEALK", {{"H2 + X -> Y + Z", 2888}}},
      {"HSHDS", {{"H2 + X -> Y + H2S", 38}}},
      {"ILCR", {{"H2 + X -> Y + Z", 607}}},
      {"ARConden", {{"X + W -> 2 H2 + Y", 637}, {"2 X -> 2 H2 + Y", 18}, {"2 X -> Y + 2 H2", 2}}},
  };
  std::map<std::string, std::map<std::string, int>> got;
  std::map<std::pair<int, int>, int> counts;
  for (const auto& r : table()) {
    ++got[family_of(*r)][shape(*r)];
    ++counts[{r->reactantCount, r->productCount}];
  }
  EXPECT_EQ(got, expected);
  // (reactants, products) per record.
  const std::map<std::pair<int, int>, int> whole = {{{2, 2}, 4930}, {{2, 1}, 1522}, {{1, 1}, 55}, {{1, 2}, 20}};
  // These sum to 6527. The 1522 records of shape (2, 1) are the 1500 rows of the Sat families and
  // ROP, plus 20 of PCR and 2 of HPRYL that double a single product. The 55 are ISOM, and the 20
  // are the ARConden rows that double one reactant.
  EXPECT_EQ(counts, whole);
}

// Which species stands first, where the network fixes it by count.  A
// dealkylation row has its residue (a product of the reactant's own core)
// or its light species ("LE", "NP" or "SBP") first, or, splitting a linked
// core into two ring species, its "N1" species.
TEST(ReactionTable, WhichSpeciesStandsFirst) {
  auto core = [](int s) { return core_of(speciesNameTable[s]); };
  auto carbon = [](int s) {
    const std::string name = speciesNameTable[s];
    return std::stoi(name.substr(name.rfind("_C") + 2));
  };
  auto light = [&](int s) { return core(s) == "LE" || core(s) == "NP" || core(s) == "SBP"; };
  // The upper bound matters here: without it a side-chain fragment would count as a core fragment.
  auto fragment = [](int s) { return s >= kFirstCoreFragment && s < kFirstSideChain; };
  // Counts by label. A label comes into being with its first hit, so the expected map lists just
  // those that occur.
  std::map<std::string, int> got;
  for (const auto& p : table()) {
    const ReactionRecord& r = *p;
    const std::string family = family_of(r);
    const int block = block_of(r);
    if (family == "DEALK") {
      // The reactant that splits is at position 1, since hydrogen leads these rows.
      const int x = r.reactants[1], y = r.products[0], z = r.products[1];
      if (core(y) == core(x) && light(z)) {
        // K 2880, "A6_1_C13 -> A6_1_C9 + LE_C4" beside its hydrogen, lands here: the first product
        // keeps the core A6_1 and the second is light. K 2881 has the same products the other way
        // round and takes the next branch.
        ++got["DEALK residue first"];
        ++got["DEALK light species " + core(z)];
      } else if (core(z) == core(x) && light(y)) {
        ++got["DEALK light species first"];
        ++got["DEALK light species " + core(y)];
      } else if (core(y) == "N1" || core(y) == "CR_N1") {
        // Reached when no product keeps the reactant's core beside a light species. K 3957 splits
        // A6_1N1Ph1_C14 into N1_C7 and A6_1_C7. In block 2 either half may carry the prefix, so K
        // 5953 starts with CR_N1_C7 and K 5954 with plain N1_C7.
        ++got["DEALK split, N1 species first"];
      } else {
        // Putting the row's text in the label makes the final comparison both fail and show which
        // row fitted no pattern.
        ++got["DEALK neither: " + text(r)];
      }
    } else if (family == "HDN" && block == 1) {
      ++got[r.products[0] == 2 ? "HDN block 1, NH3 first" : "HDN block 1, NH3 second"];
    } else if (family == "HPRYL" && r.productCount == 2) {
      // Rows with two equal pieces have a single product with coefficient 2 and are kept out by
      // the condition above, which leaves 4 of the 6 HPRYL rows.
      ++got[carbon(r.products[0]) > carbon(r.products[1]) ? "HPRYL larger piece first" : "HPRYL smaller piece first"];
    } else if (family == "ILCR" && block == 2) {
      ++got[fragment(r.products[0]) ? "ILCR block 2, first product the core fragment"
                                     : "ILCR block 2, second product the core fragment"];
    } else if (family == "ARConden" && block == 2 && r.reactantCount == 2) {
      // The 8 block-2 rows that double one reactant have no order to test, so 222 - 8 = 214 rows
      // are counted, 106 + 108.
      ++got[fragment(r.reactants[0]) ? "ARConden block 2, first reactant the core fragment"
                                     : "ARConden block 2, second reactant the core fragment"];
    }
  }
  // The groups check each other. The three DEALK orders give 1317 + 1477 + 94 = 2888 rows, and the
  // three light species give 329 + 2401 + 64 = 2794, which is 1317 + 1477, the rows that have a
  // light product.
  const std::map<std::string, int> expected = {
      {"DEALK residue first", 1317},
      {"DEALK light species first", 1477},
      {"DEALK split, N1 species first", 94},
      {"DEALK light species LE", 329},
      {"DEALK light species NP", 2401},
      {"DEALK light species SBP", 64},
      {"HDN block 1, NH3 first", 243},
      {"HDN block 1, NH3 second", 36},
      {"HPRYL larger piece first", 3},
      {"HPRYL smaller piece first", 1},
      {"ILCR block 2, first product the core fragment", 9},
      {"ILCR block 2, second product the core fragment", 3},
      {"ARConden block 2, first reactant the core fragment", 106},
      {"ARConden block 2, second reactant the core fragment", 108},
  };
  EXPECT_EQ(got, expected);
}

// Site, exponent and reversibility of every family as the network fixes them.
TEST(ReactionTable, FamilyConstantsOfEveryRecord) {
  // The sets hold family codes. From 0 to 20, code 16 is the one in none of the three site sets,
  // and it falls through to site 3 below.
  const std::set<int> metal = {0, 1, 2, 3, 4, 5, 6, 7, 11, 20}, acid = {8, 9, 10, 17, 19},
                      sulfur = {12, 13, 14, 15, 18}, reversible = {0, 1, 2, 3, 4, 5, 6, 7, 10};
  // Indexed by site: K 0 of family 0 is on site 0 with exponent 2, and K 6526 of family 17 is on
  // site 1 with exponent 1.
  const double powerOfSite[4] = {2.0, 1.0, 3.0, 2.0};
  for (const auto& r : table()) {
    const int f = r->familyCode;
    ASSERT_TRUE(f >= 0 && f < kFamilyCount);
    const int site = metal.count(f) ? 0 : acid.count(f) ? 1 : sulfur.count(f) ? 2 : 3;
    ASSERT_EQ(r->siteType, site) << name_of(*r);
    ASSERT_EQ(r->sitePower, powerOfSite[site]) << name_of(*r);
    ASSERT_EQ(r->reversible, reversible.count(f) ? 1 : 0) << name_of(*r);
    // The record is checked a second time, against familyTable. The constants written out above
    // still catch a change that alters the table and the records together.
    ASSERT_EQ(r->siteType, familyTable[f].siteType);
    ASSERT_EQ(r->sitePower, familyTable[f].sitePower);
    ASSERT_EQ(r->reversible, familyTable[f].reversible);
  }
}

// Every record against the catalogue's lists, as fill_reaction_names,
// fill_family_names, fill_param_names and fill_activity_names give them: its
// name is its family's name and its ordinal within the family, and each
// position it holds names the parameter or activity it should.
TEST(ReactionTable, CrossLinksToTheCataloguesLists) {
  const char* const kSiteNames[4] = {"Met_ADS", "Acid_ADS", "HDS_ADS", "HDN_ADS"};
  ASSERT_EQ(reaction_names().size(), table().size());
  // Rows seen so far in each family. It is not reset between blocks, so the first Sat6HTh row of
  // block 2 must be number 97, after the 96 of block 1.
  std::vector<int> ordinal(kFamilyNameCount, 0);
  for (const auto& r : table()) {
    const std::string& name = name_of(*r);
    SCOPED_TRACE(name + ": " + text(*r));
    ASSERT_TRUE(r->familyCode >= 0 && r->familyCode < kFamilyNameCount);
    const std::string& family = family_names()[r->familyCode];
    // Finds where the trailing digits start. A digit inside the family name does no harm: in
    // "HDSTH8H35" the last character that is not a digit is the H at position 6, so the name
    // splits at 7 into "HDSTH8H" and "35".
    const std::size_t digits = name.find_last_not_of("0123456789") + 1;
    // A name without a trailing number would put digits at the end of the string and leave no
    // ordinal to compare.
    ASSERT_LT(digits, name.size());
    ASSERT_NE(name[digits], '0');
    ASSERT_EQ(name.substr(0, digits), family);
    // The increment comes first, so ordinals start at 1. The check depends on the records being
    // visited in table order.
    ASSERT_EQ(name.substr(digits), std::to_string(++ordinal[r->familyCode]));

    ASSERT_EQ(param_names().at(r->fwdCustParam), family + "_FWDCust");
    ASSERT_EQ(param_names().at(r->bwdCustParam), family + "_BWDCust");
    ASSERT_EQ(r->activityRefCount, 3);
    ASSERT_EQ(activity_names().at(r->activityRefs[0]), "Global_Activity");
    ASSERT_EQ(activity_names().at(r->activityRefs[1]), family + "_Act");
    ASSERT_EQ(activity_names().at(r->activityRefs[2]), name + "_Act");
    // The site has to be in range before it indexes kSiteNames. The first four parameters are the
    // site names themselves, in the order of siteType.
    ASSERT_TRUE(r->siteType >= 0 && r->siteType < 4);
    const std::string& site = param_names()[r->siteType];
    ASSERT_EQ(site, kSiteNames[r->siteType]);
    // Adsorption parameters run parallel to the reactants, hydrogen included. For K 6526 the
    // second reactant is SC_C3 on site 1, so its parameter is "KAds_SC_C3_Acid_ADS".
    ASSERT_EQ(r->kadsParamCount, r->reactantCount);
    ASSERT_NE(r->kadsParams, nullptr);
    for (int i = 0; i < r->reactantCount; ++i) {
      ASSERT_TRUE(r->reactants[i] >= 0 && r->reactants[i] < kSpeciesCount);
      ASSERT_EQ(param_names().at(r->kadsParams[i]),
                "KAds_" + std::string(speciesNameTable[r->reactants[i]]) + "_" + site);
    }
  }
}

// Hydrogen leads as the family fixes it; the light gases are products only;
// no species stands twice in a record.
TEST(ReactionTable, SpeciesAndCoefficientsOfEveryRecord) {
  for (const auto& r : table()) {
    SCOPED_TRACE(name_of(*r) + ": " + text(*r));
    // Signed: positive is the hydrogen a row consumes, negative the hydrogen it releases, and zero
    // means it has none. Sat6H rows give 3, ISOM rows 0 and ARConden rows -2.
    const int h = familyTable[r->familyCode].hydrogen;
    ASSERT_TRUE(r->reactantCount == 1 || r->reactantCount == 2);
    ASSERT_TRUE(r->productCount == 1 || r->productCount == 2);
    // Shared by both sides, so a species that is a reactant cannot come back as a product of the
    // same record.
    std::set<int> seen;
    for (int i = 0; i < r->reactantCount; ++i) {
      const int s = r->reactants[i];
      ASSERT_TRUE(s >= 0 && s < kSpeciesCount);
      ASSERT_TRUE(seen.insert(s).second);
      ASSERT_NE(s, 1);
      ASSERT_NE(s, 2);
      if (s == 0) {
        ASSERT_EQ(i, 0);
        ASSERT_EQ(r->reactantCoefs[i], h);
      } else {
        // A doubled reactant must stand alone, as in "2 A6_1A4_1_C10"; two different reactants
        // have coefficient 1.
        ASSERT_TRUE(r->reactantCoefs[i] == 1.0 || (r->reactantCoefs[i] == 2.0 && r->reactantCount == 1));
      }
    }
    // Together with the check that hydrogen stands first, this rules out hydrogen among the
    // reactants when h is zero or negative.
    ASSERT_EQ(r->reactants[0] == 0, h > 0);
    bool producesHydrogen = false;
    for (int j = 0; j < r->productCount; ++j) {
      const int s = r->products[j];
      ASSERT_TRUE(s >= 0 && s < kSpeciesCount);
      ASSERT_TRUE(seen.insert(s).second);
      if (s == 0) {
        producesHydrogen = true;
        ASSERT_EQ(r->productCoefs[j], -h);
      } else {
        // The last condition keeps H2S and NH3 at one molecule per row; just the larger species
        // may be doubled.
        ASSERT_TRUE(r->productCoefs[j] == 1.0 || (r->productCoefs[j] == 2.0 && s > 2));
      }
    }
    ASSERT_EQ(producesHydrogen, h < 0);
  }
}

struct Atoms {
  int carbon = 0, sulfur = 0, nitrogen = 0;
  bool operator==(const Atoms& o) const {
    return carbon == o.carbon && sulfur == o.sulfur && nitrogen == o.nitrogen;
  }
};

// Atoms of one molecule, read from its name: the carbon number after the
// last "_C", sulfur and nitrogen from the core's increments and class.
Atoms atoms_of(const std::string& name) {
  if (name == "H2") return {};
  if (name == "H2S") return {0, 1, 0};
  if (name == "NH3") return {0, 0, 1};
  // A core fragment is counted like the molecular species it is named after, so its prefix goes
  // before the core is read.
  const std::string body = name.rfind("CR_", 0) == 0 ? name.substr(3) : name;
  const auto at = body.rfind("_C");
  const std::string core = body.substr(0, at);
  Atoms a;
  a.carbon = std::stoi(body.substr(at + 2));
  if (core == "SC" || core == "NP" || core == "SBP" || core == "MBP" || core == "LE") return a;
  if (core == "HS") return {a.carbon, 1, 0};
  // The increments, each a tag and its count; anything else is skipped,
  // and shows as characters not read.
  static const char* const tags[] = {"A6_", "A4_", "Ph", "BN", "SS", "SN", "ET", "HT", "NN", "N"};
  // Characters that belonged to a tag with its count. The parse is complete when this reaches the
  // length of the core.
  std::size_t read = 0;
  for (std::size_t at = 0; at < core.size();) {
    std::size_t length = 0;
    std::string tag;
    for (const char* t : tags) {
      const std::size_t size = std::char_traits<char>::length(t);
      if (core.compare(at, size, t) != 0) continue;
      const std::size_t end = core.find_first_not_of("0123456789", at + size);
      // The search finds nothing when the count ends the core, and the count then runs to the end.
      // In "A6_1N1Ph1SS1" the pieces are 4, 2, 3 and 3 characters long, 12 in all, and SS1 adds
      // one sulfur.
      const std::size_t stop = end == std::string::npos ? core.size() : end;
      // A tag needs a digit right behind it. This is why "N" cannot take the first letter of
      // "NN1", whatever the order of the tags.
      if (stop == at + size) continue;
      tag = t;
      length = stop - at;
      break;
    }
    if (length == 0) {
      // Steps over the unread character without adding to read, so the loop still ends and the
      // check after it reports the name.
      ++at;
      continue;
    }
    const int count = std::stoi(core.substr(at + tag.size(), length - tag.size()));
    // The tag "N" adds no nitrogen. Together with A6_, A4_ and Ph it counts for neither element,
    // so a core such as A6_1N1 holds carbon alone here.
    if (tag == "ET" || tag == "HT" || tag == "SS") a.sulfur += count;
    if (tag == "BN" || tag == "NN" || tag == "SN") a.nitrogen += count;
    read += length;
    at += length;
  }
  // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
  // value.
  EXPECT_EQ(read, core.size()) << name << " is not a core of increments";
  return a;
}

TEST(ReactionTable, EveryRowBalancesCarbonSulfurAndNitrogen) {
  // Indexed like speciesNameTable, so that a name is parsed once and not again for each row it
  // appears in.
  std::vector<Atoms> atoms;
  for (const char* name : speciesNameTable) atoms.push_back(atoms_of(name));
  auto total = [&](int count, const int* species, const double* coefs) {
    Atoms sum;
    for (int i = 0; i < count; ++i) {
      // The cast relies on whole coefficients. K 5390 turns two C10 species into one C20: 2 * 10
      // on the left, and 2 * 0 for the hydrogen plus 20 on the right.
      const int c = static_cast<int>(coefs[i]);
      sum.carbon += c * atoms[species[i]].carbon;
      sum.sulfur += c * atoms[species[i]].sulfur;
      sum.nitrogen += c * atoms[species[i]].nitrogen;
    }
    return sum;
  };
  for (const auto& r : table()) {
    EXPECT_TRUE(total(r->reactantCount, r->reactants.get(), r->reactantCoefs.get()) ==
                total(r->productCount, r->products.get(), r->productCoefs.get()))
        << name_of(*r) << ": " << text(*r);
  }
}

// Every block-2 row is a block-1 row of its family with two species turned
// into their core fragments.
TEST(ReactionTable, CoreFragmentRowsMirrorMolecularRows) {
  // The family is part of the key because two families can hold the same text, as K 0 and K 298
  // do. The set has to be complete before the second pass looks rows up in it.
  std::set<std::string> molecular;
  for (const auto& r : table()) {
    if (block_of(*r) == 1) molecular.insert(family_of(*r) + ": " + text(*r));
  }
  int mirrored = 0;
  for (const auto& r : table()) {
    if (block_of(*r) != 2) continue;
    int fragments = 0;
    // Adds one for each entry past the bound, not for each molecule: "2 CR_A6_1A4_1_C10" counts
    // once. No upper bound is needed, since side-chain species occur in block 3 alone.
    for (int i = 0; i < r->reactantCount; ++i) fragments += r->reactants[i] >= kFirstCoreFragment;
    for (int j = 0; j < r->productCount; ++j) fragments += r->products[j] >= kFirstCoreFragment;
    EXPECT_EQ(fragments, 2) << text(*r);
    std::string plain = text(*r);
    // Removes the prefixes one at a time until none is left. K 5912, "4 H2 + CR_ET1_C4 -> H2S +
    // CR_LE_C4", becomes the text of K 2315 in the same family.
    for (std::size_t at; (at = plain.find("CR_")) != std::string::npos;) plain.erase(at, 3);
    EXPECT_TRUE(molecular.count(family_of(*r) + ": " + plain)) << name_of(*r);
    ++mirrored;
  }
  // Also proves that the loop did its work; with no block-2 rows found, the checks inside would
  // pass unseen.
  EXPECT_EQ(mirrored, 6187 - 5825);  // all of block 2
}

// Records that describe one reaction twice, by kind and family.
TEST(ReactionTable, DuplicateReactions) {
  // Sorting by species index takes the written order out of the key, so rows that differ just in
  // order meet under one entry.
  auto sorted_side = [](int count, const int* species, const double* coefs) {
    std::vector<std::pair<int, double>> side;
    for (int i = 0; i < count; ++i) side.push_back({species[i], coefs[i]});
    std::sort(side.begin(), side.end());
    return side;
  };
  // From the sorted reactants and products to the records that have them. The table is walked in
  // order, so the first K of an entry is the lower one.
  std::map<std::pair<std::vector<std::pair<int, double>>, std::vector<std::pair<int, double>>>, std::vector<int>> seen;
  for (const auto& r : table()) {
    seen[{sorted_side(r->reactantCount, r->reactants.get(), r->reactantCoefs.get()),
          sorted_side(r->productCount, r->products.get(), r->productCoefs.get())}]
        .push_back(r->reactionIndex);
  }
  std::map<std::string, int> got;
  std::vector<std::pair<int, int>> identical;
  for (const auto& [reaction, ks] : seen) {
    // At most two records may share a reaction, which lets the code below compare ks[0] with ks[1]
    // and nothing more.
    ASSERT_LE(ks.size(), 2u) << text(*table()[ks[0]]);
    if (ks.size() < 2) continue;
    const ReactionRecord& a = *table()[ks[0]];
    const ReactionRecord& b = *table()[ks[1]];
    std::string kind;
    // The sides hold the same species by now, so equal text means equal order too. Otherwise a
    // different first reactant marks swapped reactants, and what is left must differ in its
    // products, as K 5390 and K 5391 do.
    if (text(a) == text(b)) {
      kind = "identical";
      identical.push_back({ks[0], ks[1]});
    } else if (a.reactants[0] != b.reactants[0]) {
      kind = "reactants swapped";
    } else {
      kind = "products swapped";
    }
    // The family of the lower K comes first, which gives "Sat6HTh/Sat6H" and not the reverse.
    ++got[family_of(a) + "/" + family_of(b) + " " + kind];
  }
  const std::map<std::string, int> network = {{"DEALK/DEALK products swapped", 155},
                                              {"PCR/PCR products swapped", 10},
                                              {"ARConden/ARConden reactants swapped", 20},
                                              {"ARConden/ARConden products swapped", 2},
                                              {"Sat6HTh/Sat6H identical", 4}};
  EXPECT_EQ(got, network);
  const std::vector<std::pair<int, int>> pairs = {{0, 298}, {1, 478}, {5825, 5844}, {5826, 5851}};
  EXPECT_EQ(identical.size(), 4u);
  for (const auto& p : pairs) {
    // Each pair is searched for because identical follows the order of the map's keys, not of K.
    // With the size fixed at 4 above, finding these four distinct pairs leaves no room for
    // another.
    EXPECT_NE(std::find(identical.begin(), identical.end(), p), identical.end()) << p.first << ", " << p.second;
  }
}

}  // namespace
