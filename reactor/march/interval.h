// The stall rule of the march's interval integration (interval.cpp): when
// an integrator call that used up its steps has stalled, so that the
// interval ends at once instead of being continued.
#pragma once

namespace interval {

// A stalled call: it used up its steps, covered less than kStalledShare of
// its interval, and its step size has fallen to at most kRoundingUnits
// units in the last place of the position it reached, so that a step moves
// Z by no more than its own rounding.  The scale is the position's own: at
// Z 1e-10 a unit is 1.3e-26, and a step of 1e-14 there, small against the
// interval, is still some 1e12 units.  As measured, the marches that
// complete end their calls with steps of 4e6 units and more (the network of
// five carbons, two feeds, every lgA 0 to 8 at 1e-12 to 1e-9 kmol/s), and
// those of the default network that crawl on until the budget is spent
// with 1e6 and more; the beds whose pressure drop takes up their inlet
// pressure, and flows of 1e-29 kmol/s and less, come down to a unit or
// less, and Z then creeps on by a few units a call.  Flows of 1e-28 kmol/s
// crawl with steps of 4 to 200 units until the budget is spent.
constexpr double kRoundingUnits = 4.0;
constexpr double kStalledShare = 0.01;

// A fresh start whose attempts all failed where it began (repeated
// error-test or corrector failures, each cutting the step by 4) is tried
// once more with its first call ending this share of the last step it
// tried further on, so that its first step is bounded by that: the stiff
// start of a bed already at an equilibrium of terms 1e13 times its flows
// (a zone start of the fragment mode, whose recombination of the side
// chains moves it off), where the first steps of the non-stiff method
// cannot be made small enough within its ten tries.
constexpr double kShortStart = 1e-3;

// The rounding unit of a position: the gap from |z| to the next double.
double rounding_unit(double z);

// Whether t and tout are the same position for the integrator: too close
// for a fresh start, which it refuses below twice the unit roundoff.
bool same_position(double t, double tout);

// Whether a call over the interval from t to tout, which went from `from`
// to `reached` and left the step size h, stalled.
bool stalled(double t, double tout, double from, double reached, double h);

}  // namespace interval
