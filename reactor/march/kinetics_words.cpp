// The kinetics in the lines that end or refuse a march: the first stage of
// the kinetics that is not finite at the inlet, and the largest rate of a
// state with its forward rate constant and the family parameters it comes
// from, where the kinetics move the state faster than the march can
// follow.  They read ode_rhs's scratch after its last call (local point 0).
#include <cmath>
#include <string>
#include <vector>

#include "reactor/kzeorxr.h"
#include "reactor/march/stop_causes.h"
#include "reactor/thermo.h"
#include "shell/strings.h"

namespace {

std::string number(double value) { return formatted("%.9g", value); }

// A family's kinetic parameter, named with its value.
std::string parameter(const KZEORXR& b, const double* x, const char* prefix, const std::vector<int>& at, int f) {
  return b.variable_name((prefix + b.familyNames[f]).c_str()) + " " + number(x[at[static_cast<std::size_t>(f)]]);
}

// Active reaction k with its family.
std::string reaction(const KZEORXR& b, int k) {
  const int f = b.activeReactions[static_cast<std::size_t>(k)]->familyCode;
  return formatted("%s (family %s)", b.reaction_name(k), b.familyNames[f].c_str());
}

// Active reaction k's forward rate constant with what it is made of.
std::string forward_constant(const KZEORXR& b, const double* x, int k) {
  const IndexMap& m = b.indexMap;
  const IndexMap& l = b.localIndexMap;
  const double* s = b.marchWork.scratch.data();
  const double T = s[l.var_Temp[0]];
  const int f = b.activeReactions[static_cast<std::size_t>(k)]->familyCode;
  const double dH = b.tempDepartureFunctionMode == 0
                        ? b.reactionThermo.reactionTerms[static_cast<std::size_t>(k)].enthalpyOverR * kGasConstantKcal
                        : b.reaction_thermo_at(k, T).dH;
  const double A = dH * x[m.var_alpha[static_cast<std::size_t>(f)]] + x[m.var_E0[static_cast<std::size_t>(f)]];
  return formatted(
      "%s = exp(ln 10 x %s - A / (R T)) at T %s K, with the activation energy A = %s x dH %s + %s = %s "
      "kcal/mol",
      number(s[l.var_kfwd.row(0)[k]]).c_str(), parameter(b, x, "lgA_", m.var_lgA, f).c_str(), number(T).c_str(),
      parameter(b, x, "alpha_", m.var_alpha, f).c_str(), number(dH).c_str(),
      parameter(b, x, "E0_", m.var_E0, f).c_str(), number(A).c_str());
}

}  // namespace

namespace stopcauses {

std::string largest_rate_words(const KZEORXR& b, const double* x) {
  const int reactions = b.activeReactionCount;
  if (reactions == 0) return std::string();
  const double* s = b.marchWork.scratch.data();
  const int* rate = b.localIndexMap.var_rate.row(0);
  int largest = 0;
  for (int k = 1; k < reactions; ++k)
    if (std::fabs(s[rate[k]]) > std::fabs(s[rate[largest]])) largest = k;
  return formatted("the rates reach %s, that of %s, whose forward rate constant is %s",
                   number(s[rate[largest]]).c_str(), reaction(b, largest).c_str(),
                   forward_constant(b, x, largest).c_str());
}

std::string inlet_kinetics_cause(const KZEORXR& b, const double* x, const double* slope) {
  const IndexMap& m = b.indexMap;
  const IndexMap& l = b.localIndexMap;
  const double* s = b.marchWork.scratch.data();
  const double T = s[l.var_Temp[0]];
  const int reactions = b.activeReactionCount;
  const int* kfwd = l.var_kfwd.row(0);
  const int* keq = l.var_keq.row(0);
  const int* rate = l.var_rate.row(0);
  // The active reaction of a table's first value that is not finite, and
  // how many are not; -1 for none.
  auto first_not_finite = [&](const int* at, int& count) {
    int first = -1;
    count = 0;
    for (int k = 0; k < reactions; ++k) {
      if (at[k] < 0 || std::isfinite(s[at[k]])) continue;
      if (count++ == 0) first = k;
    }
    return first;
  };
  const std::string of = " of the " + std::to_string(reactions) + " active reactions";
  int count = 0;
  if (const int k = first_not_finite(kfwd, count); k >= 0)
    return formatted("the forward rate constants of %d%s are not finite, the first that of %s: %s", count, of.c_str(),
                     reaction(b, k).c_str(), forward_constant(b, x, k).c_str());
  if (const int k = first_not_finite(keq, count); k >= 0) {
    const int f = b.activeReactions[static_cast<std::size_t>(k)]->familyCode;
    const std::string from = b.tempDepartureFunctionMode == 0
                                 ? parameter(b, x, "deltaSCoeff_", m.var_deltaSCoeff, f) +
                                       " and the reaction's enthalpy and entropy at RefTemp"
                                 : std::string("the reaction's Gibbs energy at that temperature");
    return formatted("the equilibrium constants of %d%s are not finite, the first that of %s: %s at T %s K, from %s",
                     count, of.c_str(), reaction(b, k).c_str(), number(s[keq[k]]).c_str(), number(T).c_str(),
                     from.c_str());
  }
  if (const int k = first_not_finite(rate, count); k >= 0)
    return formatted("the rates of %d%s are not finite, the first that of %s, %s, whose forward rate constant is %s",
                     count, of.c_str(), reaction(b, k).c_str(), number(s[rate[k]]).c_str(),
                     forward_constant(b, x, k).c_str());
  // The net generations sum the rates, and the heat the reactions release
  // sums them times their heats: where a sum overflows, the largest rate
  // and its forward rate constant.
  if (reactions == 0) return std::string();
  const std::string rates = largest_rate_words(b, x);
  int species = 0;
  for (int i : b.activeSpecies)
    if (!std::isfinite(s[l.var_ngen.row(0)[i]])) ++species;
  if (species > 0)
    return formatted("the net generations of %d species, sums of the rates, are not finite: %s", species,
                     rates.c_str());
  for (int i : b.activeSpecies)
    if (!std::isfinite(slope[i])) return std::string();
  const double C = b.marchWork.heatCapacity, corrected = b.marchWork.inletCapacity;
  if (b.energyMode != 1 || std::isfinite(slope[b.speciesCount]) || !(C > 0.0) ||
      !(corrected >= kSmallCapacityShare * C))
    return std::string();
  return formatted(
      "the temperature's slope divides the heat the reactions release by the corrected heat capacity "
      "%.3g (C %.6g) times the total flow, %s kmol/s, and the quotient overflows: %s",
      corrected, C, number(x[m.var_MOLES[0]]).c_str(), rates.c_str());
}

}  // namespace stopcauses
