// The mole-balance equations of the fragment mode at the inlet point: the
// feed is split into what the block carries.
//   "EQN_MOLES_[0,0]":  INLET_Moles - MOLES
//       entries: INLET_Moles (1), MOLES (-1).
//   "EQN_%s_MF_[0,0]" of every active species J by index, by the first rule
//   that applies:
//     carried individually:       INLET_J - MF_J
//         entries: INLET_J (1), MF_J (-1);
//     core fragment in use:       marked: feed - MF_J, unmarked: MF_J
//     side-chain fragment in use: long:   feed - MF_J, otherwise: MF_J
//         entries: INLET_k (1) of every molecule k of the feed by index, then
//         MF_J (-1); without the feed MF_J (1) alone.
//   The feed starts at 1e-12 and adds the inlet fractions of the fragmented
//   molecules (neither carried individually nor excluded) of the fragment's
//   core, or of its side-chain length, so a marked core fragment and a long
//   side chain are never 0 at the inlet; the other fragments start at 0.
#include "reactor/groups/fragment.h"

template <class Sink>
void KZEORXR::walk_fragment_inlet(Sink& out, const double* x, const IndexMap& m) const {
  const int pt = 0;
  const int moles = m.var_MOLES[pt];
  const int eqMoles = m.eqn_MOLES[pt];
  out.residual(eqMoles, [&] { return x[m.var_INLET_Moles] - x[moles]; });
  out.entry(eqMoles, m.var_INLET_Moles, [] { return 1.0; });
  out.entry(eqMoles, moles, [] { return -1.0; });

  const int* mf = m.var_MF.row(pt);
  const int* eq = m.eqn_MF.row(pt);
  const int* inlet = m.var_INLET.data();
  for (int j = 0; j < speciesCount; ++j) {
    if (!speciesActive[j]) continue;
    const int e = eq[j];
    if (fragIndividual[j]) {
      out.residual(e, [&] { return x[inlet[j]] - x[mf[j]]; });
      out.entry(e, inlet[j], [] { return 1.0; });
      out.entry(e, mf[j], [] { return -1.0; });
      continue;
    }
    const bool core = fragCoreUsed[j] != 0;
    if (!core && !fragSideChainUsed[j]) continue;
    const bool fed = core ? fragCoreMark[j] != 0 : fragSideChainLong[j] != 0;
    if (!fed) {
      out.residual(e, [&] { return x[mf[j]]; });
      out.entry(e, mf[j], [] { return 1.0; });
      continue;
    }
    out.residual(e, [&] { return fragment::inlet_feed(*this, j, [&](int k) { return x[inlet[k]]; }) - x[mf[j]]; });
    fragment::for_each_feed(*this, j, [&](int k) { out.entry(e, inlet[k], [] { return 1.0; }); });
    out.entry(e, mf[j], [] { return -1.0; });
  }
}

KZ_INSTANTIATE_WALK(walk_fragment_inlet, const double*, const IndexMap&)
