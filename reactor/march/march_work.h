// What the initial-value march keeps between its steps: the work vectors
// of the march, of the Runge-Kutta step and of the integrator calls, the
// one-point scratch vector of the plug-flow right-hand side, and the
// march's counters.  A block sizes them once (the
// network does not change after construction); every march refills them.
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "reactor/groups/rate_law.h"
#include "reactor/march/conservation.h"

// The integrator's tolerances in the march: kRelative of every component,
// and an absolute tolerance of kAbsolute for T (K) and P (Pa).  A flow's
// absolute tolerance is the bed's own (flow_absolute): the share of the
// inlet's total flow that kAbsolute is of kReferenceFlow, the examples'
// inlet flow, and never more than kAbsolute kmol/s.  A bed's chemistry does
// not know the unit its flow is written in: the bed at a flow F with its
// rates k is, but for its pressure drop, the bed at s F with its rates s k,
// and a tolerance fixed in kmol/s would hold the one and not the other (at
// 1e-8 kmol/s it would be the whole of the flow, holding no composition).
// Beds fed kReferenceFlow or more march with kAbsolute on every component.
namespace march_tolerance {
constexpr double kRelative = 1e-9;
constexpr double kAbsolute = 1e-8;
constexpr double kReferenceFlow = 1e-3;
// The least flows' absolute tolerance: below it the integrator's error
// weights, and the differences of flows of that size, fall out of double
// precision's normal range (a unit roundoff of such a flow is no normal
// double), and its weighted norms are no numbers.
constexpr double kLeastFlowAbsolute = std::numeric_limits<double>::min() / std::numeric_limits<double>::epsilon();
// The flows' absolute tolerance (kmol/s) of a bed whose inlet's total flow
// is `inlet` kmol/s; kAbsolute where that flow is not above 0 or not
// finite (the march refuses such a bed).
inline double flow_absolute(double inlet) {
  if (!(inlet > 0.0) || !(inlet < kReferenceFlow)) return kAbsolute;
  const double scaled = kAbsolute * (inlet / kReferenceFlow);
  return scaled > kLeastFlowAbsolute ? scaled : kLeastFlowAbsolute;
}
}  // namespace march_tolerance

// The march's budget of work, in right-hand sides, and the work between two
// of its progress lines while an interval is under way.  The budget is a
// bound (a march spends at most it and one iteration matrix): the marches
// measured that complete take up to 0.49 million (the mild example's feed
// on the full network, its rates those of lgA 8 at 1e-3 kmol/s), and it
// leaves beds that crawl across a reaction front ten times that.
namespace march_budget {
constexpr long long kRightHandSides = 5'500'000;
constexpr long long kProgressEvery = 250'000;
}  // namespace march_budget

// What the march takes for a composition its tolerances control.  The
// integrator holds every flow to within kRelative of itself and the flows'
// absolute tolerance: a flow below 0 by more than that is an error beyond
// them.  Within them a flow may still lie below 0, and at a total flow
// near or below that tolerance (a bed that took up nearly all of its feed)
// such a flow is a mole fraction far below 0: no tolerance on the flows
// controls a composition there.  A mole fraction below -kFractionFloor is
// none the march hands over.  As measured on the mild and the richer
// example's beds at 1e-3 to 1e-15 kmol/s, their rates up to 14 decades
// faster, on four networks, the marches that complete hand over mole
// fractions down to -4.3e-6 (hydrogen, used up).
namespace march_state {
constexpr double kFractionFloor = 1e-3;
// A species whose share of the total flow lies below this (or below the
// share of a flow of the flows' absolute tolerance, where that is less) is
// next to nothing in the stream: the share of that tolerance in the inlet's
// flow.  Where hydrogen's share lies below it the bed has used its hydrogen
// up (ode_rhs: the hydrogen factors), and a flow below it is none a
// reaction's terms are held against.
constexpr double kUsedUpShare = 1e-5;
// The share below which a species is next to nothing in a stream of total
// flow `total` (kmol/s), where the flows' absolute tolerance is `absolute`
// (kmol/s): kUsedUpShare, or the share of that tolerance where that is
// less.
inline double used_up_share(double total, double absolute) {
  const double size = total < 0.0 ? -total : total;
  return size * kUsedUpShare > absolute ? absolute / size : kUsedUpShare;
}
}  // namespace march_state

// What keeps the march from going on from a plug-flow state, in the order
// it is judged: nothing; a corrected heat capacity that was not above 0 at
// a state of the bed since the march began (MarchWork::capacityLoss; the
// temperature's slope has no meaning there); a flow, T or P that is not
// finite; a pressure, or a temperature, not above 0; a flow below 0 beyond
// the march's tolerances (FlowBelowZero); a mole fraction below
// -march_state::kFractionFloor, or a total flow below 0 (Composition); and,
// judged last, a state that a Runge-Kutta step reached without following
// the bed (StrayStep), a point that twice as many steps over its interval
// do not confirm (Unconfirmed; see march/judgement.h), or a point the
// Runge-Kutta steps hand over that parts from what the bed conserves
// (Unconserved; see march/conservation.h).
enum class StateFault {
  None,
  CapacityLost,
  NotFinite,
  Pressure,
  Temperature,
  FlowBelowZero,
  Composition,
  StrayStep,
  Unconfirmed,
  Unconserved
};

// The flow a state's judgement of its flows names: the active species
// whose flow lies furthest below 0 (-1 when none does), that flow, what the
// march's tolerances allow it (MarchWork::allowed), its mole
// fraction, and the total flow over the species MOLES counts.
struct LowestFlow {
  int species = -1;
  double flow = 0.0, allowed = 0.0, fraction = 0.0, total = 0.0;
  // What the flows make of the state: None, FlowBelowZero where the lowest
  // lies below 0 by more than its tolerances allow, Composition where the
  // total flow is not above 0 or its mole fraction below
  // -march_state::kFractionFloor.
  StateFault fault() const {
    if (species < 0) return StateFault::None;
    if (flow < -allowed) return StateFault::FlowBelowZero;
    if (!(total > 0.0) || fraction < -march_state::kFractionFloor) return StateFault::Composition;
    return StateFault::None;
  }
};

// Where a Runge-Kutta step left the states the march goes on from: the
// position, and whether at one of its stages (a state it takes a slope at
// after its start) rather than at its end.
struct StepLeft {
  double at = 0.0;
  bool stage = false;
};

// How the last call of an interval integration ended when the interval
// was not completed: the integrator's step size after it and the rounding
// unit of the position it reached, and whether it found the march's budget
// spent, used its steps with its step size within a few of those units
// without getting on (stalled), or could not have its work arrays for the
// `equations` of the state (out of memory).
struct IntervalStop {
  double step = 0.0;
  double roundingUnit = 0.0;
  bool stalled = false;
  bool budgetSpent = false;
  bool outOfMemory = false;
  int equations = 0;
};

struct MarchWork {
  // ode_rhs: one point laid out by localIndexMap, zero-filled when sized.
  std::vector<double> scratch;
  // The vector whose global values (geometry, packing, catalyst, kinetic
  // and activity parameters) scratch holds: set by the march for its own
  // run, when those values cannot change; null otherwise, and ode_rhs then
  // copies them on every call.
  const double* constantsFrom = nullptr;
  // The temperature at which scratch holds the forward rate and
  // equilibrium constants of the global values of constantsFrom (they
  // depend on nothing else); valid only while the flag is set.
  double constantsAtT = 0.0;
  bool constantsAtTValid = false;
  // The temperature-only tables (remembered.blending, .adsorption) as
  // ode_rhs last checked them against the inputs scratch holds, by their
  // counts of remakings then (kUnchecked before any check): while a table's
  // count stays so, it still stands for those inputs and ode_rhs does not
  // check it again.  load_rhs_constants checks both whenever it copies the
  // global values, so once a march and once a call outside one.
  static constexpr std::uint64_t kUnchecked = ~std::uint64_t{0};
  std::uint64_t blendingChecked = kUnchecked;
  std::uint64_t adsorptionChecked = kUnchecked;
  // The bits of the temperature whose adsorption constants scratch holds,
  // for the global values it holds; valid only while the flag is set.
  std::uint64_t adsorptionAtT = 0;
  bool adsorptionAtTValid = false;
  // The rate and net-generation groups at scratch's one point, their
  // positions resolved once when sized, so that ode_rhs reads neither the
  // point's rows nor the reactions' lists: the rate law's inputs and power
  // bases, each active reaction's rate and catalyst amount; each active
  // species' terms of its net generation (the position of the rate and its
  // coefficient, in the order of the sum) and its own position.  And the
  // activity product of each active reaction for the global values scratch
  // holds, formed when they are copied.
  ratelaw::RateInputTable::AtPoint rateInputs;
  std::vector<int> rate, catalyst;
  // The active reactions grouped by the shape of their law, each group in
  // ordinal order, and where each group ends (one group per shape whose
  // counts the rates take as constants, then the others).
  std::vector<int> rateOrder;
  std::vector<int> rateGroupEnd;
  std::vector<double> activityProducts;
  std::vector<int> ngenFirst;  // of each active species' terms, and one past the last
  std::vector<int> ngenRate;
  std::vector<double> ngenCoef;
  std::vector<int> ngen;
  // The heat of each active reaction at the reference temperature, kcal/mol.
  std::vector<double> reactionHeat;
  // By family: 1 where every active reaction of the family takes hydrogen
  // (it is among its reactants).
  std::vector<char> hydrogenTaking;

  // ode_rhs: the mixture heat capacity C of its last call; and, since the
  // march began, the first state of the bed whose corrected heat capacity
  // C x CPCorr_b + CPCorr_a was not above 0 (EnergyMode 1), where the
  // temperature's slope has no meaning: the march ends there.  The states
  // of the bed are those the march judges (its points, the Runge-Kutta
  // steps and the states they take slopes at, through ode_rhs) and those
  // the integrator accepts or an interval hands over
  // (KZEORXR::step_accepted); while the integrator runs (integratorRuns),
  // its other states (predictions, corrector iterates, difference
  // quotients, failed attempts) are its own business, and ode_rhs notes
  // none of them.
  double heatCapacity = 0.0;
  bool integratorRuns = false;
  // The corrected heat capacity C x CPCorr_b + CPCorr_a at the march's first
  // point (EnergyMode 1; not a number before the check there).
  double inletCapacity = 0.0;
  // The share of the feed dropped at the inlet (fed but not carried, or
  // handed to no carried species), set before the march: a stop on what is
  // left, where it cannot be marched, says so.
  double droppedFeedShare = 0.0;
  // What the bed conserves, as the march holds its points against it.
  conservation::Ledger ledger;
  // The least and largest Cap (conservation::capacity) of the stages of the
  // last Runge-Kutta step, which widen its bracket of the heat released.
  double stageCapLow = 0.0, stageCapHigh = 0.0;
  // Where the integrator accepted the state, whether that state is one of
  // the bed otherwise: its flows as state_fault judges them (FlowBelowZero,
  // Composition, or None, with the lowest flow) and what it conserves.
  struct CapacityLoss {
    bool lost = false;
    double Z = 0.0, T = 0.0, C = 0.0, corrected = 0.0;
    StateFault flows = StateFault::None;
    LowestFlow low;
    conservation::Parting parting;
    // The first loss, at position Z, temperature T, with C and the
    // corrected capacity; its flows and what it conserves not judged yet.
    static CapacityLoss found(double Z, double T, double C, double corrected) {
      CapacityLoss loss;
      loss.lost = true;
      loss.Z = Z;
      loss.T = T;
      loss.C = C;
      loss.corrected = corrected;
      return loss;
    }
  } capacityLoss;

  // The march: state at the start of an integration call, its slope,
  // state at the end; speciesCount + 2 entries each.
  std::vector<double> state, slope, result;
  // The Runge-Kutta step: trial state, stage slope, sum of the middle
  // slopes, and the first stage state it found the march does not go on
  // from.
  std::vector<double> trial, stage, midSum, refused;
  // The integrator's vectors, addressed from 1: state, tolerances, and the
  // flags of the components that can move.
  std::vector<double> y, rtol, atol;
  std::vector<int> moving;
  // Set by every interval integration.
  IntervalStop stop;
  // The flows' absolute tolerance of the march under way (kmol/s), set at
  // its inlet point from the inlet's total flow
  // (march_tolerance::flow_absolute); kAbsolute before any march, and kept
  // after one for its stop lines.
  double flowAbsolute = march_tolerance::kAbsolute;
  // What the march's tolerances allow a component of the plug-flow state
  // whose value is `value`: a flow (`flow`) or T or P.
  double allowed(bool flow, double value) const {
    return march_tolerance::kRelative * (value < 0.0 ? -value : value) +
           (flow ? flowAbsolute : march_tolerance::kAbsolute);
  }
  // The march's budget of right-hand sides, and the work the integrator's
  // trial march behind a Runge-Kutta stop line may take within it (0:
  // marchtrial::kMostIntegratorWork) unless a caller sets another.
  long long budget = march_budget::kRightHandSides;
  long long integratorTrialWork = 0;
  // A trial march (marchtrial::run): it says nothing, and a step or an
  // interval that fails ends it without a stop line or a replay.  The
  // trials behind a stop line that were announced say how far they got as
  // the march does (trialShown: the point of the stop, -1 when they say
  // nothing; the trials' work before this one, which its progress lines
  // count on from, and their bound together); so does the integrator's
  // march that a solve's warnings are held against (trialShown.check: what
  // it checks, in place of the stop's point).
  bool trialMarch = false;
  struct TrialShown {
    int pt = -1;
    long long before = 0, bound = 0;
    const char* check = nullptr;
  } trialShown;
  // Where the last march stopped short of an interval's end: the point the
  // interval leads to (-1 when it did not stop so), the position and the
  // plug-flow state the march stops at (the last step the integrator
  // accepted; the start of the Runge-Kutta step, or of the interval, that
  // the march refused).  What a trial march's stop shows is read there.
  struct Stopped {
    int pt = -1;
    double at = 0.0;
    std::vector<double> state;
  } stopped;
  // The interval of the march under way in the integrator: the point it
  // leads to (-1 when none) and its ends.
  struct UnderWay {
    int pt = -1;
    double from = 0.0, to = 0.0;
  } underWay;

  bool sized() const { return !scratch.empty(); }
};

// What one march did, for its progress lines and for benchmarks.
struct MarchCounters {
  int points = 0;           // points completed
  int integratorCalls = 0;  // lsoda calls
  int continuations = 0;    // calls that went on after the step budget of one call ran out
  int restarts = 0;         // fresh starts after a failed call
  long long rhsCalls = 0;   // ode_rhs evaluations
  // The integrator's own counters summed over every call of the march (the
  // integrator restarts them at each fresh start): steps, iteration
  // matrices formed and factorisations.
  long long steps = 0;
  long long jacobians = 0;
  long long factorizations = 0;
};
