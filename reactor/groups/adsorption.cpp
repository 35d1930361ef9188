// The adsorption group: at every point, the Langmuir-Hinshelwood quantities
// the rate law reads, as per-point parameter variables with one equation
// each ("EQN_uddv_<parameter>_[z,j]"):
//   - the adsorption constant K of each carried species on each site type
//     where it takes part in an active reaction:
//         K - exp(E / R / T + C) = 0,
//     E the heat of adsorption (kcal/mol) and C the log of its
//     pre-exponential factor: per gas (H2, H2S, NH3) from NDGV parameters of
//     their own, for every other species C per site and E additive per
//     aromatic ring (and, on the metal and acid sites, per naphthenic ring);
//   - the site term S of each site type, the vacant-site factor:
//         (S * custom factor) * D - 1 = 0,
//     D = 1 + sqrt(K_H2 P_H2) + sum over the other species of K_j P_j on the
//     metal, desulfurisation and denitrogenation sites (hydrogen adsorbs
//     dissociatively), D = P_H2 + sum over the species from 1 on of K_j P_j
//     on the acid site;
//   - "WPCT700P" and the four custom factors, pinned at 1;
//   - the forward hydrogen factor of each family, P_H2 raised to the
//     family's hydrogen order, and the backward factor equal to it.
// Partial pressures in atm, temperatures in K, R in kcal/(mol K).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "catalogue/positions.h"
#include "model/numerics.h"
#include "reactor/groups/value_bits.h"
#include "reactor/kzeorxr.h"

using catpos::param_cust_factor;
using catpos::param_kads;

// Helpers of the walk live in a named namespace: the walk's lambdas capture
// them, and the walk is a member of the block.
namespace adsorption {

// E and C of species j's adsorption constant on a site, with the NDGV
// positions they come from (-1 where a term is absent).
struct AdsorptionTerms {
  int heat[2] = {-1, -1};        // gas heat, or aromatic and naphthenic ring heats
  double rings[2] = {1.0, 1.0};  // multiplier of each heat (ring counts; 1 for a gas)
  int constant = -1;
};

AdsorptionTerms adsorption_terms(int site, int j, const double* row, const SpeciesColumns& col) {
  AdsorptionTerms t;
  if (j < 3) {
    t.heat[0] = catpos::ndgv_gas_heat(site, j);
    t.constant = catpos::ndgv_gas_const(site, j);
    return t;
  }
  t.constant = catpos::ndgv(site, catpos::kNdgvConst);
  const double arom = row[col.AromRingNum];
  const double naph = row[col.NaphRingNum];
  if (arom > 0.0) {
    t.heat[0] = catpos::ndgv(site, catpos::kNdgvAromRing);
    t.rings[0] = arom;
  }
  if (catpos::site_has_naphthenic_heat(site) && naph > 0.0) {
    t.heat[1] = catpos::ndgv(site, catpos::kNdgvNaphRing);
    t.rings[1] = naph;
  }
  return t;
}

// The heat E of a species' constant from the NDGV values: the sum of its
// heat terms, each times its multiplier.
template <class N>
double adsorption_heat(const AdsorptionTerms& t, N&& ndgv) {
  double E = 0.0;
  for (int h = 0; h < 2; ++h)
    if (t.heat[h] >= 0) E += t.rings[h] * ndgv(t.heat[h]);
  return E;
}

// exp((E / R) / T + C), evaluated in this order.
double adsorption_constant(double E, double C, double T) { return std::exp(E / kGasConstantKcal / T + C); }

// The balance D of a site from the partial pressures (x at pp) and the
// adsorption constants K(p, j) of the species j the site counts (the p-th
// of them): 1 plus K P of each, hydrogen's as the root of K P; the acid
// site's starts from hydrogen's partial pressure instead, and does not
// count hydrogen again.
template <class Constant>
double site_balance_of(const std::vector<int>& counting, bool acid, const double* x, const int* pp, Constant&& K) {
  const double p0 = x[pp[0]];
  double D = acid ? p0 : 1.0;
  for (std::size_t p = 0; p < counting.size(); ++p) {
    const int j = counting[p];
    if (acid && j == 0) continue;
    if (j == 0) {
      double root = 0.0;
      signed_pow(p0 * K(p, j), 0.5, &root, nullptr, nullptr);
      D += root;
    } else {
      D += x[pp[j]] * K(p, j);
    }
  }
  return D;
}

}  // namespace adsorption

using adsorption::adsorption_heat;
using adsorption::adsorption_terms;
using adsorption::AdsorptionTerms;

// The inputs of the adsorption constants other than the temperature: the
// species of each site, every NDGV value and the ring counts of the
// species from 3 on; a change forms every heat and constant anew.
void KZEORXR::check_adsorption_inputs(const double* x, const IndexMap& m) const {
  RememberedValues::AdsorptionTable& table = remembered.adsorption;
  bool moved = false;
  if (table.sites != siteSpecies) {
    table.sites = siteSpecies;
    table.ringSpecies.clear();
    for (const std::vector<int>& counting : siteSpecies)
      for (int j : counting)
        if (j >= 3) table.ringSpecies.push_back(j);
    std::sort(table.ringSpecies.begin(), table.ringSpecies.end());
    table.ringSpecies.erase(std::unique(table.ringSpecies.begin(), table.ringSpecies.end()), table.ringSpecies.end());
    table.rings.assign(2 * table.ringSpecies.size(), 0);
    moved = true;
  }
  if (table.ndgv.size() != static_cast<std::size_t>(ndgvCount)) {
    table.ndgv.assign(static_cast<std::size_t>(ndgvCount), 0);
    moved = true;
  }
  auto differs = [&moved](std::uint64_t& kept, double value) {
    const std::uint64_t bits = value_bits(value);
    if (kept != bits) {
      kept = bits;
      moved = true;
    }
  };
  for (int n = 0; n < ndgvCount; ++n) differs(table.ndgv[static_cast<std::size_t>(n)], x[m.var_NDGV[n]]);
  std::uint64_t* kept = table.rings.data();
  for (int j : table.ringSpecies) {
    const double* row = speciesProps[static_cast<std::size_t>(j)].get();
    differs(*kept++, row[columns.AromRingNum]);
    differs(*kept++, row[columns.NaphRingNum]);
  }
  if (!moved) return;

  auto N = [&](int n) { return x[m.var_NDGV[n]]; };
  table.heat.clear();
  table.constant.clear();
  for (int s = 0; s < siteCount; ++s) {
    for (int j : siteSpecies[s]) {
      const AdsorptionTerms t = adsorption_terms(s, j, speciesProps[j].get(), columns);
      table.heat.push_back(adsorption_heat(t, N));
      table.constant.push_back(N(t.constant));
    }
  }
  table.constants.forget();
  ++table.remade;
}

// The adsorption constants at the point's temperature, one for each species
// on each site where it counts, in the order of the walks: their other
// inputs checked (unless the caller did), then T picks one of the two
// temperatures kept, or the constants are formed at T.
const double* KZEORXR::adsorption_constants_at(const double* x, int pt, const IndexMap& m, bool checked) const {
  if (!checked) check_adsorption_inputs(x, m);
  RememberedValues::AdsorptionTable& table = remembered.adsorption;
  return table.constants.at(x[m.var_Temp[pt]], [&](double T, std::vector<double>& K) {
    K.resize(table.heat.size());
    for (std::size_t p = 0; p < K.size(); ++p)
      K[p] = adsorption::adsorption_constant(table.heat[p], table.constant[p], T);
  });
}

template <class Sink>
void KZEORXR::walk_adsorption(Sink& out, const double* x, int pt, const IndexMap& m) const {
  const int* vp = m.var_param.row(pt);
  const int* ep = m.eqn_uddv.row(pt);
  const int* pp = m.var_P.row(pt);
  const int tv = m.var_Temp[pt];
  const int p0 = pp[0];
  auto V = [&](int k) { return x[vp[k]]; };
  auto N = [&](int n) { return x[m.var_NDGV[n]]; };
  constexpr double R = kGasConstantKcal;
  const double* K = nullptr;  // the constants, one per species counting on a site, in walk order
  if constexpr (Sink::kValues) K = adsorption_constants_at(x, pt, m);
  std::size_t pair = 0;

  for (int s = 0; s < siteCount; ++s) {
    const std::vector<int>& counting = siteSpecies[s];
    const bool acid = s == 1;

    // The adsorption constants: a gas's heat, then its constant; any other
    // species' constant, then its ring heats; then T and K.
    for (int j : counting) {
      const int a = param_kads(s, j);
      const int eq = ep[a];
      const AdsorptionTerms t = adsorption_terms(s, j, speciesProps[j].get(), columns);
      double E = 0.0, X = 0.0, T = 0.0;
      if constexpr (Sink::kValues) {
        T = x[tv];
        E = adsorption_heat(t, N);
        X = K[pair];
      }
      ++pair;
      out.residual(eq, [&] { return V(a) - X; });
      if (j < 3) {
        out.entry(eq, m.var_NDGV[t.heat[0]], [&] { return -X / R / T; });
        out.entry(eq, m.var_NDGV[t.constant], [&] { return -X; });
      } else {
        out.entry(eq, m.var_NDGV[t.constant], [&] { return -X; });
        for (int h = 0; h < 2; ++h)
          if (t.heat[h] >= 0) out.entry(eq, m.var_NDGV[t.heat[h]], [&] { return -t.rings[h] * X / R / T; });
      }
      out.entry(eq, tv, [&] { return E * X / R / (T * T); });
      out.entry(eq, vp[a], [] { return 1.0; });
    }

    // The site balance: (S * custom factor) * D - 1.
    const int c = param_cust_factor(s);
    const int eq = ep[s];
    double D = 0.0, g = 0.0;
    if constexpr (Sink::kValues) {
      D = acid ? x[p0] : 1.0;
      for (int j : counting) {
        if (acid && j == 0) continue;
        if (j == 0) {
          double value = 0.0, slopeU = 0.0, slopeE = 0.0;
          signed_pow(x[p0] * V(param_kads(s, 0)), 0.5, &value, &slopeU, &slopeE);
          D += value;
          g = slopeU;
        } else {
          D += x[pp[j]] * V(param_kads(s, j));
        }
      }
    }
    out.residual(eq, [&] { return V(s) * V(c) * D - 1.0; });
    out.entry(eq, vp[s], [&] { return D * V(c); });
    out.entry(eq, vp[c], [&] { return D * V(s); });
    if (acid) out.entry(eq, p0, [&] { return V(c) * V(s); });
    for (int j : counting) {
      if (acid && j == 0) continue;
      const int a = param_kads(s, j);
      if (j == 0) {
        out.entry(eq, p0, [&] { return V(c) * V(s) * V(a) * g; });
        out.entry(eq, vp[a], [&] { return V(c) * V(s) * x[p0] * g; });
      } else {
        out.entry(eq, pp[j], [&] { return V(c) * V(s) * V(a); });
        out.entry(eq, vp[a], [&] { return V(c) * V(s) * x[pp[j]]; });
      }
    }
  }

  // "WPCT700P", pinned at 1.
  out.residual(ep[catpos::kParamWpct700p], [&] { return V(catpos::kParamWpct700p) - 1.0; });
  out.entry(ep[catpos::kParamWpct700p], vp[catpos::kParamWpct700p], [] { return 1.0; });

  // The hydrogen factors of each family.
  for (int f = 0; f < familyCount; ++f) {
    const int fwd = catpos::param_fwd_cust(f), bwd = catpos::param_bwd_cust(f);
    const int order = m.var_NDGV[catpos::ndgv_h_order(f)];
    double value = 0.0, slopeP = 0.0, slopeOrder = 0.0;
    if constexpr (Sink::kValues) signed_pow(x[p0], x[order], &value, &slopeP, &slopeOrder);
    out.residual(ep[fwd], [&] { return V(fwd) - value; });
    out.entry(ep[fwd], vp[fwd], [] { return 1.0; });
    out.entry(ep[fwd], p0, [&] { return -slopeP; });
    out.entry(ep[fwd], order, [&] { return -slopeOrder; });
    out.residual(ep[bwd], [&] { return V(bwd) - V(fwd); });
    out.entry(ep[bwd], vp[bwd], [] { return 1.0; });
    out.entry(ep[bwd], vp[fwd], [] { return -1.0; });
  }

  // The custom factors, pinned at 1.
  for (int s = 0; s < siteCount; ++s) {
    const int c = param_cust_factor(s);
    out.residual(ep[c], [&] { return V(c) - 1.0; });
    out.entry(ep[c], vp[c], [] { return 1.0; });
  }
}

KZ_INSTANTIATE_WALK(walk_adsorption, const double*, int, const IndexMap&)

// The equations solved for their variables, in one pass: the pinned
// factors first, then per site the adsorption constants and the site term
// 1 / (custom factor * D) with D as the site balance forms it, then the
// hydrogen factors, P_H2 to the family's order by the signed power the
// equations use.  These solve every equation of the group also where P_H2
// is 0 or negative (a trial state of the march), and a second call changes
// nothing.
void KZEORXR::init_adsorption(double* x, int pt, const IndexMap& m, bool checked, bool constantsInPlace) const {
  const int* vp = m.var_param.row(pt);
  const int* pp = m.var_P.row(pt);
  const double p0 = x[pp[0]];
  auto N = [&](int n) { return x[m.var_NDGV[n]]; };

  x[vp[catpos::kParamWpct700p]] = 1.0;
  for (int s = 0; s < siteCount; ++s) x[vp[param_cust_factor(s)]] = 1.0;
  const double* K = adsorption_constants_at(x, pt, m, checked);
  for (int s = 0; s < siteCount; ++s) {
    const std::vector<int>& counting = siteSpecies[s];
    const bool acid = s == 1;
    const std::size_t n = counting.size();
    if (!constantsInPlace)
      for (std::size_t p = 0; p < n; ++p) x[vp[param_kads(s, counting[p])]] = K[p];
    const double D = adsorption::site_balance_of(counting, acid, x, pp, [K](std::size_t p, int) { return K[p]; });
    K += n;
    x[vp[s]] = 1.0 / x[vp[param_cust_factor(s)]] / D;
  }
  for (int f = 0; f < familyCount; ++f) {
    double factor = 0.0;
    signed_pow(p0, N(catpos::ndgv_h_order(f)), &factor, nullptr, nullptr);
    x[vp[catpos::param_fwd_cust(f)]] = factor;
    x[vp[catpos::param_bwd_cust(f)]] = factor;
  }
}

// The site balance as init_adsorption forms it, from the adsorption
// constants it set at the point.
double KZEORXR::site_balance(const double* x, int pt, const IndexMap& m, int s) const {
  const int* vp = m.var_param.row(pt);
  return adsorption::site_balance_of(siteSpecies[static_cast<std::size_t>(s)], s == 1, x, m.var_P.row(pt),
                                     [&](std::size_t, int j) { return x[vp[param_kads(s, j)]]; });
}

int KZEORXR::prune_adsorption_params() {
  for (int s = 0; s < siteCount; ++s)
    for (int j = 0; j < speciesCount; ++j)
      if (!speciesActive[j] || siteSpeciesFlags[s][j] <= 0) paramActive[param_kads(s, j)] = 0;
  return static_cast<int>(count_adsorption(0, indexMap));
}
