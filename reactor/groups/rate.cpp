// The rate group: at every point one equation per active reaction k, in the
// order of the active reactions ("EQN_rate__<reaction>_[z,j]", the point's
// run from its first rate equation):
//
//     AP * D * rho * (1 - eps) * c  -  rate = 0,
//
// AP the product of the reaction's activities (global, family, own), D the
// driving force of the rate law (rate_law.h), rho "PARTICLE_DENSITY", eps
// "VOID_FRACTION" and c the "CAT_MOL_<site>" of the family's site slot.
//
// Entries of each equation, in order: the rate-law input list (forward rate
// constant, site term, adsorption constants, forward custom factor,
// reactant pressures, and for a reversible reaction the backward custom
// factor, product pressures and equilibrium constant), each occurrence its
// own entry; then each activity in the record's order; "PARTICLE_DENSITY";
// "VOID_FRACTION"; "CAT_MOL_<site>"; the rate itself (-1).
#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "model/numerics.h"
#include "reactor/groups/rate_law.h"
#include "reactor/kzeorxr.h"

// ---- The rate law ---------------------------------------------------------

namespace ratelaw {

namespace {

// The product of v[0 .. n-1] except `skip` (-1: none), from 1.
double plain_product(const double* v, int n, int skip) {
  double p = 1.0;
  for (int l = 0; l < n; ++l)
    if (l != skip) p *= v[l];
  return p;
}

// The terms both the value and the derivatives are built from.
struct Terms {
  double k, S, Cf, Cb, Keq;
  const double* K;   // adsorption constants
  double E;          // S^sigma
  double PK;         // product of the adsorption constants
  double F;          // product of the reactant powers
  double B;          // product of the product powers (reversible only)
  double Q;          // 1 / K_eq through signed_pow (reversible only)
};

Terms terms_of(const RateLawShape& s, const double* in, const RateLawPowers& p) {
  Terms t{};
  t.k = in[0];
  t.S = in[s.site()];
  t.K = in + s.adsorption(0);
  t.Cf = in[s.forward_factor()];
  t.E = p.site;
  t.PK = plain_product(t.K, s.kads, -1);
  t.F = plain_product(p.reactant, s.reactants, -1);
  if (s.reversible) {
    t.Cb = in[s.backward_factor()];
    t.Keq = in[s.equilibrium()];
    t.B = plain_product(p.product, s.products, -1);
    t.Q = p.inverseKeq;
  }
  return t;
}

double value_of(const RateLawShape& s, const Terms& t) {
  const double forward = t.Cf * t.k * t.E * t.PK * t.F;
  if (!s.reversible) return forward;
  return forward - t.Cb * t.E * t.B * t.k * t.Q * t.PK;
}

}  // namespace

void form_powers(const RateLawShape& s, const double* in, bool slopes, RateLawPowers& p) {
  auto power = [slopes](double base, double order, double* value, double* slope) {
    signed_pow(base, order, value, slopes ? slope : nullptr, nullptr);
  };
  power(in[s.site()], s.sitePower, &p.site, &p.siteSlope);
  for (int i = 0; i < s.reactants; ++i)
    power(in[s.reactant(i)], s.reactantOrders[i], &p.reactant[i], &p.reactantSlope[i]);
  if (!s.reversible) return;
  for (int i = 0; i < s.products; ++i) power(in[s.product(i)], s.productOrders[i], &p.product[i], &p.productSlope[i]);
  power(in[s.equilibrium()], -1.0, &p.inverseKeq, &p.inverseKeqSlope);
}

RateLawShape rate_law_shape(const ReactionRecord& r) {
  RateLawShape s;
  s.reactants = r.reactantCount;
  s.kads = r.kadsParamCount;
  s.products = r.productCount;
  s.reversible = r.reversible == 1;
  s.sitePower = r.sitePower;
  s.reactantOrders = r.reactantCoefs.get();
  s.productOrders = r.productCoefs.get();
  return s;
}

DrivingTerms driving_terms(const RateLawShape& s, const double* in, const RateLawPowers& p) {
  // value_of(terms_of(...)) without the derivatives' terms: the same
  // products in the same order.
  const double PK = plain_product(in + s.adsorption(0), s.kads, -1);
  const double F = plain_product(p.reactant, s.reactants, -1);
  DrivingTerms t;
  t.forward = in[s.forward_factor()] * in[0] * p.site * PK * F;
  if (!s.reversible) return t;
  const double B = plain_product(p.product, s.products, -1);
  t.backward = in[s.backward_factor()] * p.site * B * in[0] * p.inverseKeq * PK;
  return t;
}

double rate_driving_force(const RateLawShape& s, const double* in, const RateLawPowers& p) {
  const DrivingTerms t = driving_terms(s, in, p);
  return s.reversible ? t.forward - t.backward : t.forward;
}

double rate_driving_force(const RateLawShape& s, const double* in) {
  RateLawPowers p;
  form_powers(s, in, false, p);
  return rate_driving_force(s, in, p);
}

double jac_rate_driving_force(const RateLawShape& s, const double* in, const RateLawPowers& p, double* d) {
  const Terms t = terms_of(s, in, p);
  const double H = s.reversible ? t.Cf * t.F - t.Cb * t.B * t.Q : t.Cf * t.F;
  d[0] = H * t.E * t.PK;
  d[s.site()] = H * t.k * t.PK * p.siteSlope;
  // By K_j: the other constants' product, never PK / K_j, so that a
  // constant of 0 keeps its derivative.
  for (int j = 0; j < s.kads; ++j) d[s.adsorption(j)] = H * t.k * t.E * plain_product(t.K, s.kads, j);
  d[s.forward_factor()] = t.F * t.k * t.E * t.PK;
  for (int i = 0; i < s.reactants; ++i)
    d[s.reactant(i)] = t.Cf * t.k * t.E * t.PK * p.reactantSlope[i] * plain_product(p.reactant, s.reactants, i);
  if (s.reversible) {
    d[s.backward_factor()] = -t.B * t.Q * t.k * t.E * t.PK;
    for (int i = 0; i < s.products; ++i)
      d[s.product(i)] = -t.Cb * t.Q * t.k * t.E * t.PK * p.productSlope[i] * plain_product(p.product, s.products, i);
    d[s.equilibrium()] = -t.Cb * t.E * t.B * t.k * t.PK * p.inverseKeqSlope;
  }
  return value_of(s, t);
}

double jac_rate_driving_force(const RateLawShape& s, const double* in, double* d) {
  RateLawPowers p;
  form_powers(s, in, true, p);
  return jac_rate_driving_force(s, in, p, d);
}

void pat_rate_driving_force(const ReactionRecord& r, int pt, int ordinal, const IndexMap& m, int* out) {
  const RateLawShape s = rate_law_shape(r);
  const int* param = m.var_param.row(pt);
  const int* P = m.var_P.row(pt);
  out[0] = m.var_kfwd.row(pt)[ordinal];
  out[s.site()] = param[r.siteType];
  for (int j = 0; j < s.kads; ++j) out[s.adsorption(j)] = param[r.kadsParams[j]];
  out[s.forward_factor()] = param[r.fwdCustParam];
  for (int i = 0; i < s.reactants; ++i) out[s.reactant(i)] = P[r.reactants[i]];
  if (!s.reversible) return;
  out[s.backward_factor()] = param[r.bwdCustParam];
  for (int i = 0; i < s.products; ++i) out[s.product(i)] = P[r.products[i]];
  out[s.equilibrium()] = m.var_keq.row(pt)[ordinal];
}

RateInputTable build_rate_input_table(const std::vector<const ReactionRecord*>& reactions, PowerMemo& memo) {
  RateInputTable t;
  // One memo entry per (row, column, order): the order compared bit for bit.
  std::map<std::tuple<int, int, std::uint64_t>, int> entries;
  auto entry = [&](int row, int column, double order) {
    const auto key = std::make_tuple(row, column, value_bits(order));
    const auto found = entries.find(key);
    if (found != entries.end()) return found->second;
    const int e = memo.add(order);
    entries.emplace(key, e);
    return e;
  };
  for (std::size_t k = 0; k < reactions.size(); ++k) {
    const ReactionRecord& r = *reactions[k];
    RateInputTable::Reaction out;
    out.shape = rate_law_shape(r);
    out.first = static_cast<int>(t.row.size());
    const RateLawShape& s = out.shape;
    const int L = s.length();
    t.row.resize(t.row.size() + static_cast<std::size_t>(L));
    t.column.resize(t.row.size());
    t.power.resize(t.row.size(), -1);
    unsigned char* row = t.row.data() + out.first;
    int* column = t.column.data() + out.first;
    int* power = t.power.data() + out.first;
    auto set = [&](int n, RateInputTable::Row from, int at) {
      row[n] = from;
      column[n] = at;
    };
    const int ordinal = static_cast<int>(k);
    set(0, RateInputTable::kKfwd, ordinal);
    set(s.site(), RateInputTable::kParam, r.siteType);
    power[s.site()] = entry(RateInputTable::kParam, r.siteType, s.sitePower);
    for (int j = 0; j < s.kads; ++j) set(s.adsorption(j), RateInputTable::kParam, r.kadsParams[j]);
    set(s.forward_factor(), RateInputTable::kParam, r.fwdCustParam);
    for (int i = 0; i < s.reactants; ++i) {
      set(s.reactant(i), RateInputTable::kPressure, r.reactants[i]);
      power[s.reactant(i)] = entry(RateInputTable::kPressure, r.reactants[i], s.reactantOrders[i]);
    }
    if (s.reversible) {
      set(s.backward_factor(), RateInputTable::kParam, r.bwdCustParam);
      for (int i = 0; i < s.products; ++i) {
        set(s.product(i), RateInputTable::kPressure, r.products[i]);
        power[s.product(i)] = entry(RateInputTable::kPressure, r.products[i], s.productOrders[i]);
      }
      set(s.equilibrium(), RateInputTable::kKeq, ordinal);
      power[s.equilibrium()] = entry(RateInputTable::kKeq, ordinal, -1.0);
    }
    t.reactions.push_back(out);
  }
  return t;
}

}  // namespace ratelaw

// ---- The group ----------------------------------------------------------------

namespace rate {

// The product of a reaction's activities in record order, leaving out
// activity `skip` (-1: none).
double activity_product(const ReactionRecord& r, const double* x, const IndexMap& m, int skip) {
  double p = 1.0;
  for (int j = 0; j < r.activityRefCount; ++j)
    if (j != skip) p *= x[m.var_activity[static_cast<std::size_t>(r.activityRefs[j])]];
  return p;
}

}  // namespace rate

template <class Sink>
void KZEORXR::walk_rate(Sink& out, const double* x, int pt, const IndexMap& m) const {
  const int* rate = m.var_rate.row(pt);
  const int rho = m.var_PARTICLE_DENSITY;
  const int eps = m.var_VOID_FRACTION;
  const ratelaw::RateInputTable::Rows rows = ratelaw::RateInputTable::rows_at(m, pt);
  int pos[ratelaw::kMaxRateLawInputs];
  double in[ratelaw::kMaxRateLawInputs];
  double d[ratelaw::kMaxRateLawInputs];
  ratelaw::RateLawPowers powers;

  for (int k = 0; k < activeReactionCount; ++k) {
    const ReactionRecord& r = *activeReactions[static_cast<std::size_t>(k)];
    const int eq = run_position(m.eqn_rate[pt], k);
    const int cat = m.var_CAT_MOL[static_cast<std::size_t>(familySiteSlot[static_cast<std::size_t>(r.familyCode)])];
    const ratelaw::RateLawShape& shape = remembered.rateInputs.reactions[static_cast<std::size_t>(k)].shape;
    const int L = shape.length();
    remembered.rateInputs.positions(k, rows, pos);

    double D = 0.0, AP = 0.0, bed = 0.0, c = 0.0;
    if constexpr (Sink::kValues) {
      for (int n = 0; n < L; ++n) in[n] = x[pos[n]];
      remembered.rateInputs.powers(k, in, Sink::kJacobian, remembered.ratePowers, powers);
      if constexpr (Sink::kJacobian) {
        std::fill(d, d + L, 0.0);
        D = ratelaw::jac_rate_driving_force(shape, in, powers, d);
      } else {
        D = ratelaw::rate_driving_force(shape, in, powers);
      }
      AP = rate::activity_product(r, x, m, -1);
      bed = x[rho] * (1.0 - x[eps]);
      c = x[cat];
    }
    out.residual(eq, [&] { return AP * D * x[rho] * (1.0 - x[eps]) * c - x[rate[k]]; });
    for (int n = 0; n < L; ++n) out.entry(eq, pos[n], [&] { return AP * d[n] * bed * c; });
    for (int j = 0; j < r.activityRefCount; ++j)
      out.entry(eq, m.var_activity[static_cast<std::size_t>(r.activityRefs[j])],
                [&] { return rate::activity_product(r, x, m, j) * D * bed * c; });
    out.entry(eq, rho, [&] { return AP * D * (1.0 - x[eps]) * c; });
    out.entry(eq, eps, [&] { return -(AP * D * x[rho] * c); });
    out.entry(eq, cat, [&] { return AP * D * bed; });
    out.entry(eq, rate[k], [] { return -1.0; });
  }
}

KZ_INSTANTIATE_WALK(walk_rate, const double*, int, const IndexMap&)

// Each rate at its model value, from the rate law's inputs at the point.
void KZEORXR::init_rate(double* x, int pt, const IndexMap& m) const {
  const int* rate = m.var_rate.row(pt);
  const double rho = x[m.var_PARTICLE_DENSITY];
  const double eps = x[m.var_VOID_FRACTION];
  const ratelaw::RateInputTable::Rows rows = ratelaw::RateInputTable::rows_at(m, pt);
  double in[ratelaw::kMaxRateLawInputs];
  ratelaw::RateLawPowers powers;
  for (int k = 0; k < activeReactionCount; ++k) {
    const ReactionRecord& r = *activeReactions[static_cast<std::size_t>(k)];
    const ratelaw::RateLawShape& shape = remembered.rateInputs.reactions[static_cast<std::size_t>(k)].shape;
    remembered.rateInputs.gather(k, rows, x, in);
    remembered.rateInputs.powers(k, in, false, remembered.ratePowers, powers);
    const double D = ratelaw::rate_driving_force(shape, in, powers);
    const double c = x[m.var_CAT_MOL[static_cast<std::size_t>(familySiteSlot[static_cast<std::size_t>(r.familyCode)])]];
    x[rate[k]] = rate::activity_product(r, x, m, -1) * D * rho * (1.0 - eps) * c;
  }
}

// ---- The rates at the march's point ------------------------------------------

namespace {

// rate_driving_force at a point whose input positions are resolved (at, in
// the order of the list) and whose powers a PowerMemo holds (entries e,
// brought to the point): the inputs that enter as they are (k, the
// adsorption constants, the custom factors) read from x; the same products
// in the same order.
inline double held_driving_force(const ratelaw::RateLawShape& s, const double* x, const int* at, const int* e,
                                 const ratelaw::PowerMemo& memo) {
  const double k = x[at[0]];
  const double E = memo.held(e[s.site()]);
  double PK = 1.0;
  for (int j = 0; j < s.kads; ++j) PK *= x[at[s.adsorption(j)]];
  double F = 1.0;
  for (int i = 0; i < s.reactants; ++i) F *= memo.held(e[s.reactant(i)]);
  const double forward = x[at[s.forward_factor()]] * k * E * PK * F;
  if (!s.reversible) return forward;
  double B = 1.0;
  for (int i = 0; i < s.products; ++i) B *= memo.held(e[s.product(i)]);
  return forward - x[at[s.backward_factor()]] * E * B * k * memo.held(e[s.equilibrium()]) * PK;
}

// The shapes of the reaction table's laws, whose counts the march's rates
// take as constants: one adsorption constant and one reactant, or two and
// two, each irreversible or with one product.
constexpr ratelaw::RateLawShape kCommonShapes[] = {
    {1, 1, 0, false}, {1, 1, 1, true}, {2, 2, 0, false}, {2, 2, 1, true}};
constexpr int kCommonShapeCount = sizeof kCommonShapes / sizeof kCommonShapes[0];

// The rates of reactions first .. last - 1 of the march's order, whose laws
// have the common shape `Common`, or (-1) each its own.
template <int Common>
void march_rate_group(const KZEORXR& b, const int* first, const int* last, double* x, double rho, double eps) {
  const MarchWork& w = b.marchWork;
  const ratelaw::RateInputTable& table = b.remembered.rateInputs;
  for (const int* o = first; o != last; ++o) {
    const std::size_t r = static_cast<std::size_t>(*o);
    const ratelaw::RateInputTable::Reaction& reaction = table.reactions[r];
    double D;
    if constexpr (Common >= 0) {
      constexpr ratelaw::RateLawShape shape = kCommonShapes[Common];
      D = held_driving_force(shape, x, w.rateInputs.input.data() + reaction.first, table.power.data() + reaction.first,
                             b.remembered.ratePowers);
    } else {
      D = held_driving_force(reaction.shape, x, w.rateInputs.input.data() + reaction.first,
                             table.power.data() + reaction.first, b.remembered.ratePowers);
    }
    x[w.rate[r]] = w.activityProducts[r] * D * rho * (1.0 - eps) * x[w.catalyst[r]];
  }
}

// Each group of the march's order in turn.
template <int... Common>
void march_rate_groups(const KZEORXR& b, double* x, std::integer_sequence<int, Common...>) {
  const MarchWork& w = b.marchWork;
  const int* order = w.rateOrder.data();
  const int* end = w.rateGroupEnd.data();
  const double rho = x[b.localIndexMap.var_PARTICLE_DENSITY];
  const double eps = x[b.localIndexMap.var_VOID_FRACTION];
  (march_rate_group<Common>(b, order + (Common == 0 ? 0 : end[Common - 1]), order + end[Common], x, rho, eps), ...);
  march_rate_group<-1>(b, order + end[kCommonShapeCount - 1], order + end[kCommonShapeCount], x, rho, eps);
}

}  // namespace

// The same rates at the march's one point, read through the positions
// resolved there (marchWork): every power is brought to the point once,
// before the reactions read it, each reaction's activity product is the
// one formed for the global values the scratch vector holds, and the
// reactions go in groups of one shape (each rate is its own: the order
// changes no value).
void KZEORXR::march_rates(double* x) const {
  remembered.ratePowers.update(marchWork.rateInputs.entryBase.data(), x);
  march_rate_groups(*this, x, std::make_integer_sequence<int, kCommonShapeCount>{});
}

void KZEORXR::resolve_march_rates() {
  MarchWork& w = marchWork;
  const IndexMap& l = localIndexMap;
  const int pt = 0;
  w.rateInputs = remembered.rateInputs.at_point(l, pt, remembered.ratePowers.size());
  w.rate.clear();
  w.catalyst.clear();
  for (int k = 0; k < activeReactionCount; ++k) {
    const ReactionRecord& r = *activeReactions[static_cast<std::size_t>(k)];
    w.rate.push_back(l.var_rate.row(pt)[k]);
    w.catalyst.push_back(
        l.var_CAT_MOL[static_cast<std::size_t>(familySiteSlot[static_cast<std::size_t>(r.familyCode)])]);
  }
  w.activityProducts.assign(static_cast<std::size_t>(activeReactionCount), 0.0);
  // Each reaction's group: the common shape its law counts as, else the
  // last group; the groups in turn, each in ordinal order.
  std::vector<int> group(static_cast<std::size_t>(activeReactionCount), kCommonShapeCount);
  for (int k = 0; k < activeReactionCount; ++k)
    for (int c = 0; c < kCommonShapeCount; ++c)
      if (remembered.rateInputs.reactions[static_cast<std::size_t>(k)].shape.counts_as(kCommonShapes[c]))
        group[static_cast<std::size_t>(k)] = c;
  w.rateOrder.clear();
  w.rateGroupEnd.clear();
  for (int g = 0; g <= kCommonShapeCount; ++g) {
    for (int k = 0; k < activeReactionCount; ++k)
      if (group[static_cast<std::size_t>(k)] == g) w.rateOrder.push_back(k);
    w.rateGroupEnd.push_back(static_cast<int>(w.rateOrder.size()));
  }
}

void KZEORXR::march_activity_products(const double* x) {
  for (int k = 0; k < activeReactionCount; ++k)
    marchWork.activityProducts[static_cast<std::size_t>(k)] =
        rate::activity_product(*activeReactions[static_cast<std::size_t>(k)], x, localIndexMap, -1);
}
