/*
 * Turns the network's rows into owned records and writes a record back as text. The row's family
 * code selects the site type, site power and reversibility, and the catalogue's position functions
 * turn family, species and row number into indices in the parameter and activity name lists.
 */
#include "reactions/reaction_table.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "catalogue/families.h"
#include "catalogue/positions.h"
#include "reactions/reaction_rows.h"

ReactionTable build_reaction_table(int reactionCount) {
  // The loop indexes reactionRows up to reactionCount, so a larger count would read past the last
  // row.
  if (reactionCount != reactionRowCount) {
    throw std::length_error("reaction table: reactionCount " + std::to_string(reactionCount) +
                            " differs from the network's " + std::to_string(reactionRowCount) + " rows");
  }
  ReactionTable table;
  table.reserve(static_cast<std::size_t>(reactionCount));
  for (int k = 0; k < reactionCount; ++k) {
    const ReactionRow& row = reactionRows[k];
    const FamilyInfo& family = familyTable[row.family];
    // Three activity references, and one KAds slot per reactant; with no reactants kadsParams
    // stays null and the reactant loop does not run.
    auto r = new_reaction_record(row.reactantCount, row.productCount, 3, row.reactantCount);
    r->reactionIndex = k;
    r->familyCode = row.family;
    r->siteType = family.siteType;
    r->sitePower = family.sitePower;
    r->reversible = family.reversible;
    r->fwdCustParam = catpos::param_fwd_cust(row.family);
    r->bwdCustParam = catpos::param_bwd_cust(row.family);
    for (int i = 0; i < row.reactantCount; ++i) {
      r->reactants[i] = row.reactants[i].species;
      r->reactantCoefs[i] = row.reactants[i].coef;
      // The site comes from the family, so all reactants of a row are looked up at the same site.
      r->kadsParams[i] = catpos::param_kads(family.siteType, row.reactants[i].species);
    }
    for (int j = 0; j < row.productCount; ++j) {
      r->products[j] = row.products[j].species;
      r->productCoefs[j] = row.products[j].coef;
    }
    r->activityRefs[0] = catpos::kActivityGlobal;
    r->activityRefs[1] = catpos::activity_family(row.family);
    r->activityRefs[2] = catpos::activity_reaction(k);
    table.push_back(std::move(r));
  }
  return table;
}

namespace {
void append_side(std::string& out, int count, const int* species, const double* coefs,
                 const char* const* speciesNames) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += " + ";
    if (coefs[i] != 1.0) {
      char buf[32];
      // %g drops trailing zeros, so 3.0 is written as "3 " and 0.5 as "0.5 ".
      std::snprintf(buf, sizeof buf, "%g ", coefs[i]);
      out += buf;
    }
    out += speciesNames[species[i]];
  }
}
}  // namespace

std::string reaction_row_text(const ReactionRecord& record, const char* const* speciesNames) {
  std::string out;
  append_side(out, record.reactantCount, record.reactants.get(), record.reactantCoefs.get(), speciesNames);
  out += " -> ";
  append_side(out, record.productCount, record.products.get(), record.productCoefs.get(), speciesNames);
  return out;
}
