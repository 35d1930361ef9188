// Causes that the lines ending or refusing a march name from what the march
// measured.  They read the block, and what its Runge-Kutta replay found
// (KZEORXR::runge_kutta_replay).
#pragma once
#include <string>
#include <vector>

#include "reactor/march/runge_kutta.h"
#include "reactor/march/trial.h"

class KZEORXR;

namespace stopcauses {

// A corrected heat capacity C x CPCorr_b + CPCorr_a below this share of the
// mixture's own heat capacity C: the corrections, not the stream, make the
// temperature's slope that steep (with CPCorr_b 1 and CPCorr_a 0 the share
// is 1).  At the inlet such corrections refuse the march; at a stop further
// down the bed they are named as the cause.
constexpr double kSmallCapacityShare = 1e-3;

// At the inlet (ode_rhs's scratch after its first call): the site type
// whose balance D is 0 or so small that its site term 1 / D is infinite,
// and why; "" when there is none.
std::string site_balance_cause(const KZEORXR& block);

// Where ode_rhs takes every species' heat capacity, in words: at RefTemp,
// or at the point's temperature T (the variable named inletTemp where one
// is).
std::string heat_capacity_origin(const KZEORXR& block, double T, const char* inletTemp = nullptr);

// The refusal of a march whose mixture heat capacity C is not above 0 at
// the inlet: where it is taken, the stream's species of the lowest heat
// capacity there, and CPCorr_a where it is below 0.
std::string inlet_heat_capacity_refusal(const KZEORXR& block, const double* x);

// The refusal of a march whose corrected heat capacity at the inlet is above
// 0 and below kSmallCapacityShare of the mixture's own C there (C above 0):
// the corrections and the share; "" for any other bed.
std::string small_inlet_capacity_refusal(const KZEORXR& block, const double* x);

// At the inlet, where the flows' slopes are finite and the temperature's is
// not while the corrected heat capacity is above 0: that capacity times the
// total flow as what the slope overflows over; "" otherwise.
std::string small_capacity_cause(const KZEORXR& block, const double* x, const double* slope);

// A clause naming where C is taken, when C (not above 0, CPCorr_b above 0)
// rather than the corrections keeps the corrected capacity from being above
// 0 and some carried species have a heat capacity not above 0 at T (else
// only flows below 0 make C so); "" otherwise.
std::string capacity_origin_clause(const KZEORXR& block, double C, double T, double b);

// At a stop that the temperature's slope makes, where the state gives the
// mixture heat capacity C: a clause naming the corrected heat capacity
// where it steepens that slope.  Where it has fallen below a thousandth of
// its inlet value (marchWork.inletCapacity), that fall; else, where C is
// above 0 and the capacity below a thousandth of C there (from the inlet
// on, or through a smaller fall), CPCorr_b and CPCorr_a with their values
// as what makes it so small; "" otherwise.
std::string capacity_clause(const KZEORXR& block, const double* x, double C);

// Of the state ode_rhs's scratch holds (after its last call): its largest
// rate, that of which reaction (and family), and its forward rate constant
// with the family's lgA, alpha and E0 it comes from; "" where no reaction
// is active.
std::string largest_rate_words(const KZEORXR& block, const double* x);

// At the inlet, where the slopes are not finite: the first of the
// kinetics' stages that is not, in the order ode_rhs forms them (the
// forward rate constants, the equilibrium constants, the rates, the net
// generations), with how many of its values are not finite and the inputs
// the first of them comes from.  Where every stage is finite and only the
// temperature's slope is not, over a corrected heat capacity of at least
// kSmallCapacityShare of the mixture's own C: the heat the rates release,
// named by the largest rate.  "" otherwise (a corrected heat capacity that
// small is the cause small_capacity_cause names).
std::string inlet_kinetics_cause(const KZEORXR& block, const double* x, const double* slope);

// The clause of a Runge-Kutta march's stop line, from its replay of the
// failing interval and the trial marches of the whole bed (advice):
//   - where a count of finer steps crossed the interval and ended where
//     twice as many do, that count with RK4Cell_No raised to the count
//     whose march of the bed the trials confirmed (else that none was
//     confirmed);
//   - else where counts crossed, the last two and where their ends part;
//   - else, where the pressure does not head to 0 (pressureGoes: finer
//     steps stop where the march does), the failing step's length where it
//     was beyond the method's stability limit for a falling flow, or the
//     flow it took below 0 with the step's length against that flow's
//     use-up length where it fell;
// each with the integrator where its trial march crossed the bed, with
// the work its trial spent unfinished where that is less than the march's
// budget, or with the memory its trial could not have; "" where there is
// nothing to say.
std::string runge_kutta_clause(const KZEORXR& block, const RungeKuttaReplay& replay, const marchtrial::Advice& advice,
                               bool pressureGoes, StateFault fault);

// The reaction terms at a plug-flow state (at position `at`, the global
// values in x) that double precision may not resolve: the active reaction
// whose larger term, forward or backward (times the bed volume per unit of
// Z), is the largest multiple of the least flow it acts on that the
// integrator's absolute tolerance controls (-1: none acts on such a
// flow, and more than march_state::kUsedUpShare of the stream); its
// family, that family's hydrogen factor there, the term (kmol/s per unit
// of Z) and the multiple.
struct FastestTerms {
  int reaction = -1, family = -1;
  double factor = 0.0, term = 0.0, multiple = 0.0;
};
FastestTerms fastest_terms(KZEORXR& block, const double* x, const double* state, double at);

// A net rate is the difference of its two terms, rounded to within the
// unit roundoff of the larger: terms beyond this multiple of the flows
// they act on round the net rate to more than those flows per unit of Z.
extern const double kResolvedMultiple;

// The clause a stop at a plug-flow state adds where the bed has used its
// hydrogen up there (its flow below the integrator's absolute tolerance),
// or where its fastest terms exceed kResolvedMultiple of the flows they act
// on: that hydrogen is used up and no family takes it any more, and the
// fastest terms with their family, its factor and how far beyond
// what double precision resolves they lie; "" for any other state.
std::string resolution_clause(KZEORXR& block, const double* x, const double* state, double at);

// Whether a plug-flow state has used its hydrogen up: its flow below
// march_state::used_up_share of the total flow (below 0 included).
bool hydrogen_used_up(const KZEORXR& block, const double* state);

// Where the total flow of a plug-flow state lies below the integrator's
// absolute tolerance, that fact as a clause (the tolerance then holds no
// composition); "" otherwise.
std::string below_tolerance_clause(const KZEORXR& block, const double* state);

// How the lines of a Runge-Kutta stop say what the march's steps did, by
// the fault that ended it (a state a step reached or took a slope at; a
// step's course, StrayStep; a point twice as many steps do not confirm,
// Unconfirmed): the steps as the trials' announcement names them and as
// the clause does, what they did, and what the finer steps of the replay
// that cross the rest of the interval do instead.
struct StepWords {
  const char* named;    // "a Runge-Kutta step"
  const char* steps;    // "one step"
  const char* did;      // "leaves the states the march goes on from"
  const char* instead;  // "stay within them"
};
StepWords step_words(StateFault fault);

// Whether the pressure of a plug-flow state, reached at `at` short of
// point pt (the global values in x), heads to 0: it lies below a hundredth
// of the inlet's, or its slope there takes it to 0 before the point.
bool pressure_heads_to_zero(KZEORXR& block, const double* x, int pt, const std::vector<double>& state, double at);

// Whether the integrator's trial march can change what runge_kutta_clause
// says: not where the finest steps of the replay, no count having crossed
// the interval and ended where twice as many steps do, stop where the
// pressure heads to 0 (pressureGoes), the bed's pressure drop taking up
// its inlet pressure, which the integrator's march meets as well.
bool integrator_answer_counts(const RungeKuttaReplay& replay, bool pressureGoes);

}  // namespace stopcauses
