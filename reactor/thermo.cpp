/*
 * Evaluates species properties at a temperature by integrating heat-capacity polynomials from the
 * reference temperature, and sums them into reaction values. species_thermo does the work for one
 * property row. reaction_thermo_at calls it at the caller's temperature, while
 * build_reaction_thermo calls it at one fixed temperature and stores the results per reaction and
 * per species. Sums run in kJ and are divided by kKjPerKcal only when results are written out.
 */
#include "reactor/thermo.h"

#include <cmath>
#include <cstddef>

namespace {

// A heat-capacity polynomial a + b T + c T^2 + d T^3, kJ/(mol K).
struct CpPolynomial {
  double a, b, c, d;
};

// Integral of the polynomial from the reference temperature to T.
double enthalpy_integral(const CpPolynomial& p, double T) {
  const double T0 = kThermoReferenceT;
  return p.a * (T - T0) + p.b * (T * T - T0 * T0) / 2.0 + p.c * (T * T * T - T0 * T0 * T0) / 3.0 +
         p.d * (T * T * T * T - T0 * T0 * T0 * T0) / 4.0;
}

// Integral of the polynomial divided by T from the reference temperature to
// T, given ln(T / T0).
double entropy_integral(const CpPolynomial& p, double T, double logRatio) {
  // Dividing by T lowers each power by one, so the constant term integrates to a logarithm, which
  // the caller computes once for the species and its elements.
  const double T0 = kThermoReferenceT;
  return p.a * logRatio + p.b * (T - T0) + p.c * (T * T - T0 * T0) / 2.0 + p.d * (T * T * T - T0 * T0 * T0) / 3.0;
}

// The element terms: per element the column counting its atoms, the weight
// of one atom and the element's reference heat capacity.
struct ElementTerm {
  // A pointer to member, so the constant table can name a column whose position is known only from
  // the columns object passed in.
  int SpeciesColumns::*count;
  double weight;
  CpPolynomial cp;
};
const ElementTerm kElementTerms[] = {
    {&SpeciesColumns::CarbonNum, 0.5,
     {0.029317999999639997, -2.40000134e-06, 4.000000840000001e-09, -9.999981199999999e-13}},
    {&SpeciesColumns::HydrogenNum, 1.0,
     {-0.0044836999983599996, 5.550000015999999e-05, -4.00000084e-08, 8.999999799999998e-12}},
    {&SpeciesColumns::TotalSulfur, 1.0, {0.025027, -1.09e-05, 1e-08, -6e-12}},
    {&SpeciesColumns::TotalNitrogen, 0.5, {0.030858, -1.22e-05, 2e-08, -1.0000000000000001e-11}},
    {&SpeciesColumns::TotalOxygen, 0.5, {0.028073, -2e-08, 2e-08, -1.0000000000000001e-11}},
};

const double* row_of(const SpeciesRows& rows, int species) { return rows[static_cast<std::size_t>(species)].get(); }

}  // namespace

SpeciesThermo species_thermo(const double* row, const SpeciesColumns& columns, double T) {
  // The columns read in this function must be resolved: a missing one is -1 and would index before
  // the row.
  const double Hform = row[columns.Hform];
  const double Gform = row[columns.Gform];
  // The row's coefficients are per 1000 of the kJ-based unit that the element polynomials use, so
  // they are scaled before the two are combined.
  const CpPolynomial own{row[columns.Cp_a] / 1000.0, row[columns.Cp_b] / 1000.0, row[columns.Cp_c] / 1000.0,
                         row[columns.Cp_d] / 1000.0};
  const double logRatio = std::log(T / kThermoReferenceT);
  double elementH = 0.0;
  double elementS = 0.0;
  double elementCp = 0.0;
  for (const ElementTerm& e : kElementTerms) {
    const double atoms = row[columns.*e.count];
    elementH += e.weight * atoms * enthalpy_integral(e.cp, T);
    elementS += e.weight * atoms * entropy_integral(e.cp, T, logRatio);
    elementCp += e.weight * atoms * (e.cp.a + e.cp.b * T + e.cp.c * T * T + e.cp.d * T * T * T);
  }
  SpeciesThermo out;
  out.enthalpy = Hform + enthalpy_integral(own, T) - elementH;
  // At the reference temperature G = H - T S gives the starting entropy: Hform -100 and Gform -40
  // give -60 / 298.15, about -0.201 kJ/(mol K). Both integrals vanish there.
  out.entropy = (Hform - Gform) / kThermoReferenceT + entropy_integral(own, T, logRatio) - elementS;
  out.heatCapacity = own.a + own.b * T + own.c * T * T + own.d * T * T * T;
  // The derivative of each enthalpy integral is its polynomial at T, so this is the exact slope of
  // out.enthalpy.
  out.enthalpySlope = out.heatCapacity - elementCp;
  return out;
}

ReactionThermoAt reaction_thermo_at(const ReactionRecord& reaction, const SpeciesRows& rows,
                                    const SpeciesColumns& columns, double T) {
  double dH = 0.0, dG = 0.0, dCp = 0.0, slope = 0.0;
  for (int j = 0; j < reaction.reactantCount; ++j) {
    const double nu = reaction.reactantCoefs[j];
    const SpeciesThermo s = species_thermo(row_of(rows, reaction.reactants[j]), columns, T);
    dH -= nu * s.enthalpy;
    // Entropy is per K, so T times it is in kJ/mol like the enthalpy; both must be taken at the
    // same T.
    dG -= nu * (s.enthalpy - T * s.entropy);
    dCp -= nu * s.heatCapacity;
    slope -= nu * s.enthalpySlope;
  }
  for (int j = 0; j < reaction.productCount; ++j) {
    const double nu = reaction.productCoefs[j];
    const SpeciesThermo s = species_thermo(row_of(rows, reaction.products[j]), columns, T);
    dH += nu * s.enthalpy;
    dG += nu * (s.enthalpy - T * s.entropy);
    dCp += nu * s.heatCapacity;
    slope += nu * s.enthalpySlope;
  }
  // The values fill ReactionThermoAt by position: dH, dG, dCp, dHdT.
  return {dH / kKjPerKcal, dG / kKjPerKcal, dCp / kKjPerKcal, slope / kKjPerKcal};
}

ReactionThermo build_reaction_thermo(const ReactionRecord* const* activeReactions, int activeReactionCount,
                                     const SpeciesRows& rows, const SpeciesColumns& columns, int speciesCount,
                                     int h2Index, double refTemp) {
  ReactionThermo thermo;
  thermo.reactionTermCount = activeReactionCount;
  thermo.reactionTerms.resize(static_cast<std::size_t>(activeReactionCount));
  thermo.speciesCp.resize(static_cast<std::size_t>(speciesCount));
  const double T = refTemp;

  for (int k = 0; k < activeReactionCount; ++k) {
    const ReactionRecord& r = *activeReactions[k];
    double dH = 0.0;
    double h2Coef = 0.0;  // the reactant coefficient of H2; a later entry replaces an earlier one
    for (int j = 0; j < r.reactantCount; ++j) {
      // Only reactants are searched, so a reaction that merely yields H2 keeps 0.
      if (r.reactants[j] == h2Index) h2Coef = r.reactantCoefs[j];
      dH -= r.reactantCoefs[j] * species_thermo(row_of(rows, r.reactants[j]), columns, T).enthalpy;
    }
    for (int j = 0; j < r.productCount; ++j)
      dH += r.productCoefs[j] * species_thermo(row_of(rows, r.products[j]), columns, T).enthalpy;

    ReactionThermoTerms& terms = thermo.reactionTerms[static_cast<std::size_t>(k)];
    // Uses the size of dH, so heat released and heat taken up count alike: h2Coef 2 and dH -200
    // kJ/mol give -14.02 - 26.17 = -40.19. A reaction that is not reversible keeps the default 0.
    if (r.reversible > 0) terms.entropyTerm = h2Coef * -7.01 - std::fabs(dH) * 0.547 / kKjPerKcal;
    // The two divisions turn kJ/mol into kcal/mol and then into K: -200 gives about -47.85 and
    // then about -24056.
    terms.enthalpyOverR = dH / kKjPerKcal / kGasConstantKcal;
  }

  // Covers species in no active reaction too, so rows must hold a property row for every index
  // below speciesCount.
  for (int i = 0; i < speciesCount; ++i)
    thermo.speciesCp[static_cast<std::size_t>(i)] =
        species_thermo(row_of(rows, i), columns, T).heatCapacity / kKjPerKcal;
  return thermo;
}
