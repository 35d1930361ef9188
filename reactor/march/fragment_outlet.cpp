// The fragment mode's outlet step at the last point K: the fragments are
// recombined into molecules.  With x the point's mole fractions, F its
// MOLES, S the side-chain fragments in use, U the core fragments in use,
// Cap(L) the members of U whose core carries side chains of length L or
// longer, and inv(v) = signed_pow(v, -1):
//   TCF(L)  = sum over Cap(L) of x_c                  "TotalCoreFracof" at K
//   TSC     = sum over S of x_s                       "TotalSCFrac" at K
//   IND     = (sum of x_p over the molecules carried individually) * F
//   TCMW(L) = (sum over Cap(L) of x_c MW_c) inv(TCF(L))
//   CMW     = (sum over U of MW_c x_c) inv(TSC)
//   SMW     = (sum over S of MW_s x_s) inv(TSC)
//   PMW     = (sum over S of (TCMW(L_s) + MW_s) x_s) inv(TSC)
//   TM(L_s) = (SMW + CMW) F x_s inv(PMW)
//   SM_p    = sum over the pairs (c in U of p's core, s in S with
//             C_s + C_c = C_p) of inv(TCF(L_s)) x_c TM(L_s) IsomerDist_p
//   TSM     = sum of SM_p;  OutLET_Moles = IND + TSM
//   OutLET_p = (SM_p + x_p F for a molecule carried individually)
//              inv(OutLET_Moles), 0 for an excluded one.
// These are the explicit solutions of the fragment mode's outlet equations.
#include "model/numerics.h"
#include "reactor/kzeorxr.h"

namespace fragment_outlet {

double guarded_inverse(double v) {
  double value = 0.0, dx = 0.0, dp = 0.0;
  signed_pow(v, -1.0, &value, &dx, &dp);
  return value;
}

}  // namespace fragment_outlet

void KZEORXR::init_fragment_outlet(double* x, int pt, const IndexMap& m) const {
  using fragment_outlet::guarded_inverse;
  auto prop = [&](int s, int column) { return speciesProps[static_cast<std::size_t>(s)][column]; };
  auto flag = [](const std::vector<int>& f, int s) { return f[static_cast<std::size_t>(s)] != 0; };
  const int* mf = m.var_MF.row(pt);
  auto frac = [&](int s) { return x[mf[s]]; };
  const double F = x[m.var_MOLES[pt]];
  const int* coreFracPos = m.var_TotalCoreFracof.row(pt);
  auto carries = [&](int c, int length) {
    return coreMaxSideChainLength[static_cast<std::size_t>(whole(prop(c, columns.Core)))] >= length;
  };

  // 1, 2: TCF(L) and TSC.
  for (int s : armSideChainFragments) {
    if (!flag(fragSideChainUsed, s)) continue;
    const int length = side_chain_length(s);
    double sum = 0.0;
    for (int c : armCoreFragments)
      if (flag(fragCoreUsed, c) && carries(c, length)) sum += frac(c);
    x[coreFracPos[length]] = sum;
  }
  double tsc = 0.0;
  for (int s : armSideChainFragments)
    if (flag(fragSideChainUsed, s)) tsc += frac(s);
  x[m.var_TotalSCFrac[static_cast<std::size_t>(pt)]] = tsc;

  // 3: the molecules carried individually.
  double individual = 0.0;
  for (int p = 0; p < molecularCount; ++p)
    if (flag(fragIndividual, p)) individual += frac(p);
  x[m.var_OutLET_TotalIndSPC_Moles] = individual * F;

  // 4 to 7: mean molecular weights.
  for (int s : armSideChainFragments) {
    if (!flag(fragSideChainUsed, s)) continue;
    const int length = side_chain_length(s);
    double sum = 0.0;
    for (int c : armCoreFragments)
      if (flag(fragCoreUsed, c) && carries(c, length)) sum += frac(c) * prop(c, columns.MW);
    x[m.var_TotalCoreMWof[static_cast<std::size_t>(length)]] = sum * guarded_inverse(x[coreFracPos[length]]);
  }
  const double perChain = guarded_inverse(tsc);
  double coreMass = 0.0;
  for (int c : armCoreFragments)
    if (flag(fragCoreUsed, c)) coreMass += prop(c, columns.MW) * frac(c);
  const double cmw = coreMass * perChain;
  double chainMass = 0.0, pairMass = 0.0;
  for (int s : armSideChainFragments) {
    if (!flag(fragSideChainUsed, s)) continue;
    chainMass += prop(s, columns.MW) * frac(s);
    pairMass +=
        (x[m.var_TotalCoreMWof[static_cast<std::size_t>(side_chain_length(s))]] + prop(s, columns.MW)) * frac(s);
  }
  const double smw = chainMass * perChain;
  const double pmw = pairMass * perChain;
  x[m.var_OutLET_TotalCore_MW] = cmw;
  x[m.var_OutLET_TotalSC_MW] = smw;
  x[m.var_OutLET_TotalSampled_MW] = pmw;

  // 8: recombined flow per side-chain length.
  const double perPair = guarded_inverse(pmw);
  for (int s : armSideChainFragments)
    if (flag(fragSideChainUsed, s))
      x[m.var_TotalMolesof[static_cast<std::size_t>(side_chain_length(s))]] = (smw + cmw) * F * frac(s) * perPair;

  // 9, 10: recombined flow per molecule.
  double tsm = 0.0;
  for (int p = 0; p < molecularCount; ++p) {
    if (flag(speciesExcluded, p)) continue;
    double sm = 0.0;
    if (armCoreFragmentCount >= 1) {
      const double core = prop(p, columns.Core);
      const double carbon = prop(p, columns.CarbonNum);
      const double isomer = x[m.var_IsomerDist.row(pt)[p]];
      for (int c : armCoreFragments) {
        if (!flag(fragCoreUsed, c) || prop(c, columns.Core) != core) continue;
        for (int s : armSideChainFragments) {
          if (!flag(fragSideChainUsed, s) || prop(s, columns.CarbonNum) + prop(c, columns.CarbonNum) != carbon)
            continue;
          const int length = side_chain_length(s);
          sm += guarded_inverse(x[coreFracPos[length]]) * frac(c) *
                x[m.var_TotalMolesof[static_cast<std::size_t>(length)]] * isomer;
        }
      }
    }
    x[m.var_OutLET_Sampled_Moles[static_cast<std::size_t>(p)]] = sm;
    tsm += sm;
  }
  x[m.var_OutLET_TotalSampled_Moles] = tsm;

  // 11, 12: the outlet stream.
  const double outMoles = x[m.var_OutLET_TotalIndSPC_Moles] + tsm;
  x[m.var_OutLET_Moles] = outMoles;
  const double perOutlet = guarded_inverse(outMoles);
  for (int p = 0; p < molecularCount; ++p) {
    double value = 0.0;
    if (!flag(speciesExcluded, p)) {
      double n = x[m.var_OutLET_Sampled_Moles[static_cast<std::size_t>(p)]];
      if (flag(fragIndividual, p)) n = n + frac(p) * F;
      value = n * perOutlet;
    }
    x[m.var_OutLET[static_cast<std::size_t>(p)]] = value;
  }
}
