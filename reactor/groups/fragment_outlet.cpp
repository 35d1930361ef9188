// The outlet equations of the fragment mode, at the last point after the
// point's own mole balances: the molecules are rebuilt from the fragments
// by side-chain length, the individually carried species added, and the
// outlet flow and composition stated.  y are the last point's mole
// fractions, F its MOLES, MW the species' molecular weights, R(v)
// signed_pow(v, -1).  Sets: S the side chains in use (list order), K(s) the
// core fragments in use whose core carries side chains of len(s), K1 every
// core fragment in use, I the molecules carried individually, M the
// molecules not excluded, P(m) the pairs (c, s) that make up m.
//    1. "EQN_TotalCoreFracof_%s", s in S: sum_K(s) y_c - T(s)
//         entries: y_c of K(s), T(s)
//    2. "EQN_TotalSCFrac": sum_S y_s - X             entries: y_s of S, X
//    3. "EQN_OutLET_TotalIndSPC_Moles": (sum_I y_m) F - It
//         entries: y_m of I, F, It
//    4. "EQN_TotalCoreMWof_%s", s in S: (sum_K(s) y_c MW_c) R(T(s)) - W(s)
//         entries: y_c of K(s), T(s), W(s)
//    5. "EQN_OutLET_TotalCore_MW": (sum_K1 MW_c y_c) R(X) - Cm
//         entries: y_c of K1, X, Cm
//    6. "EQN_OutLET_TotalSC_MW": (sum_S MW_s y_s) R(X) - Sm
//         entries: y_s of S, X, Sm
//    7. "EQN_OutLET_TotalSampled_MW": (sum_S (W(s) + MW_s) y_s) R(X) - Pm
//         entries: y_s and W(s) of every s of S, X, Pm
//    8. "EQN_TotalMolesof_%s", s in S: (Cm + Sm) F y_s R(Pm) - N(s)
//         entries: Cm, Sm, F, y_s, Pm, N(s)
//    9. "EQN_OutLET_Sampled_Moles_%s", m in M:
//         sum_P(m) R(T(s)) y_c N(s) D_m - Q_m
//         entries: per pair y_c, T(s), N(s); then D_m (IsomerDist), Q_m
//   10. "EQN_OutLET_TotalSampled_Moles": sum_M Q_m - Qt   entries: Q_m of M, Qt
//   11. "EQN_OutLET_Moles": It + Qt - Fo                  entries: Qt, It, Fo
//   12. "EQN_OutLET_%s", every molecular species m by index:
//         excluded: -z_m                                  entry: z_m
//         otherwise: Q_m (+ y_m F for m in I) - Fo z_m
//         entries: Q_m; for m in I: F, y_m; then Fo, z_m
#include "reactor/groups/fragment.h"

template <class Sink>
void KZEORXR::walk_fragment_outlet(Sink& out, const double* x, const IndexMap& m) const {
  using fragment::flag;
  const int pt = m.points() - 1;
  const int* y = m.var_MF.row(pt);
  const int* tcf = m.var_TotalCoreFracof.row(pt);
  const int* eqTcf = m.eqn_TotalCoreFracof.row(pt);
  const int* isomer = m.var_IsomerDist.row(pt);
  const int F = m.var_MOLES[pt];
  const int X = m.var_TotalSCFrac[pt];
  const int It = m.var_OutLET_TotalIndSPC_Moles;
  const int Cm = m.var_OutLET_TotalCore_MW;
  const int Sm = m.var_OutLET_TotalSC_MW;
  const int Pm = m.var_OutLET_TotalSampled_MW;
  const int Qt = m.var_OutLET_TotalSampled_Moles;
  const int Fo = m.var_OutLET_Moles;
  const int* W = m.var_TotalCoreMWof.data();
  const int* N = m.var_TotalMolesof.data();
  const int* Q = m.var_OutLET_Sampled_Moles.data();
  const int* z = m.var_OutLET.data();

  auto inS = [&](int s) { return speciesActive[s] != 0 && fragSideChainUsed[s] != 0; };
  auto inI = [&](int k) { return speciesActive[k] != 0 && fragIndividual[k] != 0; };
  auto mw = [&](int i) { return fragment::props(*this, i)[columns.MW]; };
  auto len = [&](int s) { return side_chain_length(s); };
  auto for_each_S = [&](auto&& f) {
    for (int s : armSideChainFragments)
      if (inS(s)) f(s);
  };
  auto for_each_K1 = [&](auto&& f) {
    for (int c : armCoreFragments)
      if (fragCoreUsed[c]) f(c);
  };

  // 1. The core fragments able to carry each side chain.
  for_each_S([&](int s) {
    const int L = len(s), e = eqTcf[L];
    out.residual(e, [&] {
      double sum = 0.0;
      fragment::for_each_carrier(*this, L, [&](int c) { sum += x[y[c]]; });
      return sum - x[tcf[L]];
    });
    fragment::for_each_carrier(*this, L, [&](int c) { out.entry(e, y[c], [] { return 1.0; }); });
    out.entry(e, tcf[L], [] { return -1.0; });
  });

  // 2. The side chains.
  {
    const int e = m.eqn_TotalSCFrac[pt];
    out.residual(e, [&] {
      double sum = 0.0;
      for_each_S([&](int s) { sum += x[y[s]]; });
      return sum - x[X];
    });
    for_each_S([&](int s) { out.entry(e, y[s], [] { return 1.0; }); });
    out.entry(e, X, [] { return -1.0; });
  }

  // 3. The flow of the individually carried species.
  {
    const int e = m.eqn_OutLET_TotalIndSPC_Moles;
    double sum = 0.0;
    if constexpr (Sink::kValues)
      for (int k = 0; k < molecularCount; ++k)
        if (inI(k)) sum += x[y[k]];
    out.residual(e, [&] { return sum * x[F] - x[It]; });
    for (int k = 0; k < molecularCount; ++k)
      if (inI(k)) out.entry(e, y[k], [&] { return x[F]; });
    out.entry(e, F, [&] { return sum; });
    out.entry(e, It, [] { return -1.0; });
  }

  // 4. The mean core weight of each side-chain length.
  for_each_S([&](int s) {
    const int L = len(s), e = m.eqn_TotalCoreMWof[L];
    fragment::Quotient q;
    if constexpr (Sink::kValues) {
      double sum = 0.0;
      fragment::for_each_carrier(*this, L, [&](int c) { sum += x[y[c]] * mw(c); });
      q = fragment::quotient(sum, x[tcf[L]]);
    }
    out.residual(e, [&] { return q.value - x[W[L]]; });
    fragment::for_each_carrier(*this, L, [&](int c) { out.entry(e, y[c], [&] { return q.d_sum * mw(c); }); });
    out.entry(e, tcf[L], [&] { return q.d_total; });
    out.entry(e, W[L], [] { return -1.0; });
  });

  // 5. and 6. The core fragments' and the side chains' mass per mole of
  // side chains.
  auto mass_row = [&](int e, int own, auto&& for_each_member) {
    fragment::Quotient q;
    if constexpr (Sink::kValues) {
      double sum = 0.0;
      for_each_member([&](int i) { sum += mw(i) * x[y[i]]; });
      q = fragment::quotient(sum, x[X]);
    }
    out.residual(e, [&] { return q.value - x[own]; });
    for_each_member([&](int i) { out.entry(e, y[i], [&] { return mw(i) * q.d_sum; }); });
    out.entry(e, X, [&] { return q.d_total; });
    out.entry(e, own, [] { return -1.0; });
  };
  mass_row(m.eqn_OutLET_TotalCore_MW, Cm, for_each_K1);
  mass_row(m.eqn_OutLET_TotalSC_MW, Sm, for_each_S);

  // 7. The rebuilt molecules' mean weight.
  {
    const int e = m.eqn_OutLET_TotalSampled_MW;
    fragment::Quotient q;
    if constexpr (Sink::kValues) {
      double sum = 0.0;
      for_each_S([&](int s) { sum += (x[W[len(s)]] + mw(s)) * x[y[s]]; });
      q = fragment::quotient(sum, x[X]);
    }
    out.residual(e, [&] { return q.value - x[Pm]; });
    for_each_S([&](int s) {
      out.entry(e, y[s], [&] { return (x[W[len(s)]] + mw(s)) * q.d_sum; });
      out.entry(e, W[len(s)], [&] { return q.d_sum * x[y[s]]; });
    });
    out.entry(e, X, [&] { return q.d_total; });
    out.entry(e, Pm, [] { return -1.0; });
  }

  // 8. The flow of rebuilt molecules of each side-chain length.
  for_each_S([&](int s) {
    const int L = len(s), e = m.eqn_TotalMolesof[L];
    fragment::RebuiltMoles n;
    if constexpr (Sink::kValues) n = fragment::rebuilt_moles(x[Cm], x[Sm], x[F], x[y[s]], x[Pm]);
    out.residual(e, [&] { return n.value - x[N[L]]; });
    out.entry(e, Cm, [&] { return n.d_core_mw; });
    out.entry(e, Sm, [&] { return n.d_chain_mw; });
    out.entry(e, F, [&] { return n.d_flow; });
    out.entry(e, y[s], [&] { return n.d_fraction; });
    out.entry(e, Pm, [&] { return n.d_sampled_mw; });
    out.entry(e, N[L], [] { return -1.0; });
  });

  // 9. Each molecule's share of the rebuilt flow: every pair hands over the
  // core fragment's part of its side chain's flow.
  for (int k = 0; k < molecularCount; ++k) {
    if (speciesExcluded[k]) continue;
    const int e = m.eqn_OutLET_Sampled_Moles[k];
    auto share = [&](int c, int s) {
      const int L = len(s);
      return fragment::pair_share(x[tcf[L]], x[y[c]], x[N[L]], x[isomer[k]]);
    };
    out.residual(e, [&] {
      double sum = 0.0;
      fragment::for_each_pair(*this, k, fragSideChainUsed, [&](int c, int s) { sum += share(c, s).value; });
      return sum - x[Q[k]];
    });
    double byIsomer = 0.0;
    fragment::for_each_pair(*this, k, fragSideChainUsed, [&](int c, int s) {
      fragment::PairShare p;
      if constexpr (Sink::kValues) {
        p = share(c, s);
        byIsomer += p.per_isomer;
      }
      out.entry(e, y[c], [&] { return p.d_core; });
      out.entry(e, tcf[len(s)], [&] { return p.d_carriers; });
      out.entry(e, N[len(s)], [&] { return p.d_chain; });
    });
    out.entry(e, isomer[k], [&] { return byIsomer; });
    out.entry(e, Q[k], [] { return -1.0; });
  }

  // 10. The rebuilt flow.
  {
    const int e = m.eqn_OutLET_TotalSampled_Moles;
    out.residual(e, [&] {
      double sum = 0.0;
      for (int k = 0; k < molecularCount; ++k)
        if (!speciesExcluded[k]) sum += x[Q[k]];
      return sum - x[Qt];
    });
    for (int k = 0; k < molecularCount; ++k)
      if (!speciesExcluded[k]) out.entry(e, Q[k], [] { return 1.0; });
    out.entry(e, Qt, [] { return -1.0; });
  }

  // 11. The outlet flow.
  {
    const int e = m.eqn_OutLET_Moles;
    out.residual(e, [&] { return x[It] + x[Qt] - x[Fo]; });
    out.entry(e, Qt, [] { return 1.0; });
    out.entry(e, It, [] { return 1.0; });
    out.entry(e, Fo, [] { return -1.0; });
  }

  // 12. The outlet composition: a species' outlet flow is its rebuilt flow
  // plus, when carried individually, its own; an excluded species has none.
  for (int k = 0; k < molecularCount; ++k) {
    const int e = run_position(m.eqn_OutLET, k);
    if (flag(speciesExcluded, k)) {
      out.residual(e, [&] { return -x[z[k]]; });
      out.entry(e, z[k], [] { return -1.0; });
      continue;
    }
    const bool own = inI(k);
    out.residual(e, [&] {
      double flow = x[Q[k]];
      if (own) flow += x[y[k]] * x[F];
      return flow - x[Fo] * x[z[k]];
    });
    out.entry(e, Q[k], [] { return 1.0; });
    if (own) {
      out.entry(e, F, [&] { return x[y[k]]; });
      out.entry(e, y[k], [&] { return x[F]; });
    }
    out.entry(e, Fo, [&] { return -x[z[k]]; });
    out.entry(e, z[k], [&] { return -x[Fo]; });
  }
}

KZ_INSTANTIATE_WALK(walk_fragment_outlet, const double*, const IndexMap&)
