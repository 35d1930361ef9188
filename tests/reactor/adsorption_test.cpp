// The adsorption group: its entries per point for crafted site flags, its
// explicit values against its residuals, and its Jacobian against central
// differences on small networks of both modes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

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

// One point worked by hand from the group's formulas, with a distinct value
// for every NDGV parameter the point reads, so that an exchanged heat and
// constant, a gas taking another gas's pair, or a ring count left out
// changes a number.  Heats and constants per site, by their position among
// the NDGV parameters: the constant of the ringed species, then H2's,
// H2S's and NH3's constant and heat, then the heat per aromatic and per
// naphthenic ring (none on the last two sites).
TEST_F(AdsorptionTest, OnePointAgainstValuesWorkedByHand) {
  write_file("KZRXRCfg.dat", rxtest::small_config(false));
  ReactorSheet s;
  ASSERT_TRUE(s.declare()) << s.errors();
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  const int pt = 4;
  const int* vp = m.var_param.row(pt);
  const int* pp = m.var_P.row(pt);
  std::vector<double> x = s.x();
  rxtest::random_state(b, x, 23);
  const double T = 655.0;
  x[m.var_Temp[pt]] = T;
  for (int n = 0; n < 34; ++n) x[m.var_NDGV[n]] = 0.15 + 0.045 * n;
  for (int f = 0; f < 21; ++f) x[m.var_NDGV[34 + f]] = 0.4 + 0.05 * f;
  auto N = [&](int n) { return x[m.var_NDGV[n]]; };

  struct SiteParams {
    int ringedC, gasC[3], gasE[3], aromE, naphE;
  };
  const SiteParams site[4] = {{0, {1, 3, 5}, {2, 4, 6}, 7, 8},
                              {9, {10, 12, 14}, {11, 13, 15}, 16, 17},
                              {18, {19, 21, 23}, {20, 22, 24}, 25, -1},
                              {26, {27, 29, 31}, {28, 30, 32}, 33, -1}};
  const double R = 0.001988995215;
  auto kads_position = [](int slot, int j) { return 48 + 2932 * slot + j; };
  auto cust_position = [](int slot) { return 47 + 2932 * slot; };

  // The constants, the site terms and the hydrogen factors by hand.
  std::map<int, double> expected;  // paramNames position -> value
  bool gasSeen[3] = {false, false, false};
  bool multiRingSeen = false;
  for (int slot = 0; slot < 4; ++slot) {
    const SiteParams& p = site[slot];
    double D = slot == 1 ? x[pp[0]] : 1.0;
    for (int j = 0; j < b.speciesCount; ++j) {
      if (!b.speciesActive[j] || b.siteSpeciesFlags[slot][j] <= 0) continue;
      double E = 0.0, C = 0.0;
      if (j < 3) {
        E = N(p.gasE[j]);
        C = N(p.gasC[j]);
        gasSeen[j] = true;
      } else {
        const double arom = b.speciesProps[j][b.columns.AromRingNum];
        const double naph = b.speciesProps[j][b.columns.NaphRingNum];
        C = N(p.ringedC);
        if (arom > 0) E += arom * N(p.aromE);
        if (p.naphE >= 0 && naph > 0) E += naph * N(p.naphE);
        multiRingSeen = multiRingSeen || arom >= 2;
      }
      const double K = std::exp(E / R / T + C);
      expected[kads_position(slot, j)] = K;
      if (j == 0 && slot != 1) D += std::sqrt(x[pp[0]] * K);
      if (j > 0) D += x[pp[j]] * K;
    }
    expected[slot] = 1.0 / D;
    expected[cust_position(slot)] = 1.0;
  }
  expected[4] = 1.0;
  for (int f = 0; f < 21; ++f) expected[5 + 2 * f] = expected[6 + 2 * f] = std::pow(x[pp[0]], N(34 + f));
  for (bool seen : gasSeen) ASSERT_TRUE(seen);
  ASSERT_TRUE(multiRingSeen);
  ASSERT_EQ(static_cast<long long>(expected.size()), b.network_sizes().Q);

  // The explicit values give them, and they solve every equation.
  std::vector<double> v = x;
  b.init_adsorption(v.data(), pt, m);
  for (const auto& e : expected) EXPECT_NEAR(v[vp[e.first]], e.second, 1e-13 * e.second) << b.paramNames[e.first];
  for (const auto& e : expected) v[vp[e.first]] = e.second;
  RecordSink rec;
  b.walk_adsorption(rec, v.data(), pt, m);
  ASSERT_EQ(rec.residuals.size(), expected.size());
  for (const auto& r : rec.residuals) EXPECT_NEAR(r.value, 0.0, 1e-12) << s.eqn_name(r.eqn);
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
