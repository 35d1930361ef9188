// Every reaction row balances the atoms that the species property table
// gives its species: carbon, sulfur and nitrogen on every row, hydrogen on
// every row but the twelve condensation rows whose products hold one or two
// hydrogen atoms more than their reactants.
#include <gtest/gtest.h>

#include <set>

#include "model/names.h"
#include "model/species_props.h"
#include "reactions/reaction_table.h"

namespace {

// Columns of the property table.
constexpr int kCarbon = 1, kHydrogen = 2, kSulfur = 9, kNitrogen = 10;
constexpr int kElements[] = {kCarbon, kHydrogen, kSulfur, kNitrogen};

double side_total(int column, int count, const int* species, const double* coefs) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += coefs[i] * builtinSpeciesProps[species[i]][column];
  return sum;
}

}  // namespace

TEST(ReactionBalance, EveryRowBalancesTheTableAtomsButTwelveHydrogenRows) {
  static_assert(kAttributeCount == kAttributeColumns);
  ASSERT_STREQ(attributeNameTable[kCarbon], "CarbonNum");
  ASSERT_STREQ(attributeNameTable[kHydrogen], "HydrogenNum");
  ASSERT_STREQ(attributeNameTable[kSulfur], "TotalSulfur");
  ASSERT_STREQ(attributeNameTable[kNitrogen], "TotalNitrogen");

  const std::set<int> hydrogenRich = {5679, 5713, 5738, 5772, 5965, 5966, 5967, 5968, 5969, 5970, 5971, 5972};
  std::set<int> unbalanced;
  const ReactionTable table = build_reaction_table(kReactionCount);
  for (const auto& r : table) {
    for (int column : kElements) {
      const double in = side_total(column, r->reactantCount, r->reactants.get(), r->reactantCoefs.get());
      const double out = side_total(column, r->productCount, r->products.get(), r->productCoefs.get());
      if (column == kHydrogen && in != out) {
        unbalanced.insert(r->reactionIndex);
        // The surplus is on the product side, one or two atoms.
        EXPECT_TRUE(out - in == 1.0 || out - in == 2.0) << "K " << r->reactionIndex << ": " << out - in;
      } else {
        EXPECT_EQ(in, out) << "K " << r->reactionIndex << " " << attributeNameTable[column];
      }
    }
  }
  EXPECT_EQ(unbalanced, hydrogenRich);
}
