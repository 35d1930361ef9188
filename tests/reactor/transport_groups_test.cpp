// The transport groups: geometry, flow and velocity, mixture viscosity and
// the Ergun pressure drop.  Their worked numbers against the formulas, the
// explicit values against the residuals, the one-point map of the march
// against the block's map, the entries against the closed counts and the
// Jacobians against central differences, on small networks of both modes
// and both beds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reactor/groups/transport.h"
#include "reactor_sheet.h"

namespace {

using rxtest::ReactorSheet;
constexpr double kHalfPi = 1.570796325;

// ---- formulas -----------------------------------------------------------------

TEST(TransportFormulas, SectionAreaOfBothBeds) {
  struct Case {
    const char* label;
    int type;
    double ID, OD, L;
    transport::SectionArea expected;
  };
  const Case cases[] = {
      {"axial, declared diameters", 0, 0.0, 1.0, 1.0, {0.7853981625, kHalfPi, 0.0, 0.0}},
      {"axial ring: the length does not count", 0, 0.5, 1.5, 7.0,
       {2 * 0.7853981625, 1.5 * kHalfPi, -0.5 * kHalfPi, 0.0}},
      {"radial", 1, 1.0, 2.0, 3.0, {3 * kHalfPi, 3 * kHalfPi, -3 * kHalfPi, kHalfPi}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const transport::SectionArea a = transport::section_area(c.type, c.ID, c.OD, c.L);
    EXPECT_DOUBLE_EQ(a.value, c.expected.value);
    EXPECT_DOUBLE_EQ(a.dOD, c.expected.dOD);
    EXPECT_DOUBLE_EQ(a.dID, c.expected.dID);
    EXPECT_DOUBLE_EQ(a.dL, c.expected.dL);
  }
}

TEST(TransportFormulas, VolumetricFlowAndFlowArea) {
  // 1 mol/s at 644 K and 100 bar.
  const double V = transport::ideal_gas_volume_rate(0.001, 644, 1e7);
  EXPECT_NEAR(V, 5.354216e-4, 1e-12);
  EXPECT_NEAR(V / 0.01, 5.354216e-2, 1e-10);

  // Radial bed: the diameter runs from ID at Z = 0 to OD at Z = 1.
  EXPECT_DOUBLE_EQ(transport::radial_diameter(0.5, 1.5, 0.0), 0.5);
  EXPECT_DOUBLE_EQ(transport::radial_diameter(0.5, 1.5, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(transport::radial_diameter(0.5, 1.5, 1.0), 1.5);
  const double area = transport::radial_flow_area(0.5, 1.5, 2.0, 0.5);
  EXPECT_DOUBLE_EQ(area, 2 * 3.14159265);
  EXPECT_NEAR(1.0 / area, 0.159155, 1e-6);
}

TEST(TransportFormulas, BlendingNumbers) {
  struct Case {
    const char* label;
    double A, B, C, D, T;
    double expected;
  };
  const Case cases[] = {
      // exp(25) at every temperature, as H2 and NH3 carry it.
      {"large value", 25, 0, 0, 0, 644, 57.75814123864},
      {"value 1", 0, 0, 0, 0, 644, 3.25176012902},
      // ln(v + 0.8) below 2e-5: the reflected logarithm keeps it finite.
      {"small value", -10, 0, 0, 0, 644, -281.73309649625},
      {"value near 0", -40, 0, 0, 0, 644, -281.73679248859},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const transport::BlendingNumber b = transport::blending_number(c.A, c.B, c.C, c.D, c.T);
    EXPECT_NEAR(b.value, c.expected, 1e-9);
    // Without B and C the value is the same at every temperature.
    EXPECT_EQ(b.dT, 0.0);
  }
}

TEST(TransportFormulas, BlendingNumberTemperatureSlopeMatchesDifferences) {
  struct Case {
    double A, B, C, D, T;
  };
  // Plain and reflected outer logarithm; a pole term B / (T + D).
  const Case cases[] = {
      {-3.0, 400.0, 0.2, -50.0, 650.0}, {-1.0, -800.0, 0.1, 30.0, 620.0}, {-12.0, 300.0, 0.5, 0.0, 700.0}};
  for (const Case& c : cases) {
    const double h = 1e-4;
    const double up = transport::blending_number(c.A, c.B, c.C, c.D, c.T + h).value;
    const double down = transport::blending_number(c.A, c.B, c.C, c.D, c.T - h).value;
    const double slope = transport::blending_number(c.A, c.B, c.C, c.D, c.T).dT;
    EXPECT_NEAR(slope, (up - down) / (2 * h), 1e-7 * std::max(1.0, std::fabs(slope))) << c.A << " " << c.B;
  }
}

TEST(TransportFormulas, BlendedViscosity) {
  // No species: S = 0.
  EXPECT_NEAR(transport::blended_viscosity(0.0).value, 0.79991649721, 1e-10);
  // A strongly negative number leaves the value just above 0.2.
  EXPECT_NEAR(transport::blended_viscosity(-281.733).value, 0.2, 1e-8);
  const double S = 4.3205, h = 1e-6;
  EXPECT_NEAR(transport::blended_viscosity(S).dS,
              (transport::blended_viscosity(S + h).value - transport::blended_viscosity(S - h).value) / (2 * h), 1e-8);
}

TEST(TransportFormulas, FlowPathOfBothBeds) {
  EXPECT_EQ(transport::flow_path(0, 3.0, 1.0, 2.0), 3.0);
  EXPECT_EQ(transport::flow_path(1, 3.0, 1.0, 2.5), 0.75);
}

// The nine partials of the Ergun terms against central differences.
TEST(TransportFormulas, ErgunPartialsMatchDifferences) {
  using Args = std::array<double, 9>;  // cL, cT, mu, u, dp, e, M, F, V
  auto partials = [](const transport::ErgunTerms& t) {
    // In the order of the arguments.
    return Args{t.dLamCoef, t.dTurbCoef, t.dViscosity, t.dVelocity, t.dParticleDiameter,
                t.dVoidFraction, t.dAmw, t.dMoles, t.dVolRate};
  };
  auto terms = [](const Args& a) {
    return transport::ergun_terms(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
  };
  const Args states[] = {
      {1.0, 1.0, 2e-5, 5e-3, 2e-3, 0.4, 40.0, 1e-3, 5e-4},
      {0.0, 1.3, 3e-5, 0.1, 1e-3, 0.35, 20.0, 2e-3, 1e-3},  // turbulent term only
      {0.8, 0.0, 1e-5, 2e-2, 3e-3, 0.5, 60.0, 5e-4, 2e-4},  // laminar term only
  };
  for (const Args& a : states) {
    const Args d = partials(terms(a));
    for (std::size_t k = 0; k < a.size(); ++k) {
      Args up = a, down = a;
      const double h = 1e-6 * std::max(std::fabs(a[k]), 1e-3);
      up[k] += h;
      down[k] -= h;
      const double diff = (terms(up).value - terms(down).value) / (up[k] - down[k]);
      EXPECT_NEAR(d[k], diff, 1e-6 * std::max(std::fabs(d[k]), std::fabs(diff)) + 1e-9) << "argument " << k;
    }
  }
}

// A void fraction of 1 (the declared value) removes both terms; only the
// slope by the void fraction stays: -cT * 1.75 / dp * u^2 * rho.
TEST(TransportFormulas, ErgunTermsVanishAtVoidFractionOne) {
  const double cL = 1.2, cT = 0.9, mu = 2e-5, u = 0.02, dp = 2e-3, M = 40, F = 1e-3, V = 5e-4;
  const transport::ErgunTerms t = transport::ergun_terms(cL, cT, mu, u, dp, 1.0, M, F, V);
  EXPECT_EQ(t.value, 0.0);
  for (double d : {t.dLamCoef, t.dViscosity, t.dVelocity, t.dParticleDiameter, t.dTurbCoef, t.dAmw, t.dMoles,
                   t.dVolRate})
    EXPECT_EQ(d, 0.0);
  EXPECT_DOUBLE_EQ(t.dVoidFraction, -cT * 1.75 / dp * u * u * (M * F / V));
}

// ---- blocks ----------------------------------------------------------------------

class TransportTest : public FreshDirTest {
 protected:
  // A block of the configuration, built once per configuration text.
  static const ReactorSheet& block(bool fragments, const std::string& extra) {
    static std::map<std::string, std::unique_ptr<ReactorSheet>> cache;
    const std::string text = rxtest::small_config(fragments, extra);
    std::unique_ptr<ReactorSheet>& s = cache[text];
    if (!s) {
      write_file("KZRXRCfg.dat", text);
      s = std::make_unique<ReactorSheet>();
      EXPECT_TRUE(s->declare()) << s->errors();
    }
    return *s;
  }
};

std::string bed(int reactorType) { return "ReactorType " + std::to_string(reactorType) + "\n"; }

// Every residual a walk states is 0 up to the rounding of its terms: the
// entries times their variables give the size of the terms.
template <class Walk>
void expect_solved(const ReactorSheet& s, const std::vector<double>& x, Walk&& walk) {
  RecordSink rec;
  walk(rec, x.data());
  std::map<int, double> size;
  for (const auto& e : rec.entries) size[e.eqn] += std::fabs(e.value * x[static_cast<std::size_t>(e.var)]);
  for (const auto& r : rec.residuals)
    EXPECT_LE(std::fabs(r.value), 1e-13 * size[r.eqn] + 1e-300) << s.eqn_name(r.eqn) << " = " << r.value;
}

// The default grid's positions: three zones of three points with the
// fractions 0.48, 0.32 and 0.2.
TEST_F(TransportTest, GeometryOnTheDefaultGrid) {
  const ReactorSheet& s = block(false, "Spline_Prof 0.48 0.32 0.2\n");
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  ASSERT_EQ(m.points(), 9);
  std::vector<double> x = s.st().values;  // declared values: ID 0, OD 1, length 1
  b.init_geometry(x.data(), m);
  EXPECT_DOUBLE_EQ(x[m.var_REACTOR_SectionArea], 0.7853981625);
  const double offsets[] = {0, 0.24, 0.48, 0.48, 0.64, 0.8, 0.8, 0.9, 1};
  for (int pt = 0; pt < 9; ++pt) EXPECT_NEAR(x[m.var_Z[pt]], 1e-10 + offsets[pt], 1e-15) << pt;
  expect_solved(s, x, [&](auto& sink, const double* at) { b.walk_geometry(sink, at, m); });
}

// The radial bed's cross-section and its four entries, in their order.
TEST_F(TransportTest, RadialCrossSection) {
  const ReactorSheet& s = block(false, bed(1));
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s.st().values;
  x[m.var_REACTOR_INLET_ID] = 1.0;
  x[m.var_REACTOR_INLET_OD] = 2.0;
  x[m.var_REACTOR_LENGTH] = 3.0;
  b.init_geometry(x.data(), m);
  EXPECT_DOUBLE_EQ(x[m.var_REACTOR_SectionArea], 3 * kHalfPi);

  RecordSink rec;
  b.walk_geometry(rec, x.data(), m);
  ASSERT_GE(rec.entries.size(), 4u);
  const std::pair<int, double> expected[] = {{m.var_REACTOR_INLET_OD, 3 * kHalfPi},
                                             {m.var_REACTOR_INLET_ID, -3 * kHalfPi},
                                             {m.var_REACTOR_LENGTH, kHalfPi},
                                             {m.var_REACTOR_SectionArea, -1.0}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(rec.entries[k].eqn, m.eqn_REACTOR_SectionArea);
    EXPECT_EQ(rec.entries[k].var, expected[k].first) << k;
    EXPECT_DOUBLE_EQ(rec.entries[k].value, expected[k].second) << k;
  }
  EXPECT_EQ(rec.residuals[0].value, 0.0);
}

// One zone: the inlet equation at point 0 and node spacings everywhere
// else, no continuity.
TEST_F(TransportTest, GeometryWithOneZone) {
  const ReactorSheet& s = block(false, "Spline_No 1\nSpline_Order 3\n");
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s.st().values;
  b.init_geometry(x.data(), m);
  const std::vector<double>& nodes = b.collocationOps.nodes;
  ASSERT_EQ(nodes.size(), 4u);
  for (int pt = 0; pt < 4; ++pt) EXPECT_NEAR(x[m.var_Z[pt]], 1e-10 + nodes[pt], 1e-15);
  expect_solved(s, x, [&](auto& sink, const double* at) { b.walk_geometry(sink, at, m); });
}

// The worked viscosity example: two species with x = 0.5 each, one with
// the value exp(25) and MW 2, one with the value 1 and MW 100; every other
// active species at mole fraction 0, which keeps its slot.
TEST_F(TransportTest, ViscosityWorkedExample) {
  write_file("KZRXRCfg.dat", rxtest::small_config(false));
  ReactorSheet s;
  ASSERT_TRUE(s.declare()) << s.errors();
  KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  const SpeciesColumns& col = b.columns;
  std::vector<int> active;
  for (int i = 0; i < b.speciesCount; ++i)
    if (b.speciesActive[i]) active.push_back(i);
  ASSERT_GE(active.size(), 3u);
  const int first = active[0], second = active[1], other = active[2];
  auto set_species = [&](int i, double A, double MW) {
    double* row = b.speciesProps[i].get();
    row[col.VisA] = A;
    row[col.VisB] = row[col.VisC] = row[col.VisD] = 0.0;
    row[col.MW] = MW;
  };
  set_species(first, 25.0, 2.0);
  set_species(second, 0.0, 100.0);

  const int pt = 4;
  const int* mf = m.var_MF.row(pt);
  std::vector<double> x = s.x();
  for (int i : active) x[mf[i]] = 0.0;
  x[mf[first]] = x[mf[second]] = 0.5;
  x[m.var_AMW[pt]] = 51.0;
  x[m.var_MOLES[pt]] = 1.0;
  x[m.var_VolRate[pt]] = 1.0;
  x[m.var_Temp[pt]] = 644.0;

  b.init_viscosity(x.data(), pt, m);
  EXPECT_NEAR(x[m.var_viscosity[pt]], 5.5211103435e-5, 1e-14);

  RecordSink rec;
  b.walk_viscosity(rec, x.data(), pt, m);
  ASSERT_EQ(rec.entries.size(), active.size() + 5);
  std::map<int, double> slot;
  for (const auto& e : rec.entries) slot[e.var] = e.value;
  EXPECT_NEAR(slot[mf[first]], 9.46596193805, 1e-9);
  EXPECT_NEAR(slot[mf[second]], 26.6464925575, 1e-9);
  EXPECT_NE(slot[mf[other]], 0.0);
  EXPECT_NEAR(slot[m.var_AMW[pt]], 0.72852698406, 1e-9);
  EXPECT_NEAR(slot[m.var_MOLES[pt]], 55.211103435, 1e-8);
  EXPECT_NEAR(slot[m.var_VolRate[pt]], -55.211103435, 1e-8);
  EXPECT_EQ(slot[m.var_Temp[pt]], 0.0);
  EXPECT_EQ(slot[m.var_viscosity[pt]], -1e6);
  EXPECT_NEAR(rec.residuals[0].value, 0.0, 1e-12);

  // No species at all: the blended value of S = 0.
  for (int i : active) x[mf[i]] = 0.0;
  x[m.var_AMW[pt]] = 1.0;
  b.init_viscosity(x.data(), pt, m);
  EXPECT_NEAR(x[m.var_viscosity[pt]], 0.79991649721e-6, 1e-16);

  // One species with a value far below 0.2.
  set_species(first, -10.0, 100.0);
  x[mf[first]] = 1.0;
  x[m.var_AMW[pt]] = 100.0;
  b.init_viscosity(x.data(), pt, m);
  EXPECT_NEAR(x[m.var_viscosity[pt]], 2.0e-5, 1e-12);
}

// The viscosity row against central differences where every species' value
// is of order 1 to 100 and depends on the temperature, so that the
// temperature and composition slots are large (the catalogue's gas values,
// near 1e-5, leave them close to 0); the density is high for the same
// reason.
TEST_F(TransportTest, ViscosityJacobianWithTemperatureDependentSpecies) {
  write_file("KZRXRCfg.dat", rxtest::small_config(true));
  ReactorSheet s;
  ASSERT_TRUE(s.declare()) << s.errors();
  KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  const SpeciesColumns& col = b.columns;
  int k = 0;
  for (int i = 0; i < b.speciesCount; ++i) {
    if (!b.speciesActive[i]) continue;
    double* row = b.speciesProps[i].get();
    row[col.VisA] = -2.0 + 0.1 * (k % 7);
    row[col.VisB] = 900.0 + 50.0 * (k % 5);
    row[col.VisC] = 0.3 - 0.05 * (k % 4);
    row[col.VisD] = -40.0 + 10.0 * (k % 3);
    ++k;
  }
  std::vector<double> x = s.x();
  rxtest::random_state(b, x, 41);
  for (int pt : {0, 4}) {
    SCOPED_TRACE(pt);
    // Mole fractions summing to 1, with their mean molecular weight.
    const int* mf = m.var_MF.row(pt);
    double sum = 0.0, M = 0.0;
    for (int i = 0; i < b.speciesCount; ++i)
      if (b.speciesActive[i]) sum += x[mf[i]];
    for (int i = 0; i < b.speciesCount; ++i)
      if (b.speciesActive[i]) M += (x[mf[i]] /= sum) * b.speciesProps[i][col.MW];
    x[m.var_AMW[pt]] = M;
    x[m.var_MOLES[pt]] = 1.0;
    x[m.var_VolRate[pt]] = 0.01;
    const rxtest::WalkCheck check =
        rxtest::check_walk(s, x, [&](auto& sink, const double* at) { b.walk_viscosity(sink, at, pt, m); });
    for (const std::string& p : check.problems) ADD_FAILURE() << p;
    RecordSink rec;
    b.walk_viscosity(rec, x.data(), pt, m);
    for (const auto& e : rec.entries) {
      if (e.var == m.var_Temp[pt]) {
        EXPECT_GT(std::fabs(e.value), 10.0);
      }
    }
  }
}

// At the declared void fraction of 1 the Ergun terms vanish and the inlet
// pressure everywhere solves the group; the Ergun entries stay, all 0 but
// the void fraction's.  The last point states its Ergun entries, then the
// outlet pressure's.
TEST_F(TransportTest, PressureDropAtVoidFractionOne) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    const ReactorSheet& s = block(false, bed(type));
    const KZEORXR& b = *s.block;
    const IndexMap& m = b.indexMap;
    std::vector<double> x = s.st().values;
    rxtest::random_state(b, x, 5);
    x[m.var_VOID_FRACTION] = 1.0;
    for (int pt = 0; pt < m.points(); ++pt) x[m.var_Pres[pt]] = x[m.var_INLET_Pres];
    x[m.var_OutLET_Pres] = x[m.var_INLET_Pres];

    for (int pt = 0; pt < m.points(); ++pt) {
      RecordSink rec;
      b.walk_pressure_drop(rec, x.data(), pt, m);
      for (const auto& r : rec.residuals) EXPECT_NEAR(r.value, 0.0, 1e-6) << s.eqn_name(r.eqn);
      if (!m.point(pt).interior()) continue;
      const int pres = m.var_Pres[pt];
      const std::size_t ergun = static_cast<std::size_t>(m.pointsPerZone + (type == 1 ? 2 : 1));
      const bool last = m.point(pt).last();
      ASSERT_EQ(rec.entries.size(), ergun + 9 + (last ? 2 : 0));
      for (std::size_t k = ergun; k < ergun + 9; ++k) {
        const auto& e = rec.entries[k];
        EXPECT_EQ(e.eqn, m.eqn_Pres[pt]);
        if (e.var == m.var_VOID_FRACTION) {
          const double rho = x[m.var_AMW[pt]] * x[m.var_MOLES[pt]] / x[m.var_VolRate[pt]];
          const double u = x[m.var_Velocity[pt]];
          EXPECT_DOUBLE_EQ(e.value, -x[m.var_TURB_COEF] * 1.75 / x[m.var_PARTICLE_DIAMETER] * u * u * rho);
        } else {
          EXPECT_EQ(e.value, 0.0) << s.var_name(e.var);
        }
      }
      if (last) {
        const auto& a = rec.entries[ergun + 9];
        const auto& c = rec.entries[ergun + 10];
        EXPECT_EQ(a.eqn, m.eqn_OutLET_Pres);
        EXPECT_EQ(a.var, pres);
        EXPECT_EQ(a.value, 1.0);
        EXPECT_EQ(c.eqn, m.eqn_OutLET_Pres);
        EXPECT_EQ(c.var, m.var_OutLET_Pres);
        EXPECT_EQ(c.value, -1.0);
      }
    }
  }
}

// At a void fraction of 0.4 the interior equation of a zone whose points
// share one pressure (no slope) is the Ergun loss worked by hand:
//   laminar   1.2 * 150 * 2e-5 * 0.5 / 0.002^2 * 0.6^2 / 0.4^3 = 2531.25
//   turbulent 0.9 * 1.75 / 0.002 * 0.6 / 0.4^3 * 0.5^2 * 20  = 36914.0625
// with the density 40 * 0.5 / 1 = 20 kg/m3.
TEST_F(TransportTest, PressureDropAtVoidFractionPointFour) {
  const ReactorSheet& s = block(false, bed(0));
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s.st().values;
  rxtest::random_state(b, x, 9);
  const int pt = m.pointsPerZone + 1;
  ASSERT_TRUE(m.point(pt).interior());
  for (int k = 0; k < m.pointsPerZone; ++k) x[m.var_Pres[m.pointsPerZone + k]] = 8e6;
  x[m.var_LAM_COEF] = 1.2;
  x[m.var_TURB_COEF] = 0.9;
  x[m.var_viscosity[pt]] = 2e-5;
  x[m.var_Velocity[pt]] = 0.5;
  x[m.var_PARTICLE_DIAMETER] = 0.002;
  x[m.var_VOID_FRACTION] = 0.4;
  x[m.var_AMW[pt]] = 40.0;
  x[m.var_MOLES[pt]] = 0.5;
  x[m.var_VolRate[pt]] = 1.0;
  RecordSink rec;
  b.walk_pressure_drop(rec, x.data(), pt, m);
  ASSERT_EQ(rec.residuals.size(), 1u);
  EXPECT_NEAR(rec.residuals[0].value, 2531.25 + 36914.0625, 1e-12 * 39445.3125);
}

// A hydrogen-rich composition at point pt, 95 % hydrogen by moles and the
// rest at their random proportions with 0.3 kg/kmol of the mean molecular
// weight, which is set to match.  With the catalogue's correlations every
// heavier species' blending number lies near -282, so a random composition
// drives the blended viscosity value to its floor of 0.2, where it is flat
// and its Jacobian row nearly 0; this one keeps the blend in its sloped
// range.
void hydrogen_rich(const KZEORXR& b, std::vector<double>& x, int pt) {
  const IndexMap& m = b.indexMap;
  const int* mf = m.var_MF.row(pt);
  auto mw = [&](int i) { return b.speciesProps[i][b.columns.MW]; };
  double rest = 0.0;
  for (int i = 0; i < b.speciesCount; ++i)
    if (b.speciesActive[i] && i != b.h2Index) rest += x[mf[i]] * mw(i);
  for (int i = 0; i < b.speciesCount; ++i)
    if (b.speciesActive[i] && i != b.h2Index) x[mf[i]] *= 0.3 / rest;
  x[mf[b.h2Index]] = 0.95;
  x[m.var_AMW[pt]] = 0.95 * mw(b.h2Index) + 0.3;
}

// The state the march's right-hand side hands to the point groups: the
// values of point pt laid out by the one-point map.
std::vector<double> one_point_scratch(const KZEORXR& b, const std::vector<double>& x, int pt) {
  const IndexMap& g = b.indexMap;
  const IndexMap& l = b.localIndexMap;
  std::vector<double> s(static_cast<std::size_t>(l.nvar), 0.0);
  auto copy = [&](int local, int global) {
    if (local >= 0 && global > 0) s[static_cast<std::size_t>(local)] = x[static_cast<std::size_t>(global)];
  };
  copy(l.var_REACTOR_INLET_ID, g.var_REACTOR_INLET_ID);
  copy(l.var_REACTOR_INLET_OD, g.var_REACTOR_INLET_OD);
  copy(l.var_REACTOR_LENGTH, g.var_REACTOR_LENGTH);
  copy(l.var_REACTOR_SectionArea, g.var_REACTOR_SectionArea);
  for (int i = 0; i < b.speciesCount; ++i) copy(l.var_MF.row(0)[i], g.var_MF.row(pt)[i]);
  for (auto field : {&IndexMap::var_Z, &IndexMap::var_MOLES, &IndexMap::var_Temp, &IndexMap::var_Pres,
                     &IndexMap::var_VolRate, &IndexMap::var_Velocity, &IndexMap::var_AMW, &IndexMap::var_viscosity})
    copy((l.*field)[0], (g.*field)[static_cast<std::size_t>(pt)]);
  return s;
}

struct Network {
  bool fragments;
  int reactorType;
};

class TransportNetworks : public TransportTest, public ::testing::WithParamInterface<Network> {};

// The entries of every group over the block equal the closed counts, on the
// default grid and two others.
TEST_P(TransportNetworks, EntriesEqualTheClosedCounts) {
  for (const char* grid : {"", "Spline_No 1\nSpline_Order 4\n", "Spline_No 4\nSpline_Order 1\n"}) {
    SCOPED_TRACE(grid);
    const ReactorSheet& s = block(GetParam().fragments, bed(GetParam().reactorType) + grid);
    const KZEORXR& b = *s.block;
    const IndexMap& m = b.indexMap;
    const NetworkSizes sizes = b.network_sizes();
    long long flow = 0, viscosity = 0, pressure = 0;
    for (int pt = 0; pt < m.points(); ++pt) {
      flow += b.count_flow(pt, m);
      viscosity += b.count_viscosity(pt, m);
      pressure += b.count_pressure_drop(pt, m);
    }
    EXPECT_EQ(b.count_geometry(m), nnz_geometry(sizes));
    EXPECT_EQ(flow, nnz_flow(sizes));
    EXPECT_EQ(viscosity, nnz_viscosity(sizes));
    EXPECT_EQ(pressure, nnz_pressure_drop(sizes));
  }
}

// The explicit values in the march's order (geometry, then point by point
// flow and viscosity) solve the groups' equations, and the one-point map
// of the march gives the same values as the block's map.
TEST_P(TransportNetworks, ExplicitValuesSolveTheEquations) {
  const ReactorSheet& s = block(GetParam().fragments, bed(GetParam().reactorType));
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s.st().values;
  rxtest::random_state(b, x, 23);
  b.init_geometry(x.data(), m);
  expect_solved(s, x, [&](auto& sink, const double* at) { b.walk_geometry(sink, at, m); });

  for (int pt = 0; pt < m.points(); ++pt) {
    SCOPED_TRACE(pt);
    const std::vector<double> before = x;
    b.init_flow(x.data(), pt, m);
    b.init_viscosity(x.data(), pt, m);
    expect_solved(s, x, [&](auto& sink, const double* at) { b.walk_flow(sink, at, pt, m); });
    expect_solved(s, x, [&](auto& sink, const double* at) { b.walk_viscosity(sink, at, pt, m); });
    if (m.point(pt).zone_start()) {
      EXPECT_EQ(x[m.var_VolRate[pt]], x[m.var_VolRate[pt - 1]]);
      EXPECT_EQ(x[m.var_viscosity[pt]], x[m.var_viscosity[pt - 1]]);
      continue;
    }
    std::vector<double> scratch = one_point_scratch(b, before, pt);
    b.init_flow(scratch.data(), 0, b.localIndexMap);
    b.init_viscosity(scratch.data(), 0, b.localIndexMap);
    EXPECT_EQ(scratch[b.localIndexMap.var_VolRate[0]], x[m.var_VolRate[pt]]);
    EXPECT_EQ(scratch[b.localIndexMap.var_Velocity[0]], x[m.var_Velocity[pt]]);
    EXPECT_EQ(scratch[b.localIndexMap.var_viscosity[0]], x[m.var_viscosity[pt]]);
  }
}

// Every entry of every group against central differences of its residuals,
// at the inlet point, a zone start, an interior point and the last point.
TEST_P(TransportNetworks, JacobiansMatchDifferences) {
  const ReactorSheet& s = block(GetParam().fragments, bed(GetParam().reactorType));
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s.st().values;
  rxtest::random_state(b, x, 31);
  // Pressures of a few bar falling along the bed: independent random
  // pressures of some MPa give gradient terms whose rounding hides the
  // differences of the Ergun terms.
  for (int pt = 0; pt < m.points(); ++pt) {
    x[m.var_Pres[pt]] = 2e5 - 1e3 * pt + 2e2 * (pt % 2);
    hydrogen_rich(b, x, pt);
  }

  {
    SCOPED_TRACE("geometry");
    const rxtest::WalkCheck check =
        rxtest::check_walk(s, x, [&](auto& sink, const double* at) { b.walk_geometry(sink, at, m); }, true);
    EXPECT_EQ(check.entries, b.count_geometry(m));
    for (const std::string& p : check.problems) ADD_FAILURE() << p;
  }

  struct Group {
    const char* name;
    std::function<void(RecordSink&, const double*, int)> record;
    std::function<void(ResidualSink&, const double*, int)> residual;
    std::function<long long(int)> count;
  };
  const Group groups[] = {
      {"flow", [&](RecordSink& k, const double* at, int pt) { b.walk_flow(k, at, pt, m); },
       [&](ResidualSink& k, const double* at, int pt) { b.walk_flow(k, at, pt, m); },
       [&](int pt) { return b.count_flow(pt, m); }},
      {"viscosity", [&](RecordSink& k, const double* at, int pt) { b.walk_viscosity(k, at, pt, m); },
       [&](ResidualSink& k, const double* at, int pt) { b.walk_viscosity(k, at, pt, m); },
       [&](int pt) { return b.count_viscosity(pt, m); }},
      {"pressure drop", [&](RecordSink& k, const double* at, int pt) { b.walk_pressure_drop(k, at, pt, m); },
       [&](ResidualSink& k, const double* at, int pt) { b.walk_pressure_drop(k, at, pt, m); },
       [&](int pt) { return b.count_pressure_drop(pt, m); }},
  };
  for (int pt : {0, 3, 4, m.points() - 1}) {
    for (const Group& g : groups) {
      SCOPED_TRACE(std::string(g.name) + " at point " + std::to_string(pt));
      struct Both {
        const Group& g;
        int pt;
        void operator()(RecordSink& k, const double* at) const { g.record(k, at, pt); }
        void operator()(ResidualSink& k, const double* at) const { g.residual(k, at, pt); }
      };
      const rxtest::WalkCheck check = rxtest::check_walk(s, x, Both{g, pt}, pt == 4);
      EXPECT_EQ(check.entries, g.count(pt));
      EXPECT_GT(check.residuals, 0);
      for (const std::string& p : check.problems) ADD_FAILURE() << p;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ModesAndBeds, TransportNetworks,
                         ::testing::Values(Network{false, 0}, Network{false, 1}, Network{true, 0}, Network{true, 1}),
                         [](const auto& info) {
                           return std::string(info.param.fragments ? "fragments" : "lumping") +
                                  (info.param.reactorType == 1 ? "_radial" : "_axial");
                         });

}  // namespace
