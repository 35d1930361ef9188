// The adsorption group: its entries per point for crafted site flags, its
// explicit values against its residuals, and its Jacobian against central
// differences on small networks of both modes.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/positions.h"
#include "reactor_sheet.h"

namespace {

using rxtest::ReactorSheet;

class AdsorptionTest : public FreshDirTest {};

// The count of the group's entries per point follows the species that count
// on each site: 119 fixed entries, then per (species, site) six for a gas
// (four on the acid site for H2, which has no pair in the acid balance),
// five for any other species plus one per ring term.
TEST_F(AdsorptionTest, EntriesPerPointFollowTheSpeciesOnEachSite) {
  write_file("KZRXRCfg.dat", rxtest::small_config(false));
  ReactorSheet s;
  KZEORXR& b = *s.block;
  const int h2 = 0, h2s = 1;
  // A species with aromatic and naphthenic rings, and one with neither.
  int ringed = -1, plain = -1;
  for (int j = 3; j < b.molecularCount && (ringed < 0 || plain < 0); ++j) {
    const double* row = b.speciesProps[j].get();
    const double arom = row[b.columns.AromRingNum], naph = row[b.columns.NaphRingNum];
    if (ringed < 0 && arom > 0 && naph > 0) ringed = j;
    if (plain < 0 && arom == 0 && naph == 0) plain = j;
  }
  ASSERT_GE(ringed, 0);
  ASSERT_GE(plain, 0);

  struct Case {
    const char* label;
    std::vector<std::pair<int, int>> counting;  // (site, species)
    long long entries;
  };
  const Case cases[] = {
      {"no species", {}, 119},
      {"H2 on the acid site", {{1, h2}}, 123},
      {"H2 on the metal site", {{0, h2}}, 125},
      {"H2S on the acid site", {{1, h2s}}, 125},
      {"a ringed species everywhere", {{0, ringed}, {1, ringed}, {2, ringed}, {3, ringed}}, 119 + 7 + 7 + 6 + 6},
      {"a species without rings everywhere", {{0, plain}, {1, plain}, {2, plain}, {3, plain}}, 119 + 4 * 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (auto& flags : b.siteSpeciesFlags) std::fill(flags.begin(), flags.end(), 0);
    for (const auto& sp : c.counting) b.siteSpeciesFlags[sp.first][sp.second] = 1;
    b.list_site_species();
    EXPECT_EQ(b.count_adsorption(0, b.indexMap), c.entries);
  }
}

class AdsorptionModes : public FreshDirTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AdsorptionModes, ExplicitValuesSolveTheEquationsAndTheJacobianMatchesDifferences) {
  write_file("KZRXRCfg.dat", rxtest::small_config(GetParam()));
  ReactorSheet s;
  ASSERT_TRUE(s.declare()) << s.errors();
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s.x();
  rxtest::random_state(b, x, 11);

  long long total = 0;
  for (int pt = 0; pt < m.points(); ++pt) {
    EXPECT_EQ(b.count_adsorption(pt, m), b.adsorptionNonzeros);
    total += b.count_adsorption(pt, m);
  }
  EXPECT_EQ(total, nnz_adsorption(b.network_sizes()));

  for (int pt : {0, 4, m.points() - 1}) {
    SCOPED_TRACE(pt);
    // The explicit values solve every equation of the group.
    std::vector<double> v = x;
    b.init_adsorption(v.data(), pt, m);
    RecordSink rec;
    b.walk_adsorption(rec, v.data(), pt, m);
    // One equation per active parameter.
    EXPECT_EQ(static_cast<long long>(rec.residuals.size()), b.network_sizes().Q);
    for (const auto& r : rec.residuals) EXPECT_NEAR(r.value, 0.0, 1e-12) << s.eqn_name(r.eqn);
    EXPECT_EQ(v[m.var_param.row(pt)[catpos::param_cust_factor(2)]], 1.0);

    const rxtest::WalkCheck check = rxtest::check_walk(
        s, x, [&](auto& sink, const double* at) { b.walk_adsorption(sink, at, pt, m); }, pt == 4);
    EXPECT_EQ(check.entries, b.adsorptionNonzeros);
    for (const std::string& p : check.problems) ADD_FAILURE() << p;
  }
}

// One call of the explicit values solves the group's equations from any
// state: custom factors that nothing set yet (0), and a hydrogen partial
// pressure of 0, inside the signed power's patch, or negative (a trial
// state of the march).
TEST_P(AdsorptionModes, OneCallSolvesTheEquationsAlsoAtZeroOrNegativeHydrogen) {
  write_file("KZRXRCfg.dat", rxtest::small_config(GetParam()));
  ReactorSheet s;
  ASSERT_TRUE(s.declare()) << s.errors();
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  const int pt = 4;
  for (double h2 : {0.0, 5e-11, -5e-11, -1e-3, 2.0}) {
    SCOPED_TRACE(h2);
    std::vector<double> x = s.x();
    rxtest::random_state(b, x, 11);
    for (int site = 0; site < b.siteCount; ++site) x[m.var_param.row(pt)[catpos::param_cust_factor(site)]] = 0.0;
    x[m.var_P.row(pt)[0]] = h2;
    b.init_adsorption(x.data(), pt, m);
    RecordSink rec;
    b.walk_adsorption(rec, x.data(), pt, m);
    for (const auto& r : rec.residuals) EXPECT_NEAR(r.value, 0.0, 1e-12) << s.eqn_name(r.eqn);
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, AdsorptionModes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "fragments" : "lumping"; });

}  // namespace
