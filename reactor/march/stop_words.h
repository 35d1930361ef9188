// Words for the lines that end a march: which of the state's quantities
// are not numbers, and what a stream's viscosity says of a bed whose
// pressure drop takes up its inlet pressure.
#pragma once
#include <string>

#include "reactor/march/conservation.h"
#include "reactor/march/march_work.h"

class KZEORXR;

namespace stopwords {

// Which of T, P and the total flow are not finite ("T and the total flow
// are not numbers", "P is infinite"); empty when all three are finite.
std::string not_finite(double T, double P, double flow);

// Whether a pressure or temperature at a stop heads to 0: below 1 % of its
// inlet value, or falling at a slope that takes it to 0 within the rest of
// the interval.  The temperature rises and falls with the reactions: its
// slope counts only once it lies below the inlet's, so that a bed whose
// flow is too small to resolve, swinging by 1e5 K per unit of Z at 770 K,
// is not said to cool to 0.
enum class Heading { Pressure, Temperature };
bool heads_to_zero(Heading what, double value, double inlet, double slope, double rest);

// The mass share, over the active species' flows (state layout: by
// species index), of the species whose viscosity row is a constant of
// exp(25) or more (B, C and D all 0): hydrogen, ammonia, the C0 side chain
// and the heaviest lumps.  Their blended viscosity value is that constant
// at every temperature, some 7e10 against a few tenths for hydrocarbons.
double constant_viscosity_share(const KZEORXR& block, const double* flows);

// The clause a stop line adds where the pressure is the cause: the
// mixture's viscosity `where` ("there", "at point [0,0]") and the mass
// share above, with the remark that a stream made almost wholly of such
// species cannot be marched.
std::string pressure_clause(const char* where, double viscosity, double share);
// The same of the block's march, adding to that remark, where the march
// dropped feed at the inlet (marchWork.droppedFeedShare), that the stream
// is what is left of the feed.
std::string pressure_clause(const KZEORXR& block, const char* where, double viscosity, double share);

// What keeps the march from a state whose flows state_fault refused
// (FlowBelowZero or Composition), low being that state's lowest flow: the
// species, its flow against what the march's tolerances allow it, its mole
// fraction and the total flow.
std::string flow_words(const KZEORXR& block, const LowestFlow& low, StateFault fault);

// The lines that end a march at point pt of the values x (addressed from
// 1), whose interval was completed: its state is not finite (which of T,
// P and the total flow are not, and the last point whose state was
// finite); its pressure or temperature is not above 0 (for the pressure,
// with the clause above for the point before).
std::string not_finite_line(const KZEORXR& block, const double* x, int pt);
std::string no_physical_state_line(const KZEORXR& block, const double* x, int pt);
// The line that ends a march at point pt whose state (state layout) has
// flows state_fault refused.
std::string refused_flow_line(const KZEORXR& block, const double* x, int pt, const double* state, StateFault fault);

// The line that ends a march at point pt whose state (state layout) parts
// from what the bed conserves (conservation::judge): how far it parts, and
// what the state shows of the cause (stopcauses::resolution_clause).
std::string unconserved_line(KZEORXR& block, const double* x, int pt, const double* state,
                             const conservation::Parting& parting);

}  // namespace stopwords
