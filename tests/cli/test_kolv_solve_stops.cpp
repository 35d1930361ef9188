// What `kolv solve` says when Newton stops without meeting the tolerances
// asked, on the shipped examples (the default network and grid): the
// reason is Newton's own, and the reactor adds the grid's advice only
// where the grid is the likely cause, a stop at the damping floor on a bed
// whose march warms it strongly (the rich example with every rate a decade
// faster: 644 to 927 K), and only in the block where the stop lies.  The
// iteration cap and a singular matrix name no grid.  A stop at rounding
// level is judged as a solution: the mass line, and the solution against
// the march.  A solve that stops prints no listing.  At rounding level a
// step that lowers nothing does not stop the solve: the mild example's
// step rises once there and then meets a tolerance of 3e-16.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "run_tool.h"
#include "support/fresh_dir.h"

namespace {

// An example's case, every lgA raised by `faster` decades.
std::string example(const std::string& name, double faster) {
  std::ifstream in(std::string(KZ_SOURCE_DIR) + "/examples/" + (name == "mild" ? "mild" : "rich") + "/" + name +
                   ".case");
  std::string text, line;
  while (std::getline(in, line)) {
    if (faster != 0.0 && line.rfind("PAR.lgA_", 0) == 0) {
      std::istringstream fields(line);
      std::string variable;
      double lgA = 0.0;
      fields >> variable >> lgA;
      std::ostringstream raised;
      raised << variable << " " << lgA + faster;
      line = raised.str();
    }
    text += line + "\n";
  }
  return text;
}

struct StopRow {
  const char* label;
  const char* example;
  double faster;
  const char* options;
  int status;
  int iterations;    // Newton's iterations at most (the stopping one counted)
  bool rounding;     // a stop at rounding level, judged as a solution
  const char* said;  // in the line that says why Newton stopped
  const char* last;  // the start of stderr's last line where the reactor warns; "" where it says nothing of the grid
};

constexpr const char* kRicherMass = "kolv: RXR: warning: the outlet carries 0.0819 % less mass than the inlet";

const StopRow kRows[] = {
    {"iteration cap", "rich", 0, "--max-iterations 1", 3, 2, false, "no convergence in 1 iteration: ", ""},
    {"no iteration", "mild", 0, "--max-iterations 0", 3, 1, false, "no convergence in 0 iterations: ", ""},
    {"residual tolerance below rounding", "mild", 0, "--residual-tolerance 1e-17", 3, 27, true,
     "lies at rounding level at iterations 2 to 26 (", ""},
    // Rates 0.3 decades faster than the rich example's: at rounding level
    // the residual makes no new low in iterations 12 to 32 and meets
    // 1.2e-16 at iteration 33; the same iterates never meet 1.1e-16, and
    // the iteration cap ends that solve.  Either way the bed's mass closure
    // asks for a finer grid.
    {"residual tolerance met after 21 iterates at rounding level without a new low", "rich", 0.3,
     "--residual-tolerance 1.2e-16", 0, 34, false, "", kRicherMass},
    {"residual tolerance just below what the same iterates meet", "rich", 0.3, "--residual-tolerance 1.1e-16", 3, 51,
     true, "no convergence in 50 iterations: the scaled residual ", kRicherMass},
    {"singular matrix", "mild", 0, "--singular-tolerance 1e300", 3, 1, false, "singular Jacobian at iteration 0", ""},
    {"step tolerance below rounding", "mild", 0, "--step-tolerance 1e-300", 3, 4, true,
     "the damping fell below 1.000e-04 at iteration 3, where the scaled residual 2.220e-16 lies at rounding level", ""},
    {"step tolerance met after a rise at rounding level", "mild", 0, "--step-tolerance 3e-16", 0, 6, false, "", ""},
    // The runaway reaches rounding level at iteration 15; its damped steps
    // shrink the step to 6.9e-15, within a tolerance of 1e-14, and no
    // further.  Its solution is the one far from the march.
    {"runaway at a step tolerance below the step's rounding noise", "runaway", 0, "--step-tolerance 1e-15", 3, 19, true,
     "the damping fell below 1.000e-04 at iteration 18, where the scaled residual 2.000e-16 lies at rounding level",
     "kolv: RXR: warning: the solution's temperature parts from the march's at point [2,2] (Z 1): 858.49 K against "
     "782.26 K"},
    {"damping floor on a bed that warms by 283 K", "rich", 1, "", 3, 3, false,
     "the damping fell below 1.000e-04 at iteration 2: the simplified Newton correction does not shrink",
     "kolv: RXR: warning: no solution was found near the march, whose temperatures span 644.0 to 927.0 K, and Newton "
     "stopped in this block"},
};

void PrintTo(const StopRow& r, std::ostream* out) { *out << r.label; }

class KolvSolveStops : public FreshDirTest, public ::testing::WithParamInterface<StopRow> {};

TEST_P(KolvSolveStops, NewtonsCauseAndTheGridOnlyWhereItIsTheCause) {
  const StopRow& row = GetParam();
  write_file("bed.case", example(row.example, row.faster));
  const Outcome r = run_kolv(std::string(row.options) + " solve bed.case");
  EXPECT_EQ(r.status, row.status) << r.err;
  EXPECT_EQ(r.out.empty(), row.status != 0);
  std::string why;
  int iterations = 0;
  for (const auto& line : split_lines(r.err)) {
    if (line.rfind("kolv: not converged: ", 0) == 0) why = line;
    if (line.rfind("newton\t", 0) == 0 && line.find("\titeration\t") == std::string::npos) ++iterations;
  }
  EXPECT_NE(why.find(row.said), std::string::npos) << r.err;
  EXPECT_LE(iterations, row.iterations) << r.err;
  // A stop at rounding level is a solution as far as rounding allows, never
  // one without a solution near the start or the march.
  if (row.rounding) {
    EXPECT_NE(why.find("the equations are solved as far as rounding allows, and the tolerances asked"),
              std::string::npos)
        << why;
    for (const char* words : {"may have no solution", "no solution was found near the march"})
      EXPECT_EQ(r.err.find(words), std::string::npos) << words << "\n" << r.err;
  } else {
    EXPECT_EQ(r.err.find("rounding level"), std::string::npos) << r.err;
  }
  const std::string grid = "raise Spline_Order (now 2; points a zone less one) or Spline_No (now 3; zones)";
  if (*row.last != '\0') {
    const std::string last = split_lines(r.err).back();
    EXPECT_EQ(last.rfind(row.last, 0), 0u) << last;
    EXPECT_NE(last.find(grid), std::string::npos) << last;
  } else {
    EXPECT_EQ(r.err.find("Spline_"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
  }
}

std::string row_name(const ::testing::TestParamInfo<StopRow>& info) {
  std::string name;
  for (const char* c = info.param.label; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, KolvSolveStops, ::testing::ValuesIn(kRows), row_name);

// A case's text with its blocks PAR and RXR renamed PAR2 and RXR2: every
// word PAR or RXR, alone or before the dot of a variable's name.
std::string renamed(const std::string& text) {
  auto in_word = [&](std::size_t i) {
    return i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_');
  };
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const bool name = (text.compare(i, 3, "PAR") == 0 || text.compare(i, 3, "RXR") == 0) &&
                      (i == 0 || !in_word(i - 1)) && !in_word(i + 3);
    if (name) {
      out += text.substr(i, 3) + "2";
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Two beds in one case: the runaway with every rate 0.2 decades faster,
// which alone stops at the damping floor, and the mild example renamed,
// which alone solves in one iteration.  Newton stops at the floor in the
// runaway's variables, and only the runaway's block names the grid, in
// either order of the two; the mild one says nothing of it.
class KolvSolveTwoBeds : public FreshDirTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KolvSolveTwoBeds, OnlyTheBlockWhereTheStopLiesNamesTheGrid) {
  const bool runawayFirst = GetParam();
  const std::string runaway = example("runaway", 0.2), mild = renamed(example("mild", 0));
  write_file("beds.case", runawayFirst ? runaway + mild : mild + runaway);
  const Outcome r = run_kolv("solve beds.case");
  EXPECT_EQ(r.status, 3) << r.err;
  int advice = 0;
  std::string why;
  for (const auto& line : split_lines(r.err)) {
    if (line.rfind("kolv: not converged: ", 0) == 0) why = line;
    if (line.rfind("kolv: RXR2: ", 0) == 0) {
      EXPECT_EQ(line.find("Spline_"), std::string::npos) << line;
      EXPECT_EQ(line.find("warning"), std::string::npos) << line;
    }
    if (line.rfind("kolv: RXR: warning: no solution was found near the march, whose temperatures span 644.0 to ", 0) ==
        0)
      ++advice;
  }
  EXPECT_EQ(why.rfind("kolv: not converged: the damping fell below ", 0), 0u) << why;
  EXPECT_NE(why.find("; the largest correction is to RXR."), std::string::npos) << why;
  EXPECT_EQ(advice, 1) << r.err;
  EXPECT_NE(split_lines(r.err).back().find("Newton stopped in this block"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Orders, KolvSolveTwoBeds, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "RunawayFirst" : "MildFirst");
});

}  // namespace
