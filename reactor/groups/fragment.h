// The fragment mode's shared pieces: the guarded reciprocal that every
// quotient of the fragment equations goes through, the recombination and
// aggregate formulas (scalars in, value and partials out), and the sets of
// fragments the equations run over.  The mole-balance walks of the inlet
// point, the zone starts and the outlet use them, and the initial-value
// march uses them for the same quantities in their solved forms.
//
// Every quotient by a variable is a product with R(v), the value of
// signed_pow(v, -1): 1/v away from 0, 0 at 0 and a smooth patch for
// |v| <= 1e-10, so that a total of 0 switches the terms it divides off.
#pragma once
#include <cstddef>
#include <vector>

#include "model/numerics.h"
#include "reactor/groups/guarded.h"
#include "reactor/kzeorxr.h"

namespace fragment {

// R(v) and R'(v) from one signed_pow call.
using Reciprocal = guarded::ValueSlope;
using guarded::reciprocal;

// sum / total as sum * R(total): a mean over a total (the mean core weight
// per side-chain length, the masses per mole of side chains, the rebuilt
// molecules' mean weight).
struct Quotient {
  double value = 0.0;
  double d_sum = 0.0;
  double d_total = 0.0;
};

inline Quotient quotient(double sum, double total) {
  const Reciprocal r = reciprocal(total);
  return {sum * r.value, r.value, sum * r.slope};
}

// The share a fragment keeps at a zone start, 1 - R(total) * taken: a short
// side chain keeps 1 - (core fragments) / (side chains), a core fragment
// 1 - (short side chains) / (side chains).
struct KeptShare {
  double value = 1.0;
  double d_taken = 0.0;
  double d_total = 0.0;
};

inline KeptShare kept_share(double taken, double total) {
  const Reciprocal r = reciprocal(total);
  return {1.0 - r.value * taken, -r.value, -taken * r.slope};
}

// What one pair of a core fragment and a side-chain fragment hands to the
// molecule it makes up: R(carriers) * core * chain * isomer, the side
// chain's amount shared among the core fragments able to carry it (their
// total `carriers`) in proportion to `core`, weighted by the molecule's
// isomer-distribution factor.  At a zone start `chain` is the short side
// chain's mole fraction, at the outlet the flow of rebuilt molecules of
// its length.
struct PairShare {
  double value = 0.0;
  double d_core = 0.0;
  double d_carriers = 0.0;
  double d_chain = 0.0;
  double d_isomer = 0.0;
  double per_isomer = 0.0;  // R(carriers) * core * chain
};

inline PairShare pair_share(double carriers, double core, double chain, double isomer) {
  const Reciprocal r = reciprocal(carriers);
  PairShare p;
  p.per_isomer = r.value * core * chain;
  p.value = p.per_isomer * isomer;
  p.d_core = r.value * chain * isomer;
  p.d_carriers = chain * core * isomer * r.slope;
  p.d_chain = r.value * core * isomer;
  p.d_isomer = p.per_isomer;
  return p;
}

// The flow of rebuilt molecules whose side chain is one fragment's:
// (coreMw + chainMw) * flow * fraction * R(sampledMw), the fragment's flow
// scaled by the fragments' mass per mole of side chains over the rebuilt
// molecules' mean weight, so that the rebuilt molecules carry the mass of
// the fragments.
struct RebuiltMoles {
  double value = 0.0;
  double d_core_mw = 0.0;
  double d_chain_mw = 0.0;
  double d_flow = 0.0;
  double d_fraction = 0.0;
  double d_sampled_mw = 0.0;
};

inline RebuiltMoles rebuilt_moles(double coreMw, double chainMw, double flow, double fraction, double sampledMw) {
  const Reciprocal r = reciprocal(sampledMw);
  const double mass = coreMw + chainMw;
  RebuiltMoles n;
  n.value = mass * flow * fraction * r.value;
  n.d_core_mw = fraction * flow * r.value;
  n.d_chain_mw = n.d_core_mw;
  n.d_flow = mass * fraction * r.value;
  n.d_fraction = mass * flow * r.value;
  n.d_sampled_mw = mass * flow * fraction * r.slope;
  return n;
}

// ---- The sets --------------------------------------------------------------

inline const double* props(const KZEORXR& b, int species) {
  return b.speciesProps[static_cast<std::size_t>(species)].get();
}
inline int flag(const std::vector<int>& flags, int species) { return flags[static_cast<std::size_t>(species)]; }

// The core fragments in use whose core carries side chains of the given
// length (coreMaxSideChainLength of the core at least the length), in list
// order: those whose mole fractions make up "TotalCoreFracof" of the length.
template <class F>
void for_each_carrier(const KZEORXR& b, int length, F&& f) {
  for (int c : b.armCoreFragments) {
    if (!flag(b.fragCoreUsed, c)) continue;
    const int core = whole(props(b, c)[b.columns.Core]);
    if (b.coreMaxSideChainLength[static_cast<std::size_t>(core)] >= length) f(c);
  }
}

// The pairs (c, s) that make up molecular species m: core fragments c in
// list order with m's core and fragCoreUsed positive, and within each the
// side-chain fragments s in list order with chainFlags positive whose
// carbon number completes m's.  Core and carbon numbers are compared as
// stored.  The zone starts pair with the short side chains, the outlet
// with every side chain in use.
template <class F>
void for_each_pair(const KZEORXR& b, int m, const std::vector<int>& chainFlags, F&& f) {
  const SpeciesColumns& col = b.columns;
  const double* mol = props(b, m);
  for (int c : b.armCoreFragments) {
    const double* core = props(b, c);
    if (core[col.Core] != mol[col.Core] || flag(b.fragCoreUsed, c) <= 0) continue;
    for (int s : b.armSideChainFragments) {
      if (flag(chainFlags, s) <= 0) continue;
      if (core[col.CarbonNum] + props(b, s)[col.CarbonNum] == mol[col.CarbonNum]) f(c, s);
    }
  }
}

// The fragmented molecules (neither carried individually nor excluded)
// whose inlet fractions feed fragment j at the inlet point, in index
// order: those of j's core for a core fragment, those of j's side-chain
// length for a side-chain fragment.  Only marked core fragments and long
// side chains take their feed.
template <class Visit>
void for_each_feed(const KZEORXR& b, int j, Visit&& visit) {
  const SpeciesColumns& col = b.columns;
  const int cls = whole(props(b, j)[col.SPCAtt]);
  const bool byCore = cls == kBareCoreFragment || cls == kCoreFragment;
  const int core = whole(props(b, j)[col.Core]);
  const int length = b.side_chain_length(j);
  for (int k = 0; k < b.molecularCount; ++k) {
    if (flag(b.fragIndividual, k) != 0 || flag(b.speciesExcluded, k) != 0) continue;
    if (byCore ? whole(props(b, k)[col.Core]) == core : b.side_chain_length(k) == length) visit(k);
  }
}

// The inlet mole fraction of a fed fragment: 1e-12 plus the inlet fractions
// inletFraction(k) of its feed, added in index order, so that it is never 0.
template <class Fraction>
double inlet_feed(const KZEORXR& b, int j, Fraction&& inletFraction) {
  double feed = 1e-12;
  for_each_feed(b, j, [&](int k) { feed += inletFraction(k); });
  return feed;
}

}  // namespace fragment
