// Causes that the lines ending or refusing a march name from what the march
// measured: a site balance of 0 at the inlet, where the mixture heat
// capacity is taken and why it is not above 0, a corrected heat capacity
// that has fallen towards 0 or that the corrections make tiny, and
// Runge-Kutta steps too long for the bed.
#include "reactor/march/stop_causes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/positions.h"
#include "reactor/config_search.h"
#include "reactor/groups/rate_law.h"
#include "reactor/kzeorxr.h"
#include "reactor/march/judgement.h"
#include "reactor/march/stop_words.h"
#include "shell/strings.h"

namespace stopcauses {

// Beyond this many times the length over which a falling flow would be used
// up at its rate, a classical Runge-Kutta step amplifies that flow's decay
// instead of damping it (the method's stability limit on the negative real
// axis, 2.785): a march of such steps swings and blows up.
constexpr double kRungeKuttaLimit = 2.785;

// A corrected heat capacity at a stop below this share of its inlet value
// has multiplied the temperature's slope by the inverse.
constexpr double kFallenCapacityShare = 1e-3;

// Walks the site types in index order and returns at the first whose 1 / D overflows, so a second
// such site is not named. It recomputes D from row 0 of the scratch, which therefore must still
// hold the inlet when this is called.
std::string site_balance_cause(const KZEORXR& block) {
  const IndexMap& l = block.localIndexMap;
  const double* s = block.marchWork.scratch.data();
  const int* pp = l.var_P.row(0);
  for (int site = 0; site < block.siteCount; ++site) {
    const double D = block.site_balance(s, 0, l, site);
    // A balance that is not a number comes from other values that are not.
    if (!(D >= 0.0) || std::isfinite(1.0 / D)) continue;
    // The flag picks the wording only; D itself comes from site_balance. The wording has to follow
    // that function if the starting term of a site ever changes.
    const bool acid = site == 1;
    int others = 0, present = 0;
    for (int j : block.siteSpecies[static_cast<std::size_t>(site)]) {
      // Species 0 is hydrogen, whose partial pressure the line reports by itself, so it is left
      // out of both counts.
      if (j == 0) continue;
      ++others;
      if (s[pp[j]] > 0.0) ++present;
    }
    std::string line = formatted(
        "the balance D of site %s, %s and adds K P of each of the %d other species that site "
        "counts, is %.3g at the inlet",
        block.siteNames[site].c_str(), acid ? "which starts from hydrogen's partial pressure" : "which starts from 1",
        others, D);
    // D need not be exactly 0 to arrive here: at 1e-310 its inverse, 1e310, exceeds the largest
    // double, about 1.8e308. Only an exact 0 with no hydrogen and none of the species present gets
    // the first wording; otherwise the pressure and the count are given.
    if (D == 0.0 && s[pp[0]] == 0.0 && present == 0)
      line += ": the stream holds no hydrogen and none of those species, and the site term 1 / D is infinite";
    else
      line += formatted(
          ", so small that the site term 1 / D is infinite (hydrogen's partial pressure %.3g atm, %d "
          "of those species in the stream)",
          s[pp[0]], present);
    return line;
  }
  return std::string();
}

// Shared by the inlet refusal, which passes the variable's name, and by capacity_origin_clause,
// which leaves inletTemp null so that the temperature stands without a name.
std::string heat_capacity_origin(const KZEORXR& block, double T, const char* inletTemp) {
  // The temporary string holding the variable's name lives until the full expression ends, so its
  // c_str() is still valid while formatted reads it.
  if (block.tempDepartureFunctionMode != 0)
    return formatted(
        "TempDepartureFunctionMode %d takes every species' heat capacity at the point's temperature, "
        "%s%.6g K",
        block.tempDepartureFunctionMode, inletTemp ? (block.variable_name(inletTemp) + " ").c_str() : "", T);
  const std::string from = block.settingsFile.empty() ? std::string("the built-in settings")
                                                      : "settings from " + shown_path(block.settingsFile);
  return formatted("TempDepartureFunctionMode 0 takes every species' heat capacity at RefTemp, %d K (%s)",
                   block.refTemp, from.c_str());
}

// Expects marchWork.heatCapacity and the scratch to be those of the inlet: C is read from the
// former and the stream's mole fractions from row 0 of the latter. It does not test C itself, so
// the caller decides that the march is refused.
std::string inlet_heat_capacity_refusal(const KZEORXR& block, const double* x) {
  const IndexMap& m = block.indexMap;
  const IndexMap& l = block.localIndexMap;
  const double* s = block.marchWork.scratch.data();
  const double T = x[m.var_INLET_Temp];
  // The species of the stream whose heat capacity is the lowest.
  int lowest = -1;
  double cp = 0.0;
  for (int i : block.activeSpecies) {
    // Carried species that are absent from the inlet stream add nothing to C, and naming one of
    // them would mislead. The negated test also skips a mole fraction that is not a number.
    if (!(s[l.var_MF.row(0)[i]] > 0.0)) continue;
    const double c = block.heat_capacity_of(i, T);
    // The test on lowest seeds the search. As cp starts at 0, a first species of 0.008 would
    // otherwise never be taken, and a stream of positive capacities would name none. On a tie the
    // earlier species stays.
    if (lowest < 0 || c < cp) {
      lowest = i;
      cp = c;
    }
  }
  std::string line =
      formatted("cannot start: the mixture heat capacity C is %.9g kcal/(mol K) at the inlet, not above 0: %s",
                block.marchWork.heatCapacity, heat_capacity_origin(block, T, "INLET_Temp").c_str());
  if (lowest >= 0)
    line += formatted(", where the lowest of the stream's is %s's, %.6g kcal/(mol K)",
                      block.speciesNames[lowest].c_str(), cp);
  // The corrections as well, where one of them lowers the capacity further.
  const double a = x[m.var_CPCorr_a];
  if (a < 0.0)
    line += formatted("; %s %.6g, below 0, lowers the corrected heat capacity C x %s + %s further",
                      block.variable_name("CPCorr_a").c_str(), a, block.variable_name("CPCorr_b").c_str(),
                      block.variable_name("CPCorr_a").c_str());
  return line + "; the temperature's slope divides by it";
}

// Works from the C, T and b of the stop that the caller hands in, not from the inlet values in the
// block, and looks at all carried species whether or not they flow there.
std::string capacity_origin_clause(const KZEORXR& block, double C, double T, double b) {
  // With C above 0 the mixture is not to blame, and with b at 0 or below the corrections turn or
  // remove C's share, so in both cases this clause has nothing to add.
  if (C > 0.0 || !(b > 0.0)) return std::string();
  // The heat capacities C weighs: where none is below 0, C can be so only
  // by a composition of flows below 0, which the march's own steps made.
  if (block.tempDepartureFunctionMode != 0 && !(T > 0.0)) return std::string();
  int below = 0, lowest = -1;
  double lowestCp = 0.0;
  for (int i : block.activeSpecies) {
    const double cp = block.heat_capacity_of(i, T);
    // A capacity of exactly 0 counts as well, in keeping with the words "not above 0" in the
    // clause.
    if (cp > 0.0) continue;
    ++below;
    if (lowest < 0 || cp < lowestCp) {
      lowest = i;
      lowestCp = cp;
    }
  }
  // This return also protects the speciesNames lookup below, since lowest is still -1 when no
  // species was counted.
  if (below == 0) return std::string();
  return formatted(
      "; C is not above 0 there: %s, where %d of the carried species have a heat capacity not above 0 (the "
      "lowest %s's, %.6g kcal/(mol K))",
      heat_capacity_origin(block, T).c_str(), below, block.speciesNames[lowest].c_str(), lowestCp);
}

// Covers only the band above 0 and below the share. A corrected capacity of 0 or less, or one that
// is not a number, yields an empty string and has to be dealt with elsewhere.
std::string small_inlet_capacity_refusal(const KZEORXR& block, const double* x) {
  const IndexMap& m = block.indexMap;
  const double a = x[m.var_CPCorr_a], b = x[m.var_CPCorr_b], C = block.marchWork.heatCapacity;
  // For example, C 0.01 with b 1 and a -0.009995 leaves 5e-6, a share of 5e-4, and the march is
  // refused. With a -0.0099 it leaves 1e-4, a share of 0.01, and the result is empty.
  const double corrected = C * b + a;
  if (block.energyMode != 1 || !(C > 0.0 && std::isfinite(C)) || !(corrected > 0.0) ||
      !(corrected < kSmallCapacityShare * C))
    return std::string();
  const std::string A = block.variable_name("CPCorr_a"), B = block.variable_name("CPCorr_b");
  // The names recur in the order the sentence needs them, so text and arguments must be changed
  // together. The closing advice follows from C x b + a: b 1 and a 0 give back C, while b 0 gives
  // a whatever C is.
  return formatted(
      "cannot start: the corrected heat capacity C x %s + %s is %.3g at the inlet, %.3g of the mixture's own heat "
      "capacity C, %.6g kcal/(mol K), below the %g of it from which the march takes the corrections for a heat "
      "capacity (%s %.6g, %s %.6g): they take the heat capacity away, and the temperature's slope divides by it (no "
      "correction is %s 1 and %s 0; a constant heat capacity is %s 0 with that capacity as %s)",
      B.c_str(), A.c_str(), corrected, corrected / C, C, kSmallCapacityShare, B.c_str(), b, A.c_str(), a, B.c_str(),
      A.c_str(), B.c_str(), A.c_str());
}

// Finds the cause by elimination: slope holds the species' flows first and the temperature at
// index speciesCount, and only a slope array whose flows are finite and whose temperature entry is
// not gets past the first two tests.
std::string small_capacity_cause(const KZEORXR& block, const double* x, const double* slope) {
  if (block.energyMode != 1 || std::isfinite(slope[block.speciesCount])) return std::string();
  for (int i : block.activeSpecies)
    if (!std::isfinite(slope[i])) return std::string();
  // The flows' slopes, the reaction rates times the bed volume, are finite,
  // and so is the heat the reactions release: the divisor is what is small.
  const IndexMap& m = block.indexMap;
  const double a = x[m.var_CPCorr_a], b = x[m.var_CPCorr_b], C = block.marchWork.heatCapacity;
  const double corrected = C * b + a;
  // An infinite divisor could not make the quotient overflow, so it is ruled out along with zero,
  // negative and undefined ones.
  if (!(corrected > 0.0 && std::isfinite(corrected))) return std::string();
  return formatted(
      "the temperature's slope divides the heat the reactions release by the corrected heat capacity C x %s + %s, "
      "%.3g at the inlet (C %.6g, %s %.6g, %s %.6g), times the total flow, %.6g kmol/s: the quotient overflows",
      block.variable_name("CPCorr_b").c_str(), block.variable_name("CPCorr_a").c_str(), corrected, C,
      block.variable_name("CPCorr_b").c_str(), b, block.variable_name("CPCorr_a").c_str(), a, x[m.var_MOLES[0]]);
}

// C is the mixture's value at the stop, supplied by the caller, while the corrections come from x
// and the inlet capacity from marchWork. The two tests run in order, so a fall along the bed is
// named before a capacity that is small beside C.
std::string capacity_clause(const KZEORXR& block, const double* x, double C) {
  if (block.energyMode != 1) return std::string();
  const IndexMap& m = block.indexMap;
  const double a = x[m.var_CPCorr_a], b = x[m.var_CPCorr_b];
  const double corrected = C * b + a, inlet = block.marchWork.inletCapacity;
  if (!(corrected > 0.0)) return std::string();
  const std::string A = block.variable_name("CPCorr_a"), B = block.variable_name("CPCorr_b");
  const std::string named = formatted(
      "; the corrected heat capacity C x %s + %s, by which the temperature's slope divides, ", B.c_str(), A.c_str());
  // The inlet must be above 0 to serve as a scale. With 0.01 at the inlet and 5e-6 at the stop the
  // ratio is 5e-4, and the fall is named. With 1e-4 at the inlet and 1e-5 at the stop it is 0.1,
  // and the next test decides: against a C of 0.02 the share is 5e-4, so the corrections are
  // named.
  if (inlet > 0.0 && corrected < stopcauses::kFallenCapacityShare * inlet)
    return named + formatted("has fallen to %.3g there, %.3g of its %.6g at the inlet (C %.6g, %s %.6g, %s %.6g)",
                             corrected, corrected / inlet, inlet, C, B.c_str(), b, A.c_str(), a);
  // A mixture heat capacity not above 0 is no scale: the stream's own
  // capacities are then out of their range, whatever the corrections.
  if (C > 0.0 && corrected < stopcauses::kSmallCapacityShare * C)
    return named + formatted("is %.3g there, %.3g of the mixture's own heat capacity C, %.6g kcal/(mol K): %s %.6g and "
                             "%s %.6g make it that small",
                             corrected, corrected / C, C, B.c_str(), b, A.c_str(), a);
  return std::string();
}

// The braces fill StepWords in its member order: named, steps, did, instead. The pointers refer to
// string literals, so the result may be kept for as long as the caller likes.
StepWords step_words(StateFault fault) {
  switch (fault) {
    case StateFault::StrayStep:
      return {"a Runge-Kutta step", "one step", "does not follow the bed", "follow it"};
    case StateFault::Unconfirmed:
      return {"the Runge-Kutta steps of an interval", "the steps of the interval",
              "hand over a point that twice as many steps do not confirm", "cross it"};
    case StateFault::Unconserved:
      return {"the Runge-Kutta steps of an interval", "the steps of the interval",
              "hand over a point that parts from what the bed conserves", "cross it"};
    // Every fault other than the three above gets these words, including one added to StateFault
    // later.
    default:
      return {"a Runge-Kutta step", "one step", "leaves the states the march goes on from", "stay within them"};
  }
}

// The cases are tried from the strongest finding to the weakest and the first that applies
// returns: a confirmed finer count, counts that crossed without confirmation, a step beyond the
// stability limit, a flow taken below 0, and last the integrator's outcome alone.
std::string runge_kutta_clause(const KZEORXR& block, const RungeKuttaReplay& r, const marchtrial::Advice& a,
                               bool pressureGoes, StateFault fault) {
  const StepWords words = step_words(fault);
  const std::string steps = formatted(
      "; the march takes Runge-Kutta steps (ODESolverMode 0), RK4Cell_No %d per interval, each of dZ %.3g, and from Z "
      "%.6g %s ",
      r.subSteps, r.h, r.from, words.steps);
  // The leading colon lets this text follow a finished statement directly; the other values
  // withIntegrator can take begin the same way, so the returns below can append any of them or
  // nothing.
  const std::string unfinished =
      a.integratorUnfinished
          ? formatted(": the integrator's march of the bed, tried within %lld right-hand sides, does not complete within "
                      "them (the march's budget is %lld)",
                      a.integratorWork, block.marchWork.budget)
          : std::string();
  // A trial that could not have the integrator's work arrays says so as the
  // march's own stop does.
  const double n = a.integratorOutOfMemory;
  // The size is worked out in double because the product would overflow an int for large systems:
  // 50000 equations give about 2.5e9 elements, or some 20000 MB at 8 bytes each.
  const std::string noMemory =
      a.integratorOutOfMemory > 0
          ? formatted(
                "the integrator's march of the bed, tried, ran out of memory: the integrator could not have its work "
                "arrays for %d equations, whose iteration matrix alone takes some %.0f MB",
                a.integratorOutOfMemory, n * (n + 1.0) * sizeof(double) / 1e6)
          : std::string();
  // Later assignments replace earlier ones, so running out of memory outranks a march that
  // crossed, and that outranks an unfinished one. The result is empty when the trial has nothing
  // to report.
  std::string withIntegrator = unfinished;
  if (a.integratorMarches)
    withIntegrator = ": march with the integrator (ODESolverMode 1), whose march crosses the bed";
  if (!noMemory.empty()) withIntegrator = ": " + noMemory;
  // A positive crossing is the RK4Cell_No at which the replay crossed the interval and twice as
  // many steps agreed. That clears the bed and leaves the step length as the cause, unless the
  // trials of the whole bed ran out of pressure.
  if (r.crossing > 0) {
    const std::string crossed =
        steps + formatted(
                    "%s, while %lld steps over the rest of the interval, %lld times as many, %s and end where twice "
                    "as many do, within the march's tolerances and %g of the pressure",
                    words.did, r.crossingCount, r.crossingFactor, words.instead, marchjudge::kPointGapPressureShare);
    // Where the marches of the whole bed in finer steps stop as its
    // pressure runs out (and the integrator's, where it was tried), the
    // pressure is the cause, not the steps.
    if (a.pressureOutAt >= 0.0)
      return crossed + formatted(
                           ", yet the marches of the whole bed in RK4Cell_No %lld up to %lld%s stop where its "
                           "pressure runs out, the finest at Z %.6g, where P %.3g Pa heads to 0: the bed's pressure "
                           "drop takes up its inlet pressure",
                           r.crossing, a.triedUpTo, a.integratorWork > 0 ? ", and the integrator's," : "",
                           a.pressureOutAt, a.pressureOutP);
    // When a confirmed count exists, the advice to raise RK4Cell_No comes first, and the
    // integrator is added only if it crossed or lacked memory. An unfinished integrator trial is
    // mentioned only in the return after this branch.
    std::string line = crossed + ": the steps are too few for this bed";
    if (a.steps > 0)
      return line +
             formatted(
                 "; a march of RK4Cell_No %lld crosses the bed and ends where one of twice as many steps does "
                 "at every point, within those tolerances: raise RK4Cell_No to %lld%s",
                 a.steps, a.steps,
                 a.integratorMarches ? " or march with the integrator (ODESolverMode 1), whose march crosses "
                                       "the bed as well"
                                     : "") +
             (noMemory.empty() ? "" : "; " + noMemory);
    // Crossing the failing interval does not prove that the whole bed can be marched at that
    // count. Here a.steps is 0 or less: the trials confirmed none, so no count is recommended.
    return line + formatted(
                      ", yet no march of RK4Cell_No %lld up to %lld, the finest the trials' work allows, crosses the bed "
                      "and ends where one of twice as many steps does%s",
                      r.crossing, a.triedUpTo, withIntegrator.c_str());
  }
  // Some count got through the interval, but none agreed with its double, so the line shows where
  // two ends part instead of recommending a count.
  if (r.crossed > 0) {
    // The parted index follows the layout of the state: species flows at 0 to t - 1, the
    // temperature at t and the pressure at t + 1. A negative index means no parting was recorded,
    // and ends stays empty.
    const int t = block.speciesCount;
    std::string ends;
    if (r.parted >= 0) {
      const std::string what = r.parted == t       ? "the temperature"
                               : r.parted == t + 1 ? "the pressure"
                                                   : "the flow of " + block.speciesNames[r.parted];
      // The pressure is judged by a share of itself and the other values by the march's
      // tolerances, so the words must match the component that parted.
      const std::string beyond = r.parted == t + 1
                                     ? formatted("beyond the %g of it", marchjudge::kPointGapPressureShare)
                                     : std::string("beyond the march's tolerances");
      ends = formatted(", yet with RK4Cell_No %lld %s ends at %.9g and with twice as many at %.9g, %s", r.partedSteps,
                       what.c_str(), r.partedAt, r.partedTwice, beyond.c_str());
    }
    return steps + formatted(
                       "%s, while %lld steps over the rest of the interval (RK4Cell_No %lld) %s%s, and up to "
                       "RK4Cell_No %lld, the finest the march's budget and the replay's work allow, no count below it "
                       "ends where twice as many do%s",
                       words.did, r.crossedCount, r.crossed, words.instead, ends.c_str(), r.finest,
                       withIntegrator.c_str());
  }
  // Tells apart finer steps that were tried and failed from finer steps the budget ruled out. With
  // 100 steps per interval and at most 150 allowed, doubling to 200 is impossible and the limit is
  // quoted. The 2LL keeps the doubling out of int range limits.
  std::string finer;
  if (r.finest > 0)
    finer = formatted(", and finer steps, up to RK4Cell_No %lld, do not cross the interval", r.finest);
  else if (2LL * r.subSteps > r.mostSteps)
    finer = formatted(", and the march's budget allows RK4Cell_No %lld at most", r.mostSteps);
  // Where the pressure heads to 0, finer steps stop as the march did: the
  // steps are not named as the cause.
  const bool swings = !pressureGoes && r.worst > stopcauses::kRungeKuttaLimit;
  // A negative belowZero means the step took no flow below 0, so index 0, hydrogen, is a valid
  // finding.
  const bool below = !pressureGoes && r.belowZero >= 0;
  // Tested before the plain case of a flow below 0, because a step that is too long explains such
  // a flow: a ratio of 3.1 exceeds 2.785 and is reported as swinging, while 1.5 falls through to
  // the next case.
  if (swings) {
    // The flow the step took below 0 where it swings too, else the one it
    // swings most.
    const bool own = r.belowRatio > stopcauses::kRungeKuttaLimit;
    // The ratio and the name are picked by the same flag so that they describe one flow. A
    // belowRatio above the limit must come with a valid belowZero, which is used as an index here.
    return steps + formatted(
                       "is %.3g times the length over which %s's flow would be used up at its rate there, beyond the "
                       "%.4g at which such a step swings instead of damping%s%s",
                       own ? r.belowRatio : r.worst, block.speciesNames[own ? r.belowZero : r.worstFlow].c_str(),
                       stopcauses::kRungeKuttaLimit, finer.c_str(), withIntegrator.c_str());
  }
  if (below) {
    // A ratio of 0 or less gives no use-up length to compare with, so the length is left out and
    // only the flow is named.
    const std::string length =
        r.belowRatio > 0.0
            ? formatted(", being %.3g times the length over which that flow would be used up at its rate there",
                        r.belowRatio)
            : std::string();
    return steps + formatted("takes the flow of %s below 0%s%s%s", block.speciesNames[r.belowZero].c_str(),
                             length.c_str(), finer.c_str(), withIntegrator.c_str());
  }
  // Reached when the pressure heads to 0 or the replay found neither fault. A remark on finer
  // steps alone is not enough for a clause; without word from the integrator the result is empty.
  if (!withIntegrator.empty()) return steps + words.did + finer + withIntegrator;
  return std::string();
}

// Equals 2 to the power 52, about 4.5e15. A const at namespace scope would be local to its source
// file; the extern declaration in the header is what lets other files use this one.
const double kResolvedMultiple = 1.0 / std::numeric_limits<double>::epsilon();

// Evaluates the right-hand side at the given state, then rebuilds each active reaction's forward
// and backward terms from the scratch and keeps the reaction whose larger term is the greatest
// multiple of a flow it acts on.
FastestTerms fastest_terms(KZEORXR& b, const double* x, const double* state, double at) {
  const int n = b.speciesCount + 2;
  std::vector<double> y(state, state + n), slope(static_cast<std::size_t>(n), 0.0);
  // Must come before any read of s, as it fills the scratch for this state. It also overwrites
  // what the scratch held, so callers that need an earlier state's values have to read them first.
  // The slopes themselves are not used.
  b.ode_rhs(at, y.data(), slope.data(), const_cast<double*>(x));
  const IndexMap& l = b.localIndexMap;
  const double* s = b.marchWork.scratch.data();
  const ratelaw::RateInputTable& table = b.remembered.rateInputs;
  const ratelaw::RateInputTable::Rows rows = ratelaw::RateInputTable::rows_at(l, 0);
  const double A = s[l.var_REACTOR_SectionArea];
  // Bed volume per unit of Z at this position. For the other reactor types the length grows
  // linearly with Z: with INLET_ID 1 and INLET_OD 3, position 0.5 gives 2 times the section area.
  const double volume =
      b.reactorType == 0
          ? A * s[l.var_REACTOR_LENGTH]
          : ((s[l.var_REACTOR_INLET_OD] - s[l.var_REACTOR_INLET_ID]) * at + s[l.var_REACTOR_INLET_ID]) * A;
  // The least flow the terms are held against: one the tolerances resolve,
  // and more than next to nothing of the stream.
  const double total = b.total_flow(y.data());
  // Takes the smaller of the two bounds, so in a stream with little flow the floor shrinks with
  // the total. The absolute value keeps it from going negative when the total has.
  const double resolved = std::min(b.marchWork.flowAbsolute, march_state::kUsedUpShare * std::fabs(total));
  FastestTerms most;
  for (int k = 0; k < b.activeReactionCount; ++k) {
    const ReactionRecord& r = *b.activeReactions[static_cast<std::size_t>(k)];
    const ratelaw::RateLawShape& shape = table.reactions[static_cast<std::size_t>(k)].shape;
    double in[ratelaw::kMaxRateLawInputs];
    table.gather(k, rows, s, in);
    ratelaw::RateLawPowers powers;
    ratelaw::form_powers(shape, in, false, powers);
    const ratelaw::DrivingTerms terms = ratelaw::driving_terms(shape, in, powers);
    const double force = shape.reversible ? terms.forward - terms.backward : terms.forward;
    // The rate over its driving force: the activities, the packing and the
    // catalyst amount.
    const double rate = s[l.var_rate.row(0)[k]];
    // At exact equilibrium the driving force is 0 and the quotient below has no value, so such a
    // reaction is passed over.
    if (!(force != 0.0) || !std::isfinite(rate)) continue;
    // Recovers the size of one direction from the net rate. With forward 5, backward 4.9, rate 0.2
    // and volume 3, the rate over the force is 2 and the term is 5 x 2 x 3 = 30, although the net
    // change is only 0.6.
    const double term =
        std::max(std::fabs(terms.forward), std::fabs(terms.backward)) * std::fabs(rate / force) * volume;
    double multiple = 0.0;
    auto acts_on = [&](int species, double coefficient) {
      const double flow = y[static_cast<std::size_t>(species)];
      // The smallest flow, weighted by its coefficient, decides: a term of 30 on a flow of 0.01
      // gives 3000. The test against 0 is still needed because resolved is itself 0 when the total
      // flow is 0.
      if (flow >= resolved && flow > 0.0) multiple = std::max(multiple, term * std::fabs(coefficient) / flow);
    };
    for (int j = 0; j < r.reactantCount; ++j) acts_on(r.reactants[j], r.reactantCoefs[j]);
    for (int j = 0; j < r.productCount; ++j) acts_on(r.products[j], r.productCoefs[j]);
    // The strict comparison with an initial 0 means a reaction that acts on no flow large enough
    // is not recorded, which leaves reaction and family at -1 if none qualifies.
    if (!(multiple > most.multiple)) continue;
    most.reaction = k;
    most.family = r.familyCode;
    // The factor is read from the scratch, and so belongs to this state rather than to the global
    // values in x.
    most.factor = s[l.var_param.row(0)[catpos::param_fwd_cust(r.familyCode)]];
    most.term = term;
    most.multiple = multiple;
  }
  return most;
}

// Joins two independent findings, hydrogen used up and terms too large to resolve, and either one
// is enough for a clause. Through fastest_terms it re-evaluates the right-hand side and so
// replaces the scratch.
std::string resolution_clause(KZEORXR& b, const double* x, const double* state, double at) {
  const FastestTerms f = fastest_terms(b, x, state, at);
  const double total = b.total_flow(state);
  const bool usedUp = hydrogen_used_up(b, state);
  const bool beyond = f.family >= 0 && f.multiple > kResolvedMultiple;
  if (!usedUp && !beyond) return std::string();
  std::string clause;
  if (usedUp)
    clause = formatted(
        "; hydrogen is used up there, its flow %.3g kmol/s, below %.3g of the total flow: no family takes hydrogen "
        "any more",
        state[0], march_state::used_up_share(total, b.marchWork.flowAbsolute));
  // Without a family beyond is false, so only the hydrogen sentence can have been written. The
  // return also keeps -1 from being used as an index below.
  if (f.family < 0) return clause;
  const double order = x[b.indexMap.var_NDGV[catpos::ndgv_h_order(f.family)]];
  // The opening words depend on whether the hydrogen sentence precedes: they either continue it or
  // begin a clause of their own.
  clause += formatted(
      "%s %s, of the hydrogen order %g at its factor %.3g there, has forward and backward terms of %.3g kmol/s per "
      "unit of Z, %.3g times the flows they act on",
      usedUp ? ", and the fastest family left," : "; the fastest family,", b.familyNames[f.family].c_str(), order,
      f.factor, f.term, f.multiple);
  // For example, a multiple of 9e15 is about twice kResolvedMultiple, and the clause then reports
  // a factor of 2.
  if (beyond)
    clause += formatted(
        ", %.3g times the %.3g within which double precision resolves their difference: the march cannot tell the "
        "bed's equilibrium from the rounding of its net rates",
        f.multiple / kResolvedMultiple, kResolvedMultiple);
  return clause;
}

// Hydrogen is the first entry of the state. Both the share and the product use the state's own
// total, and a flow that is not a number compares false, so it does not count as used up.
bool hydrogen_used_up(const KZEORXR& b, const double* state) {
  const double total = b.total_flow(state);
  return state[0] < march_state::used_up_share(total, b.marchWork.flowAbsolute) * total;
}

// The negated comparison also returns an empty string for a total that is not a number, and for
// one exactly at the tolerance.
std::string below_tolerance_clause(const KZEORXR& b, const double* state) {
  const double total = b.total_flow(state);
  if (!(total < b.marchWork.flowAbsolute)) return std::string();
  return formatted(
      "; the total flow there, %.3g kmol/s, lies below the integrator's absolute tolerance of %g kmol/s, which then "
      "holds no composition",
      total, b.marchWork.flowAbsolute);
}

// Evaluates the slope at the state itself instead of relying on an earlier call, which replaces
// the scratch. The state must hold the species' flows, the temperature and the pressure, and pt
// must be a valid index of var_Z.
bool pressure_heads_to_zero(KZEORXR& b, const double* x, int pt, const std::vector<double>& state, double at) {
  std::vector<double> y(state), slope(state.size(), 0.0);
  b.ode_rhs(at, y.data(), slope.data(), const_cast<double*>(x));
  const IndexMap& m = b.indexMap;
  const auto p = static_cast<std::size_t>(b.speciesCount) + 1;
  // The last argument is the distance in Z still to go, so the same slope may reach 0 before a
  // distant point but not before a near one.
  return stopwords::heads_to_zero(stopwords::Heading::Pressure, y[p], x[m.var_INLET_Pres], slope[p],
                                  x[m.var_Z[pt]] - at);
}

// False for just one combination, a pressure heading to 0 with no confirmed count. Once a count is
// confirmed, runge_kutta_clause words its advice by the integrator's result, so the trial counts
// even if the pressure falls.
bool integrator_answer_counts(const RungeKuttaReplay& r, bool pressureGoes) {
  return !(pressureGoes && r.crossing == 0);
}

}  // namespace stopcauses
