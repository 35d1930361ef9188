// The mole balances: at every point one total-flow equation for
// "MOLES_[z,j]" (M) and one equation for the mole fraction y_i of every
// active species.  The kind of point decides the equations:
//   - interior point (j > 0), both modes: the collocation balances along the
//     zone's own coordinate, with D the first-derivative operator's row j,
//     DM = sum_k D[k] M_k, DY_i = sum_k D[k] y_(i,k) over the zone's points:
//         DM - S * V * phi = 0
//         DM * y_i + DY_i * M - g_i * V * phi = 0
//     g_i the net generation, S its sum over the active species that are
//     not core fragments, phi the zone's fraction of the flow path and V the
//     bed volume per unit of position: L * A on the axial bed, (ID + (OD -
//     ID) * Z) * A on the radial bed;
//   - zone start, lumping mode: the point repeats the one before,
//         M_prev - M = 0,  y_(i,prev) - y_i = 0;
//   - inlet point, lumping mode: the feed through the inlet lumps,
//         F_in * T_in - M = 0,  W_i - y_i * T_in = 0  (molecular species);
//   - zone start and inlet point, fragment mode: the fragment walks.
// At the last point the outlet equations of the mode follow.
// Entries: the MOLES row first, then the species rows by ascending index.
// Interior rows: M at the zone's points (then, species rows, y_i at the
// zone's points), the net generation(s), then the geometry: L, A (axial) or
// ID, OD, Z, A (radial).  Continuity rows: the point before, the point.
// Inlet rows: F_in, T_in, M; or W_i, T_in, y_i.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_mole_balance(Sink& out, const double* x, int pt, const IndexMap& m) const {
  const GridPoint g = m.point(pt);
  const int* eqnMF = m.eqn_MF.row(pt);
  const int* mf = m.var_MF.row(pt);
  const int eqnM = m.eqn_MOLES[pt];
  const int moles = m.var_MOLES[pt];
  auto active = [&](int i) { return speciesActive[static_cast<std::size_t>(i)] != 0; };

  if (g.interior()) {
    const int N = m.pointsPerZone;
    const int first = g.zone * N;
    const std::vector<double>& D = collocationOps.firstDerivative[static_cast<std::size_t>(g.j)];
    const bool radial = reactorType == 1;
    const int* ngen = m.var_ngen.row(pt);
    auto M = [&](int k) { return x[m.var_MOLES[first + k]]; };

    double L = 0.0, A = 0.0, ID = 0.0, OD = 0.0, Zp = 0.0, d = 0.0, Vphi = 0.0, DM = 0.0, S = 0.0;
    const double phi = zoneFractions[static_cast<std::size_t>(g.zone)];
    if constexpr (Sink::kValues) {
      L = x[m.var_REACTOR_LENGTH];
      A = x[m.var_REACTOR_SectionArea];
      ID = x[m.var_REACTOR_INLET_ID];
      OD = x[m.var_REACTOR_INLET_OD];
      Zp = x[m.var_Z[pt]];
      d = ID + (OD - ID) * Zp;
      Vphi = (radial ? d * A : L * A) * phi;
      for (int k = 0; k < N; ++k) DM += D[static_cast<std::size_t>(k)] * M(k);
      for (int i : sourceSpecies) S += x[ngen[i]];
    }
    // The entries by the geometry of a row whose source is q.
    auto geometry = [&](int eqn, const double& q) {
      if (radial) {
        out.entry(eqn, m.var_REACTOR_INLET_ID, [&] { return -(1.0 - Zp) * q * A * phi; });
        out.entry(eqn, m.var_REACTOR_INLET_OD, [&] { return -Zp * q * A * phi; });
        out.entry(eqn, m.var_Z[pt], [&] { return -(OD - ID) * q * A * phi; });
        out.entry(eqn, m.var_REACTOR_SectionArea, [&] { return -d * q * phi; });
      } else {
        out.entry(eqn, m.var_REACTOR_LENGTH, [&] { return -q * A * phi; });
        out.entry(eqn, m.var_REACTOR_SectionArea, [&] { return -q * L * phi; });
      }
    };

    out.residual(eqnM, [&] { return DM - S * Vphi; });
    for (int k = 0; k < N; ++k)
      out.entry(eqnM, m.var_MOLES[first + k], [&] { return D[static_cast<std::size_t>(k)]; });
    for (int i : sourceSpecies) out.entry(eqnM, ngen[i], [&] { return -Vphi; });
    geometry(eqnM, S);

    for (int i : activeSpecies) {
      auto Y = [&](int k) { return x[m.var_MF.row(first + k)[i]]; };
      double DY = 0.0, yi = 0.0, Mj = 0.0, gi = 0.0;
      if constexpr (Sink::kValues) {
        for (int k = 0; k < N; ++k) DY += D[static_cast<std::size_t>(k)] * Y(k);
        yi = x[mf[i]];
        Mj = x[moles];
        gi = x[ngen[i]];
      }
      const int eqn = eqnMF[i];
      out.residual(eqn, [&] { return DM * yi + DY * Mj - gi * Vphi; });
      for (int k = 0; k < N; ++k)
        out.entry(eqn, m.var_MOLES[first + k],
                  [&] { return D[static_cast<std::size_t>(k)] * yi + (k == g.j ? DY : 0.0); });
      for (int k = 0; k < N; ++k)
        out.entry(eqn, m.var_MF.row(first + k)[i],
                  [&] { return D[static_cast<std::size_t>(k)] * Mj + (k == g.j ? DM : 0.0); });
      out.entry(eqn, ngen[i], [&] { return -Vphi; });
      geometry(eqn, gi);
    }
  } else if (g.zone_start()) {
    if (lumping()) {
      const int prevMoles = m.var_MOLES[pt - 1];
      const int* prevMF = m.var_MF.row(pt - 1);
      out.residual(eqnM, [&] { return x[prevMoles] - x[moles]; });
      out.entry(eqnM, prevMoles, [] { return 1.0; });
      out.entry(eqnM, moles, [] { return -1.0; });
      for (int i : activeSpecies) {
        out.residual(eqnMF[i], [&] { return x[prevMF[i]] - x[mf[i]]; });
        out.entry(eqnMF[i], prevMF[i], [] { return 1.0; });
        out.entry(eqnMF[i], mf[i], [] { return -1.0; });
      }
    } else {
      walk_fragment_zone_start(out, x, pt, m);
    }
  } else {
    if (lumping()) {
      const int feed = m.var_INLET_Moles;
      const int total = m.var_INLET_Total_Wt_Lump;
      out.residual(eqnM, [&] { return x[feed] * x[total] - x[moles]; });
      out.entry(eqnM, feed, [&] { return x[total]; });
      out.entry(eqnM, total, [&] { return x[feed]; });
      out.entry(eqnM, moles, [] { return -1.0; });
      for (int i = 0; i < molecularCount; ++i) {
        if (!active(i)) continue;
        const int lump = m.var_INLET_Wt_Lump[static_cast<std::size_t>(i)];
        out.residual(eqnMF[i], [&] { return x[lump] - x[mf[i]] * x[total]; });
        out.entry(eqnMF[i], lump, [] { return 1.0; });
        out.entry(eqnMF[i], total, [&] { return -x[mf[i]]; });
        out.entry(eqnMF[i], mf[i], [&] { return -x[total]; });
      }
    } else {
      walk_fragment_inlet(out, x, m);
    }
  }

  if (g.last()) {
    if (lumping())
      walk_lumping_outlet(out, x, m);
    else
      walk_fragment_outlet(out, x, m);
  }
}

KZ_INSTANTIATE_WALK(walk_mole_balance, const double*, int, const IndexMap&)
