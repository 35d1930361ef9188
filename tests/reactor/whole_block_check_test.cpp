// The host's derivative check over the whole reactor block of a small
// network, in both modes: every Jacobian entry of every group against a
// central difference of all residuals, and every variable outside a row's
// pattern leaving the row unchanged.
#include <gtest/gtest.h>

#include "kolv/check.h"
#include "reactor_sheet.h"

namespace {

class WholeBlockCheck : public FreshDirTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WholeBlockCheck, EveryEntryMatchesCentralDifferences) {
  write_file("KZRXRCfg.dat", rxtest::small_config(GetParam(), "ReactorType 1\n"));
  rxtest::ReactorSheet s;
  ASSERT_TRUE(s.declare() && s.sheet.pattern()) << s.errors();
  rxtest::random_state(*s.block, s.x(), 5);
  // A pressure profile of a few bar along the bed, so that the pressure
  // drop's terms are not lost in its gradient.
  const IndexMap& m = s.block->indexMap;
  for (int pt = 0; pt < m.points(); ++pt) s.x()[m.var_Pres[pt]] = 1e7 - 1e4 * pt;

  kolv::CheckOptions options;
  options.othersProbed = 300;
  const kolv::CheckResult r = kolv::check_derivatives(s.sheet, options);
  ASSERT_TRUE(r.evaluated) << s.errors();
  EXPECT_EQ(r.variables, m.nvar);
  for (std::size_t k = 0; k < r.ranked.size() && k < 10 && r.ranked[k].failed; ++k) {
    const kolv::CheckEntry& e = r.ranked[k];
    ADD_FAILURE() << s.eqn_name(e.equation) << " / " << s.var_name(e.variable) << ": analytic " << e.analytic
                  << ", difference " << e.numeric << (e.inPattern ? "" : " (outside the pattern)");
  }
  EXPECT_TRUE(r.passed()) << r.off << " off, " << r.unpatterned << " outside the pattern";
}

INSTANTIATE_TEST_SUITE_P(BothModes, WholeBlockCheck, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "fragments" : "lumping"; });

}  // namespace
