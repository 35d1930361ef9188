// The whole block's pattern against its closed count, over the settings
// the count depends on: every configuration registers exactly the nonzeros
// user_dim reported, no pair twice, an entry in every row, and in every row
// the variable the equation determines.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "reactor_sheet.h"

namespace {

using rxtest::ReactorSheet;

struct PatternCase {
  std::string label;
  std::string config;  // "KZRXRCfg.dat"; "-" for none
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.label; }

std::vector<PatternCase> pattern_cases() {
  std::vector<PatternCase> cases;
  for (bool fragments : {false, true})
    for (int reactorType : {0, 1})
      for (int energyMode : {0, 1})
        for (int departure : {0, 1}) {
          const std::string extra = "ReactorType " + std::to_string(reactorType) + "\nEnergyMode " +
                                    std::to_string(energyMode) + "\nTempDepartureFunctionMode " +
                                    std::to_string(departure) + "\n";
          cases.push_back({std::string(fragments ? "fragments" : "lumping") + "_type" + std::to_string(reactorType) +
                               "_energy" + std::to_string(energyMode) + "_departure" + std::to_string(departure),
                           rxtest::small_config(fragments, extra)});
        }
  for (bool fragments : {false, true}) {
    const std::string mode = fragments ? "fragments" : "lumping";
    cases.push_back(
        {mode + "_one_zone_of_two_points", rxtest::small_config(fragments, "Spline_No 1\nSpline_Order 1\n")});
    cases.push_back({mode + "_two_zones_of_two_points",
                     rxtest::small_config(fragments, "Spline_No 2\nSpline_Order 1\nSpline_Prof 0.6 0.4\n")});
  }
  cases.push_back({"default_lumping", "-"});
  cases.push_back({"default_fragments", "ARMMode 1\n"});
  return cases;
}

class WholePattern : public FreshDirTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(WholePattern, RegistersTheCountedNonzerosOncePerPairWithTheDeterminedVariable) {
  const PatternCase& c = GetParam();
  if (c.config != "-") write_file("KZRXRCfg.dat", c.config);
  ReactorSheet s;
  ASSERT_NE(s.block, nullptr);
  // The stand-in checks that every position of the block's range gets one
  // complete pair, that every pair names the block's own equations and
  // variables, and that the last nonzero is where the count puts it.
  ASSERT_TRUE(s.declare(7, 5, 3) && s.sheet.pattern()) << s.errors();

  const KZEORXR& b = *s.block;
  const kolv::Storage& st = s.st();
  std::set<std::pair<int, int>> pairs;
  std::vector<std::set<int>> rows(st.eqns.size());
  for (int p = b.nzstart(); p < b.nzstart() + b.indexMap.nnz; ++p) {
    const int e = st.nzEquation[p], v = st.nzVariable[p];
    EXPECT_TRUE(pairs.insert({e, v}).second) << "twice: " << s.eqn_name(e) << " / " << s.var_name(v);
    rows[e].insert(v);
  }
  // Each equation's row holds the variable it determines: the pairing of
  // the declarations (by name) is the pairing of the pattern.
  std::map<std::string, int> byName;
  for (int p = b.vstart(); p < b.vstart() + b.indexMap.nvar; ++p) byName[st.vars[p].name] = p;
  const std::string prefix = std::string(b.name()) + ".";
  for (int e = b.estart(); e < b.estart() + b.indexMap.neqn; ++e) {
    ASSERT_FALSE(rows[e].empty()) << s.eqn_name(e) << " has no entry";
    std::string local = s.eqn_name(e).substr(prefix.size() + 4);  // after "EQN_"
    if (local.rfind("UDDV_", 0) == 0) local = local.substr(5);
    if (local.rfind("RATE__", 0) == 0 || local.rfind("NGEN__", 0) == 0) local.erase(4, 1);
    const auto v = byName.find(prefix + local);
    ASSERT_NE(v, byName.end()) << s.eqn_name(e);
    EXPECT_TRUE(rows[e].count(v->second)) << s.eqn_name(e) << " does not hold " << v->first;
  }
}

INSTANTIATE_TEST_SUITE_P(Configurations, WholePattern, ::testing::ValuesIn(pattern_cases()),
                         [](const auto& info) { return info.param.label; });

}  // namespace
