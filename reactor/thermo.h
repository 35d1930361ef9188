// Thermochemistry of species and reactions.  A species' formation enthalpy,
// formation entropy and ideal-gas heat capacity at a temperature come from
// its property row (formation enthalpy and Gibbs energy at 298.15 K, the
// heat-capacity polynomial, the atom counts); a reaction's enthalpy, Gibbs
// energy and heat-capacity change are the coefficient-weighted sums over
// its reactants and products.  ReactionThermo holds the values at the
// block's reference temperature, for the groups that do not follow the
// temperature of the point.
#pragma once
#include <vector>

#include "model/species_props.h"
#include "reactions/reaction_record.h"
#include "reactor/species_columns.h"

// Gas constant in kcal/(mol K) and the kJ-to-kcal divisor, as the kinetic
// and thermochemical formulas use them.
constexpr double kGasConstantKcal = 0.001988995215;
constexpr double kKjPerKcal = 4.18;
constexpr double kThermoReferenceT = 298.15;

struct SpeciesThermo {
  double enthalpy = 0.0;      // kJ/mol, of formation at T, less the element terms
  double entropy = 0.0;       // kJ/(mol K), of formation at T, less the element terms
  double heatCapacity = 0.0;  // kJ/(mol K), the species' own
  double enthalpySlope = 0.0; // kJ/(mol K), d enthalpy / dT: the heat capacity less the element terms'
};

// One species at temperature T (K > 0) from its property row.
SpeciesThermo species_thermo(const double* row, const SpeciesColumns& columns, double T);

struct ReactionThermoAt {
  double dH = 0.0;   // kcal/mol, products minus reactants
  double dG = 0.0;   // kcal/mol
  double dCp = 0.0;  // kcal/(mol K), the species' own heat capacities, products minus reactants
  // kcal/(mol K), d dH / dT: dCp for a reaction balanced in its elements,
  // and the exact slope (element terms included) for one that is not.
  double dHdT = 0.0;
};

// One reaction at temperature T from the rows of its species.
ReactionThermoAt reaction_thermo_at(const ReactionRecord& reaction, const SpeciesRows& rows,
                                    const SpeciesColumns& columns, double T);

// The values at the reference temperature, per active reaction (entry k
// belongs to the k-th active reaction) and per species.
struct ReactionThermoTerms {
  double entropyTerm = 0.0;    // reversible: -7.01 h - 0.547 |dH| / 4.18 (h the H2 reactant coefficient); else 0
  double enthalpyOverR = 0.0;  // dH / 4.18 / 0.001988995215, K
};
struct ReactionThermo {
  int reactionTermCount = 0;
  std::vector<ReactionThermoTerms> reactionTerms;
  std::vector<double> speciesCp;  // kcal/(mol K) at the reference temperature, every species
};

// The reference-temperature values of the active reactions (dH in kJ/mol
// from species_thermo) and the heat capacities of speciesCount species.
// h2Index is the species index of "H2", whose reactant coefficient enters
// the entropy term.
ReactionThermo build_reaction_thermo(const ReactionRecord* const* activeReactions, int activeReactionCount,
                                     const SpeciesRows& rows, const SpeciesColumns& columns, int speciesCount,
                                     int h2Index, double refTemp);
