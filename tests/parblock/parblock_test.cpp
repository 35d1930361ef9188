// The parameter block: construction, name lists, dimensions, declared
// variables and ports, the hooks, and what happens when the host refuses a
// definition or cannot find a port.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "parblock/kzeorxr_par.h"
#include "reactor/kzeorxr.h"
#include "support/fresh_dir.h"
#include "par_sheet.h"

namespace {

using partest::parameter_ports;
using partest::port_positions;
using partest::Sheet;

// Adds nothing of its own to the base fixture; the tests that build their own blocks use it
// directly, and the fixture with two declared blocks derives from it.
class ParBlockTest : public FreshDirTest {};

// The local numbers of the variables on each port, in port order.
std::map<std::string, std::vector<int>> expected_local_ports() {
  // Local numbers count from 1 within a block and follow the order of definition: 8 reactor
  // scalars (1 to 8), 4 site values (9 to 12), four groups of 21 family values (13 to 96), 55 NDGV
  // values (97 to 151) and 6549 activities (152 to 6700).
  std::map<std::string, std::vector<int>> ports;
  // Port order is not numeric order here: particle density (6) and void fraction (4) change places
  // around particle diameter (5), so a port filled by simply counting up would fail the
  // comparison.
  ports["RXRGEOMETRY"] = {1, 2, 3, 6, 5, 4, 7, 8, 9, 10, 11, 12};
  for (int k = 153; k <= 173; ++k) ports["RFACT"].push_back(k);
  // Starts one below "RFACT", at the global activity (152), and then repeats the 21 family
  // activities, so the two ports overlap in 153 to 173.
  for (int k = 152; k <= 6700; ++k) ports["RXNACT"].push_back(k);
  // The three family groups are interleaved, not laid end to end: family 0 gives 13, 34, 55,
  // family 1 gives 14, 35, 56, and family 20 ends the port with 33, 54, 75.
  for (int f = 0; f < 21; ++f)
    for (int first : {13, 34, 55}) ports["RXNRTK"].push_back(first + f);
  // The NDGV values come first although their local numbers are the higher ones; the 21
  // deltaSCoeff values follow from entry 55 on.
  for (int k = 97; k <= 151; ++k) ports["RXNMISC"].push_back(k);
  for (int k = 76; k <= 96; ++k) ports["RXNMISC"].push_back(k);
  return ports;
}

// Turns local numbers into host positions for a block whose first variable is at vstart. Both
// count from 1, hence the -1: with vstart 1001, local 1 becomes 1001 and local 6700 becomes 7700.
std::vector<int> shifted(const std::vector<int>& local, int vstart) {
  std::vector<int> out;
  for (int k : local) out.push_back(vstart - 1 + k);
  return out;
}

// Every position the map holds, in field order.
std::vector<int> map_positions(const KZEORXRPar& b) {
  // The map's arrays carry no lengths, so the block's counts bound each copy: 55 + 4 * 21 + 8 + 4
  // + 6549 = 6700 entries. They do not come out in local-number order, as the NDGV positions lead,
  // so a caller that wants a range has to sort.
  const ParIndexMap& m = *b.parIndexMap;
  std::vector<int> all(m.ndgvPos.get(), m.ndgvPos.get() + b.ndgvCount);
  for (const int* a : {m.lgAPos.get(), m.e0Pos.get(), m.alphaPos.get(), m.deltaSCoeffPos.get()})
    all.insert(all.end(), a, a + b.familyCount);
  for (int p : {m.reactorIdPos, m.reactorOdPos, m.reactorLengthPos, m.voidFractionPos, m.particleDiameterPos,
                m.particleDensityPos, m.turbCoefPos, m.lamCoefPos})
    all.push_back(p);
  all.insert(all.end(), m.catMolPos.get(), m.catMolPos.get() + b.siteCount);
  all.insert(all.end(), m.activityPos.get(), m.activityPos.get() + b.activityCount);
  return all;
}

}  // namespace

// ---------------------------------------------------------------- construction

TEST_F(ParBlockTest, ANewBlockHoldsItsListsAndAnUnassignedMap) {
  Sheet s;
  KZEORXRPar* b = s.add("kzeorxrPar", "P1");  // any letter case
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->supplies_derivatives());
  EXPECT_TRUE(b->supplies_pattern());
  EXPECT_EQ(b->initial_sparsity_type(), 1);
  EXPECT_EQ(b->ndgvCount, 55);
  EXPECT_EQ(b->familyCount, 21);
  EXPECT_EQ(b->activityCount, 6549);
  EXPECT_EQ(b->siteCount, 4);
  for (int i = 0; i < b->ndgvCount; ++i) EXPECT_FALSE(b->ndgvNames[i].empty()) << i;
  for (int i = 0; i < b->familyCount; ++i) EXPECT_FALSE(b->familyNames[i].empty()) << i;
  // ASSERT stops at the first empty name; with 6549 entries EXPECT could bury the log under
  // repeats of one fault.
  for (int i = 0; i < b->activityCount; ++i) ASSERT_FALSE(b->activityNames[i].empty()) << i;

  ASSERT_NE(b->parIndexMap, nullptr);
  for (int p : map_positions(*b)) ASSERT_EQ(p, -1);
  // The variable count is in place before any declaration, while the positions are still -1; code
  // that needs to know whether variables were declared has to look at the positions, not at nvar.
  EXPECT_EQ(b->parIndexMap->nvar, 6700);
  EXPECT_EQ(b->parIndexMap->neqn, 0);
  EXPECT_EQ(b->parIndexMap->nnz, 0);

  // The dimensions are known before the first user_ini.
  int v = -5, e = -5, nz = -5;
  // Like the -5 in the three dimensions, the 1 differs from the expected answer, so the checks
  // below pass only if the call writes each output.
  long long status = 1;
  kolv::HostAccess::user_dim(*b, v, e, nz, status);
  EXPECT_EQ(v, 6700);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(nz, 0);
  EXPECT_EQ(status, 0);
  // Construction makes no ports; they appear when user_ini runs.
  EXPECT_TRUE(b->ports().empty());
}

// Checks the seams of the lists: first and last entries of each group and some entries within the
// activities, where a lost or doubled name would shift what follows.
TEST_F(ParBlockTest, NamedEntriesOfTheLists) {
  std::unique_ptr<KZEORXRPar> b(new KZEORXRPar("P1"));
  struct Entry {
    // A reference to the block's owning pointer, so the table takes no ownership and must not
    // outlive the block.
    const std::unique_ptr<std::string[]>& list;
    int position;
    const char* text;
  };
  // The NDGV groups have sizes 9, 9, 8, 8 and 21, starting at 0, 9, 18, 26 and 34. The activities
  // start with the global one at 0, then the 21 families at 1 to 21, then the reactions from 22.
  const Entry entries[] = {
      {b->familyNames, 0, "Sat6HTh"},
      {b->familyNames, 17, "DEALK"},
      {b->familyNames, 20, "ARConden"},
      {b->ndgvNames, 0, "Met_ADS_Const_NDGV"},
      {b->ndgvNames, 8, "Met_ADS_NaphRingNum_NDGV"},
      {b->ndgvNames, 17, "Acid_ADS_NaphRingNum_NDGV"},
      {b->ndgvNames, 18, "HDS_ADS_Const_NDGV"},
      {b->ndgvNames, 25, "HDS_ADS_AromRingNum_NDGV"},
      {b->ndgvNames, 33, "HDN_ADS_AromRingNum_NDGV"},
      {b->ndgvNames, 34, "Sat6HTh_FWDHPWR_NDGV"},
      {b->ndgvNames, 54, "ARConden_FWDHPWR_NDGV"},
      {b->activityNames, 0, "Global_Activity"},
      {b->activityNames, 1, "Sat6HTh_Act"},
      {b->activityNames, 21, "ARConden_Act"},
      {b->activityNames, 22, "Sat6HTh1_Act"},
      {b->activityNames, 1663, "ISOM55_Act"},
      {b->activityNames, 1664, "ILCR1_Act"},
      {b->activityNames, 5846, "ARConden435_Act"},
      {b->activityNames, 5847, "Sat6HTh97_Act"},
      {b->activityNames, 5934, "HDSTH8H36_Act"},
      {b->activityNames, 6208, "ARConden657_Act"},
      {b->activityNames, 6209, "DEALK2549_Act"},
      {b->activityNames, 6548, "DEALK2888_Act"},
      {b->speciesNames, 0, "H2"},
      {b->speciesNames, 3, "LE_C1"},
      {b->speciesNames, 2893, "SC_C4"},
  };
  for (const Entry& e : entries) EXPECT_EQ(e.list[e.position], e.text) << e.position;
  // Entries 18 to 33 are the HDS and HDN groups, which are one name shorter than the first two
  // because they have no NaphRingNum term. One slipped in there would move the later names and
  // their variables.
  for (int i = 18; i < 34; ++i) EXPECT_EQ(b->ndgvNames[i].find("NaphRingNum"), std::string::npos) << i;
}

// The parameter block's lists are the reactor block's, entry by entry: the
// ports of the two blocks carry like-named quantities position by position.
TEST_F(ParBlockTest, ListsEqualTheReactorBlocksLists) {
  std::unique_ptr<KZEORXRPar> par(new KZEORXRPar("P1"));
  std::unique_ptr<KZEORXR> rxr(new KZEORXR("R1", 19, 4, 1, 40, 800, 18));
  // These counts must agree before the loops start, since each loop indexes both blocks' lists
  // with the parameter block's count and a shorter reactor list would be read past its end.
  ASSERT_EQ(par->familyCount, rxr->familyCount);
  ASSERT_EQ(par->ndgvCount, rxr->ndgvCount);
  ASSERT_EQ(par->activityCount, rxr->activityCount);
  ASSERT_EQ(par->speciesCount, rxr->speciesCount);
  for (int i = 0; i < par->familyCount; ++i) EXPECT_EQ(par->familyNames[i], rxr->familyNames[i]) << i;
  for (int i = 0; i < par->ndgvCount; ++i) EXPECT_EQ(par->ndgvNames[i], rxr->ndgvNames[i]) << i;
  for (int i = 0; i < par->activityCount; ++i) ASSERT_EQ(par->activityNames[i], rxr->activityNames[i]) << i;
  for (int i = 0; i < par->speciesCount; ++i) ASSERT_EQ(par->speciesNames[i], rxr->speciesNames[i]) << i;
  // The offset 22 skips the global activity and the 21 family activities: reaction 0 belongs to
  // activity entry 22, reaction 1 to entry 23.
  for (int r = 0; r < rxr->reactionCount; ++r)
    ASSERT_EQ(par->activityNames[22 + r], rxr->reactionNames[r] + "_Act") << r;
  for (int s = 0; s < par->siteCount; ++s) EXPECT_EQ(par->siteNames[s], rxr->siteNames[s]);
}

// Every variable name differs from every other also when letter case is
// ignored: the host sees the names upper-cased.
TEST_F(ParBlockTest, VariableNamesAreDistinctWhenUpperCased) {
  Sheet s;
  KZEORXRPar* b = s.add("KZEORXRPAR", "P1");
  ASSERT_TRUE(s.sheet.layout());
  ASSERT_TRUE(s.sheet.declare()) << s.errors();
  std::set<std::string> names;
  // The set swallows repeats, so two names that differ only in letter case in the lists would
  // leave it with fewer than 6700 members. Positions count from 1, which is why the loop does not
  // start at 0.
  for (int p = 1; p <= 6700; ++p) names.insert(s.st().vars[static_cast<std::size_t>(p)].name);
  EXPECT_EQ(names.size(), 6700u);
  EXPECT_EQ(b->defined_variables(), 6700);
}

TEST_F(ParBlockTest, ModelOperationsReachTheBlocksOwnBodies) {
  std::unique_ptr<KZEORXRPar> b(new KZEORXRPar("P1"));
  KZModel& model = *b;
  // A copy, not a reference: the call below works on the block's own index, and the comparison at
  // the end needs its earlier content.
  const std::map<std::string, int> speciesBefore = b->speciesIndex;
  // Spoils one entry in each of the four lists, at differing places including the last activity,
  // so that the checks fail if define_names leaves existing lists as they are.
  b->familyNames[3].clear();
  b->ndgvNames[54] = "x";
  b->activityNames[6548].clear();
  b->speciesNames[2930].clear();
  model.define_names();  // through the table: the parameter block's form
  EXPECT_EQ(b->familyNames[3], "Sat4HTh");
  EXPECT_EQ(b->ndgvNames[54], "ARConden_FWDHPWR_NDGV");
  EXPECT_EQ(b->activityNames[6548], "DEALK2888_Act");
  EXPECT_EQ(b->speciesNames[2930], speciesNameTable[2930]);
  // Filling the names a second time must leave the index as it was, with no entry added, lost or
  // renumbered.
  EXPECT_EQ(b->speciesIndex, speciesBefore);

  // The model base declares these without a body; the block's return at
  // once and touch none of their arguments.
  model.reserved_hook();
  // Null pointers go with sizes of 5 on purpose: a body that looped over its arguments would
  // dereference null here.
  model.row_jacobian(nullptr, nullptr, nullptr, 5, 5, nullptr, nullptr);
  model.eval_functions(nullptr, nullptr, 5, 0, 0);
}

TEST_F(ParBlockTest, TwoBlocksShareNothing) {
  // One block is held by the flowsheet and declared, the other is held by the test alone, so the
  // second can be destroyed by itself while the first stays in use.
  Sheet s;
  KZEORXRPar* first = s.add("KZEORXRPAR", "P1");
  std::unique_ptr<KZEORXRPar> second(new KZEORXRPar("P2"));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(s.sheet.layout(1));
  ASSERT_TRUE(s.sheet.declare()) << s.errors();
  EXPECT_NE(first->parIndexMap.get(), second->parIndexMap.get());
  EXPECT_NE(first->activityNames.get(), second->activityNames.get());
  // Ending the second, never declared, leaves the first intact.
  second.reset();
  EXPECT_EQ(first->activityNames[6548], "DEALK2888_Act");
  // The block was laid out from position 1, so the host position of the last activity equals its
  // local number.
  EXPECT_EQ(first->parIndexMap->activityPos[6548], 6700);
  EXPECT_EQ(port_positions(*first, "RXNACT").size(), 6549u);
}

// ---------------------------------------------------------------- declaration

namespace {

// Two parameter blocks laid out from variable position 1001: "P1" takes
// 1001 to 7700, "P2" 7701 to 14400.  The flowsheet checks that each
// declares every one of its positions exactly once and that its ports name
// only its own variables.
class DeclaredPairTest : public ParBlockTest {
 protected:
  // A fatal failure in here keeps googletest from running the test body, so the tests of this
  // fixture can use both blocks without checking them for null again.
  void SetUp() override {
    ParBlockTest::SetUp();
    sheet = std::make_unique<Sheet>();
    blocks[0] = sheet->add("KZEORXRPAR", "P1");
    blocks[1] = sheet->add("KZEORXRPAR", "P2");
    ASSERT_NE(blocks[0], nullptr);
    ASSERT_NE(blocks[1], nullptr);
    ASSERT_TRUE(sheet->sheet.layout(1001, 1, 1)) << sheet->errors();
    ASSERT_TRUE(sheet->sheet.declare()) << sheet->errors();
  }
  void TearDown() override {
    // The sheet goes before the base fixture cleans up, in the reverse order of SetUp, so the
    // blocks end while what the base prepared is still there. The pointers in blocks dangle from
    // here on.
    sheet.reset();
    ParBlockTest::TearDown();
  }
  std::unique_ptr<Sheet> sheet;
  KZEORXRPar* blocks[2] = {nullptr, nullptr};
  // Has to match the layout call in SetUp and the size of a block: the second start is 1001 + 6700
  // = 7701.
  const int vstarts[2] = {1001, 7701};
};

}  // namespace

TEST_F(DeclaredPairTest, VariablesAtChosenLocalNumbers) {
  // One row per variable, holding for both blocks; the rows take the first and last member of each
  // group, where a group of wrong length or order would show.
  struct Case {
    int local;
    const char* name;  // as the host holds it, after the block name
    const char* unit;
    double value;
    double lower;
  };
  const Case cases[] = {
      {1, "REACTOR_INLET_ID", "METER", 1, -1e20},
      {2, "REACTOR_OUTLET_OD", "METER", 1, -1e20},
      {3, "REACTOR_LENGTH", "METER", 1, -1e20},
      {4, "VOID_FRACTION", "*", 1, -1e20},
      {5, "PARTICLE_DIAMETER", "METER", 1, -1e20},
      {6, "PARTICLE_DENSITY", "KG/CUM", 1, -1e20},
      {7, "TURB_COEF", "*", 1, -1e20},
      {8, "LAM_COEF", "*", 1, -1e20},
      {9, "CAT_MOL_MET_ADS", "*", 3.32e-5, -1e20},
      {12, "CAT_MOL_HDN_ADS", "*", 3.32e-5, -1e20},
      {13, "LGA_SAT6HTH", "*", 0, -1e20},
      {33, "LGA_ARCONDEN", "*", 0, -1e20},
      {34, "E0_SAT6HTH", "*", 30, 0},
      {54, "E0_ARCONDEN", "*", 30, 0},
      {55, "ALPHA_SAT6HTH", "*", 0.25, -1e20},
      {75, "ALPHA_ARCONDEN", "*", 0.25, -1e20},
      {76, "DELTASCOEFF_SAT6HTH", "*", 1, -1e20},
      {96, "DELTASCOEFF_ARCONDEN", "*", 1, -1e20},
      {97, "MET_ADS_CONST_NDGV", "*", 0, -1e20},
      {105, "MET_ADS_NAPHRINGNUM_NDGV", "*", 0, -1e20},
      {130, "HDN_ADS_AROMRINGNUM_NDGV", "*", 0, -1e20},
      {131, "SAT6HTH_FWDHPWR_NDGV", "*", 0, -1e20},
      {151, "ARCONDEN_FWDHPWR_NDGV", "*", 0, -1e20},
      {152, "GLOBAL_ACTIVITY", "*", 1, 0},
      {153, "SAT6HTH_ACT", "*", 1, 0},
      {173, "ARCONDEN_ACT", "*", 1, 0},
      {174, "SAT6HTH1_ACT", "*", 1, 0},
      {6700, "DEALK2888_ACT", "*", 1, 0},
  };
  const auto& st = sheet->st();
  for (int b = 0; b < 2; ++b) {
    const std::string prefix = b == 0 ? "P1." : "P2.";
    for (const Case& c : cases) {
      // For local number 13 this gives 1013 in the first block and 7713 in the second.
      const auto p = static_cast<std::size_t>(vstarts[b] - 1 + c.local);
      SCOPED_TRACE(prefix + c.name);
      EXPECT_EQ(st.vars[p].name, prefix + c.name);
      EXPECT_STREQ(vexuom_word(st.vars[p].unit), c.unit);
      // The variables are declared in units that are the host's base units already, so the values
      // can be compared with the declared numbers exactly, without conversion.
      EXPECT_EQ(st.vars[p].unit, st.vars[p].baseUnit);
      EXPECT_EQ(st.values[p], c.value);
      EXPECT_EQ(st.vars[p].lower, c.lower);
      EXPECT_EQ(st.vars[p].upper, 1e20);
      EXPECT_TRUE(st.vars[p].fixed);
    }
  }
}

TEST_F(DeclaredPairTest, EveryVariableIsFixedWithItsBounds) {
  const auto& st = sheet->st();
  for (int b = 0; b < 2; ++b) {
    for (int k = 1; k <= 6700; ++k) {
      const auto p = static_cast<std::size_t>(vstarts[b] - 1 + k);
      // That makes 21 + 6549 = 6570 variables with a lower bound of zero; the other 130 are left
      // at -1e20.
      const bool boundedBelowByZero = (k >= 34 && k <= 54) || k >= 152;  // "E0_" and the activities
      // Exactly one creation for each position: 0 would be a gap in the numbering, 2 a position
      // defined twice.
      ASSERT_EQ(st.vars[p].created, 1) << k;
      ASSERT_TRUE(st.vars[p].fixed) << k;
      ASSERT_EQ(st.vars[p].upper, 1e20) << k;
      ASSERT_EQ(st.vars[p].lower, boundedBelowByZero ? 0.0 : -1e20) << k;
    }
  }
}

TEST_F(DeclaredPairTest, TheMapHoldsEveryHostPosition) {
  for (int b = 0; b < 2; ++b) {
    // The map holds host positions, not local numbers. Each offset from p below is the local
    // number less one: the first E0 value, local 34, is at p + 33, which is 1034 or 7734.
    const ParIndexMap& m = *blocks[b]->parIndexMap;
    const int p = vstarts[b];
    SCOPED_TRACE(p);
    EXPECT_EQ(m.reactorIdPos, p);
    EXPECT_EQ(m.reactorOdPos, p + 1);
    EXPECT_EQ(m.reactorLengthPos, p + 2);
    EXPECT_EQ(m.voidFractionPos, p + 3);
    EXPECT_EQ(m.particleDiameterPos, p + 4);
    EXPECT_EQ(m.particleDensityPos, p + 5);
    EXPECT_EQ(m.turbCoefPos, p + 6);
    EXPECT_EQ(m.lamCoefPos, p + 7);
    EXPECT_EQ(m.catMolPos[0], p + 8);
    EXPECT_EQ(m.catMolPos[3], p + 11);
    EXPECT_EQ(m.lgAPos[0], p + 12);
    EXPECT_EQ(m.lgAPos[20], p + 32);
    EXPECT_EQ(m.e0Pos[0], p + 33);
    EXPECT_EQ(m.alphaPos[0], p + 54);
    EXPECT_EQ(m.deltaSCoeffPos[0], p + 75);
    EXPECT_EQ(m.deltaSCoeffPos[20], p + 95);
    EXPECT_EQ(m.ndgvPos[0], p + 96);
    EXPECT_EQ(m.ndgvPos[54], p + 150);
    EXPECT_EQ(m.activityPos[0], p + 151);
    EXPECT_EQ(m.activityPos[6548], p + 6699);
    EXPECT_EQ(m.nvar, 6700);
    EXPECT_EQ(m.neqn, 0);
    EXPECT_EQ(m.nnz, 0);
    // One contiguous range from the first position, each position once.
    std::vector<int> all = map_positions(*blocks[b]);
    // Sorting is needed because the collected list begins with the NDGV positions at p + 96. After
    // it, 6700 entries that match p + i one by one leave no room for a gap or a repeat.
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), 6700u);
    for (int i = 0; i < 6700; ++i) ASSERT_EQ(all[static_cast<std::size_t>(i)], p + i);
  }
}

TEST_F(DeclaredPairTest, PortsEntryByEntry) {
  const auto expected = expected_local_ports();
  for (int b = 0; b < 2; ++b) {
    KZEORXRPar& block = *blocks[b];
    SCOPED_TRACE(block.name());
    ASSERT_EQ(block.ports().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      const zel_port& port = *block.ports()[i];
      // The name is compared before it serves as the key for the expected entries; a port with an
      // unknown name would make at() throw.
      EXPECT_EQ(port.name(), parameter_ports()[i]);
      EXPECT_EQ(port.direction(), 1);  // inlet
      EXPECT_EQ(port.positions(), shifted(expected.at(port.name()), vstarts[b])) << port.name();
    }
  }
  // The boundaries, as numbers, for the block that starts at 1001.
  KZEORXRPar& b = *blocks[0];
  EXPECT_EQ(port_positions(b, "RXRGEOMETRY"),
            (std::vector<int>{1001, 1002, 1003, 1006, 1005, 1004, 1007, 1008, 1009, 1010, 1011, 1012}));
  const auto rfact = port_positions(b, "RFACT");
  const auto rxnact = port_positions(b, "RXNACT");
  const auto rtk = port_positions(b, "RXNRTK");
  const auto misc = port_positions(b, "RXNMISC");
  ASSERT_EQ(rfact.size(), 21u);
  ASSERT_EQ(rxnact.size(), 6549u);
  ASSERT_EQ(rtk.size(), 63u);
  ASSERT_EQ(misc.size(), 76u);
  EXPECT_EQ(rfact.front(), 1153);  // "Sat6HTh_Act"
  EXPECT_EQ(rfact.back(), 1173);   // "ARConden_Act"
  EXPECT_EQ(rxnact.front(), 1152);  // "Global_Activity"
  EXPECT_EQ(rxnact.back(), 7700);   // "DEALK2888_Act"
  // The shift by one is the global activity at the head of "RXNACT": rfact[0] and rxnact[1] are
  // both 1153.
  for (std::size_t j = 0; j < 21; ++j) EXPECT_EQ(rfact[j], rxnact[j + 1]) << j;
  EXPECT_EQ(std::vector<int>(rtk.begin(), rtk.begin() + 6), (std::vector<int>{1013, 1034, 1055, 1014, 1035, 1056}));
  EXPECT_EQ(std::vector<int>(rtk.end() - 3, rtk.end()), (std::vector<int>{1033, 1054, 1075}));
  EXPECT_EQ(misc[0], 1097);   // "Met_ADS_Const_NDGV"
  EXPECT_EQ(misc[54], 1151);  // "ARConden_FWDHPWR_NDGV"
  EXPECT_EQ(misc[55], 1076);  // "deltaSCoeff_Sat6HTh"
  EXPECT_EQ(misc[75], 1096);  // "deltaSCoeff_ARConden"
  // Ties a port entry to the host's own record, so the numbers above are shown to mean the
  // variable intended and not just to agree with the test's arithmetic.
  EXPECT_EQ(sheet->st().vars[static_cast<std::size_t>(misc[55])].name, "P1.DELTASCOEFF_SAT6HTH");
}

// Every variable stands in a port; only the 21 family activities stand in
// two ("RFACT" and "RXNACT").
TEST_F(DeclaredPairTest, EveryVariableIsOnAPort) {
  for (int b = 0; b < 2; ++b) {
    // Counts the appearances of each position over the five ports; being ordered, it also gives
    // the lowest and highest position directly.
    std::map<int, int> uses;
    int entries = 0;
    for (const auto& port : blocks[b]->ports())
      for (int p : port->positions()) ++uses[p], ++entries;
    // The port lengths add up as 12 + 21 + 6549 + 63 + 76 = 6721, which is 21 more than there are
    // variables.
    EXPECT_EQ(entries, 6721);
    // Together with the first and last key below, 6700 distinct keys in a span of 6700 mean that
    // no position is missing and none lies outside the block.
    ASSERT_EQ(uses.size(), 6700u);
    EXPECT_EQ(uses.begin()->first, vstarts[b]);
    EXPECT_EQ(uses.rbegin()->first, vstarts[b] + 6699);
    for (const auto& [p, n] : uses) {
      const int local = p - vstarts[b] + 1;
      ASSERT_EQ(n, local >= 153 && local <= 173 ? 2 : 1) << local;
    }
  }
}

TEST_F(DeclaredPairTest, HooksWithoutWorkAnswerDoneAndChangeNothing) {
  // Copied before the hooks run, so that a write by one of them cannot change both sides of the
  // comparison.
  const std::vector<double> values = sheet->st().values;
  EXPECT_TRUE(sheet->sheet.pattern()) << sheet->errors();
  EXPECT_TRUE(sheet->sheet.initial_values()) << sheet->errors();
  EXPECT_TRUE(sheet->sheet.residuals()) << sheet->errors();
  EXPECT_TRUE(sheet->sheet.jacobian()) << sheet->errors();
  EXPECT_EQ(sheet->st().values, values);

  KZEORXRPar& b = *blocks[1];
  long long status = 1;
  int v = 0, e = 7, nz = 7;
  kolv::HostAccess::user_dim(b, v, e, nz, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(v, 6700);  // the same after user_ini
  EXPECT_EQ(e, 0);
  EXPECT_EQ(nz, 0);
  using Hook = void (*)(ZELEOBlockImpl&, long long&);
  // The lambdas bring user_jac, which also has a form taking an equation, and user_pat, which
  // takes one more argument, to the common signature; they capture nothing, so they convert to
  // plain function pointers.
  for (Hook hook : {Hook{&kolv::HostAccess::user_init}, Hook{&kolv::HostAccess::user_res},
                    Hook{[](ZELEOBlockImpl& blk, long long& s) { kolv::HostAccess::user_jac(blk, s); }},
                    Hook{[](ZELEOBlockImpl& blk, long long& s) { kolv::HostAccess::user_pat(blk, nullptr, s); }}}) {
    // Set back to 1 for each hook, so a 0 left by the previous one cannot pass for this one's
    // answer.
    status = 1;
    hook(b, status);
    EXPECT_EQ(status, 0);
  }
  // One equation's row is not provided, whatever the equation: the block
  // has none.
  for (int equation : {INT_MIN, -1, 0, 1, 6700, INT_MAX}) {
    // The reverse of the hooks above: the start value is 0, so the 1 has to come from the call.
    status = 0;
    kolv::HostAccess::user_jac(b, equation, status);
    EXPECT_EQ(status, 1) << equation;
    status = 0;
    // The cast makes the call go through the host's interface type, as a second way to ask for a
    // single equation.
    static_cast<ZELEOBlock&>(b).res(equation, status);
    EXPECT_EQ(status, 1) << equation;
  }
}

// Declaring again, at the same or at other positions, leaves the five ports
// with the entries of the latest declaration and no stale or doubled port.
TEST_F(ParBlockTest, DeclaringAgainLeavesTheSamePorts) {
  Sheet s;
  KZEORXRPar* b = s.add("KZEORXRPAR", "P1");
  ASSERT_TRUE(s.sheet.layout(1));
  ASSERT_TRUE(s.sheet.declare()) << s.errors();
  // Keeps the entries themselves, not the ports, because each later declaration changes what the
  // ports hold.
  std::vector<std::vector<int>> first;
  for (const auto& name : parameter_ports()) first.push_back(port_positions(*b, name.c_str()));
  EXPECT_EQ(first[0], (std::vector<int>{1, 2, 3, 6, 5, 4, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(b->parIndexMap->activityPos[6548], 6700);

  long long status = 1;
  // Calls the hook directly, without a new layout, so ports of the first declaration are still
  // there when it runs; appending to them would double the entries or leave ten ports.
  kolv::HostAccess::user_ini(*b, status);  // same positions
  EXPECT_EQ(status, 0);
  ASSERT_EQ(b->ports().size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(port_positions(*b, parameter_ports()[i].c_str()), first[i]);

  ASSERT_TRUE(s.sheet.layout(101));  // the host moves the block
  ASSERT_TRUE(s.sheet.declare()) << s.errors();
  ASSERT_EQ(b->ports().size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    // The expected entries are the first ones moved by 100, from a start at 1 to a start at 101;
    // the last activity goes from 6700 to 6800.
    std::vector<int> moved = first[i];
    for (int& p : moved) p += 100;
    EXPECT_EQ(port_positions(*b, parameter_ports()[i].c_str()), moved) << parameter_ports()[i];
  }
  EXPECT_EQ(port_positions(*b, "RXRGEOMETRY"),
            (std::vector<int>{101, 102, 103, 106, 105, 104, 107, 108, 109, 110, 111, 112}));
  EXPECT_EQ(b->parIndexMap->reactorIdPos, 101);
  EXPECT_EQ(b->parIndexMap->activityPos[6548], 6800);
  EXPECT_EQ(b->parIndexMap->nvar, 6700);
}

// ---------------------------------------------------------------- failures

// Without a variable list the host takes no variable: user_ini says so, the
// map keeps every position unassigned, and the five ports are made but
// name no variable.
TEST_F(ParBlockTest, WithoutAVariableListNothingIsClaimed) {
  // The block stands outside a flowsheet, and that is what leaves it without a variable list.
  std::unique_ptr<KZEORXRPar> b(new KZEORXRPar("P1"));
  long long status = 0;
  kolv::HostAccess::user_ini(*b, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(b->defined_variables(), 0);
  for (int p : map_positions(*b)) ASSERT_EQ(p, -1);
  ASSERT_EQ(b->ports().size(), 5u);
  // The unassigned -1 must not reach a port as if it were a position; such entries are left out,
  // so each port is empty.
  for (const auto& port : b->ports()) EXPECT_EQ(port->var_count(), 0) << port->name();
  EXPECT_EQ(b->parIndexMap->nvar, 6700);
}

namespace {

// A parameter block whose host refuses the variable of one local number.
class RefusingPar : public KZEORXRPar {
 public:
  RefusingPar(const char* name, int refused) : KZEORXRPar(name), refused_(refused) {}
  void define_var(const char* name, double lower, double upper, int index, const char* unit, long long& status,
                  double value, std::string statusWord) override {
    // The index is the local number, wherever the block is laid out. Returning without the base
    // call means that the host records no variable and the map's entry stays at -1.
    if (index == refused_) {
      status = 1;
      return;
    }
    KZEORXRPar::define_var(name, lower, upper, index, unit, status, value, statusWord);
  }

 private:
  int refused_;
};

// A parameter block whose host loses one of its ports.
class PortLosingPar : public KZEORXRPar {
 public:
  PortLosingPar(const char* name, std::string lost) : KZEORXRPar(name), lost_(std::move(lost)) {}
  // Answers status 0 although no port is made, so the creation looks successful and the loss can
  // show only when the port is looked up. The comparison is by text, as lost_ is a std::string.
  int define_port(long long& status, const char* name, int direction) override {
    if (lost_ == name) {
      status = 0;
      return 0;
    }
    return KZEORXRPar::define_port(status, name, direction);
  }

 private:
  std::string lost_;
};

// True only if one message equals the text in full; a message that merely contains it does not
// count.
bool mentions(const std::vector<std::string>& errors, const std::string& text) {
  for (const auto& e : errors)
    if (e == text) return true;
  return false;
}

}  // namespace

// One refused definition, early, in the middle or last: the status says so
// (the later definitions and the port creations do not hide it), the
// numbering goes on, and no port names the missing variable.
TEST_F(ParBlockTest, ARefusedDefinitionIsReportedAndKeptOffThePorts) {
  struct Case {
    int local;
    const char* what;
  };
  const Case cases[] = {
      {2, "outer diameter, on RXRGEOMETRY"},
      {50, "an E0_ coefficient, on RXNRTK"},
      {100, "an NDGV parameter, on RXNMISC"},
      {160, "a family activity, on RFACT and RXNACT"},
      {6700, "the last activity, the last definition"},
  };
  const auto expected = expected_local_ports();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int refused = c.local;
    Sheet s([refused](const char* name) -> ZELEOBlock* { return new RefusingPar(name, refused); });
    auto* b = dynamic_cast<KZEORXRPar*>(s.sheet.add_block("PARTEST", "P1"));
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(s.sheet.layout(501));
    EXPECT_FALSE(s.sheet.declare());
    // The block starts at 501, so local 2 is position 502 and local 6700 is position 7200.
    const int missing = 500 + c.local;
    EXPECT_TRUE(mentions(s.sheet.errors(), "P1: user_ini answered status 1")) << s.errors();
    EXPECT_TRUE(mentions(s.sheet.errors(), "P1: variable position " + std::to_string(missing) + " created 0 times"))
        << s.errors();
    // Just these two messages: if the definitions after the refused one had moved up a number,
    // further positions would be reported.
    EXPECT_EQ(s.sheet.errors().size(), 2u) << s.errors();
    EXPECT_EQ(b->defined_variables(), 6699);

    std::vector<int> positions = map_positions(*b);
    // One entry is unassigned and the missing position is nowhere in the map, so the refused
    // variable is marked as absent and not stored with the number it would have had.
    EXPECT_EQ(std::count(positions.begin(), positions.end(), -1), 1);
    EXPECT_EQ(std::count(positions.begin(), positions.end(), missing), 0);
    EXPECT_EQ(b->parIndexMap->activityPos[6548], c.local == 6700 ? -1 : 7200);

    for (const auto& name : parameter_ports()) {
      std::vector<int> want = shifted(expected.at(name), 501);
      // Takes the missing position out wherever it stands. Local 160 shortens two ports, "RFACT"
      // from 21 to 20 entries and "RXNACT" from 6549 to 6548; each other case shortens one.
      want.erase(std::remove(want.begin(), want.end(), missing), want.end());
      EXPECT_EQ(port_positions(*b, name.c_str()), want) << name;
    }
  }
}

// A port that cannot be found after it was made: status 1, the other ports
// complete, nothing dereferenced.
TEST_F(ParBlockTest, APortThatCannotBeFoundIsReported) {
  const auto expected = expected_local_ports();
  for (const std::string& lost : parameter_ports()) {
    SCOPED_TRACE(lost);
    Sheet s([lost](const char* name) -> ZELEOBlock* { return new PortLosingPar(name, lost); });
    auto* b = dynamic_cast<KZEORXRPar*>(s.sheet.add_block("PARTEST", "P1"));
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(s.sheet.layout(1));
    EXPECT_FALSE(s.sheet.declare());
    // A single message, since the variables are declared in full and only the status tells of the
    // lost port.
    ASSERT_EQ(s.sheet.errors().size(), 1u) << s.errors();
    EXPECT_EQ(s.sheet.errors()[0], "P1: user_ini answered status 1");
    EXPECT_EQ(b->ports().size(), 4u);
    EXPECT_EQ(b->port_get(lost.c_str()), nullptr);
    for (const auto& name : parameter_ports()) {
      if (name != lost) {
        EXPECT_EQ(port_positions(*b, name.c_str()), expected.at(name)) << name;
      }
    }
  }
}
