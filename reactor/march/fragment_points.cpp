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
// Every quotient is a product with the guarded reciprocal signed_pow(v, -1).
#include "model/numerics.h"
#include "reactor/kzeorxr.h"

namespace fragment_points {

double guarded_inverse(double v) {
  double value = 0.0, dx = 0.0, dp = 0.0;
  signed_pow(v, -1.0, &value, &dx, &dp);
  return value;
}

}  // namespace fragment_points

void KZEORXR::init_fragment_inlet(double* x, const IndexMap& m) const {
  const int pt = 0;
  x[m.var_MOLES[pt]] = x[m.var_INLET_Moles];
  x[m.var_Temp[pt]] = x[m.var_INLET_Temp];
  x[m.var_Pres[pt]] = x[m.var_INLET_Pres];

  auto prop = [&](int s, int column) { return speciesProps[static_cast<std::size_t>(s)][column]; };
  auto flag = [](const std::vector<int>& f, int s) { return f[static_cast<std::size_t>(s)] != 0; };
  // A molecule that the network carries as fragments.
  auto as_fragments = [&](int j) { return !flag(fragIndividual, j) && !flag(speciesExcluded, j); };
  const int* mf = m.var_MF.row(pt);
  for (int s = 0; s < speciesCount; ++s) {
    if (!flag(speciesActive, s)) continue;
    double value = 0.0;
    if (flag(fragIndividual, s)) {
      value = x[m.var_INLET[static_cast<std::size_t>(s)]];
    } else if (flag(fragCoreUsed, s)) {
      if (flag(fragCoreMark, s)) {
        const int core = whole(prop(s, columns.Core));
        value = 1e-12;
        for (int j = 0; j < molecularCount; ++j)
          if (as_fragments(j) && whole(prop(j, columns.Core)) == core)
            value += x[m.var_INLET[static_cast<std::size_t>(j)]];
      }
    } else if (flag(fragSideChainUsed, s)) {
      if (flag(fragSideChainLong, s)) {
        const int length = side_chain_length(s);
        value = 1e-12;
        for (int j = 0; j < molecularCount; ++j)
          if (as_fragments(j) && side_chain_length(j) == length) value += x[m.var_INLET[static_cast<std::size_t>(j)]];
      }
    } else {
      continue;
    }
    x[mf[s]] = value;
  }
}

void KZEORXR::init_fragment_zone_start(double* x, int pt, const IndexMap& m) const {
  x[m.var_MOLES[pt]] = x[m.var_MOLES[pt - 1]];
  x[m.var_Temp[pt]] = x[m.var_Temp[pt - 1]];
  x[m.var_Pres[pt]] = x[m.var_Pres[pt - 1]];

  auto prop = [&](int s, int column) { return speciesProps[static_cast<std::size_t>(s)][column]; };
  auto flag = [](const std::vector<int>& f, int s) { return f[static_cast<std::size_t>(s)] != 0; };
  const int* before = m.var_MF.row(pt - 1);
  const int* now = m.var_MF.row(pt);
  const int* coreFrac = m.var_TotalCoreFracof.row(pt);
  auto prev = [&](int s) { return x[before[s]]; };

  // The aggregates, from point pt - 1.
  for (int t : armSideChainFragments) {
    if (!flag(speciesActive, t) || !flag(fragSideChainUsed, t)) continue;
    const int length = side_chain_length(t);
    double sum = 0.0;
    for (int c : armCoreFragments)
      if (flag(fragCoreUsed, c) &&
          coreMaxSideChainLength[static_cast<std::size_t>(whole(prop(c, columns.Core)))] >= length)
        sum += prev(c);
    x[coreFrac[length]] = sum;
  }
  double sampledCore = 0.0;
  for (int c : armCoreFragments)
    if (flag(speciesActive, c) && flag(fragCoreUsed, c)) sampledCore += prev(c);
  double sampledShort = 0.0, allChains = 0.0;
  for (int t : armSideChainFragments) {
    if (!flag(speciesActive, t)) continue;
    if (flag(fragSideChainShort, t)) sampledShort += prev(t);
  }
  for (int t : armSideChainFragments)
    if (flag(speciesActive, t) && flag(fragSideChainUsed, t)) allChains += prev(t);
  x[m.var_TotalSampledCoreFrac[static_cast<std::size_t>(pt)]] = sampledCore;
  x[m.var_TotalSampledSCFrac[static_cast<std::size_t>(pt)]] = sampledShort;
  x[m.var_TotalSCFrac[static_cast<std::size_t>(pt)]] = allChains;
  const double perChain = fragment_points::guarded_inverse(allChains);

  // Side chains, cores, then the molecules carried individually.
  for (int t : armSideChainFragments) {
    if (!flag(fragSideChainUsed, t)) continue;
    x[now[t]] = flag(fragSideChainShort, t) ? (1.0 - perChain * sampledCore) * prev(t) : prev(t);
  }
  for (int c : armCoreFragments)
    if (flag(speciesActive, c) && flag(fragCoreUsed, c)) x[now[c]] = (1.0 - perChain * sampledShort) * prev(c);
  const int* isomer = m.var_IsomerDist.row(pt);
  for (int v = 0; v < molecularCount; ++v) {
    if (!flag(speciesActive, v) || !flag(fragIndividual, v)) continue;
    double a = prev(v);
    if (flag(fragIndividualShort, v)) {
      const double core = prop(v, columns.Core);
      const double carbon = prop(v, columns.CarbonNum);
      for (int c : armCoreFragments) {
        if (prop(c, columns.Core) != core || !flag(fragCoreUsed, c)) continue;
        for (int t : armSideChainFragments) {
          if (prop(t, columns.CarbonNum) + prop(c, columns.CarbonNum) != carbon || !flag(fragSideChainShort, t))
            continue;
          a = a +
              fragment_points::guarded_inverse(x[coreFrac[side_chain_length(t)]]) * prev(c) * prev(t) * x[isomer[v]];
        }
      }
    }
    x[now[v]] = a;
  }
}
