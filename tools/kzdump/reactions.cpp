#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/families.h"
#include "kzdump.h"
#include "reactions/network_species.h"
#include "reactions/reaction_rows.h"
#include "reactions/reaction_table.h"

namespace {
// K, the reaction's name (family name and its ordinal within the family in
// table order) and the row as written.
int dump_reactions(const std::vector<std::string>&) {
  const ReactionTable table = build_reaction_table(reactionRowCount);
  std::vector<int> ordinal(kFamilyCount, 0);
  for (const auto& r : table) {
    const std::string row = reaction_row_text(*r, networkSpeciesNames);
    std::printf("%d\t%s%d\t%s\n", r->reactionIndex, familyTable[r->familyCode].name, ++ordinal[r->familyCode],
                row.c_str());
  }
  return 0;
}
}  // namespace

KZDUMP_COMMAND("reactions", "reaction table: K, reaction name, row", dump_reactions);
