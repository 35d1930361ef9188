/*
 * Turns the block's flags, reaction records and species lists into one set of sizes, then
 * evaluates polynomials in those sizes for the variables, equations and nonzeros. Most terms are a
 * per-point cost times a number of points of one kind. The mole balance of the fragment mode
 * depends on which fragments pair up, so network_sizes walks the species for it and stores
 * finished totals that the closed form merely adds. The activity flags, and the core maps or
 * fragment flags of the mode in use, must therefore be settled before a count is asked for.
 */
#include "reactor/counts.h"

#include "reactor/kzeorxr.h"

// ---- The closed forms -----------------------------------------------------
// Point kinds: the first point, Z - 1 zone starts, Z (P - 1) interior
// points; the last point carries the outlet entries besides its own.

namespace {
// With Z = 3 and P = 5 this is 13; the 2 zone starts bring it to the 15 points of the grid.
long long first_and_interior(const NetworkSizes& s) { return s.Z * (s.P - 1) + 1; }
long long zone_starts(const NetworkSizes& s) { return s.Z - 1; }
long long interior(const NetworkSizes& s) { return s.Z * (s.P - 1); }
long long points(const NetworkSizes& s) { return s.Z * s.P; }
}  // namespace

long long variable_count(const NetworkSizes& s) {
  const long long perPoint = 2 * s.R + s.V + s.Q + 3 * s.A + 8;
  const long long common = points(s) * perPoint + 2 * s.M + s.S + 4 * s.F + s.N + s.T;
  if (s.lumping) return common + s.X + 4 * s.C + s.Am + s.L + 19;
  // Each zone start carries the fragment block with its sampled pair, the
  // last point without it.
  return common + s.Z * (s.K + s.X + 3) + 2 * s.K + s.X + 20;
}

// The per-point part equals that of variable_count and must change together with it. In the
// lumping mode the variables then exceed the equations by M + S + 4F + N + T + L - Li + 13,
// whatever the grid; in the fragment mode the excess also grows by X for each zone.
long long equation_count(const NetworkSizes& s) {
  const long long perPoint = 2 * s.R + s.V + s.Q + 3 * s.A + 8;
  const long long common = points(s) * perPoint + s.M;
  if (s.lumping) return common + s.X + 4 * s.C + s.Am + s.Li + 6;
  return common + s.Z * (s.K + 3) + 2 * s.K + s.X + 7;
}

long long nnz_geometry(const NetworkSizes& s) { return 2 * points(s) - 1 + (s.reactorType == 1 ? 4 : 3); }

// The explicit 0 is needed because C is filled in both modes, so the sum would not vanish by
// itself in the fragment mode.
long long nnz_inlet_lumps(const NetworkSizes& s) { return s.lumping ? 2 * s.C + s.Sm + 5 * s.Sa + s.Am + 1 : 0; }

long long nnz_kfwd(const NetworkSizes& s) { return 5 * s.R * points(s); }

// Departure mode 0 costs one more entry per reversible reaction and point.
long long nnz_keq(const NetworkSizes& s) { return (s.tempDepartureFunctionMode == 0 ? 3 : 2) * s.V * points(s); }

long long nnz_partial_pressure(const NetworkSizes& s) { return 3 * s.A * points(s); }

long long nnz_amw(const NetworkSizes& s) { return first_and_interior(s) * (s.A + 1) + 2 * zone_starts(s); }

long long nnz_flow(const NetworkSizes& s) {
  return 4 * first_and_interior(s) + 2 * zone_starts(s) + (s.reactorType == 1 ? 6 : 3) * points(s);
}

long long nnz_viscosity(const NetworkSizes& s) { return first_and_interior(s) * (s.A + 5) + 2 * zone_starts(s); }

// D, like W in nnz_rate, is already summed over a whole point, so no species or reaction factor
// belongs here.
long long nnz_adsorption(const NetworkSizes& s) { return s.D * points(s); }

long long nnz_rate(const NetworkSizes& s) { return s.W * points(s); }

long long nnz_ngen(const NetworkSizes& s) { return (s.A + s.B) * points(s); }

// The interior term is shared by both modes; they differ at the first point, the zone starts and
// the outlet. With P = 4, A = An = 10 and reactorType 1, an interior point has 18 + 10 * 13 = 148
// entries.
long long nnz_mole_balance(const NetworkSizes& s) {
  const long long radial = s.reactorType == 1 ? 2 : 0;
  const long long interiorPoint = (s.P + s.An + 2 + radial) + s.A * (2 * s.P + 3 + radial);
  if (s.lumping) {
    const long long first = 3 + 3 * s.Am;
    const long long zoneStart = 2 + 2 * s.A;
    // The negative term is a correction: Sm includes the active members, so an inactive member
    // counts 7 and an active one 5.
    const long long outlet = 4 + 3 * s.C + 7 * s.Sm - 2 * s.Sa + 7 * s.Li + s.L + s.M + 3 * s.X;
    return first + zone_starts(s) * zoneStart + interior(s) * interiorPoint + outlet;
  }
  return s.fragFirst + zone_starts(s) * s.fragZoneStart + interior(s) * interiorPoint + s.fragOutlet;
}

long long nnz_energy_balance(const NetworkSizes& s) {
  // Any energyMode other than 1 leaves two entries per interior point, independent of species,
  // reactions and P.
  long long e = 2;
  if (s.energyMode == 1) e = s.A + s.R + s.P + (s.reactorType == 1 ? 7 : 5);
  return 2 * s.Z + 2 + interior(s) * e;
}

long long nnz_pressure_drop(const NetworkSizes& s) {
  const long long g = s.P + (s.reactorType == 1 ? 11 : 10);
  return 2 * s.Z + 2 + interior(s) * g;
}

long long nonzero_count(const NetworkSizes& s) {
  // A new equation group needs its term here as well, or the total falls short of the groups' sum.
  return nnz_geometry(s) + nnz_inlet_lumps(s) + nnz_kfwd(s) + nnz_keq(s) + nnz_partial_pressure(s) + nnz_amw(s) +
         nnz_flow(s) + nnz_viscosity(s) + nnz_adsorption(s) + nnz_rate(s) + nnz_ngen(s) + nnz_mole_balance(s) +
         nnz_energy_balance(s) + nnz_pressure_drop(s);
}

// ---- The sizes of a block -----------------------------------------------

namespace {

// Recombination pairs of a molecular species: core fragments c (coreFlag
// set) and side-chain fragments s (chainFlag set) of the molecule's core
// whose carbon numbers add up to the molecule's.
long long recombination_pairs(const KZEORXR& b, int m, const std::vector<int>& coreFlag,
                              const std::vector<int>& chainFlag) {
  // Side chains are matched by carbon number alone; the core is compared for the core fragment
  // only. A molecule of 20 carbons pairs a 14-carbon core fragment with every flagged 6-carbon
  // chain, and each such chain counts separately. The carbon sum is compared exactly, without
  // rounding.
  const SpeciesColumns& col = b.columns;
  const double* mol = b.speciesProps[static_cast<std::size_t>(m)].get();
  long long n = 0;
  for (int c : b.armCoreFragments) {
    if (coreFlag[static_cast<std::size_t>(c)] <= 0) continue;
    const double* core = b.speciesProps[static_cast<std::size_t>(c)].get();
    if (whole(core[col.Core]) != whole(mol[col.Core])) continue;
    for (int sc : b.armSideChainFragments) {
      if (chainFlag[static_cast<std::size_t>(sc)] <= 0) continue;
      const double* chain = b.speciesProps[static_cast<std::size_t>(sc)].get();
      if (mol[col.CarbonNum] == core[col.CarbonNum] + chain[col.CarbonNum]) ++n;
    }
  }
  return n;
}

}  // namespace

NetworkSizes KZEORXR::network_sizes() const {
  NetworkSizes s;
  s.lumping = lumping();
  s.reactorType = reactorType;
  s.energyMode = energyMode;
  s.tempDepartureFunctionMode = tempDepartureFunctionMode;
  s.Z = zoneCount;
  s.P = pointsPerZone;
  s.R = activeReactionCount;
  s.M = molecularCount;
  s.C = coreCount;
  s.F = familyCount;
  s.S = siteCount;
  s.N = ndgvCount;
  s.T = activityCount;
  s.D = adsorptionNonzeros;

  // V takes any positive reversible value, while the extra rate entries need exactly 1. Two
  // reactants, three kads parameters and one activity reference give 13 entries; with reversible 1
  // and one product, 16.
  for (const ReactionRecord* r : activeReactions) {
    if (r->reversible > 0) ++s.V;
    s.W += r->reactantCount + r->kadsParamCount + r->activityRefCount + 7;
    if (r->reversible == 1) s.W += r->productCount + 2;
  }
  for (int p : paramActive) s.Q += p != 0;
  for (int i = 0; i < speciesCount; ++i) {
    if (!speciesActive[static_cast<std::size_t>(i)]) continue;
    ++s.A;
    // Relies on the molecular species occupying the first molecularCount indices. Stored
    // stoichiometric zeros are left out of B just below.
    if (i < molecularCount) ++s.Am;
    for (int e = stoichMatrix.begin(i); e < stoichMatrix.end(i); ++e)
      s.B += stoichMatrix.coef[static_cast<std::size_t>(e)] != 0.0;
  }
  s.An = static_cast<long long>(sourceSpecies.size());
  for (int i = 0; i < molecularCount; ++i) s.X += speciesExcluded[static_cast<std::size_t>(i)] == 0;

  if (s.lumping) {
    for (const CoreCarbonMap& m : coreCarbonMaps) {
      s.Sa += m.activeCount;
      s.Sm += m.memberCount;
      // A core without a lumped species adds no knots. Five knots have three interior ones; one or
      // two have none, and the inner test keeps a single knot from subtracting.
      if (m.firstLumpPos >= 0 && m.firstLumpPos < m.activeCount) {
        const long long knots = m.activeCount - m.firstLumpPos;
        s.L += knots;
        if (knots > 2) s.Li += knots - 2;
      }
    }
    // The fragment sizes stay 0 here, and the lumping forms do not read them.
    return s;
  }

  // Fragment mode.
  const SpeciesColumns& col = columns;
  auto row = [&](int i) { return speciesProps[static_cast<std::size_t>(i)].get(); };
  auto flag = [](const std::vector<int>& f, int i) { return f[static_cast<std::size_t>(i)]; };
  for (int sc : armSideChainFragments) {
    if (flag(fragSideChainUsed, sc) <= 0) continue;
    ++s.K;
    const int len = side_chain_length(sc);
    for (int c : armCoreFragments) {
      if (flag(fragCoreUsed, c) <= 0) continue;
      const int core = whole(row(c)[col.Core]);
      // A chain of length 6 is covered by a used core fragment whose core allows 8, not by one
      // whose core allows 4. The core number indexes the array directly, so a used fragment's core
      // must be within its range.
      if (coreMaxSideChainLength[static_cast<std::size_t>(core)] >= len) ++s.coverSum;
    }
  }
  for (int c : armCoreFragments) s.U += flag(fragCoreUsed, c) > 0;
  // The && reduces the flags to 0 or 1, so a flag above 1 still counts one molecule.
  for (int m = 0; m < molecularCount; ++m) s.H += speciesActive[static_cast<std::size_t>(m)] && flag(fragIndividual, m);

  // Fragmented molecules (neither carried nor excluded) by core and by
  // side-chain length, for the inlet feed of the marked core fragments and
  // the long side chains.
  auto fragmented = [&](int m) {
    return flag(fragIndividual, m) == 0 && speciesExcluded[static_cast<std::size_t>(m)] == 0;
  };
  auto same_core = [&](int c) {
    long long n = 0;
    const int core = whole(row(c)[col.Core]);
    for (int m = 0; m < molecularCount; ++m) n += fragmented(m) && whole(row(m)[col.Core]) == core;
    return n;
  };
  auto same_length = [&](int sc) {
    long long n = 0;
    const int len = whole(row(sc)[col.CarbonNum] - whole(row(sc)[col.CoreCarbonNum]));
    for (int m = 0; m < molecularCount; ++m) n += fragmented(m) && side_chain_length(m) == len;
    return n;
  };

  // The first point: the flow and every active species' fraction, the
  // fragments taking up the feed of the fragmented molecules.
  long long first = 2;
  // A zone start: the flow, the fragment totals, the fractions.
  long long sampledCores = 0, sampledChains = 0, zoneStartFractions = 0;
  // One walk feeds both the first point and the zone starts. An active molecule that is not
  // carried individually adds to neither. A marked core fragment in use whose core has 12
  // fragmented molecules adds 1 + 12 to the first point, while an unused core fragment still adds
  // 2 to each zone start.
  for (int i = 0; i < speciesCount; ++i) {
    if (!speciesActive[static_cast<std::size_t>(i)]) continue;
    const int cls = whole(row(i)[col.SPCAtt]);
    if (cls == kMolecular) {
      if (!flag(fragIndividual, i)) continue;
      first += 2;
      zoneStartFractions += 2;
      // Zone starts pair with the short side chains alone, whereas the outlet below pairs with all
      // side chains in use.
      if (flag(fragIndividualShort, i) > 0)
        zoneStartFractions += 1 + 3 * recombination_pairs(*this, i, fragCoreUsed, fragSideChainShort);
    } else if (cls == kBareCoreFragment || cls == kCoreFragment) {
      if (flag(fragCoreUsed, i)) first += 1 + (flag(fragCoreMark, i) ? same_core(i) : 0);
      sampledCores += flag(fragCoreUsed, i) != 0;
      zoneStartFractions += flag(fragCoreUsed, i) ? 4 : 2;
    } else if (cls == kSideChainFragment) {
      if (!flag(fragSideChainUsed, i)) continue;
      first += 1 + (flag(fragSideChainLong, i) ? same_length(i) : 0);
      sampledChains += flag(fragSideChainShort, i) != 0;
      zoneStartFractions += flag(fragSideChainShort, i) ? 4 : 2;
    }
  }
  // Each bracket keeps its own + 1, which remains when the set it sums is empty.
  const long long zoneStart =
      2 + (s.coverSum + s.K) + (sampledCores + 1) + (sampledChains + 1) + (s.K + 1) + zoneStartFractions;
  s.fragFirst = first;
  s.fragZoneStart = zoneStart;

  long long outlet = (s.coverSum + s.K) + (s.K + 1) + (s.H + 2) + (s.coverSum + 2 * s.K) + (s.U + 2) + (s.K + 2) +
                     (2 * s.K + 2) + 6 * s.K + (s.X + 1) + 3;
  for (int m = 0; m < molecularCount; ++m) {
    if (speciesExcluded[static_cast<std::size_t>(m)]) {
      outlet += 1;
      continue;
    }
    // A molecule carried individually with 4 pairs adds 2 + 12 + 5 = 19; a fragmented one with the
    // same pairs adds 17.
    outlet += 2 + 3 * recombination_pairs(*this, m, fragCoreUsed, fragSideChainUsed);
    outlet += flag(fragIndividual, m) ? 5 : 3;
  }
  s.fragOutlet = outlet;
  return s;
}

// Each of the three calls recounts the sizes from the block as it stands, so they agree with one
// another only if the flags and lists do not change in between.
long long KZEORXR::count_variables() const { return variable_count(network_sizes()); }
long long KZEORXR::count_equations() const { return equation_count(network_sizes()); }
long long KZEORXR::count_nonzeros() const { return nonzero_count(network_sizes()); }
