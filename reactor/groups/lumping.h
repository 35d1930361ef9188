// Pure formulas of the lumping mode's feed and outlet lumps, shared by the
// inlet-lumps group, the outlet equations of the mole-balance group and the
// initial-value march (which writes the same quantities in solved form).
//
// Feed: a core's member mass K (mole fraction times molecular weight over
// its non-excluded species) is carried by its active species alone, each
// scaled by K / L, L being the mass of the active members.
//
// Outlet: the core mass P at the outlet point is the mass of its carried
// species; each carried species' share of it (w * 1/P) is a knot value of a
// natural cubic spline over carbon number, from the core's first lumped
// position to its heaviest carried species; the thinned species read their
// shares off the spline; the core total K adds all shares, and each member
// gets the amount share * P / (MW * K) per unit of the outlet point's flow.
//
// Every quotient by a variable is a product with the guarded reciprocal
// signed_pow(v, -1), and every mass and interpolated share passes the
// smooth positive clamp with the bound 1e-12, so nothing here divides by a
// value that can be 0.  Nothing here allocates except core_outlet.
#pragma once
#include <cmath>
#include <cstddef>
#include <vector>

#include "model/numerics.h"
#include "reactor/groups/guarded.h"
#include "reactor/core_carbon.h"

namespace lumping {

// A value with its slope by its argument; 1/v, guarded.
using Slope = guarded::ValueSlope;
using guarded::reciprocal;

// smooth_positive(v, 1e-12): v above 1e-12, a positive exponential tail
// below.
inline Slope clamp_positive(double v) {
  Slope r;
  smooth_positive(v, 1e-12, &r.value, &r.slope, nullptr);
  return r;
}

// ---- Feed ------------------------------------------------------------------

// The member mass K and the carried mass L of one core, summed in carbon
// order.  fraction(s) and mw(s) give the inlet mole fraction and the
// molecular weight of species s.
struct CoreFeed {
  double core = 0.0;  // K
  double lump = 0.0;  // L
};

template <class Fraction, class Weight>
CoreFeed core_feed(const CoreCarbonMap& map, Fraction&& fraction, Weight&& mw) {
  CoreFeed f;
  for (int s : map.memberSpecies) f.core += fraction(s) * mw(s);
  for (int s : map.activeSpecies) f.lump += fraction(s) * mw(s);
  return f;
}

// The lumped feed of a carried species, K * y * 1/L, with its partials.
struct LumpedFeed {
  double value = 0.0;
  double byFraction = 0.0;
  double byCore = 0.0;
  double byLump = 0.0;
};

inline LumpedFeed lumped_feed(double fraction, double core, double lump) {
  const Slope r = reciprocal(lump);
  LumpedFeed w;
  w.value = core * fraction * r.value;
  w.byFraction = r.value * core;
  w.byCore = r.value * fraction;
  w.byLump = core * fraction * r.slope;
  return w;
}

// ---- Outlet spline -----------------------------------------------------------

// Where a thinned member lies between the two carried species that enclose
// it: the knot below (active position lo) and above (lo + 1), the linear
// weights of both knots and the weights of their second derivatives.
struct SplinePlace {
  int lo = -1;
  double alpha = 0.0;    // (X_hi - C) / h
  double beta = 0.0;     // 1 - alpha
  double h = 0.0;        // X_hi - X_lo
  double curveLo = 0.0;  // (alpha^3 - alpha) * h^2 / 6
  double curveHi = 0.0;  // (beta^3 - beta) * h^2 / 6
};

// The member's bracket must enclose it: lo >= firstLumpPos and lo + 1 <
// activeCount, which the lumping selection guarantees for every thinned
// member.
inline SplinePlace spline_place(const CoreCarbonMap& map, int member) {
  SplinePlace p;
  p.lo = map.memberBracket[static_cast<std::size_t>(member)];
  const double xLo = map.activeCarbon[static_cast<std::size_t>(p.lo)];
  const double xHi = map.activeCarbon[static_cast<std::size_t>(p.lo) + 1];
  p.h = xHi - xLo;
  p.alpha = (xHi - map.memberCarbon[static_cast<std::size_t>(member)]) / p.h;
  p.beta = 1.0 - p.alpha;
  p.curveLo = (std::pow(p.alpha, 3.0) - p.alpha) * (p.h * p.h) / 6.0;
  p.curveHi = (std::pow(p.beta, 3.0) - p.beta) * (p.h * p.h) / 6.0;
  return p;
}

// The cubic spline with knot values yLo, yHi and second derivatives
// y2Lo, y2Hi, at the member's place (before the clamp).
inline double spline_value(const SplinePlace& p, double yLo, double yHi, double y2Lo, double y2Hi) {
  return p.alpha * yLo + p.beta * yHi + p.curveLo * y2Lo + p.curveHi * y2Hi;
}

// The outlet values of one core from the outlet point's mole fractions, in
// solved form: the values that make the core's outlet equations hold.
struct CoreOutlet {
  double lump = 0.0;            // "OutLET_LumpCore%d": P, the carried mass
  std::vector<double> second;   // per knot (active positions firstLumpPos ..): "OutLET_Wt_spline_%s_dy2dx2"
  std::vector<double> share;    // per member: its share of the core mass, clamped
  double total = 0.0;           // "OutLET__Core%d": K, the sum of the shares
  std::vector<double> amount;   // per member: "OutLET_Wt_spline_%s"
};

// fraction(s): the outlet point's mole fraction of carried species s;
// mw(s): the molecular weight of species s.  The second derivatives are
// those of the natural spline through the knots' shares (both ends 0).
template <class Fraction, class Weight>
CoreOutlet core_outlet(const CoreCarbonMap& map, Fraction&& fraction, Weight&& mw) {
  CoreOutlet o;
  const std::size_t n = static_cast<std::size_t>(map.activeCount);
  std::vector<double> mass(n);
  for (std::size_t k = 0; k < n; ++k) {
    const int s = map.activeSpecies[k];
    mass[k] = clamp_positive(fraction(s)).value * mw(s);
    o.lump += mass[k];
  }
  const double u = reciprocal(o.lump).value;

  // Second derivatives by active position; the species below the first
  // knot have none (0, never read).
  std::vector<double> second(n, 0.0);
  const int f = map.firstLumpPos;
  if (f >= 0 && f < map.activeCount) {
    const std::size_t knots = n - static_cast<std::size_t>(f);
    std::vector<double> x(knots), y(knots);
    o.second.assign(knots, 0.0);
    for (std::size_t j = 0; j < knots; ++j) {
      x[j] = map.activeCarbon[static_cast<std::size_t>(f) + j];
      y[j] = mass[static_cast<std::size_t>(f) + j] * u;
    }
    spline_second_derivatives(x.data(), y.data(), static_cast<int>(knots), 0.0, 0.0, o.second.data());
    for (std::size_t j = 0; j < knots; ++j) second[static_cast<std::size_t>(f) + j] = o.second[j];
  }

  const std::size_t members = static_cast<std::size_t>(map.memberCount);
  o.share.assign(members, 0.0);
  for (std::size_t i = 0; i < members; ++i) {
    const int k = map.memberActivePos[i];
    if (k >= 0) {
      o.share[i] = mass[static_cast<std::size_t>(k)] * u;
    } else {
      const SplinePlace p = spline_place(map, static_cast<int>(i));
      const std::size_t lo = static_cast<std::size_t>(p.lo);
      o.share[i] = clamp_positive(spline_value(p, mass[lo] * u, mass[lo + 1] * u, second[lo], second[lo + 1])).value;
    }
    o.total += o.share[i];
  }

  const double v = reciprocal(o.total).value;
  o.amount.assign(members, 0.0);
  for (std::size_t i = 0; i < members; ++i) {
    const int s = map.memberSpecies[i];
    if (map.memberActivePos[i] >= 0)
      o.amount[i] = clamp_positive(fraction(s)).value * v;
    else
      o.amount[i] = o.share[i] * v / mw(s) * o.lump;
  }
  return o;
}

}  // namespace lumping
