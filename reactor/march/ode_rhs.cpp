// The plug-flow right-hand side of the march: given the normalised
// position t and the state y (the molar flow of every species, then T and
// P) it gives their derivatives by the position:
//   dF_i/dZ = ngen_i * V'                            every active species
//   dT/dZ   = -(sum_k rate_k dH_k) * V' / ((C * CPCorr_b + CPCorr_a) * F)
//   dP/dZ   = G * L (axial bed), G * (OD - ID) / 2 (radial bed)
// V' is the bed volume per unit of Z (A * L, or (ID + (OD - ID) t) * A for
// the radial bed), F the total flow over the species MOLES counts (the
// active ones other than the core fragments; each mole fraction is a flow
// times the guarded reciprocal of F), C the mixture heat capacity
// and G the Ergun gradient (laminar and turbulent terms, Pa/m).  Where
// hydrogen's flow lies below 0 (within the integrator's tolerances), its
// partial pressure is 0, and where its share of the stream is next to
// nothing the families whose factors that share would set run at no less
// than a floor (hydrogen_factors_used_up); the equations keep the odd
// extension.  A corrected heat capacity
// C * CPCorr_b + CPCorr_a not above 0 gives the temperature no slope (0
// here); outside the integrator's calls it is noted in
// marchWork.capacityLoss, which ends the march (the integrator's own
// states are judged as it accepts them: step_accepted).  A total flow of 0
// gives the temperature no slope either.  The
// point's physics comes from the point groups' explicit values: the state
// and the global values are laid out as one point in a scratch vector
// (localIndexMap, point 0) and the groups complete it, in the order the
// march uses at a point, the rates and net generations through positions
// resolved for the scratch vector once (march_rates,
// march_net_generations).  Inactive species have derivative 0 and are
// read by nothing, which is what the integrator's set of moving components
// needs.  Nothing here allocates after the first calls, which size the
// block's work and its kept values.
//
// The scratch vector lives as long as the block, and two shortcuts rest on
// what it keeps from the call before without changing a value: during a
// march (the global values fixed) the forward rate and equilibrium
// constants, which depend on the temperature alone, are formed again only
// when the temperature differs from the last call's, and the adsorption
// constants are written into it again only when the temperature's bits
// differ; the integrator's difference quotients move one species at a
// time.  Each reaction's activity product is formed when the global values
// are copied, and the inputs of the temperature-only tables (the blending
// numbers' correlations, the NDGV values and ring counts of the adsorption
// constants) are checked then: those inputs cannot change while the
// global values are the march's, and the tables' counts of remakings tell
// when another caller has laid a table out for other inputs in between.
#include <algorithm>
#include <cmath>

#include "catalogue/positions.h"
#include "model/numerics.h"
#include "reactor/groups/chemistry_formulas.h"
#include "reactor/groups/guarded.h"
#include "reactor/groups/transport.h"
#include "reactor/groups/value_bits.h"
#include "reactor/kzeorxr.h"

namespace plug_flow {

// Ergun's pressure gradient (Pa/m): minus the laminar and turbulent loss,
// the gas density being AMW * F / VolRate (0 for a vanishing volume flow).
double ergun_gradient(double lam, double turb, double mu, double velocity, double dp, double eps, double amw,
                      double flow, double volRate) {
  const double density = volRate != 0.0 ? amw * flow / volRate : 0.0;
  const transport::ErgunLoss loss = transport::ergun_loss(lam, turb, mu, velocity, dp, eps, density);
  return -(loss.laminar + loss.turbulent);
}

// Where a bed has used its hydrogen up, hydrogen's flow lies some three
// decades below the integrator's absolute tolerance, or a hair below 0: its
// value there is an error the integrator does not control, and every
// family's hydrogen factor P_H2^order would follow it.  The odd extension
// of P_H2 to a family's order (signed_pow) turns every factor below 0 where
// the flow dips below 0, and with it every forward and backward term
// alike: each reaction then runs away from its equilibrium, and the
// integrator follows that runaway to beds no state has (flows of -26
// kmol/s, 412,639 K).  A family of a negative order, which runs the faster
// the less hydrogen there is, takes from the error a factor without bound:
// ISOM's -0.25 gives 68 at a flow of -6e-13 kmol/s, and with every lgA
// raised by 8 to 12 decades its forward and backward terms reach 1e16
// times the flows they act on, beyond what double precision resolves, so
// that the bed's temperature drifts on the rounding of their difference.
// And a family of a positive order below 1 consumes hydrogen at a finite
// rate until its flow is exactly 0, where the factor's slope is infinite:
// the integrator's steps take hydrogen below 0 by as much as its
// tolerance allows (the flows' absolute tolerance, 1e-5 of the inlet's
// flow), whose heat stays in the bed once every family is stopped there.
//
// The march takes the bed where hydrogen is used up instead.  Hydrogen's
// partial pressure is 0 below 0.  Where its share of the total flow lies
// below march_state::kUsedUpShare (or below the share of a flow of the flows'
// absolute tolerance, where that is less), each family whose factor the error would
// set runs with it at no less than the partial pressure of that share
// (`floor`): a family of a negative order, and a family all of whose
// reactions take hydrogen (hydrogenTaking).  The latter take no hydrogen
// that is not there (their forward terms carry hydrogen's own partial
// pressure, 0 below 0), and their backward terms give back what the
// integrator's steps took beyond it, as the bed's equilibria do; a family
// of a positive order whose reactions do not all take hydrogen (the
// aromatic condensation, which gives it off) stops as hydrogen runs out.
// A family that stopped where hydrogen dips below 0 and ran again at once
// where it came back would make the bed's stiffness come and go with the
// sign of a flow that no tolerance controls, and the integrator, taking the
// stopped bed for a non-stiff one, fails where hydrogen comes back.
// Wherever hydrogen's share is march_state::kUsedUpShare or more nothing
// changes.
void hydrogen_factors_used_up(const KZEORXR& b, double* s, double hydrogenPressure, double floor) {
  const IndexMap& l = b.localIndexMap;
  const int* vp = l.var_param.row(0);
  const double pressure = std::max(hydrogenPressure, floor);
  const std::vector<char>& taking = b.marchWork.hydrogenTaking;
  for (int f = 0; f < b.familyCount; ++f) {
    const double order = s[l.var_NDGV[catpos::ndgv_h_order(f)]];
    if (!(order < 0.0) && !(order > 0.0 && taking[static_cast<std::size_t>(f)])) continue;
    double factor = 0.0;
    signed_pow(pressure, order, &factor, nullptr, nullptr);
    s[vp[catpos::param_fwd_cust(f)]] = factor;
    s[vp[catpos::param_bwd_cust(f)]] = factor;
  }
}

}  // namespace plug_flow

void KZEORXR::size_march_work() {
  MarchWork& w = marchWork;
  if (w.sized()) return;
  const auto n = static_cast<std::size_t>(speciesCount) + 2;
  for (std::vector<double>* v : {&w.state, &w.slope, &w.result, &w.trial, &w.stage, &w.midSum, &w.refused})
    v->assign(n, 0.0);
  for (std::vector<double>* v : {&w.y, &w.rtol, &w.atol}) v->assign(n + 1, 0.0);
  w.moving.assign(n + 1, 0);
  for (int i : activeSpecies) w.moving[static_cast<std::size_t>(i) + 1] = 1;
  w.moving[n - 1] = 1;
  w.moving[n] = 1;
  w.scratch.assign(static_cast<std::size_t>(std::max(localIndexMap.nvar, 1)), 0.0);
  resolve_march_rates();
  resolve_march_net_generations();
  // The families all of whose active reactions take hydrogen.
  w.hydrogenTaking.assign(static_cast<std::size_t>(familyCount), 0);
  std::vector<char> other(w.hydrogenTaking.size(), 0);
  for (const ReactionRecord* r : activeReactions) {
    bool takes = false;
    for (int j = 0; j < r->reactantCount; ++j) takes = takes || r->reactants[j] == 0;
    (takes ? w.hydrogenTaking : other)[static_cast<std::size_t>(r->familyCode)] = 1;
  }
  for (std::size_t f = 0; f < other.size(); ++f)
    if (other[f]) w.hydrogenTaking[f] = 0;
  w.reactionHeat.clear();
  for (const ReactionThermoTerms& r : reactionThermo.reactionTerms)
    w.reactionHeat.push_back(r.enthalpyOverR * kGasConstantKcal);
}

void KZEORXR::load_rhs_constants(const double* x) {
  marchWork.constantsAtTValid = false;
  marchWork.adsorptionAtTValid = false;
  const IndexMap& g = indexMap;
  const IndexMap& l = localIndexMap;
  double* s = marchWork.scratch.data();
  auto copy = [&](int from, int to) {
    if (from >= 0 && to >= 0) s[to] = x[from];
  };
  auto copy_all = [&](const std::vector<int>& from, const std::vector<int>& to) {
    const std::size_t count = std::min(from.size(), to.size());
    for (std::size_t k = 0; k < count; ++k) copy(from[k], to[k]);
  };
  copy(g.var_REACTOR_INLET_ID, l.var_REACTOR_INLET_ID);
  copy(g.var_REACTOR_INLET_OD, l.var_REACTOR_INLET_OD);
  copy(g.var_REACTOR_LENGTH, l.var_REACTOR_LENGTH);
  copy(g.var_REACTOR_SectionArea, l.var_REACTOR_SectionArea);
  copy(g.var_VOID_FRACTION, l.var_VOID_FRACTION);
  copy(g.var_PARTICLE_DIAMETER, l.var_PARTICLE_DIAMETER);
  copy(g.var_PARTICLE_DENSITY, l.var_PARTICLE_DENSITY);
  copy(g.var_TURB_COEF, l.var_TURB_COEF);
  copy(g.var_LAM_COEF, l.var_LAM_COEF);
  copy(g.var_CPCorr_a, l.var_CPCorr_a);
  copy(g.var_CPCorr_b, l.var_CPCorr_b);
  copy_all(g.var_CAT_MOL, l.var_CAT_MOL);
  copy_all(g.var_lgA, l.var_lgA);
  copy_all(g.var_E0, l.var_E0);
  copy_all(g.var_alpha, l.var_alpha);
  copy_all(g.var_deltaSCoeff, l.var_deltaSCoeff);
  copy_all(g.var_NDGV, l.var_NDGV);
  copy_all(g.var_activity, l.var_activity);
  march_activity_products(s);
  check_blending_inputs();
  marchWork.blendingChecked = remembered.blending.remade;
  check_adsorption_inputs(s, l);
  marchWork.adsorptionChecked = remembered.adsorption.remade;
}

void KZEORXR::ode_rhs(double t, double* y, double* ydot, void* data) {
  ++marchCounters.rhsCalls;
  size_march_work();
  MarchWork& w = marchWork;
  if (w.underWay.pt >= 0 && (marchCounters.rhsCalls + w.trialShown.before) % march_budget::kProgressEvery == 0)
    report_progress(t, y);
  const auto* x = static_cast<const double*>(data);
  if (w.constantsFrom != x) load_rhs_constants(x);

  const IndexMap& l = localIndexMap;
  double* s = w.scratch.data();
  const int pt = 0;
  const int* mf = l.var_MF.row(pt);
  const int* pp = l.var_P.row(pt);
  const double T = y[speciesCount];
  const double P = y[speciesCount + 1];

  // The total is MOLES's, as the march's points and the mole balance take
  // it: the core fragments are left out on purpose.  A molecule carried as
  // fragments is fed both to its core fragment and to its side-chain
  // fragment, and the side chain already counts it; a total over every
  // active species would count it twice and thin every mole fraction by the
  // core fragments' share, which on a fragment feed takes the march a fifth
  // away from the solved state (under 1 % this way).
  //
  // The mixture heat capacity C is summed on the way, its additions a
  // chain of their own beside the fractions' work.
  double F = 0.0;
  for (int i : sourceSpecies) F += y[i];
  const double perFlow = guarded::per_total(F);
  double C = 0.0;
  for (int i : activeSpecies) {
    const double fraction = y[i] * perFlow;
    s[mf[i]] = fraction;
    s[pp[i]] = chemistry::partial_pressure(P, fraction);
    C += fraction * heat_capacity_of(i, T);
  }
  // Hydrogen's partial pressure from the non-negative part of its mole
  // fraction (hydrogen_factors_used_up says why).
  const double hydrogen = s[mf[0]];
  if (hydrogen < 0.0) s[pp[0]] = chemistry::partial_pressure(P, 0.0);
  s[l.var_Z[pt]] = t;
  s[l.var_MOLES[pt]] = F;
  s[l.var_Temp[pt]] = T;
  s[l.var_Pres[pt]] = P;

  const bool kineticsKept = w.constantsFrom == x && w.constantsAtTValid && w.constantsAtT == T;
  if (!kineticsKept) {
    init_kfwd(s, pt, l);
    init_keq(s, pt, l);
    w.constantsAtT = T;
    w.constantsAtTValid = w.constantsFrom == x;
  }
  // The point groups after the constants, as flow_and_rate_groups runs
  // them, the rates and net generations through the positions resolved for
  // the scratch vector.  A temperature-only table is checked again only
  // where another caller made it anew since it was last checked for the
  // global values scratch holds; the adsorption constants written at the
  // call before stay where that call was at the same T.
  const RememberedValues& r = remembered;
  const std::uint64_t bitsT = value_bits(T);
  const bool adsorptionInPlace = w.adsorptionAtTValid && w.adsorptionAtT == bitsT;
  init_amw(s, pt, l);
  init_flow(s, pt, l);
  init_viscosity(s, pt, l, w.blendingChecked == r.blending.remade);
  w.blendingChecked = r.blending.remade;
  init_adsorption(s, pt, l, w.adsorptionChecked == r.adsorption.remade, adsorptionInPlace);
  const double floorShare = march_state::used_up_share(F, w.flowAbsolute);
  if (hydrogen < floorShare)
    plug_flow::hydrogen_factors_used_up(*this, s, chemistry::partial_pressure(P, hydrogen),
                                        chemistry::partial_pressure(P, floorShare));
  w.adsorptionChecked = r.adsorption.remade;
  w.adsorptionAtT = bitsT;
  w.adsorptionAtTValid = true;
  march_rates(s);
  march_net_generations(s);

  const double A = s[l.var_REACTOR_SectionArea];
  const double L = s[l.var_REACTOR_LENGTH];
  const double ID = s[l.var_REACTOR_INLET_ID];
  const double OD = s[l.var_REACTOR_INLET_OD];
  const bool axial = reactorType == 0;
  const double diameter = (OD - ID) * t + ID;  // radial bed: the diameter at t

  // Species; the inactive species get 0.  Every species' derivative is
  // cleared in one pass and the active ones written over it: the
  // integrator's vectors handed in as ydot are also its own work vectors,
  // whose entries at the components that do not move it overwrites with
  // its own arithmetic (the corrections, the differences of its order
  // test), so no entry can be taken to hold 0 from an earlier call.
  const int* ngen = l.var_ngen.row(pt);
  std::fill(ydot, ydot + speciesCount, 0.0);
  for (int i : activeSpecies) {
    const double g = s[ngen[i]];
    ydot[i] = axial ? g * A * L : diameter * g * A;
  }
  w.heatCapacity = C;

  // Temperature.
  double dT = 0.0;
  if (energyMode == 1) {
    const int* rate = l.var_rate.row(pt);
    double H = 0.0;
    for (int k = 0; k < activeReactionCount; ++k) {
      const double dH =
          tempDepartureFunctionMode == 0 ? w.reactionHeat[static_cast<std::size_t>(k)] : reaction_thermo_at(k, T).dH;
      H += s[rate[k]] * dH;
    }
    const double released = axial ? -(H * A * L) : -(diameter * (H * A));
    const double corrected = C * s[l.var_CPCorr_b] + s[l.var_CPCorr_a];
    if (corrected <= 0.0) {
      if (!w.capacityLoss.lost && !w.integratorRuns)
        w.capacityLoss = MarchWork::CapacityLoss::found(t, T, C, corrected);
    } else {
      const double capacity = corrected * F;
      dT = capacity != 0.0 ? released / capacity : 0.0;
    }
  }
  ydot[speciesCount] = dT;

  // Pressure.
  const double G = plug_flow::ergun_gradient(s[l.var_LAM_COEF], s[l.var_TURB_COEF], s[l.var_viscosity[pt]],
                                             s[l.var_Velocity[pt]], s[l.var_PARTICLE_DIAMETER], s[l.var_VOID_FRACTION],
                                             s[l.var_AMW[pt]], F, s[l.var_VolRate[pt]]);
  ydot[speciesCount + 1] = axial ? G * L : (OD - ID) * 0.5 * G;
}
