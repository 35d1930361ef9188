/*
 * Keeps the reaction records whose species are all flagged, then turns them into compressed rows
 * of coefficients, one row per species. A record's position in the filtered vector is the ordinal
 * stored in the rows, so matrix and vector belong together. The matrix is built in two passes,
 * counting and filling, which both read records through record_column and so agree on the entries.
 */
#include "reactor/stoich.h"

#include <cstddef>

std::vector<const ReactionRecord*> select_active_reactions(const ReactionTable& table, const int* speciesActive) {
  std::vector<const ReactionRecord*> active;
  active.reserve(table.size());
  for (const auto& record : table) {
    const ReactionRecord& r = *record;
    bool carried = true;
    // Flags are read without a range check, so species indices in the table must lie within
    // speciesActive.
    for (int j = 0; carried && j < r.reactantCount; ++j) carried = speciesActive[r.reactants[j]] != 0;
    for (int j = 0; carried && j < r.productCount; ++j) carried = speciesActive[r.products[j]] != 0;
    if (carried) active.push_back(&r);
  }
  active.shrink_to_fit();
  return active;
}

namespace {

// One record's entries, a species named twice keeping its last coefficient
// (products after reactants); species outside 0 .. speciesCount - 1 have
// no row and are left out.
struct ColumnEntry {
  int species;
  double coef;
};

void record_column(const ReactionRecord& r, int speciesCount, std::vector<ColumnEntry>& column) {
  column.clear();
  const auto put = [&](int species, double coef) {
    if (species < 0 || species >= speciesCount) return;
    for (ColumnEntry& e : column)
      if (e.species == species) {
        // Overwrites rather than adds: a species consumed with 1 and produced with 2 ends at +2,
        // not at the net +1.
        e.coef = coef;
        return;
      }
    column.push_back({species, coef});
  };
  for (int j = 0; j < r.reactantCount; ++j) put(r.reactants[j], -r.reactantCoefs[j]);
  for (int j = 0; j < r.productCount; ++j) put(r.products[j], r.productCoefs[j]);
}

}  // namespace

StoichMatrix build_stoich_matrix(const std::vector<const ReactionRecord*>& activeReactions, int speciesCount) {
  StoichMatrix m;
  const std::size_t species = static_cast<std::size_t>(speciesCount > 0 ? speciesCount : 0);
  m.rowStart.assign(species + 1, 0);

  // Count each species' entries, then lay the rows out one after another
  // and fill them in ascending ordinal.
  std::vector<ColumnEntry> column;
  for (const ReactionRecord* r : activeReactions) {
    record_column(*r, speciesCount, column);
    // Counts go one slot up so that the running sum yields row starts: counts 2, 0, 3 are held as
    // 0, 2, 0, 3 and become 0, 2, 2, 5.
    for (const ColumnEntry& e : column)
      if (e.coef != 0.0) ++m.rowStart[static_cast<std::size_t>(e.species) + 1];
  }
  for (std::size_t s = 0; s < species; ++s) m.rowStart[s + 1] += m.rowStart[s];
  m.ordinal.resize(static_cast<std::size_t>(m.rowStart[species]));
  m.coef.resize(m.ordinal.size());

  std::vector<int> next(m.rowStart.begin(), m.rowStart.end() - 1);
  for (std::size_t j = 0; j < activeReactions.size(); ++j) {
    record_column(*activeReactions[j], speciesCount, column);
    for (const ColumnEntry& e : column) {
      // Must skip exactly what the counting pass skipped, or the write cursor would run into the
      // next species' row.
      if (e.coef == 0.0) continue;
      const std::size_t at = static_cast<std::size_t>(next[static_cast<std::size_t>(e.species)]++);
      m.ordinal[at] = static_cast<int>(j);
      m.coef[at] = e.coef;
    }
  }
  return m;
}
