// The forward-rate-constant group: at every point, one equation per active
// reaction k, in active-reaction order, for its forward rate constant
// ("EQN_kfwd_%s_[%d,%d]", the point's run of equations):
//     exp(ln10 * lgA_f - A / (T * R)) - kfwd = 0,   A = dH * alpha_f + E0_f,
// f the reaction's family, dH the reaction enthalpy in kcal/mol: with
// TempDepartureFunctionMode 0 enthalpyOverR * R at the reference
// temperature, otherwise the enthalpy at the point's temperature (whose
// temperature slope then enters the temperature entry).  Every
// point, zone starts included, states the same equation.
// Entries per reaction, in order: lgA_f, E0_f, alpha_f, the point's Temp,
// the reaction's kfwd.
#include <cmath>

#include "reactor/groups/chemistry_formulas.h"
#include "reactor/kzeorxr.h"

namespace chemistry {

ForwardRate forward_rate(double lgA, double E0, double alpha, double dH, double dHdT, double T, double ln10) {
  constexpr double R = kGasConstantKcal;
  ForwardRate r;
  r.activation = dH * alpha + E0;
  r.k = std::exp(ln10 * lgA - r.activation / (T * R));
  r.dLgA = ln10 * r.k;
  r.dE0 = -r.k / (T * R);
  r.dAlpha = -r.k * dH / (T * R);
  r.dT = r.k / R * (r.activation / (T * T) - alpha * dHdT / T);
  return r;
}

}  // namespace chemistry

// Helpers of the walk live in a named namespace: the walk's lambdas capture
// them, and the walk is a member of the block.
namespace kfwd {

// The reaction enthalpy (kcal/mol) and its temperature derivative
// (kcal/(mol K)) of active reaction k at T, by the block's
// temperature-departure mode.
struct Enthalpy {
  double dH = 0.0;
  double slope = 0.0;  // d dH / dT
};

Enthalpy reaction_enthalpy(const KZEORXR& b, int k, double T) {
  if (b.tempDepartureFunctionMode == 0)
    return {b.reactionThermo.reactionTerms[static_cast<std::size_t>(k)].enthalpyOverR * kGasConstantKcal, 0.0};
  const ReactionThermoAt at = b.reaction_thermo_at(k, T);
  return {at.dH, at.dHdT};
}

// The rate constant of active reaction k at point pt of the vector x.
chemistry::ForwardRate rate_of(const KZEORXR& b, const double* x, int k, int pt, const IndexMap& m, double ln10) {
  const int f = b.activeReactions[static_cast<std::size_t>(k)]->familyCode;
  const double T = x[m.var_Temp[pt]];
  const Enthalpy h = reaction_enthalpy(b, k, T);
  return chemistry::forward_rate(x[m.var_lgA[f]], x[m.var_E0[f]], x[m.var_alpha[f]], h.dH, h.slope, T, ln10);
}

}  // namespace kfwd

template <class Sink>
void KZEORXR::walk_kfwd(Sink& out, const double* x, int pt, const IndexMap& m) const {
  const int tv = m.var_Temp[pt];
  const int* kv = m.var_kfwd.row(pt);
  double ln10 = 0.0;
  if constexpr (Sink::kValues) ln10 = std::log(10.0);

  for (int k = 0; k < activeReactionCount; ++k) {
    const int f = activeReactions[static_cast<std::size_t>(k)]->familyCode;
    const int eq = run_position(m.eqn_kfwd[pt], k);
    chemistry::ForwardRate r;
    if constexpr (Sink::kValues) r = kfwd::rate_of(*this, x, k, pt, m, ln10);
    out.residual(eq, [&] { return r.k - x[kv[k]]; });
    out.entry(eq, m.var_lgA[f], [&] { return r.dLgA; });
    out.entry(eq, m.var_E0[f], [&] { return r.dE0; });
    out.entry(eq, m.var_alpha[f], [&] { return r.dAlpha; });
    out.entry(eq, tv, [&] { return r.dT; });
    out.entry(eq, kv[k], [] { return -1.0; });
  }
}

KZ_INSTANTIATE_WALK(walk_kfwd, const double*, int, const IndexMap&)

void KZEORXR::init_kfwd(double* x, int pt, const IndexMap& m) const {
  const double ln10 = std::log(10.0);
  const int* kv = m.var_kfwd.row(pt);
  for (int k = 0; k < activeReactionCount; ++k) x[kv[k]] = kfwd::rate_of(*this, x, k, pt, m, ln10).k;
}
