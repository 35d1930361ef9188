// The closed counts as pure functions of the network's sizes.
#include "reactor/counts.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

NetworkSizes worked_sizes(bool lumping) {
  NetworkSizes s;
  s.lumping = lumping;
  s.Z = 3, s.P = 3, s.R = 10, s.V = 4, s.Q = 30, s.A = 20, s.Am = 20, s.M = 2696, s.X = 1219, s.C = 181;
  s.F = 21, s.S = 4, s.N = 55, s.T = 6549, s.L = 6, s.Li = 2, s.K = 5;
  return s;
}

TEST(ClosedCounts, WorkedFiguresOfBothModes) {
  const NetworkSizes lumped = worked_sizes(true);
  EXPECT_EQ(variable_count(lumped), 15170);
  EXPECT_EQ(equation_count(lumped), 5765);
  // The difference is the fixed variables: M + S + 4F + N + T + 13 and the
  // spline's natural ends.
  EXPECT_EQ(variable_count(lumped) - equation_count(lumped), 2696 + 4 + 84 + 55 + 6549 + 13 + 6 - 2);

  const NetworkSizes fragments = worked_sizes(false);
  EXPECT_EQ(variable_count(fragments), 18112);
  EXPECT_EQ(equation_count(fragments), 5054);
  EXPECT_EQ(variable_count(fragments) - equation_count(fragments), 2696 + 4 + 84 + 55 + 6549 + 13 + 3 * 1219);
}

// The largest grid the configuration reader accepts (50 zones of 21
// points) with every species, reaction and parameter of the catalogue
// active still numbers within the host's 32 bits.
TEST(ClosedCounts, TheLargestGridWithTheWholeCatalogueFitsIn32Bits) {
  for (bool lumping : {true, false}) {
    for (int reactorType : {0, 1}) {
      NetworkSizes s;
      s.lumping = lumping;
      s.reactorType = reactorType;
      s.energyMode = 1;
      s.Z = 50, s.P = 21;
      s.M = 2696, s.X = 2696, s.C = 181, s.F = 21, s.S = 4, s.N = 55, s.T = 6549;
      s.A = 2931, s.Am = 2696, s.An = 2931, s.R = 6527, s.V = 6527, s.Q = 11775;
      // Every reaction of two reactants, two products, three activities and
      // reversible; every species adsorbing on every site with two ring
      // terms; four stoichiometric entries per reaction.
      s.W = s.R * (2 + 2 + 3 + 7 + 2 + 2);
      s.D = 119 + 4LL * 2931 * 7;
      s.B = 4 * s.R;
      s.Sa = s.Sm = s.L = 2696, s.Li = 2696;
      // Fragments: every one in use; a core fragment covers every side
      // chain; a molecule arises from at most ten pairs.
      s.K = 38, s.U = 197, s.H = 2696, s.coverSum = 38 * 197;
      s.fragFirst = 2 + 2 * 2931 + 2 * 2696;
      s.fragZoneStart = 2 + (s.coverSum + s.K) + 198 + 39 + (s.K + 1) + 4 * 235 + 2696 * (3 + 3 * 10);
      s.fragOutlet = 2 * s.coverSum + 20 * s.K + s.H + s.U + 2696 * (1 + 2 + 3 * 10 + 5);
      EXPECT_LE(variable_count(s), INT_MAX);
      EXPECT_LE(equation_count(s), INT_MAX);
      EXPECT_LE(nonzero_count(s), INT_MAX) << lumping << reactorType;
    }
  }
}

}  // namespace
