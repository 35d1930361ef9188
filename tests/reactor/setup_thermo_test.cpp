// Thermochemistry of species and reactions, and the reference-temperature
// terms of the active reactions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reactions/reaction_record.h"
#include "reactor/stoich.h"
#include "reactor/thermo.h"
#include "setup_support.h"

using namespace setup_test;

namespace {

// Relative closeness to the printed digits of a worked number.
void expect_close(double actual, double expected, double relative, const char* what) {
  // The tolerance scales with the expected value, so an expected 0 allows no deviation at all. The
  // single-atom cases rely on this: their heat capacity has to come out as exactly 0.
  EXPECT_NEAR(actual, expected, std::fabs(expected) * relative) << what;
}

// Builds a record from (species index, coefficient) pairs. Coefficients are positive on both
// sides; the side a species stands on gives it its sign. The caller owns the record and must keep
// it alive while a raw pointer to it is in use.
std::unique_ptr<ReactionRecord> reaction(std::vector<std::pair<int, double>> reactants,
                                         std::vector<std::pair<int, double>> products, int reversible = 0) {
  auto r = new_reaction_record(static_cast<int>(reactants.size()), static_cast<int>(products.size()), 3,
                               static_cast<int>(reactants.size()));
  for (std::size_t j = 0; j < reactants.size(); ++j) {
    r->reactants[j] = reactants[j].first;
    r->reactantCoefs[j] = reactants[j].second;
  }
  for (std::size_t j = 0; j < products.size(); ++j) {
    r->products[j] = products[j].first;
    r->productCoefs[j] = products[j].second;
  }
  r->reversible = reversible;
  return r;
}

}  // namespace

// Each made-up row is zero but for one atom, so its enthalpy and entropy come from that element's
// term alone. Their heat capacity stays 0 although the enthalpy is not: the element terms are not
// part of heatCapacity.
TEST(SetupThermo, SpeciesWorkedNumbers) {
  const SpeciesColumns& c = columns();
  SpeciesRows rows = blank_rows(2);
  rows[0][c.CarbonNum] = 1;
  rows[1][c.HydrogenNum] = 1;
  struct Case {
    const double* row;
    double T, enthalpy, entropy, heatCapacity;
    const char* what;
  };
  const Case cases[] = {
      {builtin_rows()[species_index("H2")].get(), 644, 0.763685, 0.00250615, 0.029431344, "H2 at 644 K"},
      {rows[0].get(), 400, -1.47314, -0.00425045, 0.0, "one carbon atom at 400 K"},
      {rows[1].get(), 400, -1.05641, -0.00302542, 0.0, "one hydrogen atom at 400 K"},
  };
  for (const Case& k : cases) {
    const SpeciesThermo s = species_thermo(k.row, c, k.T);
    // 5e-6 matches the six printed digits of the enthalpies and entropies; the heat capacity is
    // given in full and is held to rounding.
    expect_close(s.enthalpy, k.enthalpy, 5e-6, k.what);
    expect_close(s.entropy, k.entropy, 5e-6, k.what);
    expect_close(s.heatCapacity, k.heatCapacity, 1e-12, k.what);
  }
}

TEST(SetupThermo, EverySpeciesMeetsItsGibbsEnergyAtTheReferenceTemperature) {
  const SpeciesColumns& c = columns();
  for (int i = 0; i < kSpeciesCount; ++i) {
    const double* row = builtin_rows()[i].get();
    const SpeciesThermo s = species_thermo(row, c, kThermoReferenceT);
    // Exact equality is meant: at the reference temperature every temperature-dependent part of
    // the enthalpy must vanish and leave Hform untouched. The Gibbs energy is a difference of
    // larger terms, so its tolerance grows with Hform, and the added 1.0 keeps it above zero where
    // Hform is 0.
    ASSERT_EQ(s.enthalpy, row[c.Hform]) << speciesNameTable[i];
    ASSERT_NEAR(s.enthalpy - kThermoReferenceT * s.entropy, row[c.Gform], 1e-12 * (1.0 + std::fabs(row[c.Hform])))
        << speciesNameTable[i];
  }
}

TEST(SetupThermo, ReactionWorkedNumbers) {
  const int h2 = species_index("H2"), c2 = species_index("LE_C2"), c1 = species_index("LE_C1");
  const auto forward = reaction({{h2, 1}, {c2, 1}}, {{c1, 2}});
  // The same reaction with its sides swapped: each change must flip its sign. The terms are summed
  // in another order, hence a comparison to a few units in the last place and not to the bit.
  const auto backward = reaction({{c1, 2}}, {{h2, 1}, {c2, 1}});
  struct Case {
    double T, dH, dG, dCp;
  };
  const Case cases[] = {{298.15, -15.2967, -15.9645, 0.0}, {644, -16.2620, -16.3456, -0.00316099}};
  for (const Case& k : cases) {
    const ReactionThermoAt f = reaction_thermo_at(*forward, builtin_rows(), columns(), k.T);
    expect_close(f.dH, k.dH, 5e-6, "dH");
    expect_close(f.dG, k.dG, 5e-6, "dG");
    // A dCp of 0.0 in the table means that no number is given for it, not that the change is zero.
    if (k.dCp != 0.0) expect_close(f.dCp, k.dCp, 5e-6, "dCp");
    const ReactionThermoAt b = reaction_thermo_at(*backward, builtin_rows(), columns(), k.T);
    EXPECT_DOUBLE_EQ(b.dH, -f.dH);
    EXPECT_DOUBLE_EQ(b.dG, -f.dG);
    EXPECT_DOUBLE_EQ(b.dCp, -f.dCp);
  }
}

TEST(SetupThermo, ReferenceTermsOfMadeUpReactions) {
  // Species 0 "H2", 1 and 2 without atoms or heat capacity: every enthalpy
  // is its Hform at any temperature.  Species 3 only has a heat capacity.
  const SpeciesColumns& c = columns();
  SpeciesRows rows = blank_rows(4);
  // The table's Hform is divided by 4.18 on the way to the reaction terms: -41.8 becomes a
  // reaction enthalpy of -10.
  rows[2][c.Hform] = -41.8;
  // Cp_a and Cp_b are scaled by 1/1000 and then divided by 4.18, so this species has 1 + 0.001 T,
  // which is 1.644 at 644 K.
  rows[3][c.Cp_a] = 4180.0;
  rows[3][c.Cp_b] = 4.18;
  const auto consumesH2 = reaction({{0, 1}, {1, 1}}, {{2, 1}}, 1);
  const auto consumesTwoH2 = reaction({{0, 2}, {1, 1}}, {{2, 1}}, 1);
  const auto makesH2 = reaction({{2, 1}}, {{0, 1}, {1, 1}}, 1);
  const auto irreversible = reaction({{0, 1}, {1, 1}}, {{2, 1}}, 0);
  // The order here fixes the order of the terms, and so of the expected rows below.
  const ReactionRecord* active[] = {consumesH2.get(), consumesTwoH2.get(), makesH2.get(), irreversible.get()};

  const ReactionThermo t = build_reaction_thermo(active, 4, rows, c, 4, 0, 644.0);
  ASSERT_EQ(t.reactionTermCount, 4);
  ASSERT_EQ(t.reactionTerms.size(), 4u);
  const double overR = -10.0 / kGasConstantKcal;
  // The entropy term takes -7.01 for each H2 consumed and -0.547 times the size of the reaction
  // enthalpy. One H2 gives -7.01 - 5.47 = -12.48, two give -19.49. Making H2 adds no hydrogen
  // term, and the enthalpy of +10 still counts as -5.47. An irreversible reaction has entropy term
  // 0 but keeps its enthalpy.
  const double terms[][2] = {
      {-7.01 - 0.547 * 10.0, overR},
      {-14.02 - 0.547 * 10.0, overR},
      {-0.547 * 10.0, -overR},
      {0.0, overR},
  };
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(t.reactionTerms[k].entropyTerm, terms[k][0], 1e-12) << k;
    EXPECT_NEAR(t.reactionTerms[k].enthalpyOverR, terms[k][1], 1e-9) << k;
  }
  // Every species, whatever it takes part in, at 644 K.
  EXPECT_EQ(t.speciesCp, (std::vector<double>{0.0, 0.0, 0.0, (4.18 + 0.00418 * 644.0) / 4.18}));
}

TEST(SetupThermo, ActiveReactionsOfTheDefaultNetworks) {
  // On both default selections: the reference terms agree with the
  // reaction values at 644 K; dG / T falls at the rate dH / T^2; and where
  // the five elements balance, dCp is the slope of dH.
  const DefaultNetwork& net = default_network();
  const SpeciesColumns& c = columns();
  const SpeciesRows& rows = builtin_rows();
  const int elementColumns[] = {c.CarbonNum, c.HydrogenNum, c.TotalSulfur, c.TotalNitrogen, c.TotalOxygen};
  for (const std::vector<int>* flags : {&net.lumpActive, &net.fragActive}) {
    // The pointers refer to records of the shared network, and reactionTerms[k] belongs to
    // active[k].
    const std::vector<const ReactionRecord*> active = select_active_reactions(net.reactions, flags->data());
    ASSERT_FALSE(active.empty());
    const ReactionThermo t =
        build_reaction_thermo(active.data(), static_cast<int>(active.size()), rows, c, kSpeciesCount, 0, 644.0);
    ASSERT_EQ(t.speciesCp.size(), static_cast<std::size_t>(kSpeciesCount));
    int balanced = 0;
    for (std::size_t k = 0; k < active.size(); ++k) {
      const ReactionRecord& r = *active[k];
      const ReactionThermoAt at = reaction_thermo_at(r, rows, c, 644.0);
      ASSERT_NEAR(t.reactionTerms[k].enthalpyOverR * kGasConstantKcal, at.dH, 1e-9 * (1.0 + std::fabs(at.dH)));
      if (r.reversible == 0) {
        ASSERT_EQ(t.reactionTerms[k].entropyTerm, 0.0);
      }

      const double T = 644.0, h = 0.5;
      const ReactionThermoAt up = reaction_thermo_at(r, rows, c, T + h);
      const ReactionThermoAt down = reaction_thermo_at(r, rows, c, T - h);
      // Central difference of dG / T over 1 K. It is checked before the element balance is looked
      // at, because the relation between dG and dH holds for unbalanced reactions too.
      const double slopeGOverT = (up.dG / (T + h) - down.dG / (T - h)) / (2 * h);
      ASSERT_NEAR(slopeGOverT, -at.dH / (T * T), 1e-9) << "reaction " << r.reactionIndex;

      bool allBalance = true;
      for (int col : elementColumns) {
        // Products minus reactants for one element: for H2 + C2H6 -> 2 CH4 the hydrogen gives -2 -
        // 6 + 8 = 0. The comparison with 0 is exact, so a sum left with a rounding error only
        // skips the slope check below.
        double surplus = 0.0;
        for (int j = 0; j < r.reactantCount; ++j) surplus -= r.reactantCoefs[j] * rows[r.reactants[j]][col];
        for (int j = 0; j < r.productCount; ++j) surplus += r.productCoefs[j] * rows[r.products[j]][col];
        allBalance = allBalance && surplus == 0.0;
      }
      if (!allBalance) continue;
      ++balanced;
      ASSERT_NEAR((up.dH - down.dH) / (2 * h), at.dCp, 1e-8) << "reaction " << r.reactionIndex;
    }
    // Without this, a selection in which no reaction balances would pass with the dCp check never
    // run.
    EXPECT_GT(balanced, 0);
  }
}

// The slope of a reaction's enthalpy is exact for every reaction of the
// network, also for those that do not balance in their elements (the
// condensations that gain hydrogen), where the heat-capacity change alone
// misses the element terms.
TEST(SetupThermo, EnthalpySlopeOfEveryReaction) {
  const DefaultNetwork& net = default_network();
  const SpeciesColumns& c = columns();
  const SpeciesRows& rows = builtin_rows();
  int unbalanced = 0;
  for (const auto& record : net.reactions) {
    const ReactionRecord& r = *record;
    const double T = 650.0, h = 0.5;
    const ReactionThermoAt at = reaction_thermo_at(r, rows, c, T);
    const ReactionThermoAt up = reaction_thermo_at(r, rows, c, T + h);
    const ReactionThermoAt down = reaction_thermo_at(r, rows, c, T - h);
    const double slope = (up.dH - down.dH) / (2 * h);
    ASSERT_NEAR(at.dHdT, slope, 1e-7) << "reaction " << r.reactionIndex;
    // Counts the reactions whose element terms matter. The threshold lies ten times above the
    // slope's tolerance, so numerical noise is not counted.
    if (std::fabs(at.dCp - at.dHdT) > 1e-6) ++unbalanced;
  }
  // At least one such reaction is needed; otherwise a dHdT that merely repeated dCp would pass as
  // well.
  EXPECT_GT(unbalanced, 0);
}
