// Test support: one of the examples' cases as a bed of its own, built as
// kolv builds a case (in the test's folder, beside settings of the test's)
// and marched, keeping the block's lines.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kolv/case.h"
#include "plugin/test_factory.h"
#include "reactor/march/conservation.h"
#include "reactor_sheet.h"

namespace rxtest {

// examples/<example> with every PAR.lgA_ line (patterns included) raised by
// `decades`, its inlet flow `flow` kmol/s (0: the example's) and the lines
// `extra` added, beside a KZRXRCfg.dat of `settings`.
struct ExampleBed {
  ZELFactoryLib registry;
  kolv::Flowsheet sheet{registry};
  KZEORXR* block = nullptr;
  bool marched = false;
  std::vector<std::string> progress;

  ExampleBed(const std::string& folder, const std::string& example, const std::string& settings, double decades,
             double flow = 0.0, const std::string& extra = "") {
    std::ofstream(folder + "/KZRXRCfg.dat") << settings;
    std::ifstream in(std::string(KZ_SOURCE_DIR) + "/examples/" + example);
    std::stringstream text;
    const std::regex lgA(R"(^(PAR\.lgA_\S+)\s+(\S+))");
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (std::regex_search(line, m, lgA)) line = m[1].str() + " " + std::to_string(std::stod(m[2].str()) + decades);
      if (flow > 0.0 && line.rfind("RXR.INLET_Moles ", 0) == 0) {
        std::ostringstream value;
        value << flow;
        line = "RXR.INLET_Moles " + value.str();
      }
      text << line << "\n";
    }
    const std::string path = folder + "/bed.case";
    std::ofstream(path) << text.str() << extra;
    registry.AddFactory(new TestFactory);
    sheet.set_progress([this](const ZELEOBlockImpl&, const std::string& line) { progress.push_back(line); });
    kolv::Case c;
    EXPECT_TRUE(c.read(path));
    kolv::ScopedFolder inside(c.folder());
    EXPECT_TRUE(c.build(sheet));
    for (int b = 0; b < sheet.block_count(); ++b)
      if (auto* r = dynamic_cast<KZEORXR*>(sheet.slot(b).impl)) block = r;
    if (block) marched = sheet.initial_values();
  }
  const std::vector<double>& x() { return sheet.storage().values; }
  double T(int pt) { return x()[block->indexMap.var_Temp[pt]]; }
  // Hydrogen's flow at a point.
  double hydrogen(int pt) {
    const IndexMap& m = block->indexMap;
    return x()[m.var_MF.row(pt)[0]] * x()[m.var_MOLES[pt]];
  }
  // The flows of the mass and of each element (the march's conserved
  // quantities) at a point.
  std::vector<double> quantities(int pt) {
    std::vector<double> state(static_cast<std::size_t>(block->speciesCount) + 2);
    block->point_state(x().data(), pt, state.data());
    std::vector<double> q(conservation::kQuantities);
    conservation::quantity_flows(*block, state.data(), q.data());
    return q;
  }
  bool said(const std::string& text) const {
    for (const std::string& line : progress)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace rxtest
