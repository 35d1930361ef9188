// Why an interval of the march could not be completed, in one line on the
// progress channel: the integrator's code in words, the stop rule that
// ended the interval, where it stopped and the likely cause the state
// shows; or the Runge-Kutta step that left the states the march goes on
// from or did not follow the bed, or the steps whose point twice as many
// do not confirm, with the same cause for the state before them; and the
// words for a corrected heat capacity lost at a state of the bed.
#include <cmath>
#include <string>
#include <vector>

#include "reactor/kzeorxr.h"
#include "reactor/march/conservation.h"
#include "reactor/march/interval.h"
#include "reactor/march/judgement.h"
#include "reactor/march/stop_causes.h"
#include "reactor/march/stop_words.h"
#include "reactor/march/trial.h"
#include "shell/strings.h"

namespace {

// The integrator's failure codes in words.
const char* integrator_state_words(int istate) {
  switch (istate) {
    case -1:
      return "too many steps";
    case -2:
      return "too much accuracy requested";
    case -3:
      return "illegal input or no memory";
    case -4:
      return "repeated error-test failures";
    case -5:
      return "repeated corrector failures";
    case -6:
      return "an error weight became 0 or less";
    default:
      return "not completed";
  }
}

// A Runge-Kutta step's course that does not follow the bed, in words: the
// change of the quantity judged against its forecast.
std::string stray_words(const marchjudge::StepCourse& c) {
  const std::string below =
      formatted(", below the %g of it that a step following the bed keeps", marchjudge::kFollowShare);
  if (c.judged == 1 || c.judged == 3) {
    const bool T = c.judged == 1;
    const char* unit = T ? "K" : "Pa";
    return formatted(
               "%s changes by %.3g %s where the slope at its start forecasts %.3g %s (the step times that slope), "
               "%.3g of it",
               T ? "T" : "P", T ? c.changeT : c.changeP, unit, T ? c.forecastT : c.forecastP, unit, c.share) +
           below;
  }
  return formatted(
             "the flows change by %.3g of what the slopes at their start forecast (the step times those slopes, %.3g "
             "kmol/s in all; the change projected on them)",
             c.share, c.forecastFlows) +
         below;
}

// A point that twice as many steps do not confirm, in words: where they
// end, and what parts beyond the check's thresholds.
std::string unconfirmed_words(const marchjudge::PointCheck& c) {
  if (!c.crossed) {
    const std::string words = "twice as many steps from the point before leave the states the march goes on from";
    if (c.fault == StateFault::Pressure) return words + ": their pressure falls to 0 or below";
    return words;
  }
  const bool T = !(c.gapT <= marchjudge::kPointGapKelvin);
  const bool flows = !(c.gapFlows <= marchjudge::kPointGapShare * c.total);
  const bool P = !(c.gapP <= marchjudge::kPointGapPressureShare * c.pressure);
  std::string words =
      formatted("twice as many steps from the point before end at T %.6g K, %.3g K from it", c.T, c.gapT);
  if (flows)
    words += formatted(
        ", and their flows %.3g kmol/s from its (the root of the sum of the squares of the differences), "
        "%.3g of the total flow",
        c.gapFlows, c.gapFlows / c.total);
  if (P) words += formatted(", and at P %.6g Pa, %.3g Pa from it, %.3g of it", c.P, c.gapP, c.gapP / c.pressure);
  std::vector<std::string> beyond;
  if (T) beyond.push_back(formatted("%g K", marchjudge::kPointGapKelvin));
  if (flows) beyond.push_back(formatted("%g of the total flow", marchjudge::kPointGapShare));
  if (P) beyond.push_back(formatted("%g of the pressure", marchjudge::kPointGapPressureShare));
  std::string thresholds;
  for (std::size_t k = 0; k < beyond.size(); ++k)
    thresholds += (k == 0 ? "" : k + 1 == beyond.size() ? " and the " : ", the ") + beyond[k];
  return words + ", beyond the " + thresholds + " within which they confirm a point";
}

// What ran away along the stages of a step whose state is not finite
// (KZEORXR::runge_kutta_runaway), in words: the first value or slope that
// is not finite, then the quantity that changed fastest against its
// tolerance before it, with the rates there.
std::string runaway_words(const KZEORXR& b, const StageRunaway& r) {
  if (r.stage == 0) return std::string();
  const int t = b.speciesCount, p = t + 1;
  auto named = [&](int k) {
    return k == t   ? std::string("the temperature")
           : k == p ? std::string("the pressure")
                    : "the flow of " + b.speciesNames[k];
  };
  auto unit = [&](int k) { return k == t ? "K" : k == p ? "Pa" : "kmol/s"; };
  auto where = [](int stage, double at) {
    return formatted(stage == 1   ? "at the step's start, Z %.9g"
                     : stage == 5 ? "at the state it reaches, Z %.9g"
                                  : "at its stage at Z %.9g",
                     at);
  };
  std::string words = formatted(
      ": the first value or slope along the step's stages that is not finite is %s%s, %.3g, %s, where T %.6g K, P "
      "%.6g Pa, flow %.6g kmol/s",
      r.slope ? "the slope of " : "", named(r.component).c_str(), r.value, where(r.stage, r.at).c_str(),
      r.state[static_cast<std::size_t>(t)], r.state[static_cast<std::size_t>(p)], r.flow);
  // The rates at the step's start are those of the state the march stops
  // at, whose cause the line names apart.
  if (r.fastest >= 0)
    words += formatted(
        "; before it %s changed fastest against its tolerance, by %.3g %s per unit of Z at %.6g %s, %s "
        "(its tolerance within dZ %.3g)%s",
        named(r.fastest).c_str(), r.fastSlope, unit(r.fastest), r.fastValue, unit(r.fastest),
        where(r.fastStage, r.fastAt).c_str(), r.distance, r.fastStage > 1 ? (", where " + r.rates).c_str() : "");
  return words;
}

}  // namespace

// Why an interval could not be completed, in one line.  A fresh start of
// the integrator that could not have its work arrays ran out of memory, and
// says so with the size of its iteration matrix; else the integrator's
// code in words (and whether its last call stalled, with its step size in
// units in the last place of Z and the right-hand sides spent, or found the
// march's budget of work spent), where it stopped with T, P and the total
// flow there (after repeated failed attempts, at the last step it
// accepted), and the likely cause the state shows:
//   - a state that is not a number: which of T, P and the total flow are
//     not, and the last point whose state was finite;
//   - the pressure (or the temperature) heads to 0 (stopwords::heads_to_zero;
//     for the pressure, with the mixture's viscosity and the share of the
//     species whose viscosity is a large constant; for the temperature,
//     with the corrected heat capacity where it is tiny: capacity_clause);
//   - else the quantity that changes fastest against its tolerance (for
//     the temperature, with the corrected heat capacity where it is tiny;
//     for T or a flow that crosses its tolerance within less than the
//     smallest step the position resolves, the kinetics, by their largest
//     rate, with the family's lgA), and, for the integrator, a total flow
//     below its absolute tolerance as the fact it is, not as a cause: beds
//     of such flows march through at other rates.
// The cause is interval_stop_cause's, which the Runge-Kutta steps' stop
// line names as well.
void KZEORXR::report_interval_stop(const double* x, int pt, double reached, int istate) {
  const IndexMap& m = indexMap;
  MarchWork& w = marchWork;
  const GridPoint g = m.point(pt);
  const double z1 = x[m.var_Z[pt]];
  if (w.stop.outOfMemory) {
    const double n = w.stop.equations;
    report("point [%d,%d]: the march ran out of memory at Z %.9g: the integrator could not have its work arrays for %d "
           "equations, whose iteration matrix alone takes some %.0f MB",
           g.zone, g.j, reached, w.stop.equations, n * (n + 1.0) * sizeof(double) / 1e6);
    return;
  }
  double* y = w.result.data();
  const int t = speciesCount, p = speciesCount + 1;
  const double flow = total_flow(y);

  // A refusal after a step size of 0 is the interpolation's: the step
  // never got past reached.
  const bool vanished = istate == -3 && w.stop.step == 0.0;
  std::string line = formatted("point [%d,%d]: the integrator stopped at Z %.9g short of %.9g (state %d", g.zone, g.j,
                               reached, z1, istate);
  // A call cut short by the budget (state -1) took no more steps than it
  // may: the budget alone is named.
  const bool cutShort = w.stop.budgetSpent && istate == -1;
  if (!cutShort) line += std::string(", ") + (vanished ? "the step size fell to 0" : integrator_state_words(istate));
  if (w.stop.budgetSpent)
    line += formatted("%sthe march's budget of %lld right-hand sides is spent, %lld taken", cutShort ? ", " : ": ",
                      w.budget, marchCounters.rhsCalls);
  if (w.stop.stalled)
    line += formatted(
        ": stalled, its step size down to %.3g, %.2g units in the last place of Z, after %lld right-hand sides",
        w.stop.step, std::fabs(w.stop.step) / w.stop.roundingUnit, marchCounters.rhsCalls);
  // After repeated failures of its attempts the integrator stands at the
  // last step it accepted: the state given is that one, a state of the
  // bed, and none of the iterates of the attempts that failed.
  const bool attemptsFailed = istate == -4 || istate == -5;
  line += formatted("); there%s T %.6g K, P %.6g Pa, flow %.6g kmol/s",
                    attemptsFailed ? ", at the last step it accepted," : "", y[t], y[p], flow);

  // The state given is judged as a point is for what the bed conserves:
  // one that parts from it is no state of the bed, and its slopes tell
  // nothing of the bed's cause.
  const conservation::Parting parting = conservation::judge(*this, y);
  if (parting.parts())
    line += "; that state is no state of the bed: " + conservation::words(*this, parting) +
            stopcauses::below_tolerance_clause(*this, y) + stopcauses::resolution_clause(*this, x, y, reached);
  else if (stopcauses::hydrogen_used_up(*this, y))
    line += interval_stop_cause(x, pt, y, reached, true) + stopcauses::resolution_clause(*this, x, y, reached);
  else
    line += interval_stop_cause(x, pt, y, reached, true);
  report("%s", line.c_str());
}

std::string KZEORXR::interval_stop_cause(const double* x, int pt, double* y, double reached, bool integrator,
                                         bool* pressureGoes) {
  const IndexMap& m = indexMap;
  MarchWork& w = marchWork;
  const double z1 = x[m.var_Z[pt]];
  const int t = speciesCount, p = speciesCount + 1;
  const double flow = total_flow(y);
  std::string line;

  // The slopes at the state reached.
  double* slope = w.slope.data();
  ode_rhs(reached, y, slope, const_cast<double*>(x));
  const double rest = z1 - reached;
  auto heading = [&](const char* what, int k, double inlet, const char* unit) {
    return formatted(": the %s heads to 0 (%.3g %s against %.6g %s at the inlet, changing by %.3g %s per unit of Z)",
                     what, y[k], unit, inlet, unit, slope[k], unit);
  };
  const double inletP = x[m.var_INLET_Pres], inletT = x[m.var_INLET_Temp];
  std::string notFinite = stopwords::not_finite(y[t], y[p], flow);
  for (int i : activeSpecies)
    if (notFinite.empty() && !std::isfinite(y[i])) notFinite = "the flow of " + speciesNames[i] + " is not finite";
  if (!notFinite.empty()) {
    const GridPoint before = m.point(pt - 1);
    line += formatted(
        ": the state is not finite there (%s); the last point whose state was finite is [%d,%d] at Z %.6g (T "
        "%.6g K, P %.6g Pa, flow %.6g kmol/s)",
        notFinite.c_str(), before.zone, before.j, x[m.var_Z[pt - 1]], x[m.var_Temp[pt - 1]], x[m.var_Pres[pt - 1]],
        x[m.var_MOLES[pt - 1]]);
  } else if (stopwords::heads_to_zero(stopwords::Heading::Pressure, y[p], inletP, slope[p], rest)) {
    if (pressureGoes) *pressureGoes = true;
    line += heading("pressure", p, inletP, "Pa") + ": the bed's pressure drop takes up its inlet pressure" +
            stopwords::pressure_clause(*this, "there",
                                       w.scratch[static_cast<std::size_t>(localIndexMap.var_viscosity[0])],
                                       stopwords::constant_viscosity_share(*this, y));
  } else if (stopwords::heads_to_zero(stopwords::Heading::Temperature, y[t], inletT, slope[t], rest)) {
    line += heading("temperature", t, inletT, "K") + stopcauses::capacity_clause(*this, x, w.heatCapacity);
  } else {
    // The moving component that crosses its tolerance in the shortest
    // distance.
    int fastest = -1;
    double shortest = 0.0;
    auto consider = [&](int k) {
      const double tolerance = w.allowed(k < t, y[k]);
      const double distance = std::isfinite(slope[k]) ? tolerance / std::fabs(slope[k]) : 0.0;
      if (fastest < 0 || distance < shortest) {
        fastest = k;
        shortest = distance;
      }
    };
    for (int i : activeSpecies) consider(i);
    consider(t);
    consider(p);
    const std::string name = fastest == t ? "the temperature" : fastest == p ? "the pressure" : speciesNames[fastest];
    line += formatted(": %s changes fastest, by %.3g per unit of Z, its tolerance within dZ %.3g", name.c_str(),
                      slope[fastest], shortest);
    // A flow or T (over a corrected heat capacity the corrections leave
    // as it is) that crosses its tolerance within less than the smallest
    // step the position resolves there: no step can follow it, and the
    // kinetics that move it so fast are named.
    const std::string capacity = fastest == t ? stopcauses::capacity_clause(*this, x, w.heatCapacity) : "";
    const double resolved = interval::rounding_unit(reached);
    if (fastest != p && capacity.empty() && std::isfinite(slope[fastest]) && shortest < resolved)
      line += formatted(
          ", below the smallest step the position resolves there, dZ %.3g: no step can follow the "
          "kinetics: %s",
          resolved, stopcauses::largest_rate_words(*this, x).c_str());
    line += capacity;
    if (integrator && flow < w.flowAbsolute)
      line += formatted("; the total flow lies below the integrator's absolute tolerance of %g kmol/s (%s is %g)",
                        w.flowAbsolute, variable_name("INLET_Moles").c_str(), x[m.var_INLET_Moles]);
  }
  return line;
}

// Why a Runge-Kutta step left the states the march goes on from, in one
// line: the step, the state it reached or the stage it took a slope at,
// and what keeps the march from going on from it (for a state that is not
// finite, what ran away along the step's stages: runaway_words); the state
// it started from, where the march stops; the cause a state shows, as the
// integrator's stop line names it (a heat capacity lost within the step is
// that cause itself), for the state where finer steps from there stopped,
// or the march's own where they got no further; or the finer steps that
// cross the interval (runge_kutta_replay), with where the finest stopped
// where none of them ends where twice as many steps do and the finest
// stopped with the pressure heading to 0; and the advice that trial
// marches of the whole bed bear out (marchtrial::plan, whose line comes
// first where they may take long; marchtrial::advise;
// stopcauses::runge_kutta_clause).
void KZEORXR::report_runge_kutta_stop(const double* x, int pt, int subSteps, double from, double h, StepLeft where,
                                      int stepsToGo, StateFault fault) {
  const IndexMap& m = indexMap;
  MarchWork& w = marchWork;
  const GridPoint g = m.point(pt);
  const int t = speciesCount, p = speciesCount + 1;
  std::vector<double> start(w.state.begin(), w.state.end());
  const double* next = w.result.data();
  const double nextFlow = total_flow(next);
  std::string what;
  switch (fault) {
    case StateFault::CapacityLost:
      what = capacity_loss_words(x);
      break;
    case StateFault::NotFinite:
      what = stopwords::not_finite(next[t], next[p], nextFlow);
      for (int i : activeSpecies)
        if (what.empty() && !std::isfinite(next[i])) what = "the flow of " + speciesNames[i] + " is not finite";
      what = "the state is not finite (" + what + ")" +
             runaway_words(*this, runge_kutta_runaway(x, from, h, start.data(), w.slope.data()));
      break;
    case StateFault::Pressure:
      what = "the pressure is not above 0";
      break;
    case StateFault::Temperature:
      what = "the temperature is not above 0";
      break;
    case StateFault::FlowBelowZero:
    case StateFault::Composition:
      what = stopwords::flow_words(*this, lowest_flow(next), fault);
      break;
    case StateFault::StrayStep:
      what = stray_words(marchjudge::step_course(*this, start.data(), w.slope.data(), next, h));
      break;
    case StateFault::Unconfirmed:
      what = unconfirmed_words(marchjudge::check_point(*this, const_cast<double*>(x), pt, subSteps, next));
      break;
    case StateFault::Unconserved:
      what = conservation::words(*this, conservation::judge(*this, next));
      break;
    case StateFault::None:
      break;
  }
  const double z1 = x[m.var_Z[pt]];
  const std::string stage = where.stage ? formatted(" at its stage at Z %.9g", where.at) : std::string();
  const stopcauses::StepWords words = stopcauses::step_words(fault);
  const bool wholeInterval = fault == StateFault::Unconfirmed || fault == StateFault::Unconserved;
  const std::string lead =
      wholeInterval ? formatted("point [%d,%d]: the Runge-Kutta steps from Z %.9g to %.9g, RK4Cell_No %d, %s", g.zone,
                                g.j, from, z1, subSteps, words.did)
                    : formatted("point [%d,%d]: a Runge-Kutta step from Z %.9g to %.9g %s%s", g.zone, g.j, from,
                                from + h, words.did, stage.c_str());
  std::string line =
      lead + formatted(
                 ": there T %.6g K, P %.6g Pa, flow %.6g kmol/s, %s; the march stops at Z %.9g short "
                 "of %.9g, where T %.6g K, P %.6g Pa, flow %.6g kmol/s",
                 next[t], next[p], nextFlow, what.c_str(), from, z1, start[t], start[p], total_flow(start.data()));
  // The state the march stops at, judged as a point is for what the bed
  // conserves, against the ledger as it stood there: the march summed
  // every step it took from the point before up to that state, but where
  // it refused the interval's point (twice as many steps do not confirm
  // it, or it parts from what the bed conserves), it summed the steps to
  // that point, and stops at the point before, which it handed over.
  if (wholeInterval) conservation::handed_over(*this, pt - 1, start.data());
  const conservation::Parting parting = conservation::judge(*this, start.data());
  if (parting.parts()) line += "; that state is no state of the bed: " + conservation::words(*this, parting);
  const bool belowZero = fault == StateFault::FlowBelowZero || fault == StateFault::Composition;
  const RungeKuttaReplay replay = runge_kutta_replay(x, pt, subSteps, h, from, start.data(), stepsToGo,
                                                     belowZero ? lowest_flow(next).species : -1);
  bool pressureGoes = false;
  if (fault != StateFault::CapacityLost && replay.crossed == 0) {
    // The cause the state shows where the finest steps stopped, closer to
    // it than the march's own.
    const bool further = replay.finest > 0 && replay.stopAt > from;
    std::vector<double> y = further ? replay.stop : start;
    const double at = further ? replay.stopAt : from;
    if (further)
      line += formatted("; finer steps, RK4Cell_No %lld, stop at Z %.9g, where T %.6g K, P %.6g Pa, flow %.6g kmol/s",
                        replay.finest, at, y[t], y[p], total_flow(y.data()));
    else if (replay.finest > 0)
      line += formatted("; finer steps, up to RK4Cell_No %lld, get no further", replay.finest);
    line += interval_stop_cause(x, pt, y.data(), at, false, &pressureGoes);
  } else if (fault != StateFault::CapacityLost && replay.crossing == 0 && replay.finestStopped) {
    // Coarser counts crossed the interval, yet none ended where twice as
    // many steps do, and the finest stopped short of its end: where they
    // stopped with the pressure heading to 0, the bed's pressure drop takes
    // up its inlet pressure within the interval, which the counts that
    // crossed stepped over (and the integrator's march meets as well).
    std::vector<double> y = replay.stop;
    const std::string cause = interval_stop_cause(x, pt, y.data(), replay.stopAt, false, &pressureGoes);
    if (pressureGoes)
      line += formatted("; finer steps, RK4Cell_No %lld, stop at Z %.9g, where T %.6g K, P %.6g Pa, flow %.6g kmol/s",
                        replay.finest, replay.stopAt, y[t], y[p], total_flow(y.data())) +
              cause;
  }
  // Marches of the whole bed, in finer steps from the count that crossed
  // the interval on, and with the integrator where its answer can change
  // the line: the advice rests on them.
  const marchtrial::Plan plan = marchtrial::plan(*this, pt, replay.crossing, replay.mostSteps,
                                                 stopcauses::integrator_answer_counts(replay, pressureGoes),
                                                 std::string(words.named) + " " + words.did);
  if (!plan.announcement.empty()) report("%s", plan.announcement.c_str());
  const marchtrial::Advice advice = marchtrial::advise(*this, x, plan);
  line += stopcauses::runge_kutta_clause(*this, replay, advice, pressureGoes, fault);
  report("%s", line.c_str());
}

std::string KZEORXR::capacity_loss_words(const double* x) const {
  const IndexMap& m = indexMap;
  const MarchWork::CapacityLoss& c = marchWork.capacityLoss;
  // A state the integrator accepted whose flows, or what it conserves, the
  // march refuses: the capacity follows from that state, not from the bed.
  if (c.flows != StateFault::None || c.parting.parts())
    return formatted("the integrator accepted a state at Z %.9g, T %.6g K, that is no state of the bed: ", c.Z, c.T) +
           (c.flows != StateFault::None ? stopwords::flow_words(*this, c.low, c.flows)
                                        : conservation::words(*this, c.parting)) +
           formatted(
               "; there the corrected heat capacity C x %s + %s falls to %.6g (C %.6g), which follows from that "
               "state",
               variable_name("CPCorr_b").c_str(), variable_name("CPCorr_a").c_str(), c.corrected, c.C);
  return formatted(
             "the corrected heat capacity C x %s + %s falls to %.6g at Z %.9g, T %.6g K (C %.6g, %s %.6g, %s %.6g): "
             "the temperature's slope divides by it, and the bed has no physical state there",
             variable_name("CPCorr_b").c_str(), variable_name("CPCorr_a").c_str(), c.corrected, c.Z, c.T, c.C,
             variable_name("CPCorr_b").c_str(), x[m.var_CPCorr_b], variable_name("CPCorr_a").c_str(),
             x[m.var_CPCorr_a]) +
         stopcauses::capacity_origin_clause(*this, c.C, c.T, x[m.var_CPCorr_b]);
}
