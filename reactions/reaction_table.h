// The reaction table: one ReactionRecord per row of the network, record K
// at position K.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "reactions/reaction_record.h"

using ReactionTable = std::vector<std::unique_ptr<ReactionRecord>>;

// Builds the reactionCount records of the network in table order.  Throws
// std::length_error when reactionCount is not the network's row count, and
// lets an allocation failure through; either way nothing is left allocated.
ReactionTable build_reaction_table(int reactionCount);

// The record written as a row: "3 H2 + A6_1N1Ph1SS1_C14 -> N2Ph1SS1_C14",
// each species named by its index in speciesNames (such as speciesNameTable),
// a coefficient other than 1 before its species.
std::string reaction_row_text(const ReactionRecord& record, const char* const* speciesNames);
