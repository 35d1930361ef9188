// The active reactions (those whose species are all carried) and their
// stoichiometric coefficients, held per species: each species lists the
// active reactions it takes part in, by ascending active-reaction ordinal,
// with its coefficient (minus for a reactant, plus for a product).  Every
// sum over a species' reactions visits these terms in this order.
#pragma once
#include <vector>

#include "reactions/reaction_table.h"

// The records of the table whose reactants and products all have a
// non-zero flag, in table order; the records stay owned by the table.
std::vector<const ReactionRecord*> select_active_reactions(const ReactionTable& table, const int* speciesActive);

struct StoichMatrix {
  // Species s owns entries rowStart[s] .. rowStart[s + 1] - 1.
  std::vector<int> rowStart;     // speciesCount + 1
  std::vector<int> ordinal;      // active-reaction ordinal, ascending within a species
  std::vector<double> coef;      // never exactly 0
  int begin(int species) const { return rowStart[static_cast<std::size_t>(species)]; }
  int end(int species) const { return rowStart[static_cast<std::size_t>(species) + 1]; }
};

// The coefficients of speciesCount species in the active reactions.  A
// species named twice in one record keeps the coefficient of its last
// occurrence (products after reactants); a species index outside 0 ..
// speciesCount - 1 gets no entry.
StoichMatrix build_stoich_matrix(const std::vector<const ReactionRecord*>& activeReactions, int speciesCount);
