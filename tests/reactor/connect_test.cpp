// A parameter block feeding a reactor block through the five parameter
// ports, as a case file joins them: every entry of the reactor's ports
// takes the parameter block's value, also the family activities, which
// stand in two ports of each block.
#include <gtest/gtest.h>

#include <sstream>

#include "kolv/case.h"
#include "reactor_sheet.h"

namespace {

class ParameterConnection : public FreshDirTest {};

TEST_F(ParameterConnection, TheReactorSeesTheParameterBlocksValuesThroughEveryParameterPort) {
  write_file("KZRXRCfg.dat", rxtest::small_config(false));
  ZELFactoryLib registry;
  registry.AddFactory(new TestFactory);
  kolv::Flowsheet sheet(registry);
  kolv::Case c;
  std::istringstream text("block P KZEORXRPAR\nblock R KZEORXR\nconnect P R\n");
  ASSERT_TRUE(c.parse(text, "t.case") && c.build(sheet)) << c.errors().front();

  // Distinct values on every variable of the parameter block.
  kolv::BlockSlot& par = sheet.slot(0);
  kolv::BlockSlot& rxr = sheet.slot(1);
  std::vector<double>& x = sheet.storage().values;
  for (int p = par.vstart; p < par.vstart + par.nvar; ++p) x[p] = 1000.0 + p;
  sheet.transfer();

  int entries = 0;
  for (const char* name : {"RXRGEOMETRY", "RFACT", "RXNACT", "RXNRTK", "RXNMISC"}) {
    const std::vector<int>& from = par.impl->port_get(name)->positions();
    const std::vector<int>& to = rxr.impl->port_get(name)->positions();
    ASSERT_EQ(from.size(), to.size()) << name;
    for (std::size_t k = 0; k < to.size(); ++k, ++entries)
      ASSERT_EQ(x[to[k]], x[from[k]]) << name << " entry " << k << ": " << sheet.storage().vars[to[k]].name;
  }
  EXPECT_EQ(entries, 12 + 21 + 6549 + 63 + 76);
  // What the reactor reads, through its own map.
  const KZEORXR& r = *dynamic_cast<KZEORXR*>(rxr.impl);
  EXPECT_EQ(x[r.indexMap.var_REACTOR_INLET_OD], 1000.0 + par.vstart + 1);  // "REACTOR_OutLET_OD"
}

}  // namespace
