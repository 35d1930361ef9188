// The parameter block's five ports against the reactor block's ports of the
// same names, both blocks declared in one flowsheet: per port the same
// number of entries, and entry by entry the same quantity (name, unit,
// start value, bounds, fixed), but for two differences both blocks keep.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "reactor/kzeorxr.h"
#include "support/fresh_dir.h"
#include "par_sheet.h"

namespace {

// The only two differences between the blocks' paired quantities.
struct Difference {
  const char* port;
  std::size_t entry;  // from 0
  const char* field;
  std::string parameter, reactor;
};

class ReactorPortAgreementTest : public FreshDirTest {};

}  // namespace

TEST_F(ReactorPortAgreementTest, SizesOrderAndQuantitiesMatchTheReactorPorts) {
  partest::Sheet s;
  KZEORXRPar* par = s.add("KZEORXRPAR", "P1");
  ASSERT_NE(par, nullptr);
  ZELEOBlockImpl* reactor = s.sheet.add_block("KZEORXR", "R1");
  ASSERT_NE(reactor, nullptr);
  ASSERT_TRUE(s.sheet.layout(301));
  ASSERT_TRUE(s.sheet.declare()) << s.errors();
  const auto& st = s.st();

  std::vector<Difference> found;
  const char* const names[] = {"RXRGEOMETRY", "RFACT", "RXNACT", "RXNRTK", "RXNMISC"};
  const std::size_t sizes[] = {12, 21, 6549, 63, 76};
  ASSERT_EQ(par->ports().size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const zel_port& port = *par->ports()[i];
    const zel_port* theirs = reactor->port_get(names[i]);
    SCOPED_TRACE(names[i]);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(port.name(), names[i]);
    EXPECT_EQ(port.direction(), theirs->direction());
    ASSERT_EQ(static_cast<std::size_t>(port.var_count()), sizes[i]);
    ASSERT_EQ(port.var_count(), theirs->var_count());
    for (int k = 0; k < port.var_count(); ++k) {
      const auto p = static_cast<std::size_t>(port.var_at(k));
      const auto q = static_cast<std::size_t>(theirs->var_at(k));
      const kolv::Variable& v = st.vars[p];
      const kolv::Variable& w = st.vars[q];
      const std::string name = v.name.substr(3), theirName = w.name.substr(3);  // after "P1." and "R1."
      const std::size_t at = static_cast<std::size_t>(k);
      if (name != theirName) found.push_back({names[i], at, "name", name, theirName});
      if (v.unit != w.unit) found.push_back({names[i], at, "unit", vexuom_word(v.unit), vexuom_word(w.unit)});
      if (st.values[p] != st.values[q])
        found.push_back({names[i], at, "value", std::to_string(st.values[p]), std::to_string(st.values[q])});
      if (v.lower != w.lower)
        found.push_back({names[i], at, "lower", std::to_string(v.lower), std::to_string(w.lower)});
      if (!v.fixed || !w.fixed || v.upper != w.upper) found.push_back({names[i], at, "fixed/upper", "", ""});
    }
  }

  // The outer diameter is named after the outlet here and after the inlet
  // in the reactor; the inner diameter starts at 1 here and at 0 there.
  // Nothing else differs.
  const std::vector<Difference> allowed = {
      {"RXRGEOMETRY", 0, "value", std::to_string(1.0), std::to_string(0.0)},
      {"RXRGEOMETRY", 1, "name", "REACTOR_OUTLET_OD", "REACTOR_INLET_OD"},
  };
  std::string listed;
  for (const Difference& d : found)
    listed += std::string(d.port) + "[" + std::to_string(d.entry) + "] " + d.field + ": " + d.parameter + " vs " +
              d.reactor + "\n";
  ASSERT_EQ(found.size(), allowed.size()) << listed;
  for (std::size_t i = 0; i < allowed.size(); ++i) {
    EXPECT_STREQ(found[i].port, allowed[i].port);
    EXPECT_EQ(found[i].entry, allowed[i].entry);
    EXPECT_STREQ(found[i].field, allowed[i].field);
    EXPECT_EQ(found[i].parameter, allowed[i].parameter);
    EXPECT_EQ(found[i].reactor, allowed[i].reactor);
  }
  // The parameter block's own spelling of the outer diameter's local name.
  EXPECT_EQ(st.vars[static_cast<std::size_t>(par->parIndexMap->reactorOdPos)].name, "P1.REACTOR_OUTLET_OD");
}
