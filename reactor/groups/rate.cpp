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

#include "model/numerics.h"
#include "reactor/groups/rate_law.h"
#include "reactor/kzeorxr.h"

// ---- The rate law ---------------------------------------------------------

namespace ratelaw {

namespace {

// signed_pow's value, and its derivative by the base.
double power(double x, double p) {
  double value = 0.0;
  signed_pow(x, p, &value, nullptr, nullptr);
  return value;
}
double power_slope(double x, double p) {
  double value = 0.0, slope = 0.0;
  signed_pow(x, p, &value, &slope, nullptr);
  return slope;
}

// The product of base[l]^order[l] over l = 0 .. n-1.
double power_product(const double* base, const double* order, int n) {
  double p = 1.0;
  for (int l = 0; l < n; ++l) p *= power(base[l], order[l]);
  return p;
}

// The product of v[0 .. n-1] except `skip` (-1: none).
double plain_product(const double* v, int n, int skip) {
  double p = 1.0;
  for (int l = 0; l < n; ++l)
    if (l != skip) p *= v[l];
  return p;
}

// base[l]^order[l] and its slope by the base, for l = 0 .. n-1, each from
// one signed_pow call.
struct Powers {
  double value[kMaxRateLawInputs];
  double slope[kMaxRateLawInputs];
};

void powers_of(const double* base, const double* order, int n, Powers& p) {
  for (int l = 0; l < n; ++l) signed_pow(base[l], order[l], &p.value[l], &p.slope[l], nullptr);
}

// The terms both the value and the derivatives are built from.
struct Terms {
  double k, S, Cf, Cb, Keq;
  const double* K;   // adsorption constants
  const double* Pr;  // reactant pressures
  const double* Pp;  // product pressures (reversible only)
  double E;          // S^sigma
  double PK;         // product of the adsorption constants
  double F;          // product of the reactant powers
  double B;          // product of the product powers (reversible only)
  double Q;          // 1 / K_eq through signed_pow (reversible only)
};

Terms terms_of(const RateLawShape& s, const double* in) {
  Terms t{};
  t.k = in[0];
  t.S = in[s.site()];
  t.K = in + s.adsorption(0);
  t.Cf = in[s.forward_factor()];
  t.Pr = in + s.reactant(0);
  t.E = power(t.S, s.sitePower);
  t.PK = plain_product(t.K, s.kads, -1);
  t.F = power_product(t.Pr, s.reactantOrders, s.reactants);
  if (s.reversible) {
    t.Cb = in[s.backward_factor()];
    t.Pp = in + s.product(0);
    t.Keq = in[s.equilibrium()];
    t.B = power_product(t.Pp, s.productOrders, s.products);
    t.Q = power(t.Keq, -1.0);
  }
  return t;
}

double value_of(const RateLawShape& s, const Terms& t) {
  const double forward = t.Cf * t.k * t.E * t.PK * t.F;
  if (!s.reversible) return forward;
  return forward - t.Cb * t.E * t.B * t.k * t.Q * t.PK;
}

}  // namespace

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

double rate_driving_force(const RateLawShape& s, const double* in) { return value_of(s, terms_of(s, in)); }

double jac_rate_driving_force(const RateLawShape& s, const double* in, double* d) {
  const Terms t = terms_of(s, in);
  const double H = s.reversible ? t.Cf * t.F - t.Cb * t.B * t.Q : t.Cf * t.F;
  d[0] = H * t.E * t.PK;
  d[s.site()] = H * t.k * t.PK * power_slope(t.S, s.sitePower);
  // By K_j: the other constants' product, never PK / K_j, so that a
  // constant of 0 keeps its derivative.
  for (int j = 0; j < s.kads; ++j) d[s.adsorption(j)] = H * t.k * t.E * plain_product(t.K, s.kads, j);
  d[s.forward_factor()] = t.F * t.k * t.E * t.PK;
  Powers p;
  powers_of(t.Pr, s.reactantOrders, s.reactants, p);
  for (int i = 0; i < s.reactants; ++i)
    d[s.reactant(i)] = t.Cf * t.k * t.E * t.PK * p.slope[i] * plain_product(p.value, s.reactants, i);
  if (s.reversible) {
    d[s.backward_factor()] = -t.B * t.Q * t.k * t.E * t.PK;
    powers_of(t.Pp, s.productOrders, s.products, p);
    for (int i = 0; i < s.products; ++i)
      d[s.product(i)] = -t.Cb * t.Q * t.k * t.E * t.PK * p.slope[i] * plain_product(p.value, s.products, i);
    d[s.equilibrium()] = -t.Cb * t.E * t.B * t.k * t.PK * power_slope(t.Keq, -1.0);
  }
  return value_of(s, t);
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

// The driving force of reaction r and, when d is given, its derivatives,
// from the values at the positions pos of its rate-law input list.
double driving_force(const ratelaw::RateLawShape& s, const int* pos, const double* x, double* d) {
  double in[ratelaw::kMaxRateLawInputs];
  for (int n = 0; n < s.length(); ++n) in[n] = x[pos[n]];
  return d ? ratelaw::jac_rate_driving_force(s, in, d) : ratelaw::rate_driving_force(s, in);
}

}  // namespace rate

template <class Sink>
void KZEORXR::walk_rate(Sink& out, const double* x, int pt, const IndexMap& m) const {
  const int* rate = m.var_rate.row(pt);
  const int rho = m.var_PARTICLE_DENSITY;
  const int eps = m.var_VOID_FRACTION;
  int pos[ratelaw::kMaxRateLawInputs];
  double d[ratelaw::kMaxRateLawInputs];

  for (int k = 0; k < activeReactionCount; ++k) {
    const ReactionRecord& r = *activeReactions[static_cast<std::size_t>(k)];
    const int eq = run_position(m.eqn_rate[pt], k);
    const int cat = m.var_CAT_MOL[static_cast<std::size_t>(familySiteSlot[static_cast<std::size_t>(r.familyCode)])];
    const ratelaw::RateLawShape shape = ratelaw::rate_law_shape(r);
    const int L = shape.length();
    ratelaw::pat_rate_driving_force(r, pt, k, m, pos);

    double D = 0.0, AP = 0.0, bed = 0.0, c = 0.0;
    if constexpr (Sink::kValues) {
      std::fill(d, d + L, 0.0);
      D = rate::driving_force(shape, pos, x, Sink::kJacobian ? d : nullptr);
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
  int pos[ratelaw::kMaxRateLawInputs];
  for (int k = 0; k < activeReactionCount; ++k) {
    const ReactionRecord& r = *activeReactions[static_cast<std::size_t>(k)];
    ratelaw::pat_rate_driving_force(r, pt, k, m, pos);
    const double D = rate::driving_force(ratelaw::rate_law_shape(r), pos, x, nullptr);
    const double c = x[m.var_CAT_MOL[static_cast<std::size_t>(familySiteSlot[static_cast<std::size_t>(r.familyCode)])]];
    x[rate[k]] = rate::activity_product(r, x, m, -1) * D * rho * (1.0 - eps) * c;
  }
}
