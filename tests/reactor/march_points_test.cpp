// The march's point steps on the small networks: the fragment mode's inlet
// split and zone-start recombination with worked numbers, and the outlet
// steps of both modes against what they must conserve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "reactor_sheet.h"

namespace {

using rxtest::ReactorSheet;

class MarchPointsTest : public FreshDirTest {
 protected:
  // A declared block of the small network of the mode.
  std::unique_ptr<ReactorSheet> sheet(bool fragments) {
    write_file("KZRXRCfg.dat", rxtest::small_config(fragments));
    auto s = std::make_unique<ReactorSheet>();
    EXPECT_TRUE(s->declare()) << s->errors();
    return s;
  }
};

// The largest residual of a walk's rows against the scale of its row (the
// largest |entry * value| of its Jacobian row).
template <class Walk>
double worst_row(const std::vector<double>& x, Walk&& walk) {
  RecordSink rec;
  walk(rec);
  std::map<int, double> scale;
  for (const auto& e : rec.entries)
    scale[e.eqn] = std::max(scale[e.eqn], std::fabs(e.value * x[static_cast<std::size_t>(e.var)]));
  double worst = 0.0;
  for (const auto& r : rec.residuals) worst = std::max(worst, std::fabs(r.value) / std::max(scale[r.eqn], 1e-300));
  return worst;
}

int index_of(const KZEORXR& b, const std::string& name) {
  for (int i = 0; i < b.speciesCount; ++i)
    if (b.speciesNames[i] == name) return i;
  ADD_FAILURE() << "no species " << name;
  return 0;
}

// The inlet split: molecules carried individually keep their fraction;
// molecules carried as fragments add theirs to the bare-core fragment of
// their core (when it reaches a limit) and to the long side-chain fragment
// of their length, each sum from 1e-12; every other fragment starts at 0.
TEST_F(MarchPointsTest, FragmentInletSplitsTheFeed) {
  auto s = sheet(true);
  KZEORXR& b = *s->block;
  const IndexMap& m = b.indexMap;
  std::vector<double>& x = s->x();
  auto at = [&](const char* name) { return index_of(b, name); };
  for (int i = 0; i < b.molecularCount; ++i) x[m.var_INLET[i]] = 0.0;
  x[m.var_INLET_Moles] = 2e-3;
  x[m.var_INLET_Temp] = 650;
  x[m.var_INLET_Pres] = 5e6;
  x[m.var_INLET[at("H2")]] = 0.5;
  x[m.var_INLET[at("A6_1_C6")]] = 0.2;
  const int* mf = m.var_MF.row(0);
  auto MF = [&](const char* name) { return x[mf[at(name)]]; };

  // Only molecules carried individually.
  b.init_fragment_inlet(x.data(), m);
  EXPECT_EQ(x[m.var_MOLES[0]], 2e-3);
  EXPECT_EQ(x[m.var_Temp[0]], 650);
  EXPECT_EQ(x[m.var_Pres[0]], 5e6);
  EXPECT_EQ(MF("H2"), 0.5);
  EXPECT_EQ(MF("A6_1_C6"), 0.2);
  for (int f = b.molecularCount; f < b.speciesCount; ++f) {
    if (!b.speciesActive[f]) continue;
    const bool seeded = b.fragCoreMark[f] || b.fragSideChainLong[f];
    EXPECT_EQ(x[mf[f]], seeded ? 1e-12 : 0.0) << b.speciesNames[f];
  }

  // Two molecules carried as fragments: N1_C8 (core of CR_N1_C6) and
  // A6_1_C8 (core of CR_A6_1_C6), both with a side chain of length 2.
  x[m.var_INLET[at("N1_C8")]] = 0.1;
  x[m.var_INLET[at("A6_1_C8")]] = 0.05;
  b.init_fragment_inlet(x.data(), m);
  EXPECT_EQ(MF("CR_N1_C6"), 1e-12 + 0.1);
  EXPECT_EQ(MF("CR_A6_1_C6"), 1e-12 + 0.05);
  EXPECT_NEAR(MF("SC_C2"), 1e-12 + 0.15, 1e-16);
  EXPECT_EQ(MF("SC_C3"), 1e-12);
  EXPECT_EQ(MF("CR_N1_C7"), 0.0);  // a core with extra carbons starts empty
  EXPECT_EQ(MF("SC_C0"), 0.0);     // so does the short side chain
  // The values solve the mode's inlet equations.
  EXPECT_LT(worst_row(x, [&](RecordSink& r) { b.walk_fragment_inlet(r, x.data(), m); }), 1e-15);
}

// A zone start with the worked numbers: side chains 0.2 in all, of which
// the short one holds 0.05, core fragments 0.2: the short side chain drops
// to 0, every core fragment keeps 0.75 of its fraction, long side chains
// pass, and a short-chain molecule gains its pairs' product over the
// fraction of the cores able to carry the chain.
TEST_F(MarchPointsTest, FragmentZoneStartRecombinesShortSideChains) {
  auto s = sheet(true);
  KZEORXR& b = *s->block;
  const IndexMap& m = b.indexMap;
  std::vector<double>& x = s->x();
  const int K = m.pointsPerZone;  // the first zone start
  const int* before = m.var_MF.row(K - 1);
  const int* now = m.var_MF.row(K);
  auto at = [&](const char* name) { return index_of(b, name); };
  const int shortChain = at("SC_C0");
  ASSERT_TRUE(b.fragSideChainShort[shortChain]);
  int longChains = 0, cores = 0;
  for (int t : b.armSideChainFragments) longChains += b.fragSideChainLong[t];
  for (int c : b.armCoreFragments) cores += b.fragCoreUsed[c];
  ASSERT_GT(longChains, 0);
  ASSERT_GT(cores, 0);

  struct Case {
    const char* label;
    double shortFrac, longTotal, coreTotal;
    double shortKeeps, coreKeeps;  // of their previous fractions
  };
  const Case cases[] = {
      {"worked numbers", 0.05, 0.15, 0.2, 0.0, 0.75},
      {"no side chains", 0.0, 0.0, 0.2, 1.0, 1.0},
      // TotalSCFrac 1e-11 is inverted to 2.8e9, not 1e11.
      {"a vanishing side-chain total", 1e-11, 0.0, 1e-12, 1 - 2.8e9 * 1e-12, 1 - 2.8e9 * 1e-11},
  };
  const int molecule = at("A6_1_C6");  // CR_A6_1_C6 + SC_C0
  ASSERT_TRUE(b.fragIndividualShort[molecule]);
  const int pairCore = at("CR_A6_1_C6");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    x[m.var_MOLES[K - 1]] = 1.5e-3;
    x[m.var_Temp[K - 1]] = 655;
    x[m.var_Pres[K - 1]] = 4e6;
    for (int i = 0; i < b.speciesCount; ++i)
      if (b.speciesActive[i]) x[before[i]] = 0.01;
    x[before[shortChain]] = c.shortFrac;
    for (int t : b.armSideChainFragments)
      if (b.fragSideChainLong[t]) x[before[t]] = c.longTotal / longChains;
    for (int cf : b.armCoreFragments)
      if (b.fragCoreUsed[cf]) x[before[cf]] = c.coreTotal / cores;
    x[m.var_IsomerDist.row(K)[molecule]] = 0.5;

    b.init_fragment_zone_start(x.data(), K, m);
    EXPECT_LT(worst_row(x, [&](RecordSink& r) { b.walk_fragment_zone_start(r, x.data(), K, m); }), 1e-15);
    EXPECT_EQ(x[m.var_MOLES[K]], 1.5e-3);
    EXPECT_EQ(x[m.var_Temp[K]], 655);
    EXPECT_EQ(x[m.var_Pres[K]], 4e6);
    EXPECT_NEAR(x[m.var_TotalSCFrac[K]], c.shortFrac + c.longTotal, 1e-16);
    EXPECT_NEAR(x[m.var_TotalSampledCoreFrac[K]], c.coreTotal, 1e-16);
    EXPECT_EQ(x[m.var_TotalSampledSCFrac[K]], c.shortFrac);
    // Length 0: every core fragment in use can carry it.
    EXPECT_NEAR(x[m.var_TotalCoreFracof.row(K)[0]], c.coreTotal, 1e-16);
    EXPECT_NEAR(x[now[shortChain]], c.shortKeeps * c.shortFrac, 1e-15 * c.shortFrac + 1e-30);
    for (int t : b.armSideChainFragments) {
      if (b.fragSideChainLong[t]) {
        EXPECT_EQ(x[now[t]], x[before[t]]) << b.speciesNames[t];
      }
    }
    for (int cf : b.armCoreFragments) {
      if (b.fragCoreUsed[cf]) {
        EXPECT_NEAR(x[now[cf]], c.coreKeeps * x[before[cf]], 1e-15 * x[before[cf]]);
      }
    }
    // TCF(0) inverted: 1 / TCF above 1e-10, the patch (3e20 - 2e30 TCF) TCF
    // below.
    const double tcf = x[m.var_TotalCoreFracof.row(K)[0]];
    const double perTcf = tcf > 1e-10 ? 1.0 / tcf : (3e20 - 2e30 * tcf) * tcf;
    EXPECT_NEAR(x[now[molecule]], 0.01 + perTcf * x[before[pairCore]] * c.shortFrac * 0.5, 1e-15);
    // A molecule carried individually with a long side chain passes.
    const int longMolecule = at("A6_1_C9");
    if (b.speciesActive[longMolecule] && b.fragIndividual[longMolecule]) {
      EXPECT_EQ(x[now[longMolecule]], x[before[longMolecule]]);
    }
  }
}

// The fragment outlet recombines the fragments' mass: the recombined
// molecules carry the mass of the fragments, the outlet fractions add up to
// 1, and without side chains in flow the outlet is the individual
// molecules alone; a vanishing outlet flow gives fractions of 0.
TEST_F(MarchPointsTest, FragmentOutletRecombinesTheFragments) {
  auto s = sheet(true);
  KZEORXR& b = *s->block;
  const IndexMap& m = b.indexMap;
  std::vector<double>& x = s->x();
  const int K = m.points() - 1;
  const int* mf = m.var_MF.row(K);
  auto mw = [&](int i) { return b.speciesProps[i][b.columns.MW]; };
  struct Case {
    const char* label;
    double chains;  // fraction of every side chain in use
    double flow;
  };
  const Case cases[] = {{"fragments in flow", 0.02, 2e-3}, {"no side chains", 0.0, 2e-3}, {"no flow", 0.02, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    x[m.var_MOLES[K]] = c.flow;
    int k = 0;
    for (int i = 0; i < b.speciesCount; ++i)
      if (b.speciesActive[i]) x[mf[i]] = 0.01 + 0.001 * (k++ % 7);
    for (int t : b.armSideChainFragments)
      if (b.fragSideChainUsed[t]) x[mf[t]] = c.chains;
    b.init_fragment_outlet(x.data(), K, m);
    EXPECT_LT(worst_row(x, [&](RecordSink& r) { b.walk_fragment_outlet(r, x.data(), m); }), 1e-14);

    double individual = 0.0, fragmentMass = 0.0, recombinedMass = 0.0;
    for (int p = 0; p < b.molecularCount; ++p)
      if (b.fragIndividual[p]) individual += x[mf[p]] * c.flow;
    for (int cf : b.armCoreFragments)
      if (b.fragCoreUsed[cf]) fragmentMass += mw(cf) * x[mf[cf]] * c.flow;
    for (int t : b.armSideChainFragments) {
      if (!b.fragSideChainUsed[t]) continue;
      const int L = b.side_chain_length(t);
      fragmentMass += mw(t) * x[mf[t]] * c.flow;
      recombinedMass += x[m.var_TotalMolesof[L]] * (x[m.var_TotalCoreMWof[L]] + mw(t));
    }
    EXPECT_NEAR(recombinedMass, c.chains > 0 ? fragmentMass : 0.0, 1e-12 * fragmentMass);
    EXPECT_NEAR(x[m.var_OutLET_TotalIndSPC_Moles], individual, 1e-18);
    EXPECT_NEAR(x[m.var_OutLET_Moles], x[m.var_OutLET_TotalIndSPC_Moles] + x[m.var_OutLET_TotalSampled_Moles], 1e-18);
    if (c.chains == 0.0) {
      EXPECT_EQ(x[m.var_OutLET_TotalSampled_Moles], 0.0);
    }
    double sum = 0.0;
    for (int p = 0; p < b.molecularCount; ++p) {
      const double v = x[m.var_OutLET[p]];
      if (b.speciesExcluded[p]) {
        EXPECT_EQ(v, 0.0);
      }
      sum += v;
    }
    EXPECT_NEAR(sum, c.flow > 0 ? 1.0 : 0.0, 1e-13);
  }
}

// The lumping outlet spreads every core's mass over its members: the
// outlet fractions add up to 1, the outlet flow is MOLES times the total
// amount, and the members' amounts carry the carried species' mass.
TEST_F(MarchPointsTest, LumpingOutletKeepsEveryCoresMass) {
  auto s = sheet(false);
  KZEORXR& b = *s->block;
  const IndexMap& m = b.indexMap;
  std::vector<double>& x = s->x();
  const int K = m.points() - 1;
  const int* mf = m.var_MF.row(K);
  auto mw = [&](int i) { return b.speciesProps[i][b.columns.MW]; };
  x[m.var_MOLES[K]] = 1.7e-3;
  int k = 0;
  double carriedMass = 0.0;
  for (int i = 0; i < b.speciesCount; ++i) {
    if (!b.speciesActive[i]) continue;
    x[mf[i]] = 0.005 + 0.003 * (k++ % 5);
    carriedMass += x[mf[i]] * mw(i);
  }
  b.init_outlet_spline(x.data(), K, m);
  EXPECT_LT(worst_row(x, [&](RecordSink& r) { b.walk_lumping_outlet(r, x.data(), m); }), 1e-14);
  double mass = 0.0, amount = 0.0, fractions = 0.0;
  int interpolated = 0;
  for (int i = 0; i < b.molecularCount; ++i) {
    if (b.speciesExcluded[i]) {
      EXPECT_EQ(x[m.var_OutLET[i]], 0.0);
      continue;
    }
    mass += x[m.var_OutLET_Wt_spline[i]] * mw(i);
    amount += x[m.var_OutLET_Wt_spline[i]];
    fractions += x[m.var_OutLET[i]];
    interpolated += !b.speciesActive[i];
  }
  ASSERT_GT(interpolated, 0);
  EXPECT_NEAR(mass, carriedMass, 1e-12 * carriedMass);
  EXPECT_NEAR(x[m.var_OutLET_Total_Wt_Lump], amount, 1e-15);
  EXPECT_NEAR(fractions, 1.0, 1e-13);
  EXPECT_EQ(x[m.var_OutLET_Moles], 1.7e-3 * x[m.var_OutLET_Total_Wt_Lump]);
}

}  // namespace
