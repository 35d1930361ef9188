/*
 * Judges and words the ways a state of the march fails: a temperature or pressure running to 0,
 * values that are not finite, flows the march refuses, and a parting from what the bed conserves.
 * The smaller functions yield a verdict, a share or a clause, and the line functions put such
 * clauses behind the point's zone, index and Z. For a lost pressure the path runs from a point's
 * flows to the mass share of constant-viscosity species, and from that share to the clause
 * explaining the friction. Nothing is kept between calls; the text is returned for the caller to
 * report.
 */
#include "reactor/march/stop_words.h"

#include <cmath>
#include <vector>

#include "reactor/kzeorxr.h"
#include "reactor/march/stop_causes.h"
#include "shell/strings.h"

namespace stopwords {

namespace {

// The log of the constant viscosity value from which a species counts.
constexpr double kConstantViscosityLog = 25.0;
// The share beyond which the blended value approaches the constant: the
// mild example's bed marches hydrogen with 1 % of a C10 paraffin by mole
// (58 % hydrogen by mass), and no stream above some 86 %.
constexpr double kUnmarchableShare = 0.8;

// A temperature or pressure below this share of the inlet's heads to 0.
constexpr double kHeadingShare = 0.01;

}  // namespace

bool heads_to_zero(Heading what, double value, double inlet, double slope, double rest) {
  // Written as a negated comparison so that a value that is not a number also counts as heading to
  // 0. With an inlet of 700 K, 7 K or less ends here whatever the slope.
  if (!(value > kHeadingShare * inlet)) return true;
  // A bed at or above its inlet temperature is not called cooling to 0, however steep its slope is
  // at the moment.
  if (what == Heading::Temperature && !(value < inlet)) return false;
  // Extends the slope in a straight line over the distance left: 5e5 Pa changing by -3e6 Pa per
  // unit of Z reaches -1e5 Pa after 0.2, so it heads to 0; over 0.1 it would keep 2e5 Pa and does
  // not.
  return value + slope * rest <= 0.0;
}

// Returns an empty string when all three are finite; callers rely on that to go on and look for a
// species at fault.
std::string not_finite(double T, double P, double flow) {
  struct Item {
    const char* name;
    double value;
  };
  std::vector<std::string> nan, inf;
  for (const Item& item : {Item{"T", T}, Item{"P", P}, Item{"the total flow", flow}}) {
    if (std::isnan(item.value)) nan.push_back(item.name);
    if (std::isinf(item.value)) inf.push_back(item.name);
  }
  std::string words;
  if (!nan.empty()) words = listed(nan) + (nan.size() == 1 ? " is not a number" : " are not numbers");
  if (!inf.empty())
    words += (words.empty() ? "" : ", ") + listed(inf) + (inf.size() == 1 ? " is infinite" : " are infinite");
  return words;
}

// Weighs by mass, not by mole: 99 mol of hydrogen at about 2 g/mol with 1 mol of a C10 paraffin at
// about 142 g/mol is some 58 % hydrogen.
double constant_viscosity_share(const KZEORXR& b, const double* flows) {
  const SpeciesColumns& c = b.columns;
  double constant = 0.0, all = 0.0;
  for (int i : b.activeSpecies) {
    const double* row = b.speciesProps[static_cast<std::size_t>(i)].get();
    const double mass = flows[i] * row[c.MW];
    all += mass;
    // The three other coefficients must be exactly 0, so that the viscosity does not vary with
    // temperature, and the constant itself must be large; a species with a small constant adds to
    // the total only.
    if (row[c.VisB] == 0.0 && row[c.VisC] == 0.0 && row[c.VisD] == 0.0 && row[c.VisA] >= kConstantViscosityLog)
      constant += mass;
  }
  // Without a positive total mass there is nothing to divide by, and the share is given as 0.
  return all > 0.0 ? constant / all : 0.0;
}

std::string pressure_clause(const KZEORXR& b, const char* where, double viscosity, double share) {
  std::string clause = pressure_clause(where, viscosity, share);
  const double dropped = b.marchWork.droppedFeedShare;
  // Uses the same threshold as the general clause, so the dropped feed is mentioned only after the
  // words that such a stream cannot be marched.
  if (share > kUnmarchableShare && dropped > 0.0)
    clause += formatted("; the stream is what is left of the feed once %.3g %% of it was dropped at the inlet (the "
                        "species named above as dropped from the feed)",
                        100.0 * dropped);
  return clause;
}

std::string pressure_clause(const char* where, double viscosity, double share) {
  std::string clause = formatted(
      "; the mixture's viscosity %s is %.3g, %.3g %% of its mass being species whose viscosity is the constant "
      "exp(25) (hydrogen, ammonia and the heaviest lumps)",
      where, viscosity, 100.0 * share);
  if (share > kUnmarchableShare)
    clause +=
        ": a stream made almost wholly of them blends to nearly that constant, ten orders of magnitude above a "
        "hydrocarbon stream's viscosity, and its friction takes up any inlet pressure: such a stream cannot be "
        "marched";
  return clause;
}

namespace {

// The flows of every species at point pt (state layout: by species index).
std::vector<double> point_flows(const KZEORXR& b, const double* x, int pt) {
  const IndexMap& m = b.indexMap;
  std::vector<double> flows(static_cast<std::size_t>(b.speciesCount), 0.0);
  // The solution vector holds mole fractions and a total flow, so their product restores the
  // species flows; inactive species stay at 0.
  for (int i : b.activeSpecies) flows[static_cast<std::size_t>(i)] = x[m.var_MF.row(pt)[i]] * x[m.var_MOLES[pt]];
  return flows;
}

}  // namespace

std::string not_finite_line(const KZEORXR& b, const double* x, int pt) {
  const IndexMap& m = b.indexMap;
  const GridPoint g = m.point(pt);
  const double T = x[m.var_Temp[pt]], P = x[m.var_Pres[pt]], flow = x[m.var_MOLES[pt]];
  std::string which = not_finite(T, P, flow);
  // Species are looked at only while T, P and the total flow are finite, and the first one at
  // fault is the one named.
  for (int i : b.activeSpecies)
    if (which.empty() && !std::isfinite(x[m.var_MF.row(pt)[i]]))
      which = "the mole fraction of " + b.speciesNames[i] + " is not finite";
  std::string line =
      formatted("point [%d,%d] Z %.6g: the state is not finite (%s: T %.6g K, P %.6g Pa, flow %.6g kmol/s)", g.zone,
                g.j, x[m.var_Z[pt]], which.c_str(), T, P, flow);
  // The inlet has no point before it, so returning here also keeps the index pt - 1 below from
  // going negative.
  if (pt == 0) return line + "; this is the inlet point, whose state is the feed's";
  const GridPoint before = m.point(pt - 1);
  return line + formatted(
                    "; the last point whose state was finite is [%d,%d] at Z %.6g (T %.6g K, P %.6g Pa, flow "
                    "%.6g kmol/s)",
                    before.zone, before.j, x[m.var_Z[pt - 1]], x[m.var_Temp[pt - 1]], x[m.var_Pres[pt - 1]],
                    x[m.var_MOLES[pt - 1]]);
}

// The species index must be valid, as it picks the name at once. Any fault other than
// FlowBelowZero is worded as a composition the tolerances do not control.
std::string flow_words(const KZEORXR& b, const LowestFlow& low, StateFault fault) {
  const std::string& name = b.speciesNames[low.species];
  if (fault == StateFault::FlowBelowZero) {
    const std::string share = low.total > 0.0 ? formatted("a mole fraction of %.3g of the total flow, %.3g kmol/s",
                                                          low.fraction, low.total)
                                              : formatted("the total flow %.3g kmol/s", low.total);
    return formatted(
        "the flow of %s is %.3g kmol/s, below 0 by more than the march's tolerances allow it, %.3g kmol/s (%s): no "
        "state of the bed has it",
        name.c_str(), low.flow, low.allowed, share.c_str());
  }
  // A mole fraction means nothing over a total that is not above 0, so this case gives the flows
  // alone. Otherwise a flow of -1e-9 within a tolerance of 1e-8 is still a fraction of -0.001 when
  // the total is 1e-6.
  if (!(low.total > 0.0))
    return formatted(
        "the total flow is %.3g kmol/s, not above 0, with the flow of %s at %.3g kmol/s, within the march's "
        "tolerances of %.3g kmol/s: they do not control a composition there",
        low.total, name.c_str(), low.flow, low.allowed);
  return formatted(
      "the flow of %s is %.3g kmol/s, within the march's tolerances of %.3g kmol/s, yet a mole fraction of %.3g of "
      "the total flow, %.3g kmol/s, below the %.3g the march hands over: at such a flow the tolerances on the flows "
      "do not control the composition",
      name.c_str(), low.flow, low.allowed, low.fraction, low.total, -march_state::kFractionFloor);
}

std::string refused_flow_line(const KZEORXR& b, const double* x, int pt, const double* state, StateFault fault) {
  const IndexMap& m = b.indexMap;
  const GridPoint g = m.point(pt);
  return formatted("point [%d,%d] Z %.6g: ", g.zone, g.j, x[m.var_Z[pt]]) +
         flow_words(b, b.lowest_flow(state), fault) + "; the march hands over no such point";
}

std::string no_physical_state_line(const KZEORXR& b, const double* x, int pt) {
  const IndexMap& m = b.indexMap;
  const GridPoint g = m.point(pt);
  // Pressure goes first: if both have failed, or the pressure is not a number, the line names the
  // pressure. The temperature is named in every other case, so one of the two must have failed
  // before the call.
  const bool pressure = !(x[m.var_Pres[pt]] > 0.0);
  std::string line = formatted("point [%d,%d] Z %.6g: the %s falls to %.6g %s: the bed has no physical state there",
                               g.zone, g.j, x[m.var_Z[pt]], pressure ? "pressure" : "temperature",
                               pressure ? x[m.var_Pres[pt]] : x[m.var_Temp[pt]], pressure ? "Pa" : "K");
  if (!pressure || pt == 0) return line;
  const GridPoint before = m.point(pt - 1);
  const std::string where = formatted("at point [%d,%d]", before.zone, before.j);
  // Viscosity and flows are both taken from the point before, so that the share describes the same
  // mixture as the viscosity printed beside it.
  return line + pressure_clause(b, where.c_str(), x[m.var_viscosity[pt - 1]],
                                constant_viscosity_share(b, point_flows(b, x, pt - 1).data()));
}

std::string unconserved_line(KZEORXR& b, const double* x, int pt, const double* state,
                             const conservation::Parting& parting) {
  const IndexMap& m = b.indexMap;
  const GridPoint g = m.point(pt);
  return formatted("point [%d,%d] Z %.6g: the march parts from what the bed conserves: ", g.zone, g.j, x[m.var_Z[pt]]) +
         conservation::words(b, parting) + "; the march hands over no such point" +
         stopcauses::below_tolerance_clause(b, state) + stopcauses::resolution_clause(b, x, state, x[m.var_Z[pt]]);
}

}  // namespace stopwords
