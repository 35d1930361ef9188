// Test support for the reactor block: a block built through the host
// stand-in in a fresh folder from a configuration text, a random state of
// its variables away from the kinks of the smooth helpers, and the
// derivative harness that checks one walk of an equation group entry by
// entry against central differences of its own residuals.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kolv/flowsheet.h"
#include "plugin/test_factory.h"
#include "reactor/kzeorxr.h"
#include "support/fresh_dir.h"

namespace rxtest {

// A factory of the host stand-in that makes every block it is asked for a
// Block (a reactor block of a test's own, constructed from the block's
// name), under the factory name given.
template <class Block>
class FactoryOf : public ZELBlkFactory {
 public:
  explicit FactoryOf(const char* name) : name_(name) {}
  void destroy_factory() override { delete this; }
  ZELEOBlock* create_block(const char* name, const block_request*) override { return new Block(name); }
  const char* factory_name() override { return name_; }
  const char* error_text() override { return ""; }
  void* null_answer() override { return nullptr; }

 private:
  const char* name_;
};

// Configuration texts of small networks: every species heavier than a few
// carbon atoms excluded, so that a block keeps a few dozen species and
// several families and builds in milliseconds.
std::string small_config(bool fragments, const std::string& extra = "");

// A reactor block (and, optionally, other blocks) in a flowsheet of the
// host stand-in.  Construct it inside a FreshDirTest, after writing the
// configuration file.
struct ReactorSheet {
  ZELFactoryLib registry;
  kolv::Flowsheet sheet{registry};
  KZEORXR* block = nullptr;

  explicit ReactorSheet(const std::string& type = "KZEORXR", const std::string& name = "B1");
  // Lays out and declares from the given first positions; false (with the
  // stand-in's errors in the test log) when the stand-in found a fault.
  bool declare(int firstVariable = 1, int firstEquation = 1, int firstNonzero = 1);
  std::string errors() const;

  std::vector<double>& x() { return sheet.storage().values; }
  const kolv::Storage& st() const { return sheet.storage(); }
  const std::string& var_name(int pos) const { return st().vars[static_cast<std::size_t>(pos)].name; }
  const std::string& eqn_name(int pos) const { return st().eqns[static_cast<std::size_t>(pos)].name; }
};

// Fills the block's variables with a reproducible random state of
// plausible magnitudes, every value well away from 0 and from the kinks at
// 1e-12, 1e-10 and 2e-5: fractions and partial pressures of a few tenths,
// temperatures of 600 to 700 K, pressures of some MPa, parameters around
// their declared values.
void random_state(const KZEORXR& block, std::vector<double>& x, unsigned seed);

// What the harness found for one walk.
struct WalkCheck {
  long long entries = 0;              // entries the walk stated
  long long residuals = 0;            // residuals it stated
  std::vector<std::string> problems;  // by full names, worst first
};

// Checks a walk at the state x.  walk(sink, x) runs the walk with the sink
// given (a RecordSink or a ResidualSink).  Every entry's value (duplicate
// pairs summed) must match the central difference of the walk's residuals
// by its variable, every variable outside a row's pattern must leave the
// row unchanged, and every entry's row must be one of the walk's residual
// rows.  probeAll: probe every variable of the block for completeness, not
// only the ones in the pattern and a sample.
template <class Walk>
WalkCheck check_walk(const ReactorSheet& s, std::vector<double> x, Walk&& walk, bool probeAll = false);

// ---- implementation ---------------------------------------------------------

struct WalkRecord {
  std::map<std::pair<int, int>, double> entries;  // (eqn, var) -> summed value
  std::map<int, double> residuals;
  long long entryCount = 0;
};

// residuals(at, rows) writes the walk's residuals at the state `at` into
// rows, in the order of record.residuals.
WalkCheck compare_with_differences(
    const ReactorSheet& s, const WalkRecord& record, std::vector<double>& x,
    const std::function<void(const std::vector<double>&, std::vector<double>&)>& residuals, bool probeAll);

template <class Walk>
WalkCheck check_walk(const ReactorSheet& s, std::vector<double> x, Walk&& walk, bool probeAll) {
  RecordSink rec;
  walk(rec, x.data());
  WalkRecord record;
  for (const auto& e : rec.entries) record.entries[{e.eqn, e.var}] += e.value;
  for (const auto& r : rec.residuals) record.residuals[r.eqn] = r.value;
  record.entryCount = static_cast<long long>(rec.entries.size());
  std::vector<double> f(s.st().residuals.size(), 0.0);
  auto residuals = [&](const std::vector<double>& at, std::vector<double>& rows) {
    ResidualSink sink{f.data()};
    walk(sink, at.data());
    rows.clear();
    for (const auto& r : record.residuals) rows.push_back(f[static_cast<std::size_t>(r.first)]);
  };
  return compare_with_differences(s, record, x, residuals, probeAll);
}

}  // namespace rxtest
