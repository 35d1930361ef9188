// The lumping mode's outlet composition of one core, by a natural cubic
// spline over carbon number.  With p(v) = smooth_positive(v, 1e-12) and
// r(v) = signed_pow(v, -1):
//   L   = sum over the carried species s of p(MF_s) MW_s     (lump weight)
//   y_s = p(MF_s) MW_s r(L)                                  (weight share)
// The spline runs through (carbon number, y) of the carried species from
// the first one at or above MinLumpCarbon - 1 to the heaviest (natural
// ends) and gives each member not carried its share w = p(spline value).
//   T   = sum of the shares of all members, carried and interpolated
//   a_s = p(MF_s) r(T)                    carried member
//   a_s = p(w) r(T) / MW_s L              interpolated member
// a_s being the member's amount per unit of the outlet point's flow.
#pragma once
#include <vector>

#include "model/numerics.h"
#include "reactor/core_carbon.h"

namespace outlet_spline {

struct CoreValues {
  double lump = 0.0;   // L
  double total = 0.0;  // T
};

// Work vectors of the knots, sized by the caller for the largest core.
struct KnotWork {
  std::vector<double> x, y;
};

// One core.  mf(s) and mw(s) give the outlet point's mole fraction and the
// molecular weight of species s.  Writes y2 per active position (the
// knots' second derivatives; 0 elsewhere) and amount per member position;
// both hold activeCount and memberCount entries.
template <class MoleFraction, class MolWeight>
CoreValues spline_core(const CoreCarbonMap& c, MoleFraction&& mf, MolWeight&& mw, double* y2, double* amount,
                       KnotWork& work);

double floor_positive(double v);   // p
double guarded_inverse(double v);  // r

// The spline value between the knots k and k + 1 at carbon number z, from
// the knot values and second derivatives.
double spline_value(double zLow, double zHigh, double yLow, double yHigh, double y2Low, double y2High, double z);

// ---- implementation ---------------------------------------------------------

template <class MoleFraction, class MolWeight>
CoreValues spline_core(const CoreCarbonMap& c, MoleFraction&& mf, MolWeight&& mw, double* y2, double* amount,
                       KnotWork& work) {
  CoreValues v;
  for (int k = 0; k < c.activeCount; ++k) {
    const int s = c.activeSpecies[static_cast<std::size_t>(k)];
    v.lump += floor_positive(mf(s)) * mw(s);
  }
  const double perLump = guarded_inverse(v.lump);
  auto share = [&](int k) {
    const int s = c.activeSpecies[static_cast<std::size_t>(k)];
    return floor_positive(mf(s)) * mw(s) * perLump;
  };

  for (int k = 0; k < c.activeCount; ++k) y2[k] = 0.0;
  if (c.firstLumpPos >= 0) {
    const int first = c.firstLumpPos;
    const int n = c.activeCount - first;
    if (static_cast<int>(work.x.size()) < n) {
      work.x.resize(static_cast<std::size_t>(n));
      work.y.resize(static_cast<std::size_t>(n));
    }
    for (int j = 0; j < n; ++j) {
      work.x[static_cast<std::size_t>(j)] = c.activeCarbon[static_cast<std::size_t>(first + j)];
      work.y[static_cast<std::size_t>(j)] = share(first + j);
    }
    spline_second_derivatives(work.x.data(), work.y.data(), n, 0.0, 0.0, y2 + first);
  }

  // The clamped share of each member: carried, or read off the spline.
  auto member_share = [&](int l, bool& carried) {
    const int k = c.memberActivePos[static_cast<std::size_t>(l)];
    carried = k >= 0;
    if (carried) return share(k);
    const int lo = c.memberBracket[static_cast<std::size_t>(l)];
    return floor_positive(spline_value(c.activeCarbon[static_cast<std::size_t>(lo)],
                                       c.activeCarbon[static_cast<std::size_t>(lo + 1)], share(lo), share(lo + 1),
                                       y2[lo], y2[lo + 1], c.memberCarbon[static_cast<std::size_t>(l)]));
  };
  for (int l = 0; l < c.memberCount; ++l) {
    bool carried = false;
    v.total += member_share(l, carried);
  }
  const double perTotal = guarded_inverse(v.total);
  for (int l = 0; l < c.memberCount; ++l) {
    const int s = c.memberSpecies[static_cast<std::size_t>(l)];
    bool carried = false;
    const double w = member_share(l, carried);
    amount[l] = carried ? floor_positive(mf(s)) * perTotal : w * perTotal / mw(s) * v.lump;
  }
  return v;
}

}  // namespace outlet_spline
