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
// These are the explicit solutions of the fragment mode's outlet equations,
// in the order of walk_fragment_outlet and through its sets and formulas
// (groups/fragment.h).
#include "reactor/groups/fragment.h"

void KZEORXR::init_fragment_outlet(double* x, int pt, const IndexMap& m) const {
  const int* y = m.var_MF.row(pt);
  const int* tcf = m.var_TotalCoreFracof.row(pt);
  const int* isomer = m.var_IsomerDist.row(pt);
  const int F = m.var_MOLES[pt];
  const int X = m.var_TotalSCFrac[static_cast<std::size_t>(pt)];
  const int Cm = m.var_OutLET_TotalCore_MW;
  const int Sm = m.var_OutLET_TotalSC_MW;
  const int Pm = m.var_OutLET_TotalSampled_MW;
  const int* W = m.var_TotalCoreMWof.data();
  const int* N = m.var_TotalMolesof.data();
  const int* Q = m.var_OutLET_Sampled_Moles.data();

  auto mw = [&](int i) { return fragment::props(*this, i)[columns.MW]; };
  auto len = [&](int s) { return side_chain_length(s); };
  auto individual = [&](int k) { return speciesActive[k] != 0 && fragIndividual[k] != 0; };
  auto for_each_S = [&](auto&& f) {
    for (int s : armSideChainFragments)
      if (speciesActive[s] != 0 && fragSideChainUsed[s] != 0) f(s);
  };
  auto for_each_K1 = [&](auto&& f) {
    for (int c : armCoreFragments)
      if (fragCoreUsed[c]) f(c);
  };

  // 1, 2: TCF(L) and TSC.
  for_each_S([&](int s) {
    double sum = 0.0;
    fragment::for_each_carrier(*this, len(s), [&](int c) { sum += x[y[c]]; });
    x[tcf[len(s)]] = sum;
  });
  double tsc = 0.0;
  for_each_S([&](int s) { tsc += x[y[s]]; });
  x[X] = tsc;

  // 3: the molecules carried individually.
  double carried = 0.0;
  for (int k = 0; k < molecularCount; ++k)
    if (individual(k)) carried += x[y[k]];
  x[m.var_OutLET_TotalIndSPC_Moles] = carried * x[F];

  // 4 to 7: mean molecular weights.
  for_each_S([&](int s) {
    double sum = 0.0;
    fragment::for_each_carrier(*this, len(s), [&](int c) { sum += x[y[c]] * mw(c); });
    x[W[len(s)]] = fragment::quotient(sum, x[tcf[len(s)]]).value;
  });
  double coreMass = 0.0, chainMass = 0.0;
  for_each_K1([&](int c) { coreMass += mw(c) * x[y[c]]; });
  for_each_S([&](int s) { chainMass += mw(s) * x[y[s]]; });
  x[Cm] = fragment::quotient(coreMass, x[X]).value;
  x[Sm] = fragment::quotient(chainMass, x[X]).value;
  double pairMass = 0.0;
  for_each_S([&](int s) { pairMass += (x[W[len(s)]] + mw(s)) * x[y[s]]; });
  x[Pm] = fragment::quotient(pairMass, x[X]).value;

  // 8: recombined flow per side-chain length.
  for_each_S([&](int s) { x[N[len(s)]] = fragment::rebuilt_moles(x[Cm], x[Sm], x[F], x[y[s]], x[Pm]).value; });

  // 9, 10: recombined flow per molecule.
  double tsm = 0.0;
  for (int k = 0; k < molecularCount; ++k) {
    if (speciesExcluded[k]) continue;
    double sm = 0.0;
    fragment::for_each_pair(*this, k, fragSideChainUsed, [&](int c, int s) {
      sm += fragment::pair_share(x[tcf[len(s)]], x[y[c]], x[N[len(s)]], x[isomer[k]]).value;
    });
    x[Q[k]] = sm;
    tsm += sm;
  }
  x[m.var_OutLET_TotalSampled_Moles] = tsm;

  // 11, 12: the outlet stream.
  const double outMoles = x[m.var_OutLET_TotalIndSPC_Moles] + tsm;
  x[m.var_OutLET_Moles] = outMoles;
  const double perOutlet = guarded::per_total(outMoles);
  for (int k = 0; k < molecularCount; ++k) {
    double value = 0.0;
    if (!speciesExcluded[k]) {
      double n = x[Q[k]];
      if (individual(k)) n += x[y[k]] * x[F];
      value = n * perOutlet;
    }
    x[m.var_OutLET[static_cast<std::size_t>(k)]] = value;
  }
}
