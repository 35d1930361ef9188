// The energy-balance group: one temperature equation at every point
// ("EQN_Temp_[z,j]") and, at the last point, the outlet temperature
// ("EQN_OutLET_Temp").
//
//   inlet point:            INLET_Temp - T = 0           entries INLET_Temp (1), T (-1)
//   zone start, and every
//   point with EnergyMode 0: T[pt - 1] - T = 0            entries T[pt - 1] (1), T (-1)
//   other points (EnergyMode 1), the adiabatic plug-flow balance on the
//   zone's own coordinate:
//       Q * W + (C * b + a) * F * G = 0,
//     Q = sum of rate_q * dH_q (kcal/mol) the heat of reaction per bed
//     volume, W the bed volume per unit of the zone's coordinate (axial:
//     REACTOR_LENGTH * REACTOR_SectionArea * zone fraction; radial: the
//     diameter at the point, ID + (OD - ID) * Z, times REACTOR_SectionArea
//     times the zone fraction), C = sum of y_i * cp_i the mixture heat
//     capacity (kcal/(mol K)) corrected to C * CPCorr_b + CPCorr_a, F the
//     molar flow and G the collocation slope of the zone's temperatures;
//     entries, in order: MOLES; the zone's N temperatures; the mole
//     fraction of each active species; CPCorr_a; CPCorr_b; the rate of
//     each active reaction; then axial REACTOR_LENGTH, REACTOR_SectionArea,
//     radial REACTOR_INLET_ID, REACTOR_INLET_OD, Z, REACTOR_SectionArea;
//   last point, in addition: T - OutLET_Temp = 0  entries T (1), OutLET_Temp (-1).
//
// With TempDepartureFunctionMode 0 cp_i and dH_q are the reference-
// temperature values; otherwise they are taken at the point's temperature,
// and the point's own temperature entry carries their temperature slopes.
#include <vector>

#include "reactor/kzeorxr.h"

namespace energy_balance {

// The temperature slope of a species' heat capacity, kcal/(mol K^2), from
// its polynomial (J/(mol K) per power of T).
double heat_capacity_slope(const double* row, const SpeciesColumns& col, double T) {
  return (row[col.Cp_b] + 2.0 * row[col.Cp_c] * T + 3.0 * row[col.Cp_d] * T * T) / 1000.0 / kKjPerKcal;
}

}  // namespace energy_balance

template <class Sink>
void KZEORXR::walk_energy_balance(Sink& out, const double* x, int pt, const IndexMap& m) const {
  const GridPoint g = m.point(pt);
  const int temp = m.var_Temp[pt];
  const int eq = m.eqn_Temp[pt];

  if (g.inlet() || g.zone_start() || energyMode != 1) {
    // Continuity with the inlet or the point before.
    const int before = g.inlet() ? m.var_INLET_Temp : m.var_Temp[pt - 1];
    out.residual(eq, [&] { return x[before] - x[temp]; });
    out.entry(eq, before, [] { return 1.0; });
    out.entry(eq, temp, [] { return -1.0; });
  } else {
    const bool radial = reactorType == 1;
    const bool atPointT = tempDepartureFunctionMode != 0;
    const int N = m.pointsPerZone;
    const int first = g.zone * N;
    const std::vector<double>& Drow = collocationOps.firstDerivative[static_cast<std::size_t>(g.j)];
    const int* mf = m.var_MF.row(pt);
    const int* rate = m.var_rate.row(pt);
    const int moles = m.var_MOLES[pt];
    const int z = m.var_Z[pt];
    const int len = m.var_REACTOR_LENGTH, area = m.var_REACTOR_SectionArea;
    const int id = m.var_REACTOR_INLET_ID, od = m.var_REACTOR_INLET_OD;
    const int ca = m.var_CPCorr_a, cb = m.var_CPCorr_b;
    const double phi = zoneFractions[static_cast<std::size_t>(g.zone)];

    // Per active species its heat capacity cp_i and per active reaction
    // its enthalpy dH_q at the point, the same values in the sums and in
    // the entries; at the point's temperature also the temperature slope
    // of the balance through them.
    std::vector<double> cp, dH;
    double G = 0.0, C = 0.0, Q = 0.0, d = 0.0, W = 0.0, slopeT = 0.0;
    if constexpr (Sink::kValues) {
      const double T = x[temp];
      cp.assign(static_cast<std::size_t>(speciesCount), 0.0);
      dH.assign(static_cast<std::size_t>(activeReactionCount), 0.0);
      double dC = 0.0, dQ = 0.0;
      for (int k = 0; k < N; ++k) G += Drow[static_cast<std::size_t>(k)] * x[m.var_Temp[first + k]];
      for (int i : activeSpecies) {
        double& c = cp[static_cast<std::size_t>(i)];
        if (atPointT) {
          c = species_thermo(i, T).heatCapacity / kKjPerKcal;
          dC += x[mf[i]] *
                energy_balance::heat_capacity_slope(speciesProps[static_cast<std::size_t>(i)].get(), columns, T);
        } else {
          c = reactionThermo.speciesCp[static_cast<std::size_t>(i)];
        }
        C += x[mf[i]] * c;
      }
      for (int q = 0; q < activeReactionCount; ++q) {
        double& h = dH[static_cast<std::size_t>(q)];
        if (atPointT) {
          const ReactionThermoAt at = reaction_thermo_at(q, T);
          h = at.dH;
          dQ += x[rate[q]] * at.dHdT;
        } else {
          h = reactionThermo.reactionTerms[static_cast<std::size_t>(q)].enthalpyOverR * kGasConstantKcal;
        }
        Q += x[rate[q]] * h;
      }
      d = (x[od] - x[id]) * x[z] + x[id];
      W = radial ? d * x[area] * phi : x[len] * x[area] * phi;
      if (atPointT) slopeT = G * x[moles] * dC * x[cb] + W * dQ;
    }

    out.residual(eq, [&] {
      const double heat = radial ? d * Q * x[area] * phi : Q * x[len] * x[area] * phi;
      return heat + (C * x[cb] + x[ca]) * x[moles] * G;
    });
    out.entry(eq, moles, [&] { return (C * x[cb] + x[ca]) * G; });
    for (int k = 0; k < N; ++k)
      out.entry(eq, m.var_Temp[first + k], [&] {
        const double slope = (C * x[cb] + x[ca]) * x[moles] * Drow[static_cast<std::size_t>(k)];
        return k == g.j ? slope + slopeT : slope;
      });
    for (int i : activeSpecies)
      out.entry(eq, mf[i], [&] { return G * x[moles] * cp[static_cast<std::size_t>(i)] * x[cb]; });
    out.entry(eq, ca, [&] { return G * x[moles]; });
    out.entry(eq, cb, [&] { return C * x[moles] * G; });
    for (int q = 0; q < activeReactionCount; ++q)
      out.entry(eq, rate[q], [&] { return dH[static_cast<std::size_t>(q)] * W; });
    if (radial) {
      out.entry(eq, id, [&] { return (1.0 - x[z]) * x[area] * Q * phi; });
      out.entry(eq, od, [&] { return x[z] * x[area] * Q * phi; });
      out.entry(eq, z, [&] { return (x[od] - x[id]) * x[area] * Q * phi; });
      out.entry(eq, area, [&] { return d * Q * phi; });
    } else {
      out.entry(eq, len, [&] { return x[area] * phi * Q; });
      out.entry(eq, area, [&] { return x[len] * phi * Q; });
    }
  }

  if (g.last()) {
    const int outlet = m.eqn_OutLET_Temp;
    out.residual(outlet, [&] { return x[temp] - x[m.var_OutLET_Temp]; });
    out.entry(outlet, temp, [] { return 1.0; });
    out.entry(outlet, m.var_OutLET_Temp, [] { return -1.0; });
  }
}

KZ_INSTANTIATE_WALK(walk_energy_balance, const double*, int, const IndexMap&)
