// The species property table: one row of 44 attribute values per species,
// compiled into the library.  A reactor block works on its own copy.
#pragma once
#include <memory>
#include <vector>

constexpr int kSpeciesRows = 2931;
constexpr int kAttributeColumns = 44;

// Row r is species index r, column c attribute index c.
extern const double builtinSpeciesProps[kSpeciesRows][kAttributeColumns];

// A block's copy: speciesCount separately allocated rows of attributeCount
// doubles, indexed props[species][column]; empty when the block has none.
using SpeciesRows = std::vector<std::unique_ptr<double[]>>;

// A new copy of the built-in table, independent of it and of every other copy.
SpeciesRows copy_builtin_species_props();
