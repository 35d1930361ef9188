// The rate law of one reaction, and the rate, net-generation and energy-
// balance groups of the reactor block: the law's worked numbers and edge
// cases on made-up records; on small networks of both modes the groups'
// entries against the closed counts, their Jacobians against central
// differences, explicit values that solve the equations (on the host's
// map and on the march's one-point map alike); one reaction's rate in a
// small and in the default network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reactor/groups/rate_law.h"
#include "reactor_sheet.h"
#include "shell/strings.h"

namespace {

using ratelaw::RateLawShape;
using rxtest::ReactorSheet;

// ---- The rate law on made-up records ---------------------------------------

// A record of the given orders; kadsParamCount equals the reactant count as
// in the reaction table.
std::unique_ptr<ReactionRecord> record(std::vector<double> reactantOrders, std::vector<double> productOrders,
                                       int reversible, double sitePower) {
  const int nr = static_cast<int>(reactantOrders.size()), np = static_cast<int>(productOrders.size());
  auto r = new_reaction_record(nr, np, 3, nr);
  for (int i = 0; i < nr; ++i) r->reactantCoefs[i] = reactantOrders[static_cast<std::size_t>(i)];
  for (int i = 0; i < np; ++i) r->productCoefs[i] = productOrders[static_cast<std::size_t>(i)];
  r->reversible = reversible;
  r->sitePower = sitePower;
  return r;
}

// The four shapes of the reaction table.
struct Shapes {
  std::unique_ptr<ReactionRecord> twoByTwo = record({1, 1}, {1, 1}, 0, 2.0);  // irreversible, L = 7
  std::unique_ptr<ReactionRecord> isomer = record({1}, {1}, 1, 1.0);          // reversible, acid, L = 8
  std::unique_ptr<ReactionRecord> sat = record({3, 1}, {1}, 1, 2.0);          // reversible with H2, L = 10
  std::unique_ptr<ReactionRecord> condense = record({2}, {1, 1}, 0, 1.0);     // self-condensation, L = 5
};

struct LawResult {
  double value = 0.0;
  double fromJacobian = 0.0;
  std::vector<double> d;
};

LawResult evaluate(const ReactionRecord& r, const std::vector<double>& in) {
  const RateLawShape s = ratelaw::rate_law_shape(r);
  EXPECT_EQ(static_cast<int>(in.size()), s.length());
  LawResult out;
  out.d.assign(in.size(), std::numeric_limits<double>::quiet_NaN());
  out.value = ratelaw::rate_driving_force(s, in.data());
  out.fromJacobian = ratelaw::jac_rate_driving_force(s, in.data(), out.d.data());
  return out;
}

TEST(RateLaw, ListLengthsAndDerivativesOfTheFourShapes) {
  const Shapes sh;
  struct Case {
    const char* label;
    const ReactionRecord* r;
    int length;
    std::vector<double> in;  // a state away from every patch
  };
  const Case cases[] = {
      {"two reactants, two products, irreversible", sh.twoByTwo.get(), 7, {0.7, 0.9, 1.3, 0.8, 1.1, 2.5, 0.6}},
      {"isomerisation", sh.isomer.get(), 8, {0.7, 0.9, 1.3, 1.1, 2.5, 0.8, 1.7, 3.1}},
      {"saturation with hydrogen", sh.sat.get(), 10, {0.7, 0.9, 1.3, 0.8, 1.1, 2.5, 0.6, 0.9, 1.7, 3.1}},
      {"self-condensation", sh.condense.get(), 5, {0.7, 0.9, 1.3, 1.1, 2.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ratelaw::rate_law_shape(*c.r).length(), c.length);
    const LawResult res = evaluate(*c.r, c.in);
    EXPECT_EQ(res.fromJacobian, res.value);
    // r = k * dr/dk: the law is linear in k.
    EXPECT_NEAR(res.d[0] * c.in[0], res.value, 1e-14 * std::fabs(res.value));
    for (std::size_t n = 0; n < c.in.size(); ++n) {
      std::vector<double> up = c.in, down = c.in;
      const double h = 1e-6 * c.in[n];
      up[n] += h;
      down[n] -= h;
      const RateLawShape s = ratelaw::rate_law_shape(*c.r);
      const double diff =
          (ratelaw::rate_driving_force(s, up.data()) - ratelaw::rate_driving_force(s, down.data())) / (up[n] - down[n]);
      EXPECT_NEAR(res.d[n], diff, 1e-7 * std::max(1.0, std::fabs(diff))) << "input " << n;
    }
  }
}

// The saturation example: C_f k S^2 K_H2 K_A P_H2^3 P_A - C_b S^2 P_B k / K_eq
// K_H2 K_A with numbers that stay exact in binary.
TEST(RateLaw, WorkedSaturationExample) {
  const Shapes sh;
  //                           k    S    K_H2 K_A  C_f  P_H2 P_A  C_b   P_B  K_eq
  const std::vector<double> in{2.0, 0.5, 2.0, 4.0, 3.0, 2.0, 0.5, 0.25, 8.0, 4.0};
  const LawResult res = evaluate(*sh.sat, in);
  EXPECT_EQ(res.value, 48.0 - 2.0);
  // By P_H2: C_f k S^2 K_H2 K_A * 3 P_H2^2 * P_A.
  EXPECT_EQ(res.d[5], 3.0 * 2.0 * 0.25 * 8.0 * 12.0 * 0.5);
  // By K_eq: C_b S^2 P_B k K_H2 K_A / K_eq^2.
  EXPECT_EQ(res.d[9], 0.25 * 0.25 * 8.0 * 2.0 * 8.0 / 16.0);
}

TEST(RateLaw, EdgeCases) {
  const Shapes sh;
  struct Case {
    const char* label;
    const ReactionRecord* r;
    std::vector<double> in;
    double value;
    std::map<int, double> entries;  // expected derivative entries
  };
  // Saturation inputs as in the worked example: forward term 48, backward
  // term C_b E B k PK / K_eq with C_b E B k PK = 8.
  const double rest = 0.25 * 0.25 * 8.0 * 2.0 * 8.0;
  const Case cases[] = {
      {"K_eq = 0: no backward term, the patch's slope 3e20",
       sh.sat.get(),
       {2.0, 0.5, 2.0, 4.0, 3.0, 2.0, 0.5, 0.25, 8.0, 0.0},
       48.0,
       {{7, 0.0}, {8, 0.0}, {9, -rest * 3e20}}},
      {"K_eq = 1e-10: 1 / K_eq from the patch, continuous with the power",
       sh.sat.get(),
       {2.0, 0.5, 2.0, 4.0, 3.0, 2.0, 0.5, 0.25, 8.0, 1e-10},
       48.0 - rest * 1e10,
       {}},
      {"a reactant pressure 0, order 1",
       sh.twoByTwo.get(),
       {2.0, 0.5, 2.0, 4.0, 3.0, 0.0, 0.5},
       0.0,
       {{0, 0.0}, {5, 3.0 * 2.0 * 0.25 * 8.0 * 0.5}, {6, 0.0}}},
      {"a reactant pressure 0, order 2", sh.condense.get(), {2.0, 0.5, 4.0, 3.0, 0.0}, 0.0, {{4, 0.0}}},
      {"a negative pressure of order 2 enters as -P^2, slope 2|P|",
       sh.condense.get(),
       {2.0, 0.5, 4.0, 3.0, -2.0},
       -(3.0 * 2.0 * 0.5 * 4.0 * 4.0),
       {{4, 3.0 * 2.0 * 0.5 * 4.0 * 4.0}}},
      {"a negative H2 pressure of order 3",
       sh.sat.get(),
       {2.0, 0.5, 2.0, 4.0, 3.0, -2.0, 0.5, 0.25, 8.0, 4.0},
       -48.0 - 2.0,
       {{5, 3.0 * 2.0 * 0.25 * 8.0 * 12.0 * 0.5}}},
      {"site term 0, power 1", sh.isomer.get(), {2.0, 0.0, 4.0, 3.0, 0.5, 0.25, 8.0, 4.0}, 0.0,
       // H k PK = (3 * 0.5 - 0.25 * 8 / 4) * 2 * 4
       {{1, (1.5 - 0.5) * 2.0 * 4.0}}},
      {"site term 0, power 2", sh.twoByTwo.get(), {2.0, 0.0, 2.0, 4.0, 3.0, 2.0, 0.5}, 0.0, {{1, 0.0}}},
      {"a negative site term to power 2 enters as -S^2",
       sh.twoByTwo.get(),
       {2.0, -0.5, 2.0, 4.0, 3.0, 2.0, 0.5},
       -(3.0 * 2.0 * 0.25 * 8.0 * 1.0),
       {{1, 3.0 * 1.0 * 2.0 * 8.0 * 1.0}}},
      // The derivative by a constant of 0 is the product of the others.
      {"an adsorption constant of 0",
       sh.twoByTwo.get(),
       {2.0, 0.5, 0.0, 4.0, 3.0, 2.0, 0.5},
       0.0,
       {{0, 0.0}, {2, 3.0 * 1.0 * 2.0 * 0.25 * 4.0}, {3, 0.0}, {4, 0.0}}},
      {"an adsorption constant of 0 in a reversible law",
       sh.isomer.get(),
       {2.0, 0.5, 0.0, 3.0, 0.5, 0.25, 8.0, 4.0},
       0.0,
       {{2, (1.5 - 0.5) * 2.0 * 0.5}, {7, 0.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const LawResult res = evaluate(*c.r, c.in);
    EXPECT_NEAR(res.value, c.value, 1e-14 * std::max(1.0, std::fabs(c.value)));
    EXPECT_EQ(res.fromJacobian, res.value);
    for (const auto& e : c.entries) EXPECT_DOUBLE_EQ(res.d[static_cast<std::size_t>(e.first)], e.second) << e.first;
    for (double v : res.d) EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(res.d[0] * c.in[0], res.value, 1e-14 * std::max(1.0, std::fabs(c.value)));
  }
  // A site power of 3 at S = 0 has a zero slope as well.
  auto hds = record({1, 1}, {1}, 0, 3.0);
  EXPECT_EQ(evaluate(*hds, {2.0, 0.0, 2.0, 4.0, 3.0, 2.0, 0.5}).d[1], 0.0);
}

// ---- The groups on small networks --------------------------------------------

const int kPointKinds[] = {0, 3, 4, 8};  // inlet, zone start, interior, last

// The values of point pt of the host's vector in a fresh one-point scratch
// vector (everything else NaN); rates and net generations stay NaN.
std::vector<double> scratch_of(const KZEORXR& b, const std::vector<double>& x, int pt) {
  const IndexMap& g = b.indexMap;
  const IndexMap& l = b.localIndexMap;
  std::vector<double> v(static_cast<std::size_t>(l.nvar), std::numeric_limits<double>::quiet_NaN());
  auto copy = [&](int from, int to) {
    if (from > 0 && to >= 0) v[static_cast<std::size_t>(to)] = x[static_cast<std::size_t>(from)];
  };
  auto copy_all = [&](const std::vector<int>& from, const std::vector<int>& to) {
    for (std::size_t k = 0; k < from.size(); ++k) copy(from[k], to[k]);
  };
  for (auto table : {&IndexMap::var_kfwd, &IndexMap::var_keq, &IndexMap::var_MF, &IndexMap::var_P,
                     &IndexMap::var_param})
    for (int k = 0; k < (g.*table).extent(); ++k) copy((g.*table).row(pt)[k], (l.*table).row(0)[k]);
  for (auto single : {&IndexMap::var_Z, &IndexMap::var_MOLES, &IndexMap::var_Temp, &IndexMap::var_Pres})
    copy((g.*single)[static_cast<std::size_t>(pt)], (l.*single)[0]);
  for (auto global : {&IndexMap::var_REACTOR_INLET_ID, &IndexMap::var_REACTOR_INLET_OD, &IndexMap::var_REACTOR_LENGTH,
                      &IndexMap::var_REACTOR_SectionArea, &IndexMap::var_VOID_FRACTION,
                      &IndexMap::var_PARTICLE_DENSITY, &IndexMap::var_CPCorr_a, &IndexMap::var_CPCorr_b})
    copy(g.*global, l.*global);
  copy_all(g.var_CAT_MOL, l.var_CAT_MOL);
  copy_all(g.var_activity, l.var_activity);
  return v;
}

class RateGroups : public FreshDirTest, public ::testing::WithParamInterface<bool> {};

// Explicit values solve the rate and net-generation equations, give the
// same values on the one-point map, and the Jacobians match differences.
TEST_P(RateGroups, ExplicitValuesAndJacobians) {
  write_file("KZRXRCfg.dat", rxtest::small_config(GetParam()));
  ReactorSheet s;
  ASSERT_TRUE(s.declare()) << s.errors();
  KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s.x();
  rxtest::random_state(b, x, 23);

  for (int pt : kPointKinds) {
    SCOPED_TRACE(pt);
    std::vector<double> v = x;
    b.init_rate(v.data(), pt, m);
    b.init_ngen(v.data(), pt, m);
    for (auto walk : {&KZEORXR::walk_rate<RecordSink>, &KZEORXR::walk_ngen<RecordSink>}) {
      RecordSink rec;
      (b.*walk)(rec, v.data(), pt, m);
      EXPECT_FALSE(rec.residuals.empty());
      for (const auto& r : rec.residuals) EXPECT_EQ(r.value, 0.0) << s.eqn_name(r.eqn);
    }
    // A rate is not trivially small: the check above means something.
    EXPECT_GT(std::fabs(v[static_cast<std::size_t>(m.var_rate.row(pt)[0])]), 1e-12);
    // Each rate reads the catalyst amount of its reaction's own site type.
    RecordSink rec;
    b.walk_rate(rec, x.data(), pt, m);
    std::vector<std::string> catalyst(static_cast<std::size_t>(b.activeReactionCount));
    for (const auto& e : rec.entries)
      if (s.var_name(e.var).find("CAT_MOL_") != std::string::npos)
        catalyst[static_cast<std::size_t>(e.eqn - m.eqn_rate[pt])] = s.var_name(e.var);
    for (int k = 0; k < b.activeReactionCount; ++k) {
      const std::string site = to_upper("CAT_MOL_" + b.paramNames[b.activeReactions[k]->siteType]);
      EXPECT_NE(catalyst[static_cast<std::size_t>(k)].find(site), std::string::npos) << b.reaction_name(k);
    }

    // The march's scratch vector gives the same values.
    std::vector<double> local = scratch_of(b, x, pt);
    const IndexMap& l = b.localIndexMap;
    b.init_rate(local.data(), 0, l);
    b.init_ngen(local.data(), 0, l);
    auto same = [&](const PointTable IndexMap::*table, int k) {
      EXPECT_EQ(local[static_cast<std::size_t>((l.*table).row(0)[k])],
                v[static_cast<std::size_t>((m.*table).row(pt)[k])]);
    };
    for (int k = 0; k < b.activeReactionCount; ++k) same(&IndexMap::var_rate, k);
    for (int i = 0; i < b.speciesCount; ++i)
      if (b.speciesActive[static_cast<std::size_t>(i)]) same(&IndexMap::var_ngen, i);

    // And so do the march's own forms, through the positions it resolves
    // for its scratch vector (a right-hand side sizes them and forms the
    // activity products of x's activities): bit for bit, with the
    // reactions in their groups of one shape of the law (all of them the
    // table's common shapes here) and all in the group that takes its
    // counts from each record.
    const std::size_t n = static_cast<std::size_t>(b.speciesCount) + 2;
    std::vector<double> y(n, 1e-4), ydot(n);
    y[n - 2] = 650.0;
    y[n - 1] = 1e6;
    b.ode_rhs(0.5, y.data(), ydot.data(), x.data());
    MarchWork& w = b.marchWork;
    ASSERT_EQ(w.rateGroupEnd.size(), 5u);
    EXPECT_EQ(w.rateGroupEnd[3], b.activeReactionCount);
    for (const char* grouping : {"in groups", "each its own shape"}) {
      SCOPED_TRACE(grouping);
      if (std::string(grouping) != "in groups") std::fill(w.rateGroupEnd.begin(), w.rateGroupEnd.end() - 1, 0);
      std::vector<double> resolved = scratch_of(b, x, pt);
      b.march_rates(resolved.data());
      b.march_net_generations(resolved.data());
      auto bits = [](double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
      };
      for (const auto& table : {l.var_rate, l.var_ngen})
        for (int k = 0; k < table.extent(); ++k) {
          const int at = table.row(0)[k];
          if (at < 0) continue;
          EXPECT_EQ(bits(resolved[static_cast<std::size_t>(at)]), bits(local[static_cast<std::size_t>(at)])) << at;
        }
    }
    w = MarchWork{};

    for (const char* group : {"rate", "ngen"}) {
      SCOPED_TRACE(group);
      const bool rate = std::string(group) == "rate";
      const rxtest::WalkCheck check = rxtest::check_walk(
          s, x,
          [&](auto& sink, const double* at) {
            if (rate)
              b.walk_rate(sink, at, pt, m);
            else
              b.walk_ngen(sink, at, pt, m);
          },
          pt == 4);
      EXPECT_EQ(check.entries, rate ? b.count_rate(pt, m) : b.count_ngen(pt, m));
      for (const std::string& p : check.problems) ADD_FAILURE() << p;
    }
  }
}

// A reaction whose own activity is 0, and a void fraction of 1: rates of 0
// and the entries that stay (no factor is divided out).
TEST_P(RateGroups, ZeroActivityAndFullVoidFraction) {
  write_file("KZRXRCfg.dat", rxtest::small_config(GetParam()));
  ReactorSheet s;
  ASSERT_TRUE(s.declare()) << s.errors();
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s.x();
  rxtest::random_state(b, x, 5);
  const int pt = 4;
  const ReactionRecord& r = *b.activeReactions[0];
  const int own = m.var_activity[static_cast<std::size_t>(r.activityRefs[2])];
  const int eq = m.eqn_rate[pt];
  x[static_cast<std::size_t>(own)] = 0.0;

  RecordSink rec;
  b.walk_rate(rec, x.data(), pt, m);
  std::vector<double> v = x;
  b.init_rate(v.data(), pt, m);
  EXPECT_EQ(v[static_cast<std::size_t>(m.var_rate.row(pt)[0])], 0.0);
  int nonzero = 0;
  for (const auto& e : rec.entries) {
    if (e.eqn != eq) continue;
    ASSERT_TRUE(std::isfinite(e.value));
    if (e.value == 0.0) continue;
    ++nonzero;
    EXPECT_TRUE(e.var == own || e.var == m.var_rate.row(pt)[0]) << s.var_name(e.var);
  }
  EXPECT_EQ(nonzero, 2);

  rxtest::random_state(b, x, 5);
  x[static_cast<std::size_t>(m.var_VOID_FRACTION)] = 1.0;
  b.init_rate(x.data(), pt, m);
  for (int k = 0; k < b.activeReactionCount; ++k) EXPECT_EQ(x[static_cast<std::size_t>(m.var_rate.row(pt)[k])], 0.0);
}

INSTANTIATE_TEST_SUITE_P(BothModes, RateGroups, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "fragments" : "lumping"; });

// ---- The energy balance over the settings that shape it ---------------------------

struct EnergyCase {
  bool fragments;
  int reactorType;
  int energyMode;
  int tempDeparture;
};

std::string energy_case_name(const EnergyCase& c) {
  return std::string(c.fragments ? "fragments" : "lumping") + "_type" + std::to_string(c.reactorType) + "_energy" +
         std::to_string(c.energyMode) + "_departure" + std::to_string(c.tempDeparture);
}

std::vector<EnergyCase> energy_cases() {
  std::vector<EnergyCase> all;
  for (bool f : {false, true})
    for (int t : {0, 1})
      for (int e : {0, 1})
        for (int d : {0, 1}) all.push_back({f, t, e, d});
  return all;
}

void PrintTo(const EnergyCase& c, std::ostream* os) { *os << energy_case_name(c); }

class EnergyBalance : public FreshDirTest, public ::testing::WithParamInterface<EnergyCase> {};

TEST_P(EnergyBalance, CountsAndJacobianAtEveryPointKind) {
  const EnergyCase c = GetParam();
  write_file("KZRXRCfg.dat", rxtest::small_config(c.fragments, "ReactorType " + std::to_string(c.reactorType) +
                                                                   "\nEnergyMode " + std::to_string(c.energyMode) +
                                                                   "\nTempDepartureFunctionMode " +
                                                                   std::to_string(c.tempDeparture) +
                                                                   "\nSpline_Prof 0.5 0.3 0.2\n"));
  ReactorSheet s;
  ASSERT_TRUE(s.declare()) << s.errors();
  const KZEORXR& b = *s.block;
  ASSERT_EQ(b.reactorType, c.reactorType);
  ASSERT_EQ(b.energyMode, c.energyMode);
  ASSERT_EQ(b.tempDepartureFunctionMode, c.tempDeparture);
  ASSERT_EQ(b.zoneFractions, (std::vector<double>{0.5, 0.3, 0.2}));
  const IndexMap& m = b.indexMap;

  // The three groups' entries against the closed counts.
  const NetworkSizes sizes = b.network_sizes();
  long long rate = 0, ngen = 0, energy = 0;
  for (int pt = 0; pt < m.points(); ++pt) {
    rate += b.count_rate(pt, m);
    ngen += b.count_ngen(pt, m);
    energy += b.count_energy_balance(pt, m);
  }
  EXPECT_EQ(rate, nnz_rate(sizes));
  EXPECT_EQ(ngen, nnz_ngen(sizes));
  EXPECT_EQ(energy, nnz_energy_balance(sizes));

  std::vector<double> x = s.x();
  rxtest::random_state(b, x, 31);
  for (int pt : kPointKinds) {
    SCOPED_TRACE(pt);
    const rxtest::WalkCheck check = rxtest::check_walk(
        s, x, [&](auto& sink, const double* at) { b.walk_energy_balance(sink, at, pt, m); },
        pt == 4 && c.tempDeparture == 0);
    EXPECT_EQ(check.entries, b.count_energy_balance(pt, m));
    EXPECT_EQ(check.residuals, pt == m.points() - 1 ? 2 : 1);
    for (const std::string& p : check.problems) ADD_FAILURE() << p;
  }

  // The interior balance states F (a + b C) dT/dxi = -Q W: a temperature
  // profile of the zone linear in its coordinate, of the slope that
  // balances the point's heat of reaction, makes the residual 0.
  if (c.energyMode == 1 && c.tempDeparture == 0) {
    const int pt = 4, zone = 1, N = m.pointsPerZone;
    auto at = [&](int pos) -> double& { return x[static_cast<std::size_t>(pos)]; };
    double Q = 0.0, C = 0.0;
    for (int q = 0; q < b.activeReactionCount; ++q)
      Q += at(m.var_rate.row(pt)[q]) * b.reactionThermo.reactionTerms[static_cast<std::size_t>(q)].enthalpyOverR *
           kGasConstantKcal;
    for (int i = 0; i < b.speciesCount; ++i)
      if (b.speciesActive[static_cast<std::size_t>(i)])
        C += at(m.var_MF.row(pt)[i]) * b.reactionThermo.speciesCp[static_cast<std::size_t>(i)];
    const double ID = at(m.var_REACTOR_INLET_ID), OD = at(m.var_REACTOR_INLET_OD);
    const double volume = (c.reactorType == 1 ? ID + (OD - ID) * at(m.var_Z[pt]) : at(m.var_REACTOR_LENGTH)) *
                          at(m.var_REACTOR_SectionArea) * b.zoneFractions[zone];
    const double heatCapacityFlow = at(m.var_MOLES[pt]) * (at(m.var_CPCorr_a) + at(m.var_CPCorr_b) * C);
    const double slope = -Q * volume / heatCapacityFlow;
    for (int k = 0; k < N; ++k)
      at(m.var_Temp[zone * N + k]) = 650.0 + slope * b.collocationOps.nodes[static_cast<std::size_t>(k)];
    RecordSink rec;
    b.walk_energy_balance(rec, x.data(), pt, m);
    ASSERT_EQ(rec.residuals.size(), 1u);
    EXPECT_NEAR(rec.residuals[0].value, 0.0, 1e-10 * std::fabs(Q * volume));
    EXPECT_GT(std::fabs(Q * volume), 1e-6);
  }

  // At the reference temperature the values at the point's temperature are
  // the reference values: the residual does not depend on the mode.
  if (c.energyMode == 1 && c.tempDeparture != 0) {
    const int pt = 4;
    x[static_cast<std::size_t>(m.var_Temp[pt])] = b.refTemp;
    double residual[2] = {0.0, 0.0};
    for (int mode : {0, 1}) {
      s.block->tempDepartureFunctionMode = mode;
      RecordSink rec;
      b.walk_energy_balance(rec, x.data(), pt, m);
      residual[mode] = rec.residuals.at(0).value;
    }
    EXPECT_NEAR(residual[1], residual[0], 1e-12 * std::fabs(residual[0]));
    EXPECT_GT(std::fabs(residual[0]), 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, EnergyBalance, ::testing::ValuesIn(energy_cases()),
                         [](const auto& info) { return energy_case_name(info.param); });

// ---- One reaction in a small and in the default network -----------------------

class RateCrossCheck : public FreshDirTest {};

// The same reaction at the same values of its inputs has the same rate and
// the same Jacobian row, whatever its place among the active reactions.
TEST_F(RateCrossCheck, OneReactionInASmallAndInTheDefaultNetwork) {
  write_file("KZRXRCfg.dat", rxtest::small_config(false));
  ReactorSheet small;
  ASSERT_TRUE(small.declare()) << small.errors();
  std::remove("KZRXRCfg.dat");
  ReactorSheet full;
  ASSERT_TRUE(full.declare()) << full.errors();
  const KZEORXR& bs = *small.block;
  const KZEORXR& bf = *full.block;
  const int pt = 4;

  // A reversible reaction with two reactants, active in both networks.
  std::vector<int> fullOrdinal(static_cast<std::size_t>(bf.reactionCount), -1);
  for (int k = 0; k < bf.activeReactionCount; ++k) fullOrdinal[bf.activeReactions[k]->reactionIndex] = k;
  int ks = -1;
  for (int k = 0; k < bs.activeReactionCount && ks < 0; ++k) {
    const ReactionRecord& r = *bs.activeReactions[k];
    if (r.reversible == 1 && r.reactantCount == 2 && fullOrdinal[r.reactionIndex] >= 0) ks = k;
  }
  ASSERT_GE(ks, 0);
  const int kf = fullOrdinal[bs.activeReactions[ks]->reactionIndex];
  ASSERT_NE(kf, ks);

  std::vector<double> xs = small.x(), xf = full.x();
  rxtest::random_state(bs, xs, 41);
  rxtest::random_state(bf, xf, 43);
  struct Entry {
    std::string var;
    int pos;
    double value;
  };
  auto row_of = [](const ReactorSheet& s, const KZEORXR& b, const std::vector<double>& x, int k) {
    RecordSink rec;
    b.walk_rate(rec, x.data(), pt, b.indexMap);
    std::vector<Entry> row;
    for (const auto& e : rec.entries)
      if (e.eqn == b.indexMap.eqn_rate[pt] + k) row.push_back({s.var_name(e.var), e.var, e.value});
    return row;
  };
  // The small network's values of the reaction's inputs, by name.
  std::map<std::string, int> fullPosition;
  for (int p = bf.vstart(); p < bf.vstart() + bf.indexMap.nvar; ++p) fullPosition[full.var_name(p)] = p;
  const std::vector<Entry> rowSmall = row_of(small, bs, xs, ks);
  for (const Entry& e : rowSmall) {
    const auto found = fullPosition.find(e.var);
    ASSERT_NE(found, fullPosition.end()) << e.var;
    xf[static_cast<std::size_t>(found->second)] = xs[static_cast<std::size_t>(e.pos)];
  }

  const std::vector<Entry> rowFull = row_of(full, bf, xf, kf);
  ASSERT_EQ(rowFull.size(), rowSmall.size());
  for (std::size_t n = 0; n < rowSmall.size(); ++n) {
    EXPECT_EQ(rowFull[n].var, rowSmall[n].var);
    EXPECT_EQ(rowFull[n].value, rowSmall[n].value) << rowSmall[n].var;
  }
  bs.init_rate(xs.data(), pt, bs.indexMap);
  bf.init_rate(xf.data(), pt, bf.indexMap);
  const int rateSmall = bs.indexMap.var_rate.row(pt)[ks], rateFull = bf.indexMap.var_rate.row(pt)[kf];
  EXPECT_EQ(small.var_name(rateSmall), full.var_name(rateFull));
  EXPECT_EQ(xf[static_cast<std::size_t>(rateFull)], xs[static_cast<std::size_t>(rateSmall)]);
  EXPECT_NE(xs[static_cast<std::size_t>(rateSmall)], 0.0);
}

}  // namespace
