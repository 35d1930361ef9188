// After a solve, the block's verdict on its outcome, on the progress
// channel.  It names the grid only where the grid is the likely cause:
//   - solved (converged, or stopped with the scaled residual at rounding
//     level, the tolerances asked out of reach): one line with the mass
//     closure; a warning when it exceeds kMassClosureLimit, one when the
//     solution's temperature parts from the march of the same inputs by
//     more than kMarchGapKelvin, and one when its pressure parts from the
//     march's by more than kMarchGapPressureShare of it;
//   - stopped at the damping floor in this block's variables (its own holds
//     the largest correction there): a warning when the march of the same
//     inputs warms or cools the bed by more than kMarchGapKelvin, where the
//     collocation's equations may have no solution near it; where that
//     march used the bed's hydrogen up, the warning names that instead of
//     the grid (hydrogen_used_up_warning);
//   - of a march that took Runge-Kutta steps, each warning is measured
//     against the integrator's trial march of the same inputs as well
//     (marchtrial::run, once for all of them): at the points where the
//     solution lies within the warning's limit of that march, or the march
//     parts from it by more, the steps are named, and the grid only at the
//     points where that march lies beyond the limit from the solution as
//     well;
//   - out of memory (refused because the factors would likely not fit, or
//     run out of it in the declarations, the analysis or a
//     factorization): the block's unknowns and the grid settings that make
//     them that many.
// Any other stop (the iteration cap, a singular matrix, a failed analysis,
// the damping floor in another block's variables) is Newton's own cause,
// or another block's, and says nothing here.
#include "reactor/verdict.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/positions.h"
#include "kolv/case_digest.h"
#include "model/numerics.h"
#include "reactor/config.h"
#include "reactor/kzeorxr.h"
#include "reactor/march/conservation.h"
#include "reactor/march/trial.h"
#include "shell/strings.h"

// Writes one line on the block's progress channel.
using Say = std::function<void(const std::string&)>;

namespace verdict {

namespace {

// How far, as a share of the mass's closure, an element's closure must part
// from it to be named.
constexpr double kElementApart = 0.1;

}  // namespace

std::uint64_t fixed_inputs_digest(const KZEORXR& b, const double* x) {
  // The case's digest (kolv/case_digest.h) over the block's own fixed
  // values: each step is one-to-one in the digest so far, so that a change
  // of any one value moves the result.
  std::uint64_t h = kolv::kCaseDigestStart;
  for (int p : b.indexMap.var_fixed) h = kolv::case_digest_step(h, x[p]);
  return h;
}

MassClosure mass_closure(const KZEORXR& b, const double* x) {
  const IndexMap& m = b.indexMap;
  // The mass (kg/s) and the element flows (kmol/s) of one point: the
  // quantities the march holds against the inlet's (march/conservation.h),
  // the mass first.
  auto flows = [&](int pt) {
    std::vector<double> state(static_cast<std::size_t>(b.speciesCount) + 2), q(conservation::kQuantities);
    b.point_state(x, pt, state.data());
    conservation::quantity_flows(b, state.data(), q.data());
    return q;
  };
  const std::vector<double> in = flows(0), out = flows(m.points() - 1);
  MassClosure c;
  c.measured = in[0] > 0.0 && std::isfinite(in[0]);
  if (!c.measured) return c;
  c.mass = out[0] / in[0] - 1.0;
  // Traces are no measure: the fragment mode starts the inlet mole fraction
  // of the core fragments and long side chains it feeds at 1e-12, nitrogen
  // compounds' included where none is fed.
  double atoms = 0.0;
  for (int e = 0; e < MassClosure::kElements; ++e) atoms += in[e + 1];
  for (int e = 0; e < MassClosure::kElements; ++e) {
    c.carried[e] = in[e + 1] > conservation::kTraceShare * atoms;
    if (!c.carried[e]) continue;
    c.element[e] = out[e + 1] / in[e + 1] - 1.0;
    // An element closes as the mass does but for rounding, unless the
    // balances shift it between species of other weights: one that parts
    // from the mass's closure by more than kElementApart of it is named.
    const double apart = std::fabs(c.element[e] - c.mass);
    if (!(apart <= kElementApart * std::fabs(c.mass)) &&
        (c.worst < 0 || !(apart <= std::fabs(c.element[c.worst] - c.mass))))
      c.worst = e;
  }
  return c;
}

GapCauses gap_causes(const std::vector<double>& solution, const std::vector<double>& march,
                     const std::vector<double>& integrator, const Gap& gap) {
  GapCauses c;
  for (std::size_t pt = 0; pt < solution.size() && pt < march.size(); ++pt) {
    if (!gap.beyond(solution[pt], march[pt])) continue;
    const int p = static_cast<int>(pt);
    c.apart.push_back(p);
    if (pt >= integrator.size()) {
      c.grid.push_back(p);
      continue;
    }
    const bool grid = gap.beyond(solution[pt], integrator[pt]);
    if (grid) c.grid.push_back(p);
    if (!grid || gap.beyond(march[pt], integrator[pt])) c.steps.push_back(p);
  }
  return c;
}

}  // namespace verdict

namespace {

using verdict::kMarchGapKelvin;

// The grid settings that change the solution's discretisation.
std::string grid_advice(const KZEORXR& b) {
  return formatted(
      "the grid of %d zones of %d points is likely too coarse for this bed: raise Spline_Order (now %d; points a "
      "zone less one) or Spline_No (now %d; zones) in %s",
      b.zoneCount, b.pointsPerZone, b.pointsPerZone - 1, b.zoneCount, kReactorConfigFile);
}

// The least share of its inlet pressure a march (the block's, by default)
// leaves at a point, and the point (1 and -1 where it has none).
std::pair<double, int> least_pressure_share(const KZEORXR& b, const std::vector<double>* march = nullptr) {
  const std::vector<double>& P = march ? *march : b.marchPressures;
  std::pair<double, int> least{1.0, -1};
  if (P.empty() || !(P[0] > 0.0)) return least;
  for (std::size_t pt = 0; pt < P.size(); ++pt)
    if (least.second < 0 || P[pt] / P[0] < least.first) least = {P[pt] / P[0], static_cast<int>(pt)};
  return least;
}

// The grid settings that bring the solution's pressure to the march's, by
// the share of its inlet pressure the march leaves.  As measured on the
// mild bed fed hydrogen with 15 % of an alkylbenzene at 3060 to 5000 Pa (the
// march leaving 0.06 to 0.79 of its inlet pressure at the outlet), from the
// default grid of 3 zones of 3 points: wherever the march leaves 0.13 of it
// or more, more points a zone (Spline_Order 4 or 6) bring the solution
// within 0.06 of the march's pressure and mostly within 0.05, while more
// zones of 3 points (6, 12 and 24) leave it up to 0.57 apart; where it
// leaves less than a tenth (0.06 at 3060 Pa), more points a zone alone stop
// at the damping floor, more zones alone leave it 0.6 to 2 apart, and 12
// zones of 7 points bring it within 0.05.
// The share is the integrator's march's where the march took Runge-Kutta
// steps (`integrator`, when it completed).
constexpr double kPressureSpentShare = 0.1;
std::string pressure_grid_advice(const KZEORXR& b, const std::vector<double>& integrator) {
  const double left = least_pressure_share(b, integrator.empty() ? nullptr : &integrator).first;
  if (left < kPressureSpentShare)
    return formatted(
        "the grid of %d zones of %d points is likely too coarse for this bed, whose march leaves %.2g of its inlet "
        "pressure: raise Spline_Order (now %d; points a zone less one) and Spline_No (now %d; zones) together in %s",
        b.zoneCount, b.pointsPerZone, left, b.pointsPerZone - 1, b.zoneCount, kReactorConfigFile);
  return formatted(
      "the grid of %d zones of %d points is likely too coarse for this bed's pressure: raise Spline_Order (now %d; "
      "points a zone less one) in %s",
      b.zoneCount, b.pointsPerZone, b.pointsPerZone - 1, kReactorConfigFile);
}

// The mass closure's line and, beyond kMassClosureLimit, its warning; none
// when the first point carries no mass.
std::vector<std::string> mass_lines(const KZEORXR& b, const double* x) {
  using verdict::MassClosure;
  const MassClosure c = verdict::mass_closure(b, x);
  if (!c.measured) return {};
  std::string elements;
  for (int e = 0; e < MassClosure::kElements; ++e)
    if (c.carried[e])
      elements += formatted("%s%s %+.2e", elements.empty() ? " (" : ", ", MassClosure::kElementNames[e], c.element[e]);
  std::vector<std::string> lines{
      formatted("mass: outlet/inlet - 1 = %+.2e%s", c.mass, elements.empty() ? "" : (elements + ")").c_str())};
  if (std::fabs(c.mass) <= verdict::kMassClosureLimit) return lines;
  const std::string worst = c.worst < 0 ? std::string()
                                        : formatted("; of the elements, %s parts from it most, %+.2e",
                                                    MassClosure::kElementNames[c.worst], c.element[c.worst]);
  lines.push_back(formatted(
      "warning: the outlet carries %.3g %% %s mass than the inlet (outlet/inlet - 1 = %+.2e, beyond %.0e%s): the "
      "collocation's mole balances close the mass only as the grid is refined; %s",
      std::fabs(c.mass) * 100.0, c.mass > 0.0 ? "more" : "less", c.mass, verdict::kMassClosureLimit, worst.c_str(),
      grid_advice(b).c_str()));
  return lines;
}

// Of a march that took Runge-Kutta steps: the temperature and the pressure
// of every point as the integrator's trial march of the same inputs leaves
// them (empty when that march does not complete), and the Runge-Kutta
// steps an interval.  The march, which may take a while, is announced with
// its bound (through say, the block's progress channel) and says how far it
// got as the march does.
struct IntegratorMarch {
  std::vector<double> T, P;
  int steps = 0;
};
IntegratorMarch integrator_march(KZEORXR& b, const double* x, const Say& say) {
  IntegratorMarch i;
  if (b.reactorConfig->ODESolverMode != 0) return i;
  i.steps = std::max(1, b.reactorConfig->RK4Cell_No);
  const long long work = std::min(marchtrial::kMostIntegratorWork, b.marchWork.budget);
  const char* check = "checking the solve's warning against the integrator's march";
  say(formatted("the march took Runge-Kutta steps: %s of the same inputs, within %lld right-hand sides", check, work));
  const marchtrial::Outcome o = marchtrial::run(b, x, 0, work, {-1, 0, work, check});
  if (!o.completed) return i;
  const int n = b.speciesCount + 2;
  for (int pt = 0; pt < b.indexMap.points(); ++pt) {
    i.T.push_back(o.points[static_cast<std::size_t>(pt) * n + n - 2]);
    i.P.push_back(o.points[static_cast<std::size_t>(pt) * n + n - 1]);
  }
  return i;
}

// The largest gap of two point lists (a against the reference b) and where
// it lies (a gap that is not a number counts as the largest; -1 where the
// lists are empty).
std::pair<double, int> most_apart(const std::vector<double>& a, const std::vector<double>& b,
                                  const verdict::Gap& gap = {}) {
  std::pair<double, int> most{0.0, -1};
  for (std::size_t pt = 0; pt < a.size() && pt < b.size(); ++pt) {
    const double d = gap.apart(a[pt], b[pt]);
    if (most.second < 0 || !(d <= most.first)) most = {d, static_cast<int>(pt)};
  }
  return most;
}

// Points by their names, "point [0,1]" or "points [0,1], [1,1] and
// [2,1]", each followed by what figures(pt) gives.
template <class Figures>
std::string named_points(const KZEORXR& b, const std::vector<int>& points, Figures figures) {
  std::string list = points.size() == 1 ? "point " : "points ";
  for (std::size_t k = 0; k < points.size(); ++k) {
    const GridPoint g = b.indexMap.point(points[k]);
    if (k > 0) list += k + 1 == points.size() ? " and " : ", ";
    list += formatted("[%d,%d]", g.zone, g.j) + figures(points[k]);
  }
  return list;
}

// A quantity of the points that the solution is held against the march by:
// its name, its values in the march and in the integrator's march, its
// position in the host's values, its gap, and its words: a value, a gap (a
// share of the second value for the pressure, K for the temperature), the
// gap's limit, from the march's value and from another's, and the word
// that holds another within the limit of the solution ("of", "from").
struct Held {
  const char* name;
  const std::vector<double>& march;
  const std::vector<double> IntegratorMarch::*integrator;
  const std::vector<int>& position;
  verdict::Gap gap;
  std::string (*value)(double);
  std::string (*apart)(double);
  std::string marchLimit, limit;
  const char* near;
  // The grid's advice, given the integrator's march of the quantity where
  // the march took Runge-Kutta steps (empty otherwise).
  std::string (*advice)(const KZEORXR&, const std::vector<double>&);
};

Held held_temperature(const KZEORXR& b) {
  return {"temperature",
          b.marchTemperatures,
          &IntegratorMarch::T,
          b.indexMap.var_Temp,
          {},
          [](double T) { return formatted("%.2f K", T); },
          [](double d) { return formatted("%.2f K", d); },
          formatted("%g K", kMarchGapKelvin),
          formatted("%g K", kMarchGapKelvin),
          "of",
          [](const KZEORXR& block, const std::vector<double>&) { return grid_advice(block); }};
}

Held held_pressure(const KZEORXR& b) {
  return {"pressure",
          b.marchPressures,
          &IntegratorMarch::P,
          b.indexMap.var_Pres,
          {verdict::kMarchGapPressureShare, true},
          [](double P) { return formatted("%.6g Pa", P); },
          [](double d) { return formatted("%.3g of its pressure", d); },
          formatted("%g of the march's pressure", verdict::kMarchGapPressureShare),
          formatted("%g of its pressure", verdict::kMarchGapPressureShare),
          "from",
          pressure_grid_advice};
}

// The warning of a solution whose temperature (or pressure) parts from the
// march's beyond the gap's limit at some point: the point where it parts
// most and the two values there.  Empty when none does.  Where the march
// took Runge-Kutta steps, the integrator's march of the same inputs
// (integrator(), run once for every quantity) tells the causes apart
// point by point (verdict::gap_causes): where it lies within the limit of
// the solution at every point, the steps alone, not the grid, part them;
// else the warning names the points the steps part and those the grid
// parts, each with its advice.
template <class Integrator>
std::string march_gap_warning(const KZEORXR& b, const double* x, const Held& q, Integrator&& integrator) {
  const IndexMap& m = b.indexMap;
  const std::vector<double>& march = q.march;
  int worst = -1, apart = 0;
  double gap = 0.0;
  std::vector<double> solved;
  for (int pt = 0; pt < m.points(); ++pt) {
    const double value = x[q.position[static_cast<std::size_t>(pt)]];
    solved.push_back(value);
    const double d = q.gap.apart(value, march[static_cast<std::size_t>(pt)]);
    // A value that is not a number parts from the march as well.
    if (q.gap.beyond(value, march[static_cast<std::size_t>(pt)])) ++apart;
    if (worst < 0 || d > gap) {
      worst = pt;
      gap = d;
    }
  }
  if (apart == 0) return {};
  const GridPoint g = m.point(worst);
  const std::string share = q.gap.relative ? formatted(", %.3g of it", gap) : std::string();
  const std::string parts = formatted(
      "warning: the solution's %s parts from the march's at point [%d,%d] (Z %.4g): %s against %s%s (%d of %d points "
      "more than %s apart); ",
      q.name, g.zone, g.j, x[m.var_Z[worst]], q.value(solved[static_cast<std::size_t>(worst)]).c_str(),
      q.value(march[static_cast<std::size_t>(worst)]).c_str(), share.c_str(), apart, m.points(), q.marchLimit.c_str());
  const IntegratorMarch& i = integrator();
  const std::vector<double>& other = i.*q.integrator;
  const verdict::GapCauses c = verdict::gap_causes(solved, march, other, q.gap);
  if (c.steps.empty()) return parts + q.advice(b, other);
  const std::pair<double, int> most = most_apart(solved, other, q.gap);
  if (most.first <= q.gap.limit)
    return parts + formatted(
                       "the march took Runge-Kutta steps (RK4Cell_No %d), and the integrator's march of the same "
                       "inputs lies within %s %s the solution at every point (%s at most): the steps, not the "
                       "grid, part them; march with the integrator (ODESolverMode 1)",
                       i.steps, q.limit.c_str(), q.near, q.apart(most.first).c_str());
  auto at = [&](int pt) {
    return q.gap.apart(solved[static_cast<std::size_t>(pt)], other[static_cast<std::size_t>(pt)]);
  };
  const std::string steps = named_points(b, c.steps, [&](int pt) {
    return formatted(
        " (%s from the solution, %s from the march)", q.apart(at(pt)).c_str(),
        q.apart(q.gap.apart(march[static_cast<std::size_t>(pt)], other[static_cast<std::size_t>(pt)])).c_str());
  });
  std::string line = parts + formatted(
                                 "the march took Runge-Kutta steps (RK4Cell_No %d), and the integrator's march of the "
                                 "same inputs lies within %s %s the solution, or more than %s from the march, at "
                                 "%s: the steps part them there; march with the integrator (ODESolverMode 1)",
                                 i.steps, q.limit.c_str(), q.near, q.limit.c_str(), steps.c_str());
  if (c.grid.empty()) return line;
  const std::string grid =
      named_points(b, c.grid, [&](int pt) { return formatted(" (%s from the solution)", q.apart(at(pt)).c_str()); });
  return line + formatted("; at %s it lies more than %s from the solution as well: ", grid.c_str(), q.limit.c_str()) +
         q.advice(b, other);
}

// A hydrogen partial pressure below this share of the inlet's: the bed has
// used its hydrogen up there.  As measured on the richer example with every
// family's rate raised by 0.5 to 12 decades, whose solves on the default
// grid stop at the damping floor from 0.75 decades up (most with their
// largest correction at a hydrogen factor), grids of 5 and 9 points a zone,
// and of 8 zones of 5, solve the beds whose march leaves 8.3e-4 of the
// inlet's hydrogen partial pressure and more (0.75 and 1 decade up), and
// none of those that leave 5.4e-5 and less (1.5 to 8 decades up).
constexpr double kHydrogenUsedUp = 1e-4;

// Of a damping-floor stop in the block, on a bed whose march used its
// hydrogen up (its partial pressure below kHydrogenUsedUp of the inlet's at
// some point, 0 and below 0 included: the march's hydrogen flow may lie a
// hair below 0 where the bed has used it up): the warning that names where
// the march's hydrogen is least and the steepest hydrogen factor there, the
// families' factors of fractional orders being steepest where hydrogen's
// partial pressure nears 0, which no grid changes; "" for any other bed.
std::string hydrogen_used_up_warning(const KZEORXR& b, const double* x) {
  const std::vector<double>& P = b.marchHydrogen;
  if (P.empty() || !(P[0] > 0.0)) return {};
  int least = 0;
  for (std::size_t pt = 1; pt < P.size(); ++pt)
    if (P[pt] < P[static_cast<std::size_t>(least)]) least = static_cast<int>(pt);
  const double share = P[static_cast<std::size_t>(least)] / P[0];
  if (!(share < kHydrogenUsedUp)) return {};
  int steepest = -1;
  double steepestSlope = 0.0;
  for (int f = 0; f < b.familyCount; ++f) {
    double factor = 0.0, slope = 0.0;
    signed_pow(P[static_cast<std::size_t>(least)], x[b.indexMap.var_NDGV[catpos::ndgv_h_order(f)]], &factor, &slope,
               nullptr);
    if (steepest < 0 || std::fabs(slope) > std::fabs(steepestSlope)) {
      steepest = f;
      steepestSlope = slope;
    }
  }
  const GridPoint g = b.indexMap.point(least);
  // A partial pressure below 0 is none a bed has: the march's hydrogen flow
  // lies a hair below 0 there, within the integrator's tolerances.
  const double lowest = P[static_cast<std::size_t>(least)];
  const std::string fell =
      lowest > 0.0    ? formatted("falling to %.3g atm at point [%d,%d], %.2g of the inlet's (below %g of it)", lowest,
                                  g.zone, g.j, share, kHydrogenUsedUp)
      : lowest == 0.0 ? formatted("falling to 0 at point [%d,%d]", g.zone, g.j)
                      : formatted(
                            "falling below 0 at point [%d,%d] (the march's hydrogen flow a hair below 0 there, "
                            "within the integrator's tolerances)",
                            g.zone, g.j);
  return formatted(
      "warning: no solution was found near the march, and Newton stopped in this block (the largest correction is "
      "to one of its variables): the march used the bed's hydrogen up, its partial pressure %s, where the families' "
      "hydrogen factors of fractional orders are at their steepest (%s's, of the order %g, changes by %.3g per atm "
      "there), faster than Newton's linear steps follow; a finer grid does not change that",
      fell.c_str(), b.familyNames[steepest].c_str(), x[b.indexMap.var_NDGV[catpos::ndgv_h_order(steepest)]],
      steepestSlope);
}

// A march that leaves less than this share of its inlet pressure at some
// point has used up enough of it for the collocation's grid to stop Newton
// at the damping floor.  As measured on the mild bed fed hydrogen with 15 %
// of an alkylbenzene at 3060 to 1e5 Pa, which keeps its temperature: grids
// of one interval a zone (Spline_Order 1, 1 to 4 zones) stop so wherever the
// march leaves 0.65 of the inlet's pressure or less, and 3 zones of 5 and 7
// points where it leaves 0.06; none stops so where it leaves 0.79 or more,
// and every grid of 6 zones or more of 2 intervals a zone or more converges
// on each of those beds.
constexpr double kPressureLeftShare = 0.7;

// Of a damping-floor stop in the block, on a bed whose march keeps its
// temperature and leaves less than kPressureLeftShare of its inlet
// pressure at some point: the warning that names where the march's
// pressure is least, the share it leaves, and what was measured of the
// grids on such beds; "" for any other bed.
std::string pressure_spent_warning(const KZEORXR& b) {
  const std::pair<double, int> least = least_pressure_share(b);
  if (!(least.first < kPressureLeftShare) || least.second < 0) return {};
  const GridPoint g = b.indexMap.point(least.second);
  return formatted(
      "warning: no solution was found near the march, and Newton stopped in this block (the largest correction is "
      "to one of its variables): the march's pressure falls to %.6g Pa at point [%d,%d], %.2g of its inlet's %.6g "
      "Pa, where its gradient, which grows as the pressure falls, steepens faster than the grid of %d zones of %d "
      "points follows; on beds that lose their pressure so, grids of one interval a zone stopped so with 0.65 of "
      "it left and 3 zones of 5 or 7 points with 0.06 left, while every grid of 6 zones or more of 2 intervals a "
      "zone or more converged: raise Spline_No (now %d; zones), with Spline_Order 2 or more (now %d), in %s",
      b.marchPressures[static_cast<std::size_t>(least.second)], g.zone, g.j, least.first, b.marchPressures[0],
      b.zoneCount, b.pointsPerZone, b.zoneCount, b.pointsPerZone - 1, kReactorConfigFile);
}

}  // namespace

void KZEORXR::judge_solve(const kolv::SolveOutcome& outcome, long long& status) {
  say_settings();
  status = 0;
  // The grid sizes the block: of a solve that ran short of memory, wherever
  // it did (the declarations may not have been made), it names the grid
  // and the block's own unknowns.
  if (outcome.stop == kolv::NewtonStop::FactorsTooLarge || outcome.stop == kolv::NewtonStop::OutOfMemory) {
    report(
        "warning: the grid of %d zones of %d points makes %lld unknowns in this block, %s: lower Spline_Order (now "
        "%d; points a zone less one) or Spline_No (now %d; zones) in %s",
        zoneCount, pointsPerZone, count_equations(),
        outcome.stop == kolv::NewtonStop::FactorsTooLarge ? "whose factors would likely not fit in the memory left"
                                                          : "likely too many for the memory at hand",
        pointsPerZone - 1, zoneCount, kReactorConfigFile);
    return;
  }
  const Say say = [this](const std::string& line) { report("%s", line.c_str()); };
  const HostLists lists = host_lists();
  if (!lists.variables) return;
  const double* x = vexvarlst_vec_value(lists.variables);
  // The march of the inputs the solve had; none when they changed since.
  const bool marched = marchTemperatures.size() == static_cast<std::size_t>(indexMap.points()) &&
                       marchedFrom == verdict::fixed_inputs_digest(*this, x);
  if (outcome.stop == kolv::NewtonStop::DampingFloor) {
    // Newton stopped in this block's variables (the largest correction
    // lies among them) on a bed whose march warms or cools it strongly.
    if (!marched || outcome.variable <= 0) return;
    const auto [low, high] = std::minmax_element(marchTemperatures.begin(), marchTemperatures.end());
    if (!(*high - *low > kMarchGapKelvin)) {
      const std::string spent = pressure_spent_warning(*this);
      if (!spent.empty()) report("%s", spent.c_str());
      return;
    }
    // A march of Runge-Kutta steps that parts from the integrator's march
    // of the same inputs is named instead of the grid.
    const IntegratorMarch i = integrator_march(*this, x, say);
    const std::pair<double, int> most = most_apart(marchTemperatures, i.T);
    if (!i.T.empty() && most.first > kMarchGapKelvin) {
      const GridPoint g = indexMap.point(most.second);
      report(
          "warning: no solution was found near the march, which took Runge-Kutta steps (RK4Cell_No %d) and parts "
          "from the integrator's march of the same inputs by up to %.2f K (at point [%d,%d]: %.2f K against %.2f K), "
          "and Newton stopped in this block: march with the integrator (ODESolverMode 1)",
          i.steps, most.first, g.zone, g.j, marchTemperatures[static_cast<std::size_t>(most.second)],
          i.T[static_cast<std::size_t>(most.second)]);
      return;
    }
    const std::string usedUp = hydrogen_used_up_warning(*this, x);
    if (!usedUp.empty()) {
      report("%s", usedUp.c_str());
      return;
    }
    report(
        "warning: no solution was found near the march, whose temperatures span %.1f to %.1f K, and Newton stopped in "
        "this block (the largest correction is to one of its variables): where the temperature changes strongly along "
        "the bed, the collocation's equations may have none near it; %s",
        *low, *high, grid_advice(*this).c_str());
    return;
  }
  if (!outcome.solved()) return;
  for (const std::string& line : mass_lines(*this, x)) report("%s", line.c_str());
  if (!marched) return;
  // The integrator's march, where the march took Runge-Kutta steps, is run
  // once for both warnings, and only for a warning.
  bool ran = false;
  IntegratorMarch i;
  auto integrator = [&]() -> const IntegratorMarch& {
    if (!ran) i = integrator_march(*this, x, say);
    ran = true;
    return i;
  };
  for (const Held& q : {held_temperature(*this), held_pressure(*this)}) {
    const std::string apart = march_gap_warning(*this, x, q, integrator);
    if (!apart.empty()) report("%s", apart.c_str());
  }
}
