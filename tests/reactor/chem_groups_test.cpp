// The forward-rate-constant, equilibrium-constant, partial-pressure and
// mean-molecular-weight groups: their formulas on worked numbers, and on
// small networks of both representation modes and both temperature-
// departure modes their entries against the closed counts, their Jacobians
// against central differences at every kind of point, their explicit
// values against their residuals, and the march's one-point layout against
// the block's.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "reactor/groups/chemistry_formulas.h"
#include "reactor_sheet.h"

namespace {

using rxtest::ReactorSheet;
constexpr double R = kGasConstantKcal;

// ---- Formulas ---------------------------------------------------------------

TEST(ChemistryFormulas, ForwardRateConstantsOnWorkedNumbers) {
  const double ln10 = std::log(10.0);
  struct Case {
    const char* label;
    double lgA, E0, alpha, dH, k;
  };
  const Case cases[] = {
      {"no reaction enthalpy", 0, 30, 0.25, 0, 6.7372e-11},
      // An exothermic reaction lowers the activation energy to 25 kcal/mol,
      // an endothermic one raises it to 35.
      {"exothermic", 10, 30, 0.25, -20, 33.399},
      {"endothermic", 10, 30, 0.25, 20, 1.3590e-2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const chemistry::ForwardRate r = chemistry::forward_rate(c.lgA, c.E0, c.alpha, c.dH, 0.0, 644, ln10);
    EXPECT_NEAR(r.k, c.k, 1e-4 * c.k);
    EXPECT_DOUBLE_EQ(r.activation, c.E0 + c.alpha * c.dH);
    EXPECT_NEAR(r.dLgA, ln10 * c.k, 1e-4 * ln10 * c.k);
    EXPECT_NEAR(r.dE0, -c.k / (644 * R), 1e-4 * c.k / (644 * R));
  }
  const chemistry::ForwardRate r = chemistry::forward_rate(0, 30, 0.25, 0, 0.0, 644, ln10);
  EXPECT_NEAR(r.dT, 2.4502e-12, 1e-15);
  EXPECT_NEAR(r.dLgA, 1.5513e-10, 1e-14);
  EXPECT_EQ(r.dAlpha, 0.0);
}

// With a reaction enthalpy that follows the temperature, the temperature
// slope carries the heat-capacity term: it is the total derivative of k
// along dH(T) = dH0 + dCp (T - T0).
TEST(ChemistryFormulas, ForwardRateTemperatureSlopeFollowsTheEnthalpy) {
  const double ln10 = std::log(10.0);
  const double dH0 = -15, dCp = 0.02, T0 = 650, h = 1e-3;
  auto k_at = [&](double T) { return chemistry::forward_rate(2, 28, 0.4, dH0 + dCp * (T - T0), dCp, T, ln10).k; };
  const double slope = chemistry::forward_rate(2, 28, 0.4, dH0, dCp, T0, ln10).dT;
  EXPECT_NEAR(slope, (k_at(T0 + h) - k_at(T0 - h)) / (2 * h), 1e-7 * std::fabs(slope));
}

TEST(ChemistryFormulas, EquilibriumConstantsOnWorkedNumbers) {
  // A reaction that consumes 1 H2 with dH = -41.8 kJ/mol, at 644 K.
  const double entropyTerm = -7.01 - 0.547 * 10, enthalpyOverR = -10 / R, T = 644;
  const chemistry::Equilibrium e = chemistry::equilibrium_at_reference(1.0, entropyTerm, enthalpyOverR, T);
  EXPECT_NEAR(e.keq, 9.3436e-3, 1e-7);
  EXPECT_LT(e.keq, 1.0);
  EXPECT_NEAR(e.dT, enthalpyOverR * e.keq / (T * T), 1e-12);
  EXPECT_LT(e.dT, 0.0);
  EXPECT_DOUBLE_EQ(e.dDeltaSCoeff, entropyTerm * e.keq);
  // Without the entropy estimate only the enthalpy term is left.
  EXPECT_DOUBLE_EQ(chemistry::equilibrium_at_reference(0.0, entropyTerm, enthalpyOverR, T).keq,
                   std::exp(-enthalpyOverR / T));
  // Zero reaction enthalpy: a temperature slope of 0 in either form.
  EXPECT_EQ(chemistry::equilibrium_at_reference(1.0, entropyTerm, 0.0, T).dT, 0.0);
  EXPECT_EQ(chemistry::equilibrium_at_temperature(-3.0, 0.0, T).dT, 0.0);

  // The form at the point's temperature: dG = 0 gives 1; the slope is the
  // total derivative along dG(T) = dH - T dS.
  EXPECT_EQ(chemistry::equilibrium_at_temperature(0.0, -5.0, T).keq, 1.0);
  const double dH = -12, dS = -0.02, h = 1e-3;
  auto keq_at = [&](double t) { return chemistry::equilibrium_at_temperature(dH - t * dS, dH, t).keq; };
  const chemistry::Equilibrium g = chemistry::equilibrium_at_temperature(dH - T * dS, dH, T);
  EXPECT_EQ(g.dDeltaSCoeff, 0.0);
  EXPECT_NEAR(g.dT, (keq_at(T + h) - keq_at(T - h)) / (2 * h), 1e-7 * std::fabs(g.dT));
}

TEST(ChemistryFormulas, PartialPressuresAndMeanMolecularWeight) {
  EXPECT_EQ(chemistry::partial_pressure(101325, 0.3), 0.3);
  EXPECT_NEAR(chemistry::partial_pressure(1e7, 0.2), 19.7385, 1e-4);

  // Fractions (0.5, 0.5) and (0.25, 0.25) of weights 2 and 16 give 9 alike.
  for (double y : {0.5, 0.25}) {
    chemistry::MeanWeight w;
    w.add(y, 2);
    w.add(y, 16);
    EXPECT_DOUBLE_EQ(w.value(), 9.0);
    if (y == 0.25) {
      EXPECT_DOUBLE_EQ(w.slope(2), -14.0);
      EXPECT_DOUBLE_EQ(w.slope(16), 14.0);
    }
  }
}

// ---- The groups on small networks ------------------------------------------

struct Network {
  const char* label;
  bool fragments;
  std::string extra;
  bool probeAll;  // probe every variable at an interior point for completeness
};
void PrintTo(const Network& n, std::ostream* os) { *os << n.label; }

// Both modes and both temperature-departure modes on the default grid of
// three zones of three points; then a grid without zone starts and one of
// four zones of four points.
const Network kNetworks[] = {
    {"lumping_reference", false, "", true},
    {"lumping_at_T", false, "TempDepartureFunctionMode 1\n", true},
    {"fragments_reference", true, "", true},
    {"fragments_at_T", true, "TempDepartureFunctionMode 1\n", true},
    {"lumping_one_zone", false, "Spline_No 1\n", false},
    {"fragments_four_zones", true, "Spline_No 4\nSpline_Order 3\nTempDepartureFunctionMode 1\n", false},
};

// One declared block per network, built once for the whole program.
class ChemGroups : public FreshDirTest, public ::testing::WithParamInterface<Network> {
 protected:
  ReactorSheet& sheet() {
    static std::map<std::string, std::unique_ptr<ReactorSheet>> built;
    std::unique_ptr<ReactorSheet>& s = built[GetParam().label];
    if (!s) {
      write_file("KZRXRCfg.dat", rxtest::small_config(GetParam().fragments, GetParam().extra));
      s = std::make_unique<ReactorSheet>();
      EXPECT_TRUE(s->declare()) << s->errors();
    }
    return *s;
  }
};

std::string label(const ::testing::TestParamInfo<Network>& info) { return info.param.label; }

TEST_P(ChemGroups, EntriesMatchTheClosedCounts) {
  const KZEORXR& b = *sheet().block;
  const IndexMap& m = b.indexMap;
  const NetworkSizes sizes = b.network_sizes();
  ASSERT_GT(sizes.V, 0);
  ASSERT_LT(sizes.V, sizes.R);  // irreversible reactions keep their ordinals among reversible ones
  long long kfwd = 0, keq = 0, pp = 0, amw = 0;
  for (int pt = 0; pt < m.points(); ++pt) {
    kfwd += b.count_kfwd(pt, m);
    keq += b.count_keq(pt, m);
    pp += b.count_partial_pressure(pt, m);
    amw += b.count_amw(pt, m);
    EXPECT_EQ(b.count_amw(pt, m), m.point(pt).zone_start() ? 2 : sizes.A + 1) << pt;
  }
  EXPECT_EQ(kfwd, nnz_kfwd(sizes));
  EXPECT_EQ(keq, nnz_keq(sizes));
  EXPECT_EQ(pp, nnz_partial_pressure(sizes));
  EXPECT_EQ(amw, nnz_amw(sizes));
}

// Every point kind: the inlet, a zone start, an interior point, the last
// point (on a grid of one zone the zone start is left out).
std::vector<int> point_kinds(const IndexMap& m) {
  std::vector<int> pts;
  for (int pt : {0, m.pointsPerZone, m.pointsPerZone + 1, m.points() - 1})
    if (pt < m.points()) pts.push_back(pt);
  return pts;
}

enum class Group { kfwd, keq, partial_pressure, amw };
const Group kGroups[] = {Group::kfwd, Group::keq, Group::partial_pressure, Group::amw};
const char* name_of(Group g) {
  switch (g) {
    case Group::kfwd: return "kfwd";
    case Group::keq: return "keq";
    case Group::partial_pressure: return "partial pressure";
    case Group::amw: return "AMW";
  }
  return "";
}

template <class Sink>
void walk(const KZEORXR& b, Group g, Sink& out, const double* x, int pt, const IndexMap& m) {
  switch (g) {
    case Group::kfwd: return b.walk_kfwd(out, x, pt, m);
    case Group::keq: return b.walk_keq(out, x, pt, m);
    case Group::partial_pressure: return b.walk_partial_pressure(out, x, pt, m);
    case Group::amw: return b.walk_amw(out, x, pt, m);
  }
}

// The explicit values of the four groups at a point, in the march's order.
void explicit_values(const KZEORXR& b, double* x, int pt, const IndexMap& m) {
  b.init_kfwd(x, pt, m);
  b.init_keq(x, pt, m);
  b.set_partial_pressures(x, pt, m);
  b.init_amw(x, pt, m);
}

TEST_P(ChemGroups, JacobiansMatchDifferencesAtEveryKindOfPoint) {
  ReactorSheet& s = sheet();
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s.x();
  rxtest::random_state(b, x, 23);
  for (int pt : point_kinds(m)) {
    for (Group g : kGroups) {
      SCOPED_TRACE(std::string(name_of(g)) + " at point " + std::to_string(pt));
      const rxtest::WalkCheck check = rxtest::check_walk(
          s, x, [&](auto& sink, const double* at) { walk(b, g, sink, at, pt, m); },
          GetParam().probeAll && pt == m.pointsPerZone + 1);
      EXPECT_EQ(check.entries, [&] {
        CountSink c;
        walk(b, g, c, nullptr, pt, m);
        return c.entries;
      }());
      EXPECT_GT(check.residuals, 0);
      for (const std::string& p : check.problems) ADD_FAILURE() << p;
    }
  }
}

// Each equation's -1 entry is the variable it is named after
// ("EQN_kfwd_<reaction>_[z,j]" and "kfwd_<reaction>_[z,j]"): the runs and
// the per-reaction positions line up, irreversible reactions included.
TEST_P(ChemGroups, EachEquationDeterminesItsNamesake) {
  ReactorSheet& s = sheet();
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  EXPECT_EQ(b.tempDepartureFunctionMode, GetParam().extra.find("TempDeparture") != std::string::npos ? 1 : 0);
  std::vector<double> x = s.x();
  rxtest::random_state(b, x, 3);
  for (int pt : point_kinds(m)) {
    for (Group g : kGroups) {
      SCOPED_TRACE(std::string(name_of(g)) + " at point " + std::to_string(pt));
      RecordSink rec;
      walk(b, g, rec, x.data(), pt, m);
      std::map<int, std::string> determined;
      for (const auto& e : rec.entries)
        if (e.value == -1.0) determined[e.eqn] = s.var_name(e.var);
      ASSERT_FALSE(rec.residuals.empty());
      for (const auto& r : rec.residuals) {
        std::string expected = s.eqn_name(r.eqn);
        const std::size_t at = expected.find("EQN_");
        ASSERT_NE(at, std::string::npos) << expected;
        expected.erase(at, 4);
        EXPECT_EQ(determined[r.eqn], expected);
      }
    }
  }
}

// The explicit values solve the groups' equations exactly, at every kind of
// point, on a random state.
TEST_P(ChemGroups, ExplicitValuesZeroTheResiduals) {
  ReactorSheet& s = sheet();
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s.x();
  rxtest::random_state(b, x, 5);
  for (int pt : point_kinds(m)) {
    SCOPED_TRACE(pt);
    std::vector<double> v = x;
    explicit_values(b, v.data(), pt, m);
    for (Group g : kGroups) {
      RecordSink rec;
      walk(b, g, rec, v.data(), pt, m);
      for (const auto& r : rec.residuals) EXPECT_EQ(r.value, 0.0) << s.eqn_name(r.eqn);
    }
    // The values are not the random ones they replaced.
    EXPECT_NE(v[m.var_kfwd.row(pt)[0]], x[m.var_kfwd.row(pt)[0]]);
    EXPECT_NE(v[m.var_AMW[pt]], x[m.var_AMW[pt]]);
  }
  // A zone start repeats the mean molecular weight of the point before.
  if (m.zoneCount > 1) {
    std::vector<double> v = x;
    const int start = m.pointsPerZone;
    b.init_amw(v.data(), start, m);
    EXPECT_EQ(v[m.var_AMW[start]], x[m.var_AMW[start - 1]]);
  }
}

// The march completes one point in a scratch vector laid out by the
// one-point map; from the same inputs it gets the same values as the
// block's map at a point that is not a zone start.
TEST_P(ChemGroups, OnePointLayoutGivesTheBlocksValues) {
  ReactorSheet& s = sheet();
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  const IndexMap& l = b.localIndexMap;
  std::vector<double> x = s.x();
  rxtest::random_state(b, x, 31);
  for (int pt : point_kinds(m)) {
    if (m.point(pt).zone_start()) continue;
    SCOPED_TRACE(pt);
    std::vector<double> scratch(static_cast<std::size_t>(l.nvar), 0.0);
    auto copy = [&](int to, int from) {
      if (to >= 0 && from > 0) scratch[static_cast<std::size_t>(to)] = x[static_cast<std::size_t>(from)];
    };
    copy(l.var_Temp[0], m.var_Temp[pt]);
    copy(l.var_Pres[0], m.var_Pres[pt]);
    for (int f = 0; f < b.familyCount; ++f) {
      copy(l.var_lgA[f], m.var_lgA[f]);
      copy(l.var_E0[f], m.var_E0[f]);
      copy(l.var_alpha[f], m.var_alpha[f]);
      copy(l.var_deltaSCoeff[f], m.var_deltaSCoeff[f]);
    }
    for (int i = 0; i < b.speciesCount; ++i) copy(l.var_MF.row(0)[i], m.var_MF.row(pt)[i]);

    std::vector<double> v = x;
    explicit_values(b, v.data(), pt, m);
    explicit_values(b, scratch.data(), 0, l);
    auto same = [&](int local, int global, const char* what) {
      ASSERT_EQ(local < 0, global < 0) << what;
      if (local >= 0) {
        EXPECT_EQ(scratch[static_cast<std::size_t>(local)], v[static_cast<std::size_t>(global)]) << s.var_name(global);
      }
    };
    for (int k = 0; k < b.activeReactionCount; ++k) {
      same(l.var_kfwd.row(0)[k], m.var_kfwd.row(pt)[k], "kfwd");
      same(l.var_keq.row(0)[k], m.var_keq.row(pt)[k], "keq");
    }
    for (int i = 0; i < b.speciesCount; ++i) same(l.var_P.row(0)[i], m.var_P.row(pt)[i], "P");
    same(l.var_AMW[0], m.var_AMW[pt], "AMW");
  }
}

INSTANTIATE_TEST_SUITE_P(Networks, ChemGroups, ::testing::ValuesIn(kNetworks), label);

}  // namespace
