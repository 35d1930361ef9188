// What the bed conserves, held against the states the march hands over
// (conservation.h).
#include "reactor/march/conservation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "reactor/kzeorxr.h"
#include "reactor/thermo.h"
#include "shell/strings.h"

namespace conservation {

const char* const kQuantityNames[kQuantities] = {"mass", "carbon", "hydrogen", "sulfur", "nitrogen"};

// Measured with the judgement taken out of the march, on the richer
// example's bed (every lgA raised by 2 to 14 decades) and the mild one's
// (raised by 0 to 12), at 1e-3 kmol/s and at flows down to 1e-15 kmol/s
// with their rates as many decades slower, on the default network and on
// networks of ten carbons, lumped and in fragments, both energy modes and
// both march modes (612 marches that complete):
//   - wherever the reactions' terms lie within what double precision
//     resolves, the marches keep every quantity to 5e-8 of the inlet's,
//     the heat released to 6e-4 K, and what their flows below 0 may hold
//     to 2e-5 K;
//   - where the fastest terms lie beyond it (the richer example 12 decades
//     up and more at 1e-3 kmol/s), every march that completes still ends
//     within 4e-5 K of its equilibrium (and of a march of tolerances a
//     thousand times tighter where that completes, keeping the quantities
//     to 1e-7); its own quantities drift by up to 1.1e-4, its temperature
//     from the heat released by up to 0.047 K, and its flows below 0 hold
//     up to 1.2e-3 K.  With the shares below, the marches whose quantities
//     kept within 1e-5 of the inlet's complete (drifting up to 9.8e-6, the
//     heat up to 0.009 K apart), and the five beyond it (1.6e-5 to 1.1e-4)
//     stop: a share of 1e-6 and 1e-3 K stopped ten more marches that ended
//     right.
const double kQuantityShare = 1e-5;
const double kHeatKelvin = 1e-2;
const double kDebtKelvin = 1e-2;

namespace {

int column_of(const KZEORXR& b, int q) {
  const SpeciesColumns& c = b.columns;
  const int columns[kQuantities] = {c.MW, c.CarbonNum, c.HydrogenNum, c.TotalSulfur, c.TotalNitrogen};
  return columns[q];
}

double weight(const KZEORXR& b, int species, int column) {
  return column < 0 ? 0.0 : b.speciesProps[static_cast<std::size_t>(species)].get()[column];
}

// Once for the block: which quantities every active reaction conserves
// (its products' weights against its reactants', to rounding), and the
// species' enthalpies at RefTemp.
void size_ledger(KZEORXR& b) {
  Ledger& L = b.marchWork.ledger;
  if (L.sized) return;
  for (int q = 0; q < kQuantities; ++q) {
    const int column = column_of(b, q);
    bool kept = column >= 0;
    for (int k = 0; k < b.activeReactionCount && kept; ++k) {
      const ReactionRecord& r = *b.activeReactions[static_cast<std::size_t>(k)];
      double sum = 0.0, size = 0.0;
      for (int j = 0; j < r.reactantCount; ++j) {
        const double w = r.reactantCoefs[j] * weight(b, r.reactants[j], column);
        sum -= w;
        size += std::fabs(w);
      }
      for (int j = 0; j < r.productCount; ++j) {
        const double w = r.productCoefs[j] * weight(b, r.products[j], column);
        sum += w;
        size += std::fabs(w);
      }
      kept = std::fabs(sum) <= 1e-12 * size;
    }
    L.conserved[q] = kept;
  }
  L.enthalpy.assign(static_cast<std::size_t>(b.speciesCount), 0.0);
  for (int i : b.activeSpecies)
    L.enthalpy[static_cast<std::size_t>(i)] = b.species_thermo(i, b.refTemp).enthalpy / kKjPerKcal;
  L.heatTaken.assign(static_cast<std::size_t>(b.speciesCount), 0.0);
  for (int k = 0; k < b.activeReactionCount; ++k) {
    const ReactionRecord& r = *b.activeReactions[static_cast<std::size_t>(k)];
    const double heat =
        std::fabs(b.reactionThermo.reactionTerms[static_cast<std::size_t>(k)].enthalpyOverR) * kGasConstantKcal;
    for (int j = 0; j < r.reactantCount; ++j) {
      double& taken = L.heatTaken[static_cast<std::size_t>(r.reactants[j])];
      if (r.reactantCoefs[j] > 0.0) taken = std::max(taken, heat / r.reactantCoefs[j]);
    }
  }
  L.sized = true;
}

// The species' enthalpies as the reaction heats take them, at T.
double enthalpy_change(const KZEORXR& b, const double* from, const double* to, double T) {
  const Ledger& L = b.marchWork.ledger;
  double dQ = 0.0;
  for (int i : b.activeSpecies) {
    const double h = b.tempDepartureFunctionMode == 0 ? L.enthalpy[static_cast<std::size_t>(i)]
                                                      : b.species_thermo(i, T).enthalpy / kKjPerKcal;
    dQ += h * (to[i] - from[i]);
  }
  return dQ;
}

// The state the ledger sums the next step from: its active species, T and
// P, the only entries of `last` any sum reads (the other species' entries
// stay 0).  Of a state's 2,933 components the default network's march
// moves some 600 (1,200 in the fragment mode), and this runs at every step
// the march sums.
void keep_last(const KZEORXR& b, Ledger& L, const double* state) {
  const auto t = static_cast<std::size_t>(b.speciesCount);
  if (L.last.size() != t + 2) L.last.assign(t + 2, 0.0);
  double* last = L.last.data();
  for (int i : b.activeSpecies) last[i] = state[i];
  last[t] = state[t];
  last[t + 1] = state[t + 1];
}

}  // namespace

void quantity_flows(const KZEORXR& b, const double* state, double out[kQuantities]) {
  for (int q = 0; q < kQuantities; ++q) {
    const int column = column_of(b, q);
    double sum = 0.0;
    for (int i : b.activeSpecies) sum += state[i] * weight(b, i, column);
    out[q] = sum;
  }
}

double capacity(const KZEORXR& b, const double* state) {
  const Ledger& L = b.marchWork.ledger;
  const double T = state[b.speciesCount];
  double F = 0.0;
  for (int i : b.sourceSpecies) F += state[i];
  double C = 0.0;
  for (int i : b.activeSpecies) C += state[i] * b.heat_capacity_of(i, T);
  // C above is the stream's C x F: CPCorr_b scales it, CPCorr_a adds per
  // unit of flow.
  return C * L.cpCorrB + L.cpCorrA * F;
}

void start(KZEORXR& b, const double* x, const double* inlet) {
  size_ledger(b);
  Ledger& L = b.marchWork.ledger;
  L.cpCorrA = x[b.indexMap.var_CPCorr_a];
  L.cpCorrB = x[b.indexMap.var_CPCorr_b];
  L.started = true;
  L.recombined = false;
  quantity_flows(b, inlet, L.inlet);
  double atoms = 0.0;
  for (int q = 1; q < kQuantities; ++q) atoms += L.inlet[q];
  for (int q = 0; q < kQuantities; ++q) {
    const double scale = q == 0 ? L.inlet[0] : atoms;
    L.carried[q] = L.conserved[q] && std::isfinite(L.inlet[q]) && L.inlet[q] > kTraceShare * scale;
  }
  handed_over(b, 0, inlet);
}

void zone_start(KZEORXR& b, int pt, const double* state) {
  Ledger& L = b.marchWork.ledger;
  double before[kQuantities], now[kQuantities];
  quantity_flows(b, L.last.data(), before);
  quantity_flows(b, state, now);
  for (int q = 0; q < kQuantities; ++q) {
    if (now[q] == before[q]) continue;
    L.inlet[q] += now[q] - before[q];
    L.recombined = true;
  }
  handed_over(b, pt, state);
}

void handed_over(KZEORXR& b, int pt, const double* state) {
  Ledger& L = b.marchWork.ledger;
  keep_last(b, L, state);
  L.lastCap = capacity(b, state);
  L.low = L.high = 0.0;
  L.fromPoint = pt;
  L.fromT = state[b.speciesCount];
}

void step(KZEORXR& b, const double* to, double lowCap, double highCap) {
  Ledger& L = b.marchWork.ledger;
  if (!L.started) return;
  const int t = b.speciesCount;
  const double toCap = capacity(b, to);
  if (b.energyMode == 1) {
    const double* from = L.last.data();
    // The enthalpies at either end's T (at RefTemp both are the same).
    const double atFrom = enthalpy_change(b, from, to, from[t]);
    const double dQ[2] = {atFrom, b.tempDepartureFunctionMode == 0 ? atFrom : enthalpy_change(b, from, to, to[t])};
    const double caps[4] = {L.lastCap, toCap, lowCap, highCap};
    const int count = lowCap > 0.0 && highCap > 0.0 ? 4 : 2;
    double low = 0.0, high = 0.0;
    bool first = true;
    for (double q : dQ)
      for (int c = 0; c < count; ++c) {
        const double v = -q / caps[c];
        low = first ? v : std::min(low, v);
        high = first ? v : std::max(high, v);
        first = false;
      }
    // A capacity not above 0 leaves no bracket: the heat is not judged
    // before the next point (the capacity's own judgement speaks).
    if (!(caps[0] > 0.0 && caps[1] > 0.0)) low = high = std::numeric_limits<double>::quiet_NaN();
    L.low += low;
    L.high += high;
  }
  keep_last(b, L, to);
  L.lastCap = toCap;
}

Parting judge(const KZEORXR& b, const double* state) {
  const Ledger& L = b.marchWork.ledger;
  Parting p;
  if (!L.started || !L.judges) return p;
  double flows[kQuantities];
  quantity_flows(b, state, flows);
  double worst = 0.0;
  for (int q = 0; q < kQuantities; ++q) {
    if (!L.carried[q]) continue;
    const double share = flows[q] / L.inlet[q] - 1.0;
    if (!(std::fabs(share) <= kQuantityShare) && !(std::fabs(share) <= worst)) {
      p.quantity = q;
      p.share = share;
      worst = std::isfinite(share) ? std::fabs(share) : HUGE_VAL;
    }
  }
  if (p.quantity >= 0 || b.energyMode != 1) return p;
  // The heat the flows below 0 may hold.
  const double cap = capacity(b, state);
  if (cap > 0.0 && std::isfinite(cap)) {
    double most = 0.0;
    for (int i : b.activeSpecies) {
      if (!(state[i] < 0.0)) continue;
      const double held = -state[i] * L.heatTaken[static_cast<std::size_t>(i)];
      p.debt += held;
      if (held > most) {
        most = held;
        p.debtor = i;
        p.debtFlow = state[i];
      }
    }
    p.debt /= cap;
    if (!(p.debt > kDebtKelvin)) p.debtor = -1;
    if (p.debtor >= 0) return p;
  }
  p.fromPoint = L.fromPoint;
  p.change = state[b.speciesCount] - L.fromT;
  p.low = L.low;
  p.high = L.high;
  p.apart = p.change < p.low ? p.low - p.change : p.change > p.high ? p.change - p.high : 0.0;
  // A bracket that is not a number (a capacity lost on the way) is no
  // measure: the capacity's own judgement speaks there.
  p.heat = std::isfinite(p.low) && std::isfinite(p.high) && p.apart > kHeatKelvin;
  return p;
}

std::string words(const KZEORXR& b, const Parting& p) {
  if (p.quantity >= 0) {
    const std::string from = b.marchWork.ledger.recombined
                                 ? "the inlet's, as the zone starts' recombination of the side chains moved it"
                                 : "the inlet's";
    return formatted(
        "its flow of %s parts from %s by %+.3g of it, beyond the %g within which the march's arithmetic keeps what "
        "every reaction of the network conserves",
        kQuantityNames[p.quantity], from.c_str(), p.share, kQuantityShare);
  }
  if (p.debtor >= 0)
    return formatted(
        "its flow of %s is %.3g kmol/s, below 0: reactions took more of it than the bed had, and its temperature holds "
        "their heat, up to %.3g K with the other flows below 0, beyond the %g K within which the march's arithmetic "
        "keeps the energy balance",
        b.speciesNames[p.debtor].c_str(), p.debtFlow, p.debt, kDebtKelvin);
  if (!p.heat) return std::string();
  const GridPoint g = b.indexMap.point(p.fromPoint);
  return formatted(
      "its temperature changed by %.6g K since point [%d,%d], while the heat its composition's change released "
      "since then accounts for %.6g to %.6g K: %.3g K apart, beyond the %g K within which the march's arithmetic "
      "keeps the energy balance",
      p.change, g.zone, g.j, p.low, p.high, p.apart, kHeatKelvin);
}

}  // namespace conservation
