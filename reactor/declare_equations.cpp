// The reactor block's equations, in their fixed order: the cross-section,
// every point's equations (and, fragment mode, the fragment block), then
// the fragment-mode totals or the lumping-mode inlet lumps and outlet
// spline, and last the outlet stream.  An equation is named "EQN_" and the
// variable it determines, with four exceptions: "EQN_Volrate_..." and
// "EQN_Viscosity_..." differ from their variables in letter case only,
// "EQN_rate__..." and "EQN_ngen__..." carry two underscores, and a
// per-point parameter's equation is "EQN_uddv_" and the variable's name.
#include "reactor/declare.h"
#include "reactor/kzeorxr.h"

// Gives each equation its position and records it in the index map, where walks such as walk_amw
// later look up their rows. One equation is defined for each variable that declare_variables
// declares as "CALC", under matching mode and species tests, so a condition changed in one
// function must change in the other or the counts of equations and unknowns part. Within a point
// the equations run in a different order from the variables, so the position of one tells nothing
// about the other. Failures gather in the definer and reach status once, at the end.
void KZEORXR::declare_equations(int offset, long long& status, IndexMap& map) {
  EquationDefiner e(*this, offset);
  const auto& name = speciesNames;

  map.eqn_REACTOR_SectionArea = e.define("EQN_REACTOR_SectionArea");
  for (int pt = 0; pt < map.points(); ++pt) {
    const GridPoint g = map.point(pt);
    const int z = g.zone, j = g.j;
    map.eqn_Z[pt] = e.define(e.name("EQN_Z_[%d,%d]", z, j));
    // Only the position of reaction 0 is kept, so the others can be found only as that position
    // plus k. This needs one equation for every active reaction, with no other definition in
    // between.
    for (int k = 0; k < activeReactionCount; ++k) {
      const int position = e.define(e.name("EQN_kfwd_%s_[%d,%d]", reaction_name(k), z, j));
      if (k == 0) map.eqn_kfwd[pt] = position;
    }
    // Irreversible reactions are passed over, which leaves gaps in k, so here each position is
    // stored in its own slot.
    for (int k = 0; k < activeReactionCount; ++k)
      if (activeReactions[k]->reversible > 0)
        map.eqn_keq.row(pt)[k] = e.define(e.name("EQN_keq_%s_[%d,%d]", reaction_name(k), z, j));
    // The slot is the parameter number itself, by which walk_adsorption finds both the equation
    // and its variable. prune_adsorption_params clears paramActive for adsorption constants that
    // are not needed, which affects this loop only if it has run before.
    for (int p = 0; p < paramCount; ++p)
      if (paramActive[p])
        map.eqn_uddv.row(pt)[p] = e.define(e.name("EQN_uddv_%s_[%d,%d]", paramNames[p].c_str(), z, j));
    for (int k = 0; k < activeReactionCount; ++k) {
      const int position = e.define(e.name("EQN_rate__%s_[%d,%d]", reaction_name(k), z, j));
      if (k == 0) map.eqn_rate[pt] = position;
    }
    for (int i = 0; i < speciesCount; ++i)
      if (speciesActive[i]) map.eqn_ngen.row(pt)[i] = e.define(e.name("EQN_ngen__%s_[%d,%d]", name[i].c_str(), z, j));
    for (int i = 0; i < speciesCount; ++i)
      if (speciesActive[i]) map.eqn_MF.row(pt)[i] = e.define(e.name("EQN_%s_MF_[%d,%d]", name[i].c_str(), z, j));
    for (int i = 0; i < speciesCount; ++i)
      if (speciesActive[i]) map.eqn_P.row(pt)[i] = e.define(e.name("EQN_%s_P_[%d,%d]", name[i].c_str(), z, j));
    map.eqn_MOLES[pt] = e.define(e.name("EQN_MOLES_[%d,%d]", z, j));
    map.eqn_Temp[pt] = e.define(e.name("EQN_Temp_[%d,%d]", z, j));
    map.eqn_Pres[pt] = e.define(e.name("EQN_Pres_[%d,%d]", z, j));
    map.eqn_Volrate[pt] = e.define(e.name("EQN_Volrate_[%d,%d]", z, j));
    map.eqn_Velocity[pt] = e.define(e.name("EQN_Velocity_[%d,%d]", z, j));
    map.eqn_AMW[pt] = e.define(e.name("EQN_AMW_[%d,%d]", z, j));
    map.eqn_Viscosity[pt] = e.define(e.name("EQN_Viscosity_[%d,%d]", z, j));

    // With three zones the rest of the body runs at three points: the starts of the second and
    // third zones and the last point.
    if (lumping() || !(g.zone_start() || g.last())) continue;
    for (int sc : armSideChainFragments)
      if (fragSideChainUsed[sc] > 0)
        map.eqn_TotalCoreFracof.row(pt)[side_chain_length(sc)] =
            e.define(e.name("EQN_TotalCoreFracof_%s_[%d, %d]", name[sc].c_str(), z, j));
    // The last point gets only the side-chain total below, not these two, unless it is itself a
    // zone start.
    if (g.zone_start()) {
      map.eqn_TotalSampledCoreFrac[pt] = e.define(e.name("EQN_TotalSampledCoreFrac_[%d,%d]", z, 0));
      map.eqn_TotalSampledSCFrac[pt] = e.define(e.name("EQN_TotalSampledSCFrac_[%d,%d]", z, 0));
    }
    map.eqn_TotalSCFrac[pt] = e.define(e.name("EQN_TotalSCFrac_[%d,%d]", z, j));
  }

  if (!lumping()) {
    map.eqn_OutLET_TotalSampled_Moles = e.define("EQN_OutLET_TotalSampled_Moles");
    map.eqn_OutLET_TotalIndSPC_Moles = e.define("EQN_OutLET_TotalIndSPC_Moles");
    // Slots go by side-chain length, not by place in the fragment list, so the fragments in use
    // must differ in length.
    for (int sc : armSideChainFragments)
      if (fragSideChainUsed[sc] > 0)
        map.eqn_TotalCoreMWof[side_chain_length(sc)] = e.define(e.name("EQN_TotalCoreMWof_%s", name[sc].c_str()));
    for (int sc : armSideChainFragments)
      if (fragSideChainUsed[sc] > 0)
        map.eqn_TotalMolesof[side_chain_length(sc)] = e.define(e.name("EQN_TotalMolesof_%s", name[sc].c_str()));
    map.eqn_OutLET_TotalCore_MW = e.define("EQN_OutLET_TotalCore_MW");
    map.eqn_OutLET_TotalSC_MW = e.define("EQN_OutLET_TotalSC_MW");
    map.eqn_OutLET_TotalSampled_MW = e.define("EQN_OutLET_TotalSampled_MW");
    for (int i = 0; i < molecularCount; ++i)
      if (!speciesExcluded[i])
        map.eqn_OutLET_Sampled_Moles[i] = e.define(e.name("EQN_OutLET_Sampled_Moles_%s", name[i].c_str()));
  } else {
    for (int c = 0; c < coreCount; ++c) map.eqn_INLET_Core[c] = e.define(e.name("EQN_INLET_Core%d", c));
    for (int c = 0; c < coreCount; ++c) map.eqn_INLET_LumpCore[c] = e.define(e.name("EQN_INLET_LumpCore%d", c));
    for (int i = 0; i < molecularCount; ++i)
      if (speciesActive[i]) map.eqn_INLET_Wt_Lump[i] = e.define(e.name("EQN_INLET_Wt_Lump_%s", name[i].c_str()));
    map.eqn_INLET_Total_Wt_Lump = e.define("EQN_INLET_Total_Wt_Lump");
    for (int c = 0; c < coreCount; ++c) map.eqn_OutLET__Core[c] = e.define(e.name("EQN_OutLET__Core%d", c));
    for (int c = 0; c < coreCount; ++c) map.eqn_OutLET_LumpCore[c] = e.define(e.name("EQN_OutLET_LumpCore%d", c));
    for (int i = 0; i < molecularCount; ++i)
      if (!speciesExcluded[i])
        map.eqn_OutLET_Wt_spline[i] = e.define(e.name("EQN_OutLET_Wt_spline_%s", name[i].c_str()));
    // End knots are constants and get no equation: a core with five knots has five second
    // derivatives but only three equations.
    for (int i = 0; i < molecularCount; ++i)
      if (spline_knot(i) == SplineKnot::Interior)
        map.eqn_OutLET_Wt_spline_dy2dx2[i] = e.define(e.name("EQN_OutLET_Wt_spline_%s_dy2dx2", name[i].c_str()));
    map.eqn_OutLET_Total_Wt_Lump = e.define("EQN_OutLET_Total_Wt_Lump");
  }

  // Excluded and inactive species are included here, so the single stored position plus i reaches
  // every molecular species.
  for (int i = 0; i < molecularCount; ++i) {
    const int position = e.define(e.name("EQN_OutLET_%s", name[i].c_str()));
    if (i == 0) map.eqn_OutLET = position;
  }
  map.eqn_OutLET_Temp = e.define("EQN_OutLET_Temp");
  map.eqn_OutLET_Pres = e.define("EQN_OutLET_Pres");
  map.eqn_OutLET_Moles = e.define("EQN_OutLET_Moles");
  // status is written only on failure and never cleared, so an earlier failure survives a
  // successful call.
  if (e.failed()) status = 1;
}
