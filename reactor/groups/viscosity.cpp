// The viscosity group: at every point the mixture's dynamic viscosity mu
// ("viscosity_[z,j]", Pa s), one equation "EQN_Viscosity_[z,j]".
//   - Blending point (the inlet point and every point inside a zone): the
//     active species' Refutas blending numbers b_i, weighted by their mass
//     fractions, give S = sum of b_i * x_i * MW_i / M; the blended viscosity
//     value exp(exp((S - 10.975) / 14.534)) - 0.8 times the density M * N /
//     V is the viscosity in millionths:
//         (E - 0.8) * M * N / V - 1000000 * mu
//     entries: the active species' mole fractions in species order, then
//     AMW, MOLES, VolRate, Temp and the point's viscosity.
//   - Zone start: mu(p-1) - mu, entries: mu(p-1), mu.
// (x_i "%s_MF_[z,j]", M "AMW_[z,j]", N "MOLES_[z,j]", V "VolRate_[z,j]",
// T "Temp_[z,j]"; MW_i and the correlation VisA..VisD from the species'
// property row.)
#include <cmath>
#include <cstdint>

#include "model/numerics.h"
#include "reactor/groups/value_bits.h"
#include "reactor/groups/transport.h"
#include "reactor/kzeorxr.h"

namespace transport {

BlendingNumber blending_number(double A, double B, double C, double D, double T) {
  BlendingNumber b;
  b.viscosity = std::exp(A + B / (T + D) + C * std::log(T));
  double L1 = 0.0, d1 = 0.0, L2 = 0.0, d2 = 0.0;
  safe_log(b.viscosity + 0.8, &L1, &d1, nullptr);
  safe_log(L1, &L2, &d2, nullptr);
  b.value = 14.534 * L2 + 10.975;
  b.dT = (C / T - B / ((T + D) * (T + D))) * b.viscosity * d2 * d1 * 14.534;
  return b;
}

BlendedViscosity blended_viscosity(double S) {
  const double c = (S - 10.975) / 14.534;
  const double e1 = std::exp(c);
  const double E = std::exp(e1);
  return {E - 0.8, e1 * E / 14.534};
}

}  // namespace transport

namespace viscosity {

// The blending number of species i at T from its property row.
transport::BlendingNumber species_blending_number(const double* row, const SpeciesColumns& col, double T) {
  return transport::blending_number(row[col.VisA], row[col.VisB], row[col.VisC], row[col.VisD], T);
}

}  // namespace viscosity

// A blending number is a function of its species' correlation and T
// alone, so the numbers kept at a position stand for any species whose
// correlation has the same bits.
void KZEORXR::check_blending_inputs() const {
  RememberedValues::BlendingTable& table = remembered.blending;
  const std::size_t n = activeSpecies.size();
  bool moved = false;
  if (table.correlations.size() != 4 * n) {
    table.correlations.assign(4 * n, 0);
    moved = true;
  }
  std::uint64_t* kept = table.correlations.data();
  const int a = columns.VisA, b = columns.VisB, c = columns.VisC, d = columns.VisD;
  std::uint64_t differ = 0;  // nonzero once a bit differs
  for (int i : activeSpecies) {
    const double* row = speciesProps[static_cast<std::size_t>(i)].get();
    const std::uint64_t bits[4] = {value_bits(row[a]), value_bits(row[b]), value_bits(row[c]), value_bits(row[d])};
    for (int k = 0; k < 4; ++k) {
      differ |= kept[k] ^ bits[k];
      kept[k] = bits[k];
    }
    kept += 4;
  }
  if (moved || differ != 0) {
    table.numbers.forget();
    ++table.remade;
  }
}

// The blending numbers at T: the correlations checked (unless the caller
// did), then T picks one of the two temperatures kept, or the numbers are
// formed at T.
const transport::BlendingNumber* KZEORXR::blending_numbers_at(double T, bool checked) const {
  if (!checked) check_blending_inputs();
  return remembered.blending.numbers.at(T, [&](double at, std::vector<transport::BlendingNumber>& numbers) {
    numbers.resize(activeSpecies.size());
    std::size_t k = 0;
    for (int i : activeSpecies)
      numbers[k++] = viscosity::species_blending_number(speciesProps[static_cast<std::size_t>(i)].get(), columns, at);
  });
}

template <class Sink>
void KZEORXR::walk_viscosity(Sink& out, const double* x, int pt, const IndexMap& m) const {
  const std::size_t p = static_cast<std::size_t>(pt);
  const int mu = m.var_viscosity[p];
  const int eq = m.eqn_Viscosity[p];
  if (m.point(pt).zone_start()) {
    const int before = m.var_viscosity[p - 1];
    out.residual(eq, [&] { return x[before] - x[mu]; });
    out.entry(eq, before, [] { return 1.0; });
    out.entry(eq, mu, [] { return -1.0; });
    return;
  }

  const int* mf = m.var_MF.row(pt);
  const int amw = m.var_AMW[p], moles = m.var_MOLES[p], vol = m.var_VolRate[p], temp = m.var_Temp[p];
  const int mwCol = columns.MW;
  auto row = [&](int i) { return speciesProps[static_cast<std::size_t>(i)].get(); };

  // S, its temperature derivative G, and the blended value with its slope;
  // each species' blending number (one per active species, in their order)
  // stays where its entry reads it again.
  double T = 0.0, M = 0.0, N = 0.0, V = 0.0, S = 0.0, G = 0.0, rho = 0.0;
  transport::BlendedViscosity blend;
  const transport::BlendingNumber* blending = nullptr;
  if constexpr (Sink::kValues) {
    T = x[temp], M = x[amw], N = x[moles], V = x[vol];
    blending = blending_numbers_at(T);
    std::size_t k = 0;
    for (int i : activeSpecies) {
      const transport::BlendingNumber& b = blending[k++];
      S += b.value * x[mf[i]] * row(i)[mwCol] / M;
      G += b.dT * x[mf[i]] * row(i)[mwCol] / M;
    }
    blend = transport::blended_viscosity(S);
    rho = M * N / V;
  }

  out.residual(eq, [&] { return blend.value * M * N / V - 1000000 * x[mu]; });
  std::size_t k = 0;
  for (int i : activeSpecies) {
    out.entry(eq, mf[i], [&] { return blend.dS * rho * blending[k].value * row(i)[mwCol] / M; });
    ++k;
  }
  out.entry(eq, amw, [&] { return blend.value * N / V - (N / V) * blend.dS * S; });
  out.entry(eq, moles, [&] { return blend.value * M / V; });
  out.entry(eq, vol, [&] { return -blend.value * M * N / (V * V); });
  out.entry(eq, temp, [&] { return blend.dS * rho * G; });
  out.entry(eq, mu, [] { return -1000000.0; });
}

KZ_INSTANTIATE_WALK(walk_viscosity, const double*, int, const IndexMap&)

// A zone start takes the viscosity of the point before, which the march
// set there first.
void KZEORXR::init_viscosity(double* x, int pt, const IndexMap& m, bool checked) const {
  const std::size_t p = static_cast<std::size_t>(pt);
  double& mu = x[m.var_viscosity[p]];
  if (m.point(pt).zone_start()) {
    mu = x[m.var_viscosity[p - 1]];
    return;
  }
  const int* mf = m.var_MF.row(pt);
  const double T = x[m.var_Temp[p]], M = x[m.var_AMW[p]], N = x[m.var_MOLES[p]], V = x[m.var_VolRate[p]];
  const transport::BlendingNumber* blending = blending_numbers_at(T, checked);
  double S = 0.0;
  std::size_t k = 0;
  for (int i : activeSpecies) {
    const double* row = speciesProps[static_cast<std::size_t>(i)].get();
    S += blending[k++].value * x[mf[i]] * row[columns.MW] / M;
  }
  mu = transport::blended_viscosity(S).value * M * N / V / 1000000;
}
