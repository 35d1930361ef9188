// The sparse factorization of Newton's matrix, setting against setting in
// one run, on the mild example's blocks: the default block, the fragment
// mode (ARMMode 1), the grids of Spline_Order 1 to 8 and of 6 and 12 zones
// (Spline_No).  "old" is the layout by names with KLU's own defaults, "new"
// the defaults of SparseLuOptions; the others change one thing (the
// settings that lose everywhere only on the default, fragment and
// Spline_Order 4 blocks).  Per case and setting, as Newton's iterations
// meet them:
//   first_s     the first factorization: row layout (matching), symbolic
//               analysis and the numeric factorization with pivot search
//   full_s      a factorization with pivot search alone, at the second point
//   refactor_s  the second point's factorization reusing the pivot order
//               of the first
//   solve_s, solve1_s   a solve with its check, at each point (with the
//               check's repair, if it fired)
//   fill, fill_refactor   entries of L + U
//   error0, error1   forward error of the Newton step at each point against
//               a solve refined to convergence, largest entries relative
//   check0, check1   the check's correction over the step (before repair)
//   rejected    factorizations the check rejected; tolerance: the pivot
//               tolerance in force at the end
//   moved       rows off the layout by names; condest: 1-norm condition
//               estimate of the factorized matrix
// A whole run takes some twenty minutes (the old settings on the finer
// grids take half a minute a factorization); run a subset with
// --benchmark_filter, for instance 'default/' or '/(old|new)/'.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "newton_matrix.h"

namespace {

using Clock = std::chrono::steady_clock;
using kolv::SparseLu;
using kolv::SparseLuOptions;
using newtonbench::NewtonMatrix;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct Case {
  const char* name;
  const char* config;
  bool small;  // where the settings that lose everywhere are also measured
};
const Case kCases[] = {
    {"default", "", true},
    {"fragments", "ARMMode 1\n", true},
    {"order1", "Spline_Order 1\n", false},
    {"order3", "Spline_Order 3\n", false},
    {"order4", "Spline_Order 4\n", true},
    {"order6", "Spline_Order 6\n", false},
    {"order8", "Spline_Order 8\n", false},
    {"zones6", "Spline_No 6\n", false},
    {"zones12", "Spline_No 12\n", false},
};

struct Prepared {
  NewtonMatrix m;
  std::vector<double> reference[2];
};

const Prepared& prepared(const Case& c) {
  static std::map<std::string, std::unique_ptr<Prepared>> cache;
  auto& slot = cache[c.name];
  if (!slot) {
    slot = std::make_unique<Prepared>();
    slot->m = newtonbench::newton_matrix(c.config);
    if (slot->m.error.empty())
      for (int p = 0; p < 2; ++p) slot->reference[p] = newtonbench::reference_solve(slot->m, p);
  }
  return *slot;
}

struct Setting {
  const char* name;
  bool byNames;
  SparseLuOptions options;
  bool everyCase;
};

SparseLuOptions with(double tol, bool scale = true,
                     SparseLuOptions::Ordering ordering = SparseLuOptions::Ordering::DenseLast, int dense = 64,
                     bool btf = true, double check = 1e-6) {
  SparseLuOptions o;
  o.pivotTolerance = tol;
  o.matchingScale = scale;
  o.ordering = ordering;
  o.denseDegree = dense;
  o.blockTriangular = btf;
  o.refinementTolerance = check;
  return o;
}

std::vector<Setting> settings() {
  using O = SparseLuOptions::Ordering;
  return {
      // The settings before the matching: rows by names, KLU's defaults.
      {"old", true, with(1e-3, false, O::MinimumDegree, 64, true, 0.0), true},
      // Rows by names at a loose tolerance, unchecked and checked.
      {"names_tol1e-6", true, with(1e-6, false, O::MinimumDegree, 64, true, 0.0), false},
      {"names_tol1e-6_checked", true, with(1e-6, false, O::MinimumDegree), false},
      // Rows by the matching.
      {"match_amd", false, with(0.1, true, O::MinimumDegree), true},
      {"match_colamd", false, with(0.1, true, O::ColumnMinimumDegree), false},
      {"match_amd_nobtf", false, with(0.1, true, O::MinimumDegree, 64, false), false},
      {"match_tol1e-3", false, with(1e-3), false},
      {"match_tol1e-6", false, with(1e-6), false},
      {"match_noscale", false, with(0.1, false), false},
      {"match_dense32", false, with(0.1, true, O::DenseLast, 32), true},
      {"match_dense128", false, with(0.1, true, O::DenseLast, 128), true},
      {"new", false, SparseLuOptions{}, true},
  };
}

void run(benchmark::State& state, const Case& c, const Setting& s) {
  const Prepared& p = prepared(c);
  const NewtonMatrix& m = p.m;
  if (!m.error.empty() || p.reference[0].empty() || p.reference[1].empty()) {
    state.SkipWithError(("no matrix: " + m.error).c_str());
    return;
  }
  const std::vector<int> rows = s.byNames ? m.namedRows : std::vector<int>{};
  for (auto _ : state) {
    SparseLu lu(m.n, m.colStart, m.rowIndex, rows, s.options);
    if (!lu.analyze().ok()) {
      state.SkipWithError("the structural check fails");
      return;
    }
    auto t = Clock::now();
    SparseLu::Outcome f = lu.factor(m.values[0].data());
    state.counters["first_s"] = since(t);
    if (!f.ok()) {
      state.SkipWithError(("the first factorization fails: " + f.reason).c_str());
      return;
    }
    state.counters["fill"] = static_cast<double>(lu.factorNonzeros());
    int moved = 0;  // rows off the layout by names
    for (int i = 0; i < m.n; ++i)
      moved += lu.rowPositions()[static_cast<std::size_t>(i)] != m.namedRows[static_cast<std::size_t>(i)] ? 1 : 0;
    state.counters["moved"] = moved;
    std::vector<double> x = m.rhs[0];
    t = Clock::now();
    const bool solved0 = lu.solve(x.data());
    state.counters["solve_s"] = since(t);
    state.counters["error0"] = solved0 ? newtonbench::forward_error(x, p.reference[0]) : -1;
    state.counters["check0"] = lu.lastCorrection();
    state.counters["condest"] = lu.conditionEstimate();

    t = Clock::now();
    f = lu.factor(m.values[1].data());
    state.counters["refactor_s"] = since(t);
    x = m.rhs[1];
    t = Clock::now();
    const bool solved1 = f.ok() && lu.solve(x.data());
    state.counters["solve1_s"] = since(t);
    state.counters["reused"] = lu.refactorizations();
    state.counters["fill_refactor"] = static_cast<double>(lu.factorNonzeros());
    state.counters["error1"] = solved1 ? newtonbench::forward_error(x, p.reference[1]) : -1;
    state.counters["check1"] = lu.lastCorrection();
    state.counters["rejected"] = lu.rejectedFactorizations();
    state.counters["tolerance"] = lu.pivotTolerance();

    // A full factorization alone, on the second point's values.
    SparseLuOptions fresh = s.options;
    fresh.reusePivotOrder = false;
    SparseLu again(m.n, m.colStart, m.rowIndex, rows, fresh);
    again.analyze();
    again.factor(m.values[0].data());
    t = Clock::now();
    again.factor(m.values[1].data());
    state.counters["full_s"] = since(t);
  }
  state.counters["n"] = m.n;
  state.counters["nnz"] = static_cast<double>(m.rowIndex.size());
}

const bool registered = [] {
  for (const Case& c : kCases)
    for (const Setting& s : settings())
      if (c.small || s.everyCase)
        benchmark::RegisterBenchmark((std::string(c.name) + "/" + s.name).c_str(),
                                     [c, s](benchmark::State& state) { run(state, c, s); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
  return true;
}();

}  // namespace
