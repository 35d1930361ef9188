// The fragment mode's mole-balance equations at the inlet point, at the zone
// starts and at the outlet: the recombination and aggregate formulas on
// worked numbers, the walks on small fragment networks (values at their
// solution, row order, Jacobian against central differences) and their
// entries against the closed counts.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reactor/groups/fragment.h"
#include "reactor_sheet.h"
#include "shell/strings.h"

namespace {

using rxtest::ReactorSheet;

// ---- Formulas ----------------------------------------------------------------

// A zone start with one core fragment (0.1), the short side chain "SC_C1"
// (0.04) and a long one (0.06) before it, and the molecule the core and
// "SC_C1" make up: the short side chain is used up, the core fragment keeps
// 0.06, the molecule gains 0.04, and cores and side chains are conserved.
TEST(FragmentFormulas, ZoneStartRecombinesTheShortSideChains) {
  const double core = 0.1, shortChain = 0.04, longChain = 0.06;
  const double carriers = core;                  // TotalCoreFracof of either length
  const double sampledCores = core;              // TotalSampledCoreFrac
  const double sampledChains = shortChain;       // TotalSampledSCFrac
  const double chains = shortChain + longChain;  // TotalSCFrac

  const double chainAfter = fragment::kept_share(sampledCores, chains).value * shortChain;
  const double coreAfter = fragment::kept_share(sampledChains, chains).value * core;
  const double gained = fragment::pair_share(carriers, core, shortChain, 1.0).value;
  EXPECT_NEAR(chainAfter, 0.0, 1e-15);
  EXPECT_NEAR(coreAfter, 0.06, 1e-15);
  EXPECT_NEAR(gained, 0.04, 1e-15);
  EXPECT_NEAR(coreAfter + gained, core, 1e-15);
  EXPECT_NEAR(chainAfter + longChain + gained, chains, 1e-15);
}

// Totals of 0 switch the terms that divide by them off: nothing is
// depleted, nothing recombined, and the entries by the numerators are 0;
// the slope by the total is R'(0) = 3e20.  Totals within 1e-10 of 0 go
// through the smooth patch.
TEST(FragmentFormulas, ZeroAndTinyTotalsGoThroughTheGuardedReciprocal) {
  const fragment::KeptShare keeps = fragment::kept_share(0.3, 0.0);
  EXPECT_EQ(keeps.value, 1.0);
  EXPECT_EQ(keeps.d_taken, 0.0);
  EXPECT_DOUBLE_EQ(keeps.d_total, -0.3 * 3e20);

  const fragment::PairShare pair = fragment::pair_share(0.0, 0.2, 0.05, 1.0);
  EXPECT_EQ(pair.value, 0.0);
  EXPECT_EQ(pair.d_core, 0.0);
  EXPECT_EQ(pair.d_chain, 0.0);

  struct Case {
    double total, quotient;
  };
  const Case cases[] = {{0.0, 0.0}, {1e-11, 2.8e9}, {5e-11, 1e10}, {-5e-11, -1e10}, {0.25, 4.0}};
  for (const Case& c : cases)
    EXPECT_NEAR(fragment::quotient(1.0, c.total).value, c.quotient, 1e-6 * std::fabs(c.quotient)) << c.total;
}

// The outlet example: core fragments c1 (MW 77, y 0.05, carries side chains
// up to 10) and c2 (MW 91, y 0.05, up to 2), side chains "SC_C1" (MW 15)
// and "SC_C5" (MW 71) at 0.05 each, an individually carried species at
// 0.9, F = 2.  Each side chain stands for N = 0.2 * 127 / 247 rebuilt
// molecules per unit of time, and the rebuilt molecules weigh what the
// fragments weigh, 25.4.
TEST(FragmentFormulas, OutletRebuildsTheMassOfTheFragments) {
  const double F = 2.0, y = 0.05, yInd = 0.9;
  const double mwC1 = 77, mwC2 = 91, mwS1 = 15, mwS5 = 71;
  const double T1 = y + y, T5 = y;  // SC_C1: both cores; SC_C5: c1 alone
  const double X = y + y;
  const double W1 = fragment::quotient(y * mwC1 + y * mwC2, T1).value;
  const double W5 = fragment::quotient(y * mwC1, T5).value;
  const double Cm = fragment::quotient(mwC1 * y + mwC2 * y, X).value;
  const double Sm = fragment::quotient(mwS1 * y + mwS5 * y, X).value;
  const double Pm = fragment::quotient((W1 + mwS1) * y + (W5 + mwS5) * y, X).value;
  EXPECT_NEAR(W1, 84, 1e-12);
  EXPECT_NEAR(W5, 77, 1e-12);
  EXPECT_NEAR(Cm, 84, 1e-12);
  EXPECT_NEAR(Sm, 43, 1e-12);
  EXPECT_NEAR(Pm, 247.0 / 2, 1e-12);

  const double N1 = fragment::rebuilt_moles(Cm, Sm, F, y, Pm).value;
  const double N5 = fragment::rebuilt_moles(Cm, Sm, F, y, Pm).value;
  EXPECT_NEAR(N1, 0.2 * 127 / 247, 1e-14);
  EXPECT_NEAR(N5, N1, 1e-15);
  EXPECT_NEAR(N1 * (W1 + mwS1) + N5 * (W5 + mwS5), 25.4, 1e-12);
  EXPECT_NEAR(F * y * (mwC1 + mwC2 + mwS1 + mwS5), 25.4, 1e-12);

  // The side chains' flows go to the pairs in the shares of the cores.
  const double q11 = fragment::pair_share(T1, y, N1, 1.0).value;  // c1 + SC_C1
  const double q21 = fragment::pair_share(T1, y, N1, 1.0).value;  // c2 + SC_C1
  const double q15 = fragment::pair_share(T5, y, N5, 1.0).value;  // c1 + SC_C5
  EXPECT_NEAR(q11, N1 / 2, 1e-15);
  EXPECT_NEAR(q21, N1 / 2, 1e-15);
  EXPECT_NEAR(q15, N5, 1e-15);
  const double It = yInd * F, Qt = q11 + q21 + q15;
  EXPECT_NEAR(It, 1.8, 1e-15);
  EXPECT_NEAR(Qt, 2 * N1, 1e-15);
}

// ---- Walks on small networks -------------------------------------------------

class FragmentWalks : public FreshDirTest {
 protected:
  // One block per configuration, built once for the test program.
  ReactorSheet& sheet(const std::string& extra) {
    static std::map<std::string, std::unique_ptr<ReactorSheet>> built;
    std::unique_ptr<ReactorSheet>& s = built[extra];
    if (!s) {
      write_file("KZRXRCfg.dat", rxtest::small_config(true, extra));
      s = std::make_unique<ReactorSheet>();
      EXPECT_TRUE(s->declare()) << s->errors();
    }
    return *s;
  }

  static int species(const KZEORXR& b, const std::string& name) {
    for (int i = 0; i < b.speciesCount; ++i)
      if (b.speciesNames[i] == name) return i;
    ADD_FAILURE() << "no species " << name;
    return -1;
  }

  // A full name without its block ("B1."), as the host keeps it: upper case.
  static std::string bare(const std::string& full) { return full.substr(full.find('.') + 1); }
};

// The three walks of one block at its inlet point, a zone start and the
// last point.
enum class Walk { Inlet, ZoneStart, Outlet };

template <class Sink>
void run(const KZEORXR& b, Walk w, Sink& sink, const double* x) {
  const IndexMap& m = b.indexMap;
  switch (w) {
    case Walk::Inlet:
      b.walk_fragment_inlet(sink, x, m);
      break;
    case Walk::ZoneStart:
      b.walk_fragment_zone_start(sink, x, m.pointsPerZone, m);
      break;
    case Walk::Outlet:
      b.walk_fragment_outlet(sink, x, m);
      break;
  }
}

// Solves every row of a walk for its last variable, the one it defines,
// sweep after sweep: the rows define their variables from earlier ones, so
// the sweeps reach the solution.
void solve_rows(const KZEORXR& b, Walk w, std::vector<double>& x) {
  for (int sweep = 0; sweep < 12; ++sweep) {
    RecordSink rec;
    run(b, w, rec, x.data());
    std::map<int, RecordSink::Entry> defines;
    for (const auto& e : rec.entries) defines[e.eqn] = e;
    for (const auto& r : rec.residuals) {
      const RecordSink::Entry& e = defines.at(r.eqn);
      x[static_cast<std::size_t>(e.var)] -= r.value / e.value;
    }
  }
}

// Every row ends with the variable its equation defines, and the counts
// of entries are those of the closed counts.
TEST_F(FragmentWalks, RowsEndWithTheirOwnVariableAndTheEntriesMatchTheClosedCounts) {
  for (const std::string extra : {"", "ARMMinSCLength 1\n", "ARMMinSCLength 2\nReactorType 1\n"}) {
    SCOPED_TRACE(extra);
    ReactorSheet& s = sheet(extra);
    const KZEORXR& b = *s.block;
    const NetworkSizes n = b.network_sizes();
    std::vector<double> x = s.x();
    rxtest::random_state(b, x, 3);

    const long long expected[] = {n.fragFirst, n.fragZoneStart, n.fragOutlet};
    const Walk walks[] = {Walk::Inlet, Walk::ZoneStart, Walk::Outlet};
    for (int k = 0; k < 3; ++k) {
      CountSink count;
      run(b, walks[k], count, nullptr);
      EXPECT_EQ(count.entries, expected[k]) << "walk " << k;

      RecordSink rec;
      run(b, walks[k], rec, x.data());
      EXPECT_EQ(static_cast<long long>(rec.entries.size()), count.entries);
      std::map<int, int> last;
      for (const auto& e : rec.entries) last[e.eqn] = e.var;
      for (const auto& r : rec.residuals) {
        const std::string eqn = bare(s.eqn_name(r.eqn));
        ASSERT_EQ(eqn.compare(0, 4, "EQN_"), 0) << eqn;
        EXPECT_EQ(bare(s.var_name(last.at(r.eqn))), eqn.substr(4));
      }
    }
    // Zone starts repeat the same equations.
    CountSink second;
    b.walk_fragment_zone_start(second, nullptr, 2 * b.indexMap.pointsPerZone, b.indexMap);
    EXPECT_EQ(second.entries, n.fragZoneStart);
  }
}

// The equations come in their fixed order: at a zone start the flow, the
// totals (the side chains' in list order, "SC_C4" first), then the mole
// fractions of the side chains, the core fragments and the molecules; at
// the outlet the twelve kinds of equation in turn.
TEST_F(FragmentWalks, EquationsComeInTheirFixedOrder) {
  ReactorSheet& s = sheet("ARMMinSCLength 1\n");
  const KZEORXR& b = *s.block;
  std::vector<double> x = s.x();
  auto kinds = [&](Walk w) {
    const std::vector<std::string> stems = {
        "EQN_TotalCoreFracof_", "EQN_TotalSampledCoreFrac_", "EQN_TotalSampledSCFrac_", "EQN_TotalSCFrac_",
        "EQN_OutLET_TotalIndSPC_Moles", "EQN_TotalCoreMWof_", "EQN_OutLET_TotalCore_MW", "EQN_OutLET_TotalSC_MW",
        "EQN_OutLET_TotalSampled_MW", "EQN_TotalMolesof_", "EQN_OutLET_Sampled_Moles_",
        "EQN_OutLET_TotalSampled_Moles", "EQN_OutLET_Moles", "EQN_MOLES_", "EQN_OutLET_"};
    const char* classes[] = {"molecule", "core", "core", "chain"};
    RecordSink rec;
    run(b, w, rec, x.data());
    std::vector<std::string> out;
    std::string firstCoreTotal;
    for (const auto& r : rec.residuals) {
      const std::string eqn = bare(s.eqn_name(r.eqn));
      std::string kind;
      if (eqn.find("_MF_[") != std::string::npos) {
        const std::string name = eqn.substr(4, eqn.find("_MF_[") - 4);
        for (int i = 0; i < b.speciesCount; ++i)
          if (to_upper(b.speciesNames[i]) == name) kind = std::string("MF ") + classes[whole(b.speciesProps[i][b.columns.SPCAtt])];
      } else {
        for (const std::string& stem : stems)
          if (kind.empty() && eqn.compare(0, stem.size(), to_upper(stem)) == 0) kind = stem;
      }
      if (kind == stems[0] && firstCoreTotal.empty()) firstCoreTotal = eqn;
      if (out.empty() || out.back() != kind) out.push_back(kind);
    }
    return std::make_pair(out, firstCoreTotal);
  };

  const auto inlet = kinds(Walk::Inlet);
  EXPECT_EQ(inlet.first, (std::vector<std::string>{"EQN_MOLES_", "MF molecule", "MF core", "MF chain"}));

  const auto zoneStart = kinds(Walk::ZoneStart);
  EXPECT_EQ(zoneStart.first,
            (std::vector<std::string>{"EQN_MOLES_", "EQN_TotalCoreFracof_", "EQN_TotalSampledCoreFrac_",
                                      "EQN_TotalSampledSCFrac_", "EQN_TotalSCFrac_", "MF chain", "MF core",
                                      "MF molecule"}));
  EXPECT_EQ(zoneStart.second, "EQN_TOTALCOREFRACOF_SC_C4_[1, 0]");

  const auto outlet = kinds(Walk::Outlet);
  EXPECT_EQ(outlet.first,
            (std::vector<std::string>{"EQN_TotalCoreFracof_", "EQN_TotalSCFrac_", "EQN_OutLET_TotalIndSPC_Moles",
                                      "EQN_TotalCoreMWof_", "EQN_OutLET_TotalCore_MW", "EQN_OutLET_TotalSC_MW",
                                      "EQN_OutLET_TotalSampled_MW", "EQN_TotalMolesof_", "EQN_OutLET_Sampled_Moles_",
                                      "EQN_OutLET_TotalSampled_Moles", "EQN_OutLET_Moles", "EQN_OutLET_"}));
  EXPECT_EQ(outlet.second, "EQN_TOTALCOREFRACOF_SC_C4_[2, 2]");
}

// The inlet example: a core whose bare core fragment is marked
// ("CR_A6_1_C6") feeds it with its two fragmented molecules (side chains 3
// and 4, 0.02 and 0.03); each molecule also feeds its long side chain.
// Every other marked core fragment and long side chain starts at 1e-12,
// every other fragment at 0, each individually carried molecule at its
// inlet fraction, the flow at the inlet flow.
TEST_F(FragmentWalks, InletSplitsTheFeedOfTheFragmentedMolecules) {
  ReactorSheet& s = sheet("");
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s.x();
  rxtest::random_state(b, x, 5);
  for (int k = 0; k < b.molecularCount; ++k)
    if (!b.fragIndividual[k] && !b.speciesExcluded[k]) x[m.var_INLET[k]] = 0.0;
  x[m.var_INLET[species(b, "A6_1_C9")]] = 0.02;
  x[m.var_INLET[species(b, "A6_1_C10")]] = 0.03;
  solve_rows(b, Walk::Inlet, x);

  const int* mf = m.var_MF.row(0);
  EXPECT_EQ(x[m.var_MOLES[0]], x[m.var_INLET_Moles]);
  const int core = species(b, "CR_A6_1_C6"), sc3 = species(b, "SC_C3"), sc4 = species(b, "SC_C4");
  EXPECT_EQ(x[mf[core]], 1e-12 + 0.02 + 0.03);
  EXPECT_EQ(x[mf[sc3]], 1e-12 + 0.02);
  EXPECT_EQ(x[mf[sc4]], 1e-12 + 0.03);
  for (int i = 0; i < b.speciesCount; ++i) {
    if (!b.speciesActive[i] || i == core || i == sc3 || i == sc4) continue;
    SCOPED_TRACE(b.speciesNames[i]);
    if (b.fragIndividual[i])
      EXPECT_EQ(x[mf[i]], x[m.var_INLET[i]]);
    else if (b.fragCoreMark[i] || b.fragSideChainLong[i])
      EXPECT_EQ(x[mf[i]], 1e-12);
    else
      EXPECT_EQ(x[mf[i]], 0.0);
  }
}

// The zone-start example on a network whose toluene ("A6_1_C7") is carried
// individually with its short side chain: before the zone start only the
// bare benzene core (0.1), "SC_C1" (0.04) and "SC_C4" (0.06) hold fragment
// fractions.  "SC_C1" is used up, "SC_C4" keeps 0.06, the core fragment
// 0.06, toluene gains 0.04; every other molecule and the flow carry over.
TEST_F(FragmentWalks, ZoneStartRecombinesIntoTheShortChainMolecules) {
  ReactorSheet& s = sheet("ARMMinSCLength 1\n");
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  const int pt = m.pointsPerZone, prev = pt - 1;
  std::vector<double> x = s.x();
  rxtest::random_state(b, x, 9);
  const int* before = m.var_MF.row(prev);
  const int* after = m.var_MF.row(pt);
  const int core = species(b, "CR_A6_1_C6"), sc1 = species(b, "SC_C1"), sc4 = species(b, "SC_C4");
  const int toluene = species(b, "A6_1_C7");
  ASSERT_TRUE(b.fragIndividualShort[toluene]);
  ASSERT_TRUE(b.fragSideChainShort[sc1]);
  ASSERT_TRUE(b.fragSideChainLong[sc4]);
  for (int i = b.molecularCount; i < b.speciesCount; ++i)
    if (b.speciesActive[i]) x[before[i]] = 0.0;
  x[before[core]] = 0.1;
  x[before[sc1]] = 0.04;
  x[before[sc4]] = 0.06;
  for (int i = 0; i < b.molecularCount; ++i)
    if (m.var_IsomerDist.row(pt)[i] > 0) x[m.var_IsomerDist.row(pt)[i]] = 1.0;
  solve_rows(b, Walk::ZoneStart, x);

  EXPECT_NEAR(x[m.var_TotalCoreFracof.row(pt)[1]], 0.1, 1e-15);
  EXPECT_NEAR(x[m.var_TotalCoreFracof.row(pt)[4]], 0.1, 1e-15);
  EXPECT_NEAR(x[m.var_TotalSampledCoreFrac[pt]], 0.1, 1e-15);
  EXPECT_NEAR(x[m.var_TotalSampledSCFrac[pt]], 0.04, 1e-15);
  EXPECT_NEAR(x[m.var_TotalSCFrac[pt]], 0.1, 1e-15);
  EXPECT_NEAR(x[after[sc1]], 0.0, 1e-15);
  EXPECT_NEAR(x[after[sc4]], 0.06, 1e-15);
  EXPECT_NEAR(x[after[core]], 0.06, 1e-15);
  EXPECT_NEAR(x[after[toluene]] - x[before[toluene]], 0.04, 1e-15);
  EXPECT_EQ(x[m.var_MOLES[pt]], x[m.var_MOLES[prev]]);
  for (int i = 0; i < b.speciesCount; ++i) {
    if (!b.speciesActive[i] || i == core || i == sc1 || i == sc4 || i == toluene) continue;
    EXPECT_NEAR(x[after[i]], x[before[i]], 1e-15) << b.speciesNames[i];
  }
}

// At the solution of the outlet equations the outlet mole fractions add
// up to 1 and the rebuilt molecules carry the mass of the fragments.
TEST_F(FragmentWalks, OutletConservesTheFlowAndTheMassOfTheFragments) {
  for (const std::string extra : {"", "ARMMinSCLength 1\n"}) {
    SCOPED_TRACE(extra);
    ReactorSheet& s = sheet(extra);
    const KZEORXR& b = *s.block;
    const IndexMap& m = b.indexMap;
    const int pt = m.points() - 1;
    std::vector<double> x = s.x();
    rxtest::random_state(b, x, 13);
    solve_rows(b, Walk::Outlet, x);

    RecordSink rec;
    run(b, Walk::Outlet, rec, x.data());
    for (const auto& r : rec.residuals) EXPECT_NEAR(r.value, 0.0, 1e-12) << s.eqn_name(r.eqn);

    double fractions = 0.0;
    for (int k = 0; k < b.molecularCount; ++k) fractions += x[m.var_OutLET[k]];
    EXPECT_NEAR(fractions, 1.0, 1e-12);

    const double F = x[m.var_MOLES[pt]];
    auto y = [&](int i) { return x[m.var_MF.row(pt)[i]]; };
    auto mw = [&](int i) { return b.speciesProps[i][b.columns.MW]; };
    double fragments = 0.0, rebuilt = 0.0;
    for (int c : b.armCoreFragments)
      if (b.fragCoreUsed[c]) fragments += F * mw(c) * y(c);
    for (int sc : b.armSideChainFragments) {
      if (!b.fragSideChainUsed[sc]) continue;
      const int L = b.side_chain_length(sc);
      fragments += F * mw(sc) * y(sc);
      rebuilt += x[m.var_TotalMolesof[L]] * (x[m.var_TotalCoreMWof[L]] + mw(sc));
    }
    EXPECT_NEAR(rebuilt, fragments, 1e-12 * fragments);
    EXPECT_NEAR(x[m.var_OutLET_Moles], x[m.var_OutLET_TotalIndSPC_Moles] + x[m.var_OutLET_TotalSampled_Moles], 1e-15);
  }
}

// Every Jacobian entry against central differences of the walk's own
// residuals, and no variable outside a row's pattern moving the row (the
// variables of all the walk's rows and a sample of the others probed).
// The outlet, the costly walk, is checked on one network.
TEST_F(FragmentWalks, JacobianMatchesDifferences) {
  struct Case {
    const char* extra;
    Walk walk;
  };
  const Case cases[] = {{"", Walk::Inlet},
                        {"", Walk::ZoneStart},
                        {"", Walk::Outlet},
                        {"ARMMinSCLength 1\n", Walk::Inlet},
                        {"ARMMinSCLength 1\n", Walk::ZoneStart}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extra) + " walk " + std::to_string(static_cast<int>(c.walk)));
    ReactorSheet& s = sheet(c.extra);
    const KZEORXR& b = *s.block;
    std::vector<double> x = s.x();
    rxtest::random_state(b, x, 17);
    const rxtest::WalkCheck check =
        rxtest::check_walk(s, x, [&](auto& sink, const double* at) { run(b, c.walk, sink, at); });
    EXPECT_GT(check.entries, 0);
    for (const std::string& p : check.problems) ADD_FAILURE() << p;
  }
}

}  // namespace
