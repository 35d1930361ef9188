// The end of a solve: each block that judges solves hears Newton's result,
// and its verdict is advice.  A verdict that reports a fault, or writes a
// value, is said on stderr and changes neither the exit status nor the
// listing; the written value is put back, and a verdict that throws is a
// fault of its own.  Each block hears where the stop lies only in its own
// equations and variables.  And a system whose factors would not fit in the
// memory allowed is refused before they are formed.  The case a log names
// has a digest that every bit of every fixed value moves.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "kolv/flowsheet.h"
#include "kolv/memory.h"
#include "kolv/newton.h"
#include "kolv/verdict.h"
#include "support/child_process.h"
#include "toy/toy_blocks.h"
#include "toy_sheet.h"

namespace {

// A block without variables whose verdict reports what it heard and
// answers status 1; named WRITER, it also bumps the flowsheet's first
// value, and named THROWER it then runs out of memory.
class Judge : public toy::EmptyBlock, public kolv::SolveJudge {
 public:
  using toy::EmptyBlock::EmptyBlock;
  void judge_solve(const kolv::SolveOutcome& outcome, long long& status) override {
    report("heard %s", outcome.converged() ? "converged" : "stopped");
    if (std::string(name()) == "WRITER" || std::string(name()) == "THROWER") bump_first_value();
    status = 1;
    if (std::string(name()) == "THROWER") throw std::bad_alloc();
  }
};

// What a stream holds, from its start.
std::string contents(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

struct Sheet {
  ZELFactoryLib registry;
  kolv::Flowsheet sheet{registry};
  explicit Sheet(const char* judge) {
    registry.AddFactory(new toy::ToyFactory);
    registry.AddFactory(new toy::OneBlockFactory<Judge>("JUDGE"));
    EXPECT_TRUE(sheet.add_block("TOYCIRCLE", "C") && sheet.add_block("JUDGE", judge));
    EXPECT_TRUE(sheet.layout() && sheet.declare() && sheet.initial_values());
  }
};

}  // namespace

TEST(SolveVerdict, AnAdvisoryFaultLeavesTheExitStatusAndTheListing) {
  struct Run {
    const char* judge;
    int maxIterations;
    int status;
    const char* heard;
    const char* fault;  // beside the status
  };
  for (const Run& run : {Run{"J", 50, 0, "J: heard converged", ""}, Run{"J", 1, 3, "J: heard stopped", ""},
                         Run{"WRITER", 50, 0, "WRITER: heard converged",
                             "kolv: advisory fault: WRITER: judge_solve changed the value at position 1\n"},
                         Run{"THROWER", 50, 0, "THROWER: heard converged",
                             "kolv: advisory fault: THROWER: judge_solve ran out of memory\n"
                             "kolv: advisory fault: THROWER: judge_solve answered status 1\n"
                             "kolv: advisory fault: THROWER: judge_solve changed the value at position 1\n"}}) {
    SCOPED_TRACE(std::string(run.judge) + " " + std::to_string(run.maxIterations));
    Sheet s(run.judge);
    kolv::NewtonOptions options;
    options.maxIterations = run.maxIterations;
    const kolv::NewtonResult r = kolv::solve_newton(s.sheet, options);
    std::vector<std::string> heard;
    s.sheet.set_progress([&](const ZELEOBlockImpl& b, const std::string& line) {
      heard.push_back(std::string(b.name()) + ": " + line);
    });
    // The listing a solve without a verdict would print.
    std::FILE* expected = std::tmpfile();
    kolv::print_variables(s.sheet.storage(), expected);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(expected && out && err);
    EXPECT_EQ(kolv::finish_solve(s.sheet, r, out, err), run.status);
    EXPECT_EQ(heard, std::vector<std::string>{run.heard});
    const std::string log = contents(err);
    const std::string fault = std::string("kolv: advisory fault: ") + run.judge + ": judge_solve answered status 1\n";
    EXPECT_NE(log.find(fault), std::string::npos) << log;
    EXPECT_NE(log.find(run.fault), std::string::npos) << log;
    EXPECT_EQ(contents(out), run.status == 0 ? contents(expected) : "");
    if (run.status == 0) {
      EXPECT_EQ(log.rfind("kolv: converged in ", log.find("kolv: advisory")), log.find("kolv: converged in ")) << log;
    }
    for (std::FILE* f : {expected, out, err}) std::fclose(f);
  }
}

// X^2 + 1 = 0 has no root: from X = 0.3 Newton stops at its damping floor
// with the largest scaled residual and the largest correction in N's one
// equation and variable.  N hears the stop there, in its own numbering; C,
// a circle solved beside it, hears that it lies elsewhere, whichever block
// comes first.
TEST(SolveVerdict, EachBlockHearsWhereTheStopLiesInItsOwnPositionsOnly) {
  for (const char* text :
       {"block C TOYCIRCLE,JUDGE\nblock N TOYNOROOT,JUDGE\n", "block N TOYNOROOT,JUDGE\nblock C TOYCIRCLE,JUDGE\n"}) {
    SCOPED_TRACE(text);
    ToySheet s(text);
    ASSERT_TRUE(s.built) << s.errors();
    ASSERT_TRUE(s.sheet.set_value(s.sheet.find_variable(s.sheet.find_block("N"), "N.X"), 0.3));
    const kolv::NewtonResult r = kolv::solve_newton(s.sheet);
    ASSERT_EQ(r.stop, kolv::NewtonStop::DampingFloor) << r.reason;
    EXPECT_NE(r.reason.find("the largest correction is to N.X)"), std::string::npos) << r.reason;
    std::vector<std::string> heard;
    s.sheet.set_progress([&](const ZELEOBlockImpl& b, const std::string& line) {
      heard.push_back(std::string(b.name()) + ": " + line);
    });
    EXPECT_TRUE(kolv::judge_blocks(s.sheet, r).empty());
    std::sort(heard.begin(), heard.end());
    const std::string floor = std::to_string(static_cast<int>(kolv::NewtonStop::DampingFloor));
    EXPECT_EQ(heard, (std::vector<std::string>{"C: stop " + floor + ", equation -, variable -",
                                               "N: stop " + floor + ", equation 0, variable 0"}));
  }
}

// Where no memory is left to keep copies of the arrays (a solve that ran
// out of it), the verdict still runs, and a write is still told, if no
// longer undone.  The sanitizers' shadow memory takes more address space
// than any limit leaves.
TEST(SolveVerdict, WithoutMemoryForCopiesAWriteIsStillTold) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
  kztest::expect_child_passes([] {
    Sheet s("WRITER");
    // A Jacobian array of 64 MB, and an address-space limit 16 MB above
    // what the process maps.
    s.sheet.storage().jacobian.assign(8u << 20, 1.0);
    std::vector<std::string> heard;
    s.sheet.set_progress([&](const ZELEOBlockImpl&, const std::string& line) { heard.push_back(line); });
    heard.reserve(4);
    if (kztest::limit_address_space(16u << 20) == 0) return 10;
    kolv::NewtonResult r;
    r.stop = kolv::NewtonStop::OutOfMemory;
    const std::vector<std::string> faults = kolv::judge_blocks(s.sheet, r);
    if (heard.size() != 1 || heard.front() != "heard stopped") return 11;
    const std::vector<std::string> expected = {
        "WRITER: judge_solve answered status 1",
        "WRITER: judge_solve changed a value, residual or Jacobian value (not undone: no memory left to keep them)"};
    if (faults != expected) return 12;
    return 0;
  });
#endif
}

// The analysis estimates the factors before the first numeric
// factorization; an estimate beyond the memory allowed ends the solve as
// bad input, naming the estimate, the limit and the system's size.
TEST(SolveVerdict, FactorsBeyondTheMemoryAllowedAreRefusedBeforeTheyAreFormed) {
  Sheet s("J");
  kolv::NewtonOptions options;
  std::vector<long long> estimates;
  options.onAnalysis = [&](const kolv::NewtonResult& r) { estimates.push_back(r.factorEstimate); };
  const kolv::NewtonResult fits = kolv::solve_newton(s.sheet, options);
  ASSERT_TRUE(fits.converged()) << fits.reason;
  ASSERT_EQ(estimates.size(), 1u);
  EXPECT_GE(estimates.front(), 2);  // at least the two pivots
  EXPECT_GT(fits.factorBytes, 0.0);

  Sheet tight("J");
  options.memoryLimit = fits.factorBytes / 2;
  const kolv::NewtonResult refused = kolv::solve_newton(tight.sheet, options);
  EXPECT_EQ(refused.outcome, kolv::NewtonResult::Outcome::BadInput);
  EXPECT_EQ(refused.stop, kolv::NewtonStop::FactorsTooLarge);
  EXPECT_EQ(refused.factorizations, 0);
  EXPECT_EQ(refused.reason,
            "the factors of the Jacobian would likely not fit in the memory left: the analysis "
            "estimates " +
                std::to_string(fits.factorEstimate) + " entries of L + U, some " + kolv::bytes_text(fits.factorBytes) +
                " (an upper estimate), and the limit set (" + kolv::bytes_text(fits.factorBytes / 2) +
                ") leaves some " + kolv::bytes_text(fits.factorBytes / 2) + ": 2 unknowns, 4 nonzeros");
}

// A solve that ran out of memory before its blocks were declared: their
// verdicts still hear it, to name what made them large, and nothing else
// runs.
TEST(SolveVerdict, AVerdictHearsASolveThatRanOutOfMemoryBeforeTheDeclarations) {
  ZELFactoryLib registry;
  kolv::Flowsheet sheet{registry};
  registry.AddFactory(new toy::OneBlockFactory<Judge>("JUDGE"));
  ASSERT_TRUE(sheet.add_block("JUDGE", "J") && sheet.layout());
  std::vector<std::string> heard;
  sheet.set_progress(
      [&](const ZELEOBlockImpl& b, const std::string& line) { heard.push_back(std::string(b.name()) + ": " + line); });
  kolv::NewtonResult r;
  r.stop = kolv::NewtonStop::OutOfMemory;
  EXPECT_EQ(kolv::judge_blocks(sheet, r), std::vector<std::string>{"J: judge_solve answered status 1"});
  EXPECT_EQ(heard, std::vector<std::string>{"J: heard stopped"});
  r.stop = kolv::NewtonStop::BadInput;
  EXPECT_TRUE(kolv::judge_blocks(sheet, r).empty());
  EXPECT_EQ(heard.size(), 1u);
}

// The case line's digest sees every bit of every fixed value: a sign
// flipped, one unit in the last place, the lowest bit of the exponent, the
// same sign flipped in two values (a connection copies a value into a
// second fixed variable), two values swapped; each moves bits of both
// halves of the digest.  A CALC value moves nothing.
TEST(SolveVerdict, TheCaseDigestSeesEveryBitOfEveryFixedValue) {
  kolv::Storage base;
  const double values[] = {644.0, 1e7, -4.0, -4.0, 0.9};
  base.vars.resize(std::size(values) + 2);
  base.values.assign(base.vars.size(), 0.0);
  for (std::size_t k = 0; k < std::size(values); ++k) {
    base.vars[k + 1].fixed = true;
    base.values[k + 1] = values[k];
  }
  base.values.back() = 1.5;  // CALC
  auto digest = [](const kolv::Storage& st) {
    const std::string line = kolv::case_line(st);
    return std::stoull(line.substr(line.rfind(' ') + 1), nullptr, 16);
  };
  EXPECT_EQ(kolv::case_line(base).rfind("case: 6 variables, 5 fixed, digest ", 0), 0u) << kolv::case_line(base);
  const std::uint64_t same = digest(base);
  struct Row {
    const char* label;
    void (*edit)(std::vector<double>&);
    bool moves;
  };
  const Row rows[] = {
      {"a sign flipped", [](std::vector<double>& v) { v[1] = -v[1]; }, true},
      {"one unit in the last place", [](std::vector<double>& v) { v[5] = std::nextafter(v[5], 1.0); }, true},
      {"the exponent's lowest bit", [](std::vector<double>& v) { v[2] *= 2.0; }, true},
      {"a sign flipped in two values", [](std::vector<double>& v) { v[3] = -v[3], v[4] = -v[4]; }, true},
      {"two values swapped", [](std::vector<double>& v) { std::swap(v[1], v[2]); }, true},
      {"a CALC value", [](std::vector<double>& v) { v.back() = -v.back(); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    kolv::Storage changed = base;
    row.edit(changed.values);
    const std::uint64_t moved = digest(changed) ^ same;
    EXPECT_EQ(moved != 0, row.moves);
    if (!row.moves) continue;
    EXPECT_NE(moved & 0xffffffffull, 0u) << std::hex << moved;
    EXPECT_NE(moved >> 32, 0u) << std::hex << moved;
  }
}
