// IndexMap: where each quantity of a reactor block lies in the host's
// variable and equation lists.  Every variable and equation the block
// declares has its global 1-based position here (first position of the
// block - 1 + its local number), -1 where the quantity does not exist in
// the block's network or representation mode.  Every equation group finds
// its operands and its rows only through a map; the one-point map of the
// march (positions from 0 in a scratch vector) has the same type.
//
// Field names follow the name template they index: var_ for a variable,
// eqn_ for an equation ("EQN_uddv_%s_[%d,%d]" is eqn_uddv).  Older notes on
// the block call the same fields by stems such as kfwdVar, paramEqn,
// moleFractionVar, partialPressureVar, inletFracVar or outletFracEqn.
//
// Three equation kinds come in consecutive runs and are kept by the
// position of the first one: the point's "EQN_kfwd_%s_[%d,%d]" (active
// reaction k at eqn_kfwd[pt] + k), its "EQN_rate__%s_[%d,%d]" (eqn_rate[pt]
// + k) and the "EQN_OutLET_%s" (molecular species i at eqn_OutLET + i).
#pragma once
#include <cstddef>
#include <vector>

// A per-point table: one row of `extent` positions per point, all in one
// block of storage, preset to -1.
class PointTable {
 public:
  void reset(int points, int extent);
  int* row(int pt) { return cells_.data() + static_cast<std::size_t>(pt) * extent_; }
  const int* row(int pt) const { return cells_.data() + static_cast<std::size_t>(pt) * extent_; }
  int extent() const { return extent_; }
  int points() const { return points_; }

 private:
  std::vector<int> cells_;
  int extent_ = 0;
  int points_ = 0;
};

// A collocation point and its kind.  Points are numbered zone by zone from
// 0: point j of zone z is z * pointsPerZone + j.
struct GridPoint {
  int index = 0;  // the point index
  int zone = 0;
  int j = 0;  // the point within its zone
  int pointsPerZone = 0;
  int zoneCount = 0;
  bool inlet() const { return index == 0; }
  // The first point of a zone after the first: it repeats the last point of
  // the zone before.
  bool zone_start() const { return j == 0 && index > 0; }
  // A point with j >= 1: its balances take collocation derivatives.
  bool interior() const { return j > 0; }
  bool last() const { return index == zoneCount * pointsPerZone - 1; }
};

// The extents of a map.
struct IndexMapShape {
  int zoneCount = 0;
  int pointsPerZone = 0;
  int reactions = 0;  // active reactions
  int species = 0;
  int params = 0;
  int ndgv = 0;
  int families = 0;
  int sideChainSlots = 0;  // maxSideChainLength + 1
  int sites = 0;
  int activities = 0;
  int cores = 0;
};

struct IndexMap {
  int pointsPerZone = 0;
  int zoneCount = 0;

  int points() const { return zoneCount * pointsPerZone; }
  GridPoint point(int pt) const {
    GridPoint g;
    g.index = pt;
    g.pointsPerZone = pointsPerZone;
    g.zoneCount = zoneCount;
    g.zone = pointsPerZone > 0 ? pt / pointsPerZone : 0;
    g.j = pointsPerZone > 0 ? pt % pointsPerZone : 0;
    return g;
  }

  // ---- variables ----------------------------------------------------
  PointTable var_kfwd;               // [points][reactions]   "kfwd_%s_[%d,%d]"
  PointTable var_keq;                // [points][reactions]   "keq_%s_[%d,%d]", reversible reactions
  PointTable var_MF;                 // [points][species]     "%s_MF_[%d,%d]", active species
  PointTable var_ngen;               // [points][species]     "ngen_%s_[%d,%d]"
  PointTable var_P;                  // [points][species]     "%s_P_[%d,%d]"
  PointTable var_rate;               // [points][reactions]   "rate_%s_[%d,%d]"
  PointTable var_param;              // [points][params]      "%s_[%d,%d]", parameters with paramActive set
  std::vector<int> var_NDGV;         // [ndgv]
  std::vector<int> var_lgA;          // [families] "lgA_%s"
  std::vector<int> var_E0;           // [families] "E0_%s"
  std::vector<int> var_alpha;        // [families] "alpha_%s"
  std::vector<int> var_deltaSCoeff;  // [families] "deltaSCoeff_%s"
  std::vector<int> var_Z;            // [points] "Z_[%d,%d]"
  std::vector<int> var_MOLES;        // [points] "MOLES_[%d,%d]"
  std::vector<int> var_Temp;         // [points] "Temp_[%d,%d]"
  std::vector<int> var_Pres;         // [points] "Pres_[%d,%d]"
  std::vector<int> var_VolRate;      // [points] "VolRate_[%d,%d]"
  std::vector<int> var_Velocity;     // [points] "Velocity_[%d,%d]"
  std::vector<int> var_AMW;          // [points] "AMW_[%d,%d]"
  std::vector<int> var_viscosity;    // [points] "viscosity_[%d,%d]"
  int var_REACTOR_SectionArea = -1;
  int var_REACTOR_INLET_ID = -1;
  int var_REACTOR_INLET_OD = -1;
  int var_REACTOR_LENGTH = -1;
  int var_VOID_FRACTION = -1;
  int var_PARTICLE_DIAMETER = -1;
  int var_PARTICLE_DENSITY = -1;
  int var_TURB_COEF = -1;
  int var_LAM_COEF = -1;
  std::vector<int> var_INLET;   // [species] "INLET_%s", molecular species
  std::vector<int> var_OutLET;  // [species] "OutLET_%s", molecular species
  int var_INLET_Temp = -1;
  int var_OutLET_Temp = -1;
  int var_INLET_Pres = -1;
  int var_OutLET_Pres = -1;
  int var_INLET_Moles = -1;
  int var_OutLET_Moles = -1;
  std::vector<int> var_activity;  // [activities]
  // Lumping mode.
  std::vector<int> var_INLET_Core;      // [cores] "INLET_Core%d"
  std::vector<int> var_INLET_LumpCore;  // [cores] "INLET_LumpCore%d"
  std::vector<int> var_INLET_Wt_Lump;   // [species] "INLET_Wt_Lump_%s"
  int var_INLET_Total_Wt_Lump = -1;
  std::vector<int> var_OutLET__Core;             // [cores] "OutLET__Core%d"
  std::vector<int> var_OutLET_Wt_spline;         // [species] "OutLET_Wt_spline_%s"
  std::vector<int> var_OutLET_Wt_spline_dy2dx2;  // [species] "OutLET_Wt_spline_%s_dy2dx2"
  std::vector<int> var_OutLET_LumpCore;          // [cores] "OutLET_LumpCore%d"
  int var_OutLET_Total_Wt_Lump = -1;
  // Fragment mode.
  PointTable var_TotalCoreFracof;             // [points][side-chain slots]
  std::vector<int> var_TotalSampledCoreFrac;  // [points], zone starts
  std::vector<int> var_TotalSampledSCFrac;    // [points], zone starts
  std::vector<int> var_TotalSCFrac;           // [points]
  PointTable var_IsomerDist;                  // [points][species]
  int var_OutLET_TotalSampled_Moles = -1;
  int var_OutLET_TotalIndSPC_Moles = -1;
  std::vector<int> var_TotalCoreMWof;  // [side-chain slots]
  int var_OutLET_TotalCore_MW = -1;
  int var_OutLET_TotalSC_MW = -1;
  int var_OutLET_TotalSampled_MW = -1;
  std::vector<int> var_OutLET_Sampled_Moles;  // [species]
  std::vector<int> var_TotalMolesof;          // [side-chain slots]
  std::vector<int> var_CAT_MOL;               // [sites]
  int var_CPCorr_a = -1;
  int var_CPCorr_b = -1;
  // Every fixed (CONST) variable of the block, in declaration order: the
  // march's inputs (and the spline's fixed end knots).
  std::vector<int> var_fixed;

  // ---- equations ----------------------------------------------------
  int eqn_REACTOR_SectionArea = -1;
  std::vector<int> eqn_Z;          // [points]
  std::vector<int> eqn_kfwd;       // [points], first of the point's run
  PointTable eqn_keq;              // [points][reactions]
  PointTable eqn_uddv;             // [points][params]
  std::vector<int> eqn_rate;       // [points], first of the point's run
  PointTable eqn_ngen;             // [points][species]
  std::vector<int> eqn_MOLES;      // [points]
  PointTable eqn_MF;               // [points][species]
  PointTable eqn_P;                // [points][species]
  std::vector<int> eqn_Temp;       // [points]
  std::vector<int> eqn_Pres;       // [points]
  std::vector<int> eqn_Volrate;    // [points]
  std::vector<int> eqn_Velocity;   // [points]
  std::vector<int> eqn_AMW;        // [points]
  std::vector<int> eqn_Viscosity;  // [points]
  int eqn_OutLET = -1;             // first of the run over the molecular species
  int eqn_OutLET_Temp = -1;
  int eqn_OutLET_Pres = -1;
  int eqn_OutLET_Moles = -1;
  // Lumping mode.
  std::vector<int> eqn_INLET_Core;
  std::vector<int> eqn_INLET_LumpCore;
  std::vector<int> eqn_INLET_Wt_Lump;
  int eqn_INLET_Total_Wt_Lump = -1;
  std::vector<int> eqn_OutLET__Core;
  std::vector<int> eqn_OutLET_Wt_spline;
  std::vector<int> eqn_OutLET_Wt_spline_dy2dx2;
  std::vector<int> eqn_OutLET_LumpCore;
  int eqn_OutLET_Total_Wt_Lump = -1;
  // Fragment mode.
  PointTable eqn_TotalCoreFracof;
  std::vector<int> eqn_TotalSampledCoreFrac;
  std::vector<int> eqn_TotalSampledSCFrac;
  std::vector<int> eqn_TotalSCFrac;
  int eqn_OutLET_TotalSampled_Moles = -1;
  int eqn_OutLET_TotalIndSPC_Moles = -1;
  std::vector<int> eqn_TotalCoreMWof;
  int eqn_OutLET_TotalCore_MW = -1;
  int eqn_OutLET_TotalSC_MW = -1;
  int eqn_OutLET_TotalSampled_MW = -1;
  std::vector<int> eqn_OutLET_Sampled_Moles;
  std::vector<int> eqn_TotalMolesof;

  // ---- counts -------------------------------------------------------
  int nvar = 0;  // variables of the block (in the one-point map: the scratch vector's length)
  int neqn = 0;
  int nnz = 0;
};

// A map of the given extents with every position -1 and the counts 0.  A
// negative extent counts as 0.
IndexMap new_index_map(const IndexMapShape& shape);

// Equation positions of a consecutive run: the run's first position plus
// the entry, -1 when the run was not declared.
inline int run_position(int first, int entry) { return first < 0 ? -1 : first + entry; }
