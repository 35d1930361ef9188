// The pointwise formulas of four equation groups of the reactor block, as
// pure functions of scalars (value and partials out), so that each can be
// checked on its own numbers:
//   - the forward rate constant (Arrhenius with an Evans-Polanyi activation
//     energy), groups/kfwd.cpp;
//   - the equilibrium constant (van 't Hoff form at the reference
//     temperature, or exp(-dG / (R T)) at the point's temperature),
//     groups/keq.cpp;
//   - the partial pressure in atm, groups/partial_pressure.cpp;
//   - the mean molecular weight of the gas, groups/amw.cpp.
// Temperatures in K, energies in kcal/mol, R = kGasConstantKcal.
#pragma once

namespace chemistry {

// k = exp(ln10 * lgA - A / (T * R)) with A = dH * alpha + E0, and its
// partials.  dHdT is the temperature derivative of dH (0 where dH does not
// follow T).  ln10 is handed in so that a caller evaluates it once.
struct ForwardRate {
  double k = 0.0;
  double activation = 0.0;  // A, kcal/mol
  double dLgA = 0.0;
  double dE0 = 0.0;
  double dAlpha = 0.0;
  double dT = 0.0;
};
ForwardRate forward_rate(double lgA, double E0, double alpha, double dH, double dHdT, double T, double ln10);

// The equilibrium constant and its partials.
struct Equilibrium {
  double keq = 0.0;
  double dT = 0.0;
  double dDeltaSCoeff = 0.0;  // 0 in the form at the point's temperature
};
// Reference-temperature form: exp(deltaSCoeff * entropyTerm - enthalpyOverR / T).
Equilibrium equilibrium_at_reference(double deltaSCoeff, double entropyTerm, double enthalpyOverR, double T);
// Form at the point's temperature: exp(dG / (T * -R)), with dG and dH the
// reaction's Gibbs-energy and enthalpy changes at T (kcal/mol); the
// temperature slope is the Gibbs-Helmholtz one, keq * dH / R / T^2.
Equilibrium equilibrium_at_temperature(double dG, double dH, double T);

// Pascal per atmosphere.
constexpr double kPaPerAtm = 101325;

// A species' partial pressure in atm from the pressure in Pa and its mole
// fraction, the division first.
inline double partial_pressure(double pres, double moleFraction) { return pres / kPaPerAtm * moleFraction; }

// The mean molecular weight M / S of mole fractions y_i with molecular
// weights MW_i, S = sum of y_i, M = sum of y_i * MW_i: a proper weighted
// mean even when the fractions do not sum to 1.
struct MeanWeight {
  double S = 0.0;
  double M = 0.0;
  void add(double y, double mw) {
    S += y;
    M += y * mw;
  }
  double value() const { return M / S; }
  // The partial by the mole fraction of a species of weight mw.
  double slope(double mw) const { return mw / S - M / S / S; }
};

}  // namespace chemistry
