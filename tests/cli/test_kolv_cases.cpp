// kolv on case files of toy blocks: what a person and a script see of the
// solver, the derivative check, the march's progress and bad cases.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/fresh_dir.h"

namespace {

class KolvCase : public FreshDirTest {
 protected:
  // Writes a case file into sub/ and runs kolv on it from the test's folder.
  Outcome kolv(const std::string& command, const std::string& caseText, const std::string& options = "") {
    std::filesystem::create_directories("sub");
    write_file("sub/t.case", caseText);
    return run_kolv("--plugin " + std::string(KOLV_TOY_PLUGIN) + " " + options + " " + command + " sub/t.case");
  }
  Outcome kolv_type(const std::string& command, const std::string& type) {
    return run_kolv("--plugin " + std::string(KOLV_TOY_PLUGIN) + " " + command + " " + type);
  }
};

// The value column of `kolv vars` for one variable; NaN when absent.
double value_of(const std::string& vars, const std::string& name) {
  const std::map<std::string, double> values = listing(vars);
  const auto found = values.find(name);
  return found == values.end() ? std::nan("") : found->second;
}

const char* const kCircle = "block P TOYPAR\nblock C TOYCIRCLE\nconnect P C\nP.A 25\nP.B 12\n";

}  // namespace

TEST_F(KolvCase, SolvePrintsTheSolutionAndLogsOnStderr) {
  const Outcome r = kolv("solve", kCircle);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r.out), 7);
  EXPECT_NEAR(value_of(r.out, "C.X"), 4.0, 1e-9);
  EXPECT_NEAR(value_of(r.out, "C.Y"), 3.0, 1e-9);
  EXPECT_EQ(value_of(r.out, "C.A"), 25.0);
  const std::vector<std::string> err = split_lines(r.err);
  ASSERT_GE(err.size(), 9u);
  EXPECT_EQ(err[0], "kolv: C: point 1 of 3");  // the march's progress, from user_init
  // The case, as the init's log names it: Newton moves no fixed value.
  EXPECT_EQ(err[3].rfind("kolv: case: 7 variables, 5 fixed, digest ", 0), 0u) << err[3];
  EXPECT_EQ(err[3], split_lines(kolv("init", kCircle).err).back());
  // What the factors will take, before the first factorization.
  EXPECT_EQ(err[4], "kolv: factors: 2 unknowns, 4 nonzeros; the analysis estimates 6 entries, some 1 kB");
  EXPECT_EQ(err[5], "newton\titeration\tscaled residual\tstep\tdamping");
  EXPECT_EQ(err[6].rfind("newton\t0\t", 0), 0u);
  EXPECT_EQ(err.back().rfind("kolv: converged in ", 0), 0u);
}

TEST_F(KolvCase, SolveThatCannotConvergeExitsThreeWithOneReason) {
  const Outcome singular = kolv("solve", "block B1 TOYSINGULAR\n");
  EXPECT_EQ(singular.status, 3);
  EXPECT_EQ(singular.out, "");
  EXPECT_EQ(split_lines(singular.err).back(),
            "kolv: not converged: singular Jacobian at iteration 0: no pivot in the column of B1.Y");

  const Outcome limited = kolv("solve", kCircle, "--max-iterations 1");
  EXPECT_EQ(limited.status, 3);
  EXPECT_EQ(split_lines(limited.err).back().rfind("kolv: not converged: no convergence in 1 iteration: ", 0), 0u);

  const Outcome notSquare = kolv("solve", "block B1 TOYCALCPORT\n");
  EXPECT_EQ(notSquare.status, 2);
  EXPECT_EQ(notSquare.err,
            "kolv: case: 2 variables, 1 fixed, digest 61c734c5552ec629\n"
            "kolv: the system is not square: 0 equations, 1 free (CALC) variables\n");
}

// An entry off at the usual step is tried with smaller ones: where the
// model bends within the usual step (TOYBEND near zero) a smaller step
// settles it, and it is reported apart; a wrong entry stays off at every
// step.
TEST_F(KolvCase, CheckNamesTheWorstEntriesAndFailsOnAnyOff) {
  struct Expect {
    const char* type;
    int status;
    const char* first;   // start of the first stdout line
    const char* last;    // start of the last stdout line
    const char* counts;  // in the summary on stderr
  };
  for (const Expect& e :
       {Expect{"TOYCIRCLE", 0, "ok\tB1.EQN_CIRCLE\tB1.", "ok\t", "0 off beyond the tolerance 1e-06, 0 outside"},
        Expect{"TOYCIRCLE,WRONG", 1, "off\tB1.EQN_CIRCLE\tB1.Y\t0.5\t", "ok\t", "1 off beyond"},
        Expect{"TOYCIRCLE,MISSING", 1, "unpatterned\tB1.EQN_PRODUCT\tB1.A\t0\t", "ok\t", "1 outside the pattern"},
        // The slope 1/sqrt(2) at X = 1e-7; the usual step of 6e-9 finds
        // 0.70678851, and a step of 6e-11 agrees.
        Expect{"TOYBEND", 0, "ok\tB1.EQN_BEND\tB1.X\t0.70710678118654757\t",
               "settled\tB1.EQN_BEND\tB1.X\t0.70710678118654757\t0.706788511766", "0 off beyond"},
        Expect{"TOYBEND,WRONG", 1, "off\tB1.EQN_BEND\tB1.X\t0.35355339059327379\t", "ok\t",
               "1 off beyond the tolerance 1e-06, 0 outside the pattern; 0 agreed only at a smaller step"}}) {
    const Outcome r = kolv("check", std::string("block B1 ") + e.type + "\n");
    EXPECT_EQ(r.status, e.status) << e.type << r.err;
    EXPECT_EQ(r.out.rfind(e.first, 0), 0u) << e.type << ": " << r.out;
    const std::vector<std::string> out = split_lines(r.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind(e.last, 0), 0u) << e.type << ": " << r.out;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(e.counts), std::string::npos) << e.type << ": " << r.err;
  }
  const Outcome bend = kolv("check", "block B1 TOYBEND\n");
  EXPECT_NE(bend.err.find("; 1 agreed only at a smaller step"), std::string::npos) << bend.err;
  EXPECT_NE(bend.out.find("\t6.0000000000001861e-11\n"), std::string::npos) << bend.out;  // the step that agreed
  const Outcome few = kolv("check", "block B1 TOYCIRCLE,WRONG\n", "--worst 2 --tolerance 0.1");
  EXPECT_EQ(few.status, 0);
  EXPECT_EQ(lines(few.out), 2);
}

TEST_F(KolvCase, InitShowsTheMarchAndItsValues) {
  const Outcome r = kolv("init", "block B1 TOYCIRCLE\nB1.X 7\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(value_of(r.out, "B1.X"), 3.0);
  EXPECT_EQ(r.err,
            "kolv: sub/t.case:2: warning: B1.X is a CALC variable: init overwrites the value set here\n"
            "kolv: B1: point 1 of 3\nkolv: B1: point 2 of 3\nkolv: B1: point 3 of 3\n"
            "kolv: case: 4 variables, 2 fixed, digest fb07facdd20baf31\n");

  const Outcome failing = kolv("init", "block B1 TOYCIRCLE\nB1.A -2\n");
  EXPECT_EQ(failing.status, 2);
  EXPECT_EQ(failing.out, "");
  EXPECT_EQ(failing.err, "kolv: B1: cannot start: A = -2 is negative\nkolv: B1: user_init answered status 1\n");
}

TEST_F(KolvCase, ResidualsJacobianPatternAndDims) {
  const char* text = "block B1 TOYCIRCLE\nB1.X 5\n";
  const Outcome res = kolv("residuals", text);
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(res.out, "1\tB1.EQN_CIRCLE\t21.25\n2\tB1.EQN_PRODUCT\t1.5\n");
  const Outcome initRes = kolv("residuals", text, "--init");
  EXPECT_EQ(initRes.out, "1\tB1.EQN_CIRCLE\t5.25\n2\tB1.EQN_PRODUCT\t0.5\n");
  const Outcome jac = kolv("jacobian", text);
  EXPECT_EQ(jac.out, "1\t1\t1\t10\n2\t1\t2\t1\n3\t1\t3\t-1\n4\t2\t1\t0.5\n5\t2\t2\t5\n6\t2\t4\t-1\n");
  const Outcome pattern = kolv_type("pattern", "TOYCIRCLE");
  EXPECT_EQ(pattern.out, "1\t1\t1\n2\t1\t2\n3\t1\t3\n4\t2\t1\n5\t2\t2\n6\t2\t4\n");
  const Outcome dims = kolv("dims", kCircle);
  EXPECT_EQ(dims.out, "3\t0\t0\n4\t2\t6\n");
  const Outcome twice = kolv_type("pattern", "TOYCIRCLE,TWICE");
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "kolv: B1: nonzero position 2 registered 2 times\n");
}

TEST_F(KolvCase, RunsInTheCaseFolderAndNamesBadLines) {
  std::filesystem::create_directories("sub");
  write_file("sub/TOYCFG.dat", "9\n");
  const Outcome vars = kolv("vars", "block B1 TOYCIRCLE\n");
  EXPECT_EQ(vars.status, 0);
  EXPECT_EQ(value_of(vars.out, "B1.A"), 9.0);

  const Outcome bad = kolv("vars", "block B1 TOYCIRCLE\nB1.X x\nB1.Q 1\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "kolv: sub/t.case:2: 'x' is not a finite number\n");
  const Outcome unknown = kolv("vars", "block B1 TOYCIRCLE\nB1.Q 1\n");
  EXPECT_EQ(unknown.err, "kolv: sub/t.case:2: block B1 has no variable 'B1.Q'\n");
  const Outcome named = kolv("vars", "block B1 TOYCIRCLE\n", "--name X");
  EXPECT_EQ(named.status, 2);
}

// The generators answer --help with their usage and write nothing.
TEST_F(KolvCase, GeneratorsHaveARealArgumentParser) {
  for (const char* script : {"tools/gen_species_props.py", "tools/reactions/generate.py", "tools/extract_names.py"}) {
    const Outcome r = run_command(std::string(KZ_PYTHON) + " " + KZ_SOURCE_DIR + "/" + script + " --help");
    EXPECT_EQ(r.status, 0) << script << r.err;
    EXPECT_EQ(r.out.rfind("usage: ", 0), 0u) << script;
    EXPECT_TRUE(std::filesystem::is_empty(workDir)) << script;
  }
}
