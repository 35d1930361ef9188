// The mole-balance equations of the fragment mode at a zone start (the
// first point of a later zone): the flow carries over, the fragment totals
// of the point before are recorded, and the short side chains recombine
// with the core fragments into the individually carried short-chain
// molecules.  Every sum reads the mole fractions of the point before
// (prev), never the point's own; R(v) is signed_pow(v, -1).
//   "EQN_MOLES":  MOLES_prev - MOLES                entries: MOLES_prev, MOLES
//   "EQN_TotalCoreFracof_%s" of every side chain s in use, in list order:
//       sum of MF_prev(c) over the carriers c of len(s) - TCF(len s)
//       entries: MF_prev(c) of every carrier, TCF
//   "EQN_TotalSampledCoreFrac": sum of MF_prev over the core fragments in use - TSCF
//   "EQN_TotalSampledSCFrac":   sum of MF_prev over the short side chains - TSSCF
//   "EQN_TotalSCFrac":          sum of MF_prev over the side chains in use - TSC
//       entries: the summed MF_prev in list order, then the total
//   "EQN_%s_MF" of every side chain in use, in list order:
//       short: (1 - R(TSC) TSCF) MF_prev - MF   entries: TSCF, TSC, MF_prev, MF
//       long:  MF_prev - MF                     entries: MF_prev, MF
//   "EQN_%s_MF" of every active core fragment, in list order:
//       (1 - R(TSC) TSSCF) MF_prev - MF         entries: TSSCF, TSC, MF_prev, MF
//   "EQN_%s_MF" of every molecule carried individually, by index:
//       MF_prev + (short-chain molecules only) the sum over its pairs (c, s)
//       of R(TCF(len s)) MF_prev(c) MF_prev(s) IsomerDist - MF
//       entries: short-chain molecules only: per pair MF_prev(c), TCF(len s),
//       MF_prev(s), then IsomerDist; then MF_prev, MF.
#include "reactor/groups/fragment.h"

template <class Sink>
void KZEORXR::walk_fragment_zone_start(Sink& out, const double* x, int pt, const IndexMap& m) const {
  const int prev = pt - 1;
  const int* mfPrev = m.var_MF.row(prev);
  const int* mf = m.var_MF.row(pt);
  const int* eqMf = m.eqn_MF.row(pt);
  const int* tcf = m.var_TotalCoreFracof.row(pt);
  const int* eqTcf = m.eqn_TotalCoreFracof.row(pt);
  const int* isomer = m.var_IsomerDist.row(pt);
  const int tscf = m.var_TotalSampledCoreFrac[pt];
  const int tsscf = m.var_TotalSampledSCFrac[pt];
  const int tsc = m.var_TotalSCFrac[pt];
  auto active = [&](int i) { return speciesActive[i] != 0; };

  out.residual(m.eqn_MOLES[pt], [&] { return x[m.var_MOLES[prev]] - x[m.var_MOLES[pt]]; });
  out.entry(m.eqn_MOLES[pt], m.var_MOLES[prev], [] { return 1.0; });
  out.entry(m.eqn_MOLES[pt], m.var_MOLES[pt], [] { return -1.0; });

  // A total of earlier mole fractions: sum - own, entries 1 each, then -1.
  auto total_row = [&](int e, int own, auto&& for_each_member) {
    out.residual(e, [&] {
      double sum = 0.0;
      for_each_member([&](int k) { sum += x[mfPrev[k]]; });
      return sum - x[own];
    });
    for_each_member([&](int k) { out.entry(e, mfPrev[k], [] { return 1.0; }); });
    out.entry(e, own, [] { return -1.0; });
  };
  auto over = [&](const std::vector<int>& list, auto&& member) {
    return [&list, member](auto&& f) {
      for (int k : list)
        if (member(k)) f(k);
    };
  };

  for (int s : armSideChainFragments) {
    if (!active(s) || !fragSideChainUsed[s]) continue;
    const int length = side_chain_length(s);
    total_row(eqTcf[length], tcf[length], [&](auto&& f) { fragment::for_each_carrier(*this, length, f); });
  }
  total_row(m.eqn_TotalSampledCoreFrac[pt], tscf,
            over(armCoreFragments, [&](int c) { return active(c) && fragCoreUsed[c]; }));
  total_row(m.eqn_TotalSampledSCFrac[pt], tsscf,
            over(armSideChainFragments, [&](int s) { return active(s) && fragSideChainShort[s]; }));
  total_row(m.eqn_TotalSCFrac[pt], tsc,
            over(armSideChainFragments, [&](int s) { return active(s) && fragSideChainUsed[s]; }));

  // The shares the fragments keep: a short side chain loses the core
  // fragments' share of the side chains, a core fragment the short side
  // chains' share.
  fragment::KeptShare chainKeeps, coreKeeps;
  if constexpr (Sink::kValues) {
    chainKeeps = fragment::kept_share(x[tscf], x[tsc]);
    coreKeeps = fragment::kept_share(x[tsscf], x[tsc]);
  }
  // share * MF_prev - MF, entries: taken, TSC, MF_prev, MF.
  auto depleted_row = [&](int i, int taken, const fragment::KeptShare& keeps) {
    const int e = eqMf[i];
    out.residual(e, [&] { return keeps.value * x[mfPrev[i]] - x[mf[i]]; });
    out.entry(e, taken, [&] { return keeps.d_taken * x[mfPrev[i]]; });
    out.entry(e, tsc, [&] { return keeps.d_total * x[mfPrev[i]]; });
    out.entry(e, mfPrev[i], [&] { return keeps.value; });
    out.entry(e, mf[i], [] { return -1.0; });
  };
  auto carried_row = [&](int i) {
    const int e = eqMf[i];
    out.residual(e, [&] { return x[mfPrev[i]] - x[mf[i]]; });
    out.entry(e, mfPrev[i], [] { return 1.0; });
    out.entry(e, mf[i], [] { return -1.0; });
  };

  for (int s : armSideChainFragments) {
    if (!fragSideChainUsed[s]) continue;
    if (fragSideChainShort[s])
      depleted_row(s, tscf, chainKeeps);
    else
      carried_row(s);
  }
  for (int c : armCoreFragments)
    if (active(c)) depleted_row(c, tsscf, coreKeeps);

  for (int i = 0; i < molecularCount; ++i) {
    if (!active(i) || !fragIndividual[i]) continue;
    if (fragIndividualShort[i] <= 0) {
      carried_row(i);
      continue;
    }
    const int e = eqMf[i];
    auto share = [&](int c, int s) {
      return fragment::pair_share(x[tcf[side_chain_length(s)]], x[mfPrev[c]], x[mfPrev[s]], x[isomer[i]]);
    };
    out.residual(e, [&] {
      double a = x[mfPrev[i]];
      fragment::for_each_pair(*this, i, fragSideChainShort, [&](int c, int s) { a += share(c, s).value; });
      return a - x[mf[i]];
    });
    double byIsomer = 0.0;
    fragment::for_each_pair(*this, i, fragSideChainShort, [&](int c, int s) {
      fragment::PairShare p;
      if constexpr (Sink::kValues) {
        p = share(c, s);
        byIsomer += p.per_isomer;
      }
      out.entry(e, mfPrev[c], [&] { return p.d_core; });
      out.entry(e, tcf[side_chain_length(s)], [&] { return p.d_carriers; });
      out.entry(e, mfPrev[s], [&] { return p.d_chain; });
    });
    out.entry(e, isomer[i], [&] { return byIsomer; });
    out.entry(e, mfPrev[i], [] { return 1.0; });
    out.entry(e, mf[i], [] { return -1.0; });
  }
}

KZ_INSTANTIATE_WALK(walk_fragment_zone_start, const double*, int, const IndexMap&)
