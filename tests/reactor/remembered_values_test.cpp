// The values the groups keep between calls (the rate law's shared powers
// and input table, the blending numbers, the adsorption constants) and the
// march's counters of the integrator's work.  What is kept must give every
// value bit for bit as forming it afresh does, whatever was evaluated in
// between; the counters must sum over the integrator's fresh starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/positions.h"
#include "march_support.h"
#include "ode/lsoda_state.h"
#include "reactor/groups/rate_law.h"
#include "reactor_sheet.h"

namespace {

using rxtest::ReactorSheet;

class RememberedValuesTest : public FreshDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  std::unique_ptr<ReactorSheet> sheet() {
    write_file("KZRXRCfg.dat", rxtest::small_config(GetParam()));
    auto s = std::make_unique<ReactorSheet>();
    EXPECT_TRUE(s->declare()) << s->errors();
    return s;
  }
};

// Every residual and every Jacobian value of the block at x, through the
// residual walk and the Jacobian walk (each its own path through the
// kept values); equal when every bit is (a not-a-number included).
struct BlockValues {
  std::vector<double> f, bj;
  static bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
  }
  bool operator==(const BlockValues& o) const { return same_bits(f, o.f) && same_bits(bj, o.bj); }
};
BlockValues block_values(const ReactorSheet& s, const std::vector<double>& x) {
  const KZEORXR& b = *s.block;
  BlockValues v;
  v.f.assign(s.st().residuals.size(), 0.0);
  v.bj.assign(static_cast<std::size_t>(b.indexMap.nnz) + 2, 0.0);
  ResidualSink res{v.f.data()};
  b.walk_block(res, x.data(), b.indexMap);
  JacobianSink jac{v.bj.data(), 1};
  b.walk_block(jac, x.data(), b.indexMap);
  return v;
}

// The table's positions are those of the reaction's record at every point,
// and the law from the shared powers gives the value and the derivatives
// of the law forming its own powers, bit for bit: value alone, then with
// slopes, then value alone again from the same bases, over every point
// twice.
TEST_P(RememberedValuesTest, RateLawFromSharedPowersIsTheLawFormingItsOwn) {
  auto s = sheet();
  const KZEORXR& b = *s->block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s->x();
  rxtest::random_state(b, x, 7);
  ratelaw::PowerMemo& memo = b.remembered.ratePowers;
  ASSERT_EQ(b.remembered.rateInputs.reactions.size(), static_cast<std::size_t>(b.activeReactionCount));
  int mismatches = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int pt = 0; pt < m.points(); ++pt) {
      const auto rows = ratelaw::RateInputTable::rows_at(m, pt);
      for (int k = 0; k < b.activeReactionCount; ++k) {
        const ReactionRecord& r = *b.activeReactions[static_cast<std::size_t>(k)];
        const ratelaw::RateLawShape shape = ratelaw::rate_law_shape(r);
        const int L = shape.length();
        int pos[ratelaw::kMaxRateLawInputs], expectedPos[ratelaw::kMaxRateLawInputs];
        b.remembered.rateInputs.positions(k, rows, pos);
        ratelaw::pat_rate_driving_force(r, pt, k, m, expectedPos);
        double in[ratelaw::kMaxRateLawInputs];
        for (int n = 0; n < L; ++n) {
          EXPECT_EQ(pos[n], expectedPos[n]) << b.reaction_name(k) << " input " << n << " at point " << pt;
          in[n] = x[static_cast<std::size_t>(expectedPos[n])];
        }
        const double value = ratelaw::rate_driving_force(shape, in);
        double d[ratelaw::kMaxRateLawInputs], dShared[ratelaw::kMaxRateLawInputs];
        const double fromJacobian = ratelaw::jac_rate_driving_force(shape, in, d);

        ratelaw::RateLawPowers p;
        b.remembered.rateInputs.powers(k, in, false, memo, p);
        const double shared = ratelaw::rate_driving_force(shape, in, p);
        b.remembered.rateInputs.powers(k, in, true, memo, p);
        const double sharedFromJacobian = ratelaw::jac_rate_driving_force(shape, in, p, dShared);
        b.remembered.rateInputs.powers(k, in, false, memo, p);
        const double sharedAgain = ratelaw::rate_driving_force(shape, in, p);

        bool same = shared == value && sharedFromJacobian == fromJacobian && sharedAgain == value;
        for (int n = 0; n < L; ++n) same = same && dShared[n] == d[n];
        if (!same && ++mismatches <= 5)
          ADD_FAILURE() << b.reaction_name(k) << " at point " << pt << ": " << shared << " against " << value;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The block's residuals and Jacobian at a state that differs from the one
// before in one kind of input only (so that a kept value that ignores that
// input would be taken stale) are the bits a fresh block gives there; and
// back at the first state, the first state's bits.
TEST_P(RememberedValuesTest, KeptValuesNeverGoStale) {
  auto s = sheet();
  KZEORXR& b = *s->block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s->x();
  rxtest::random_state(b, x, 11);
  // One temperature at every point, so that what a point keeps is offered
  // to the next point, as it is to the march's next right-hand side.
  for (int pt = 0; pt < m.points(); ++pt) x[static_cast<std::size_t>(m.var_Temp[pt])] = 650.0;
  const BlockValues reference = block_values(*s, x);

  auto scale_rows = [&](const PointTable& t, double factor) {
    return [&t, factor, &m](KZEORXR&, std::vector<double>& at) {
      for (int pt = 0; pt < m.points(); ++pt)
        for (int c = 0; c < t.extent(); ++c)
          if (t.row(pt)[c] > 0) at[static_cast<std::size_t>(t.row(pt)[c])] *= factor;
    };
  };
  // Every species' viscosity correlation raised by e^20 (most give values
  // near the blending's floor otherwise), and put back.
  std::vector<double> keptA;
  for (int i : b.activeSpecies) keptA.push_back(b.speciesProps[static_cast<std::size_t>(i)][b.columns.VisA]);
  auto set_correlations = [&](KZEORXR& block, double by) {
    std::size_t k = 0;
    for (int i : block.activeSpecies) block.speciesProps[static_cast<std::size_t>(i)][block.columns.VisA] = keptA[k++] + by;
  };

  struct Case {
    std::string label;
    std::function<void(KZEORXR&, std::vector<double>&)> change;
    bool restore = false;  // the change is to the block: put it back
    bool mustTell = true;  // the change shows in the residuals
  };
  std::vector<Case> cases = {
      {"temperatures",
       [&](KZEORXR&, std::vector<double>& at) {
         for (int pt = 0; pt < m.points(); ++pt) at[static_cast<std::size_t>(m.var_Temp[pt])] += 3.0;
       }},
      // A key that rounds the temperature (to a float, say) takes these for
      // the temperatures before.
      {"temperatures one double up",
       [&](KZEORXR&, std::vector<double>& at) {
         for (int pt = 0; pt < m.points(); ++pt) {
           double& T = at[static_cast<std::size_t>(m.var_Temp[pt])];
           T = std::nextafter(T, HUGE_VAL);
         }
       }},
      {"partial pressures", scale_rows(m.var_P, 1.25)},
      {"equilibrium constants", scale_rows(m.var_keq, 2.0)},
      {"site terms and adsorption constants", scale_rows(m.var_param, 0.75)},
      {"the viscosity correlations", [&](KZEORXR& block, std::vector<double>&) { set_correlations(block, 20.0); },
       true},
  };
  // Each NDGV value on its own (a heat, a log factor or an order; some
  // belong to sites the small network leaves empty).
  for (std::size_t n = 0; n < m.var_NDGV.size(); ++n)
    if (m.var_NDGV[n] > 0)
      cases.push_back({"NDGV " + b.ndgvNames[n],
                       [&m, n](KZEORXR&, std::vector<double>& at) { at[static_cast<std::size_t>(m.var_NDGV[n])] += 0.125; },
                       false, false});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<double> other = x;
    c.change(b, other);
    const BlockValues changed = block_values(*s, other);
    if (c.mustTell) {
      EXPECT_NE(changed.f, reference.f);
    }
    ReactorSheet fresh;
    ASSERT_TRUE(fresh.declare()) << fresh.errors();
    std::vector<double> unused = x;
    c.change(*fresh.block, unused);
    EXPECT_TRUE(block_values(fresh, other) == changed);
    if (c.restore) set_correlations(b, 0.0);
    EXPECT_TRUE(block_values(*s, x) == reference);
  }
}

// The march gives the same bits on a block whose kept values are fresh and
// on one that evaluated another state first, and again on the same block.
TEST_P(RememberedValuesTest, MarchIsTheSameWithKeptValuesFromElsewhere) {
  auto fresh = sheet();
  std::vector<double> x = fresh->x();
  marchtest::set_mild(*fresh->block, x, -3.0);
  testing::internal::CaptureStdout();
  ASSERT_EQ(fresh->block->march(x.data()), 0);
  const std::vector<double> reference = x;

  auto used = std::make_unique<ReactorSheet>();
  ASSERT_TRUE(used->declare()) << used->errors();
  std::vector<double> y = used->x();
  rxtest::random_state(*used->block, y, 5);
  block_values(*used, y);
  y = used->x();
  marchtest::set_mild(*used->block, y, -3.0);
  const std::vector<double> start = y;
  ASSERT_EQ(used->block->march(y.data()), 0);
  EXPECT_TRUE(y == reference);
  y = start;
  ASSERT_EQ(used->block->march(y.data()), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(y == reference);
}

// The right-hand side at inputs a few doubles away from those the block
// keeps the temperature's values for (the temperature, each NDGV value,
// each species property those values read) is a fresh block's there, bit
// for bit, derivatives and scratch point alike; and back at the first
// inputs, the first bits.  Each input moves by one double, or by the
// fewest (doubling) that show in the derivatives or the scratch point (a
// sum or a logarithm may absorb the last bit): a block that took a kept
// value for the moved input would show the first bits there.  Before each
// move the block evaluates the first inputs at two temperatures, as a
// difference Jacobian's columns do, so that both are kept.
TEST_P(RememberedValuesTest, RightHandSideTakesNoKeptValueForOtherInputs) {
  auto s = sheet();
  KZEORXR& b = *s->block;
  const IndexMap& m = b.indexMap;
  std::vector<double> x = s->x();
  marchtest::set_mild(b, x, -3.0);
  testing::internal::CaptureStdout();
  ASSERT_EQ(b.march(x.data()), 0);
  testing::internal::GetCapturedStdout();
  // Heats and constants of adsorption of either sign and away from 0, so
  // that every constant depends on the temperature and a move shows.
  for (int k = 0; k < catpos::kNdgvHydrogenOrderBase; ++k)
    x[static_cast<std::size_t>(m.var_NDGV[static_cast<std::size_t>(k)])] = (k % 2 == 0 ? 1.0 : -1.0) * (0.3 + 0.01 * k);

  const int pt = 1;
  const std::size_t n = static_cast<std::size_t>(b.speciesCount) + 2;
  std::vector<double> y(n, 0.0);
  for (int i : b.activeSpecies) y[static_cast<std::size_t>(i)] = marchtest::flow(b, x, pt, i);
  y[n - 2] = x[static_cast<std::size_t>(m.var_Temp[pt])];
  y[n - 1] = x[static_cast<std::size_t>(m.var_Pres[pt])];
  std::vector<double> columnT = y;
  columnT[n - 2] = y[n - 2] * (1.0 + 1e-7);

  struct Rhs {
    std::vector<double> ydot, scratch;
    bool operator==(const Rhs& o) const {
      return BlockValues::same_bits(ydot, o.ydot) && BlockValues::same_bits(scratch, o.scratch);
    }
  };
  auto rhs = [&](KZEORXR& block, std::vector<double> at, std::vector<double> state) {
    Rhs r;
    r.ydot.assign(n, 0.0);
    block.ode_rhs(0.3, state.data(), r.ydot.data(), at.data());
    r.scratch = block.marchWork.scratch;
    return r;
  };

  // A species that counts on the metal site with aromatic and naphthenic
  // rings; and the species of the largest flow, given a correlation of
  // four terms (most species' correlations have terms of 0), every other
  // species' raised by e^20 (most give values near the blending's floor
  // otherwise, where the viscosity hardly depends on them).
  const SpeciesColumns& col = b.columns;
  int ringed = -1, viscous = b.activeSpecies[0];
  for (int j : b.siteSpecies[0]) {
    const double* row = b.speciesProps[static_cast<std::size_t>(j)].get();
    if (ringed < 0 && row[col.AromRingNum] > 0 && row[col.NaphRingNum] > 0) ringed = j;
  }
  for (int i : b.activeSpecies)
    if (y[static_cast<std::size_t>(i)] > y[static_cast<std::size_t>(viscous)]) viscous = i;
  ASSERT_GE(ringed, 0);
  auto correlate = [&](KZEORXR& block) {
    for (int i : block.activeSpecies) block.speciesProps[static_cast<std::size_t>(i)][col.VisA] += 20.0;
    double* row = block.speciesProps[static_cast<std::size_t>(viscous)].get();
    row[col.VisA] = -2.0;
    row[col.VisB] = 900.0;
    row[col.VisC] = 0.3;
    row[col.VisD] = -40.0;
  };
  correlate(b);
  const Rhs first = rhs(b, x, y);

  struct Case {
    std::string label;
    int species = -1, column = -1;  // a property of the species moved, or
    int ndgv = -1;                  // an NDGV value, or else the temperature
    bool mustShow = true;           // an input of the temperature's values
  };
  std::vector<Case> cases = {{"the temperature"}};
  for (std::size_t k = 0; k < m.var_NDGV.size(); ++k)
    cases.push_back({"NDGV " + b.ndgvNames[k], -1, -1, static_cast<int>(k), false});
  for (const auto& c : {std::make_pair("VisA", col.VisA), std::make_pair("VisB", col.VisB),
                        std::make_pair("VisC", col.VisC), std::make_pair("VisD", col.VisD)})
    cases.push_back({std::string(c.first) + " of " + b.speciesNames[viscous], viscous, c.second});
  for (const auto& c : {std::make_pair("AromRingNum", col.AromRingNum), std::make_pair("NaphRingNum", col.NaphRingNum)})
    cases.push_back({std::string(c.first) + " of " + b.speciesNames[ringed], ringed, c.second});

  // v moved by `doubles` doubles away from 0.
  auto away = [](double v, std::uint64_t doubles) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits += doubles;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto property = [&c](KZEORXR& block) -> double& {
      return block.speciesProps[static_cast<std::size_t>(c.species)][c.column];
    };
    const double kept = c.species >= 0 ? property(b) : 0.0;
    // The inputs moved by `doubles`, in x and the state, or in the block.
    std::vector<double> at, state;
    auto move = [&](KZEORXR& block, std::uint64_t doubles) {
      at = x;
      state = y;
      if (c.ndgv >= 0) {
        double& v = at[static_cast<std::size_t>(m.var_NDGV[static_cast<std::size_t>(c.ndgv)])];
        v = away(v, doubles);
      } else if (c.species >= 0) {
        property(block) = away(kept, doubles);
      } else {
        state[n - 2] = away(y[n - 2], doubles);
      }
    };

    rhs(b, x, columnT);
    rhs(b, x, y);
    std::uint64_t doubles = 1;
    Rhs moved;
    for (;; doubles *= 2) {
      move(b, doubles);
      moved = rhs(b, at, state);
      if (!(moved == first) || doubles == (1u << 20)) break;
    }
    if (c.species >= 0) property(b) = kept;

    ReactorSheet fresh;
    ASSERT_TRUE(fresh.declare()) << fresh.errors();
    correlate(*fresh.block);
    move(*fresh.block, doubles);
    EXPECT_TRUE(rhs(*fresh.block, at, state) == moved) << "moved by " << doubles << " doubles";
    if (c.mustShow) {
      EXPECT_FALSE(moved == first);
    }
    EXPECT_TRUE(rhs(b, x, y) == first);
  }
}

// A reactor block that keeps every derivative of every right-hand side it
// forms, in call order.
class RecordingReactor : public KZEORXR {
 public:
  explicit RecordingReactor(const char* name) : KZEORXR(name, 19, 4, 1, 40, 800, 18) {}
  std::vector<double> slopes;
  void ode_rhs(double t, double* y, double* ydot, void* data) override {
    KZEORXR::ode_rhs(t, y, ydot, data);
    slopes.insert(slopes.end(), ydot, ydot + speciesCount + 2);
  }
};

struct RecordingSheet {
  ZELFactoryLib registry;
  kolv::Flowsheet sheet{registry};
  RecordingReactor* block = nullptr;
  RecordingSheet() {
    registry.AddFactory(new rxtest::FactoryOf<RecordingReactor>("RECORDING"));
    block = dynamic_cast<RecordingReactor*>(sheet.add_block("KZEORXR", "B1"));
  }
  std::vector<double>& x() { return sheet.storage().values; }
};

// A march, a change to one kind of input of the temperature-only tables,
// and a second march on the same block: the second march forms every
// right-hand side (the one that judges the inlet included) and leaves
// every value as a fresh block's march from the changed inputs does, bit
// for bit.  The right-hand side checks those inputs once a march; a check
// kept from the march before would take the first march's tables.  The
// bed keeps its temperature, so that every right-hand side of both
// marches is at the one temperature the tables keep values for.
TEST_P(RememberedValuesTest, SecondMarchAfterATemperatureOnlyInputChangedIsAFreshBlocks) {
  write_file("KZRXRCfg.dat", rxtest::small_config(GetParam(), "EnergyMode 0\n"));
  struct Case {
    std::string label;
    std::function<void(KZEORXR&, std::vector<double>&)> change;
  };
  // The heat of adsorption of the first gas that counts on a site.
  auto gas_heat = [](const KZEORXR& b) {
    for (int site = 0; site < b.siteCount; ++site)
      for (int j : b.siteSpecies[static_cast<std::size_t>(site)])
        if (j < 3) return catpos::ndgv_gas_heat(site, j);
    return -1;
  };
  const std::vector<Case> cases = {
      {"an NDGV heat of adsorption",
       [&](KZEORXR& b, std::vector<double>& x) {
         const int n = gas_heat(b);
         ASSERT_GE(n, 0);
         x[static_cast<std::size_t>(b.indexMap.var_NDGV[static_cast<std::size_t>(n)])] += 2.0;
       }},
      // Raised by e^20: most give values near the blending's floor
      // otherwise, where the viscosity hardly depends on them.
      {"the viscosity correlations",
       [](KZEORXR& b, std::vector<double>&) {
         for (int i : b.activeSpecies) b.speciesProps[static_cast<std::size_t>(i)][b.columns.VisA] += 20.0;
       }},
  };
  auto declared = [](RecordingSheet& s) {
    ASSERT_TRUE(s.block != nullptr && s.sheet.layout() && s.sheet.declare());
    marchtest::set_mild(*s.block, s.x(), -3.0);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingSheet used;
    declared(used);
    ASSERT_FALSE(HasFatalFailure());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(used.sheet.initial_values());
    const std::vector<double> first = used.x();
    const std::vector<double> firstSlopes = used.block->slopes;
    c.change(*used.block, used.x());
    used.block->slopes.clear();
    ASSERT_TRUE(used.sheet.initial_values());

    RecordingSheet fresh;
    declared(fresh);
    ASSERT_FALSE(HasFatalFailure());
    c.change(*fresh.block, fresh.x());
    ASSERT_TRUE(fresh.sheet.initial_values());
    testing::internal::GetCapturedStdout();

    EXPECT_FALSE(BlockValues::same_bits(used.block->slopes, firstSlopes));
    EXPECT_TRUE(BlockValues::same_bits(used.block->slopes, fresh.block->slopes));
    EXPECT_TRUE(BlockValues::same_bits(used.x(), fresh.x()));
    EXPECT_FALSE(BlockValues::same_bits(used.x(), first));
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, RememberedValuesTest, ::testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "fragments" : "lumping"; });

// A block whose right-hand side is a stiff linear decay towards 1, so that
// the integrator forms iteration matrices.
class DecayingReactor : public KZEORXR {
 public:
  explicit DecayingReactor(const char* name) : KZEORXR(name, 19, 4, 1, 40, 800, 18) {}
  void ode_rhs(double, double* y, double* ydot, void*) override {
    ++marchCounters.rhsCalls;
    const int n = speciesCount + 2;
    for (int i = 0; i < n; ++i) ydot[i] = -(1.0 + 1e4 * (i % 3)) * (y[i] - 1.0);
  }
};

class IntegratorCountersTest : public FreshDirTest {};

// Two fresh starts and a continuation: the march's counters hold the sum of
// what each call did, though the integrator restarts its own at a fresh
// start.
TEST_F(IntegratorCountersTest, CountersSumOverFreshStarts) {
  write_file("KZRXRCfg.dat", rxtest::small_config(false));
  ZELFactoryLib registry;
  registry.AddFactory(new rxtest::FactoryOf<DecayingReactor>("DECAYING"));
  kolv::Flowsheet sheet{registry};
  auto* b = dynamic_cast<DecayingReactor*>(sheet.add_block("KZEORXR", "B1"));
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(sheet.layout() && sheet.declare());
  const int n = b->speciesCount + 2;
  std::vector<double> y(static_cast<std::size_t>(n), 0.0), out(y.size());
  const kz::LsodaState& s = kz::lsodaState;
  b->marchCounters = MarchCounters{};
  struct Work {
    long long steps, jacobians, factorizations;
  };
  auto integrator = [&] { return Work{s.nst, s.jacobianCount, s.factorizationCount}; };

  int istate = 1;
  EXPECT_EQ(b->integrate_interval(n, 0.0, 0.3, y.data(), out.data(), nullptr, &istate, false), 0.3);
  ASSERT_EQ(istate, 2);
  const Work first = integrator();
  EXPECT_GT(first.steps, 0);
  EXPECT_GT(first.jacobians, 0);
  EXPECT_GT(first.factorizations, 0);

  istate = 1;
  EXPECT_EQ(b->integrate_interval(n, 0.3, 0.6, y.data(), out.data(), nullptr, &istate, false), 0.6);
  ASSERT_EQ(istate, 2);
  const Work second = integrator();
  EXPECT_GT(second.steps, 0);

  EXPECT_EQ(b->integrate_interval(n, 0.6, 0.9, y.data(), out.data(), nullptr, &istate, false), 0.9);
  ASSERT_EQ(istate, 2);
  const Work third = integrator();  // the second call's, continued
  EXPECT_GT(third.steps, second.steps);

  const MarchCounters& c = b->marchCounters;
  EXPECT_EQ(c.integratorCalls, 3);
  EXPECT_EQ(c.steps, first.steps + third.steps);
  EXPECT_EQ(c.jacobians, first.jacobians + third.jacobians);
  EXPECT_EQ(c.factorizations, first.factorizations + third.factorizations);
}

}  // namespace
