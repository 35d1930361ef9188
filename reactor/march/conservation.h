// What the bed conserves, held against the states the march hands over.
//
// Every active reaction of the network conserves the mass and the atoms of
// each element its species carry (the set-up does not promise it: the
// block checks it reaction by reaction, and judges only what every one
// conserves), so the bed's flows of them at every state equal the inlet's.
// In the adiabatic bed (EnergyMode 1) the temperature follows the heat the
// composition's change releases,
//   Cap dT = -dQ,   Q = sum_i h_i F_i,   Cap = (C x CPCorr_b + CPCorr_a) F,
// h_i each species' enthalpy as the reaction heats take it (at RefTemp, or
// at T), F_i its flow and C F the stream's heat capacity (C summed as the
// right-hand side sums it).  Over a step of the march short enough that Q
// and Cap change one way, the change of T lies between -dQ / Cap of the
// step's two ends; the march sums those brackets over its steps (the
// integrator's accepted steps, the Runge-Kutta steps with their stages)
// from one point to the next, and holds each point's change of T against
// the sum.  Rounding keeps both to far less than the thresholds below; a
// state that parts from them by more is no state of the bed, however
// small its step, and the march stops there.
#pragma once
#include <string>
#include <vector>

class KZEORXR;

namespace conservation {

// The quantities judged: the mass (kg/kmol, the MW column) and the atoms
// of carbon, hydrogen, sulfur and nitrogen of each species.
constexpr int kQuantities = 5;
extern const char* const kQuantityNames[kQuantities];  // "mass", "carbon", ...

// A quantity whose inlet flow is below this share of the inlet's atoms
// (the mass: of its own scale) is a trace, and not judged: the fragment
// mode starts fragments it does not feed at 1e-12 of the flow.
constexpr double kTraceShare = 1e-9;

// How far a quantity's flow at a state may part from the inlet's, as a
// share of it; how far (K) a point's change of T may lie
// outside the heat its composition's change released since the point
// before; and how much heat (K) its flows below 0 may hold, before the
// state is refused.  Measured: see conservation.cpp.
extern const double kQuantityShare;
extern const double kHeatKelvin;
extern const double kDebtKelvin;

// What the march keeps of them: per quantity whether every active reaction
// conserves it (set once for the block), the inlet's flows and which of
// them are more than a trace; the bracket (K) of the change of T that the
// composition's changes released since the last point handed over, summed
// over the steps to `last`, and that point with its T.
struct Ledger {
  // Whether the march holds its states against what the bed conserves:
  // always where the right-hand side is the block's own, not where a test
  // scripts one of its own.
  bool judges = true;
  bool sized = false;
  bool conserved[kQuantities] = {};
  std::vector<double> enthalpy;  // kcal/mol of each species at RefTemp (TempDepartureFunctionMode 0)
  // Of each species, the most heat (kcal/mol, either sign, at RefTemp) an
  // active reaction releases per mol of it taken as a reactant: what a flow
  // below 0 may hold of heat that reactions released taking more of the
  // species than the bed had.
  std::vector<double> heatTaken;
  double inlet[kQuantities] = {};
  bool carried[kQuantities] = {};
  // Whether a zone start moved `inlet` by the change of its own flows
  // (the fragment mode's recombination of the short side chains).
  bool recombined = false;
  bool started = false;
  double cpCorrA = 0.0, cpCorrB = 1.0;  // CPCorr_a and CPCorr_b of the march
  double low = 0.0, high = 0.0;
  std::vector<double> last;  // of its components only the active species, T and P are kept
  double lastCap = 0.0;  // capacity() of last
  int fromPoint = 0;
  double fromT = 0.0;
};

// The flows of the quantities of a plug-flow state (kg/s, kmol/s of atoms).
void quantity_flows(const KZEORXR& block, const double* state, double out[kQuantities]);

// The march's ledger from the inlet point's state on (the block's
// marchWork.ledger), for the values x of the march (addressed from 1).
void start(KZEORXR& block, const double* x, const double* inlet);
// A step of the march from the last state summed to `to`; lowCap and
// highCap (when above 0) widen the step's bracket to capacities the step
// took slopes at between its ends (a Runge-Kutta step's stages).
void step(KZEORXR& block, const double* to, double lowCap = 0.0, double highCap = 0.0);
// A point handed over (pt, its state): the heat is summed from there on.
void handed_over(KZEORXR& block, int pt, const double* state);
// A zone start (pt, its state): the inlet's flows are moved by the change
// of the zone start's own from the point before.  The fragment mode's
// recombination of the short side chains there is the model's, and need
// not keep the mass to the march's arithmetic; the march's drift is still
// summed from the inlet on.
void zone_start(KZEORXR& block, int pt, const double* state);

// The corrected heat capacity times the total flow of a state, Cap above.
double capacity(const KZEORXR& block, const double* state);

// How a state parts from what the bed conserves: the quantity whose flow
// parts most from the inlet's (as the zone starts moved it) beyond
// kQuantityShare of it (-1: none), with its share (state / inlet - 1);
// else, in the adiabatic bed, the heat its flows below 0 may hold (debt,
// K: over the species, each such flow times its heatTaken, over Cap)
// beyond kDebtKelvin, with the species that holds most of it; else the
// state's change of T since the ledger's point against the bracket of the
// heat released (heat: beyond kHeatKelvin outside it).  None before the
// ledger is started, or where it does not judge.
struct Parting {
  int quantity = -1;
  double share = 0.0;
  int debtor = -1;
  double debt = 0.0, debtFlow = 0.0;
  bool heat = false;
  double change = 0.0, low = 0.0, high = 0.0, apart = 0.0;
  int fromPoint = 0;
  bool parts() const { return quantity >= 0 || debtor >= 0 || heat; }
};
Parting judge(const KZEORXR& block, const double* state);

// The words of a parting ("its flow of carbon parts from the inlet's by
// ..."); "" for none.
std::string words(const KZEORXR& block, const Parting& p);

}  // namespace conservation
