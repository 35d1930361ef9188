// The equilibrium-constant group: at every point, one equation per
// reversible active reaction k, in active-reaction order
// ("EQN_keq_%s_[%d,%d]"):
//     G_k(T) - keq = 0,
// with TempDepartureFunctionMode 0 the van 't Hoff form at the reference
// temperature, G = exp(deltaSCoeff_f * entropyTerm - enthalpyOverR / T), f
// the reaction's family; otherwise G = exp(dG / (T * -R)) with the Gibbs
// energy change dG at the point's temperature.
// Entries per reaction, in order: the reaction's keq, the point's Temp, and
// in mode 0 only the family's deltaSCoeff.  Irreversible reactions state
// nothing but keep their ordinal k.
#include <cmath>

#include "reactor/groups/chemistry_formulas.h"
#include "reactor/kzeorxr.h"

namespace chemistry {

Equilibrium equilibrium_at_reference(double deltaSCoeff, double entropyTerm, double enthalpyOverR, double T) {
  Equilibrium e;
  e.keq = std::exp(deltaSCoeff * entropyTerm - enthalpyOverR / T);
  e.dT = enthalpyOverR * e.keq / (T * T);
  e.dDeltaSCoeff = entropyTerm * e.keq;
  return e;
}

Equilibrium equilibrium_at_temperature(double dG, double dH, double T) {
  Equilibrium e;
  e.keq = std::exp(dG / (T * -kGasConstantKcal));
  e.dT = e.keq * dH / kGasConstantKcal / (T * T);
  return e;
}

}  // namespace chemistry

// Helpers of the walk live in a named namespace: the walk's lambdas capture
// them, and the walk is a member of the block.
namespace keq {

bool reversible(const KZEORXR& b, int k) { return b.activeReactions[static_cast<std::size_t>(k)]->reversible > 0; }

// The equilibrium constant of active reaction k at point pt of the vector x,
// by the block's temperature-departure mode.
chemistry::Equilibrium constant_of(const KZEORXR& b, const double* x, int k, int pt, const IndexMap& m) {
  const double T = x[m.var_Temp[pt]];
  if (b.tempDepartureFunctionMode == 0) {
    const int f = b.activeReactions[static_cast<std::size_t>(k)]->familyCode;
    const ReactionThermoTerms& t = b.reactionThermo.reactionTerms[static_cast<std::size_t>(k)];
    return chemistry::equilibrium_at_reference(x[m.var_deltaSCoeff[f]], t.entropyTerm, t.enthalpyOverR, T);
  }
  const ReactionThermoAt at = b.reaction_thermo_at(k, T);
  return chemistry::equilibrium_at_temperature(at.dG, at.dH, T);
}

}  // namespace keq

template <class Sink>
void KZEORXR::walk_keq(Sink& out, const double* x, int pt, const IndexMap& m) const {
  const int tv = m.var_Temp[pt];
  const int* kv = m.var_keq.row(pt);
  const int* ek = m.eqn_keq.row(pt);
  const bool atReference = tempDepartureFunctionMode == 0;

  for (int k = 0; k < activeReactionCount; ++k) {
    if (!keq::reversible(*this, k)) continue;
    const int eq = ek[k];
    chemistry::Equilibrium e;
    if constexpr (Sink::kValues) e = keq::constant_of(*this, x, k, pt, m);
    out.residual(eq, [&] { return e.keq - x[kv[k]]; });
    out.entry(eq, kv[k], [] { return -1.0; });
    out.entry(eq, tv, [&] { return e.dT; });
    if (atReference) {
      const int f = activeReactions[static_cast<std::size_t>(k)]->familyCode;
      out.entry(eq, m.var_deltaSCoeff[f], [&] { return e.dDeltaSCoeff; });
    }
  }
}

KZ_INSTANTIATE_WALK(walk_keq, const double*, int, const IndexMap&)

void KZEORXR::init_keq(double* x, int pt, const IndexMap& m) const {
  const int* kv = m.var_keq.row(pt);
  for (int k = 0; k < activeReactionCount; ++k)
    if (keq::reversible(*this, k)) x[kv[k]] = keq::constant_of(*this, x, k, pt, m).keq;
}
