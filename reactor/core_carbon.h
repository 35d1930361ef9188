// The molecular species by core and carbon number, and, in the lumping
// mode, each core's map of its species in carbon order: the members (its
// non-excluded molecular species) and the active list (the members the
// block carries), with the cross-references the inlet lumps and the outlet
// spline use.
#pragma once
#include <vector>

#include "model/species_props.h"
#include "reactor/species_columns.h"

// coreCount rows of maxCarbonSlots cells: cell [c][n] holds the molecular
// species of core c and carbon number n, -1 where there is none.
struct CoreCarbonTable {
  int coreCount = 0;
  int maxCarbonSlots = 0;  // one more than the largest carbon number of the molecular species
  std::vector<int> cells;  // row-major
  int* row(int core) { return cells.data() + static_cast<std::size_t>(core) * maxCarbonSlots; }
  const int* row(int core) const { return cells.data() + static_cast<std::size_t>(core) * maxCarbonSlots; }
};

// Enters the molecular species 0 .. molecularCount - 1 (a later one of the
// same core and carbon number replaces an earlier one; a core outside
// 0 .. coreCount - 1 or a negative carbon number is not entered).
CoreCarbonTable build_core_carbon_table(const SpeciesRows& rows, const SpeciesColumns& columns, int molecularCount,
                                        int coreCount);

// Older notes on the block call firstLumpPos firstLumped and
// memberActivePos memberActivePosition.
struct CoreCarbonMap {
  int activeCount = 0;
  int memberCount = 0;
  int firstLumpPos = -1;  // active position of the first species at or above MinLumpCarbon - 1; -1 when none
  std::vector<double> memberCarbon;  // carbon number of each member
  std::vector<double> activeCarbon;  // carbon number of each active species
  // memberCount rows of activeCount: the Lagrange basis polynomial of each
  // active node evaluated at the member's carbon number.
  std::vector<std::vector<double>> lagrangeWeights;
  std::vector<int> memberBracket;    // last active position at or below the member's carbon number, -1 when none
  std::vector<int> activeSpecies;    // species index of each active species
  std::vector<int> memberSpecies;    // species index of each member
  std::vector<int> memberActivePos;  // the member's active position, -1 for an inactive member
};

// Fills map.lagrangeWeights from memberCarbon and activeCarbon.
void lagrange_weights(CoreCarbonMap& map);

// One map per core from the table's rows (the cells still holding a
// species) and the species' active flags; ends each map with its weights.
std::vector<CoreCarbonMap> build_core_carbon_maps(const CoreCarbonTable& table, const int* speciesActive,
                                                  const SpeciesRows& rows, const SpeciesColumns& columns,
                                                  int minLumpCarbon);
