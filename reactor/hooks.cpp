// The reactor block's answers to the host: its dimensions, its
// declarations, and the three walks over its equation groups (pattern,
// residuals, Jacobian values) in one fixed order, which is the contract
// between the pattern and the Jacobian: the value written at a nonzero
// position belongs to the pair registered there.  Whichever hook the host
// calls first says where the block's settings came from.
#include "reactor/kzeorxr.h"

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
