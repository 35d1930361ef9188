// The solve summary of the main job (tools/solve_summary.py) on a small
// listing and log: what it repeats of the log, and its numbers; a feed in
// per cent; and what it refuses: a listing cut short, a listing that is
// not a solved bed's, a log of another case or of another solve of it, and
// every other listing or log it cannot stand on, each with one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reactor_input.h"
#include "run_tool.h"
#include "support/fresh_dir.h"

namespace {

class SolveSummary : public FreshDirTest {};

// A whole listing of a lumping-mode reactor RXR on one zone of two points,
// fed hydrogen and a paraffin that does not react (its outlet a rounding
// above its inlet), in the fractions given.  Its bed takes the inlet, and
// passes its last point to the outlet; its mean weights, 99 and 100.135,
// make the outlet carry 0.135 % more mass than the inlet at an inlet flow
// of 0.001.  Its case: 31 variables, the six inlet ones fixed, whose
// digest kCase names for the fractions 0.9 and 0.1 at that flow.
std::string small_listing(const std::string& h2, const std::string& np, const std::string& inletFlow = "0.001") {
  const std::vector<std::string> lines = {"RXR.INLET_Moles\t" + inletFlow + "\t-1e+20\t1e+20\tKMOL/SEC\tCONST",
                                          "RXR.INLET_Temp\t644\t-1e+20\t1e+20\tK\tCONST",
                                          "RXR.INLET_Pres\t10000000\t-1e+20\t1e+20\tN/SQM\tCONST",
                                          "RXR.INLET_H2\t" + h2 + "\t-1e+20\t1e+20\tFRACTION\tCONST",
                                          "RXR.INLET_NH3\t0\t-1e+20\t1e+20\tFRACTION\tCONST",
                                          "RXR.INLET_NP_C10\t" + np + "\t-1e+20\t1e+20\tFRACTION\tCONST",
                                          "RXR.INLET_TOTAL_WT_LUMP\t1\t-1e+20\t1e+20\tFRACTION\tCALC",
                                          "RXR.OutLET_Moles\t0.00099\t-1e+20\t1e+20\tKMOL/SEC\tCALC",
                                          "RXR.OutLET_Temp\t656.125\t-1e+20\t1e+20\tK\tCALC",
                                          "RXR.OutLET_Pres\t9999997.54\t-1e+20\t1e+20\tN/SQM\tCALC",
                                          "RXR.OutLET_H2\t0.4\t-1e+20\t1e+20\tFRACTION\tCALC",
                                          "RXR.OutLET_NH3\t0.49898989899\t-1e+20\t1e+20\tFRACTION\tCALC",
                                          "RXR.OutLET_NP_C10\t0.10101010102\t-1e+20\t1e+20\tFRACTION\tCALC",
                                          "RXR.OutLET_WT_SPLINE_H2\t1\t-1e+20\t1e+20\tFRACTION\tCALC",
                                          "RXR.OutLET_WT_SPLINE_NP_C10\t1\t-1e+20\t1e+20\tFRACTION\tCALC",
                                          "RXR.H2_MF_[0,0]\t0.9\t-1e+20\t1e+20\tFRACTION\tCALC",
                                          "RXR.NP_C10_MF_[0,0]\t0.1\t-1e+20\t1e+20\tFRACTION\tCALC",
                                          "RXR.Z_[0,0]\t1e-10\t0\t1e+20\t*\tCALC",
                                          "RXR.MOLES_[0,0]\t" + inletFlow + "\t-1e+20\t1e+20\t*\tCALC",
                                          "RXR.TEMP_[0,0]\t644\t-1e+20\t1e+20\t*\tCALC",
                                          "RXR.PRES_[0,0]\t10000000\t-1e+20\t1e+20\t*\tCALC",
                                          "RXR.AMW_[0,0]\t99\t-1e+20\t1e+20\t*\tCALC",
                                          "RXR.VISCOSITY_[0,0]\t1e-05\t-1e+20\t1e+20\t*\tCALC",
                                          "RXR.H2_MF_[0,1]\t0.5\t-1e+20\t1e+20\tFRACTION\tCALC",
                                          "RXR.NP_C10_MF_[0,1]\t0.5\t-1e+20\t1e+20\tFRACTION\tCALC",
                                          "RXR.Z_[0,1]\t1.0000000001\t0\t1e+20\t*\tCALC",
                                          "RXR.MOLES_[0,1]\t0.00099\t-1e+20\t1e+20\t*\tCALC",
                                          "RXR.TEMP_[0,1]\t656.125\t-1e+20\t1e+20\t*\tCALC",
                                          "RXR.PRES_[0,1]\t9999997.54\t-1e+20\t1e+20\t*\tCALC",
                                          "RXR.AMW_[0,1]\t100.135\t-1e+20\t1e+20\t*\tCALC",
                                          "RXR.VISCOSITY_[0,1]\t1e-05\t-1e+20\t1e+20\t*\tCALC"};
  std::string text;
  for (std::size_t k = 0; k < lines.size(); ++k) text += std::to_string(k + 1) + "\t" + lines[k] + "\n";
  return text;
}

// The case line of the small listing of 0.9 H2 and 0.1 NP_C10 at 0.001.
const char* const kCase = "kolv: case: 31 variables, 6 fixed, digest f0d001da3d6388a9\n";

// The settings, the refused value, the type string's note, the grid and the
// mass closure of RXR (not of R2), each warning wherever it stands, and
// nothing else of the log.  Its march ends cooler than the solution.  It
// names the small listing's case.
const std::string kLog = std::string() +
    "kolv: RXR: settings from ./KZRXRCfg.dat (the working folder)\n"
    "kolv: RXR: KZRXRCfg.dat: line 2: MaxCarbon 0 refused\n"
    "kolv: RXR: type string: 25 ignored: a reactor type string gives 2 integers or 6, not 1\n"
    "kolv: t.case:9: RXR.INLET_* skips 967 CALC variables (a pattern sets CONST ones only)\n"
    "kolv: t.case:1: warning: block P joins no other block: no connection feeds its ports or takes from them\n"
    "kolv: R2: grid: lumping mode, 5 zones of 2 points\n"
    "kolv: RXR: grid: lumping mode, 1 zones of 2 points, zone ends at Z 1\n"
    "kolv: RXR: point [0,0] Z 1e-10: flow 0.001 kmol/s, T 644 K, P 1e+07 Pa; 0 integrator calls\n"
    "kolv: RXR: point [0,1] Z 1: flow 0.00099 kmol/s, T 650 K, P 9.99999e+06 Pa; 1 integrator calls\n"
    "kolv: RXR: march done: 2 points, 1 integrator calls (0 continued, 0 restarted), 31 right-hand sides\n" +
    kCase +
    "newton\titeration\tscaled residual\tstep\tdamping\n"
    "newton\t0\t5.268e-10\t2.421e-05\t1\n"
    "newton\t1\t9.584e-12\t2.017e-11\t0\n"
    "kolv: times: residuals 0.086s (2 walks)\n"
    "kolv: RXR: warning: the grid is coarse\n"
    "kolv: converged in 1 iteration: scaled residual 9.584e-12, 25 unknowns\n"
    "kolv: R2: mass: outlet/inlet - 1 = -1.00e-08\n"
    "kolv: RXR: mass: outlet/inlet - 1 = +1.35e-03 (C +1.35e-03, H +1.35e-03)\n"
    "kolv: RXR: warning: the outlet carries 0.135 % more mass than the inlet\n";

std::string summary_command(const std::string& args) {
  return std::string(KZ_PYTHON) + " " + KZ_SOURCE_DIR + "/tools/solve_summary.py " + args;
}

// The text with the first occurrence of one part put in another's place.
std::string edited(std::string text, const std::string& part, const std::string& by) {
  const std::size_t at = text.find(part);
  EXPECT_NE(at, std::string::npos) << part;
  if (at != std::string::npos) text.replace(at, part.size(), by);
  return text;
}

TEST_F(SolveSummary, RepeatsSettingsGridMassAndWarningsAndPrintsPressuresAlike) {
  write_file("listing.tsv", small_listing("0.9", "0.1"));
  write_file("solve.log", kLog);
  const Outcome r = run_command(summary_command("listing.tsv --log solve.log"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "kolv: RXR: settings from ./KZRXRCfg.dat (the working folder)\n"
            "kolv: RXR: KZRXRCfg.dat: line 2: MaxCarbon 0 refused\n"
            "kolv: RXR: type string: 25 ignored: a reactor type string gives 2 integers or 6, not 1\n"
            "kolv: RXR: grid: lumping mode, 1 zones of 2 points, zone ends at Z 1\n"
            "\n"
            "temperature      644.00 K   ->     656.12 K\n"
            "pressure     10000000.0 Pa  ->  9999997.5 Pa\n"
            "molar flow        0.001 kmol/s ->    0.00099 kmol/s\n"
            "\n"
            "species                    in, kmol/s  out, kmol/s  conversion\n"
            "H2                         9.0000e-04   3.9600e-04      56.00%\n"
            "NP_C10                     1.0000e-04   1.0000e-04       0.00%\n"
            "\n"
            "kolv: RXR: mass: outlet/inlet - 1 = +1.35e-03 (C +1.35e-03, H +1.35e-03)\n"
            "\n"
            "kolv: t.case:1: warning: block P joins no other block: no connection feeds its ports or takes from them\n"
            "kolv: RXR: warning: the grid is coarse\n"
            "kolv: RXR: warning: the outlet carries 0.135 % more mass than the inlet\n"
            "\n"
            "Newton: converged in 1 iteration: scaled residual 9.584e-12, 25 unknowns\n");

  // Without the log: the numbers alone.
  const Outcome bare = run_command(summary_command("listing.tsv"));
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(bare.out.rfind("temperature ", 0), 0u) << bare.out;
  EXPECT_EQ(bare.out.find("kolv: "), std::string::npos) << bare.out;
}

// A feed written in per cent: the march takes it normalised, with a hundred
// times the flow, and the summary shows that flow and repeats the line
// that says so.
TEST_F(SolveSummary, AFeedInPerCentShowsTheFlowTheMarchTook) {
  const std::string normalised =
      "kolv: RXR: the inlet fractions of the carried species sum to 100, not 1: the march takes them normalised, "
      "with an inlet flow of 0.1 kmol/s (the lumped total 100 x RXR.INLET_MOLES 0.001)\n";
  write_file("listing.tsv", edited(edited(small_listing("90", "10"), "MOLES_[0,0]\t0.001", "MOLES_[0,0]\t0.1"),
                                   "TOTAL_WT_LUMP\t1\t", "TOTAL_WT_LUMP\t100\t"));
  write_file("solve.log", std::string("kolv: RXR: grid: lumping mode, 1 zones of 2 points, zone ends at Z 1\n") +
                              normalised + "kolv: case: 31 variables, 6 fixed, digest e917d978c53321d3\n" +
                              "kolv: converged in 1 iteration: scaled residual 9.584e-12, 25 unknowns\n");
  const Outcome r = run_command(summary_command("listing.tsv --log solve.log"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(normalised), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("molar flow          0.1 kmol/s -> "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("H2                         9.0000e-02 "), std::string::npos) << r.out;
}

// Every listing or log the summary cannot stand on ends with one line on
// stderr that names the file and the fault, and exit status 2: among them
// a listing whose bed is not at the inlet it declares (by more than 1e-9
// of it), a log that names no case or grid, or another one than the
// listing's (whose fixed values it names to the bit), and a log whose
// figures part from the listing's by more than half a unit in their last
// printed digit (the mass closure by the rounding of its sums besides).
// Just within each, the summary takes them.
TEST_F(SolveSummary, AnythingItCannotStandOnIsOneLine) {
  const std::string whole = small_listing("0.9", "0.1");
  const std::string noMass =
      edited(kLog, "+1.35e-03 (C +1.35e-03, H +1.35e-03)", "+0.00e+00 (C +0.00e+00, H +0.00e+00)");
  std::string misnumbered = whole;
  misnumbered.replace(misnumbered.find("\n3\t"), 3, "\n4\t");
  struct Row {
    const char* label;
    std::string listing;
    const char* args;
    const char* said;  // on stderr; nothing of a listing taken
    std::string log = "";
    int status = 2;
  };
  const Row rows[] = {
      {"no listing", "", "missing.tsv", "solve_summary: missing.tsv: No such file or directory\n"},
      {"no log", whole, "listing.tsv --log missing.log", "solve_summary: missing.log: No such file or directory\n"},
      {"an empty listing", "", "listing.tsv", "solve_summary: listing.tsv: the listing is empty\n"},
      {"a value that is no number", edited(whole, "656.125", "656.1e+"), "listing.tsv",
       "solve_summary: listing.tsv:9: the value of RXR.OutLET_Temp is no number: '656.1e+'\n"},
      {"a flow that is no finite number", edited(whole, "OutLET_Moles\t0.00099", "OutLET_Moles\tnan"), "listing.tsv",
       "solve_summary: listing.tsv:8: the value of RXR.OutLET_Moles is no finite number: 'nan'\n"},
      {"an inlet point's temperature that is no finite number", edited(whole, "TEMP_[0,0]\t644", "TEMP_[0,0]\t-inf"),
       "listing.tsv", "solve_summary: listing.tsv:20: the value of RXR.TEMP_[0,0] is no finite number: '-inf'\n"},
      {"a line out of order", misnumbered, "listing.tsv",
       "solve_summary: listing.tsv:3: not a line of a variable listing as kolv writes it, numbered 3\n"},
      {"no inlet flow", small_listing("0.9", "0.1", "0"), "listing.tsv",
       "solve_summary: listing.tsv: the inlet flow is 0 kmol/s: no solve marched this bed, and nothing converts\n"},
      {"another block", whole, "listing.tsv --block R2",
       "solve_summary: listing.tsv: no reactor block R2 in the listing: its reactor block is RXR; --block NAME names "
       "the one to summarise\n"},
      {"another block, beside two reactor blocks",
       whole + "32\tR3.OutLET_Moles\t0.001\t-1e+20\t1e+20\tKMOL/SEC\tCALC\n", "listing.tsv --block R2",
       "solve_summary: listing.tsv: no reactor block R2 in the listing: its reactor blocks are RXR and R3; --block "
       "NAME names the one to summarise\n"},
      {"no reactor block", "1\tPAR.PARTICLE_DENSITY\t1000\t-1e+20\t1e+20\tKG/CUM\tCONST\n", "listing.tsv",
       "solve_summary: listing.tsv: no reactor block RXR, nor any other, in the listing (its last line is "
       "PAR.PARTICLE_DENSITY's)\n"},
      {"an inlet point 2e-9 off the inlet's temperature", edited(whole, "TEMP_[0,0]\t644", "TEMP_[0,0]\t644.0000013"),
       "listing.tsv",
       "solve_summary: listing.tsv: not a solve's listing: the bed's inlet point's RXR.TEMP_[0,0] 644.0000013 is not "
       "RXR.INLET_Temp 644\n"},
      {"an inlet point 0.5e-9 off the inlet's temperature", edited(whole, "TEMP_[0,0]\t644", "TEMP_[0,0]\t644.0000003"),
       "listing.tsv", "", "", 0},
      {"an outlet at its declared temperature, not the bed's last point's",
       edited(whole, "OutLET_Temp\t656.125", "OutLET_Temp\t1"), "listing.tsv",
       "solve_summary: listing.tsv: not a solve's listing: the outlet's RXR.OutLET_Temp 1 is not the bed's last "
       "point's RXR.TEMP_[0,1] 656.125\n"},
      {"a log naming no case", whole, "listing.tsv --log solve.log",
       "solve_summary: solve.log: the log names no case: it holds no line \"kolv: case: ...\", which kolv init and "
       "solve write before the listing\n",
       edited(kLog, kCase, "")},
      // An inlet flow that the march's figures, to their six digits, do
      // not tell apart.
      {"an inlet flow 0.4 of a unit of the log's sixth digit off", small_listing("0.9", "0.1", "0.001000004"),
       "listing.tsv --log solve.log",
       "solve_summary: solve.log: not the log of the solve of listing.tsv: the log's case, 31 variables, 6 fixed, "
       "digest f0d001da3d6388a9, is not the listing's, 31 variables, 6 fixed, digest d7395bb0be3ac660\n",
       kLog},
      {"a log naming no grid", whole, "listing.tsv --log solve.log",
       "solve_summary: solve.log: the log names no grid of block RXR: it holds no line \"kolv: RXR: grid: ...\", "
       "which kolv init and solve write before the march\n",
       edited(kLog, "kolv: RXR: grid: lumping mode, 1 zones of 2 points, zone ends at Z 1\n", "")},
      // Two runs appended to one log: the one before failed before it
      // named a case, or solved another one.
      {"a log of a failed run and the solve", whole, "listing.tsv --log solve.log",
       "solve_summary: solve.log: the log holds 2 runs of kolv (the grid of block RXR named at lines 1 and 9): the "
       "summary takes the log of one run, as `kolv solve CASE 2> LOG` writes it, not one appended to\n",
       "kolv: RXR: grid: lumping mode, 1 zones of 2 points, zone ends at Z 1\n"
       "kolv: RXR: cannot start: RXR.INLET_PRES = 0 is not above 0\n" + kLog},
      {"a log of two solves", whole, "listing.tsv --log solve.log",
       "solve_summary: solve.log: the log holds 2 runs of kolv (the grid of block RXR named at lines 7 and 27): the "
       "summary takes the log of one run, as `kolv solve CASE 2> LOG` writes it, not one appended to\n",
       kLog + kLog},
      {"a log on another grid", whole, "listing.tsv --log solve.log",
       "solve_summary: solve.log: not the log of the solve of listing.tsv: the log's grid, 1 zone of 3 points, is "
       "not the listing's, 1 zone of 2 points\n",
       edited(kLog, "RXR: grid: lumping mode, 1 zones of 2 points, zone ends at Z 1\n",
              "RXR: grid: lumping mode, 1 zones of 3 points, zone ends at Z 1\n")},
      {"a solve of 0 iterations away from the march", whole, "listing.tsv --log solve.log",
       "solve_summary: solve.log: not the log of the solve of listing.tsv: the log's temperature at point [0,1], "
       "650 K, is not RXR.TEMP_[0,1] 656.125\n",
       edited(kLog, "converged in 1 iteration:", "converged in 0 iterations:")},
      {"a mass closure 0.6 of a unit of the log's third digit off", edited(whole, "100.135", "100.1356"),
       "listing.tsv --log solve.log",
       "solve_summary: solve.log: not the log of the solve of listing.tsv: the log's mass closure, outlet/inlet - 1 = "
       "+1.35e-03, is not the listing's +1.3560e-03\n",
       kLog},
      {"a mass closure 0.4 of a unit of the log's third digit off", edited(whole, "100.135", "100.1354"),
       "listing.tsv --log solve.log", "", kLog, 0},
      // The rounding of the closure's sums: 4 epsilons a fraction summed.
      {"a mass closure of 2.8 times its rounding where the log's is 0", edited(whole, "100.135", "100.000000000001"),
       "listing.tsv --log solve.log",
       "solve_summary: solve.log: not the log of the solve of listing.tsv: the log's mass closure, outlet/inlet - 1 = "
       "+0.00e+00, is not the listing's +9.9920e-15\n",
       noMass},
      {"a mass closure of half its rounding where the log's is 0", edited(whole, "100.135", "100.00000000000017"),
       "listing.tsv --log solve.log", "", noMass, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::remove("listing.tsv");
    std::remove("solve.log");
    if (std::string(row.label) != "no listing") write_file("listing.tsv", row.listing);
    if (!row.log.empty()) write_file("solve.log", row.log);
    const Outcome r = run_command(summary_command(row.args));
    EXPECT_EQ(r.status, row.status);
    if (row.status != 0) {
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(r.err, row.said);
  }
}

using rxinput::InputRow;
using rxinput::ReactorInput;

// A listing cut short, wherever it is cut (a killed solve, a full disk),
// is refused: none of it is summarised as if the outlet carried nothing.
// Cut at a line's end, the listing must still hold the reactor's outlet
// point and, in the fragment mode, the outlet aggregates after it; with
// the log, as many CALC variables as the solve had unknowns.
TEST_F(ReactorInput, SummaryRefusesAListingCutShort) {
  for (const bool fragments : {false, true}) {
    SCOPED_TRACE(fragments ? "fragments" : "lumping");
    const InputRow r{"whole", {}, fragments ? rxinput::fragments() : rxinput::lumping(), 0, ""};
    const Outcome solved = kolv("solve", r);
    ASSERT_EQ(solved.status, 0) << solved.err;
    write_file("solve.log", solved.err);
    const std::vector<std::string> listed = cli::split_lines(solved.out);
    // The line numbers where cuts fall: after the outlet's total flow (the
    // outlet spline's values not yet listed), at the last zone's start,
    // after the last point's Z, and before the listing's last line.
    auto first = [&](const std::string& part) {
      for (std::size_t k = 0; k < listed.size(); ++k)
        if (listed[k].find(part) != std::string::npos) return k + 1;
      ADD_FAILURE() << "no " << part;
      return std::size_t{0};
    };
    const std::size_t cuts[] = {first("\tRXR.OUTLET_MOLES\t"), first("_[2,0]\t") - 1, first("\tRXR.Z_[2,2]\t"),
                                listed.size() - 1};
    auto summary = [&](const std::string& text, bool withLog) {
      write_file("listing.tsv", text);
      return run_command(summary_command(withLog ? "listing.tsv --log solve.log" : "listing.tsv"));
    };
    for (const std::size_t cut : cuts) {
      SCOPED_TRACE(cut);
      std::string text;
      for (std::size_t k = 0; k < cut; ++k) text += listed[k] + "\n";
      const Outcome cutShort = summary(text, false);
      EXPECT_EQ(cutShort.status, 2);
      EXPECT_EQ(cutShort.out, "");
      EXPECT_EQ(cutShort.err.rfind("solve_summary: listing.tsv: the listing is cut short: it ends at ", 0), 0u)
          << cutShort.err;
      EXPECT_EQ(lines(cutShort.err), 1) << cutShort.err;
    }
    // Cut within a line, as a full disk cuts a block of output.
    const Outcome midLine = summary(solved.out.substr(0, solved.out.size() / 2), false);
    EXPECT_EQ(midLine.status, 2);
    EXPECT_EQ(midLine.err.rfind("solve_summary: listing.tsv: the listing is cut short: its line ", 0), 0u)
        << midLine.err;
    // Whole, with and without the log, and the march's listing with its
    // own log; not the declared values, nor a log of another solve: one
    // with ten times the unknowns, the march's beside the solution, one
    // whose mass closure parts from the listing's; nor a log of another
    // case: rates 0.2 decades faster (whole, or without the mass line
    // that tells its solution apart as well), or the march of zones that
    // end elsewhere.
    const Outcome declared = kolv("vars", r), marched = kolv("init", r);
    ASSERT_EQ(declared.status, 0) << declared.err;
    ASSERT_EQ(marched.status, 0) << marched.err;
    std::string otherMass = solved.err;
    const std::size_t lastDigit = otherMass.find("mass: outlet/inlet - 1 = ") + 29;
    otherMass[lastDigit] = otherMass[lastDigit] == '9' ? '8' : static_cast<char>(otherMass[lastDigit] + 1);
    InputRow faster = r, zoned = r, signFlipped = r;
    faster.values.push_back({"PAR.lgA_*", "-3.8"});
    // A connection copies the value into a second fixed variable: two
    // sign bits flipped, the march and its figures as they were.
    signFlipped.values.push_back({"PAR.lgA_Sat6H", "4"});
    zoned.config += "Spline_Prof 0.2 0.3 0.5\n";
    const Outcome otherCase = kolv("solve", faster), otherGrid = kolv("init", zoned);
    const Outcome flipped = kolv("solve", signFlipped);
    ASSERT_EQ(otherCase.status, 0) << otherCase.err;
    ASSERT_EQ(otherGrid.status, 0) << otherGrid.err;
    ASSERT_EQ(flipped.status, 0) << flipped.err;
    std::string massless;
    for (const std::string& line : cli::split_lines(otherCase.err))
      if (line.find(": mass: ") == std::string::npos) massless += line + "\n";
    struct Pair {
      const char* label;
      std::string listing, log;  // no log where empty
      const char* said;          // held by the line on stderr; none where taken
    };
    const Pair pairs[] = {
        {"whole, with the log", solved.out, solved.err, nullptr},
        {"whole, without the log", solved.out, "", nullptr},
        {"the march's listing with its log", marched.out, marched.err, nullptr},
        {"the declared values", declared.out, "",
         "listing.tsv: not a solve's listing: the bed's inlet point's RXR.MOLES_[0,0] 1 is not RXR.INLET_MOLES"},
        {"ten times the unknowns", solved.out, edited(solved.err, " unknowns\n", "0 unknowns\n"),
         "CALC variables where the log's solve had "},
        {"the march's listing with the solve's log", marched.out, solved.err, "the log's mass closure"},
        {"a mass closure a unit off in its last digit", solved.out, otherMass, "the log's mass closure"},
        {"another case", solved.out, otherCase.err, "the log's case, "},
        {"another case without its mass line", solved.out, massless, "the log's case, "},
        {"another case's solve, then this one's, in one log", solved.out, otherCase.err + solved.err,
         "the log holds 2 runs of kolv (the grid of block RXR named at lines "},
        {"this case's solve, then another's, in one log", solved.out, solved.err + otherCase.err,
         "the log holds 2 runs of kolv (the grid of block RXR named at lines "},
        {"one parameter's sign flipped", solved.out, flipped.err, "the log's case, "},
        {"the march of other zone ends", solved.out, otherGrid.err, "the log's grid ends zone 0 at Z 0.2, where "},
    };
    for (const Pair& pair : pairs) {
      SCOPED_TRACE(pair.label);
      write_file("solve.log", pair.log);
      const Outcome summarised = summary(pair.listing, !pair.log.empty());
      EXPECT_EQ(summarised.status, pair.said ? 2 : 0) << summarised.err;
      if (!pair.said) continue;
      EXPECT_NE(summarised.err.find(pair.said), std::string::npos) << summarised.err;
      EXPECT_EQ(lines(summarised.err), 1) << summarised.err;
    }
  }
}

// A run that failed writes no listing.  Given its log, the summary says
// that the run failed and repeats, each as it stands, the lines that say
// how it stopped: the block's line that ended its march with the host's
// line on its hook (not the integrator's own lines before them), Newton's
// verdict, the case's fault; with exit status 2.  The log of a run that
// did not fail leaves the empty listing refused as such.
TEST_F(ReactorInput, SummaryOfAFailedRunRepeatsHowItStopped) {
  struct Row {
    const char* label;
    std::vector<std::pair<std::string, std::string>> values;
    const char* command;
    int status;                     // of kolv
    std::vector<const char*> said;  // held by the lines after the first, one each; none where it did not fail
  };
  const Row rows[] = {
      {"a march that stalls", {{"RXR.INLET_Pres", "300"}}, "init", 2,
       {"kolv: RXR: point [0,1]: the integrator stopped at Z ", "kolv: RXR: user_init answered status 1"}},
      {"Newton's iterations run out", {}, "solve --max-iterations 0", 3,
       {"kolv: not converged: no convergence in 0 iterations: "}},
      {"a case naming no variable", {{"RXR.NOSUCH", "1"}}, "solve", 2, {": block RXR has no variable 'RXR.NOSUCH'"}},
      {"a solve that converged", {}, "solve", 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const Outcome run = kolv(row.command, InputRow{row.label, row.values, rxinput::lumping(), 0, ""});
    ASSERT_EQ(run.status, row.status) << run.err;
    write_file("listing.tsv", "");
    write_file("solve.log", run.err);
    const Outcome summary = run_command(summary_command("listing.tsv --log solve.log"));
    EXPECT_EQ(summary.status, 2);
    EXPECT_EQ(summary.out, "");
    if (row.said.empty()) {
      EXPECT_EQ(summary.err, "solve_summary: listing.tsv: the listing is empty\n");
      continue;
    }
    const std::vector<std::string> said = cli::split_lines(summary.err), logged = cli::split_lines(run.err);
    ASSERT_EQ(said.size(), row.said.size() + 1) << summary.err;
    EXPECT_EQ(said[0], "solve_summary: listing.tsv: the listing is empty: the run failed, as solve.log says:");
    for (std::size_t k = 0; k < row.said.size(); ++k) {
      EXPECT_EQ(said[k + 1].rfind("kolv: ", 0), 0u) << said[k + 1];
      EXPECT_NE(said[k + 1].find(row.said[k]), std::string::npos) << said[k + 1];
      EXPECT_NE(std::find(logged.begin(), logged.end(), said[k + 1]), logged.end()) << said[k + 1];
    }
  }
}

}  // namespace
