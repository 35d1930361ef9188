// The pressure-drop group: the pressure "Pres_[z,j]" (Pa) of every point,
// one equation "EQN_Pres_[z,j]" each, and the outlet pressure.
//   - Inlet point: INLET_Pres - P_0, entries: INLET_Pres, P_0.
//   - Zone start: P(p-1) - P, entries: P(p-1), P.
//   - Point j >= 1 of zone z, the Ergun equation in collocation form:
//         G / B / phi + Pl + Pt
//     G = sum over k of D[j][k] * P(z, k), the pressure slope on the zone's
//     own coordinate; B the flow path (REACTOR_LENGTH for the axial bed,
//     (OD - ID) * 0.5 for the radial bed); phi the zone's fraction; Pl and
//     Pt the laminar and turbulent Ergun terms (see transport.h).
//     entries: the zone's N pressures, REACTOR_LENGTH (axial) or
//     REACTOR_INLET_OD and REACTOR_INLET_ID (radial), then LAM_COEF,
//     viscosity, Velocity, PARTICLE_DIAMETER, VOID_FRACTION, TURB_COEF,
//     AMW, MOLES, VolRate of the point.
//   - The last point in addition "EQN_OutLET_Pres": P - OutLET_Pres,
//     entries: P, OutLET_Pres.
// No explicit values: the march sets every pressure by integration.
#include "reactor/groups/transport.h"
#include "reactor/kzeorxr.h"

namespace transport {

double flow_path(int reactorType, double L, double ID, double OD) {
  return radial_bed(reactorType) ? (OD - ID) * 0.5 : L;
}

ErgunTerms ergun_terms(double cL, double cT, double mu, double u, double dp, double e, double M, double F, double V) {
  ErgunTerms t;
  const double e3 = e * e * e;
  const double e4 = e3 * e;
  const ErgunLoss loss = ergun_loss(cL, cT, mu, u, dp, e, M * F / V);
  t.value = loss.laminar + loss.turbulent;
  t.dLamCoef = mu * 150 * u / (dp * dp) * (1 - e) * (1 - e) / e3;
  t.dViscosity = cL * 150 * u / (dp * dp) * (1 - e) * (1 - e) / e3;
  t.dVelocity = cL * 150 * mu / (dp * dp) * (1 - e) * (1 - e) / e3 + cT * 3.5 / dp * (1 - e) / e3 * u * M * F / V;
  t.dParticleDiameter = cL * (-300) * mu * u / (dp * dp * dp) * (1 - e) * (1 - e) / e3 -
                        cT * 1.75 / (dp * dp) * (1 - e) / e3 * u * u * M * F / V;
  t.dVoidFraction =
      (2 * e - 3) * (cT * 1.75 / dp) / e4 * u * u * M * F / V + cL * 150 * mu * u / (dp * dp) * (1 - e) * (e - 3) / e4;
  t.dTurbCoef = 1.75 / dp * (1 - e) / e3 * u * u * M * F / V;
  t.dAmw = cT * 1.75 / dp * (1 - e) / e3 * u * u * F / V;
  t.dMoles = cT * 1.75 / dp * (1 - e) / e3 * u * u * M / V;
  t.dVolRate = cT * (-1.75) / dp * (1 - e) / e3 * u * u * M * F / (V * V);
  return t;
}

}  // namespace transport

template <class Sink>
void KZEORXR::walk_pressure_drop(Sink& out, const double* x, int pt, const IndexMap& m) const {
  const std::size_t p = static_cast<std::size_t>(pt);
  const GridPoint g = m.point(pt);
  const int pres = m.var_Pres[p];
  const int eq = m.eqn_Pres[p];

  if (g.inlet() || g.zone_start()) {
    // The inlet pressure, or the pressure where the zone before ends.
    const int from = g.inlet() ? m.var_INLET_Pres : m.var_Pres[p - 1];
    out.residual(eq, [&] { return x[from] - x[pres]; });
    out.entry(eq, from, [] { return 1.0; });
    out.entry(eq, pres, [] { return -1.0; });
  } else {
    const bool radial = transport::radial_bed(reactorType);
    const int N = m.pointsPerZone;
    const int first = g.zone * N;
    const std::vector<double>& D = collocationOps.firstDerivative[static_cast<std::size_t>(g.j)];
    const int len = m.var_REACTOR_LENGTH, id = m.var_REACTOR_INLET_ID, od = m.var_REACTOR_INLET_OD;
    const int lam = m.var_LAM_COEF, mu = m.var_viscosity[p], vel = m.var_Velocity[p], dp = m.var_PARTICLE_DIAMETER;
    const int voidFraction = m.var_VOID_FRACTION, turb = m.var_TURB_COEF;
    const int amw = m.var_AMW[p], moles = m.var_MOLES[p], vol = m.var_VolRate[p];
    auto P = [&](int k) { return m.var_Pres[static_cast<std::size_t>(first + k)]; };

    double G = 0.0, B = 0.0, phi = 0.0;
    transport::ErgunTerms t;
    if constexpr (Sink::kValues) {
      for (int k = 0; k < N; ++k) G += D[static_cast<std::size_t>(k)] * x[P(k)];
      B = transport::flow_path(reactorType, x[len], x[id], x[od]);
      phi = zoneFractions[static_cast<std::size_t>(g.zone)];
      t = transport::ergun_terms(x[lam], x[turb], x[mu], x[vel], x[dp], x[voidFraction], x[amw], x[moles], x[vol]);
    }
    out.residual(eq, [&] { return G / B / phi + t.value; });
    for (int k = 0; k < N; ++k) out.entry(eq, P(k), [&] { return D[static_cast<std::size_t>(k)] / B / phi; });
    if (radial) {
      out.entry(eq, od, [&] { return G * (-2) / ((x[od] - x[id]) * (x[od] - x[id])) / phi; });
      out.entry(eq, id, [&] { return 2 * G / ((x[od] - x[id]) * (x[od] - x[id])) / phi; });
    } else {
      out.entry(eq, len, [&] { return -(G / (x[len] * x[len]) / phi); });
    }
    out.entry(eq, lam, [&] { return t.dLamCoef; });
    out.entry(eq, mu, [&] { return t.dViscosity; });
    out.entry(eq, vel, [&] { return t.dVelocity; });
    out.entry(eq, dp, [&] { return t.dParticleDiameter; });
    out.entry(eq, voidFraction, [&] { return t.dVoidFraction; });
    out.entry(eq, turb, [&] { return t.dTurbCoef; });
    out.entry(eq, amw, [&] { return t.dAmw; });
    out.entry(eq, moles, [&] { return t.dMoles; });
    out.entry(eq, vol, [&] { return t.dVolRate; });
  }

  if (g.last()) {
    const int outlet = m.var_OutLET_Pres, eo = m.eqn_OutLET_Pres;
    out.residual(eo, [&] { return x[pres] - x[outlet]; });
    out.entry(eo, pres, [] { return 1.0; });
    out.entry(eo, outlet, [] { return -1.0; });
  }
}

KZ_INSTANTIATE_WALK(walk_pressure_drop, const double*, int, const IndexMap&)
