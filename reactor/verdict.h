// The reactor block's verdict on a solve (KZEORXR::judge_solve), and the
// measures it reads: the digest of the fixed inputs a march started from,
// and how well the solution's mole balances close the mass and the
// elements between the first and the last collocation point.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

class KZEORXR;

namespace verdict {

// How far, in K, the solution's temperature may part from the march's at a
// point before the grid is called too coarse.  The march integrates the
// bed's equations along its length to tight tolerances; the collocation's
// solution differs from it by the grid's discretisation error: some 0.001 K
// on the mild example and 0.3 K on the rich one (three zones of three
// points), under 4 K where the rich bed's rates approach the turning point
// of the collocation's equations, and tens of K beyond it, where the
// solution found is another one, away from the march.  A bed whose march
// spans no more than this is no bed the grid fails.
constexpr double kMarchGapKelvin = 5.0;

// How far the solution's pressure may part from the march's at a point, as
// a share of the march's, before the grid is called too coarse.  The
// examples' solutions part from their marches by 3e-9 of it at most (the
// runaway, whose temperatures part by 76 K); on the mild bed fed hydrogen
// with 15 % of an alkylbenzene (three zones of three points), whose
// pressure drop takes up most of its inlet pressure, by 0.0022 at an inlet
// of 4000 Pa (0.65 of it left at the outlet) and 0.015 at 3500 Pa (0.49
// left), and from there ever more as the collocation's quadratics follow
// the pressure's steepening fall: 0.056 at 3300 Pa, 0.14 at 3200, 0.63 at
// 3100 and 3.1 at 3060 Pa (0.06 left).
constexpr double kMarchGapPressureShare = 0.05;

// The relative closure of the mass above which a converged solve is warned
// of.  The balances are written on the molar flow times the mole fraction,
// which conserves mass only as the grid is refined: on the default grid the
// examples close to 1e-7 (mild) and 2e-5 (rich), a feed of heavier species
// warming by 45 K in its first zone to 1e-3, a runaway to 5e-3.
constexpr double kMassClosureLimit = 1e-4;

// The digest of the bits of every fixed (CONST) variable of the block, as
// kolv digests a case (kolv/case_digest.h), in declaration order, in the
// values x (addressed from 1): all that the march reads of them (the inlet
// stream, the bed, the packing, the catalyst, every kinetic parameter, the
// fragment mode's isomer shares), and inputs declared later as well.  The same values give the same digest; any one
// of them changed gives another.
std::uint64_t fixed_inputs_digest(const KZEORXR& block, const double* x);

// The flows of the last collocation point against those of the first, as
// the block carries them (after normalisation, lumping and any feed the
// settings drop): outlet / inlet - 1 of the mass and of each element the
// species table counts (C, H, S, N) that the first point carries beyond
// traces.
struct MassClosure {
  static constexpr int kElements = 4;
  static constexpr const char* kElementNames[kElements] = {"C", "H", "S", "N"};
  bool measured = false;  // the first point carries mass (none of the rest is set otherwise)
  double mass = 0.0;
  double element[kElements] = {};
  bool carried[kElements] = {};  // the first point carries more than a trace of the element
  // The carried element whose closure parts most from the mass's, where it
  // parts by more than a tenth of it; -1 when none does.
  int worst = -1;
};
MassClosure mass_closure(const KZEORXR& block, const double* x);

// How far two values of a quantity at a point part, against a limit: the
// temperature by their difference in K (kMarchGapKelvin), the pressure by
// their difference as a share of the second, the march's or the
// integrator's (kMarchGapPressureShare).  A value that is not a number
// parts beyond any limit.
struct Gap {
  double limit = kMarchGapKelvin;
  bool relative = false;
  double apart(double value, double reference) const {
    const double d = std::fabs(value - reference);
    return relative ? d / std::fabs(reference) : d;
  }
  bool beyond(double value, double reference) const { return !(apart(value, reference) <= limit); }
};

// Of a march that took Runge-Kutta steps, the points where the solution's
// temperature (or pressure, by its gap) parts from the march's beyond the
// gap's limit (apart), and at each of them what parts the two: the steps,
// where the integrator's march of the same inputs lies within the limit of
// the solution or parts from the march by more; the grid, where that march
// lies beyond the limit from the solution as well.  A point may name both.
// With no integrator's march (empty) every point apart names the grid.
// Point values from the first point, indices into them.
struct GapCauses {
  std::vector<int> apart, steps, grid;
};
GapCauses gap_causes(const std::vector<double>& solution, const std::vector<double>& march,
                     const std::vector<double>& integrator, const Gap& gap = {});

}  // namespace verdict
