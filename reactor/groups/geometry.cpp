// The geometry group: the block's global geometric relations.
//   - "EQN_REACTOR_SectionArea": the flow cross-section A from the bed's
//     diameters (and, for the radial bed, its length):
//         axial  (OD^2 - ID^2) * 3.14159265 * 0.25 - A
//         radial (OD - ID) * 1.570796325 * L - A
//     entries: OD, ID, L (radial bed only), A.
//   - "EQN_Z_[z,j]" of every point in point order, the normalised position
//     along the flow path:
//         inlet point       1e-10 - Z_0                            entries: Z_0
//         zone start        Z_(p-1) - Z_p                          entries: Z_(p-1), Z_p
//         point j >= 1      (node_j - node_(j-1)) * fraction_z - (Z_p - Z_(p-1))
//                                                                  entries: Z_(p-1), Z_p
#include "reactor/groups/transport.h"
#include "reactor/kzeorxr.h"

namespace transport {

SectionArea section_area(int reactorType, double ID, double OD, double L) {
  SectionArea a;
  if (radial_bed(reactorType)) {
    a.value = (OD - ID) * kHalfPi * L;
    a.dOD = L * kHalfPi;
    a.dID = L * -kHalfPi;
    a.dL = (OD - ID) * kHalfPi;
  } else {
    a.value = (OD * OD - ID * ID) * kPi * 0.25;
    a.dOD = OD * kHalfPi;
    a.dID = ID * -kHalfPi;
  }
  return a;
}

}  // namespace transport

// The spacing of point j >= 1 of zone z from the point before, as a
// fraction of the flow path.
namespace geometry {

double point_spacing(const CollocationOps& ops, const std::vector<double>& fractions, const GridPoint& g) {
  const std::size_t j = static_cast<std::size_t>(g.j);
  return (ops.nodes[j] - ops.nodes[j - 1]) * fractions[static_cast<std::size_t>(g.zone)];
}

}  // namespace geometry

template <class Sink>
void KZEORXR::walk_geometry(Sink& out, const double* x, const IndexMap& m) const {
  const bool radial = transport::radial_bed(reactorType);
  const int area = m.var_REACTOR_SectionArea;
  const int id = m.var_REACTOR_INLET_ID, od = m.var_REACTOR_INLET_OD, len = m.var_REACTOR_LENGTH;
  const int eq = m.eqn_REACTOR_SectionArea;
  transport::SectionArea a;
  if constexpr (Sink::kValues) a = transport::section_area(reactorType, x[id], x[od], x[len]);
  out.residual(eq, [&] { return a.value - x[area]; });
  out.entry(eq, od, [&] { return a.dOD; });
  out.entry(eq, id, [&] { return a.dID; });
  if (radial) out.entry(eq, len, [&] { return a.dL; });
  out.entry(eq, area, [] { return -1.0; });

  for (int pt = 0; pt < m.points(); ++pt) {
    const GridPoint g = m.point(pt);
    const int e = m.eqn_Z[static_cast<std::size_t>(pt)];
    const int z = m.var_Z[static_cast<std::size_t>(pt)];
    if (g.inlet()) {
      out.residual(e, [&] { return 1e-10 - x[z]; });
      out.entry(e, z, [] { return -1.0; });
      continue;
    }
    const int before = m.var_Z[static_cast<std::size_t>(pt - 1)];
    if (g.zone_start())
      out.residual(e, [&] { return x[before] - x[z]; });
    else
      out.residual(e, [&] {
        return geometry::point_spacing(collocationOps, zoneFractions, g) - (x[z] - x[before]);
      });
    out.entry(e, before, [] { return 1.0; });
    out.entry(e, z, [] { return -1.0; });
  }
}

KZ_INSTANTIATE_WALK(walk_geometry, const double*, const IndexMap&)

// The cross-section first, then the positions point by point from the
// inlet, each from the one before.
void KZEORXR::init_geometry(double* x, const IndexMap& m) const {
  x[m.var_REACTOR_SectionArea] =
      transport::section_area(reactorType, x[m.var_REACTOR_INLET_ID], x[m.var_REACTOR_INLET_OD],
                              x[m.var_REACTOR_LENGTH])
          .value;
  for (int pt = 0; pt < m.points(); ++pt) {
    const GridPoint g = m.point(pt);
    double& z = x[m.var_Z[static_cast<std::size_t>(pt)]];
    if (g.inlet()) {
      z = 1e-10;
      continue;
    }
    const double before = x[m.var_Z[static_cast<std::size_t>(pt - 1)]];
    z = g.zone_start() ? before : geometry::point_spacing(collocationOps, zoneFractions, g) + before;
  }
}
