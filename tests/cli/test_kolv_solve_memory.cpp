// A solve that runs short of memory, wherever it does, ends as a refusal
// (exit status 2, no listing) whose last line is the reactor's: its grid,
// its own unknowns and the settings to lower.  Each row runs `kolv solve`
// on the mild example with a grid of its own in a child process with an
// address-space limit chosen to fall in one place: the declarations of the
// largest grid, the sparse analysis, the check before the factorization,
// and the factorization itself after the check let it through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/fresh_dir.h"

namespace {

struct MemoryRow {
  const char* label;
  const char* settings;  // KZRXRCfg.dat
  int zones, points;     // the grid they make
  int limitMiB;          // the child's address-space limit
  const char* said;      // how the line before the reactor's begins
  const char* why;       // the reactor's words for it
  bool estimated;        // the analysis's estimate was said
};

void PrintTo(const MemoryRow& r, std::ostream* out) { *out << r.label; }

const char* const kRanOut = "likely too many for the memory at hand";

// The limits lie inside windows measured on the build of this file, in
// MiB: the largest grid runs out in its declarations from 250 to 3,600;
// with Spline_Order 20 the analysis runs out from 500 to 660; with
// Spline_Order 10 the check refuses from 360 to 570, the factorization
// runs out from 580 to 660, and the solve succeeds from 670 on.
const MemoryRow kRows[] = {
    {"the declarations", "Spline_No 50\nSpline_Order 20\n", 50, 21, 600,
     "kolv: solve: out of memory while building the flowsheet", kRanOut, false},
    {"the sparse analysis", "Spline_Order 20\n", 3, 21, 580,
     "kolv: the sparse analysis ran out of memory (the symbolic analysis: out of memory (KLU status -2)): ", kRanOut,
     false},
    {"the check before the factorization", "Spline_Order 10\n", 3, 11, 470,
     "kolv: the factorization would likely run out of memory: it asks for some ",
     "whose factors would likely not fit in the memory left", true},
    {"the factorization", "Spline_Order 10\n", 3, 11, 620,
     "kolv: the factorization ran out of memory at iteration 0 (out of memory (KLU status -2); ", kRanOut, true},
};

class KolvSolveMemory : public FreshDirTest, public ::testing::WithParamInterface<MemoryRow> {};

// "692 MB" and the like in bytes.
[[maybe_unused]] double bytes_of(const std::string& text) {
  std::istringstream in(text);
  double value = 0.0;
  std::string unit;
  in >> value >> unit;
  unit = unit.substr(0, 2);
  return value * (unit == "GB" ? 1e9 : unit == "MB" ? 1e6 : unit == "kB" ? 1e3 : std::nan(""));
}

TEST_P(KolvSolveMemory, ARefusalThatNamesTheGrid) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
  const MemoryRow& row = GetParam();
  write_file("KZRXRCfg.dat", row.settings);
  std::ifstream example(std::string(KZ_SOURCE_DIR) + "/examples/mild/mild.case");
  write_file("bed.case", std::string(std::istreambuf_iterator<char>(example), {}));
  // The reactor's own unknowns: its equations.
  const Outcome dims = run_kolv("dims bed.case");
  ASSERT_EQ(dims.status, 0) << dims.err;
  int nvar = 0, neqn = 0;
  ASSERT_EQ(std::sscanf(split_lines(dims.out).back().c_str(), "%d %d", &nvar, &neqn), 2) << dims.out;

  const Outcome r = run_command("ulimit -v " + std::to_string(row.limitMiB * 1024) + "; exec " + KZ_BINARY_DIR +
                                "/bin/kolv solve bed.case");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.out, "");
  const std::vector<std::string> lines = split_lines(r.err);
  ASSERT_GE(lines.size(), 2u) << r.err;
  EXPECT_EQ(lines[lines.size() - 2].rfind(row.said, 0), 0u) << r.err;
  EXPECT_EQ(lines.back(), "kolv: RXR: warning: the grid of " + std::to_string(row.zones) + " zones of " +
                              std::to_string(row.points) + " points makes " + std::to_string(neqn) +
                              " unknowns in this block, " + row.why + ": lower Spline_Order (now " +
                              std::to_string(row.points - 1) + "; points a zone less one) or Spline_No (now " +
                              std::to_string(row.zones) + "; zones) in KZRXRCfg.dat");

  // The analysis's estimate, as said before the factorization: an entry of
  // the factors takes a value and a row index, a column some twenty words.
  std::string factors;
  for (const auto& line : lines)
    if (line.rfind("kolv: factors: ", 0) == 0) factors = line;
  EXPECT_EQ(!factors.empty(), row.estimated) << r.err;
  if (factors.empty()) return;
  long long unknowns = 0, nonzeros = 0, entries = 0;
  ASSERT_EQ(std::sscanf(factors.c_str(), "kolv: factors: %lld unknowns, %lld nonzeros; the analysis estimates %lld",
                        &unknowns, &nonzeros, &entries),
            3)
      << factors;
  EXPECT_EQ(unknowns, neqn);
  const double bytes = bytes_of(factors.substr(factors.rfind("some ") + 5));
  EXPECT_GE(bytes, 12.0 * static_cast<double>(entries)) << factors;
  EXPECT_LE(bytes, 12.0 * static_cast<double>(entries + nonzeros) + 160.0 * static_cast<double>(unknowns) + 1e6)
      << factors;
  // The refusal holds what the factorization asks for at once against the
  // limit set, less what the process holds.
  const std::string& refusal = lines[lines.size() - 2];
  if (refusal.find("would likely run out of memory") == std::string::npos) return;
  const std::size_t limit = refusal.find("the process's address-space limit (");
  ASSERT_NE(limit, std::string::npos) << refusal;
  EXPECT_NEAR(bytes_of(refusal.substr(limit + 35)), row.limitMiB * 1048576.0, 1e6) << refusal;
  const double asked = bytes_of(refusal.substr(refusal.find("asks for some ") + 14));
  const double room = bytes_of(refusal.substr(refusal.find(") leaves some ") + 14));
  EXPECT_GT(asked, room) << refusal;
  EXPECT_LT(asked, bytes) << refusal;
#endif
}

INSTANTIATE_TEST_SUITE_P(Paths, KolvSolveMemory, ::testing::ValuesIn(kRows));

// A march whose integrator cannot have its work arrays writes nothing to
// stdout, where a listing is read, and says so once on stderr, in the
// block's words: the integrator, which the march starts once more after a
// failed start, says nothing of its own.  The limits, in KiB, lie inside
// the window measured on the build of this file (some 57,000 to 137,000:
// below, the declarations run out; above, the march finds its arrays).
class KolvInitMemory : public FreshDirTest, public ::testing::WithParamInterface<int> {};

TEST_P(KolvInitMemory, AMarchWithoutItsArraysSaysSoOnceInTheBlocksWords) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
  const Outcome r = run_command("cd " + std::string(KZ_SOURCE_DIR) + "/examples/mild && ulimit -v " +
                                std::to_string(GetParam()) + "; exec " + KZ_BINARY_DIR + "/bin/kolv init mild.case");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.find("insufficient memory"), std::string::npos) << r.err;
  const std::string said =
      "kolv: RXR: point [0,1]: the march ran out of memory at Z 1e-10: the integrator could not have its work arrays "
      "for 2933 equations";
  const std::size_t first = r.err.find(said);
  EXPECT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(said, first + 1), std::string::npos) << r.err;
#endif
}

INSTANTIATE_TEST_SUITE_P(Limits, KolvInitMemory, ::testing::Values(90000, 120000));

}  // namespace
