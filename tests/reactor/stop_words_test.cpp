// The causes a stop line names: when a pressure or a temperature heads to 0,
// and when a stream is one that cannot be marched.
#include "reactor/march/stop_words.h"

#include <gtest/gtest.h>

#include "shell/strings.h"

namespace {

using stopwords::Heading;

struct HeadingRow {
  const char* label;
  Heading what;
  double value, inlet, slope, rest;
  bool heads;
};

TEST(StopWords, APressureOrTemperatureHeadsToZeroOnlyWhereItFalls) {
  const HeadingRow rows[] = {
      {"a pressure below 1 % of the inlet's", Heading::Pressure, 5e4, 1e7, 0.0, 0.1, true},
      {"a pressure that reaches 0 within the interval", Heading::Pressure, 1e6, 1e7, -2e7, 0.1, true},
      {"a pressure that falls short of 0", Heading::Pressure, 1e6, 1e7, -1e6, 0.1, false},
      {"a temperature below 1 % of the inlet's", Heading::Temperature, 3.0, 644.0, 0.0, 0.1, true},
      {"a cooled bed falling to 0", Heading::Temperature, 400.0, 644.0, -1e4, 0.1, true},
      {"a cooled bed falling slowly", Heading::Temperature, 400.0, 644.0, -1e3, 0.1, false},
      // The default network with every lgA -2 at 1e-11 kmol/s: a flow far
      // below the absolute tolerance swings the temperature of a hot bed.
      {"a hot bed swinging", Heading::Temperature, 773.139, 644.0, -3.18e5, 0.2338, false},
      {"a pressure above the inlet's falling to 0", Heading::Pressure, 1.1e7, 1e7, -1e9, 0.1, true},
  };
  for (const HeadingRow& r : rows)
    EXPECT_EQ(stopwords::heads_to_zero(r.what, r.value, r.inlet, r.slope, r.rest), r.heads) << r.label;
}

// Only a stream made almost wholly of species whose viscosity is the
// constant exp(25) is said to be one that cannot be marched: the mild
// example's stream, 58 % hydrogen by mass, marches, and with hydrogen alone
// no bed does.
TEST(StopWords, OnlyAStreamAlmostWhollyOfConstantViscosityCannotBeMarched) {
  const struct {
    double share;
    bool unmarchable;
  } rows[] = {{0.0, false}, {0.58, false}, {0.79, false}, {0.81, true}, {1.0, true}};
  for (const auto& r : rows) {
    const std::string clause = stopwords::pressure_clause("there", 2.5e5, r.share);
    EXPECT_NE(clause.find(formatted("; the mixture's viscosity there is 2.5e+05, %.3g %% of its mass", 100 * r.share)),
              std::string::npos)
        << clause;
    EXPECT_EQ(clause.find("such a stream cannot be marched") != std::string::npos, r.unmarchable) << clause;
  }
}

}  // namespace
