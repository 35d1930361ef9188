// What the solve's summary makes of species the network drops: a fed
// species the settings exclude is not carried, and a feed that no carried
// species takes is dropped.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "reactor_input.h"

namespace {

using rxinput::fragments;
using rxinput::InputRow;
using rxinput::ReactorInput;

// The solve's summary: a fed species the settings exclude is not carried,
// not converted, in both modes.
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
  }
}

// A core whose carried species are all unfed drops its feed: the summary
// says so rather than calling it converted.
TEST_F(ReactorInput, SummaryCallsUnhandedFeedDropped) {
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
}

}  // namespace
