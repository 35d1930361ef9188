// Fuzz target: the parse of the reactor configuration file.  Whatever the
// text, the record may hold only settings the block can work with, the
// flag lists keep their sizes, the notes on what was refused stay within
// their cap, and reading the same text again changes nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "reactor/config.h"

namespace {

// A small catalogue, with two names that are equal after upper-casing and
// a fragment after the molecular species.
const std::string kSpecies[] = {"H2", "H2S", "NH3", "A6_1_C9", "np_c10", "NP_C10", "CR_N1SS1_C9"};
// One less than the seven names, so the fragment at index 6 lies outside the count and ExcludeSPC
// has six flags.
constexpr int kMolecularCount = 6;
const std::string kCores[] = {"H2", "NP", "NN1", "A6_1"};
constexpr int kCoreCount = 4;

// Calls abort itself rather than using assert, so the checks also run in a build with NDEBUG, and
// the fuzzer records the stop as a crash with its input.
void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "reactor configuration: %s does not hold\n", what);
  std::abort();
}

bool flags_only(const std::vector<int>& flags) {
  for (const int f : flags)
    if (f != 0 && f != 1) return false;
  return true;
}

// Floating-point fields are compared with ==, so a NaN counts as a change even when both readings
// gave it. A new setting must be added here too, or a second reading could alter it unnoticed.
bool same(const ReactorConfig& a, const ReactorConfig& b) {
  return a.MinLumpCarbon == b.MinLumpCarbon && a.LumpCarbonInterval == b.LumpCarbonInterval &&
         a.EnergyMode == b.EnergyMode && a.MaxCarbon == b.MaxCarbon && a.MaxTb == b.MaxTb &&
         a.MaxDBE == b.MaxDBE && a.Spline_No == b.Spline_No && a.Spline_Order == b.Spline_Order &&
         a.ReactorType == b.ReactorType && a.ARMMode == b.ARMMode && a.ARMMinARORingNum == b.ARMMinARORingNum &&
         a.ARMMinTotalRingNum == b.ARMMinTotalRingNum && a.ARMMinDBE == b.ARMMinDBE &&
         a.ARMMinSCLength == b.ARMMinSCLength && a.RefTemp == b.RefTemp &&
         a.TempDepartureFunctionMode == b.TempDepartureFunctionMode && a.ExcludeCore == b.ExcludeCore &&
         a.ExcludeSPC == b.ExcludeSPC && a.Spline_Prof == b.Spline_Prof && a.RK4Cell_No == b.RK4Cell_No &&
         a.ODESolverMode == b.ODESolverMode;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and then shared, unchanged, by the later ones.
  static const ConfigKeys keys = [] {
    ConfigKeys k;
    fill_config_keys(k);
    return k;
  }();
  const ConfigNames names{kCores, kCoreCount, kSpecies, kMolecularCount};
  // The input has no terminating NUL and may hold NULs of its own, so the string is built from the
  // length.
  const std::string text(reinterpret_cast<const char*>(data), size);

  // A fresh record for each input, so that a failure depends on that input alone and can be
  // repeated from it.
  std::unique_ptr<ReactorConfig> config = new_reactor_config(kCoreCount, kMolecularCount);
  std::vector<std::string> notes;
  parse_reactor_config(text, keys, names, *config, &notes);
  const ReactorConfig& c = *config;
  require(notes.size() <= static_cast<std::size_t>(kMaxConfigNotes) + 1, "at most kMaxConfigNotes notes and a count");

  require(c.MinLumpCarbon >= 1, "MinLumpCarbon >= 1");
  require(c.LumpCarbonInterval >= 1, "LumpCarbonInterval >= 1");
  require(c.EnergyMode == 0 || c.EnergyMode == 1, "EnergyMode in {0, 1}");
  require(c.ReactorType == 0 || c.ReactorType == 1, "ReactorType in {0, 1}");
  require(c.Spline_No >= 1 && c.Spline_No <= kMaxZones, "1 <= Spline_No <= kMaxZones");
  require(c.Spline_Order >= 1 && c.Spline_Order <= kMaxSplineOrder, "1 <= Spline_Order <= kMaxSplineOrder");
  require(c.RK4Cell_No >= 1, "RK4Cell_No >= 1");
  require(c.RefTemp > 0, "RefTemp > 0");
  require(c.ODESolverMode >= 0, "ODESolverMode >= 0");

  require(c.Spline_Prof.size() == static_cast<std::size_t>(c.Spline_No), "Spline_No fractions");
  // Summed in plain double arithmetic, which rounds: ten fractions of 0.1 give 0.9999999999999999,
  // hence the tolerance below. An empty list would give 0 and fail.
  double sum = 0.0;
  for (const double f : c.Spline_Prof) {
    require(std::isfinite(f) && f > 0.0, "finite fractions above 0");
    sum += f;
  }
  require(std::fabs(sum - 1.0) < 1e-8, "fractions summing to 1");

  require(c.ExcludeCore.size() == static_cast<std::size_t>(kCoreCount), "ExcludeCore keeps its size");
  require(c.ExcludeSPC.size() == static_cast<std::size_t>(kMolecularCount), "ExcludeSPC keeps its size");
  require(flags_only(c.ExcludeCore) && flags_only(c.ExcludeSPC), "flags are 0 or 1");
  require(keys.size() == 21, "21 keys");

  // The second reading starts from the result of the first, not from a new record, so a setting
  // that adds to what it finds, or a list that grows, shows up as a difference.
  ReactorConfig again = c;
  parse_reactor_config(text, keys, names, again);
  require(same(again, c), "a second reading of the same text changes nothing");
  return 0;
}
