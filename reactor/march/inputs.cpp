// What user_init checks before it marches.  Values the march cannot start
// from refuse it, each with one line on the progress channel:
//   - INLET_Pres, INLET_Temp, REACTOR_LENGTH, PARTICLE_DIAMETER not above 0;
//   - VOID_FRACTION not above 0, or above 1 (1, a bed of voids alone, is a
//     bed that does nothing);
//   - INLET_Moles or an inlet fraction not at least 0;
//   - PARTICLE_DENSITY, TURB_COEF, LAM_COEF, a site amount (CAT_MOL_%s),
//     an activation energy (E0_%s) or an activity not at least 0: 0 is a
//     bed without catalyst mass or friction, a value below 0 has no
//     meaning (the reactions would run backwards, the pressure rise);
//   - an axial bed's REACTOR_INLET_ID or REACTOR_INLET_OD below 0 (its
//     cross-section squares them), or its cross-section, as the geometry
//     group forms it, not above 0;
//   - a radial bed's flow area, pi L times the diameter the gas passes, not
//     above 0 at the inner or the outer wall (the velocity divides by it);
//   - no inlet flow: INLET_Moles, or the carried species' fractions (in the
//     lumping mode their lumped total), 0;
//   - fragment mode: inlet fractions of the carried species that do not sum
//     to 1 within 1e-6.  The inlet and point equations take them as given,
//     while the march's flows renormalise them, so no solution could agree
//     with both.
// What the march then works with is said as well:
//   - the fed species the network does not carry (excluded by the
//     settings), with their shares of the feed: their feed is dropped;
//   - lumping mode: the fed species of cores whose carried species are all
//     unfed, whose feed the lumping hands to no species;
//   - lumping mode: the fed species the lumping does not carry of cores
//     that carry fed species, whose feed it hands to those;
//   - lumping mode: inlet fractions of the carried species that do not sum
//     to 1 are taken normalised, with the lumped total times INLET_Moles as
//     the inlet flow.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "reactor/groups/transport.h"
#include "reactor/kzeorxr.h"
#include "reactor/march/stop_causes.h"
#include "shell/strings.h"

namespace {

constexpr double kFeedSumTolerance = 1e-6;
// Fed species named in one line at most; the rest are counted.
constexpr std::size_t kNamedAtMost = 10;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// A share of the feed, in per cent to three digits.
std::string percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g %%", 100.0 * share);
  return text;
}

// The carried species of a core nearest a carbon number on either side
// (one where the other side has none), as the line that drops a feed
// names them.
std::string carried_near(const CoreCarbonMap& map, double carbon, const std::string* names) {
  int below = -1, above = -1;
  for (std::size_t a = 0; a < map.activeSpecies.size(); ++a) {
    if (map.activeCarbon[a] <= carbon) below = static_cast<int>(a);
    if (map.activeCarbon[a] >= carbon && above < 0) above = static_cast<int>(a);
  }
  if (below < 0 && above < 0) return "its core carries no species";
  std::string text = "its core carries ";
  if (below >= 0) text += names[map.activeSpecies[static_cast<std::size_t>(below)]];
  if (below >= 0 && above >= 0 && above != below) text += " and ";
  if (above >= 0 && above != below) text += names[map.activeSpecies[static_cast<std::size_t>(above)]];
  return text + " near it";
}

// The fed species each core does not carry whose feed it hands, by mass,
// to the fed species it carries, core by core in carbon order, as the line
// that says so names them ("NP_C23 5 %, NP_C25 5 % and NP_C27 5 % to
// NP_C26"; the first few of many); empty where none is.  A core whose
// carried species are all unfed hands its feed to none (said apart).
// share becomes their share of the feed.
std::string handed_over(const std::vector<CoreCarbonMap>& maps, const double* x, const IndexMap& m,
                        const std::string* names, const std::vector<int>& excluded, double fedTotal, double& share) {
  std::string text;
  std::size_t named = 0, unnamed = 0;
  share = 0.0;
  for (std::size_t c = 0; c < maps.size(); ++c) {
    if (!(x[m.var_INLET_LumpCore[c]] > 0.0)) continue;
    const CoreCarbonMap& map = maps[c];
    std::vector<std::string> given, takers;
    for (std::size_t k = 0; k < map.memberSpecies.size(); ++k) {
      const int i = map.memberSpecies[k];
      const double y = x[m.var_INLET[static_cast<std::size_t>(i)]];
      if (!(y > 0.0) || excluded[static_cast<std::size_t>(i)]) continue;
      if (map.memberActivePos[k] >= 0) {
        takers.push_back(names[i]);
        continue;
      }
      share += y / fedTotal;
      if (named + given.size() < kNamedAtMost)
        given.push_back(names[i] + " " + percent(y / fedTotal));
      else
        ++unnamed;
    }
    if (given.empty()) continue;
    named += given.size();
    text += (text.empty() ? "" : "; ") + listed(given) + " to " + listed(takers);
  }
  if (unnamed > 0) text += "; and " + std::to_string(unnamed) + " more";
  return text;
}

}  // namespace

std::string KZEORXR::variable_name(const char* localName) const {
  return std::string(name()) + "." + to_upper(localName);
}

std::vector<std::pair<int, double>> KZEORXR::fed_but_not_carried(const double* x) const {
  const IndexMap& m = indexMap;
  std::vector<std::pair<int, double>> fed;
  for (int i = 0; i < molecularCount; ++i) {
    const double y = x[m.var_INLET[static_cast<std::size_t>(i)]];
    if (speciesExcluded[static_cast<std::size_t>(i)] && y > 0.0) fed.emplace_back(i, y);
  }
  std::stable_sort(fed.begin(), fed.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return fed;
}

bool KZEORXR::march_inputs_usable(double* x) {
  const IndexMap& m = indexMap;
  bool usable = true;
  auto refuse = [&](const char* localName, double value, const char* why) {
    report("cannot start: %s = %s %s", variable_name(localName).c_str(), number(value).c_str(), why);
    usable = false;
  };

  const std::pair<const char*, int> positive[] = {{"INLET_Pres", m.var_INLET_Pres},
                                                  {"INLET_Temp", m.var_INLET_Temp},
                                                  {"REACTOR_LENGTH", m.var_REACTOR_LENGTH},
                                                  {"PARTICLE_DIAMETER", m.var_PARTICLE_DIAMETER}};
  for (const auto& [localName, at] : positive)
    if (!(x[at] > 0.0)) refuse(localName, x[at], "is not above 0");
  const double voids = x[m.var_VOID_FRACTION];
  if (!(voids > 0.0 && voids <= 1.0)) refuse("VOID_FRACTION", voids, "is not above 0 and at most 1");
  if (!(x[m.var_INLET_Moles] >= 0.0)) refuse("INLET_Moles", x[m.var_INLET_Moles], "is not at least 0");

  // Values whose meaning ends at 0 (no catalyst mass, no friction): 0 is
  // taken, a negative value would turn the reactions or the pressure drop
  // round.
  const std::pair<const char*, int> atLeastZero[] = {
      {"PARTICLE_DENSITY", m.var_PARTICLE_DENSITY}, {"TURB_COEF", m.var_TURB_COEF}, {"LAM_COEF", m.var_LAM_COEF}};
  for (const auto& [localName, at] : atLeastZero)
    if (!(x[at] >= 0.0)) refuse(localName, x[at], "is not at least 0");
  // Of a list of variables, the first below 0 (or not a number), and how
  // many more of the list are.
  auto refuse_negative = [&](const std::vector<int>& at, const char* prefix, const auto& names, const char* others) {
    int negative = 0;
    std::size_t first = 0;
    for (std::size_t k = 0; k < at.size(); ++k) {
      if (at[k] < 0 || x[at[k]] >= 0.0) continue;
      if (negative++ == 0) first = k;
    }
    if (negative == 0) return;
    std::string why = "is not at least 0";
    if (negative > 1) why += ", nor are " + std::to_string(negative - 1) + " more " + others;
    refuse((prefix + names[first]).c_str(), x[at[first]], why.c_str());
  };
  refuse_negative(m.var_INLET, "INLET_", speciesNames, "inlet fractions");
  refuse_negative(m.var_CAT_MOL, "CAT_MOL_", siteNames, "site amounts");
  refuse_negative(m.var_E0, "E0_", familyNames, "activation energies");
  refuse_negative(m.var_activity, "", activityNames, "activities");

  const bool radial = transport::radial_bed(reactorType);
  const double ID = x[m.var_REACTOR_INLET_ID], OD = x[m.var_REACTOR_INLET_OD], L = x[m.var_REACTOR_LENGTH];
  // The axial bed's cross-section squares the diameters, so that a
  // negative one would pass for its opposite (the radial bed's walls are
  // checked below).
  bool diameterRefused = false;
  for (const auto& [localName, diameter] : {std::pair{"REACTOR_INLET_ID", ID}, std::pair{"REACTOR_INLET_OD", OD}}) {
    if (radial || diameter >= 0.0) continue;
    refuse(localName, diameter, "is not at least 0");
    diameterRefused = true;
  }
  const double area = transport::section_area(reactorType, ID, OD, L).value;
  if (diameterRefused) {
    // The cross-section follows from the diameters refused.
  } else if (!(area > 0.0)) {
    const std::string why = std::string("is not above 0 (") + (radial ? "radial" : "axial") + " bed, " +
                            variable_name("REACTOR_INLET_ID") + " " + number(ID) + ", " +
                            variable_name("REACTOR_INLET_OD") + " " + number(OD) + ")";
    refuse("REACTOR_SectionArea", area, why.c_str());
  } else if (radial) {
    // The gas of a radial bed flows through the cylinder of diameter ID +
    // (OD - ID) Z, whose area shrinks towards the smaller wall: it must be
    // above 0 at both walls.
    struct Wall {
      const char* localName;
      double Z;
      const char* passage;
    };
    const Wall walls[] = {{"REACTOR_INLET_ID", 0.0, "enters"}, {"REACTOR_INLET_OD", 1.0, "leaves"}};
    for (const Wall& wall : walls) {
      const double wallArea = transport::radial_flow_area(ID, OD, L, wall.Z);
      if (wallArea > 0.0) continue;
      const std::string why = std::string("is not above 0 (radial bed: the gas ") + wall.passage +
                              " through a flow area of " + wall.localName + " x pi x " +
                              variable_name("REACTOR_LENGTH") + " " + number(L) + " = " + number(wallArea) + " m2)";
      refuse(wall.localName, transport::radial_diameter(ID, OD, wall.Z), why.c_str());
    }
  }
  if (!usable) return false;

  // The feed: every fraction is at least 0 now.
  double fedTotal = 0.0, carriedSum = 0.0;
  for (int i = 0; i < molecularCount; ++i) {
    const double y = x[m.var_INLET[static_cast<std::size_t>(i)]];
    fedTotal += y;
    if (!speciesExcluded[static_cast<std::size_t>(i)]) carriedSum += y;
  }
  const std::vector<std::pair<int, double>> dropped = fed_but_not_carried(x);
  auto named = [&](const std::vector<std::pair<int, double>>& list, bool asShares) {
    std::string text;
    for (std::size_t k = 0; k < list.size() && k < kNamedAtMost; ++k) {
      const auto& [i, y] = list[k];
      text += (k > 0 ? ", " : "") + speciesNames[i] + " " + (asShares ? percent(y / fedTotal) : number(y));
    }
    if (list.size() > kNamedAtMost) text += ", and " + std::to_string(list.size() - kNamedAtMost) + " more";
    return text;
  };
  auto share_of = [&](const std::vector<std::pair<int, double>>& list) {
    double share = 0.0;
    for (const auto& d : list) share += d.second;
    return percent(share / fedTotal);
  };
  const bool sumIsOne = std::fabs(carriedSum - 1.0) <= kFeedSumTolerance;

  if (!lumping() && !sumIsOne) {
    std::string line = "cannot start: the inlet fractions of the carried species sum to " + number(carriedSum) +
                       ", not 1 (the fragment mode takes them as given)";
    if (!dropped.empty()) line += "; fed but not carried: " + named(dropped, false);
    report("%s", line.c_str());
    return false;
  }
  if (!dropped.empty())
    report("fed but not carried (excluded by the settings), dropped from the feed: %s; %s of the feed in all",
           named(dropped, true).c_str(), share_of(dropped).c_str());
  // Without flow the mixture has no mean weight: its mass fractions and
  // viscosity would be 0/0, and there is nothing to march.
  const double moles = x[m.var_INLET_Moles];
  double W = carriedSum;
  if (lumping()) {
    init_inlet_lumps(x, m);
    W = x[m.var_INLET_Total_Wt_Lump];
  }
  if (!(W * moles > 0.0)) {
    report(
        "cannot start: no inlet flow (%s %s, carried inlet fractions summing to %s): the bed has no mixture to "
        "march",
        variable_name("INLET_Moles").c_str(), number(moles).c_str(), number(lumping() ? W : carriedSum).c_str());
    return false;
  }
  double droppedShare = 0.0;
  for (const auto& d : dropped) droppedShare += d.second / fedTotal;
  if (lumping()) {
    // A core whose carried species are all unfed hands its feed to none of
    // them (the lumped share of a carried species is its own share of the
    // core's carried feed): that feed is dropped too.  Each species is named
    // with the carried species of its core nearest its carbon number on
    // either side, which a feed would make take it.
    std::vector<std::pair<int, double>> unhanded;
    std::vector<std::string> near;  // by species
    for (int c = 0; c < coreCount; ++c) {
      if (!(x[m.var_INLET_Core[c]] > 0.0) || x[m.var_INLET_LumpCore[c]] > 0.0) continue;
      const CoreCarbonMap& map = coreCarbonMaps[static_cast<std::size_t>(c)];
      for (std::size_t k = 0; k < map.memberSpecies.size(); ++k) {
        const int i = map.memberSpecies[k];
        const double y = x[m.var_INLET[static_cast<std::size_t>(i)]];
        if (!(y > 0.0) || speciesExcluded[static_cast<std::size_t>(i)]) continue;
        unhanded.emplace_back(i, y);
        if (near.empty()) near.resize(static_cast<std::size_t>(speciesCount));
        near[static_cast<std::size_t>(i)] = carried_near(map, map.memberCarbon[k], speciesNames.get());
      }
    }
    std::stable_sort(unhanded.begin(), unhanded.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (!unhanded.empty()) {
      std::string list;
      for (std::size_t k = 0; k < unhanded.size() && k < kNamedAtMost; ++k) {
        const int i = unhanded[k].first;
        list += (k > 0 ? ", " : "") + speciesNames[i] + " " + percent(unhanded[k].second / fedTotal) + " (" +
                near[static_cast<std::size_t>(i)] + ")";
      }
      if (unhanded.size() > kNamedAtMost) list += ", and " + std::to_string(unhanded.size() - kNamedAtMost) + " more";
      report(
          "fed but handed to no carried species (the carried species of their cores are all unfed), dropped from "
          "the feed: %s; %s of the feed in all: a core hands the feed of the species it does not carry to those it "
          "does that are fed, so feed one of those named beside, or set ARMMode 1 in KZRXRCfg.dat, whose fragment "
          "mode carries every species as fed",
          list.c_str(), share_of(unhanded).c_str());
      for (const auto& u : unhanded) droppedShare += u.second / fedTotal;
    }
    double handedShare = 0.0;
    const std::string handed =
        handed_over(coreCarbonMaps, x, m, speciesNames.get(), speciesExcluded, fedTotal, handedShare);
    if (!handed.empty())
      report(
          "fed but not carried by the lumping, handed by mass to the fed species their cores carry: %s; %s of the "
          "feed in all",
          handed.c_str(), percent(handedShare).c_str());
  }
  marchWork.droppedFeedShare = droppedShare;
  if (lumping() && !sumIsOne) {
    report(
        "the inlet fractions of the carried species sum to %s, not 1: the march takes them normalised, with an "
        "inlet flow of %s kmol/s (the lumped total %s x %s %s)",
        number(carriedSum).c_str(), number(W * moles).c_str(), number(W).c_str(), variable_name("INLET_Moles").c_str(),
        number(moles).c_str());
  }
  return true;
}

// At the march's first point, before anything is marched: the plug-flow
// right-hand side there, as the integrator's first call forms it (not
// counted among the march's).  With EnergyMode 1 the temperature's slope
// divides by the corrected heat capacity C x CPCorr_b + CPCorr_a, C the
// mole-fraction-weighted heat capacity of the active species: one not
// above 0 refuses the march, naming the three, or, where C itself is not
// above 0 and CPCorr_b is, C and where its species' heat capacities are
// taken.  So does a slope that is not finite, naming a site balance of 0,
// the first stage of the kinetics that is not finite with the inputs it
// comes from (stopcauses::inlet_kinetics_cause), or a corrected heat
// capacity that the temperature's slope overflows over, where the inlet
// shows one, else the inputs the state comes from; and, where the slopes
// are finite, a corrected heat capacity above 0 that the corrections make
// less than stopcauses::kSmallCapacityShare of C.
bool KZEORXR::march_start_usable(double* x) {
  const IndexMap& m = indexMap;
  MarchWork& w = marchWork;
  double* state = w.state.data();
  double* slope = w.slope.data();
  point_state(x, 0, state);
  const long long counted = marchCounters.rhsCalls;
  w.heatCapacity = std::nan("");
  ode_rhs(x[m.var_Z[0]], state, slope, x);
  marchCounters.rhsCalls = counted;

  const double a = x[m.var_CPCorr_a], b = x[m.var_CPCorr_b], C = w.heatCapacity;
  w.inletCapacity = energyMode == 1 ? C * b + a : std::nan("");
  if (energyMode == 1 && std::isfinite(C) && !(C > 0.0) && b > 0.0 && !(C * b + a > 0.0)) {
    report("%s", stopcauses::inlet_heat_capacity_refusal(*this, x).c_str());
    return false;
  }
  if (energyMode == 1 && std::isfinite(C) && !(C * b + a > 0.0)) {
    report(
        "cannot start: the corrected heat capacity C x %s + %s is %s at the inlet, not above 0 (C %s, %s %s, %s %s): "
        "the temperature's slope divides by it",
        variable_name("CPCorr_b").c_str(), variable_name("CPCorr_a").c_str(), number(C * b + a).c_str(),
        number(C).c_str(), variable_name("CPCorr_b").c_str(), number(b).c_str(), variable_name("CPCorr_a").c_str(),
        number(a).c_str());
    return false;
  }

  std::string which;
  int species = 0;
  int first = -1;
  for (int i : activeSpecies) {
    if (std::isfinite(slope[i])) continue;
    if (species++ == 0) first = i;
  }
  if (species > 0) {
    which = speciesNames[first] + "'s flow " + number(slope[first]);
    if (species > 1) which += " and " + std::to_string(species - 1) + " more flows";
  }
  const std::pair<const char*, int> others[] = {{"the temperature ", speciesCount},
                                                {"the pressure ", speciesCount + 1}};
  for (const auto& [what, k] : others)
    if (!std::isfinite(slope[k])) which += (which.empty() ? "" : ", ") + std::string(what) + number(slope[k]);
  if (which.empty()) {
    const std::string refusal = stopcauses::small_inlet_capacity_refusal(*this, x);
    if (refusal.empty()) return true;
    report("%s", refusal.c_str());
    return false;
  }
  std::string cause = stopcauses::site_balance_cause(*this);
  if (cause.empty()) cause = stopcauses::inlet_kinetics_cause(*this, x, slope);
  if (cause.empty()) cause = stopcauses::small_capacity_cause(*this, x, slope);
  if (!cause.empty()) {
    report("cannot start: the slopes of the plug-flow state at the inlet are not finite: %s; %s", which.c_str(),
           cause.c_str());
    return false;
  }
  report(
      "cannot start: the slopes of the plug-flow state at the inlet are not finite: %s; from %s %s, %s %s and an "
      "inlet flow of %s kmol/s",
      which.c_str(), variable_name("INLET_Temp").c_str(), number(x[m.var_INLET_Temp]).c_str(),
      variable_name("INLET_Pres").c_str(), number(x[m.var_INLET_Pres]).c_str(), number(x[m.var_MOLES[0]]).c_str());
  return false;
}

// The Runge-Kutta march's work is known before it starts: four right-hand
// sides a step, RK4Cell_No steps in each interval between two points of a
// zone.  A march whose work exceeds the march's budget is refused.
bool KZEORXR::runge_kutta_within_budget() {
  const ReactorConfig& c = *reactorConfig;
  if (c.ODESolverMode != 0) return true;
  const IndexMap& m = indexMap;
  const long long intervals = static_cast<long long>(m.zoneCount) * (m.pointsPerZone - 1);
  const long long steps = std::max(1, c.RK4Cell_No);
  const long long perStep = 4;
  const long long work = perStep * steps * intervals;
  if (work <= marchWork.budget) return true;
  report(
      "cannot start: the Runge-Kutta march (ODESolverMode 0) takes RK4Cell_No %lld steps in each of its %lld "
      "intervals, %lld right-hand sides a step: %lld right-hand sides, more than the march's budget of %lld "
      "(RK4Cell_No %lld at most, or ODESolverMode 1 for the integrator)",
      steps, intervals, perStep, work, marchWork.budget, marchWork.budget / (perStep * std::max(intervals, 1LL)));
  return false;
}
