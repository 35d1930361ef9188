// What the solve's summary makes of species the network drops: a fed
// species the settings exclude is not carried, a feed that no carried
// species takes is dropped, and a feed the lumping hands to another
// species is no conversion of its own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "reactor_input.h"

namespace {

using rxinput::fragments;
using rxinput::InputRow;
using rxinput::ReactorInput;

// The solve's summary: a fed species the settings exclude is not carried,
// not converted, in both modes, and its feed is handed to no species.
TEST_F(ReactorInput, SummaryCallsDroppedSpeciesNotCarried) {
  const InputRow runs[] = {
      {"lumping", {}, "MaxCarbon 8\n", 0, ""},
      // The carried species still sum to 1, with 5 % more fed besides.
      {"fragments", {{"RXR.INLET_H2", "0.95"}}, fragments("MaxCarbon 8\n"), 0, ""},
  };
  for (const InputRow& r : runs) {
    SCOPED_TRACE(r.label);
    const Outcome summary = solved_summary(r);
    if (HasFailure()) return;
    std::istringstream lines(summary.out);
    std::string line;
    int notCarried = 0, converted = 0;
    while (std::getline(lines, line)) {
      const std::string species = line.substr(0, line.find(' '));
      const bool dropped = species == "NP_C10" || species == "A6_1_C10";
      const bool fed = dropped || species == "H2" || species == "A6_1_C7" || species == "ET1_C5";
      if (!fed) continue;
      const bool saysNotCarried = line.size() > 11 && line.compare(line.size() - 11, 11, "not carried") == 0;
      EXPECT_EQ(saysNotCarried, dropped) << line;
      (dropped ? notCarried : converted) += 1;
    }
    EXPECT_EQ(notCarried, 2) << summary.out;
    EXPECT_EQ(converted, 3) << summary.out;
    EXPECT_EQ(summary.out.find("handed"), std::string::npos) << summary.out;
  }
}

// On the thinned network: a core whose carried species are all unfed drops
// its feed (ET1_C5): the summary says so rather than calling it converted.
// NP_C10, which the bed all but leaves alone, stands beside NP_C9, which the
// lumping does not carry: it is compared as the bed carries it, 0.00 %
// converted, and a line under the table says so (the outlet's fractions,
// which spread its flow over NP_C9 as well, would make it 28.46 %).
TEST_F(ReactorInput, SummaryCallsUnhandedFeedDroppedAndComparesALumpAsTheBedCarriesIt) {
  const InputRow thinned{"thinned lumping", {}, rxtest::small_config(false), 0, ""};
  const Outcome summary = solved_summary(thinned);
  if (HasFailure()) return;
  std::istringstream lines(summary.out);
  std::string line;
  int dropped = 0;
  while (std::getline(lines, line)) {
    const bool saysDropped = line.size() > 7 && line.compare(line.size() - 7, 7, "dropped") == 0;
    EXPECT_EQ(saysDropped, line.rfind("ET1_C5 ", 0) == 0) << line;
    dropped += saysDropped ? 1 : 0;
  }
  EXPECT_EQ(dropped, 1) << summary.out;
  EXPECT_NE(summary.out.find("\nNP_C10                     3.0000e-05   3.0000e-05       0.00%\n"), std::string::npos)
      << summary.out;
  EXPECT_NE(summary.out.find("\nNP_C10: a lumped species of core NP: in and out are its flows as the bed carries it, "
                             "at the first and the last point, before the outlet's fractions spread the core over "
                             "its members\n"),
            std::string::npos)
      << summary.out;
}

// The README's bed fed three paraffins the lumping does not carry beside
// one it carries of their core: their feed goes to NP_C26, by mass, and
// the march says so.  The bed does not react, so every conversion the
// summary prints is 0; the handed-over species get none, naming NP_C26,
// and NP_C26's line holds their feed and says so.
TEST_F(ReactorInput, SummaryNamesTheSpeciesAHandedOverFeedWentTo) {
  write_file("feed.case",
             "block PAR KZEORXRPAR\nblock RXR KZEORXR\nconnect PAR RXR\n"
             "PAR.REACTOR_INLET_ID 0\nPAR.REACTOR_OutLET_OD 1\nPAR.REACTOR_LENGTH 2\nPAR.VOID_FRACTION 0.4\n"
             "PAR.PARTICLE_DIAMETER 0.002\nPAR.PARTICLE_DENSITY 1000\nPAR.lgA_* -2\n"
             "RXR.INLET_* 0\nRXR.INLET_H2 0.84\nRXR.INLET_NP_C23 0.05\nRXR.INLET_NP_C25 0.05\n"
             "RXR.INLET_NP_C27 0.05\nRXR.INLET_NP_C26 0.01\n"
             "RXR.INLET_Moles 1e-3\nRXR.INLET_Temp 640\nRXR.INLET_Pres 8e6\n");
  const Outcome summary = summary_of(run_kolv("solve feed.case"));
  if (HasFailure()) return;
  EXPECT_NE(summary.out.find("kolv: RXR: fed but not carried by the lumping, handed by mass to the fed species "
                             "their cores carry: NP_C23 5 %, NP_C25 5 % and NP_C27 5 % to NP_C26; 15 % of the feed "
                             "in all\n"),
            std::string::npos)
      << summary.out;
  const std::string table = summary.out.substr(summary.out.find("\nspecies ") + 1);
  EXPECT_EQ(table.substr(0, table.find("\n\n") + 1),
            "species                    in, kmol/s  out, kmol/s  conversion\n"
            "H2                         8.4000e-04   8.4000e-04       0.00%\n"
            "NP_C23                     5.0000e-05            -   to NP_C26\n"
            "NP_C25                     5.0000e-05            -   to NP_C26\n"
            "NP_C26                     1.5426e-04   1.5426e-04       0.00%\n"
            "NP_C27                     5.0000e-05            -   to NP_C26\n"
            "NP_C26: a lumped species of core NP: its in is its feed and, by mass, 1.4426e-04 kmol/s handed to it "
            "from NP_C23, NP_C25 and NP_C27, which the lumping does not carry; in and out are its flows as the bed "
            "carries it, at the first and the last point, before the outlet's fractions spread the core over its "
            "members\n");
}

}  // namespace
