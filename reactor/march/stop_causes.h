// Causes that the lines ending or refusing a march name from what the march
// measured.  They read the block; the Runge-Kutta clause replays steps on
// the block's right-hand side and gives back its counters and its record of
// a lost heat capacity as they were, so that nothing the march goes on
// from changes.
#pragma once
#include <string>

class KZEORXR;

namespace stopcauses {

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

// At the inlet, where the flows' slopes are finite and the temperature's is
// not while the corrected heat capacity is above 0: that capacity times the
// total flow as what the slope overflows over; "" otherwise.
std::string small_capacity_cause(const KZEORXR& block, const double* x, const double* slope);

// A clause naming where C is taken, when C (not above 0, CPCorr_b above 0)
// rather than the corrections keeps the corrected capacity from being above
// 0 and some carried species have a heat capacity not above 0 at T (else
// only flows below 0 make C so); "" otherwise.
std::string capacity_origin_clause(const KZEORXR& block, double C, double T, double b);

// At a stop where the state gives the mixture heat capacity C: a clause
// naming the corrected heat capacity when it has fallen below a thousandth
// of its inlet value (marchWork.inletCapacity); "" otherwise.
std::string fallen_capacity_clause(const KZEORXR& block, const double* x, double C);

// In a Runge-Kutta march, for the interval to point pt: the steps again from
// point pt - 1 up to the first that leaves the states the march goes on
// from, and a clause naming RK4Cell_No and ODESolverMode when shorter steps
// from there cross the rest of the interval within those states, or when
// one of the steps started where it was beyond the method's stability limit
// for a falling flow; "" otherwise.
std::string runge_kutta_clause(KZEORXR& block, const double* x, int pt);

}  // namespace stopcauses
