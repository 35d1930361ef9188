// The reactor block as the host sees it: settings, network, index maps,
// declarations and ports of the default catalogue in both representation
// modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "reactor_sheet.h"
#include "shell/strings.h"

namespace {

using rxtest::ReactorSheet;

// Builds the reactor block in both representation modes and compares what the host would see with
// known values. A ReactorSheet takes its settings from the KZRXRCfg.dat present when it is
// constructed, so a test writes or removes that file first, then constructs the sheet. Settings,
// network counts and the local index map can be read straight after construction. Host positions,
// names, bounds and port sizes are read only after declare has run. The last test leaves declare
// out on purpose and calls the host's hooks directly.
class ReactorBlockTest : public FreshDirTest {};

// ---- Settings ------------------------------------------------------------

struct SettingsCase {
  const char* label;
  const char* file;  // nullptr: no "KZRXRCfg.dat"
  const char* type;
  // Rows of the table fill these by position, so a new member has to be placed at the same spot in
  // each row. They are expected results; only file and type are inputs to the block.
  int zones, points, minLump, interval, energy, maxCarbon, maxTb, maxDbe, armMode, armMinSc;
  std::vector<double> fractions;
};

const SettingsCase kSettings[] = {
    {"no file", nullptr, "KZEORXR", 3, 3, 19, 4, 1, 40, 800, 18, 0, 1, {0.48, 0.32, 0.2}},
    {"two integers", nullptr, "KZEORXR,25,5", 3, 3, 25, 5, 1, 40, 800, 18, 0, 1, {0.48, 0.32, 0.2}},
    {"six integers", nullptr, "KZEORXR,19,4,0,30,700,12", 3, 3, 19, 4, 0, 30, 700, 12, 0, 1, {0.48, 0.32, 0.2}},
    {"energy mode outside the two modes",
     nullptr,
     "KZEORXR,19,4,2,30,700,12",
     3,
     3,
     19,
     4,
     1,
     30,
     700,
     12,
     0,
     1,
     {0.48, 0.32, 0.2}},
    {"a file ignores the integers",
     "ARMMode 1\n",
     "KZEORXR,25,5,0,30,700,12",
     3,
     3,
     19,
     4,
     1,
     40,
     800,
     18,
     1,
     0,
     {1.0 / 3, 1.0 / 3, 1.0 / 3}},
    {"an empty file", "", "KZEORXR", 3, 3, 19, 4, 1, 40, 800, 18, 0, 0, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
    {"zones and order",
     "Spline_No 4\nSpline_Order 3\nSpline_Prof 0.5 0.5\n",
     "KZEORXR",
     4,
     4,
     19,
     4,
     1,
     40,
     800,
     18,
     0,
     0,
     {0.25, 0.25, 0.25, 0.25}},
};

TEST_F(ReactorBlockTest, SettingsComeFromTheFileOrTheBuiltInValues) {
  for (const SettingsCase& c : kSettings) {
    SCOPED_TRACE(c.label);
    // The cases share one directory, so a file left by one case would be picked up by a later case
    // that expects none.
    std::remove("KZRXRCfg.dat");
    // The test is on the pointer, not the text: the empty string still creates a file, which is
    // what separates the empty-file case from the cases without one.
    if (c.file) write_file("KZRXRCfg.dat", c.file);
    ReactorSheet s(c.type);
    ASSERT_NE(s.block, nullptr);
    const KZEORXR& b = *s.block;
    EXPECT_EQ(b.zoneCount, c.zones);
    EXPECT_EQ(b.pointsPerZone, c.points);
    EXPECT_EQ(b.minLumpCarbon, c.minLump);
    EXPECT_EQ(b.lumpCarbonInterval, c.interval);
    EXPECT_EQ(b.energyMode, c.energy);
    EXPECT_EQ(b.maxCarbon, c.maxCarbon);
    EXPECT_EQ(b.maxTb, c.maxTb);
    EXPECT_EQ(b.maxDbe, c.maxDbe);
    EXPECT_EQ(b.armMode, c.armMode);
    EXPECT_EQ(b.armMinScLength, c.armMinSc);
    // This compares length and exact doubles, which is why the table writes 1.0 / 3 rather than a
    // rounded decimal.
    EXPECT_EQ(b.zoneFractions, c.fractions);
    EXPECT_EQ(b.reactorType, 0);
    EXPECT_EQ(b.refTemp, 644);
    EXPECT_EQ(b.configKeys.size(), 21u);
    // What the block tells the host it supplies.
    EXPECT_TRUE(b.supplies_derivatives());
    EXPECT_TRUE(b.supplies_pattern());
    EXPECT_EQ(b.initial_sparsity_type(), 1);
    // Without a file the record keeps its defaults.
    if (!c.file) {
      // The block itself reports 1 and the fractions 0.48, 0.32, 0.2 in these cases, so its
      // built-in values must not be written back into the record.
      EXPECT_EQ(b.reactorConfig->ARMMinSCLength, 0);
      EXPECT_EQ(b.reactorConfig->Spline_Prof, std::vector<double>(3, 1.0 / 3));
    }
  }
}

// ---- Network and maps -----------------------------------------------------

TEST_F(ReactorBlockTest, EachModeFillsItsOwnMembers) {
  {
    // With no file present the block comes up in lumping mode, armMode 0.
    ReactorSheet s;
    const KZEORXR& b = *s.block;
    EXPECT_EQ(b.coreCarbonMaps.size(), static_cast<std::size_t>(b.coreCount));
    EXPECT_EQ(std::count(b.speciesActive.begin(), b.speciesActive.end(), 1), 604);
    // Counting zeros against speciesCount also proves that the vectors were sized: an empty one
    // would fail, although it holds no set flag.
    for (const auto* flags : {&b.fragIndividual, &b.fragSideChainUsed, &b.fragCoreUsed, &b.fragCoreMark})
      EXPECT_EQ(std::count(flags->begin(), flags->end(), 0), b.speciesCount);
    EXPECT_EQ(std::count(b.coreMaxSideChainLength.begin(), b.coreMaxSideChainLength.end(), -1), b.coreCount);
    EXPECT_EQ(b.maxSideChainLength, 0);
    EXPECT_TRUE(b.armCoreFragments.empty());
    // The expected size is maxSideChainLength + 1 in both modes: 0 + 1 here, 35 + 1 = 36 with
    // fragments.
    EXPECT_EQ(b.indexMap.var_TotalCoreMWof.size(), 1u);
  }
  // The first sheet has already left its scope; this file affects only the sheet constructed next.
  write_file("KZRXRCfg.dat", "ARMMode 1\n");
  ReactorSheet s;
  const KZEORXR& b = *s.block;
  EXPECT_TRUE(b.coreCarbonMaps.empty());
  EXPECT_EQ(std::count(b.speciesActive.begin(), b.speciesActive.end(), 1), 1187);
  EXPECT_EQ(b.maxSideChainLength, 35);
  EXPECT_EQ(b.armCoreFragmentCount, 197);
  EXPECT_EQ(b.armSideChainFragmentCount, 38);
  EXPECT_EQ(b.indexMap.var_TotalCoreMWof.size(), 36u);
}

TEST_F(ReactorBlockTest, IndexMapsStartUnassignedAndTheLocalMapIsComplete) {
  ReactorSheet s;
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  // Three zones of three points, numbered through, so point 8 used below is the last one.
  EXPECT_EQ(m.points(), 9);
  EXPECT_EQ(m.var_kfwd.extent(), b.activeReactionCount);
  EXPECT_EQ(m.var_param.extent(), b.paramCount);
  for (int p : {m.var_REACTOR_SectionArea, m.var_INLET_Moles, m.eqn_OutLET, m.eqn_OutLET_Moles}) EXPECT_EQ(p, -1);
  for (const std::vector<int>* v : {&m.var_Z, &m.eqn_kfwd, &m.var_INLET, &m.var_activity})
    EXPECT_EQ(std::count(v->begin(), v->end(), -1), static_cast<long>(v->size()));
  EXPECT_EQ(m.var_MF.row(8)[0], -1);

  // The one-point map is numbered at construction, without declare, and counts from 0, whereas the
  // host's positions count from 1.
  const IndexMap& l = b.localIndexMap;
  EXPECT_EQ(l.points(), 1);
  EXPECT_EQ(l.var_REACTOR_INLET_ID, 0);
  EXPECT_EQ(l.var_LAM_COEF, 8);
  EXPECT_EQ(l.var_CAT_MOL, (std::vector<int>{9, 10, 11, 12}));
  EXPECT_EQ(l.var_CPCorr_a, 13);
  EXPECT_EQ(l.var_CPCorr_b, 14);
  EXPECT_EQ(l.var_lgA.front(), 15);
  EXPECT_EQ(l.var_deltaSCoeff.back(), 98);
  EXPECT_EQ(l.var_NDGV.front(), 99);
  // The activities take 154 to 6702, which is 6549 positions, the size of the RXNACT port. The
  // mole fractions follow directly at 6703.
  EXPECT_EQ(l.var_activity.front(), 154);
  EXPECT_EQ(l.var_activity.back(), 6702);
  EXPECT_EQ(l.var_MF.row(0)[0], 6703);  // "H2", the first active species
  const NetworkSizes n = b.network_sizes();
  // The total is tied to the network's sizes, so it moves with the catalogue. Of the constant,
  // 6703 positions lie before the first mole fraction.
  EXPECT_EQ(l.nvar, 6711 + 3 * n.A + 2 * n.R + n.V + n.Q);
  EXPECT_EQ(l.var_viscosity[0], l.nvar - 1);
  // Entries of -1 in the row cannot win the maximum, so the result is the last position really
  // assigned, and Z must come right after it.
  const int* ngen = l.var_ngen.row(0);
  EXPECT_EQ(l.var_Z[0], *std::max_element(ngen, ngen + b.speciesCount) + 1);
  // The local map lays out variables only; its equation positions stay at -1.
  EXPECT_EQ(l.neqn, 0);
  EXPECT_EQ(l.eqn_uddv.row(0)[0], -1);
}

// ---- Declarations ---------------------------------------------------------

// The equation that determines each calculated variable, by the naming
// rule and its exceptions: position -> local name of the equation.
std::map<int, std::string> equations_by_rule(const KZEORXR& b, const kolv::Storage& st) {
  const IndexMap& m = b.indexMap;
  std::map<int, std::string> exceptions;
  // Takes the variable's name after the block prefix and its dot, drops skip more characters and
  // puts the equation prefix in front. With skip 5, "B1.NGEN_H2_[0,1]" loses "B1." and "NGEN_" and
  // becomes "EQN_NGEN__H2_[0,1]".
  auto mark = [&](const PointTable& t, const char* prefix, std::size_t skip) {
    for (int pt = 0; pt < t.points(); ++pt)
      for (int k = 0; k < t.extent(); ++k) {
        const int pos = t.row(pt)[k];
        // An unassigned entry is -1 and must not be used to index the host's variables.
        if (pos < 0) continue;
        const std::string& full = st.vars[pos].name;
        exceptions[pos] = prefix + full.substr(full.find('.') + 1 + skip);
      }
  };
  mark(m.var_param, "EQN_UDDV_", 0);
  mark(m.var_rate, "EQN_RATE__", 5);
  mark(m.var_ngen, "EQN_NGEN__", 5);
  return exceptions;
}

struct Audit {
  int variables = 0, equations = 0, fixed = 0;
};

// Declares the block through the host stand-in (which checks that every
// position is created once and stays within the block) and checks that
// variables and equations pair up by name, one to one.
Audit audit_declarations(ReactorSheet& s) {
  Audit a;
  EXPECT_TRUE(s.declare(101, 51, 1)) << s.errors();
  const KZEORXR& b = *s.block;
  const kolv::Storage& st = s.st();
  const std::string prefix = std::string(b.name()) + ".";
  std::set<std::string> equations, variables;
  for (int p = b.estart(); p < b.estart() + b.indexMap.neqn; ++p) {
    // The insert reports false when the name is already there, so a repeated equation name fails
    // here.
    EXPECT_TRUE(equations.insert(st.eqns[p].name).second) << st.eqns[p].name;
    ++a.equations;
  }
  std::set<std::string> determined;
  // The names come out of the host's storage, so this can only be built after declare.
  const std::map<int, std::string> exceptions = equations_by_rule(b, st);
  for (int p = b.vstart(); p < b.vstart() + b.indexMap.nvar; ++p) {
    const kolv::Variable& v = st.vars[p];
    EXPECT_TRUE(variables.insert(v.name).second) << v.name;
    ++a.variables;
    // A fixed variable is an input and has no equation, so it is counted and left out of the
    // pairing.
    if (v.fixed) {
      ++a.fixed;
      continue;
    }
    // Without an exception the rule only inserts "EQN_" behind the block prefix: "B1.H2_MF_[0,1]"
    // needs "B1.EQN_H2_MF_[0,1]". Exceptions are stored without the block prefix, which is added
    // to both forms.
    const auto exception = exceptions.find(p);
    const std::string eqn =
        prefix + (exception != exceptions.end() ? exception->second : "EQN_" + v.name.substr(prefix.size()));
    EXPECT_TRUE(equations.count(eqn)) << v.name << " has no equation " << eqn;
    EXPECT_TRUE(determined.insert(eqn).second) << eqn;
  }
  // Each name in determined was checked to exist and to be claimed once, so equal sizes mean that
  // no equation is left without a variable.
  EXPECT_EQ(determined.size(), equations.size());
  EXPECT_EQ(b.defined_variables(), b.indexMap.nvar);
  EXPECT_EQ(b.defined_equations(), b.indexMap.neqn);
  EXPECT_EQ(a.variables - a.equations, a.fixed);
  return a;
}

TEST_F(ReactorBlockTest, DeclarationsMatchTheCountsAndPairUpByName) {
  for (const char* config : {"", "ARMMode 1\n"}) {
    SCOPED_TRACE(config);
    write_file("KZRXRCfg.dat", config);
    ReactorSheet s;
    audit_declarations(s);
  }
}

TEST_F(ReactorBlockTest, LandmarkPositions) {
  {
    write_file("KZRXRCfg.dat", "ARMMode 1\n");
    ReactorSheet s;
    ASSERT_TRUE(s.declare()) << s.errors();
    const IndexMap& m = s.block->indexMap;
    EXPECT_EQ(m.var_INLET[0], 4);
    EXPECT_EQ(s.var_name(4), "B1.INLET_H2");
    EXPECT_EQ(m.var_OutLET_Moles, 2700);
    EXPECT_EQ(m.var_OutLET[0], 2703);
    // The outlet run is as long as the inlet run, 2699 positions: 4 to 2703 for the first
    // fraction, 2700 to 5399 here. From here up to the first mole fraction a host position is the
    // local map's position plus 5399, for example 8 gives 5407, 99 gives 5498 and 6703 gives
    // 12102.
    EXPECT_EQ(m.var_REACTOR_INLET_ID, 5399);
    EXPECT_EQ(m.var_LAM_COEF, 5407);
    EXPECT_EQ(m.var_CPCorr_b, 5413);
    EXPECT_EQ(m.var_NDGV.front(), 5498);
    EXPECT_EQ(m.var_activity.back(), 12101);
    EXPECT_EQ(m.var_MF.row(0)[0], 12102);
    EXPECT_EQ(s.var_name(12102), "B1.H2_MF_[0,0]");
    EXPECT_EQ(m.eqn_REACTOR_SectionArea, 1);
    // Equation positions count from 1 here, so the last one equals neqn.
    EXPECT_EQ(m.eqn_OutLET_Moles, m.neqn);
    // The fragment block: zone starts 3 and 6 with the sampled pair, the
    // last point without.
    for (int pt = 0; pt < 9; ++pt) {
      EXPECT_EQ(m.var_TotalSCFrac[pt] > 0, pt == 3 || pt == 6 || pt == 8) << pt;
      EXPECT_EQ(m.var_TotalSampledSCFrac[pt] > 0, pt == 3 || pt == 6) << pt;
    }
    const int sc4 = s.block->species_index_of("SC_C4");
    // Point 3 is zone 1, point 0. This name has a space inside its brackets, unlike "[0,0]" above,
    // and the comparison is exact.
    EXPECT_EQ(s.var_name(m.var_TotalCoreFracof.row(3)[4]), "B1.TOTALCOREFRACOF_SC_C4_[1, 0]");
    EXPECT_EQ(s.block->armSideChainFragments.front(), sc4);
  }
  {
    write_file("KZRXRCfg.dat", "");
    ReactorSheet s;
    // Variables now start at 101, which moves the first inlet fraction from 4 to 104.
    ASSERT_TRUE(s.declare(101, 1, 1)) << s.errors();
    const IndexMap& m = s.block->indexMap;
    EXPECT_EQ(m.var_INLET[0], 104);
    EXPECT_EQ(m.var_INLET_Core[0], 2800);
    EXPECT_EQ(m.var_INLET_LumpCore[0], 2981);
    EXPECT_EQ(s.var_name(2800), "B1.INLET_CORE0");
    // The outlet fractions' equations: one run over the molecular species.
    EXPECT_EQ(s.eqn_name(m.eqn_OutLET + 2), "B1.EQN_OUTLET_NH3");
    // eqn_kfwd holds the start of one run per point. Point 4 is zone 1, point 1, and the offset 1
    // selects the second active reaction.
    EXPECT_EQ(s.eqn_name(m.eqn_kfwd[4] + 1), "B1.EQN_KFWD_" + to_upper(s.block->reaction_name(1)) + "_[1,1]");
  }
}

// A few variables of every kind as the host lists them: unit word, lower
// bound, initial value, fixed or calculated (every upper bound is 1e20).
TEST_F(ReactorBlockTest, DeclaredUnitsBoundsAndInitialValues) {
  struct Row {
    std::string name;
    const char* unit;
    double lower, initial;
    bool fixed;
  };
  const double none = -1e20;
  for (bool fragments : {false, true}) {
    SCOPED_TRACE(fragments ? "fragments" : "lumping");
    write_file("KZRXRCfg.dat", rxtest::small_config(fragments));
    ReactorSheet s;
    ASSERT_TRUE(s.declare()) << s.errors();
    const KZEORXR& b = *s.block;
    // The keq row below needs a reaction that has an equilibrium constant, so the first reversible
    // active one is searched for, and the assertion stops the test before -1 could be used as an
    // index.
    int reversible = -1;
    for (int k = 0; k < b.activeReactionCount && reversible < 0; ++k)
      if (b.activeReactions[k]->reversible > 0) reversible = k;
    ASSERT_GE(reversible, 0);
    const std::string reaction = b.reaction_name(reversible);

    std::vector<Row> rows = {
        {"INLET_Moles", "KMOL/SEC", none, 1, true},
        {"INLET_Temp", "K", none, 1, true},
        {"INLET_Pres", "N/SQM", none, 1, true},
        {"INLET_H2", "FRACTION", none, 1, true},
        {"OutLET_Moles", "KMOL/SEC", none, 1, false},
        {"OutLET_Temp", "K", none, 1, false},
        {"OutLET_Pres", "N/SQM", none, 1, false},
        {"OutLET_H2", "FRACTION", none, 1, false},
        {"REACTOR_INLET_ID", "METER", none, 0, true},
        {"REACTOR_LENGTH", "METER", none, 1, true},
        {"REACTOR_SectionArea", "SQM", none, 1, false},
        {"VOID_FRACTION", "*", none, 1, true},
        {"PARTICLE_DENSITY", "KG/CUM", none, 1, true},
        {"TURB_COEF", "*", none, 1, true},
        {"CAT_MOL_Met_ADS", "*", none, 3.32e-05, true},
        {"CPCorr_a", "*", none, 1e-09, true},
        {"CPCorr_b", "*", none, 1, true},
        {"lgA_Sat6HTh", "*", none, 0, true},
        {"E0_Sat6HTh", "*", 0, 30, true},
        {"alpha_Sat6HTh", "*", none, 0.25, true},
        {"deltaSCoeff_Sat6HTh", "*", none, 1, true},
        {"Met_ADS_H2_NDGV", "*", none, 0, true},
        {"Global_Activity", "*", 0, 1, true},
        {"Sat6HTh_Act", "*", 0, 1, true},
        {"H2_MF_[0,1]", "FRACTION", none, 1, false},
        {"H2_P_[0,1]", "*", none, 1, false},
        {"kfwd_" + reaction + "_[0,1]", "*", none, 1, false},
        {"keq_" + reaction + "_[0,1]", "*", 0, 1, false},
        {"Met_ADS_[0,1]", "*", none, 1, false},
        {"rate_" + reaction + "_[0,1]", "*", none, 1, false},
        {"ngen_H2_[0,1]", "*", none, 0, false},
        {"Z_[0,1]", "*", 0, 1, false},
        {"MOLES_[0,1]", "*", none, 1, false},
        {"Temp_[0,1]", "*", none, 644, false},
        {"Pres_[0,1]", "*", none, 1, false},
        {"viscosity_[2,2]", "*", none, 1, false},
    };
    // These variables belong to one mode each, so looking one up in the other mode would end the
    // test at the assertion below.
    if (fragments) {
      rows.insert(rows.end(), {{"TotalSampledCoreFrac_[1,0]", "*", none, 1, false},
                               {"TotalSCFrac_[2,2]", "*", none, 1, false},
                               {"IsomerDist_H2_[1, 0]", "FRACTION", none, 1, true},
                               {"OutLET_TotalSampled_Moles", "KMOL/SEC", none, 1, false},
                               {"OutLET_TotalSampled_MW", "*", none, 1, false},
                               {"OutLET_Sampled_Moles_H2", "KMOL/SEC", none, 1, false}});
    } else {
      rows.insert(rows.end(), {{"INLET_Core0", "FRACTION", none, 1, false},
                               {"INLET_Total_Wt_Lump", "FRACTION", none, 1, false},
                               {"OutLET__Core0", "FRACTION", none, 1, false},
                               {"OutLET_Total_Wt_Lump", "FRACTION", none, 1, false}});
    }

    std::map<std::string, int> position;
    for (int p = b.vstart(); p < b.vstart() + b.indexMap.nvar; ++p) position[s.var_name(p)] = p;
    for (const Row& r : rows) {
      // The host lists names in upper case, while the rows keep the mixed case of the local names.
      const auto found = position.find("B1." + to_upper(r.name));
      ASSERT_NE(found, position.end()) << r.name;
      const kolv::Variable& v = s.st().vars[found->second];
      EXPECT_STREQ(vexuom_word(v.unit), r.unit) << r.name;
      EXPECT_EQ(v.lower, r.lower) << r.name;
      EXPECT_EQ(v.upper, 1e20) << r.name;
      EXPECT_EQ(s.st().values[found->second], r.initial) << r.name;
      EXPECT_EQ(v.fixed, r.fixed) << r.name;
    }
  }
}

// ---- Ports -----------------------------------------------------------------

TEST_F(ReactorBlockTest, PortsHoldTheirEntriesInCreationOrder) {
  ReactorSheet s;
  ASSERT_TRUE(s.declare(11)) << s.errors();
  // Both the order and the sizes are checked, since the loop compares port k with entry k.
  const std::vector<std::pair<std::string, int>> expected = {{"INLET", 2699},     {"OUTLET", 2699}, {"COND", 8},
                                                             {"RXRGEOMETRY", 12}, {"RFACT", 21},    {"RXNACT", 6549},
                                                             {"RXNRTK", 63},      {"RXNMISC", 76}};
  const auto& ports = s.block->ports();
  ASSERT_EQ(ports.size(), expected.size());
  for (std::size_t k = 0; k < ports.size(); ++k) {
    EXPECT_EQ(ports[k]->name(), expected[k].first);
    EXPECT_EQ(ports[k]->var_count(), expected[k].second) << expected[k].first;
    EXPECT_EQ(ports[k]->direction(), expected[k].first == "OUTLET" ? 2 : 1);
  }
  // Every entry is the variable's host position, at any first position.
  const IndexMap& m = s.block->indexMap;
  // Entries count from 0, and moles, temperature and pressure come before the first inlet
  // fraction.
  EXPECT_EQ(s.block->port_get("INLET")->var_at(3), m.var_INLET[0]);
  // Asking for "Cond" must find the port named "COND", so the lookup ignores case.
  EXPECT_EQ(s.block->port_get("Cond")->var_at(3), m.var_REACTOR_INLET_OD);
  EXPECT_EQ(s.block->port_get("RXRGEOMETRY")->var_at(3), m.var_PARTICLE_DENSITY);
  EXPECT_EQ(s.var_name(s.block->port_get("RFACT")->var_at(0)), "B1.SAT6HTH_ACT");
}

// Every hook answers 1, and touches nothing, when the host has handed out
// none of its lists.
TEST_F(ReactorBlockTest, HooksWithoutTheHostsListsAnswerOne) {
  // declare is left out here, so the host's lists have not been handed to the block.
  ReactorSheet s;
  ZELEOBlockImpl& b = *s.block;
  long long status = 0;
  kolv::HostAccess::user_ini(b, status);
  EXPECT_EQ(status, 1);
  // The positions are recorded all the same: "INLET_H2" is the fourth.
  EXPECT_EQ(s.block->indexMap.var_INLET[0], b.vstart() - 1 + 4);
  // The status goes back to 0 before each hook, otherwise the 1 from the previous call would pass
  // for an answer.
  status = 0;
  kolv::HostAccess::user_pat(b, nullptr, status);
  EXPECT_EQ(status, 1);
  for (auto hook : {&kolv::HostAccess::user_init, &kolv::HostAccess::user_res}) {
    status = 0;
    hook(b, status);
    EXPECT_EQ(status, 1);
  }
  status = 0;
  kolv::HostAccess::user_jac(b, status);
  EXPECT_EQ(status, 1);
}

}  // namespace
