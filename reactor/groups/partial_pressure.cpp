// The partial-pressure group: at every point, one equation per active
// species i, in species order ("EQN_%s_P_[%d,%d]"):
//     Pres / 101325 * MF_i - P_i = 0,
// the partial pressure in atm from the pressure in Pa and the mole
// fraction, unscaled by the sum of the fractions.  Every kind of point
// states the same equations.
// Entries per species, in order: the point's Pres, the species' MF, its P.
#include "reactor/groups/chemistry_formulas.h"
#include "reactor/kzeorxr.h"

using chemistry::kPaPerAtm;
using chemistry::partial_pressure;

template <class Sink>
void KZEORXR::walk_partial_pressure(Sink& out, const double* x, int pt, const IndexMap& m) const {
  const int pres = m.var_Pres[pt];
  const int* mf = m.var_MF.row(pt);
  const int* pp = m.var_P.row(pt);
  const int* eq = m.eqn_P.row(pt);
  for (int i : activeSpecies) {
    out.residual(eq[i], [&] { return partial_pressure(x[pres], x[mf[i]]) - x[pp[i]]; });
    out.entry(eq[i], pres, [&] { return x[mf[i]] / kPaPerAtm; });
    out.entry(eq[i], mf[i], [&] { return x[pres] / kPaPerAtm; });
    out.entry(eq[i], pp[i], [] { return -1.0; });
  }
}

KZ_INSTANTIATE_WALK(walk_partial_pressure, const double*, int, const IndexMap&)

void KZEORXR::set_partial_pressures(double* x, int pt, const IndexMap& m) const {
  const double pres = x[m.var_Pres[pt]];
  const int* mf = m.var_MF.row(pt);
  const int* pp = m.var_P.row(pt);
  for (int i : activeSpecies) x[pp[i]] = partial_pressure(pres, x[mf[i]]);
}
