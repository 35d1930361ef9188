// The outlet equations of the lumping mode, at the last point after its own
// mole balances: the full outlet composition rebuilt core by core from the
// carried species' mole fractions m at the last point.  With p(.) the
// smooth positive clamp (bound 1e-12), w_s = p(m_s) * MW_s a species' mass
// per unit of flow, u = 1/P_c and v = 1/K_c guarded reciprocals
// (signed_pow(., -1)), and S_s the spline share of a thinned member s
// (the cubic spline over carbon number through the knot shares w * u with
// the second derivatives Y, at the member's carbon number):
//   - "EQN_OutLET_Moles":              M * Tot - Mo
//   - per core "EQN_OutLET_LumpCore%d": sum of w over the carried species - P_c
//   - per inner knot k "..._dy2dx2":   the slope continuity of the spline,
//       (X_k+1 - X_k-1)/3 Y_k + (X_k - X_k-1)/6 Y_k-1 + (X_k+1 - X_k)/6 Y_k+1
//       - (w_k+1 - w_k)/(X_k+1 - X_k) u + (w_k - w_k-1)/(X_k - X_k-1) u
//   - per core "EQN_OutLET__Core%d":   sum over the members of w_s u (carried)
//                                      or p(S_s) (thinned) - K_c
//   - per member "EQN_OutLET_Wt_spline_%s": p(m_s) v - W_s (carried),
//                                      p(S_s) v - MW_s W_s u (thinned)
//   - "EQN_OutLET_Total_Wt_Lump":      sum of W over the non-excluded species - Tot
//   - per port species "EQN_OutLET_%s": W_s - Tot * O_s, or O_s when excluded.
// Rows come in this order, cores ascending, members and knots by carbon
// number; the entries of each row:
//   outlet flow: M, Tot, Mo;  core mass: m of the carried species, P_c;
//   knot: Y of the knots k-1, k, k+1, m of the knots k+1, k, k-1, P_c;
//   core total: P_c, m of the carried species, Y of every knot (the fixed
//     end knots included), K_c;
//   carried member: m_s, K_c, W_s;  thinned member: m and Y of the knots
//     below and above, P_c, K_c, W_s;
//   total: W of the non-excluded species in index order, Tot;
//   outlet fraction: W_s, Tot, O_s (or O_s alone).
#include "reactor/groups/lumping.h"
#include "reactor/kzeorxr.h"

namespace lumping_outlet {

// The values one core's rows share, at the current state.
struct CoreValues {
  std::vector<double> mass;       // w, by active position
  std::vector<double> massSlope;  // dw/dm, by active position
  lumping::Slope u;               // 1/P_c
  lumping::Slope v;               // 1/K_c
  // By member (thinned members only).
  std::vector<lumping::SplinePlace> place;
  std::vector<lumping::Slope> share;  // p(S_s) and its slope by S_s
};

}  // namespace lumping_outlet

template <class Sink>
void KZEORXR::walk_lumping_outlet(Sink& out, const double* x, const IndexMap& m) const {
  // The fragment mode has neither the variables nor the maps.
  if (!lumping()) return;
  using lumping::Slope;
  using lumping_outlet::CoreValues;
  const int pt = m.points() - 1;
  const int* mf = m.var_MF.row(pt);
  const int moles = m.var_MOLES[pt];
  const int tot = m.var_OutLET_Total_Wt_Lump;
  auto MW = [&](int s) { return speciesProps[static_cast<std::size_t>(s)][columns.MW]; };
  auto at = [](const std::vector<int>& v, int k) { return v[static_cast<std::size_t>(k)]; };
  auto second = [&](int s) { return m.var_OutLET_Wt_spline_dy2dx2[static_cast<std::size_t>(s)]; };

  // The shared values of every core, once.
  std::vector<CoreValues> cores;
  if constexpr (Sink::kValues) {
    cores.resize(static_cast<std::size_t>(coreCount));
    for (int c = 0; c < coreCount; ++c) {
      const CoreCarbonMap& map = coreCarbonMaps[static_cast<std::size_t>(c)];
      CoreValues& cv = cores[static_cast<std::size_t>(c)];
      const std::size_t n = static_cast<std::size_t>(map.activeCount);
      cv.mass.resize(n);
      cv.massSlope.resize(n);
      for (std::size_t k = 0; k < n; ++k) {
        const int s = map.activeSpecies[k];
        const Slope p = lumping::clamp_positive(x[mf[s]]);
        cv.mass[k] = p.value * MW(s);
        cv.massSlope[k] = p.slope * MW(s);
      }
      cv.u = lumping::reciprocal(x[m.var_OutLET_LumpCore[c]]);
      cv.v = lumping::reciprocal(x[m.var_OutLET__Core[c]]);
      const std::size_t members = static_cast<std::size_t>(map.memberCount);
      cv.place.resize(members);
      cv.share.resize(members);
      for (std::size_t i = 0; i < members; ++i) {
        if (map.memberActivePos[i] >= 0) continue;
        const lumping::SplinePlace p = lumping::spline_place(map, static_cast<int>(i));
        const int lo = p.lo, hi = p.lo + 1;
        const double S = lumping::spline_value(p, cv.mass[static_cast<std::size_t>(lo)] * cv.u.value,
                                               cv.mass[static_cast<std::size_t>(hi)] * cv.u.value,
                                               x[second(at(map.activeSpecies, lo))],
                                               x[second(at(map.activeSpecies, hi))]);
        cv.place[i] = p;
        cv.share[i] = lumping::clamp_positive(S);
      }
    }
  }
  auto values = [&](int c) -> const CoreValues& { return cores[static_cast<std::size_t>(c)]; };

  // The outlet flow.
  {
    const int eqn = m.eqn_OutLET_Moles;
    out.residual(eqn, [&] { return x[moles] * x[tot] - x[m.var_OutLET_Moles]; });
    out.entry(eqn, moles, [&] { return x[tot]; });
    out.entry(eqn, tot, [&] { return x[moles]; });
    out.entry(eqn, m.var_OutLET_Moles, [] { return -1.0; });
  }

  // The core masses.
  for (int c = 0; c < coreCount; ++c) {
    const CoreCarbonMap& map = coreCarbonMaps[static_cast<std::size_t>(c)];
    const int eqn = m.eqn_OutLET_LumpCore[c];
    const int P = m.var_OutLET_LumpCore[c];
    out.residual(eqn, [&] {
      double sum = 0.0;
      for (double w : values(c).mass) sum += w;
      return sum - x[P];
    });
    for (int k = 0; k < map.activeCount; ++k)
      out.entry(eqn, mf[at(map.activeSpecies, k)], [&] { return values(c).massSlope[static_cast<std::size_t>(k)]; });
    out.entry(eqn, P, [] { return -1.0; });
  }

  // The spline's slope continuity at every inner knot.
  for (int c = 0; c < coreCount; ++c) {
    const CoreCarbonMap& map = coreCarbonMaps[static_cast<std::size_t>(c)];
    if (map.firstLumpPos < 0) continue;
    const int P = m.var_OutLET_LumpCore[c];
    for (int k = map.firstLumpPos + 1; k < map.activeCount - 1; ++k) {
      const int sPrev = at(map.activeSpecies, k - 1), s = at(map.activeSpecies, k), sNext = at(map.activeSpecies, k + 1);
      const std::size_t kk = static_cast<std::size_t>(k);
      const double X0 = map.activeCarbon[kk - 1], X1 = map.activeCarbon[kk], X2 = map.activeCarbon[kk + 1];
      const double hL = X1 - X0, hR = X2 - X1;
      const int eqn = m.eqn_OutLET_Wt_spline_dy2dx2[static_cast<std::size_t>(s)];
      auto w = [&](std::size_t q) { return values(c).mass[q]; };
      auto dw = [&](std::size_t q) { return values(c).massSlope[q]; };
      auto u = [&] { return values(c).u; };
      out.residual(eqn, [&] {
        return (X2 - X0) / 3.0 * x[second(s)] + hL / 6.0 * x[second(sPrev)] + hR / 6.0 * x[second(sNext)] -
               (w(kk + 1) - w(kk)) / hR * u().value + (w(kk) - w(kk - 1)) / hL * u().value;
      });
      out.entry(eqn, second(sPrev), [&] { return hL / 6.0; });
      out.entry(eqn, second(s), [&] { return (X2 - X0) / 3.0; });
      out.entry(eqn, second(sNext), [&] { return hR / 6.0; });
      out.entry(eqn, mf[sNext], [&] { return -dw(kk + 1) * u().value / hR; });
      out.entry(eqn, mf[s], [&] { return dw(kk) * u().value * (1.0 / hL + 1.0 / hR); });
      out.entry(eqn, mf[sPrev], [&] { return -dw(kk - 1) * u().value / hL; });
      out.entry(eqn, P, [&] { return ((w(kk) - w(kk - 1)) / hL - (w(kk + 1) - w(kk)) / hR) * u().slope; });
    }
  }

  // The core totals.  The entries by the mole fractions and by the second
  // derivatives gather the contributions of several members.
  for (int c = 0; c < coreCount; ++c) {
    const CoreCarbonMap& map = coreCarbonMaps[static_cast<std::size_t>(c)];
    const int eqn = m.eqn_OutLET__Core[c];
    const int P = m.var_OutLET_LumpCore[c];
    const int f = map.firstLumpPos;
    double total = 0.0, byLump = 0.0;
    std::vector<double> byFraction, bySecond;
    if constexpr (Sink::kValues) {
      const CoreValues& cv = values(c);
      const std::size_t n = static_cast<std::size_t>(map.activeCount);
      byFraction.assign(n, 0.0);
      bySecond.assign(n, 0.0);
      std::vector<double> gather(n, 1.0);  // 1 for the species' own share, then the thinned members' weights
      for (std::size_t i = 0; i < static_cast<std::size_t>(map.memberCount); ++i) {
        const int k = map.memberActivePos[i];
        if (k >= 0) {
          total += cv.mass[static_cast<std::size_t>(k)] * cv.u.value;
          byLump += cv.mass[static_cast<std::size_t>(k)] * cv.u.slope;
          continue;
        }
        const lumping::SplinePlace& p = cv.place[i];
        const std::size_t lo = static_cast<std::size_t>(p.lo);
        const double slope = cv.share[i].slope;
        total += cv.share[i].value;
        byLump += slope * (p.alpha * cv.mass[lo] + p.beta * cv.mass[lo + 1]) * cv.u.slope;
        gather[lo] += slope * p.alpha;
        gather[lo + 1] += slope * p.beta;
        bySecond[lo] += slope * p.curveLo;
        bySecond[lo + 1] += slope * p.curveHi;
      }
      for (std::size_t k = 0; k < n; ++k) byFraction[k] = cv.massSlope[k] * cv.u.value * gather[k];
    }
    out.residual(eqn, [&] { return total - x[m.var_OutLET__Core[c]]; });
    out.entry(eqn, P, [&] { return byLump; });
    for (int k = 0; k < map.activeCount; ++k)
      out.entry(eqn, mf[at(map.activeSpecies, k)], [&] { return byFraction[static_cast<std::size_t>(k)]; });
    if (f >= 0)
      for (int k = f; k < map.activeCount; ++k)
        out.entry(eqn, second(at(map.activeSpecies, k)), [&] { return bySecond[static_cast<std::size_t>(k)]; });
    out.entry(eqn, m.var_OutLET__Core[c], [] { return -1.0; });
  }

  // The members' amounts.
  for (int c = 0; c < coreCount; ++c) {
    const CoreCarbonMap& map = coreCarbonMaps[static_cast<std::size_t>(c)];
    const int P = m.var_OutLET_LumpCore[c];
    const int K = m.var_OutLET__Core[c];
    for (int i = 0; i < map.memberCount; ++i) {
      const std::size_t ii = static_cast<std::size_t>(i);
      const int s = map.memberSpecies[ii];
      const int eqn = m.eqn_OutLET_Wt_spline[static_cast<std::size_t>(s)];
      const int W = m.var_OutLET_Wt_spline[static_cast<std::size_t>(s)];
      if (map.memberActivePos[ii] >= 0) {
        Slope p;
        if constexpr (Sink::kValues) p = lumping::clamp_positive(x[mf[s]]);
        out.residual(eqn, [&] { return p.value * values(c).v.value - x[W]; });
        out.entry(eqn, mf[s], [&] { return p.slope * values(c).v.value; });
        out.entry(eqn, K, [&] { return p.value * values(c).v.slope; });
        out.entry(eqn, W, [] { return -1.0; });
        continue;
      }
      const int lo = map.memberBracket[ii], hi = lo + 1;
      const int sLo = at(map.activeSpecies, lo), sHi = at(map.activeSpecies, hi);
      auto cv = [&]() -> const CoreValues& { return values(c); };
      auto place = [&]() -> const lumping::SplinePlace& { return cv().place[ii]; };
      auto share = [&] { return cv().share[ii]; };
      auto mass = [&](int q) { return cv().mass[static_cast<std::size_t>(q)]; };
      auto slope = [&](int q) { return cv().massSlope[static_cast<std::size_t>(q)]; };
      out.residual(eqn, [&] { return share().value * cv().v.value - MW(s) * x[W] * cv().u.value; });
      out.entry(eqn, mf[sLo],
                [&] { return share().slope * slope(lo) * place().alpha * cv().u.value * cv().v.value; });
      out.entry(eqn, mf[sHi],
                [&] { return share().slope * slope(hi) * place().beta * cv().u.value * cv().v.value; });
      out.entry(eqn, second(sLo), [&] { return place().curveLo * share().slope * cv().v.value; });
      out.entry(eqn, second(sHi), [&] { return place().curveHi * share().slope * cv().v.value; });
      out.entry(eqn, P, [&] {
        return share().slope * (place().alpha * mass(lo) + place().beta * mass(hi)) * cv().u.slope * cv().v.value -
               MW(s) * x[W] * cv().u.slope;
      });
      out.entry(eqn, K, [&] { return share().value * cv().v.slope; });
      out.entry(eqn, W, [&] { return -MW(s) * cv().u.value; });
    }
  }

  // The total amount.
  {
    const int eqn = m.eqn_OutLET_Total_Wt_Lump;
    auto counted = [&](int s) { return speciesExcluded[static_cast<std::size_t>(s)] == 0; };
    out.residual(eqn, [&] {
      double sum = 0.0;
      for (int s = 0; s < molecularCount; ++s)
        if (counted(s)) sum += x[m.var_OutLET_Wt_spline[static_cast<std::size_t>(s)]];
      return sum - x[tot];
    });
    for (int s = 0; s < molecularCount; ++s)
      if (counted(s)) out.entry(eqn, m.var_OutLET_Wt_spline[static_cast<std::size_t>(s)], [] { return 1.0; });
    out.entry(eqn, tot, [] { return -1.0; });
  }

  // The outlet fractions.
  for (int s = 0; s < molecularCount; ++s) {
    const int eqn = run_position(m.eqn_OutLET, s);
    const int O = m.var_OutLET[static_cast<std::size_t>(s)];
    if (speciesExcluded[static_cast<std::size_t>(s)]) {
      out.residual(eqn, [&] { return x[O]; });
      out.entry(eqn, O, [] { return 1.0; });
      continue;
    }
    const int W = m.var_OutLET_Wt_spline[static_cast<std::size_t>(s)];
    out.residual(eqn, [&] { return x[W] - x[tot] * x[O]; });
    out.entry(eqn, W, [] { return 1.0; });
    out.entry(eqn, tot, [&] { return -x[O]; });
    out.entry(eqn, O, [&] { return -x[tot]; });
  }
}

KZ_INSTANTIATE_WALK(walk_lumping_outlet, const double*, const IndexMap&)
