// The active reactions and the per-species lists of their stoichiometric
// coefficients.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "reactor/stoich.h"
#include "setup_support.h"

using namespace setup_test;

namespace {

// The dense definition: entry (species, ordinal) of each active reaction,
// reactants then products, a later occurrence overwriting an earlier one;
// exact zeros left out.
std::map<std::pair<int, int>, double> dense_entries(const std::vector<const ReactionRecord*>& active) {
  // The map's key order, species first and then ordinal, is the order of the lists, and its plain
  // definition serves as the reference for them.
  std::map<std::pair<int, int>, double> dense;
  for (std::size_t j = 0; j < active.size(); ++j) {
    const ReactionRecord& r = *active[j];
    const int ordinal = static_cast<int>(j);
    // Assignment, not addition: a species listed twice with coefficients 1 and 3 ends at -3, not
    // -4. The products are written afterwards, so a species on both sides keeps its product
    // coefficient.
    for (int k = 0; k < r.reactantCount; ++k) dense[{r.reactants[k], ordinal}] = -r.reactantCoefs[k];
    for (int k = 0; k < r.productCount; ++k) dense[{r.products[k], ordinal}] = r.productCoefs[k];
  }
  // Zeros are removed after all the writing, so a zero that overwrote an earlier value takes the
  // entry away as well. The iterator continues from what erase returns, since the erased one is no
  // longer valid.
  for (auto it = dense.begin(); it != dense.end();) it = it->second == 0.0 ? dense.erase(it) : std::next(it);
  return dense;
}

// The lists as (species, ordinal) entries, checking their order.
std::map<std::pair<int, int>, double> list_entries(const StoichMatrix& m, int speciesCount) {
  // One offset per species plus a closing one: species s owns the entries from rowStart[s] up to
  // rowStart[s + 1], and the last offset is the total.
  EXPECT_EQ(m.rowStart.size(), static_cast<std::size_t>(speciesCount) + 1);
  EXPECT_EQ(m.rowStart.front(), 0);
  EXPECT_EQ(m.ordinal.size(), static_cast<std::size_t>(m.rowStart.back()));
  EXPECT_EQ(m.coef.size(), m.ordinal.size());
  std::map<std::pair<int, int>, double> lists;
  for (int s = 0; s < speciesCount; ++s)
    for (int e = m.begin(s); e < m.end(s); ++e) {
      // Strictly rising ordinals also rule out a repeated entry, which the map below would
      // otherwise hide by overwriting it.
      if (e > m.begin(s)) {
        EXPECT_LT(m.ordinal[e - 1], m.ordinal[e]) << "species " << s;
      }
      EXPECT_NE(m.coef[e], 0.0);
      lists[{s, m.ordinal[e]}] = m.coef[e];
    }
  return lists;
}

// Each pair is a species index and its coefficient. Reactant coefficients are given positive; the
// minus sign appears only in the matrix.
std::unique_ptr<ReactionRecord> record(std::vector<std::pair<int, double>> reactants,
                                       std::vector<std::pair<int, double>> products) {
  auto r = new_reaction_record(static_cast<int>(reactants.size()), static_cast<int>(products.size()), 3, 0);
  for (std::size_t j = 0; j < reactants.size(); ++j) {
    r->reactants[j] = reactants[j].first;
    r->reactantCoefs[j] = reactants[j].second;
  }
  for (std::size_t j = 0; j < products.size(); ++j) {
    r->products[j] = products[j].first;
    r->productCoefs[j] = products[j].second;
  }
  return r;
}

}  // namespace

TEST(SetupStoich, DefaultNetworksCarryWholeBalancedReactions) {
  const DefaultNetwork& net = default_network();
  const SpeciesColumns& c = columns();
  const SpeciesRows& rows = builtin_rows();
  // Condensation rows whose products hold one or two hydrogen atoms more.
  const std::set<int> hydrogenRich = {5679, 5713, 5738, 5772, 5965, 5966, 5967, 5968, 5969, 5970, 5971, 5972};
  // The same checks run for both representations, the lumping and the fragments.
  for (const std::vector<int>* flags : {&net.lumpActive, &net.fragActive}) {
    const std::vector<const ReactionRecord*> active = select_active_reactions(net.reactions, flags->data());
    // An empty selection would let the balance loop below pass without checking a reaction.
    ASSERT_FALSE(active.empty());
    // The cursor moves on only when the table's current record is the next selected one. Walking
    // both lists together proves that the selection keeps the table's order and holds the very
    // same records.
    std::size_t next = 0;
    for (const auto& r : net.reactions) {
      bool carried = true;
      // One species that is not carried, on either side, drops the whole reaction; a reaction is
      // never cut down to its carried part.
      for (int j = 0; j < r->reactantCount; ++j) carried = carried && (*flags)[r->reactants[j]];
      for (int j = 0; j < r->productCount; ++j) carried = carried && (*flags)[r->products[j]];
      const bool listed = next < active.size() && active[next] == r.get();
      ASSERT_EQ(listed, carried) << "reaction " << r->reactionIndex;
      next += listed;
    }
    // Anything left over would be a record out of order, repeated or foreign to the table.
    ASSERT_EQ(next, active.size());

    for (const ReactionRecord* r : active)
      for (int col : {c.CarbonNum, c.HydrogenNum, c.TotalSulfur, c.TotalNitrogen}) {
        // Only the hydrogen balance is skipped for the listed rows; their carbon, sulfur and
        // nitrogen must still agree.
        if (col == c.HydrogenNum && hydrogenRich.count(r->reactionIndex)) continue;
        double in = 0.0, out = 0.0;
        for (int j = 0; j < r->reactantCount; ++j) in += r->reactantCoefs[j] * rows[r->reactants[j]][col];
        for (int j = 0; j < r->productCount; ++j) out += r->productCoefs[j] * rows[r->products[j]][col];
        // Both sides are compared exactly, so even a rounding difference would fail.
        ASSERT_EQ(in, out) << "reaction " << r->reactionIndex << " " << attributeNameTable[col];
      }

    const StoichMatrix m = build_stoich_matrix(active, kSpeciesCount);
    EXPECT_EQ(list_entries(m, kSpeciesCount), dense_entries(active));
    // A species that is not carried takes part in no active reaction, so its list is empty.
    for (int s = 0; s < kSpeciesCount; ++s)
      if (!(*flags)[s]) {
        ASSERT_EQ(m.begin(s), m.end(s)) << speciesNameTable[s];
      }
  }
}

TEST(SetupStoich, EverySpeciesCarriedGivesTheWholeTable) {
  const ReactionTable& table = default_network().reactions;
  const std::vector<int> all(kSpeciesCount, 1);
  const std::vector<const ReactionRecord*> active = select_active_reactions(table, all.data());
  ASSERT_EQ(active.size(), table.size());
  // Pointers are compared, so the selection must refer to the table's own records and not to
  // copies. The table therefore has to outlive it.
  for (std::size_t i = 0; i < table.size(); ++i) ASSERT_EQ(active[i], table[i].get());
  const StoichMatrix m = build_stoich_matrix(active, kSpeciesCount);

  // A self-condensation column and an isomerisation column.
  const int arConden = 20, isom = 10;
  const int h2 = species_index("H2");
  bool sawCondensation = false, sawIsomerisation = false;
  // A missing entry reads as 0.0. That is unambiguous because stored coefficients are never zero.
  const auto coef = [&](int species, int ordinal) {
    for (int e = m.begin(species); e < m.end(species); ++e)
      if (m.ordinal[e] == ordinal) return m.coef[e];
    return 0.0;
  };
  for (std::size_t j = 0; j < active.size(); ++j) {
    const ReactionRecord& r = *active[j];
    const int k = static_cast<int>(j);
    // The first reaction of the form 2 A -> condensed + 2 H2 is enough; the flag keeps later ones
    // from being examined.
    if (!sawCondensation && r.familyCode == arConden && r.reactantCount == 1 && r.reactantCoefs[0] == 2.0) {
      sawCondensation = true;
      ASSERT_EQ(r.productCount, 2);
      // The order of the two products is not assumed, so whichever is not hydrogen is taken as the
      // condensed one.
      const int condensed = r.products[0] == h2 ? r.products[1] : r.products[0];
      EXPECT_EQ(coef(r.reactants[0], k), -2.0);
      EXPECT_EQ(coef(h2, k), 2.0);
      EXPECT_EQ(coef(condensed, k), 1.0);
    }
    if (!sawIsomerisation && r.familyCode == isom) {
      sawIsomerisation = true;
      ASSERT_EQ(r.reactantCount, 1);
      ASSERT_EQ(r.productCount, 1);
      EXPECT_EQ(coef(r.reactants[0], k), -1.0);
      EXPECT_EQ(coef(r.products[0], k), 1.0);
      EXPECT_EQ(coef(h2, k), 0.0);
    }
  }
  // Without these two checks the test would pass even if the table held neither kind of reaction.
  EXPECT_TRUE(sawCondensation);
  EXPECT_TRUE(sawIsomerisation);
}

TEST(SetupStoich, MadeUpRecords) {
  ReactionTable table;
  table.push_back(record({{0, 1}, {1, 2}}, {{2, 1}}));
  table.push_back(record({{3, 1}}, {{0, 1}}));   // species 3 not carried
  table.push_back(record({{1, 1}, {1, 3}}, {{2, 0}, {0, 1}}));  // 1 twice; a zero coefficient
  table.push_back(record({{2, 1}}, {{1, 1}, {2, 2}}));          // 2 on both sides: the product's stands
  for (std::size_t i = 0; i < table.size(); ++i) table[i]->reactionIndex = static_cast<int>(i);

  // One flag per species index, 0 .. 3. The second record uses species 3 and falls out, so the
  // third and fourth records become ordinals 1 and 2: ordinals count active reactions, not table
  // rows.
  const int flags[] = {1, 1, 1, 0};
  const std::vector<const ReactionRecord*> active = select_active_reactions(table, flags);
  ASSERT_EQ(active, (std::vector<const ReactionRecord*>{table[0].get(), table[2].get(), table[3].get()}));
  const StoichMatrix m = build_stoich_matrix(active, 4);
  // Species 0 has -1 and 1 in ordinals 0 and 1. Species 1 has -2, -3 and 1, where the second
  // reactant entry replaced the first. Species 2 has 1 and 2, its zero in ordinal 1 being left
  // out. Species 3 has none, so its two offsets are both 7.
  EXPECT_EQ(m.rowStart, (std::vector<int>{0, 2, 5, 7, 7}));
  EXPECT_EQ(m.ordinal, (std::vector<int>{0, 1, 0, 1, 2, 0, 2}));
  EXPECT_EQ(m.coef, (std::vector<double>{-1, 1, -2, -3, 1, 1, 2}));
  EXPECT_EQ(list_entries(m, 4), dense_entries(active));

  // A species index beyond the rows gets no entry.
  const StoichMatrix narrow = build_stoich_matrix(active, 2);
  // Species 0 and 1 keep their two and three entries; those of species 2 are dropped and nothing
  // else shifts.
  EXPECT_EQ(narrow.rowStart, (std::vector<int>{0, 2, 5}));

  const int none[] = {0, 0, 0, 0};
  const std::vector<const ReactionRecord*> empty = select_active_reactions(table, none);
  EXPECT_TRUE(empty.empty());
  const StoichMatrix zero = build_stoich_matrix(empty, 4);
  // The offsets are still there, one more than the species, so begin and end agree for each
  // species and callers can loop as usual.
  EXPECT_EQ(zero.rowStart, (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_TRUE(zero.ordinal.empty());
}
