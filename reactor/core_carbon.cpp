/*
 * Places the molecular species in a grid of core by carbon number, then reads each core's row back
 * to build its member and active lists. The row is scanned by rising slot, so both lists come out
 * in ascending carbon order without a sort, and the searches for the first lump and the brackets
 * depend on that order. The table has to exist first; a cell that is -1 when the maps are built
 * yields no member. The weights come last for each core, since their rows are sized from the
 * finished counts.
 */
#include "reactor/core_carbon.h"

#include <cstddef>

CoreCarbonTable build_core_carbon_table(const SpeciesRows& rows, const SpeciesColumns& columns, int molecularCount,
                                        int coreCount) {
  CoreCarbonTable table;
  table.coreCount = coreCount > 0 ? coreCount : 0;

  // Starting at -1 gives zero slots when there are no molecular species or all carbon numbers are
  // negative. A largest carbon number of 30 gives 31 slots, so the second pass needs no upper
  // check on carbon.
  int largest = -1;
  for (int i = 0; i < molecularCount; ++i) {
    const int carbon = whole(rows[static_cast<std::size_t>(i)][columns.CarbonNum]);
    if (carbon > largest) largest = carbon;
  }
  table.maxCarbonSlots = largest + 1 > 0 ? largest + 1 : 0;
  table.cells.assign(static_cast<std::size_t>(table.coreCount) * static_cast<std::size_t>(table.maxCarbonSlots), -1);

  for (int i = 0; i < molecularCount; ++i) {
    const double* row = rows[static_cast<std::size_t>(i)].get();
    const int core = whole(row[columns.Core]);
    const int carbon = whole(row[columns.CarbonNum]);
    if (core < 0 || core >= table.coreCount || carbon < 0) continue;
    table.row(core)[carbon] = i;
  }
  return table;
}

void lagrange_weights(CoreCarbonMap& map) {
  const std::size_t nodes = static_cast<std::size_t>(map.activeCount);
  map.lagrangeWeights.assign(static_cast<std::size_t>(map.memberCount), std::vector<double>(nodes, 0.0));
  for (std::size_t l = 0; l < map.lagrangeWeights.size(); ++l) {
    const double x = map.memberCarbon[l];
    std::vector<double>& weights = map.lagrangeWeights[l];
    // With nodes 10 and 12, a member at 11 gets 0.5 and 0.5; a member on a node gets 1 there and 0
    // elsewhere. The divisor needs distinct node carbon numbers, which one species per cell
    // provides. A single node has an empty product, hence weight 1.
    for (std::size_t j = 0; j < nodes; ++j) {
      const double xj = map.activeCarbon[j];
      double product = 1.0;
      for (std::size_t k = 0; k < nodes; ++k) {
        if (k == j) continue;
        const double xk = map.activeCarbon[k];
        product = product * ((x - xk) / (xj - xk));
      }
      weights[j] = product;
    }
  }
}

std::vector<CoreCarbonMap> build_core_carbon_maps(const CoreCarbonTable& table, const int* speciesActive,
                                                  const SpeciesRows& rows, const SpeciesColumns& columns,
                                                  int minLumpCarbon) {
  std::vector<CoreCarbonMap> maps(static_cast<std::size_t>(table.coreCount));
  const double firstKnotCarbon = static_cast<double>(minLumpCarbon - 1);
  for (int c = 0; c < table.coreCount; ++c) {
    CoreCarbonMap& map = maps[static_cast<std::size_t>(c)];
    const int* cells = table.row(c);
    for (int n = 0; n < table.maxCarbonSlots; ++n) {
      const int s = cells[n];
      if (s < 0) continue;
      const double carbon = whole(rows[static_cast<std::size_t>(s)][columns.CarbonNum]);
      map.memberSpecies.push_back(s);
      map.memberCarbon.push_back(carbon);
      map.memberActivePos.push_back(-1);
      map.memberBracket.push_back(-1);
      if (speciesActive[s] != 0) {
        map.memberActivePos.back() = static_cast<int>(map.activeSpecies.size());
        map.activeSpecies.push_back(s);
        map.activeCarbon.push_back(carbon);
      }
    }
    map.memberCount = static_cast<int>(map.memberSpecies.size());
    map.activeCount = static_cast<int>(map.activeSpecies.size());

    // Ascending order makes the first hit the lightest: minLumpCarbon 20 with active carbons 17,
    // 19, 22 gives position 1.
    for (int k = 0; k < map.activeCount; ++k) {
      if (map.activeCarbon[static_cast<std::size_t>(k)] >= firstKnotCarbon) {
        map.firstLumpPos = k;
        break;
      }
    }
    // The last active species not heavier than the member.
    for (std::size_t i = 0; i < map.memberSpecies.size(); ++i)
      for (int k = 0; k < map.activeCount; ++k)
        if (map.memberCarbon[i] >= map.activeCarbon[static_cast<std::size_t>(k)]) map.memberBracket[i] = k;

    lagrange_weights(map);
  }
  return maps;
}
