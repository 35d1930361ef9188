// The flow group: at every point the gas's volumetric flow V
// ("VolRate_[z,j]", m3/s) by the ideal-gas law and its superficial velocity
// u ("Velocity_[z,j]", m/s) through the bed's flow area.
//   - "EQN_Volrate_[z,j]":
//         zone start       V(p-1) - V                 entries: V(p-1), V
//         any other point  P * V - N * 8.314 * T * 1000
//                                                     entries: P, V, N, T
//     (N "MOLES_[z,j]" kmol/s, T "Temp_[z,j]" K, P "Pres_[z,j]" Pa).
//   - "EQN_Velocity_[z,j]", the same at every point:
//         axial bed   V - A * u                       entries: V, A, u
//         radial bed  V - D * (L * 3.14159265) * u, D = (OD - ID) * Z + ID
//                                                     entries: V, L, ID, OD, Z, u
//     (A "REACTOR_SectionArea", L "REACTOR_LENGTH", ID and OD the bed's
//     inner and outer diameter, Z the point's "Z_[z,j]").
// The explicit values solve the same relations for V and u: V := N * 8.314
// * T / P * 1000 (or V(p-1) at a zone start), u := V / A or V / (D * (L *
// 3.14159265)).
#include "reactor/groups/transport.h"
#include "reactor/kzeorxr.h"

namespace transport {

double ideal_gas_volume_rate(double N, double T, double P) { return N * kGasConstant * T / P * 1000; }

double radial_diameter(double ID, double OD, double Z) { return (OD - ID) * Z + ID; }

double radial_flow_area(double ID, double OD, double L, double Z) { return radial_diameter(ID, OD, Z) * (L * kPi); }

}  // namespace transport

template <class Sink>
void KZEORXR::walk_flow(Sink& out, const double* x, int pt, const IndexMap& m) const {
  using transport::kGasConstant;
  using transport::kPi;
  const std::size_t p = static_cast<std::size_t>(pt);
  const GridPoint g = m.point(pt);
  const int vol = m.var_VolRate[p], vel = m.var_Velocity[p];

  // The volumetric flow.
  const int ev = m.eqn_Volrate[p];
  if (g.zone_start()) {
    const int before = m.var_VolRate[p - 1];
    out.residual(ev, [&] { return x[before] - x[vol]; });
    out.entry(ev, before, [] { return 1.0; });
    out.entry(ev, vol, [] { return -1.0; });
  } else {
    const int pres = m.var_Pres[p], moles = m.var_MOLES[p], temp = m.var_Temp[p];
    out.residual(ev, [&] { return x[pres] * x[vol] - x[moles] * kGasConstant * x[temp] * 1000; });
    out.entry(ev, pres, [&] { return x[vol]; });
    out.entry(ev, vol, [&] { return x[pres]; });
    out.entry(ev, moles, [&] { return -kGasConstant * 1000 * x[temp]; });
    out.entry(ev, temp, [&] { return -kGasConstant * 1000 * x[moles]; });
  }

  // The velocity.
  const int eu = m.eqn_Velocity[p];
  if (transport::radial_bed(reactorType)) {
    const int len = m.var_REACTOR_LENGTH, id = m.var_REACTOR_INLET_ID, od = m.var_REACTOR_INLET_OD;
    const int z = m.var_Z[p];
    double D = 0.0;
    if constexpr (Sink::kValues) D = transport::radial_diameter(x[id], x[od], x[z]);
    out.residual(eu, [&] { return x[vol] - D * (x[len] * kPi) * x[vel]; });
    out.entry(eu, vol, [] { return 1.0; });
    out.entry(eu, len, [&] { return -kPi * D * x[vel]; });
    out.entry(eu, id, [&] { return -kPi * x[len] * (1 - x[z]) * x[vel]; });
    out.entry(eu, od, [&] { return -kPi * x[len] * x[z] * x[vel]; });
    out.entry(eu, z, [&] { return -kPi * x[len] * (x[od] - x[id]) * x[vel]; });
    out.entry(eu, vel, [&] { return -kPi * x[len] * D; });
  } else {
    const int area = m.var_REACTOR_SectionArea;
    out.residual(eu, [&] { return x[vol] - x[area] * x[vel]; });
    out.entry(eu, vol, [] { return 1.0; });
    out.entry(eu, area, [&] { return -x[vel]; });
    out.entry(eu, vel, [&] { return -x[area]; });
  }
}

KZ_INSTANTIATE_WALK(walk_flow, const double*, int, const IndexMap&)

// A zone start takes the volumetric flow of the point before; the velocity
// follows from the flow just written.  A zero pressure or flow area gives a
// non-finite value, written as it comes.
void KZEORXR::init_flow(double* x, int pt, const IndexMap& m) const {
  const std::size_t p = static_cast<std::size_t>(pt);
  double& V = x[m.var_VolRate[p]];
  if (m.point(pt).zone_start())
    V = x[m.var_VolRate[p - 1]];
  else
    V = transport::ideal_gas_volume_rate(x[m.var_MOLES[p]], x[m.var_Temp[p]], x[m.var_Pres[p]]);
  double& u = x[m.var_Velocity[p]];
  if (transport::radial_bed(reactorType))
    u = V / transport::radial_flow_area(x[m.var_REACTOR_INLET_ID], x[m.var_REACTOR_INLET_OD], x[m.var_REACTOR_LENGTH],
                                        x[m.var_Z[p]]);
  else
    u = V / x[m.var_REACTOR_SectionArea];
}
