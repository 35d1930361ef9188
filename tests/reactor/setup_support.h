// Shared data of the set-up tests: the built-in property table with its
// columns, blank rows for made-up species, and the default network
// selections of the built-in catalogue, each built once per test program.
#pragma once
#include <cstring>
#include <vector>

#include "model/names.h"
#include "model/species_props.h"
#include "reactions/reaction_table.h"
#include "reactor/core_carbon.h"
#include "reactor/selection.h"
#include "reactor/species_columns.h"

namespace setup_test {

inline const SpeciesColumns& columns() {
  static const SpeciesColumns c = SpeciesColumns::by_name(attributeNameTable, kAttributeCount);
  return c;
}

inline const SpeciesRows& builtin_rows() {
  static const SpeciesRows rows = copy_builtin_species_props();
  return rows;
}

inline int species_index(const char* name) {
  for (int i = 0; i < kSpeciesCount; ++i)
    if (std::strcmp(speciesNameTable[i], name) == 0) return i;
  return -1;
}

// count rows of zeros, as wide as the built-in table.
inline SpeciesRows blank_rows(int count) {
  SpeciesRows rows;
  for (int i = 0; i < count; ++i) {
    rows.emplace_back(new double[kAttributeColumns]);
    for (int j = 0; j < kAttributeColumns; ++j) rows.back()[j] = 0.0;
  }
  return rows;
}

// The built-in catalogue under the default settings: the exclusion, the
// lumping selection with its maps, and the fragment selection.
struct DefaultNetwork {
  std::vector<int> excluded;
  CoreCarbonTable table;  // as built, before the lumping clears any cell
  CoreCarbonTable lumpedTable;
  std::vector<int> lumpActive;
  std::vector<CoreCarbonMap> maps;
  std::vector<int> fragActive;
  FragmentSelection frag;
  ReactionTable reactions;
};

inline const DefaultNetwork& default_network() {
  static const DefaultNetwork net = [] {
    DefaultNetwork n;
    const SpeciesRows& rows = builtin_rows();
    n.excluded.assign(kSpeciesCount, 0);
    mark_excluded(rows, columns(), kMolecularCount, ExclusionLimits{}, species_index("H2"), n.excluded.data());
    n.table = build_core_carbon_table(rows, columns(), kMolecularCount, kCoreCount);

    n.lumpedTable = n.table;
    n.lumpActive.assign(kSpeciesCount, 1);
    select_lumped(n.lumpedTable, n.excluded.data(), 19, 4, kMolecularCount, kSpeciesCount, n.lumpActive.data());
    n.maps = build_core_carbon_maps(n.lumpedTable, n.lumpActive.data(), rows, columns(), 19);

    n.fragActive.assign(kSpeciesCount, 1);
    n.frag = select_fragments(rows, columns(), n.excluded.data(), kMolecularCount, kSpeciesCount, kCoreCount,
                              n.table.maxCarbonSlots, FragmentLimits{}, species_index("H2"), n.fragActive.data());
    n.reactions = build_reaction_table(kReactionCount);
    return n;
  }();
  return net;
}

inline int count_set(const std::vector<int>& flags) {
  int n = 0;
  for (int f : flags) n += f != 0;
  return n;
}

}  // namespace setup_test
