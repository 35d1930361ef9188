// ParIndexMap: where the parameter block's variables lie in the host's
// variable list.  One host position (from 1) per parameter variable, -1 while
// the variable is not declared, and the three counts the block reports to
// the host.  The record owns its seven position arrays; their lengths are
// the block's counts that sized them, which every reader uses as bounds.
#pragma once
#include <memory>

struct ParIndexMap {
  std::unique_ptr<int[]> ndgvPos;         // ndgvCount: the variable named ndgvNames[i]
  std::unique_ptr<int[]> lgAPos;          // familyCount: "lgA_<family>"
  std::unique_ptr<int[]> e0Pos;           // familyCount: "E0_<family>"
  std::unique_ptr<int[]> alphaPos;        // familyCount: "alpha_<family>"
  std::unique_ptr<int[]> deltaSCoeffPos;  // familyCount: "deltaSCoeff_<family>"
  int reactorIdPos = -1;                  // "REACTOR_INLET_ID", inner diameter
  int reactorOdPos = -1;                  // "REACTOR_OutLET_OD", outer diameter
  int reactorLengthPos = -1;              // "REACTOR_LENGTH"
  int voidFractionPos = -1;               // "VOID_FRACTION"
  int particleDiameterPos = -1;           // "PARTICLE_DIAMETER"
  int particleDensityPos = -1;            // "PARTICLE_DENSITY"
  int turbCoefPos = -1;                   // "TURB_COEF"
  int lamCoefPos = -1;                    // "LAM_COEF"
  std::unique_ptr<int[]> catMolPos;       // siteCount: "CAT_MOL_<site>"
  std::unique_ptr<int[]> activityPos;     // activityCount: the variable named activityNames[a]
  int nvar = 0;                           // variables the block reports
  int neqn = 0;                           // equations the block reports: always 0
  int nnz = 0;                            // Jacobian nonzeros the block reports: always 0
};

// A new map with arrays of the given lengths, every position -1 and every
// count 0; the caller owns it and releases it with free_par_index_map.  A
// count of 0 gives an empty array.  When an allocation fails (a negative
// count fails as an invalid array length) the exception passes on and
// whatever was already allocated is released.
ParIndexMap* new_par_index_map(int ndgvCount, int familyCount, int siteCount, int activityCount);

// Releases the seven arrays and then the record.  A null map is left alone.
void free_par_index_map(ParIndexMap* map);

struct ParIndexMapRelease {
  void operator()(ParIndexMap* map) const noexcept { free_par_index_map(map); }
};
using ParIndexMapHolder = std::unique_ptr<ParIndexMap, ParIndexMapRelease>;
