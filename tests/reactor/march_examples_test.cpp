// The shipped examples, run as `kolv init` runs them: the mild case on the
// default network (the one march of the full network among the tests) and
// the bed that does nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "kolv/case.h"
#include "march_support.h"
#include "plugin/test_factory.h"

namespace {

using marchtest::flow;

// A case's flowsheet, built as kolv builds it, in the case's folder.
struct CaseSheet {
  ZELFactoryLib registry;
  kolv::Flowsheet sheet{registry};
  kolv::Case c;
  KZEORXR* reactor = nullptr;
  std::vector<std::string> progress;

  explicit CaseSheet(const std::string& path) {
    registry.AddFactory(new TestFactory);
    sheet.set_progress([this](const ZELEOBlockImpl&, const std::string& line) { progress.push_back(line); });
    EXPECT_TRUE(c.read(path)) << path;
    kolv::ScopedFolder inside(c.folder());
    EXPECT_TRUE(inside.ok()) << inside.error();
    const bool built = c.build(sheet);
    std::string errors;
    for (const auto& e : c.errors()) errors += e + "\n";
    EXPECT_TRUE(built) << errors;
    for (int b = 0; b < sheet.block_count(); ++b)
      if (auto* r = dynamic_cast<KZEORXR*>(sheet.slot(b).impl)) reactor = r;
    EXPECT_TRUE(reactor);
  }
};

class MarchExamplesTest : public FreshDirTest {
 protected:
  static std::string example(const char* name) {
    return std::string(KZ_SOURCE_DIR) + "/examples/" + name + "/" + name + ".case";
  }
};

// The mild case: the feed converts in part, the outlet stream is whole, and
// every point equation the march solves holds (of the outlet rows only
// those of the fed cores would: the network's unfed cores have no flow).
TEST_F(MarchExamplesTest, MildCaseOnTheDefaultNetwork) {
  CaseSheet s(example("mild"));
  ASSERT_TRUE(s.reactor);
  const KZEORXR& b = *s.reactor;
  const IndexMap& m = b.indexMap;
  std::vector<double>& x = s.sheet.storage().values;
  EXPECT_TRUE(b.lumping());
  ASSERT_TRUE(s.sheet.initial_values());
  // Where the settings came from, the grid, a line per point and one at
  // the end.
  ASSERT_EQ(s.progress.size(), static_cast<std::size_t>(m.points() + 3));
  EXPECT_EQ(s.progress.front(),
            "built-in settings: no KZRXRCfg.dat in the working folder, the model folder or the temporary folder");

  const int last = m.points() - 1;
  const double changed = marchtest::changed_share(b, x, 0, last);
  EXPECT_GT(changed, 0.02);
  EXPECT_LT(changed, 0.9);
  double outlet = 0.0;
  for (int i = 0; i < b.molecularCount; ++i) outlet += x[m.var_OutLET[i]];
  EXPECT_NEAR(outlet, 1.0, 1e-12);
  EXPECT_EQ(x[m.var_OutLET_Temp], x[m.var_Temp[last]]);

  // The point rows: everything before the outlet equations' positions.
  ASSERT_TRUE(s.sheet.residuals());
  const std::vector<double>& f = s.sheet.storage().residuals;
  RecordSink rec;
  for (int pt = 0; pt < m.points(); ++pt) {
    b.walk_kfwd(rec, x.data(), pt, m);
    b.walk_keq(rec, x.data(), pt, m);
    b.walk_partial_pressure(rec, x.data(), pt, m);
    b.walk_amw(rec, x.data(), pt, m);
    b.walk_flow(rec, x.data(), pt, m);
    b.walk_viscosity(rec, x.data(), pt, m);
    b.walk_adsorption(rec, x.data(), pt, m);
    b.walk_rate(rec, x.data(), pt, m);
    b.walk_ngen(rec, x.data(), pt, m);
  }
  std::vector<double> scale(f.size(), 0.0);
  for (const auto& e : rec.entries)
    scale[static_cast<std::size_t>(e.eqn)] =
        std::max(scale[static_cast<std::size_t>(e.eqn)], std::fabs(e.value * x[static_cast<std::size_t>(e.var)]));
  for (const auto& r : rec.residuals)
    ASSERT_LE(std::fabs(f[static_cast<std::size_t>(r.eqn)]), 1e-9 * scale[static_cast<std::size_t>(r.eqn)])
        << s.sheet.storage().eqns[static_cast<std::size_t>(r.eqn)].name;
}

// The bed that does nothing (fragment mode, from its "KZRXRCfg.dat"): every
// equation holds after the march.
TEST_F(MarchExamplesTest, IdleBed) {
  CaseSheet s(example("idle"));
  ASSERT_TRUE(s.reactor);
  ASSERT_TRUE(s.sheet.initial_values());
  ASSERT_TRUE(s.sheet.residuals());
  const KZEORXR& b = *s.reactor;
  EXPECT_FALSE(b.lumping());
  const std::vector<double>& x = s.sheet.storage().values;
  const std::vector<double>& f = s.sheet.storage().residuals;
  RecordSink rec;
  b.walk_block(rec, x.data(), b.indexMap);
  std::vector<double> scale(f.size(), 0.0);
  for (const auto& e : rec.entries)
    scale[static_cast<std::size_t>(e.eqn)] =
        std::max(scale[static_cast<std::size_t>(e.eqn)], std::fabs(e.value * x[static_cast<std::size_t>(e.var)]));
  for (const auto& r : rec.residuals)
    ASSERT_LE(std::fabs(f[static_cast<std::size_t>(r.eqn)]), 1e-10 * scale[static_cast<std::size_t>(r.eqn)])
        << s.sheet.storage().eqns[static_cast<std::size_t>(r.eqn)].name;
}

}  // namespace
