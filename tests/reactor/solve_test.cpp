// Solving the reactor block's equations with the host's Newton method from
// the march's values: the bed that does nothing, mild chemistry on small
// networks of both modes (convergence, its order, the mass balance and the
// distance from the march), stronger chemistry and the richer example on
// small networks (few steps, quadratic at the end, a start at the solution
// that stays there), strong chemistry from a start too warm (damped steps),
// and the shipped examples on the default network (their step counts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kolv/case.h"
#include "kolv/newton.h"
#include "march_support.h"

namespace {

using rxtest::ReactorSheet;

// Mass flow (kg/s) of the port species at the inlet or the outlet.
double mass_flow(const KZEORXR& b, const std::vector<double>& x, bool inlet) {
  const IndexMap& m = b.indexMap;
  const std::vector<int>& fraction = inlet ? m.var_INLET : m.var_OutLET;
  double sum = 0.0;
  for (int i = 0; i < b.molecularCount; ++i)
    if (!b.speciesExcluded[i]) sum += x[fraction[i]] * b.speciesProps[i][b.columns.MW];
  return sum * x[inlet ? m.var_INLET_Moles : m.var_OutLET_Moles];
}

// The reactor of a small network in a fresh folder, marched on the mild
// case (or on the bed that does nothing).
struct Marched {
  ReactorSheet s;
  std::vector<double> march;  // the values the march left
  // adjust(block, values) changes the case before the march.
  Marched(bool idle, double lgA, const std::function<void(const KZEORXR&, std::vector<double>&)>& adjust = {}) {
    const KZEORXR& b = *s.block;
    EXPECT_TRUE(s.declare()) << s.errors();
    marchtest::set_mild(b, s.x(), lgA);
    if (idle) {
      s.x()[b.indexMap.var_VOID_FRACTION] = 1.0;
      marchtest::set_even_feed(b, s.x());
    }
    if (adjust) adjust(b, s.x());
    EXPECT_TRUE(s.sheet.initial_values()) << s.errors();
    march = s.x();
  }
};

// A case file's flowsheet, built as kolv builds it, in the case's folder.
struct CaseSheet {
  ZELFactoryLib registry;
  kolv::Flowsheet sheet{registry};
  explicit CaseSheet(const std::string& path) {
    registry.AddFactory(new TestFactory);
    kolv::Case c;
    EXPECT_TRUE(c.read(path)) << path;
    kolv::ScopedFolder inside(c.folder());
    std::string errors;
    const bool built = c.build(sheet);
    for (const auto& e : c.errors()) errors += e + "\n";
    EXPECT_TRUE(built) << errors;
  }
};

std::string example(const std::string& name) {
  return std::string(KZ_SOURCE_DIR) + "/examples/" + name + "/" + name + ".case";
}

// The end of a solve: after the last damped step every full step squares
// the relative step, within a constant: each at most 1e3 times the square
// of the one before it, or already below the step tolerance.
void expect_quadratic_end(const kolv::NewtonResult& r) {
  const double tolerance = kolv::NewtonOptions{}.stepTolerance;
  ASSERT_GE(r.log.size(), 2u);
  std::size_t first = 0;  // the first iteration of the last full steps
  for (std::size_t k = 0; k + 1 < r.log.size(); ++k)
    if (r.log[k].damping < 1.0) first = k + 1;
  ASSERT_LT(first + 1, r.log.size()) << "the last step was damped";
  for (std::size_t k = first; k + 1 < r.log.size(); ++k) {
    const double now = r.log[k].step, next = r.log[k + 1].step;
    EXPECT_TRUE(next <= tolerance || next <= 1e3 * now * now) << "iteration " << k << ": " << now << " -> " << next;
  }
}

class SolveModes : public FreshDirTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SolveModes, ABedThatDoesNothingIsSolvedByTheMarch) {
  write_file("KZRXRCfg.dat", rxtest::small_config(GetParam()));
  Marched m(true, -3);
  const kolv::NewtonResult r = kolv::solve_newton(m.s.sheet);
  ASSERT_EQ(r.outcome, kolv::NewtonResult::Outcome::Converged) << r.reason;
  EXPECT_EQ(r.iterations, 0);
}

// From the march's values, disturbed by a tenth of a percent, Newton's
// method converges, quadratically at its end, to a solution close to the
// march (the two differ by the collocation's discretisation).
TEST_P(SolveModes, MildChemistryConvergesQuadraticallyNearTheMarch) {
  write_file("KZRXRCfg.dat", rxtest::small_config(GetParam()));
  Marched m(false, -3);
  const KZEORXR& b = *m.s.block;
  std::vector<double>& x = m.s.x();
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> jiggle(-1e-3, 1e-3);
  for (int p = b.vstart(); p < b.vstart() + b.indexMap.nvar; ++p)
    if (!m.s.st().vars[p].fixed) x[p] *= 1.0 + jiggle(rng);

  const kolv::NewtonResult r = kolv::solve_newton(m.s.sheet);
  ASSERT_EQ(r.outcome, kolv::NewtonResult::Outcome::Converged) << r.reason;
  ASSERT_GE(r.log.size(), 3u);
  // Every step that starts well inside the region of convergence and ends
  // above the convergence tolerance squares the residual, within a
  // constant.  (Below it, the fragment mode's outlet mean weights of
  // fragments with next to no flow are nearly undetermined and wander.)
  int quadratic = 0;
  for (std::size_t k = 0; k + 1 < r.log.size(); ++k) {
    const double now = r.log[k].scaledResidual, next = r.log[k + 1].scaledResidual;
    if (now > 1e-2 || next < 1e-10) continue;
    EXPECT_LE(next, 1e3 * now * now) << "iteration " << k;
    ++quadratic;
  }
  EXPECT_GE(quadratic, 1);

  // Close to the march: flows, pressures and temperatures at every point,
  // the last within a twentieth of the bed's warming.
  const IndexMap& im = b.indexMap;
  for (int pt = 0; pt < im.points(); ++pt) {
    const double warming = m.march[im.var_Temp[pt]] - m.march[im.var_INLET_Temp];
    EXPECT_NEAR(x[im.var_MOLES[pt]], m.march[im.var_MOLES[pt]], 1e-3 * m.march[im.var_MOLES[pt]]);
    EXPECT_NEAR(x[im.var_Temp[pt]], m.march[im.var_Temp[pt]], 0.05 * warming + 0.01);
    EXPECT_NEAR(x[im.var_Pres[pt]], m.march[im.var_Pres[pt]], 1e-4 * m.march[im.var_Pres[pt]]);
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, SolveModes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "fragments" : "lumping"; });

// Chemistry that takes the solve away from the march: every family at
// lgA -2 (the bed warms by some 30 K, and the full first step raises the
// scaled residual), and the richer example (seven fed C10 species, a
// sulfur compound and a two-ring aromatic among them, adsorption, fractional
// hydrogen orders, some 40 K of warming), on small networks of both modes.
// Newton converges from the march in at most six steps, quadratically at
// the end; from the solution, disturbed to rounding, it takes at most one
// step and stays there, within the step tolerance.
class SolveStrongerChemistry : public FreshDirTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(SolveStrongerChemistry, ConvergesInFewStepsAndAStartAtTheSolutionStays) {
  const bool fragments = std::get<0>(GetParam()), rich = std::get<1>(GetParam());
  write_file("KZRXRCfg.dat", rxtest::small_config(fragments));
  std::unique_ptr<Marched> marched;
  std::unique_ptr<CaseSheet> shipped;
  kolv::Flowsheet* sheet = nullptr;
  if (rich) {
    // The example, beside the small network's configuration.
    std::ifstream in(example("rich"));
    std::stringstream text;
    text << in.rdbuf();
    write_file("rich.case", text.str());
    shipped = std::make_unique<CaseSheet>(workDir + "/rich.case");
    ASSERT_TRUE(shipped->sheet.initial_values());
    sheet = &shipped->sheet;
  } else {
    marched = std::make_unique<Marched>(false, -2);
    sheet = &marched->s.sheet;
  }

  const kolv::NewtonResult r = kolv::solve_newton(*sheet);
  ASSERT_EQ(r.outcome, kolv::NewtonResult::Outcome::Converged) << r.reason;
  EXPECT_LE(r.iterations, 6);
  expect_quadratic_end(r);

  const kolv::Storage& st = sheet->storage();
  const std::vector<double> solution = st.values;
  std::vector<double>& x = sheet->storage().values;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> jiggle(-1e-12, 1e-12);
  for (std::size_t p = 1; p < x.size(); ++p)
    if (!st.vars[p].fixed) x[p] *= 1.0 + jiggle(rng);
  const kolv::NewtonResult again = kolv::solve_newton(*sheet);
  ASSERT_EQ(again.outcome, kolv::NewtonResult::Outcome::Converged) << again.reason;
  EXPECT_LE(again.iterations, 1);
  double worst = 0.0;
  std::string moved;
  for (std::size_t p = 1; p < x.size(); ++p) {
    const double change = std::fabs(x[p] - solution[p]) / std::max(std::fabs(solution[p]), 1.0);
    if (change > worst) {
      worst = change;
      moved = st.vars[p].name;
    }
  }
  EXPECT_LE(worst, kolv::NewtonOptions{}.stepTolerance) << moved;
}

INSTANTIATE_TEST_SUITE_P(BothModes, SolveStrongerChemistry, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "fragments" : "lumping") +
                                  (std::get<1>(info.param) ? "_richExample" : "_lgAMinus2");
                         });

// Strong chemistry (every family at lgA 0: the bed warms by some 70 K)
// from a start 20 K warmer than the march at every point past the inlet:
// there the rates are several times too high, and full Newton steps run
// off.  The first steps are damped, then full steps converge, quadratically
// at the end, to the solution that the solve from the march itself finds,
// within Newton's own tolerance; it lies within a couple of kelvin of the
// march.  In both modes it takes at most 8 steps and 11 residual walks:
// each damping predicted from the step before saves a trial, and a solve
// that tries every step at 1 first costs 12 walks.
class SolveFromAWarmStart : public FreshDirTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SolveFromAWarmStart, DampsTheFirstStepsAndFindsTheSolutionNearTheMarch) {
  write_file("KZRXRCfg.dat", rxtest::small_config(GetParam()));
  Marched reference(false, 0);
  const kolv::NewtonResult direct = kolv::solve_newton(reference.s.sheet);
  ASSERT_EQ(direct.outcome, kolv::NewtonResult::Outcome::Converged) << direct.reason;

  Marched warm(false, 0);
  const KZEORXR& b = *warm.s.block;
  const IndexMap& im = b.indexMap;
  std::vector<double>& x = warm.s.x();
  for (int pt = 1; pt < im.points(); ++pt) x[im.var_Temp[pt]] += 20.0;
  const kolv::NewtonResult r = kolv::solve_newton(warm.s.sheet);
  ASSERT_EQ(r.outcome, kolv::NewtonResult::Outcome::Converged) << r.reason;
  EXPECT_LE(r.iterations, 8);
  EXPECT_LE(r.residualWalks, 11);
  int damped = 0;
  for (const kolv::NewtonIteration& it : r.log) damped += it.damping > 0.0 && it.damping < 1.0;
  EXPECT_GE(damped, 3);
  EXPECT_LT(r.log.front().damping, 0.5);
  expect_quadratic_end(r);

  const kolv::Storage& st = warm.s.st();
  const double tolerance = kolv::NewtonOptions{}.stepTolerance;
  double worst = 0.0;
  std::string moved;
  for (std::size_t p = 1; p < x.size(); ++p) {
    if (st.vars[p].fixed) continue;
    const double ref = reference.s.x()[p];
    const double gap = std::fabs(x[p] - ref) / std::max(std::fabs(ref), 1.0);
    if (gap > worst) {
      worst = gap;
      moved = st.vars[p].name;
    }
  }
  EXPECT_LE(worst, tolerance) << moved;
  for (int pt = 0; pt < im.points(); ++pt)
    EXPECT_NEAR(x[im.var_Temp[pt]], warm.march[im.var_Temp[pt]], 2.0) << "point " << pt;
}

INSTANTIATE_TEST_SUITE_P(BothModes, SolveFromAWarmStart, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "fragments" : "lumping"; });

class SolveMassBalance : public FreshDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The outlet's mass flow against the inlet's, relative, at the solution.
  double mass_gap(const std::string& extra, bool onlyIsomerisation) {
    write_file("KZRXRCfg.dat", rxtest::small_config(GetParam(), extra));
    Marched m(false, -3, [&](const KZEORXR& b, std::vector<double>& x) {
      if (!onlyIsomerisation) return;
      for (int f = 0; f < b.familyCount; ++f)
        if (b.familyNames[f] != "ISOM") x[b.indexMap.var_lgA[f]] = -40;
    });
    const KZEORXR& b = *m.s.block;
    std::vector<double>& x = m.s.x();
    kolv::NewtonOptions tight;  // to rounding
    tight.residualTolerance = 1e-14;
    tight.stepTolerance = 1e-12;
    const kolv::NewtonResult r = kolv::solve_newton(m.s.sheet, tight);
    EXPECT_EQ(r.outcome, kolv::NewtonResult::Outcome::Converged) << r.reason;
    const double in = mass_flow(b, x, true);
    return std::fabs(mass_flow(b, x, false) - in) / in;
  }
};

// Only isomerisation (no change of the moles) leaves the mass balance
// closed but for the outlet's floor of 1e-12 on every species' share; with
// every family the balances in product-rule form close it to the
// collocation's discretisation error, which shrinks as the zones get more
// points.
TEST_P(SolveMassBalance, ClosesExactlyWithoutMoleChangesAndOtherwiseAsTheGridRefines) {
  EXPECT_LT(mass_gap("", true), 1e-9);
  const double coarse = mass_gap("", false);
  const double fine = mass_gap("Spline_Order 4\n", false);
  EXPECT_GT(coarse, 1e-8);
  EXPECT_LT(fine, coarse / 4) << "coarse " << coarse << ", fine " << fine;
}

INSTANTIATE_TEST_SUITE_P(BothModes, SolveMassBalance, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "fragments" : "lumping"; });

// The shipped examples on the default network, as `kolv solve` runs them,
// each within its count of Newton steps: a wasted step is a fault of the
// solve.  The bed that does nothing starts at its solution (no step), the
// mild case a step away from it (one); the runaway case ends beyond the
// turning point of its collocation equations, after damped steps.
struct ShippedCase {
  const char* folder;
  const char* file;
  int iterations;  // exactly, or at most
  bool exact;
};

void PrintTo(const ShippedCase& e, std::ostream* out) { *out << e.folder << "/" << e.file; }

class SolveExample : public FreshDirTest, public ::testing::WithParamInterface<ShippedCase> {};

TEST_P(SolveExample, ConvergesOnTheDefaultNetworkWithinItsStepCount) {
  const ShippedCase& e = GetParam();
  const std::string folder = std::string(KZ_SOURCE_DIR) + "/examples/" + e.folder;
  CaseSheet c(folder + "/" + e.file);
  {
    kolv::ScopedFolder inside(folder);
    ASSERT_TRUE(c.sheet.initial_values());
  }
  const kolv::NewtonResult r = kolv::solve_newton(c.sheet);
  ASSERT_EQ(r.outcome, kolv::NewtonResult::Outcome::Converged) << r.reason;
  if (e.exact)
    EXPECT_EQ(r.iterations, e.iterations);
  else
    EXPECT_LE(r.iterations, e.iterations);
}

INSTANTIATE_TEST_SUITE_P(Shipped, SolveExample,
                         ::testing::Values(ShippedCase{"idle", "idle.case", 0, true},
                                           ShippedCase{"mild", "mild.case", 1, true},
                                           ShippedCase{"rich", "rich.case", 2, false},
                                           ShippedCase{"rich", "runaway.case", 14, false}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
