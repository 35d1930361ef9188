// The mole balances, the inlet lumps and the lumping mode's outlet
// equations: the lumping formulas on hand-made core maps, the collocation
// rows of the default grid, explicit values against residuals, the
// Jacobian against central differences over the kinds of point, and the
// entries against the closed counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reactor/groups/lumping.h"
#include "reactor_sheet.h"

namespace {

using rxtest::ReactorSheet;

// ---- Formulas on hand-made core maps ----------------------------------------

// A core whose members are the species 0 .. carbon.size() - 1 at the given
// carbon numbers; `active` marks the carried ones.
CoreCarbonMap hand_map(const std::vector<double>& carbon, const std::vector<int>& active, double firstKnotCarbon) {
  CoreCarbonMap map;
  for (std::size_t i = 0; i < carbon.size(); ++i) {
    map.memberSpecies.push_back(static_cast<int>(i));
    map.memberCarbon.push_back(carbon[i]);
    map.memberActivePos.push_back(-1);
    if (active[i]) {
      map.memberActivePos.back() = static_cast<int>(map.activeSpecies.size());
      map.activeSpecies.push_back(static_cast<int>(i));
      map.activeCarbon.push_back(carbon[i]);
    }
  }
  map.memberCount = static_cast<int>(map.memberSpecies.size());
  map.activeCount = static_cast<int>(map.activeSpecies.size());
  for (int k = 0; k < map.activeCount && map.firstLumpPos < 0; ++k)
    if (map.activeCarbon[static_cast<std::size_t>(k)] >= firstKnotCarbon) map.firstLumpPos = k;
  map.memberBracket.assign(carbon.size(), -1);
  for (std::size_t i = 0; i < carbon.size(); ++i)
    for (int k = 0; k < map.activeCount; ++k)
      if (carbon[i] >= map.activeCarbon[static_cast<std::size_t>(k)]) map.memberBracket[i] = k;
  return map;
}

struct FeedCase {
  const char* label;
  std::vector<int> active;
  std::vector<double> y, mw;
  double core, lump;
  std::vector<double> lumped;  // per carried species
};

// The feed of the thinned species goes to the carried ones of the same core,
// keeping the core's mass (not its moles).
TEST(LumpingFormulas, InletLumpsKeepEachCoresMass) {
  const FeedCase cases[] = {
      // Members at 18, 20, 22, of which 18 and 22 carried: scale 1.5.
      {"worked example", {1, 0, 1}, {0.2, 0.1, 0.2}, {100, 400, 300}, 120, 80, {0.3, 0.3}},
      {"every member carried", {1, 1, 1}, {0.2, 0.1, 0.2}, {100, 400, 300}, 120, 120, {0.2, 0.1, 0.2}},
      // The carried members have no feed: the guarded reciprocal gives 0,
      // and the core's feed does not reach the reactor.
      {"carried members without feed", {1, 0, 1}, {0.0, 0.1, 0.0}, {100, 400, 300}, 40, 0, {0.0, 0.0}},
  };
  for (const FeedCase& c : cases) {
    SCOPED_TRACE(c.label);
    const CoreCarbonMap map = hand_map({18, 20, 22}, c.active, 18);
    auto y = [&](int s) { return c.y[static_cast<std::size_t>(s)]; };
    auto mw = [&](int s) { return c.mw[static_cast<std::size_t>(s)]; };
    const lumping::CoreFeed f = lumping::core_feed(map, y, mw);
    EXPECT_DOUBLE_EQ(f.core, c.core);
    EXPECT_DOUBLE_EQ(f.lump, c.lump);
    double carriedMass = 0.0;
    for (int k = 0; k < map.activeCount; ++k) {
      const int s = map.activeSpecies[static_cast<std::size_t>(k)];
      const lumping::LumpedFeed w = lumping::lumped_feed(y(s), f.core, f.lump);
      EXPECT_NEAR(w.value, c.lumped[static_cast<std::size_t>(k)], 1e-15);
      carriedMass += w.value * mw(s);
      if (c.lump == 0.0) {
        EXPECT_EQ(w.byFraction, 0.0);
        EXPECT_EQ(w.byCore, 0.0);
        EXPECT_EQ(w.byLump, 0.0);
      }
    }
    if (c.lump != 0.0) {
      EXPECT_NEAR(carriedMass, c.core, 1e-12);
    }
  }
}

struct SplineCase {
  const char* label;
  std::vector<double> carbon;
  std::vector<int> active;
  std::vector<double> fraction, mw;
  double firstKnotCarbon;
  std::vector<double> share;   // per member
  double total;
  std::vector<double> second;  // per knot
};

TEST(LumpingFormulas, OutletSplineSharesAndAmounts) {
  const SplineCase cases[] = {
      // Two knots (18 and 22) with the shares 0.5 and 0.5: the thinned
      // species between them lie on the straight line, K = 2.5.
      {"two knots",
       {18, 19, 20, 21, 22},
       {1, 0, 0, 0, 1},
       {0.2, 0, 0, 0, 0.1},
       {100, 110, 120, 130, 200},
       18,
       {0.5, 0.5, 0.5, 0.5, 0.5},
       2.5,
       {0, 0}},
      // Shares linear in carbon number (knot masses 10, 20, 30, 35 of 100): the
      // natural spline is the line itself; the species below the first
      // knot keeps its own share.
      {"linear shares",
       {2, 3, 4, 5, 6, 7, 8},
       {1, 1, 0, 1, 0, 1, 1},
       {0.1, 0.1, 0, 0.1, 0, 0.1, 0.1},
       {50, 100, 1, 200, 1, 300, 350},
       3,
       {0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35},
       1.4,
       {0, 0, 0, 0}},
  };
  for (const SplineCase& c : cases) {
    SCOPED_TRACE(c.label);
    const CoreCarbonMap map = hand_map(c.carbon, c.active, c.firstKnotCarbon);
    auto fraction = [&](int s) { return c.fraction[static_cast<std::size_t>(s)]; };
    auto mw = [&](int s) { return c.mw[static_cast<std::size_t>(s)]; };
    const lumping::CoreOutlet o = lumping::core_outlet(map, fraction, mw);
    ASSERT_EQ(o.share.size(), c.share.size());
    for (std::size_t i = 0; i < c.share.size(); ++i) EXPECT_NEAR(o.share[i], c.share[i], 1e-14) << i;
    EXPECT_NEAR(o.total, c.total, 1e-14);
    ASSERT_EQ(o.second.size(), c.second.size());
    for (std::size_t j = 0; j < c.second.size(); ++j) EXPECT_NEAR(o.second[j], c.second[j], 1e-14) << j;
    // Carried members: m / K; thinned ones: share * P / (K * MW).  Either
    // way the members carry exactly the core's mass.
    double mass = 0.0;
    for (std::size_t i = 0; i < c.share.size(); ++i) {
      const double expected = c.active[i] ? c.fraction[i] / c.total : c.share[i] * o.lump / (c.total * c.mw[i]);
      EXPECT_NEAR(o.amount[i], expected, 1e-14) << i;
      mass += o.amount[i] * c.mw[i];
    }
    EXPECT_NEAR(mass, o.lump, 1e-12);
  }
}

// A curved profile: the thinned species read the spline, whose second
// derivatives satisfy the slope continuity at the inner knots.
TEST(LumpingFormulas, OutletSplineIsTheNaturalSplineThroughTheShares) {
  const CoreCarbonMap map = hand_map({4, 5, 6, 7, 8, 9, 10}, {1, 0, 1, 0, 1, 0, 1}, 4);
  const std::vector<double> fraction = {0.05, 0, 0.3, 0, 0.2, 0, 0.02};
  const std::vector<double> mw = {60, 70, 80, 90, 100, 110, 120};
  const lumping::CoreOutlet o = lumping::core_outlet(
      map, [&](int s) { return fraction[static_cast<std::size_t>(s)]; }, [&](int s) { return mw[static_cast<std::size_t>(s)]; });
  ASSERT_EQ(o.second.size(), 4u);
  EXPECT_EQ(o.second.front(), 0.0);
  EXPECT_EQ(o.second.back(), 0.0);
  const double y[] = {o.share[0], o.share[2], o.share[4], o.share[6]};
  for (int k = 1; k <= 2; ++k) {
    const double slopeJump = (y[k + 1] - y[k]) / 2.0 - (y[k] - y[k - 1]) / 2.0;
    EXPECT_NEAR(2.0 / 6 * o.second[k - 1] + 4.0 / 3 * o.second[k] + 2.0 / 6 * o.second[k + 1], slopeJump, 1e-15);
  }
  // Midway between two knots h = 2 apart: the mean of the knots' shares
  // less h^2 / 16 times the sum of their second derivatives.
  for (int i : {1, 3, 5}) {
    const double mean = 0.5 * (o.share[i - 1] + o.share[i + 1]);
    const double curves = o.second[(i - 1) / 2] + o.second[(i + 1) / 2];
    EXPECT_NEAR(o.share[i], mean - 4.0 / 16 * curves, 1e-15) << i;
  }
}

// ---- Blocks --------------------------------------------------------------------

// One block per configuration, built on first use in the test's fresh folder.
ReactorSheet& sheet_for(bool fragments, int reactorType) {
  static std::map<std::pair<bool, int>, std::unique_ptr<ReactorSheet>> sheets;
  std::unique_ptr<ReactorSheet>& s = sheets[{fragments, reactorType}];
  if (!s) {
    FILE* f = std::fopen("KZRXRCfg.dat", "w");
    const std::string text = rxtest::small_config(fragments, "ReactorType " + std::to_string(reactorType) + "\n");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    s = std::make_unique<ReactorSheet>();
    EXPECT_TRUE(s->declare()) << s->errors();
  }
  return *s;
}

struct Config {
  bool fragments;
  int reactorType;
};
const Config kConfigs[] = {{false, 0}, {false, 1}, {true, 0}, {true, 1}};

std::string label(const Config& c) {
  return std::string(c.fragments ? "fragments" : "lumping") + ", ReactorType " + std::to_string(c.reactorType);
}

class LumpingBalances : public FreshDirTest {};

// With three points per zone the first-derivative rows are (-1, 0, 1) at the
// middle point and (1, -4, 3) at the last; the zero is registered too.
TEST_F(LumpingBalances, CollocationRowsOfTheDefaultGrid) {
  const ReactorSheet& s = sheet_for(false, 0);
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  ASSERT_EQ(m.pointsPerZone, 3);
  ASSERT_EQ(m.zoneCount, 3);
  struct Row {
    int pt;
    double d[3];
  };
  for (const Row& r : {Row{4, {-1, 0, 1}}, Row{5, {1, -4, 3}}, Row{8, {1, -4, 3}}}) {
    SCOPED_TRACE(r.pt);
    RecordSink rec;
    b.walk_mole_balance(rec, s.st().values.data(), r.pt, m);
    ASSERT_GE(rec.entries.size(), 3u);
    const int first = (r.pt / 3) * 3;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(rec.entries[static_cast<std::size_t>(k)].eqn, m.eqn_MOLES[r.pt]);
      EXPECT_EQ(rec.entries[static_cast<std::size_t>(k)].var, m.var_MOLES[first + k]);
      EXPECT_NEAR(rec.entries[static_cast<std::size_t>(k)].value, r.d[k], 1e-12);
    }
  }
}

// The walks of the group over the kinds of point: the inlet, a zone start,
// an interior point and the last point with its outlet rows.  In the
// fragment mode only the interior balances belong to this group's own
// walk; the fragment branches are checked with their own walks.
TEST_F(LumpingBalances, JacobianMatchesDifferencesAtEveryKindOfPoint) {
  for (const Config& c : kConfigs) {
    const ReactorSheet& s = sheet_for(c.fragments, c.reactorType);
    const KZEORXR& b = *s.block;
    const IndexMap& m = b.indexMap;
    std::vector<double> x = s.st().values;
    rxtest::random_state(b, x, 23);
    // The outlet rows do not depend on the bed: the last point once.
    std::vector<int> points = {0, 3, 4};
    if (c.fragments) points = {4, 7};
    if (!c.fragments && c.reactorType == 0) points.push_back(8);
    for (int pt : points) {
      SCOPED_TRACE(label(c) + ", point " + std::to_string(pt));
      const rxtest::WalkCheck check = rxtest::check_walk(
          s, x, [&](auto& sink, const double* at) { b.walk_mole_balance(sink, at, pt, m); });
      EXPECT_EQ(check.entries, b.count_mole_balance(pt, m));
      EXPECT_GT(check.residuals, 0);
      for (const std::string& p : check.problems) ADD_FAILURE() << p;
    }
    if (!c.fragments && c.reactorType == 0) {
      SCOPED_TRACE("inlet lumps");
      const rxtest::WalkCheck check =
          rxtest::check_walk(s, x, [&](auto& sink, const double* at) { b.walk_inlet_lumps(sink, at, m); }, true);
      for (const std::string& p : check.problems) ADD_FAILURE() << p;
    }
  }
}

// The zone-start and inlet rows of the lumping mode at a state where they
// hold: the point repeats the one before; the inlet takes the lumped feed.
TEST_F(LumpingBalances, InletLumpsAndTheInletPointHoldAtTheirExplicitValues) {
  const ReactorSheet& s = sheet_for(false, 0);
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s.st().values;
  rxtest::random_state(b, x, 5);
  b.init_inlet_lumps(x.data(), m);

  RecordSink lumps;
  b.walk_inlet_lumps(lumps, x.data(), m);
  const NetworkSizes n = b.network_sizes();
  EXPECT_EQ(static_cast<long long>(lumps.residuals.size()), 2 * n.C + n.Am + 1);
  for (const auto& r : lumps.residuals) EXPECT_NEAR(r.value, 0.0, 1e-13) << s.eqn_name(r.eqn);

  // Each core's carried species hold its whole inlet mass.
  for (int c = 0; c < b.coreCount; ++c) {
    double carried = 0.0;
    for (int sp : b.coreCarbonMaps[static_cast<std::size_t>(c)].activeSpecies)
      carried += x[m.var_INLET_Wt_Lump[sp]] * b.speciesProps[sp][b.columns.MW];
    EXPECT_NEAR(carried, x[m.var_INLET_Core[c]], 1e-12 * (1 + x[m.var_INLET_Core[c]])) << c;
  }

  // The first point as the march sets it, and a zone start repeating the
  // point before it.
  const double total = x[m.var_INLET_Total_Wt_Lump];
  x[m.var_MOLES[0]] = total * x[m.var_INLET_Moles];
  for (int i = 0; i < b.molecularCount; ++i)
    if (b.speciesActive[i]) x[m.var_MF.row(0)[i]] = x[m.var_INLET_Wt_Lump[i]] / total;
  x[m.var_MOLES[3]] = x[m.var_MOLES[2]];
  for (int i = 0; i < b.speciesCount; ++i)
    if (b.speciesActive[i]) x[m.var_MF.row(3)[i]] = x[m.var_MF.row(2)[i]];
  for (int pt : {0, 3}) {
    RecordSink rec;
    b.walk_mole_balance(rec, x.data(), pt, m);
    EXPECT_EQ(static_cast<long long>(rec.residuals.size()), n.A + 1);
    for (const auto& r : rec.residuals) EXPECT_NEAR(r.value, 0.0, 1e-15) << s.eqn_name(r.eqn);
  }
}

// The outlet values in solved form (the march's) make every outlet residual
// vanish; the outlet fractions of the non-excluded species sum to 1 and the
// members of each core carry its mass.
TEST_F(LumpingBalances, OutletEquationsHoldAtTheSplineValues) {
  const ReactorSheet& s = sheet_for(false, 0);
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s.st().values;
  rxtest::random_state(b, x, 9);
  const int last = m.points() - 1;
  const int* mf = m.var_MF.row(last);
  auto fraction = [&](int sp) { return x[mf[sp]]; };
  auto mw = [&](int sp) { return b.speciesProps[static_cast<std::size_t>(sp)][b.columns.MW]; };

  int thinned = 0, innerKnots = 0;
  for (int c = 0; c < b.coreCount; ++c) {
    const CoreCarbonMap& map = b.coreCarbonMaps[static_cast<std::size_t>(c)];
    const lumping::CoreOutlet o = lumping::core_outlet(map, fraction, mw);
    x[m.var_OutLET_LumpCore[c]] = o.lump;
    x[m.var_OutLET__Core[c]] = o.total;
    for (std::size_t j = 0; j < o.second.size(); ++j)
      x[m.var_OutLET_Wt_spline_dy2dx2[map.activeSpecies[static_cast<std::size_t>(map.firstLumpPos) + j]]] = o.second[j];
    double mass = 0.0;
    for (int i = 0; i < map.memberCount; ++i) {
      const int sp = map.memberSpecies[static_cast<std::size_t>(i)];
      x[m.var_OutLET_Wt_spline[sp]] = o.amount[static_cast<std::size_t>(i)];
      mass += o.amount[static_cast<std::size_t>(i)] * mw(sp);
      thinned += map.memberActivePos[static_cast<std::size_t>(i)] < 0;
    }
    innerKnots += o.second.size() > 2 ? static_cast<int>(o.second.size()) - 2 : 0;
    EXPECT_NEAR(mass, o.lump, 1e-12 * (1 + o.lump)) << c;
  }
  ASSERT_GT(thinned, 0);
  ASSERT_GT(innerKnots, 0);
  double total = 0.0;
  for (int i = 0; i < b.molecularCount; ++i)
    if (!b.speciesExcluded[i]) total += x[m.var_OutLET_Wt_spline[i]];
  x[m.var_OutLET_Total_Wt_Lump] = total;
  double sum = 0.0;
  for (int i = 0; i < b.molecularCount; ++i) {
    x[m.var_OutLET[i]] = b.speciesExcluded[i] ? 0.0 : x[m.var_OutLET_Wt_spline[i]] / total;
    sum += x[m.var_OutLET[i]];
  }
  EXPECT_NEAR(sum, 1.0, 1e-14);
  x[m.var_OutLET_Moles] = x[m.var_MOLES[last]] * total;

  RecordSink rec;
  b.walk_lumping_outlet(rec, x.data(), m);
  const NetworkSizes n = b.network_sizes();
  EXPECT_EQ(static_cast<long long>(rec.residuals.size()), 1 + 2 * n.C + n.Li + n.X + 1 + n.M);
  for (const auto& r : rec.residuals) EXPECT_NEAR(r.value, 0.0, 1e-12) << s.eqn_name(r.eqn);
}

// The entries over all points equal the closed counts.  In the fragment mode
// the branches of the inlet, the zone starts and the outlet are counted by
// their own walks and their closed terms; the rest is this group's.
TEST_F(LumpingBalances, EntriesEqualTheClosedCounts) {
  for (const Config& c : kConfigs) {
    SCOPED_TRACE(label(c));
    const KZEORXR& b = *sheet_for(c.fragments, c.reactorType).block;
    const IndexMap& m = b.indexMap;
    const NetworkSizes n = b.network_sizes();
    long long total = 0;
    for (int pt = 0; pt < m.points(); ++pt) total += b.count_mole_balance(pt, m);
    EXPECT_EQ(b.count_inlet_lumps(m), nnz_inlet_lumps(n));
    if (!c.fragments) {
      EXPECT_EQ(total, nnz_mole_balance(n));
      continue;
    }
    CountSink branches;
    b.walk_fragment_inlet(branches, nullptr, m);
    for (int pt = m.pointsPerZone; pt < m.points(); pt += m.pointsPerZone)
      b.walk_fragment_zone_start(branches, nullptr, pt, m);
    b.walk_fragment_outlet(branches, nullptr, m);
    const long long closedBranches = n.fragFirst + (n.Z - 1) * n.fragZoneStart + n.fragOutlet;
    EXPECT_EQ(total - branches.entries, nnz_mole_balance(n) - closedBranches);
  }
}

}  // namespace
