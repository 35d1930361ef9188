/*
 * Lays out an index map before any position is known: each table and list gets its size from the
 * shape's extents and is filled with -1. The zone and point counts are settled first, because
 * their product sizes everything kept per point. No position is assigned here, so an entry that is
 * not filled later still reads as absent. The scalar positions and the counts keep the defaults of
 * their declarations.
 */
#include "reactor/index_map.h"

#include <algorithm>

namespace {
int extent(int n) { return std::max(n, 0); }
std::vector<int> unassigned(int n) { return std::vector<int>(static_cast<std::size_t>(extent(n)), -1); }
}  // namespace

// The parameter extent hides the helper of that name, so the clamping is written out with
// std::max.
void PointTable::reset(int points, int extent) {
  points_ = std::max(points, 0);
  extent_ = std::max(extent, 0);
  // Overwrites old cells too, so a reused table keeps no stale position. Widening before
  // multiplying keeps the product out of int range limits. With 8 points and 10 species there are
  // 80 cells, and row(3) starts at cell 30.
  cells_.assign(static_cast<std::size_t>(points_) * static_cast<std::size_t>(extent_), -1);
}

IndexMap new_index_map(const IndexMapShape& s) {
  IndexMap m;
  // Both factors are clamped before points() multiplies them: -2 zones of -3 points would
  // otherwise give 6 points instead of none.
  m.zoneCount = extent(s.zoneCount);
  m.pointsPerZone = extent(s.pointsPerZone);
  const int P = m.points();
  // Rows span all active reactions, so column k means the same reaction in each table; an
  // irreversible one just keeps -1 in var_keq.
  for (PointTable* t : {&m.var_kfwd, &m.var_keq, &m.var_rate, &m.eqn_keq}) t->reset(P, s.reactions);
  for (PointTable* t : {&m.var_MF, &m.var_ngen, &m.var_P, &m.var_IsomerDist, &m.eqn_ngen, &m.eqn_MF, &m.eqn_P})
    t->reset(P, s.species);
  for (PointTable* t : {&m.var_param, &m.eqn_uddv}) t->reset(P, s.params);
  for (PointTable* t : {&m.var_TotalCoreFracof, &m.eqn_TotalCoreFracof}) t->reset(P, s.sideChainSlots);

  // eqn_kfwd and eqn_rate need one cell a point, since each holds only the start of a run.
  for (std::vector<int>* v : {&m.var_Z,
                              &m.var_MOLES,
                              &m.var_Temp,
                              &m.var_Pres,
                              &m.var_VolRate,
                              &m.var_Velocity,
                              &m.var_AMW,
                              &m.var_viscosity,
                              &m.var_TotalSampledCoreFrac,
                              &m.var_TotalSampledSCFrac,
                              &m.var_TotalSCFrac,
                              &m.eqn_Z,
                              &m.eqn_kfwd,
                              &m.eqn_rate,
                              &m.eqn_MOLES,
                              &m.eqn_Temp,
                              &m.eqn_Pres,
                              &m.eqn_Volrate,
                              &m.eqn_Velocity,
                              &m.eqn_AMW,
                              &m.eqn_Viscosity,
                              &m.eqn_TotalSampledCoreFrac,
                              &m.eqn_TotalSampledSCFrac,
                              &m.eqn_TotalSCFrac})
    *v = unassigned(P);
  m.var_NDGV = unassigned(s.ndgv);
  for (std::vector<int>* v : {&m.var_lgA, &m.var_E0, &m.var_alpha, &m.var_deltaSCoeff}) *v = unassigned(s.families);
  for (std::vector<int>* v : {&m.var_INLET, &m.var_OutLET, &m.var_INLET_Wt_Lump, &m.var_OutLET_Wt_spline,
                              &m.var_OutLET_Wt_spline_dy2dx2, &m.var_OutLET_Sampled_Moles, &m.eqn_INLET_Wt_Lump,
                              &m.eqn_OutLET_Wt_spline, &m.eqn_OutLET_Wt_spline_dy2dx2, &m.eqn_OutLET_Sampled_Moles})
    *v = unassigned(s.species);
  m.var_activity = unassigned(s.activities);
  for (std::vector<int>* v : {&m.var_INLET_Core, &m.var_INLET_LumpCore, &m.var_OutLET__Core, &m.var_OutLET_LumpCore,
                              &m.eqn_INLET_Core, &m.eqn_INLET_LumpCore, &m.eqn_OutLET__Core, &m.eqn_OutLET_LumpCore})
    *v = unassigned(s.cores);
  for (std::vector<int>* v : {&m.var_TotalCoreMWof, &m.var_TotalMolesof, &m.eqn_TotalCoreMWof, &m.eqn_TotalMolesof})
    *v = unassigned(s.sideChainSlots);
  m.var_CAT_MOL = unassigned(s.sites);
  return m;
}
