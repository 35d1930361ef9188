// Test support for the march's control flow: a reactor block of a small
// network whose right-hand side a test supplies, in a sheet that keeps the
// block's lines, built in the fresh folder from a configuration text.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kolv/flowsheet.h"
#include "reactor_sheet.h"

namespace rxtest {

// A reactor block whose right-hand side the test supplies (the block's own
// when it supplies none), and which notes the right-hand sides the march
// had taken when each integrator call began (as its first one is made).
class ScriptedReactor : public KZEORXR {
 public:
  ScriptedReactor(const char* name) : KZEORXR(name, 19, 4, 1, 40, 800, 18) {}
  std::function<void(double, const double*, double*)> rhs;
  std::vector<long long> workAtCall;
  // Whether the march holds the script's states against what the bed
  // conserves, as for a bed whose reactions conserve what the script does.
  bool judged = false;
  void ode_rhs(double t, double* y, double* ydot, void* data) override {
    while (static_cast<int>(workAtCall.size()) < marchCounters.integratorCalls)
      workAtCall.push_back(marchCounters.rhsCalls);
    if (!rhs) return KZEORXR::ode_rhs(t, y, ydot, data);
    // A script is no bed: what the block's reactions conserve is no
    // measure of its states, unless the test says it is.
    marchWork.ledger.judges = judged;
    ++marchCounters.rhsCalls;
    rhs(t, y, ydot);
  }
};

struct ScriptedSheet {
  ZELFactoryLib registry;
  kolv::Flowsheet sheet{registry};
  ScriptedReactor* block = nullptr;
  std::vector<std::string> progress;  // the block's lines on the host's channel
  ScriptedSheet() {
    registry.AddFactory(new FactoryOf<ScriptedReactor>("SCRIPTED"));
    block = dynamic_cast<ScriptedReactor*>(sheet.add_block("KZEORXR", "B1"));
    sheet.set_progress([this](const ZELEOBlockImpl&, const std::string& line) { progress.push_back(line); });
  }
  bool said(const std::string& text) const {
    for (const auto& line : progress)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  bool declare() { return sheet.layout() && sheet.declare(); }
  std::vector<double>& x() { return sheet.storage().values; }
};

class ScriptedMarchTest : public FreshDirTest {
 protected:
  std::unique_ptr<ScriptedSheet> sheet(bool fragments, const std::string& extra = "") {
    write_file("KZRXRCfg.dat", small_config(fragments, extra));
    auto s = std::make_unique<ScriptedSheet>();
    EXPECT_TRUE(s->declare());
    // The first hook said where the settings came from; the tests count
    // the march's lines.
    EXPECT_TRUE(s->said("settings from ./KZRXRCfg.dat"));
    s->progress.clear();
    return s;
  }
};

// A feed with molecules of both kinds of the fragment mode (in the
// lumping mode the inlet lumps take over).
inline void feed(const KZEORXR& b, std::vector<double>& x) {
  const IndexMap& m = b.indexMap;
  for (int i = 0; i < b.molecularCount; ++i) x[m.var_INLET[i]] = 0.0;
  for (const char* name : {"H2", "A6_1_C6", "N1_C8", "A6_1_C8", "ET1_C9"})
    for (int i = 0; i < b.molecularCount; ++i)
      if (b.speciesNames[i] == name) x[m.var_INLET[i]] = 0.2;
  x[m.var_INLET_Moles] = 1.0;
}

}  // namespace rxtest
