// The reactor block's variables, in their fixed order: the inlet stream
// (and, lumping, the inlet lumps), the outlet stream (and, lumping, the
// outlet spline), geometry and packing, catalyst sites, heat-capacity
// corrections, the family parameters, NDGV parameters and activities; then
// every point's variables; then, in the fragment mode, the outlet
// aggregates.  Each position is recorded in the map.
#include "reactor/declare.h"
#include "reactor/kzeorxr.h"

namespace {

// Passed after the name for variables that are not held to 0 there; E0, the activities, keq and Z
// pass 0 instead.
constexpr double kFree = -1e20;

}  // namespace

// Defines each variable with its name, unit, starting value and kind, and keeps the returned
// position in the map. Positions include the block's offset, which declare_ports takes off again
// when it adds variables to a port, so this function must run before the ports are built. "CONST"
// marks an input without an equation here, while every "CALC" variable has its counterpart in
// declare_equations. Loops that skip species, reactions or parameters leave the skipped map slots
// untouched, so readers must apply the same test before using a slot.
void KZEORXR::declare_variables(int offset, long long& status, IndexMap& map) {
  VariableDefiner v(*this, offset, map.var_fixed);
  const auto& name = speciesNames;

  map.var_INLET_Moles = v.define("INLET_Moles", kFree, "KMOL/SEC", 1, "CONST");
  map.var_INLET_Temp = v.define("INLET_Temp", kFree, "K", 1, "CONST");
  map.var_INLET_Pres = v.define("INLET_Pres", kFree, "N/SQM", 1, "CONST");
  // No species is skipped, whether active or not, because declare_ports adds the inlet position of
  // every molecular species to "INLET". The outlet fractions below follow the same rule for
  // "OutLET".
  for (int i = 0; i < molecularCount; ++i)
    map.var_INLET[i] = v.define(v.name("INLET_%s", name[i].c_str()), kFree, "FRACTION", 1, "CONST");
  if (lumping()) {
    for (int c = 0; c < coreCount; ++c)
      map.var_INLET_Core[c] = v.define(v.name("INLET_Core%d", c), kFree, "FRACTION", 1, "CALC");
    for (int c = 0; c < coreCount; ++c)
      map.var_INLET_LumpCore[c] = v.define(v.name("INLET_LumpCore%d", c), kFree, "FRACTION", 1, "CALC");
    // The inlet lumps take the active species, whereas the outlet spline weights take those not
    // excluded. The two tests read different flags, so one cannot replace the other.
    for (int i = 0; i < molecularCount; ++i)
      if (speciesActive[i])
        map.var_INLET_Wt_Lump[i] = v.define(v.name("INLET_Wt_Lump_%s", name[i].c_str()), kFree, "FRACTION", 1, "CALC");
    map.var_INLET_Total_Wt_Lump = v.define("INLET_Total_Wt_Lump", kFree, "FRACTION", 1, "CALC");
  }

  map.var_OutLET_Moles = v.define("OutLET_Moles", kFree, "KMOL/SEC", 1, "CALC");
  map.var_OutLET_Temp = v.define("OutLET_Temp", kFree, "K", 1, "CALC");
  map.var_OutLET_Pres = v.define("OutLET_Pres", kFree, "N/SQM", 1, "CALC");
  for (int i = 0; i < molecularCount; ++i)
    map.var_OutLET[i] = v.define(v.name("OutLET_%s", name[i].c_str()), kFree, "FRACTION", 1, "CALC");
  if (lumping()) {
    for (int c = 0; c < coreCount; ++c)
      map.var_OutLET__Core[c] = v.define(v.name("OutLET__Core%d", c), kFree, "FRACTION", 1, "CALC");
    for (int c = 0; c < coreCount; ++c)
      map.var_OutLET_LumpCore[c] = v.define(v.name("OutLET_LumpCore%d", c), kFree, "FRACTION", 1, "CALC");
    for (int i = 0; i < molecularCount; ++i)
      if (!speciesExcluded[i])
        map.var_OutLET_Wt_spline[i] =
            v.define(v.name("OutLET_Wt_spline_%s", name[i].c_str()), kFree, "FRACTION", 1, "CALC");
    // The spline knots: every carried species of a core from its first
    // lumped position on, in species order; the core's first and last knots
    // are the natural ends, fixed at 0.
    for (int i = 0; i < molecularCount; ++i) {
      // For a core with five knots this declares five variables, the first and last as constants
      // and the three between as unknowns. Those three are the ones that receive an equation, so
      // the kind chosen here and the Interior test in declare_equations must agree.
      const SplineKnot knot = spline_knot(i);
      if (knot == SplineKnot::None) continue;
      map.var_OutLET_Wt_spline_dy2dx2[i] = v.define(v.name("OutLET_Wt_spline_%s_dy2dx2", name[i].c_str()), kFree,
                                                    "FRACTION", 0, knot == SplineKnot::End ? "CONST" : "CALC");
    }
    map.var_OutLET_Total_Wt_Lump = v.define("OutLET_Total_Wt_Lump", kFree, "FRACTION", 1, "CALC");
  }

  // The ports list the bed data in another order, density before diameter before void fraction,
  // and fetch each through the map. The order here can therefore differ from theirs without mixing
  // up the values.
  map.var_REACTOR_INLET_ID = v.define("REACTOR_INLET_ID", kFree, "METER", 0, "CONST");
  map.var_REACTOR_INLET_OD = v.define("REACTOR_INLET_OD", kFree, "METER", 1, "CONST");
  map.var_REACTOR_LENGTH = v.define("REACTOR_LENGTH", kFree, "METER", 1, "CONST");
  // The one calculated quantity among the geometry inputs; it has its own equation and appears on
  // no port.
  map.var_REACTOR_SectionArea = v.define("REACTOR_SectionArea", kFree, "SQM", 1, "CALC");
  map.var_VOID_FRACTION = v.define("VOID_FRACTION", kFree, "*", 1, "CONST");
  map.var_PARTICLE_DIAMETER = v.define("PARTICLE_DIAMETER", kFree, "METER", 1, "CONST");
  map.var_PARTICLE_DENSITY = v.define("PARTICLE_DENSITY", kFree, "KG/CUM", 1, "CONST");
  map.var_TURB_COEF = v.define("TURB_COEF", kFree, "*", 1, "CONST");
  map.var_LAM_COEF = v.define("LAM_COEF", kFree, "*", 1, "CONST");
  for (int s = 0; s < siteCount; ++s)
    map.var_CAT_MOL[s] = v.define(v.name("CAT_MOL_%s", siteNames[s].c_str()), kFree, "*", 3.32e-05, "CONST");
  // Neither correction is added to a port by declare_ports, unlike the packing coefficients and
  // site amounts above.
  map.var_CPCorr_a = v.define("CPCorr_a", kFree, "*", 1e-09, "CONST");
  map.var_CPCorr_b = v.define("CPCorr_b", kFree, "*", 1, "CONST");
  // The family parameters, each over all families before the next.
  for (int f = 0; f < familyCount; ++f)
    map.var_lgA[f] = v.define(v.name("lgA_%s", familyNames[f].c_str()), kFree, "*", 0, "CONST");
  // Port "RXNRTK" takes lgA, E0 and alpha family by family, while the positions here run parameter
  // by parameter. With two families the order here is lgA, lgA, E0, E0, so the port cannot be
  // filled by counting on from a first position.
  for (int f = 0; f < familyCount; ++f)
    map.var_E0[f] = v.define(v.name("E0_%s", familyNames[f].c_str()), 0, "*", 30, "CONST");
  for (int f = 0; f < familyCount; ++f)
    map.var_alpha[f] = v.define(v.name("alpha_%s", familyNames[f].c_str()), kFree, "*", 0.25, "CONST");
  for (int f = 0; f < familyCount; ++f)
    map.var_deltaSCoeff[f] = v.define(v.name("deltaSCoeff_%s", familyNames[f].c_str()), kFree, "*", 1, "CONST");
  // walk_adsorption reads heats, log constants and hydrogen orders from these and also writes
  // derivative entries for them, although they are constants. While they all stand at 0, each
  // adsorption constant comes out as exp(0) = 1.
  for (int n = 0; n < ndgvCount; ++n) map.var_NDGV[n] = v.define(ndgvNames[n].c_str(), kFree, "*", 0, "CONST");
  // Every activity goes to port "RXNACT", and those picked by activity_family go to "RFACT" as
  // well, so one variable can sit on two ports.
  for (int a = 0; a < activityCount; ++a) map.var_activity[a] = v.define(activityNames[a].c_str(), 0, "*", 1, "CONST");

  for (int pt = 0; pt < map.points(); ++pt) {
    const GridPoint g = map.point(pt);
    const int z = g.zone, j = g.j;
    // The row pointers belong to this point alone and are indexed by species number, not by a
    // count of active species.
    int* mf = map.var_MF.row(pt);
    int* pp = map.var_P.row(pt);
    int* ngen = map.var_ngen.row(pt);
    for (int i = 0; i < speciesCount; ++i)
      if (speciesActive[i])
        mf[i] = v.define(v.name("%s_MF_[%d,%d]", name[i].c_str(), z, j), kFree, "FRACTION", 1, "CALC");
    for (int i = 0; i < speciesCount; ++i)
      if (speciesActive[i]) pp[i] = v.define(v.name("%s_P_[%d,%d]", name[i].c_str(), z, j), kFree, "*", 1, "CALC");
    // Unlike the matching equations, of which only the first position is kept, every rate
    // constant's position is stored.
    for (int k = 0; k < activeReactionCount; ++k)
      map.var_kfwd.row(pt)[k] = v.define(v.name("kfwd_%s_[%d,%d]", reaction_name(k), z, j), kFree, "*", 1, "CALC");
    for (int k = 0; k < activeReactionCount; ++k)
      if (activeReactions[k]->reversible > 0)
        map.var_keq.row(pt)[k] = v.define(v.name("keq_%s_[%d,%d]", reaction_name(k), z, j), 0, "*", 1, "CALC");
    // The custom factors and "WPCT700P" are pinned at 1 by their equations, so the starting value
    // already satisfies them.
    for (int p = 0; p < paramCount; ++p)
      if (paramActive[p])
        map.var_param.row(pt)[p] = v.define(v.name("%s_[%d,%d]", paramNames[p].c_str(), z, j), kFree, "*", 1, "CALC");
    for (int k = 0; k < activeReactionCount; ++k)
      map.var_rate.row(pt)[k] = v.define(v.name("rate_%s_[%d,%d]", reaction_name(k), z, j), kFree, "*", 1, "CALC");
    for (int i = 0; i < speciesCount; ++i)
      if (speciesActive[i]) ngen[i] = v.define(v.name("ngen_%s_[%d,%d]", name[i].c_str(), z, j), kFree, "*", 0, "CALC");
    map.var_Z[pt] = v.define(v.name("Z_[%d,%d]", z, j), 0, "*", 1, "CALC");
    map.var_MOLES[pt] = v.define(v.name("MOLES_[%d,%d]", z, j), kFree, "*", 1, "CALC");
    // The adsorption constants divide by this temperature, so a starting value of 0 would leave
    // them without a finite exponent.
    map.var_Temp[pt] = v.define(v.name("Temp_[%d,%d]", z, j), kFree, "*", 644, "CALC");
    map.var_Pres[pt] = v.define(v.name("Pres_[%d,%d]", z, j), kFree, "*", 1, "CALC");
    map.var_VolRate[pt] = v.define(v.name("VolRate_[%d,%d]", z, j), kFree, "*", 1, "CALC");
    map.var_Velocity[pt] = v.define(v.name("Velocity_[%d,%d]", z, j), kFree, "*", 1, "CALC");
    map.var_AMW[pt] = v.define(v.name("AMW_[%d,%d]", z, j), kFree, "*", 1, "CALC");
    map.var_viscosity[pt] = v.define(v.name("viscosity_[%d,%d]", z, j), kFree, "*", 1, "CALC");

    if (lumping() || !(g.zone_start() || g.last())) continue;
    // The fragment block: at every zone start and at the last point.
    for (int sc : armSideChainFragments)
      if (fragSideChainUsed[sc] > 0)
        map.var_TotalCoreFracof.row(pt)[side_chain_length(sc)] =
            v.define(v.name("TotalCoreFracof_%s_[%d, %d]", name[sc].c_str(), z, j), kFree, "FRACTION", 1, "CALC");
    // The second index in both names is a literal 0 rather than j, and declare_equations writes it
    // the same way.
    if (g.zone_start()) {
      map.var_TotalSampledCoreFrac[pt] = v.define(v.name("TotalSampledCoreFrac_[%d,%d]", z, 0), kFree, "*", 1, "CALC");
      map.var_TotalSampledSCFrac[pt] = v.define(v.name("TotalSampledSCFrac_[%d,%d]", z, 0), kFree, "*", 1, "CALC");
    }
    map.var_TotalSCFrac[pt] = v.define(v.name("TotalSCFrac_[%d,%d]", z, j), kFree, "*", 1, "CALC");
    // These shares are inputs, so the fragment block has more variables than equations. They are
    // declared at each zone start and at the last point, once for every molecular species that is
    // not excluded.
    for (int i = 0; i < molecularCount; ++i)
      if (!speciesExcluded[i])
        map.var_IsomerDist.row(pt)[i] =
            v.define(v.name("IsomerDist_%s_[%d, %d]", name[i].c_str(), z, j), kFree, "FRACTION", 1, "CONST");
  }

  if (!lumping()) {
    map.var_OutLET_TotalSampled_Moles = v.define("OutLET_TotalSampled_Moles", kFree, "KMOL/SEC", 1, "CALC");
    map.var_OutLET_TotalIndSPC_Moles = v.define("OutLET_TotalIndSPC_Moles", kFree, "KMOL/SEC", 1, "CALC");
    // As in the per-point block, the slot is the side-chain length, so a length not in use keeps
    // whatever the map held before.
    for (int sc : armSideChainFragments)
      if (fragSideChainUsed[sc] > 0)
        map.var_TotalCoreMWof[side_chain_length(sc)] =
            v.define(v.name("TotalCoreMWof_%s", name[sc].c_str()), kFree, "*", 1, "CALC");
    for (int sc : armSideChainFragments)
      if (fragSideChainUsed[sc] > 0)
        map.var_TotalMolesof[side_chain_length(sc)] =
            v.define(v.name("TotalMolesof_%s", name[sc].c_str()), kFree, "KMOL/SEC", 1, "CALC");
    map.var_OutLET_TotalCore_MW = v.define("OutLET_TotalCore_MW", kFree, "*", 1, "CALC");
    map.var_OutLET_TotalSC_MW = v.define("OutLET_TotalSC_MW", kFree, "*", 1, "CALC");
    map.var_OutLET_TotalSampled_MW = v.define("OutLET_TotalSampled_MW", kFree, "*", 1, "CALC");
    for (int i = 0; i < molecularCount; ++i)
      if (!speciesExcluded[i])
        map.var_OutLET_Sampled_Moles[i] =
            v.define(v.name("OutLET_Sampled_Moles_%s", name[i].c_str()), kFree, "KMOL/SEC", 1, "CALC");
  }
  // One check covers all the definitions above; a failure does not stop the remaining variables
  // from being declared.
  if (v.failed()) status = 1;
}
