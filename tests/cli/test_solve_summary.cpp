// The solve summary of the main job (tools/solve_summary.py) on a small
// listing and log: what it repeats of the log, and its numbers.
#include <gtest/gtest.h>

#include <string>

#include "run_tool.h"
#include "support/fresh_dir.h"

namespace {

class SolveSummary : public FreshDirTest {};

// The listing of a lumping-mode reactor RXR fed hydrogen alone.
const char* const kListing =
    "1\tRXR.INLET_Moles\t0.001\t-1e+20\t1e+20\tKMOL/SEC\tCONST\n"
    "2\tRXR.INLET_Temp\t644\t-1e+20\t1e+20\tK\tCONST\n"
    "3\tRXR.INLET_Pres\t10000000\t-1e+20\t1e+20\tN/SQM\tCONST\n"
    "4\tRXR.INLET_H2\t1\t-1e+20\t1e+20\tFRACTION\tCONST\n"
    "5\tRXR.INLET_NH3\t0\t-1e+20\t1e+20\tFRACTION\tCONST\n"
    "6\tRXR.INLET_TOTAL_WT_LUMP\t1\t-1e+20\t1e+20\tFRACTION\tCALC\n"
    "7\tRXR.OutLET_Moles\t0.00099\t-1e+20\t1e+20\tKMOL/SEC\tCALC\n"
    "8\tRXR.OutLET_Temp\t656.125\t-1e+20\t1e+20\tK\tCALC\n"
    "9\tRXR.OutLET_Pres\t9999997.54\t-1e+20\t1e+20\tN/SQM\tCALC\n"
    "10\tRXR.OutLET_H2\t0.5\t-1e+20\t1e+20\tFRACTION\tCALC\n"
    "11\tRXR.OutLET_NH3\t0.5\t-1e+20\t1e+20\tFRACTION\tCALC\n"
    "12\tRXR.OutLET_WT_SPLINE_H2\t1\t-1e+20\t1e+20\tFRACTION\tCALC\n";

// The settings, the refused value, the grid and the mass closure of RXR
// (not of R2), each warning wherever it stands, and nothing else of the
// log.
const char* const kLog =
    "kolv: RXR: settings from ./KZRXRCfg.dat (the working folder)\n"
    "kolv: RXR: KZRXRCfg.dat: line 2: MaxCarbon 0 refused\n"
    "kolv: t.case:9: RXR.INLET_* skips 967 CALC variables (a pattern sets CONST ones only)\n"
    "kolv: t.case:1: warning: block P joins no other block: no connection feeds its ports or takes from them\n"
    "kolv: R2: grid: lumping mode, 5 zones of 2 points\n"
    "kolv: RXR: grid: lumping mode, 3 zones of 3 points, zone ends at Z 0.48 0.8 1\n"
    "kolv: RXR: point [0,0] Z 1e-10: flow 0.001 kmol/s, T 644 K, P 1e+07 Pa; 0 integrator calls\n"
    "kolv: RXR: march done: 9 points, 6 integrator calls (0 continued, 0 restarted), 31 right-hand sides\n"
    "newton\titeration\tscaled residual\tstep\tdamping\n"
    "newton\t0\t5.268e-10\t2.421e-05\t1\n"
    "newton\t1\t9.584e-12\t2.017e-11\t0\n"
    "kolv: times: residuals 0.086s (2 walks)\n"
    "kolv: RXR: warning: the grid is coarse\n"
    "kolv: converged in 1 iteration: scaled residual 9.584e-12, 2 unknowns\n"
    "kolv: R2: mass: outlet/inlet - 1 = -1.00e-08\n"
    "kolv: RXR: mass: outlet/inlet - 1 = +1.35e-03 (C +1.35e-03, H +1.35e-03)\n"
    "kolv: RXR: warning: the outlet carries 0.135 % more mass than the inlet\n";

TEST_F(SolveSummary, RepeatsSettingsGridMassAndWarningsAndPrintsPressuresAlike) {
  write_file("listing.tsv", kListing);
  write_file("solve.log", kLog);
  const std::string summary = std::string(KZ_PYTHON) + " " + KZ_SOURCE_DIR + "/tools/solve_summary.py listing.tsv";
  const Outcome r = run_command(summary + " --log solve.log");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "kolv: RXR: settings from ./KZRXRCfg.dat (the working folder)\n"
            "kolv: RXR: KZRXRCfg.dat: line 2: MaxCarbon 0 refused\n"
            "kolv: RXR: grid: lumping mode, 3 zones of 3 points, zone ends at Z 0.48 0.8 1\n"
            "\n"
            "temperature      644.00 K   ->     656.12 K\n"
            "pressure     10000000.0 Pa  ->  9999997.5 Pa\n"
            "molar flow        0.001 kmol/s ->    0.00099 kmol/s\n"
            "\n"
            "species                    in, kmol/s  out, kmol/s  conversion\n"
            "H2                         1.0000e-03   4.9500e-04      50.50%\n"
            "\n"
            "kolv: RXR: mass: outlet/inlet - 1 = +1.35e-03 (C +1.35e-03, H +1.35e-03)\n"
            "\n"
            "kolv: t.case:1: warning: block P joins no other block: no connection feeds its ports or takes from them\n"
            "kolv: RXR: warning: the grid is coarse\n"
            "kolv: RXR: warning: the outlet carries 0.135 % more mass than the inlet\n"
            "\n"
            "Newton: converged in 1 iteration: scaled residual 9.584e-12, 2 unknowns\n");

  // Without the log: the numbers alone.
  const Outcome bare = run_command(summary);
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(bare.out.rfind("temperature ", 0), 0u) << bare.out;
  EXPECT_EQ(bare.out.find("kolv: "), std::string::npos) << bare.out;
}

}  // namespace
