// The parameter block's five ports against the reactor block's ports of the
// same names.  The reactor block does not declare its ports yet, so its
// side is a table of what its ports carry: per port the quantities in
// order, each with the reactor's variable name, unit word, start value and
// lower bound, the names taken from a constructed reactor block's lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "reactor/kzeorxr.h"
#include "shell/strings.h"
#include "support/fresh_dir.h"
#include "par_sheet.h"

namespace {

struct Quantity {
  std::string name;  // the reactor's variable
  std::string unit;
  double value;
  double lower;
};

struct ReactorPort {
  std::string name;
  std::vector<Quantity> entries;
};

// The reactor block's five parameter ports, all inlet ports.
std::vector<ReactorPort> reactor_parameter_ports(const KZEORXR& r) {
  std::vector<ReactorPort> ports(5);
  ReactorPort& geometry = ports[0];
  geometry.name = "RXRGEOMETRY";
  geometry.entries = {
      {"REACTOR_INLET_ID", "METER", 0, -1e20},  {"REACTOR_INLET_OD", "METER", 1, -1e20},
      {"REACTOR_LENGTH", "METER", 1, -1e20},    {"PARTICLE_DENSITY", "KG/CUM", 1, -1e20},
      {"PARTICLE_DIAMETER", "METER", 1, -1e20}, {"VOID_FRACTION", "*", 1, -1e20},
      {"TURB_COEF", "*", 1, -1e20},             {"LAM_COEF", "*", 1, -1e20},
  };
  for (int s = 0; s < r.siteCount; ++s) geometry.entries.push_back({"CAT_MOL_" + r.siteNames[s], "*", 3.32e-05, -1e20});

  ports[1].name = "RFACT";
  for (int f = 1; f <= r.familyCount; ++f) ports[1].entries.push_back({r.activityNames[f], "*", 1, 0});

  ports[2].name = "RXNACT";
  for (int a = 0; a < r.activityCount; ++a) ports[2].entries.push_back({r.activityNames[a], "*", 1, 0});

  ports[3].name = "RXNRTK";
  for (int f = 0; f < r.familyCount; ++f) {
    ports[3].entries.push_back({"lgA_" + r.familyNames[f], "*", 0, -1e20});
    ports[3].entries.push_back({"E0_" + r.familyNames[f], "*", 30, 0});
    ports[3].entries.push_back({"alpha_" + r.familyNames[f], "*", 0.25, -1e20});
  }

  ports[4].name = "RXNMISC";
  for (int n = 0; n < r.ndgvCount; ++n) ports[4].entries.push_back({r.ndgvNames[n], "*", 0, -1e20});
  for (int f = 0; f < r.familyCount; ++f) ports[4].entries.push_back({"deltaSCoeff_" + r.familyNames[f], "*", 1, -1e20});
  return ports;
}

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
  std::unique_ptr<KZEORXR> reactor(new KZEORXR("R1", 19, 4, 1, 40, 800, 18));
  const std::vector<ReactorPort> expected = reactor_parameter_ports(*reactor);
  ASSERT_EQ(expected[0].entries.size(), 12u);
  ASSERT_EQ(expected[1].entries.size(), 21u);
  ASSERT_EQ(expected[2].entries.size(), 6549u);
  ASSERT_EQ(expected[3].entries.size(), 63u);
  ASSERT_EQ(expected[4].entries.size(), 76u);

  partest::Sheet s;
  KZEORXRPar* par = s.add("KZEORXRPAR", "P1");
  ASSERT_NE(par, nullptr);
  ASSERT_TRUE(s.sheet.layout(301));
  ASSERT_TRUE(s.sheet.declare()) << s.errors();
  const auto& st = s.st();

  std::vector<Difference> found;
  ASSERT_EQ(par->ports().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const zel_port& port = *par->ports()[i];
    const ReactorPort& want = expected[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(port.name(), want.name);
    EXPECT_EQ(port.direction(), 1);  // inlet, as the reactor's
    ASSERT_EQ(static_cast<std::size_t>(port.var_count()), want.entries.size());
    for (std::size_t k = 0; k < want.entries.size(); ++k) {
      const auto p = static_cast<std::size_t>(port.var_at(static_cast<int>(k)));
      const kolv::Variable& v = st.vars[p];
      const Quantity& q = want.entries[k];
      const std::string name = v.name.substr(3);  // after "P1."
      if (name != to_upper(q.name)) found.push_back({want.name.c_str(), k, "name", name, to_upper(q.name)});
      if (vexuom_word(v.unit) != q.unit) found.push_back({want.name.c_str(), k, "unit", vexuom_word(v.unit), q.unit});
      if (st.values[p] != q.value)
        found.push_back({want.name.c_str(), k, "value", std::to_string(st.values[p]), std::to_string(q.value)});
      if (v.lower != q.lower)
        found.push_back({want.name.c_str(), k, "lower", std::to_string(v.lower), std::to_string(q.lower)});
      if (!v.fixed || v.upper != 1e20) found.push_back({want.name.c_str(), k, "fixed/upper", "", ""});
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
