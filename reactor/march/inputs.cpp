// What user_init checks before it marches.  Values the march cannot start
// from refuse it, each with one line on the progress channel:
//   - INLET_Pres, INLET_Temp, REACTOR_LENGTH, PARTICLE_DIAMETER not above 0;
//   - VOID_FRACTION not above 0, or above 1 (1, a bed of voids alone, is a
//     bed that does nothing);
//   - INLET_Moles or an inlet fraction not at least 0;
//   - the bed's cross-section, as the geometry group forms it, not above 0;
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

  int negative = 0;
  int firstNegative = -1;
  for (int i = 0; i < molecularCount; ++i) {
    if (x[m.var_INLET[static_cast<std::size_t>(i)]] >= 0.0) continue;
    if (negative++ == 0) firstNegative = i;
  }
  if (negative > 0) {
    const double y = x[m.var_INLET[static_cast<std::size_t>(firstNegative)]];
    const std::string localName = "INLET_" + speciesNames[firstNegative];
    if (negative == 1)
      refuse(localName.c_str(), y, "is not at least 0");
    else
      refuse(localName.c_str(), y,
             ("is not at least 0, nor are " + std::to_string(negative - 1) + " more inlet fractions").c_str());
  }

  const double ID = x[m.var_REACTOR_INLET_ID], OD = x[m.var_REACTOR_INLET_OD], L = x[m.var_REACTOR_LENGTH];
  const double area = transport::section_area(reactorType, ID, OD, L).value;
  if (!(area > 0.0)) {
    const std::string why = std::string("is not above 0 (") +
                            (transport::radial_bed(reactorType) ? "radial" : "axial") + " bed, " +
                            variable_name("REACTOR_INLET_ID") + " " + number(ID) + ", " +
                            variable_name("REACTOR_INLET_OD") + " " + number(OD) + ")";
    refuse("REACTOR_SectionArea", area, why.c_str());
  } else if (transport::radial_bed(reactorType)) {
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
  if (lumping()) {
    // A core whose carried species are all unfed hands its feed to none of
    // them (the lumped share of a carried species is its own share of the
    // core's carried feed): that feed is dropped too.
    std::vector<std::pair<int, double>> unhanded;
    for (int c = 0; c < coreCount; ++c) {
      if (!(x[m.var_INLET_Core[c]] > 0.0) || x[m.var_INLET_LumpCore[c]] > 0.0) continue;
      for (int i : coreCarbonMaps[static_cast<std::size_t>(c)].memberSpecies) {
        const double y = x[m.var_INLET[static_cast<std::size_t>(i)]];
        if (y > 0.0 && !speciesExcluded[static_cast<std::size_t>(i)]) unhanded.emplace_back(i, y);
      }
    }
    std::stable_sort(unhanded.begin(), unhanded.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (!unhanded.empty())
      report(
          "fed but handed to no carried species (the carried species of their cores are all unfed), dropped from "
          "the feed: %s; %s of the feed in all",
          named(unhanded, true).c_str(), share_of(unhanded).c_str());
  }
  if (lumping() && !sumIsOne) {
    report(
        "the inlet fractions of the carried species sum to %s, not 1: the march takes them normalised, with an "
        "inlet flow of %s kmol/s (the lumped total %s x %s %s)",
        number(carriedSum).c_str(), number(W * moles).c_str(), number(W).c_str(), variable_name("INLET_Moles").c_str(),
        number(moles).c_str());
  }
  return true;
}
