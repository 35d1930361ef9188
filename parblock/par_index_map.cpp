#include "parblock/par_index_map.h"

#include <algorithm>

namespace {

// An array of count positions, all -1.  A negative count throws
// std::bad_array_new_length before anything is allocated.
std::unique_ptr<int[]> unassigned_positions(int count) {
  std::unique_ptr<int[]> positions(new int[count]);
  std::fill_n(positions.get(), count, -1);
  return positions;
}

}  // namespace

ParIndexMap* new_par_index_map(int ndgvCount, int familyCount, int siteCount, int activityCount) {
  // Held until it is complete, so that a failed allocation releases the
  // record and the arrays made before it.
  auto map = std::make_unique<ParIndexMap>();
  map->ndgvPos = unassigned_positions(ndgvCount);
  map->lgAPos = unassigned_positions(familyCount);
  map->e0Pos = unassigned_positions(familyCount);
  map->alphaPos = unassigned_positions(familyCount);
  map->deltaSCoeffPos = unassigned_positions(familyCount);
  map->activityPos = unassigned_positions(activityCount);
  map->catMolPos = unassigned_positions(siteCount);
  return map.release();
}

void free_par_index_map(ParIndexMap* map) {
  if (!map) return;
  map->ndgvPos.reset();
  map->lgAPos.reset();
  map->e0Pos.reset();
  map->alphaPos.reset();
  map->deltaSCoeffPos.reset();
  map->activityPos.reset();
  map->catMolPos.reset();
  delete map;
}
