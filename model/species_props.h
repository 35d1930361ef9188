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

// The same for a block that knows speciesCount species and attributeCount
// attributes: the leading speciesCount rows, each with its leading
// attributeCount columns (no rows when speciesCount is 0).  A negative count
// throws std::bad_array_new_length; counts beyond the built-in table's
// (2931 rows, 44 columns) throw std::out_of_range.
SpeciesRows copy_builtin_species_props(int speciesCount, int attributeCount);
