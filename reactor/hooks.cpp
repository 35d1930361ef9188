// The reactor block's answers to the host: its dimensions, its
// declarations, and the three walks over its equation groups (pattern,
// residuals, Jacobian values) in one fixed order, which is the contract
// between the pattern and the Jacobian: the value written at a nonzero
// position belongs to the pair registered there.  Whichever hook the host
// calls first says where the block's settings came from.  After a solve the
// block judges the outcome against its march.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "reactor/config.h"
#include "reactor/kzeorxr.h"

namespace {

// How far, in K, the solution's temperature may part from the march's at a
// point before the grid is called too coarse.  The march integrates the
// bed's equations along its length to tight tolerances; the collocation's
// solution differs from it by the grid's discretisation error: some 0.001 K
// on the mild example and 0.3 K on the rich one (three zones of three
// points), under 4 K where the rich bed's rates approach the turning point
// of the collocation's equations, and tens of K beyond it, where the
// solution found is another one, away from the march.
constexpr double kMarchGapKelvin = 5.0;

}  // namespace

// The twelve point groups of one point, in the order of the walks.
template <class Sink>
void KZEORXR::walk_point(Sink& out, const double* x, int pt, const IndexMap& m) const {
  walk_kfwd(out, x, pt, m);
  walk_keq(out, x, pt, m);
  walk_partial_pressure(out, x, pt, m);
  walk_amw(out, x, pt, m);
  walk_flow(out, x, pt, m);
  walk_viscosity(out, x, pt, m);
  walk_adsorption(out, x, pt, m);
  walk_rate(out, x, pt, m);
  walk_ngen(out, x, pt, m);
  walk_mole_balance(out, x, pt, m);
  walk_energy_balance(out, x, pt, m);
  walk_pressure_drop(out, x, pt, m);
}

// The global groups once, then every point, zone by zone.
template <class Sink>
void KZEORXR::walk_block(Sink& out, const double* x, const IndexMap& m) const {
  walk_geometry(out, x, m);
  if (lumping()) walk_inlet_lumps(out, x, m);
  for (int pt = 0; pt < m.points(); ++pt) walk_point(out, x, pt, m);
}

KZ_INSTANTIATE_WALK(walk_point, const double*, int, const IndexMap&)
KZ_INSTANTIATE_WALK(walk_block, const double*, const IndexMap&)

void KZEORXR::user_dim(int& variables, int& equations, int& nonzeros, long long& status) {
  say_settings();
  variables = indexMap.nvar;
  equations = indexMap.neqn;
  nonzeros = indexMap.nnz;
  status = 0;
}

// Answers 1 when a definition failed or a port could not be found.
void KZEORXR::user_ini(long long& status) {
  say_settings();
  status = 0;
  declare_variables(vstart() - 1, status, indexMap);
  declare_equations(estart() - 1, status, indexMap);
  declare_ports(vstart() - 1, status, indexMap);
}

// Each walk answers 1, and touches nothing, when the host has not handed
// out the list it needs.
void KZEORXR::user_pat(vx_jac_t* pattern, long long& status) {
  say_settings();
  status = 0;
  if (!pattern) {
    status = 1;
    return;
  }
  PatternSink out{pattern, nzstart()};
  walk_block(out, nullptr, indexMap);
  nzlast = out.next - 1;
}

void KZEORXR::user_res(long long& status) {
  say_settings();
  status = 0;
  const HostLists lists = host_lists();
  if (!lists.variables || !lists.equations) {
    status = 1;
    return;
  }
  ResidualSink out{vexeqnlst_vec_residual(lists.equations)};
  walk_block(out, vexvarlst_vec_value(lists.variables), indexMap);
}

void KZEORXR::user_jac(long long& status) {
  say_settings();
  status = 0;
  const HostLists lists = host_lists();
  if (!lists.variables || !lists.jacobian) {
    status = 1;
    return;
  }
  JacobianSink out{vexjac_vec_bj(lists.jacobian), nzstart()};
  walk_block(out, vexvarlst_vec_value(lists.variables), indexMap);
}

void KZEORXR::user_jac(int equation, long long& status) {
  say_settings();
  BlockImpl::user_jac(equation, status);
}

// One warning at most, on the progress channel: for a converged solve whose
// temperature parts from the march's by more than kMarchGapKelvin at some
// point, the point where it parts most and the two temperatures there; for
// a solve that found no solution, that the equations of a bed whose
// temperature changes strongly may have none near its march on a coarse
// grid.  Either names the grid settings.  Says nothing when the block's
// last march stopped short of the outlet, or when none ran.
void KZEORXR::user_post_solve(int converged, long long& status) {
  say_settings();
  status = 0;
  const HostLists lists = host_lists();
  const IndexMap& m = indexMap;
  if (!lists.variables || marchTemperatures.size() != static_cast<std::size_t>(m.points())) return;
  const double* x = vexvarlst_vec_value(lists.variables);
  char grid[256];
  std::snprintf(grid, sizeof grid,
                "the grid of %d zones of %d points is likely too coarse for this bed: raise Spline_Order (now %d; "
                "points a zone less one) or Spline_No (now %d; zones) in %s",
                zoneCount, pointsPerZone, pointsPerZone - 1, zoneCount, kReactorConfigFile);
  if (!converged) {
    const auto [low, high] = std::minmax_element(marchTemperatures.begin(), marchTemperatures.end());
    report(
        "warning: no solution was found near the march, whose temperatures span %.1f to %.1f K: where the "
        "temperature changes strongly along the bed, the collocation's equations may have none near it; %s",
        *low, *high, grid);
    return;
  }
  int worst = -1, apart = 0;
  double gap = 0.0;
  for (int pt = 0; pt < m.points(); ++pt) {
    const double d = std::fabs(x[m.var_Temp[pt]] - marchTemperatures[static_cast<std::size_t>(pt)]);
    // A temperature that is not a number parts from the march as well.
    if (!(d <= kMarchGapKelvin)) ++apart;
    if (worst < 0 || d > gap) {
      worst = pt;
      gap = d;
    }
  }
  if (apart == 0) return;
  const GridPoint g = m.point(worst);
  report(
      "warning: the solution's temperature parts from the march's at point [%d,%d] (Z %.4g): %.2f K against %.2f K "
      "(%d of %d points more than %g K apart); %s",
      g.zone, g.j, x[m.var_Z[worst]], x[m.var_Temp[worst]], marchTemperatures[static_cast<std::size_t>(worst)], apart,
      m.points(), kMarchGapKelvin, grid);
}
