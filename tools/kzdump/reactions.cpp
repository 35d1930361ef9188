/*
 * Builds the reaction table and prints it in table order, joining each row to its catalogue name
 * through reactionIndex.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "kzdump.h"
#include "model/names.h"
#include "reactions/reaction_table.h"

namespace {
// K, the reaction's name from the reactor catalogue and the row as written.
int dump_reactions(const std::vector<std::string>&) {
  const ReactionTable table = build_reaction_table(kReactionCount);
  std::vector<std::string> names(kReactionCount);
  fill_reaction_names(names.data(), kReactionCount);
  for (const auto& r : table) {
    const std::string row = reaction_row_text(*r, speciesNameTable);
    // reactionIndex subscripts names directly, so it must stay between 0 and kReactionCount - 1.
    std::printf("%d\t%s\t%s\n", r->reactionIndex, names[r->reactionIndex].c_str(), row.c_str());
  }
  return 0;
}
}  // namespace

KZDUMP_COMMAND("reactions", "reaction table: K, reaction name, row", dump_reactions);
