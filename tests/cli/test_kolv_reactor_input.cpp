// Hostile input to the reactor block through the driver's case path: the
// mild case with one value or one setting changed, run by `kolv init` in a
// fresh folder on a small network.  Each row gives the exit status and a
// piece of the line that says why; a refused input is refused before the
// march starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "reactor/config_search.h"
#include "reactor_input.h"

namespace {

using rxinput::fragments;
using rxinput::InputRow;
using rxinput::lumping;
using rxinput::ReactorInput;
using rxinput::Settings;

// A settings file that says MaxCarbon 10 after more than 1 MiB of
// comment lines: the reader never gets there.
std::string over_one_mebibyte() {
  std::string text = lumping();
  const std::string comment = "# " + std::string(1000, '-') + "\n";
  while (text.size() <= kMaxConfigFileBytes) text += comment;
  return text + "MaxCarbon 1\n";
}

// The mild feed replaced by the inlet fractions given: the mild species
// that they do not name at 0.
std::vector<std::pair<std::string, std::string>> feed_of(std::vector<std::pair<std::string, std::string>> values) {
  for (const char* name :
       {"RXR.INLET_H2", "RXR.INLET_A6_1_C7", "RXR.INLET_NP_C10", "RXR.INLET_A6_1_C10", "RXR.INLET_ET1_C5"})
    if (std::none_of(values.begin(), values.end(), [&](const auto& v) { return v.first == name; }))
      values.emplace_back(name, "0");
  return values;
}

// The mild bed at lgA -1 fed hydrogen with 15 % of an alkylbenzene;
// the same at a hundredth of the flow with rates a hundredth as fast.
const std::vector<std::pair<std::string, std::string>> kAlkylbenzene =
    feed_of({{"RXR.INLET_H2", "0.85"}, {"RXR.INLET_A6_1_C10", "0.15"}, {"PAR.lgA_*", "-1"}});
std::vector<std::pair<std::string, std::string>> slower(std::vector<std::pair<std::string, std::string>> values) {
  for (auto& v : values)
    if (v.first == "PAR.lgA_*") v.second = std::to_string(std::stod(v.second) - 2.0);
  values.emplace_back("RXR.INLET_Moles", "1e-5");
  return values;
}

// Hydrogen with 15 % of an alkylbenzene on the mild bed at every family's
// lgA and an inlet pressure (Pa) that its pressure drop all but takes up.
std::vector<std::pair<std::string, std::string>> spent_pressure(int lgA, const char* inlet) {
  return feed_of({{"RXR.INLET_H2", "0.85"},
                  {"RXR.INLET_A6_1_C10", "0.15"},
                  {"PAR.lgA_*", std::to_string(lgA)},
                  {"RXR.INLET_Pres", inlet}});
}

// The mild feed turned into hydrogen alone.
std::vector<std::pair<std::string, std::string>> hydrogen_alone() { return feed_of({{"RXR.INLET_H2", "1"}}); }

// A row of one value that the lumping network refuses before the march.
InputRow refused(const char* label, const char* variable, const char* value, const char* message) {
  return {label, {{variable, value}}, lumping(), 2, message};
}

const InputRow kRows[] = {
    // The fragment selection keeps H2 even when every molecule reaches a
    // fragment limit and no side chain is short.
    {"H2 carried whatever the fragment limits", {}, fragments("ARMMinSCLength -1\nARMMinDBE 0\n"), 0, "march done"},
    // A bed of any flow holds its flows at its own absolute tolerance, a
    // share of its inlet's flow: a tiny flow marches as the same bed at
    // 1e-3 kmol/s with rates as much faster would, and says nothing of the
    // tolerance.
    {"a tiny flow marches",
     {{"RXR.INLET_Moles", "5e-11"}},
     lumping(),
     0,
     "march done",
     Settings::CaseFolder,
     false,
     {"absolute tolerance"}},
    // Runge-Kutta steps hold no flow to the integrator's tolerance.
    {"a flow below the tolerance in Runge-Kutta steps",
     {{"RXR.INLET_Moles", "5e-9"}, {"PAR.lgA_*", "-10"}},
     lumping("ODESolverMode 0\n"),
     0,
     "march done",
     Settings::CaseFolder,
     false,
     {"absolute tolerance"}},

    // A feed that does not sum to 1.
    {"fragment feed summing to 2",
     {{"RXR.INLET_H2", "1.9"}},
     fragments(),
     2,
     "cannot start: the inlet fractions of the carried species sum to 2, not 1"},
    // The sum is judged to 1e-6: beyond it refused, within it taken.
    {"fragment feed 2e-6 over 1",
     {{"RXR.INLET_H2", "0.900002"}},
     fragments(),
     2,
     "cannot start: the inlet fractions of the carried species sum to 1.000002, not 1"},
    {"fragment feed 5e-7 over 1", {{"RXR.INLET_H2", "0.9000005"}}, fragments(), 0, "march done"},
    {"fragment feed short of excluded species",
     {},
     fragments("MaxCarbon 8\n"),
     2,
     "sum to 0.95, not 1 (the fragment mode takes them as given); fed but not carried: NP_C10 0.03, A6_1_C10 0.02"},
    {"lumping feed summing to 2",
     {{"RXR.INLET_H2", "1.9"}},
     lumping(),
     0,
     "the inlet fractions of the carried species sum to 2, not 1: the march takes them normalised, with an inlet "
     "flow of 0.002 kmol/s (the lumped total 2 x RXR.INLET_MOLES 0.001)"},
    {"excluded fed species named with their shares",
     {},
     lumping("MaxCarbon 8\n"),
     0,
     "fed but not carried (excluded by the settings), dropped from the feed: NP_C10 3 %, A6_1_C10 2 %; 5 % of the "
     "feed in all"},

    {"a core's feed handed to no carried species",
     {},
     rxtest::small_config(false),
     0,
     "fed but handed to no carried species (the carried species of their cores are all unfed), dropped from the "
     "feed: ET1_C5 2 % (its core carries ET1_C4 and ET1_C8 near it); 2 % of the feed in all: a core hands the feed "
     "of the species it does not carry to those it does that are fed, so feed one of those named beside, or set "
     "ARMMode 1 in KZRXRCfg.dat, whose fragment mode carries every species as fed\n"},
    // What is left of the feed, hydrogen, cannot be marched: the stop
    // says the feed was dropped, in either march.
    {"hydrogen left of a feed handed to no carried species",
     feed_of({{"RXR.INLET_H2", "0.98"}, {"RXR.INLET_ET1_C5", "0.02"}}), rxtest::small_config(false), 2,
     "such a stream cannot be marched; the stream is what is left of the feed once 2 % of it was dropped at the inlet "
     "(the species named above as dropped from the feed)\n",
     Settings::CaseFolder, false},
    {"hydrogen left of a feed the settings exclude", feed_of({{"RXR.INLET_H2", "0.97"}, {"RXR.INLET_NP_C10", "0.03"}}),
     lumping("MaxCarbon 8\n"), 2,
     "such a stream cannot be marched; the stream is what is left of the feed once 3 % of it was dropped at the inlet",
     Settings::CaseFolder, false},
    {"hydrogen left of a feed handed to no carried species, in Runge-Kutta steps",
     feed_of({{"RXR.INLET_H2", "0.98"}, {"RXR.INLET_ET1_C5", "0.02"}}),
     rxtest::small_config(false, "ODESolverMode 0\n"), 2,
     "such a stream cannot be marched; the stream is what is left of the feed once 2 % of it was dropped at the inlet "
     "(the species named above as dropped from the feed)\n",
     Settings::CaseFolder, false},

    // Values the march cannot start from.
    {"no inlet pressure", {{"RXR.INLET_Pres", "0"}}, lumping(), 2, "cannot start: RXR.INLET_PRES = 0 is not above 0"},
    {"negative inlet temperature",
     {{"RXR.INLET_Temp", "-644"}},
     lumping(),
     2,
     "cannot start: RXR.INLET_TEMP = -644 is not above 0"},
    {"bed of no length", {{"PAR.REACTOR_LENGTH", "0"}}, lumping(), 2, "RXR.REACTOR_LENGTH = 0 is not above 0"},
    {"particles of no size",
     {{"PAR.PARTICLE_DIAMETER", "-0.002"}},
     lumping(),
     2,
     "RXR.PARTICLE_DIAMETER = -0.002 is not above 0"},
    {"no voids", {{"PAR.VOID_FRACTION", "0"}}, lumping(), 2, "RXR.VOID_FRACTION = 0 is not above 0 and at most 1"},
    {"more voids than bed", {{"PAR.VOID_FRACTION", "1.5"}}, lumping(), 2, "RXR.VOID_FRACTION = 1.5 is not above 0"},
    {"negative flow", {{"RXR.INLET_Moles", "-1e-3"}}, lumping(), 2, "RXR.INLET_MOLES = -0.001 is not at least 0"},
    {"negative inlet fractions",
     {{"RXR.INLET_NP_C10", "-0.03"}, {"RXR.INLET_NH3", "-1"}},
     fragments(),
     2,
     "RXR.INLET_NH3 = -1 is not at least 0, nor are 1 more inlet fractions"},
    {"the parameter block's diameters give no cross-section",
     {{"PAR.REACTOR_INLET_ID", "1"}},
     lumping(),
     2,
     "RXR.REACTOR_SECTIONAREA = 0 is not above 0 (axial bed, RXR.REACTOR_INLET_ID 1, RXR.REACTOR_INLET_OD 1)"},
    {"no inlet flow",
     {{"RXR.INLET_Moles", "0"}},
     fragments(),
     2,
     "cannot start: no inlet flow (RXR.INLET_MOLES 0, carried inlet fractions summing to 1)"},
    // Catalyst, friction and kinetics: 0 means none, below 0 nothing.
    refused("negative particle density", "PAR.PARTICLE_DENSITY", "-1000",
            "RXR.PARTICLE_DENSITY = -1000 is not at least 0"),
    refused("negative turbulent friction", "PAR.TURB_COEF", "-100", "RXR.TURB_COEF = -100 is not at least 0"),
    refused("negative laminar friction", "PAR.LAM_COEF", "-100", "RXR.LAM_COEF = -100 is not at least 0"),
    refused("negative site amounts", "PAR.CAT_MOL_*", "-1",
            "RXR.CAT_MOL_MET_ADS = -1 is not at least 0, nor are 3 more site amounts"),
    refused("negative activation energies", "PAR.E0_*", "-1e6",
            "RXR.E0_SAT6HTH = -1000000 is not at least 0, nor are 20 more activation energies"),
    refused("a negative activity", "PAR.HDSTH_Act", "-0.5", "RXR.HDSTH_ACT = -0.5 is not at least 0"),
    {"no catalyst and no friction",
     {{"PAR.PARTICLE_DENSITY", "0"}, {"PAR.TURB_COEF", "0"}, {"PAR.LAM_COEF", "0"}, {"PAR.CAT_MOL_*", "0"}},
     lumping(),
     0,
     "march done"},
    // The axial bed's cross-section squares the diameters.
    refused("a negative outer diameter", "PAR.REACTOR_OutLET_OD", "-1", "RXR.REACTOR_INLET_OD = -1 is not at least 0"),
    refused("a negative inner diameter", "PAR.REACTOR_INLET_ID", "-0.5",
            "RXR.REACTOR_INLET_ID = -0.5 is not at least 0"),
    // The temperature's slope divides by the corrected heat capacity.
    {"a heat capacity of 0",
     {{"RXR.CPCorr_a", "0"}, {"RXR.CPCorr_b", "0"}},
     lumping(),
     2,
     "cannot start: the corrected heat capacity C x RXR.CPCORR_B + RXR.CPCORR_A is 0 at the inlet, not above 0 (C ",
     Settings::CaseFolder,
     true,
     {"RefTemp"}},
    {"a negative heat capacity",
     {{"RXR.CPCorr_b", "-1"}},
     lumping(),
     2,
     ", RXR.CPCORR_B -1, RXR.CPCORR_A 1e-09)",
     Settings::CaseFolder,
     true,
     {"RefTemp"}},
    // The species' heat capacities taken where their polynomials fall below
    // 0: at a reference temperature of 6440 K, or at an inlet that hot.
    {"a reference temperature that makes the heat capacity negative",
     {},
     lumping("RefTemp 6440\n"),
     2,
     "cannot start: the mixture heat capacity C is -0.0509060633 kcal/(mol K) at the inlet, not above 0: "
     "TempDepartureFunctionMode 0 takes every species' heat capacity at RefTemp, 6440 K (settings from "
     "./KZRXRCfg.dat), where the lowest of the stream's is A6_1_C10's, -1.09435 kcal/(mol K)",
     Settings::CaseFolder,
     true,
     {"CPCORR"}},
    // There a negative C with CPCorr_b below 0 raises the corrected heat
    // capacity: CPCorr_a is what keeps it below 0, and C is not blamed.
    {"corrections below 0 at a reference temperature that makes the heat capacity negative",
     {{"RXR.CPCorr_b", "-1"}, {"RXR.CPCorr_a", "-1"}},
     lumping("RefTemp 6440\n"),
     2,
     "cannot start: the corrected heat capacity C x RXR.CPCORR_B + RXR.CPCORR_A is -0.949093937 at the inlet, not "
     "above 0 (C -0.0509060633, RXR.CPCORR_B -1, RXR.CPCORR_A -1)",
     Settings::CaseFolder,
     true,
     {"the mixture heat capacity C is"}},
    {"an inlet temperature that makes the heat capacity negative",
     {{"RXR.INLET_Temp", "6440"}},
     lumping("TempDepartureFunctionMode 1\n"),
     2,
     "TempDepartureFunctionMode 1 takes every species' heat capacity at the point's temperature, RXR.INLET_TEMP 6440 "
     "K, where",
     Settings::CaseFolder,
     true,
     {"CPCORR", "RefTemp"}},
    // A corrected heat capacity so small that the temperature's slope
    // overflows, where the flows' slopes are finite.
    {"a temperature slope that overflows",
     {{"RXR.CPCorr_b", "0"}, {"RXR.CPCorr_a", "1e-310"}},
     lumping(),
     2,
     "cannot start: the slopes of the plug-flow state at the inlet are not finite: the temperature inf; the "
     "temperature's slope divides the heat the reactions release by the corrected heat capacity C x RXR.CPCORR_B + "
     "RXR.CPCORR_A, 1e-310 at the inlet",
     Settings::CaseFolder,
     true,
     {"RXR.INLET_TEMP"}},
    {"no heat capacity in an isothermal bed",
     {{"RXR.CPCorr_a", "0"}, {"RXR.CPCorr_b", "0"}},
     lumping("EnergyMode 0\n"),
     0,
     "march done"},
    // An isothermal bed divides by no heat capacity: a corrected one that
    // the corrections make tiny refuses nothing there.
    {"a tiny corrected heat capacity in an isothermal bed",
     {{"RXR.CPCorr_a", "0"}, {"RXR.CPCorr_b", "1e-4"}},
     lumping("EnergyMode 0\n"),
     0,
     "march done"},
    // The heat capacity grows with T past CPCorr_a as the bed warms.
    {"a heat capacity that falls to 0 in the bed",
     {{"RXR.CPCorr_a", "0.014"}, {"RXR.CPCorr_b", "-1"}, {"PAR.lgA_*", "-3"}},
     lumping("TempDepartureFunctionMode 1\n"),
     2,
     "point [0,1]: the corrected heat capacity C x RXR.CPCORR_B + RXR.CPCORR_A falls to -",
     Settings::CaseFolder,
     false,
     {"C is not above 0 there", "RefTemp"}},
    // In Runge-Kutta steps the capacity is lost at a stage (here the first
    // step's last), and the line gives that stage's own state, not the
    // step's end.
    {"a heat capacity that falls to 0 at a Runge-Kutta stage",
     {{"RXR.CPCorr_a", "0.014"}, {"RXR.CPCorr_b", "-1"}, {"PAR.lgA_*", "-3"}},
     lumping("TempDepartureFunctionMode 1\nODESolverMode 0\n"),
     2,
     "at its stage at Z 0.0333333334: there T 792.43 K, P 1e+07 Pa, flow 0.000995126 kmol/s, the corrected heat "
     "capacity C x RXR.CPCORR_B + RXR.CPCORR_A falls to -4.69614e-05 at Z 0.0333333334, T 792.43 K",
     Settings::CaseFolder,
     false},
    // A stage is judged for what its right-hand side needs before that is
    // taken: its flows may lie below 0 (the right-hand side there loses the
    // capacity, named with that stage's state), its temperature may not be
    // other than a number (named as such, before any right-hand side there).
    {"a heat capacity lost at a stage whose flows lie below 0",
     {{"RXR.CPCorr_a", "0.014"}, {"RXR.CPCorr_b", "-1"}, {"PAR.lgA_*", "1"}},
     lumping("TempDepartureFunctionMode 1\nODESolverMode 0\n"),
     2,
     "at its stage at Z 0.0166666668: there T 244649 K, P 1e+07 Pa, flow -0.0109868 kmol/s, the corrected heat "
     "capacity C x RXR.CPCORR_B + RXR.CPCORR_A falls to -56.5529 at Z 0.0166666668",
     Settings::CaseFolder,
     false},
    {"a stage whose temperature is no number",
     {{"PAR.lgA_*", "1"}},
     lumping("TempDepartureFunctionMode 1\nODESolverMode 0\n"),
     2,
     "at its stage at Z 0.0166666668: there T nan K, P 1e+07 Pa, flow -nan kmol/s, the state is not finite (T and the "
     "total flow are not numbers): the first value or slope along the step's stages that is not finite is the slope "
     "of the flow of H2, -nan, at its stage at Z 0.0166666668, where T 20439.3 K, P 1e+07 Pa, flow -0.0109868 "
     "kmol/s; before it the temperature changed fastest against its tolerance, by 1.19e+06 K per unit of Z at 644 K, "
     "at the step's start, Z 1e-10 (its tolerance within dZ 5.51e-13); the march stops at Z 1e-10 short of "
     "0.166666667",
     Settings::CaseFolder,
     false},
    // The corrections cancel the heat capacity as the composition moves: the
    // temperature's slope grows without bound while C x CPCorr_b + CPCorr_a
    // falls towards 0.
    {"a corrected heat capacity that falls towards 0",
     {{"RXR.CPCorr_b", "-1"}, {"RXR.CPCorr_a", "0.0131"}},
     lumping(),
     2,
     ": the temperature changes fastest, by 1.57e+17 per unit of Z, its tolerance within dZ 2.6e-22; the corrected "
     "heat capacity C x RXR.CPCORR_B + RXR.CPCORR_A, by which the temperature's slope divides, has fallen to 4.49e-14 "
     "there, 2.98e-10 of its 0.000150547 at the inlet",
     Settings::CaseFolder,
     false},
    // With every rate ten decades faster the bed runs away: at 7571 K, the
    // capacity fallen to a fortieth, its steps are still some 4e9 units in
    // the last place of Z.  Every state the integrator accepts keeps the
    // capacity above 0 (its iterates lose it from 22107 K on, and it rejects
    // them): it stalls at 39556 K, where the capacity has fallen to 5.7e-10
    // of the inlet's, and the line names that fall.
    {"a runaway on to where its corrected heat capacity falls towards 0",
     {{"RXR.CPCorr_b", "-1"}, {"RXR.CPCorr_a", "0.0131"}, {"PAR.lgA_*", "4"}},
     lumping(),
     2,
     "(state -1, too many steps: stalled, its step size down to 2.02e-25, 2 units in the last place of Z, after 23691 "
     "right-hand sides); there T 39555.6 K, P 1e+07 Pa, flow 0.000986511 kmol/s: the temperature changes fastest, by "
     "8.16e+24 per unit of Z, its tolerance within dZ 4.85e-30; the corrected heat capacity C x RXR.CPCORR_B + "
     "RXR.CPCORR_A, by which the temperature's slope divides, has fallen to 8.58e-14 there, 5.7e-10 of its "
     "0.000150547 at the inlet",
     Settings::CaseFolder,
     false,
     {"falls to"}},
    // Corrections that leave a corrected heat capacity below a thousandth of
    // the mixture's own at the inlet take the heat capacity away, in either
    // march mode: with CPCorr_a 0 the corrected capacity is CPCorr_b times
    // C, and the share is pinned at 9e-4 (refused) and 1.1e-3 (marched: its
    // first Runge-Kutta step, every rate ten decades faster than the mild
    // bed's, names the steps only).  A constant heat capacity given as
    // CPCorr_a with CPCorr_b 0 is taken.
    {"a corrected heat capacity tiny from the inlet on by CPCorr_a",
     {{"RXR.CPCorr_b", "0"}, {"RXR.CPCorr_a", "1e-300"}},
     lumping(),
     2,
     "cannot start: the corrected heat capacity C x RXR.CPCORR_B + RXR.CPCORR_A is 1e-300 at the inlet, 7.72e-299 of "
     "the mixture's own heat capacity C, 0.0129495 kcal/(mol K), below the 0.001 of it from which the march takes the "
     "corrections for a heat capacity (RXR.CPCORR_B 0, RXR.CPCORR_A 1e-300): they take the heat capacity away, and "
     "the temperature's slope divides by it (no correction is RXR.CPCORR_B 1 and RXR.CPCORR_A 0; a constant heat "
     "capacity is RXR.CPCORR_B 0 with that capacity as RXR.CPCORR_A)"},
    {"a corrected heat capacity tiny from the inlet on by CPCorr_b, in Runge-Kutta steps",
     {{"RXR.CPCorr_b", "1e-300"}, {"RXR.CPCorr_a", "0"}},
     lumping("ODESolverMode 0\n"),
     2,
     "cannot start: the corrected heat capacity C x RXR.CPCORR_B + RXR.CPCORR_A is 1.29e-302 at the inlet, 1e-300 of "
     "the mixture's own heat capacity C"},
    {"no correction meant as CPCorr_b 0",
     {{"RXR.CPCorr_b", "0"}},
     lumping(),
     2,
     "is 1e-09 at the inlet, 7.72e-08 of the mixture's own heat capacity C"},
    {"a corrected heat capacity just below a thousandth of the mixture's own",
     {{"RXR.CPCorr_b", "9e-4"}, {"RXR.CPCorr_a", "0"}, {"PAR.lgA_*", "4"}},
     lumping("ODESolverMode 0\n"),
     2,
     "cannot start: the corrected heat capacity C x RXR.CPCORR_B + RXR.CPCORR_A is 1.17e-05 at the inlet, 0.0009 of "
     "the mixture's own heat capacity C, 0.0129495 kcal/(mol K), below the 0.001 of it"},
    {"a corrected heat capacity just above a thousandth of the mixture's own",
     {{"RXR.CPCorr_b", "1.1e-3"}, {"RXR.CPCorr_a", "0"}, {"PAR.lgA_*", "4"}},
     lumping("ODESolverMode 0\n"),
     2,
     "; the march takes Runge-Kutta steps (ODESolverMode 0)",
     Settings::CaseFolder,
     false,
     {"heat capacity"}},
    {"a constant heat capacity through CPCorr_a",
     {{"RXR.CPCorr_b", "0"}, {"RXR.CPCorr_a", "0.013"}},
     lumping(),
     0,
     "march done"},
    // A mixture heat capacity below 0 is no scale: at RefTemp 6440 with
    // CPCorr_b -1e-4 the corrected capacity is a ten-thousandth of C's
    // size, yet the bed stops at its inlet with CPCorr_b -1 as well.
    {"a corrected heat capacity tiny against a mixture heat capacity below 0",
     {{"RXR.CPCorr_b", "-1e-4"}, {"RXR.CPCorr_a", "0"}},
     lumping("RefTemp 6440\n"),
     2,
     "there, at the last step it accepted, T 644.584 K, P 1e+07 Pa, flow 0.001 kmol/s: the temperature changes "
     "fastest",
     Settings::CaseFolder,
     false,
     {"heat capacity"}},
    {"slopes that are not finite at the inlet",
     {{"RXR.INLET_Temp", "1e308"}},
     lumping(),
     2,
     "cannot start: the slopes of the plug-flow state at the inlet are not finite: ",
     Settings::CaseFolder,
     true,
     {"balance D", "overflows"}},
    // Kinetics that overflow name the first of their stages that is not
    // finite, and the inputs it comes from: the rate constants (of a
    // pre-exponential factor, or of an activation energy), the rates of
    // rate constants that are finite, the heat those rates release.
    {"rate constants that overflow",
     {{"PAR.lgA_*", "400"}},
     lumping(),
     2,
     "cannot start: the slopes of the plug-flow state at the inlet are not finite: H2's flow -nan and 77 more flows, "
     "the temperature nan; the forward rate constants of 124 of the 124 active reactions are not finite, the first "
     "that of Sat6HTh2 (family Sat6HTh): inf = exp(ln 10 x RXR.LGA_SAT6HTH 400 - A / (R T)) at T 644 K, with the "
     "activation energy A = RXR.ALPHA_SAT6HTH 0.25 x dH -53.1213806 + RXR.E0_SAT6HTH 30 = 16.7196549 kcal/mol\n",
     Settings::CaseFolder,
     true,
     {"RXR.INLET_TEMP"}},
    {"an activation energy that overflows the rate constants",
     {{"PAR.alpha_*", "1e3"}},
     lumping(),
     2,
     "the forward rate constants of 124 of the 124 active reactions are not finite, the first that of Sat6HTh2 "
     "(family Sat6HTh): inf = exp(ln 10 x RXR.LGA_SAT6HTH -4 - A / (R T)) at T 644 K, with the activation energy A = "
     "RXR.ALPHA_SAT6HTH 1000 x dH -53.1213806 + RXR.E0_SAT6HTH 30 = -53091.3806 kcal/mol\n"},
    {"rates that overflow from finite rate constants",
     {{"PAR.lgA_*", "308"}},
     lumping(),
     2,
     "; the rates of 3 of the 124 active reactions are not finite, the first that of Sat6H1 (family Sat6H), inf, whose "
     "forward rate constant is 2.14382106e+302 = exp(ln 10 x RXR.LGA_SAT6H 308 - A / (R T)) at T 644 K",
     Settings::CaseFolder,
     true,
     {"RXR.INLET_TEMP"}},
    // Over a corrected heat capacity of at least a thousandth of the
    // mixture's own, the rates are named; below it, the capacity.
    {"heat that overflows the temperature's slope",
     {{"PAR.lgA_*", "305"}},
     lumping(),
     2,
     "not finite: the temperature inf; the temperature's slope divides the heat the reactions release by the corrected "
     "heat capacity 0.0129 (C 0.0129495) times the total flow, 0.001 kmol/s, and the quotient overflows: the rates "
     "reach 9.68309736e+302, that of HDSTH8H32 (family HDSTH8H), whose forward rate constant is 2.06031662e+300",
     Settings::CaseFolder,
     true,
     {"CPCORR"}},
    {"heat that overflows over a capacity share just above a thousandth",
     {{"PAR.lgA_*", "305"}, {"RXR.CPCorr_b", "1.01e-3"}},
     lumping(),
     2,
     "heat capacity 1.31e-05 (C 0.0129495) times the total flow, 0.001 kmol/s, and the quotient overflows: the rates "
     "reach 9.68309736e+302",
     Settings::CaseFolder,
     true,
     {"CPCORR"}},
    {"heat that overflows over a capacity share just below a thousandth",
     {{"PAR.lgA_*", "305"}, {"RXR.CPCorr_b", "0.99e-3"}},
     lumping(),
     2,
     "the temperature's slope divides the heat the reactions release by the corrected heat capacity C x RXR.CPCORR_B "
     "+ RXR.CPCORR_A, 1.28e-05 at the inlet",
     Settings::CaseFolder,
     true,
     {"the rates reach"}},
    // Kinetics whose first slopes are finite, yet cross a tolerance within
    // less than the smallest step Z resolves at the inlet: the march stops
    // there at once, naming the kinetics, of every family or of one.
    {"kinetics that no step can follow",
     {{"PAR.lgA_*", "300"}},
     lumping(),
     2,
     "the temperature changes fastest, by 1.19e+305 per unit of Z, its tolerance within dZ 5.51e-312, below the "
     "smallest step the position resolves there, dZ 1.29e-26: no step can follow the kinetics: the rates reach "
     "9.68309736e+297, that of HDSTH8H32 (family HDSTH8H), whose forward rate constant is 2.06031662e+295 = exp(ln 10 "
     "x RXR.LGA_HDSTH8H 300 - A / (R T))",
     Settings::CaseFolder,
     false},
    {"one family's kinetics that no step can follow",
     {{"PAR.lgA_ISOM", "308"}},
     lumping(),
     2,
     "the temperature changes fastest, by 1.83e+300 per unit of Z, its tolerance within dZ 3.57e-307, below the "
     "smallest step the position resolves there, dZ 1.29e-26: no step can follow the kinetics: the rates reach "
     "5.68782889e+294, that of ISOM1 (family ISOM), whose forward rate constant is 9.51778595e+297 = exp(ln 10 x "
     "RXR.LGA_ISOM 308 - A / (R T))",
     Settings::CaseFolder,
     false},
    // A dilute alkylbenzene: the first step's middle stage, 72 K warmer,
    // turns its hydrogenation back and the next stage lands at 145 K,
    // where the pressure's slope is not finite; the state that is not
    // finite keeps the inlet's T and flow, and the line names that stage
    // and the temperature that ran away to it, with the rate that drove
    // it.
    {"a stage that is not finite after the temperature ran away",
     feed_of({{"RXR.INLET_H2", "0.995"}, {"RXR.INLET_A6_1_C10", "0.005"}, {"PAR.lgA_*", "0"}}),
     lumping("ODESolverMode 0\nRK4Cell_No 3\n"), 2,
     "there T 644 K, P -inf Pa, flow 0.001 kmol/s, the state is not finite (P is infinite): the first value or slope "
     "along the step's stages that is not finite is the slope of the pressure, -inf, at its stage at Z 0.0277777779, "
     "where T 145.4 K, P 1e+07 Pa, flow 0.00120572 kmol/s; before it the temperature changed fastest against its "
     "tolerance, by -1.79e+04 K per unit of Z at 716.293 K, at its stage at Z 0.0277777779 (its tolerance within dZ "
     "4.05e-11), where the rates reach -0.00104771151, that of Sat6H1 (family Sat6H), whose forward rate constant is "
     "8.00424616e-06 = exp(ln 10 x RXR.LGA_SAT6H 0 - A / (R T)) at T 716.292743 K, with the activation energy A = "
     "RXR.ALPHA_SAT6H 0.25 x dH -53.1213806 + RXR.E0_SAT6H 30 = 16.7196549 kcal/mol; the march stops at Z 1e-10",
     Settings::CaseFolder, false},
    // Hydrogen alone: the blend of its viscosity data drops more pressure
    // than the bed has; the march stops where the pressure goes.
    {"a pressure drop beyond the inlet pressure",
     hydrogen_alone(),
     lumping(),
     2,
     "point [0,1] Z 0.166667: the pressure falls to -",
     Settings::CaseFolder,
     false,
     {"what is left of the feed"}},
    // The mild feed on the thinned network drops ET1_C5, 2 % of it, yet
    // the stream whose pressure the bed uses up is one the march can take:
    // the stop says nothing of the dropped feed.
    {"a pressure used up in a stream the march can take, of a feed in part dropped",
     {{"RXR.INLET_Pres", "500"}},
     rxtest::small_config(false),
     2,
     "the bed's pressure drop takes up its inlet pressure; the mixture's viscosity there is 5.78e-22, 15.7 % of its "
     "mass being species whose viscosity is the constant exp(25) (hydrogen, ammonia and the heaviest lumps)\n",
     Settings::CaseFolder,
     false,
     {"what is left of the feed"}},
    {"a radial bed without an inlet",
     {{"PAR.REACTOR_INLET_ID", "-1"}},
     lumping("ReactorType 1\n"),
     2,
     "RXR.REACTOR_INLET_ID = -1 is not above 0 (radial bed: the gas enters through a flow area of REACTOR_INLET_ID x "
     "pi x RXR.REACTOR_LENGTH 3 = -9.42477795 m2)"},
    {"a radial bed of no thickness",
     {{"PAR.REACTOR_INLET_ID", "1"}},
     lumping("ReactorType 1\n"),
     2,
     "is not above 0 (radial bed"},

    // Beds the integrator cannot march through: each ends after one stalled
    // call or one that fails outright, with the state code in words, where
    // it stopped and the likely cause.
    {"an inlet pressure of 1 Pa",
     {{"RXR.INLET_Pres", "1"}},
     lumping(),
     2,
     "(state -1, too many steps: stalled, its step size down to ",
     Settings::CaseFolder,
     false},
    {"an inlet pressure of 100 Pa",
     {{"RXR.INLET_Pres", "100"}},
     lumping(),
     2,
     "Pa against 100 Pa at the inlet, changing by -",
     Settings::CaseFolder,
     false},
    {"particles of 3e-7 m",
     {{"PAR.PARTICLE_DIAMETER", "3e-7"}},
     lumping(),
     2,
     "the pressure heads to 0 (",
     Settings::CaseFolder,
     false},
    {"particles of 1e-100 m",
     {{"PAR.PARTICLE_DIAMETER", "1e-100"}},
     lumping(),
     2,
     "(state -3, the step size fell to 0); there T 644 K, P 1e+07 Pa, flow 0.001 kmol/s: the pressure heads to 0",
     Settings::CaseFolder,
     false},
    {"a void fraction of 1e-3",
     {{"PAR.VOID_FRACTION", "1e-3"}},
     lumping(),
     2,
     "the bed's pressure drop takes up its inlet pressure",
     Settings::CaseFolder,
     false},
    {"a void fraction of 1e-50",
     {{"PAR.VOID_FRACTION", "1e-50"}},
     lumping(),
     2,
     "the bed's pressure drop takes up its inlet pressure",
     Settings::CaseFolder,
     false},
    // At 1e-30 kmol/s the mild example's rates are those of its bed at
    // 1e-3 kmol/s raised by 27 decades: their terms lie far beyond what
    // double precision resolves against the flows, and the march stops,
    // saying so (its hydrogen, nine tenths of the stream, is not used up).
    {"an inlet flow of 1e-30 kmol/s",
     {{"RXR.INLET_Moles", "1e-30"}},
     lumping(),
     2,
     "times the 4.5e+15 within which double precision resolves their difference: the march cannot tell the bed's "
     "equilibrium from the rounding of its net rates",
     Settings::CaseFolder,
     false,
     {"hydrogen is used up"}},
    {"a Runge-Kutta march beyond the budget",
     {},
     lumping("ODESolverMode 0\nRK4Cell_No 2147483647\n"),
     2,
     "cannot start: the Runge-Kutta march (ODESolverMode 0) takes RK4Cell_No 2147483647 steps in each of its 6 "
     "intervals, 4 right-hand sides a step: 51539607528 right-hand sides, more than the march's budget of 5500000"},
    {"an inlet flow of 1e-155 kmol/s",
     {{"RXR.INLET_Moles", "1e-155"}},
     lumping(),
     2,
     "point [0,1]: the integrator stopped at Z 1e-10 short of ",
     Settings::CaseFolder,
     false},
    // The flows' absolute tolerance goes no lower than where the
    // integrator's error weights leave double precision's normal range:
    // flows of 1e-307 kmol/s lie below it.
    {"an inlet flow of 1e-307 kmol/s",
     {{"RXR.INLET_Moles", "1e-307"}},
     fragments(),
     2,
     "; the total flow lies below the integrator's absolute tolerance of 1.00208e-292 kmol/s (RXR.INLET_MOLES is "
     "1e-307)",
     Settings::CaseFolder,
     false},

    // Where the settings came from, and what they refused.
    {"built-in settings", {}, "", 0, "built-in settings: no KZRXRCfg.dat in the working folder", Settings::None},
    {"settings in the case folder", {}, lumping(), 0, "settings from ./KZRXRCfg.dat (the working folder)"},
    {"settings in the temporary folder", {}, lumping(), 0, "KZRXRCfg.dat (the temporary folder)", Settings::TempFolder},
    {"a key out of range",
     {},
     lumping("Spline_No 0\n"),
     0,
     "KZRXRCfg.dat: line 5: Spline_No 0 refused: outside 1 .. 50"},
    // The Runge-Kutta march keeps its 5 steps an interval.
    {"an integer setting written with an exponent",
     {},
     lumping("ODESolverMode 0\nRK4Cell_No 1e9\n"),
     0,
     "KZRXRCfg.dat: line 6: RK4Cell_No 1e9 refused: an integer setting takes no exponent, and cut at the 'e' it would "
     "read 1 (the default 5 stands)",
     Settings::CaseFolder,
     true,
     {"read as 1"}},
    {"a file over 1 MiB", {}, over_one_mebibyte(), 0, "KZRXRCfg.dat: longer than 1 MiB: the rest was not read"},
    {"H2 excluded",
     {},
     lumping("ExcludeSPC H2 NH3\n"),
     0,
     "KZRXRCfg.dat: line 5: ExcludeSPC H2 refused: the block always carries H2"},
    // The byte-order mark: MaxCarbon 8 on the first line still counts.
    {"byte-order mark", {}, "\xEF\xBB\xBFMaxCarbon 8\n", 0, "dropped from the feed: NP_C10 3 %"},
    {"negative zone fractions",
     {},
     lumping("Spline_Prof -1 1 1\n"),
     0,
     "KZRXRCfg.dat: Spline_Prof refused: the fraction -1 is not above 0; the zones keep equal lengths"},
    {"huge zone fractions of opposite signs",
     {},
     lumping("Spline_Prof 1e308 -1e308 1\n"),
     0,
     "Spline_Prof refused: the fraction -1e+308 is not above 0"},
    // The type string's integers passed over ("block RXR" is the case's
    // line that makes the reactor).
    {"a type string of one integer",
     {{"block RXR", "KZEORXR,25"}},
     "",
     0,
     "kolv: RXR: type string: 25 ignored: a reactor type string gives 2 integers or 6, not 1\n",
     Settings::None},
    {"a type string's integers beside a settings file",
     {{"block RXR", "KZEORXR,25,6"}},
     lumping(),
     0,
     "kolv: RXR: type string: MinLumpCarbon 25 unused: the settings come from ./KZRXRCfg.dat\n"
     "kolv: RXR: type string: LumpCarbonInterval 6 unused: the settings come from ./KZRXRCfg.dat\n"},

    // A state that turns into no number after the first step: hydrogen's
    // adsorption constant on the metal sites, exp(-1e5 / R / T + 78069.3),
    // is 1 at the inlet and overflows as the bed warms past 649.9 K; the
    // Runge-Kutta step that gets there ends the march.
    {"a state that turns into no number after the first step",
     {{"PAR.MET_ADS_H2_NDGV", "-1e5"}, {"PAR.MET_ADS_H2_CONST_NDGV", "78069.31959139483"}},
     lumping("ODESolverMode 0\n"),
     2,
     "point [1,1]: a Runge-Kutta step from Z 0.433333333 to 0.466666667 leaves the states the march goes on from at "
     "its stage at Z 0.45: there T ",
     Settings::CaseFolder,
     false,
     {"heads to 0", "too few", "swings"}},
    // Runge-Kutta steps that the bed's reactions outrun: one step is longer
    // than the method can take where a flow falls that fast (its middle
    // stages take flows below 0, and the right-hand side there sends the
    // last stage below 0 K and 0 Pa), or the first lands below 0 K, where
    // shorter ones cross the rest of the interval.  Only a count that ends
    // where twice as many steps do is advised: at lgA -2, 128 is the first
    // to end where 256 do; at lgA 0, 320 crosses and ends 0.02 K from the
    // integrator's 769.06 K, yet 640 and 1280 still part by 2.7e-4 K.
    // Marches of the whole bed bear the advice out: 128 steps an interval
    // end where 256 do at every point, and the integrator marches both
    // beds.
    {"Runge-Kutta steps that a falling flow outruns",
     {{"PAR.lgA_*", "1"}},
     lumping("ODESolverMode 0\n"),
     2,
     "point [0,1]: a Runge-Kutta step from Z 1e-10 to 0.0333333334 leaves the states the march goes on from at its "
     "stage at Z 0.0333333334: there T -34750.1 K, P -1.16066e+13 Pa, flow 53979.3 kmol/s, the pressure is not above "
     "0; the march stops at Z 1e-10 short of 0.166666667, where T 644 K, P 1e+07 Pa, flow 0.001 kmol/s; finer steps, "
     "up to RK4Cell_No 1280, get no further: the temperature changes fastest, by 1.19e+06 per unit of Z, its tolerance "
     "within dZ 5.51e-13; the march takes Runge-Kutta steps (ODESolverMode 0), RK4Cell_No 5 per interval, each of dZ "
     "0.0333, and from Z 1e-10 one step is 380 times the length over which ET1_C5's flow would be used up at its rate "
     "there, beyond the 2.785 at which such a step swings instead of damping, and finer steps, up to RK4Cell_No 1280, "
     "do not cross the interval: march with the integrator (ODESolverMode 1)",
     Settings::CaseFolder,
     false,
     {"raise RK4Cell_No", "below 0 by more"}},
    {"the integrator marches that bed", {{"PAR.lgA_*", "1"}}, lumping(), 0, "march done"},
    {"Runge-Kutta steps that shorter ones outdo",
     {{"PAR.lgA_*", "-2"}},
     lumping("ODESolverMode 0\nRK4Cell_No 1\n"),
     2,
     "point [0,1]: a Runge-Kutta step from Z 1e-10 to 0.166666667 leaves the states the march goes on from: there T "
     "-121008 K, P 1e+07 Pa, flow 0.0875181 kmol/s, the temperature is not above 0; the march stops at Z 1e-10 short "
     "of 0.166666667, where T 644 K, P 1e+07 Pa, flow 0.001 kmol/s; the march takes Runge-Kutta steps (ODESolverMode "
     "0), RK4Cell_No 1 per interval, each of dZ 0.167, and from Z 1e-10 one step leaves the states the march goes on "
     "from, while 128 steps over the rest of the interval, 128 times as many, stay within them and end where twice "
     "as many do, within the march's tolerances and 0.02 of the pressure: the steps are too few for this bed; a march "
     "of RK4Cell_No 128 crosses "
     "the bed and ends where one of twice as many steps does at every point, within those tolerances: raise "
     "RK4Cell_No to 128 or march with the integrator (ODESolverMode 1), whose march crosses the bed as well",
     Settings::CaseFolder,
     false},
    {"Runge-Kutta steps that shorter ones outdo, to no end that finer ones confirm",
     {{"PAR.lgA_*", "0"}},
     lumping("ODESolverMode 0\n"),
     2,
     "one step leaves the states the march goes on from, while 320 steps over the rest of the interval (RK4Cell_No "
     "320) stay within them, yet with RK4Cell_No 640 the temperature ends at 769.06126 and with twice as many at "
     "769.061533, beyond the march's tolerances, and up to RK4Cell_No 1280, the finest the march's budget and the "
     "replay's work allow, no count below it ends where twice as many do: march with the integrator (ODESolverMode 1)",
     Settings::CaseFolder,
     false,
     {"raise RK4Cell_No"}},
    {"the integrator marches that bed too", {{"PAR.lgA_*", "-2"}}, lumping(), 0, "march done"},
    // A hotter bed heats on: 80 steps an interval cross the first interval
    // and end where 160 do there, yet the march of 80 stops further down,
    // and the march of 320 is the first to end where one of 640 does at
    // every point.  Followed, the advice marches.
    {"Runge-Kutta steps that the rest of the bed outruns",
     {{"RXR.INLET_Temp", "900"}},
     lumping("ODESolverMode 0\n"),
     2,
     "one step leaves the states the march goes on from, while 80 steps over the rest of the interval, 16 times as "
     "many, stay within them and end where twice as many do, within the march's tolerances and 0.02 of the pressure: "
     "the steps are too few for "
     "this bed; a march of RK4Cell_No 320 crosses the bed and ends where one of twice as many steps does at every "
     "point, within those tolerances: raise RK4Cell_No to 320 or march with the integrator (ODESolverMode 1), whose "
     "march crosses the bed as well",
     Settings::CaseFolder,
     false},
    {"the interval's count does not march that bed",
     {{"RXR.INLET_Temp", "900"}},
     lumping("ODESolverMode 0\nRK4Cell_No 80\n"),
     2,
     "a Runge-Kutta step from Z 0.375 to 0.377083333 does not follow the bed",
     Settings::CaseFolder,
     false},
    {"the count the marches of the bed bear out marches it",
     {{"RXR.INLET_Temp", "900"}},
     lumping("ODESolverMode 0\nRK4Cell_No 320\n"),
     0,
     "march done"},
    // Runge-Kutta steps judged by their course.  A feed of 15 % of an
    // alkylbenzene, whose hydrogenation nears its equilibrium fast: steps of
    // dZ 1/30 swing about it (the integrator's march stays at 749.5 K from
    // the first point on, the steps' would hand over 699.6, 734.3, 705.3 ...
    // K), and the fifth is refused, T falling by 44.1 K where its start
    // slope forecasts a rise of 18.4 K; with RK4Cell_No 7 the steps settle
    // 5.7 K short of the equilibrium, where the slope still forecasts 13.1 K
    // a step.  The same at a hundredth of the flow, with rates a hundredth
    // as fast; in the fragment mode the steps take a flow below 0 first.
    // Each piece of advice, followed, marches.
    {"Runge-Kutta steps that swing about an equilibrium", kAlkylbenzene, lumping("ODESolverMode 0\n"), 2,
     "point [0,1]: a Runge-Kutta step from Z 0.133333333 to 0.166666667 does not follow the bed: there T 699.632 K, P "
     "1e+07 Pa, flow 0.000945691 kmol/s, T changes by -44.1 K where the slope at its start forecasts 18.4 K (the step "
     "times that slope), -2.4 of it, below the 0.05 of it that "
     "a step following the bed keeps; the march stops at Z 0.133333333 short of 0.166666667, where T 743.761 K",
     Settings::CaseFolder, false},
    {"Runge-Kutta steps that settle short of an equilibrium", kAlkylbenzene, lumping("ODESolverMode 0\nRK4Cell_No 7\n"),
     2,
     "does not follow the bed: there T 743.758 K, P 1e+07 Pa, flow 0.000903571 kmol/s, T changes by -0.0471 "
     "K where the slope at its start forecasts 13.1 K (the step times that slope), -0.0036 of it, below the 0.05",
     Settings::CaseFolder, false},
    {"Runge-Kutta steps that swing about an equilibrium at a hundredth of the flow", slower(kAlkylbenzene),
     lumping("ODESolverMode 0\n"), 2,
     "does not follow the bed: there T 699.632 K, P 1e+07 Pa, flow 9.45691e-06 kmol/s, T changes by -44.1 K",
     Settings::CaseFolder, false},
    {"Runge-Kutta steps near an equilibrium in the fragment mode", kAlkylbenzene, fragments("ODESolverMode 0\n"), 2,
     "leaves the states the march goes on from: there T 679.766 K", Settings::CaseFolder, false},
    {"the count advised marches that bed", kAlkylbenzene, lumping("ODESolverMode 0\nRK4Cell_No 320\n"), 0,
     "march done"},
    {"the integrator marches that bed as well", kAlkylbenzene, lumping(), 0, "march done"},
    // The mild bed at lgA -1.5: steps of 13 an interval take ET1_C5's flow
    // to -6.5e-8 kmol/s at a middle stage and end every step above 0: the
    // march hands over points within 0.004 K of the integrator's, as it does
    // at a hundredth of the flow.
    {"Runge-Kutta steps whose middle stages take a flow below 0",
     {{"PAR.lgA_*", "-1.5"}},
     lumping("ODESolverMode 0\nRK4Cell_No 13\n"),
     0,
     "march done",
     Settings::CaseFolder,
     false},
    {"the same steps at a hundredth of the flow",
     {{"PAR.lgA_*", "-3.5"}, {"RXR.INLET_Moles", "1e-5"}},
     lumping("ODESolverMode 0\nRK4Cell_No 13\n"),
     0,
     "march done",
     Settings::CaseFolder,
     false},
    // The mild bed at lgA -2: its steps depart from their forecasts as the
    // bed warms by 120 K in the first interval.  Steps of 4 an interval hand
    // over a first point 1.7 K short of the integrator's, and twice as many
    // end 1.69 K from it: the point is refused; steps of 5 end 0.45 K short,
    // twice as many 0.44 K from them, and the march completes.
    {"a point that twice as many steps do not confirm",
     {{"PAR.lgA_*", "-2"}},
     lumping("ODESolverMode 0\nRK4Cell_No 4\n"),
     2,
     "point [0,1]: the Runge-Kutta steps from Z 1e-10 to 0.166666667, RK4Cell_No 4, hand over a point that twice as "
     "many steps do not confirm: there T 766.37 K, P 1e+07 Pa, flow 0.000923917 kmol/s, twice as many steps from the "
     "point before end at T 768.057 K, 1.69 K from it, and their flows 1.3e-06 kmol/s from its (the root of the sum of "
     "the squares of the differences), 0.00141 of the total flow, beyond the 0.5 K and the 0.0005 of the total flow "
     "within which they confirm a point; the march stops at Z 1e-10 short of 0.166666667, where T 644 K",
     Settings::CaseFolder,
     false},
    {"a point that twice as many steps confirm",
     {{"PAR.lgA_*", "-2"}},
     lumping("ODESolverMode 0\nRK4Cell_No 5\n"),
     0,
     "march done",
     Settings::CaseFolder,
     false},
    // The alkylbenzene at lgA 0 over a heat capacity 30 times its own: one
    // step an interval ends 0.4 K and 0.8 % of the flow from two, while 32
    // cross the interval and end where 64 do.
    {"a point that twice as many steps do not confirm, where finer ones cross the interval",
     feed_of({{"RXR.INLET_H2", "0.85"},
              {"RXR.INLET_A6_1_C10", "0.15"},
              {"PAR.lgA_*", "0"},
              {"RXR.CPCorr_b", "30"},
              {"RXR.CPCorr_a", "0"}}),
     lumping("ODESolverMode 0\nRK4Cell_No 1\n"), 2,
     "from Z 1e-10 the steps of the interval hand over a point that twice as many steps do not confirm, while 32 "
     "steps over the rest of the interval, 32 times as many, cross it and end where twice as many do, within the "
     "march's tolerances and 0.02 of the pressure",
     Settings::CaseFolder, false},
    // Runge-Kutta steps over a bed whose pressure drop takes up its inlet
    // pressure: the step that takes a slope below 0 Pa ends the march (from
    // there the slope, -1 / P as it falls, turns and would carry the
    // pressure back up), and finer steps stop where the integrator does
    // (Z 0.0435 and 0.0156), the pressure heading to 0; no count of steps
    // crosses it.
    {"Runge-Kutta steps that land below 0 Pa",
     {{"RXR.INLET_Pres", "500"}},
     lumping("ODESolverMode 0\n"),
     2,
     "the pressure is not above 0; the march stops at Z 0.0333333334 short of 0.166666667, where T 644 K, P 240.926 "
     "Pa, flow 0.001 kmol/s; finer steps, RK4Cell_No 2560, stop at Z 0.0434244793, where T 644 K, P 3.59108 Pa, flow "
     "0.001 kmol/s: the pressure heads to 0 (",
     Settings::CaseFolder,
     false,
     {"too few", "swings"}},
    {"Runge-Kutta steps from 300 Pa",
     {{"RXR.INLET_Pres", "300"}},
     lumping("ODESolverMode 0\n"),
     2,
     "; finer steps, RK4Cell_No 1280, stop at Z 0.0156250001, where T 644 K, P 11.6864 Pa, flow 0.001 kmol/s: the "
     "pressure heads to 0 (11.7 Pa against 300 Pa at the inlet, changing by -2.46e+05 Pa per unit of Z): the bed's "
     "pressure drop takes up its inlet pressure",
     Settings::CaseFolder,
     false,
     {"too few", "swings"}},
    // Hydrogen with 15 % of an alkylbenzene at 3050 Pa: the bed's pressure
    // drop takes it up at Z 0.9973, where the integrator stops.  One or two
    // Runge-Kutta steps in the last interval stay above 0 and hand over 75.5
    // or 0.75 Pa at the outlet, each step's change of the pressure beyond
    // its forecast; twice as many steps from the point before fall to 0 Pa,
    // and the point is refused.  At 3054 Pa, where the pressure runs out at
    // Z 0.9998, two steps cross the interval, ending 0.31 of the pressure
    // from one, and no count ends where twice as many do: the finest stop
    // where the pressure heads to 0, and the integrator is not tried.  At
    // 3100 Pa one step hands over 528.6 Pa (the integrator's march 530.9
    // Pa), two 529.9 Pa, 0.0024 of it apart: the march completes.
    {"one Runge-Kutta step over the end of the bed's pressure",
     spent_pressure(-2, "3050"),
     lumping("ODESolverMode 0\nRK4Cell_No 1\n"),
     2,
     "point [2,2]: the Runge-Kutta steps from Z 0.833333333 to 1, RK4Cell_No 1, hand over a point that twice as many "
     "steps do not confirm: there T 644 K, P 75.4602 Pa, flow 0.001 kmol/s, twice as many steps from the point "
     "before leave the states the march goes on from: their pressure falls to 0 or below; the march stops at Z "
     "0.833333333 short of 1, where T 644 K, P 1236.05 Pa, flow 0.001 kmol/s; finer steps, RK4Cell_No 2048, stop at "
     "Z 0.997233073, where T 644 K, P 20.3393 Pa, flow 0.001 kmol/s: the pressure heads to 0 (",
     Settings::CaseFolder,
     false,
     {"raise RK4Cell_No", "march with the integrator"}},
    {"two Runge-Kutta steps over the end of the bed's pressure", spent_pressure(-2, "3050"),
     lumping("ODESolverMode 0\nRK4Cell_No 2\n"), 2,
     "RK4Cell_No 2, hand over a point that twice as many steps do not confirm: there T 644 K, P 0.745254 Pa, flow "
     "0.001 kmol/s, twice as many steps from the point before leave the states the march goes on from: their "
     "pressure falls to 0 or below",
     Settings::CaseFolder, false},
    {"one Runge-Kutta step over the end of the bed's pressure, which two steps cross",
     spent_pressure(-2, "3054"),
     lumping("ODESolverMode 0\nRK4Cell_No 1\n"),
     2,
     "and at P 94.2564 Pa, 41.9 Pa from it, 0.308 of it, beyond the 0.02 of the pressure within which they confirm a "
     "point; the march stops at Z 0.833333333 short of 1, where T 644 K, P 1245.87 Pa, flow 0.001 kmol/s; finer "
     "steps, RK4Cell_No 2048, stop at Z 0.99983724, where T 644 K, P 23.0464 Pa, flow 0.001 kmol/s: the pressure heads "
     "to 0 (",
     Settings::CaseFolder,
     false,
     {"march with the integrator", "checking the advice"}},
    {"one Runge-Kutta step short of the end of the bed's pressure", spent_pressure(-6, "3100"),
     lumping("ODESolverMode 0\nRK4Cell_No 1\n"), 0, "point [2,2] Z 1: flow 0.001 kmol/s, T 644 K, P 528.619 Pa",
     Settings::CaseFolder, false},
    // Just above where the pressure runs out, counts of steps and twice as
    // many part by a small share of the pressure they leave, which the
    // trials hold them to as the point check does: 8 steps an interval at
    // 3056.238 Pa (114.55 Pa at the outlet, the integrator's march 113.87
    // Pa), 2 at 3061.4 Pa (213.63 Pa against 210.90 Pa).
    {"one Runge-Kutta step near the end of the bed's pressure, 8 advised", spent_pressure(-2, "3056.238"),
     lumping("ODESolverMode 0\nRK4Cell_No 1\n"), 2, "raise RK4Cell_No to 8 or march with the integrator",
     Settings::CaseFolder, false},
    {"one Runge-Kutta step near the end of the bed's pressure, 2 advised", spent_pressure(-2, "3061.4"),
     lumping("ODESolverMode 0\nRK4Cell_No 1\n"), 2, "raise RK4Cell_No to 2 or march with the integrator",
     Settings::CaseFolder, false},
    // At 1e5 Pa and 0.1 kmol/s the mild bed's pressure runs out at Z 0.174,
    // past its first point: two steps cross that interval, but the marches
    // of the whole bed in finer steps, and the integrator's, stop where the
    // pressure heads to 0, which the line names rather than the steps.
    {"Runge-Kutta steps on a bed whose pressure runs out in its first zone",
     {{"RXR.INLET_Pres", "1e5"}, {"RXR.INLET_Moles", "0.1"}},
     lumping("ODESolverMode 0\nRK4Cell_No 1\n"),
     2,
     ", yet the marches of the whole bed in RK4Cell_No 2 up to 4096, and the integrator's, stop where its pressure "
     "runs out, the finest at Z 0.173787, where P 1.28e+03 Pa heads to 0: the bed's pressure drop takes up its inlet "
     "pressure",
     Settings::CaseFolder,
     false,
     {"too few"}},
    // At 2e7 Pa the alkylbenzene warms the bed by 78 K in the interval to
    // [0,2], which twice as many steps do not confirm: the march stops at
    // the point before, a state it handed over and no clause refuses.
    {"a point twice as many steps do not confirm, after one handed over",
     spent_pressure(-2, "2e7"),
     lumping("ODESolverMode 0\nRK4Cell_No 5\n"),
     2,
     "; the march stops at Z 0.166666667 short of 0.333333333, where T 703.293 K, P 2e+07 Pa, flow 0.000942539 "
     "kmol/s; the march takes Runge-Kutta steps (ODESolverMode 0), RK4Cell_No 5 per interval",
     Settings::CaseFolder,
     false,
     {"no state of the bed"}},
    // Particles of 2e-7 m take up the inlet pressure within the first
    // interval, as the integrator finds (Z 0.165), while the kinetics make
    // the first step many times longer than the method's stability limit:
    // the integrator would stop as well, and is not named.
    {"Runge-Kutta steps beyond the stability limit where the pressure heads to 0",
     {{"PAR.PARTICLE_DIAMETER", "2e-7"}, {"PAR.lgA_*", "2"}},
     lumping("ODESolverMode 0\n"),
     2,
     "; finer steps, up to RK4Cell_No 1280, get no further: the pressure heads to 0 (1e+07 Pa against 1e+07 Pa at the "
     "inlet, changing by -2.17e+08 Pa per unit of Z): the bed's pressure drop takes up its inlet pressure",
     Settings::CaseFolder,
     false,
     {"swings", "march with the integrator"}},
    // Streams made almost wholly of species whose viscosity is the
    // constant exp(25): hydrogen alone, or a feed whose hydrocarbons the
    // settings drop; with 1 % of a paraffin by mole (58 % hydrogen by mass)
    // the bed marches.
    {"a feed of hydrogen alone", hydrogen_alone(), lumping(), 2,
     "the pressure falls to -1.93286e+10 Pa: the bed has no physical state there; the mixture's viscosity at point "
     "[0,0] is 2.69e+05, 100 % of its mass being species whose viscosity is the constant exp(25)",
     Settings::CaseFolder, false},
    {"a feed whose hydrocarbons the settings drop",
     {},
     lumping("ExcludeSPC A6_1_C7 NP_C10 A6_1_C10 ET1_C5\n"),
     2,
     "its friction takes up any inlet pressure: such a stream cannot be marched",
     Settings::CaseFolder,
     false},
    {"hydrogen with 1 % of a paraffin",
     {{"RXR.INLET_H2", "0.99"},
      {"RXR.INLET_A6_1_C7", "0"},
      {"RXR.INLET_NP_C10", "0.01"},
      {"RXR.INLET_A6_1_C10", "0"},
      {"RXR.INLET_ET1_C5", "0"}},
     lumping(),
     0,
     "march done",
     Settings::CaseFolder,
     true,
     {"cannot be marched"}},

    // Streams without hydrogen and without any species the acid site
    // counts: its balance, hydrogen's partial pressure and the adsorbed
    // species', is 0.
    {"methane alone",
     feed_of({{"RXR.INLET_LE_C1", "1"}}),
     lumping(),
     2,
     "; the balance D of site Acid_ADS, which starts from hydrogen's partial pressure and adds K P of each of the 53 "
     "other species that site counts, is 0 at the inlet: the stream holds no hydrogen and none of those species, and "
     "the site term 1 / D is infinite",
     Settings::CaseFolder,
     true,
     {"RXR.INLET_TEMP"}},
    {"hydrogen sulfide with ammonia",
     feed_of({{"RXR.INLET_H2S", "0.5"}, {"RXR.INLET_NH3", "0.5"}}),
     lumping(),
     2,
     "is 0 at the inlet: the stream holds no hydrogen and none of those species",
     Settings::CaseFolder,
     true,
     {"RXR.INLET_TEMP"}},
};

class ReactorInputRows : public ReactorInput, public ::testing::WithParamInterface<InputRow> {};

TEST_P(ReactorInputRows, StatusAndMessage) {
  const InputRow& r = GetParam();
  const Outcome o = kolv("init", r);
  EXPECT_EQ(o.status, r.status) << o.err;
  EXPECT_NE(o.err.find(r.message), std::string::npos) << o.err;
  for (const char* wrong : r.unsaid) EXPECT_EQ(o.err.find(wrong), std::string::npos) << wrong << "\n" << o.err;
  // Where the settings came from comes first.
  EXPECT_TRUE(o.err.rfind("kolv: RXR: settings from ", 0) == 0 || o.err.rfind("kolv: RXR: built-in settings", 0) == 0)
      << o.err;
  if (r.status != 0) {
    // Refused before the march: no point was marched.
    if (r.refusedBeforeTheMarch) {
      EXPECT_EQ(o.err.find("point [0,0]"), std::string::npos) << o.err;
    }
    EXPECT_NE(o.err.find("kolv: RXR: user_init answered status 1"), std::string::npos) << o.err;
  }
}

std::string row_name(const ::testing::TestParamInfo<InputRow>& info) {
  std::string name = info.param.label;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, ReactorInputRows, ::testing::ValuesIn(kRows), row_name);

}  // namespace
