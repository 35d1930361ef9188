// The fragment mode's point steps of the march, the explicit solutions of
// the mole-balance group's equations at these points.
//
// Inlet point: MOLES, T and P are the inlet's.  A molecule carried
// individually takes its inlet fraction.  The molecules carried as
// fragments give their inlet fractions, summed by core, to the bare-core
// fragment of their core when that fragment reaches a limit, and, summed
// by side-chain length, to the long side-chain fragment of that length;
// each such sum starts at 1e-12.  Every other fragment in use starts at 0.
//
// Zone start K: MOLES, T and P of point K - 1, and from the fractions of
// point K - 1 four aggregates of point K:
//   TotalCoreFracof(L)   the core fragments in use whose core carries side
//                        chains of length L or longer,
//   TotalSampledCoreFrac all core fragments in use,
//   TotalSampledSCFrac   the short side-chain fragments,
//   TotalSCFrac          all side-chain fragments in use.
// Then the short side chains recombine with the cores: each short
// side-chain fragment keeps (1 - TotalSampledCoreFrac / TotalSCFrac) of its
// fraction, each core fragment in use (1 - TotalSampledSCFrac /
// TotalSCFrac), long side chains pass unchanged, and each individually
// carried short-chain molecule gains, for every pair of a core fragment of
// its core and a short side-chain fragment completing its carbon number,
// x_core * x_chain * IsomerDist / TotalCoreFracof(length of the chain).
// Every quotient goes through the guarded reciprocal signed_pow(v, -1); the
// sets and formulas are those of the mole-balance group (groups/fragment.h).
#include "reactor/groups/fragment.h"

// Mirrors walk_fragment_inlet: every active species J by the first rule
// that applies.
void KZEORXR::init_fragment_inlet(double* x, const IndexMap& m) const {
  const int pt = 0;
  x[m.var_MOLES[pt]] = x[m.var_INLET_Moles];
  x[m.var_Temp[pt]] = x[m.var_INLET_Temp];
  x[m.var_Pres[pt]] = x[m.var_INLET_Pres];

  const int* mf = m.var_MF.row(pt);
  const int* inlet = m.var_INLET.data();
  for (int j : activeSpecies) {
    if (fragIndividual[j]) {
      x[mf[j]] = x[inlet[j]];
      continue;
    }
    const bool core = fragCoreUsed[j] != 0;
    if (!core && !fragSideChainUsed[j]) continue;
    const bool fed = core ? fragCoreMark[j] != 0 : fragSideChainLong[j] != 0;
    x[mf[j]] = fed ? fragment::inlet_feed(*this, j, [&](int k) { return x[inlet[k]]; }) : 0.0;
  }
}

// Mirrors walk_fragment_zone_start: the aggregates from point pt - 1, then
// the side chains, the core fragments and the molecules carried
// individually.
void KZEORXR::init_fragment_zone_start(double* x, int pt, const IndexMap& m) const {
  x[m.var_MOLES[pt]] = x[m.var_MOLES[pt - 1]];
  x[m.var_Temp[pt]] = x[m.var_Temp[pt - 1]];
  x[m.var_Pres[pt]] = x[m.var_Pres[pt - 1]];

  const int* before = m.var_MF.row(pt - 1);
  const int* now = m.var_MF.row(pt);
  const int* tcf = m.var_TotalCoreFracof.row(pt);
  const int* isomer = m.var_IsomerDist.row(pt);
  auto prev = [&](int s) { return x[before[s]]; };
  auto active = [&](int s) { return speciesActive[static_cast<std::size_t>(s)] != 0; };

  for (int s : armSideChainFragments) {
    if (!active(s) || !fragSideChainUsed[s]) continue;
    const int length = side_chain_length(s);
    double sum = 0.0;
    fragment::for_each_carrier(*this, length, [&](int c) { sum += prev(c); });
    x[tcf[length]] = sum;
  }
  double sampledCore = 0.0, sampledShort = 0.0, allChains = 0.0;
  for (int c : armCoreFragments)
    if (active(c) && fragCoreUsed[c]) sampledCore += prev(c);
  for (int s : armSideChainFragments)
    if (active(s) && fragSideChainShort[s]) sampledShort += prev(s);
  for (int s : armSideChainFragments)
    if (active(s) && fragSideChainUsed[s]) allChains += prev(s);
  const int tscf = m.var_TotalSampledCoreFrac[static_cast<std::size_t>(pt)];
  const int tsscf = m.var_TotalSampledSCFrac[static_cast<std::size_t>(pt)];
  const int tsc = m.var_TotalSCFrac[static_cast<std::size_t>(pt)];
  x[tscf] = sampledCore;
  x[tsscf] = sampledShort;
  x[tsc] = allChains;

  const double chainKeeps = fragment::kept_share(x[tscf], x[tsc]).value;
  const double coreKeeps = fragment::kept_share(x[tsscf], x[tsc]).value;
  for (int s : armSideChainFragments) {
    if (!fragSideChainUsed[s]) continue;
    x[now[s]] = fragSideChainShort[s] ? chainKeeps * prev(s) : prev(s);
  }
  for (int c : armCoreFragments)
    if (active(c)) x[now[c]] = coreKeeps * prev(c);
  for (int i = 0; i < molecularCount; ++i) {
    if (!active(i) || !fragIndividual[i]) continue;
    double a = prev(i);
    if (fragIndividualShort[i] > 0)
      fragment::for_each_pair(*this, i, fragSideChainShort, [&](int c, int s) {
        a += fragment::pair_share(x[tcf[side_chain_length(s)]], prev(c), prev(s), x[isomer[i]]).value;
      });
    x[now[i]] = a;
  }
}
