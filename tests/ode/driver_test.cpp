// The driver: input checks with their state codes and messages, the
// protocol of rejections and repeated starts, the fresh start (allocation,
// error weights, initial step) and continuation with changed inputs.
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ode_support.h"

namespace {

// Used as an initial value below. NaN compares unequal even to itself, so a component holding it
// cannot be checked with EXPECT_EQ.
const double kNan = std::numeric_limits<double>::quiet_NaN();

// The exact solution is y(0) * exp(-t). Callbacks index components from 0, whereas OdeCall keeps
// the same component at y[1] and leaves slot 0 as padding.
void decay(double, const double* y, double* d) { d[0] = -y[0]; }

// The two components are uncoupled, with solutions y1(0) * exp(-t) and y2(0) * exp(-2t). That lets
// a later test drop the second equation and still know the answer for the first.
void decay2(double, const double* y, double* d) {
  d[0] = -y[0];
  d[1] = -2.0 * y[1];
}

// The format must contain exactly one conversion, and it must take a double. Output beyond 199
// characters would be cut off by snprintf.
std::string format(const char* fmt, double v) {
  char buf[200];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// One bad input: change edits a call that is otherwise acceptable, and message is the complete
// text expected on the error stream, newlines included.
struct RejectCase {
  const char* name;
  std::function<void(OdeCall&)> change;
  std::string message;
};

// Every illegal input of a fresh start ends the call with istate -3 and its
// message, leaving y and t as they were.
TEST(DriverInput, IllegalInputsOfAFreshStart) {
  // Each lambda changes just enough to reach its own check. Entries for optional inputs also set
  // iopt to 1, because with iopt 0 the driver uses defaults in their place.
  const std::vector<RejectCase> cases = {
      {"istate 4", [](OdeCall& c) { c.istate = 4; }, "[lsoda] illegal istate = 4\n"},
      {"istate 0", [](OdeCall& c) { c.istate = 0; }, "[lsoda] illegal istate = 0\n"},
      {"istate left negative by a failure", [](OdeCall& c) { c.istate = -4; }, "[lsoda] illegal istate = -4\n"},
      {"itask 0", [](OdeCall& c) { c.itask = 0; }, "[lsoda] illegal itask = 0\n"},
      {"itask 6", [](OdeCall& c) { c.itask = 6; }, "[lsoda] illegal itask = 6\n"},
      {"neq 0", [](OdeCall& c) { c.neq = 0; }, "[lsoda] neq = 0 is less than 1\n"},
      {"itol 0", [](OdeCall& c) { c.itol = 0; }, "[lsoda] itol = 0 illegal\n"},
      {"itol 5", [](OdeCall& c) { c.itol = 5; }, "[lsoda] itol = 5 illegal\n"},
      {"iopt 2", [](OdeCall& c) { c.iopt = 2; }, "[lsoda] iopt = 2 illegal\n"},
      {"jt 3", [](OdeCall& c) { c.jt = 3; }, "[lsoda] jt = 3 illegal\n"},
      {"jt 0", [](OdeCall& c) { c.jt = 0; }, "[lsoda] jt = 0 illegal\n"},
      {"jt 6", [](OdeCall& c) { c.jt = 6; }, "[lsoda] jt = 6 illegal\n"},
      {"banded, ml = neq",
       [](OdeCall& c) {
         // The call has two equations, so a half bandwidth of 2 already equals neq and is out of
         // range.
         c.jt = 4;
         c.ml = 2;
       },
       "[lsoda] ml = 2 not between 1 and neq\n"},
      {"banded, mu < 0",
       [](OdeCall& c) {
         c.jt = 5;
         c.mu = -1;
       },
       "[lsoda] mu = -1 not between 1 and neq\n"},
      {"ixpr 2",
       [](OdeCall& c) {
         c.iopt = 1;
         c.ixpr = 2;
       },
       "[lsoda] ixpr = 2 is illegal\n"},
      {"mxstep < 0",
       [](OdeCall& c) {
         c.iopt = 1;
         c.mxstep = -1;
       },
       "[lsoda] mxstep < 0\n"},
      {"mxhnil < 0",
       [](OdeCall& c) {
         c.iopt = 1;
         c.mxhnil = -1;
       },
       "[lsoda] mxhnil < 0\n"},
      {"mxordn < 0",
       [](OdeCall& c) {
         c.iopt = 1;
         c.mxordn = -1;
       },
       "[lsoda] mxordn = -1 is less than 0\n"},
      {"mxords < 0",
       [](OdeCall& c) {
         c.iopt = 1;
         c.mxords = -3;
       },
       "[lsoda] mxords = -3 is less than 0\n"},
      {"initial step against the direction",
       [](OdeCall& c) {
         // The sign of h0 sets the direction of integration. Here it points backwards from t = 0
         // while tout = 1 lies ahead.
         c.iopt = 1;
         c.h0 = -0.25;
       },
       "[lsoda] tout = 1 behind t = 0. integration direction is given by -0.25\n"},
      {"hmax < 0",
       [](OdeCall& c) {
         c.iopt = 1;
         c.hmax = -1;
       },
       "[lsoda] hmax < 0.\n"},
      {"hmin < 0",
       [](OdeCall& c) {
         c.iopt = 1;
         c.hmin = -1;
       },
       "[lsoda] hmin < 0.\n"},
      {"rtol < 0", [](OdeCall& c) { c.rtol[1] = -1; }, "[lsoda] rtol = -1 is less than 0.\n"},
      {"atol < 0, second component",
       [](OdeCall& c) {
         // With itol 2 the absolute tolerance is given per component. Slot 0 is padding and
         // component 1 is valid, so only the check of component 2 can produce the message.
         c.itol = 2;
         c.atol = {0, 1e-8, -1e-8};
       },
       "[lsoda] atol = -1e-08 is less than 0.\n"},
      {"tcrit behind tout",
       [](OdeCall& c) {
         c.itask = 4;
         c.tcrit = 0.5;
       },
       "[lsoda] itask = 4 or 5 and tcrit behind tout\n"},
      {"tout too close to t",
       [](OdeCall& c) {
         // Neighbouring doubles at 1e6 are about 1.2e-10 apart, too little for the driver to
         // compute a first step from. The expected message ends with a space after its newline,
         // and the comparison is exact.
         c.t = 1e6;
         c.tout = std::nextafter(1e6, 2e6);
       },
       "[lsoda] tout too close to t to start integration\n "},
      {"too much accuracy at the start",
       [](OdeCall& c) {
         // With a purely absolute tolerance both weights are 1e-300, so the larger component gives
         // 3 / 1e-300 = 3e300. The suggested factor is 200 times that ratio times the unit
         // roundoff.
         c.rtol[1] = 0;
         c.atol[1] = 1e-300;
       },
       "lsoda -- at start of problem, too much accuracy\n"
       "         requested for precision of machine,\n" +
           format("         suggested scaling factor = %g\n", 200.0 * (kz::kUnitRoundoff * 3e300))},
  };
  // Far more than five rejections happen in a row here, yet each expects its own message alone.
  // This relies on the count of illegal inputs not carrying over from one TestIntegrator to the
  // next.
  for (const RejectCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    TestIntegrator ig(decay2);
    OdeCall c({1.0, 3.0});
    rc.change(c);
    // Read after the change has been applied, since a case may move the starting point itself.
    const double t0 = c.t;
    const Captured out = capture_streams([&] { c.run(ig); });
    EXPECT_EQ(c.istate, -3);
    EXPECT_EQ(out.err, rc.message);
    EXPECT_EQ(out.out, "");
    EXPECT_EQ(c.t, t0);
    EXPECT_EQ(c.y, (std::vector<double>{0.0, 1.0, 3.0}));
  }
}

// A fresh start that has taken a step, and continuation calls that the
// state at that point makes illegal.
TEST(DriverInput, IllegalContinuations) {
  // These changes are applied after one accepted step from t = 0, so tcur - hu is 0 and a tout of
  // -1 lies before the last step.
  const std::vector<RejectCase> cases = {
      {"istate 3 with more equations",
       [](OdeCall& c) {
         c.istate = 3;
         c.neq = 3;
       },
       "[lsoda] istate = 3 and neq increased\n"},
      {"itask 3 with tout behind the last step",
       [](OdeCall& c) {
         c.itask = 3;
         c.tout = -1;
       },
       "[lsoda] itask = 3 and tout behind tcur - hu\n"},
      {"itask 1 with tout behind the last step",
       [](OdeCall& c) { c.tout = -1; },
       "intdy -- t = -1 illegal. t not in interval tcur - hu to tcur\n"
       "[lsoda] trouble from intdy, itask = 1, tout = -1\n"},
      {"itask 4 with tout behind the last step",
       [](OdeCall& c) {
         c.itask = 4;
         // A critical point ahead of both tcur and tout passes the tcrit checks, so the call gets
         // as far as interpolating at tout and fails there. That is why two messages are expected,
         // the first from intdy.
         c.tcrit = 5;
         c.tout = -1;
       },
       "intdy -- t = -1 illegal. t not in interval tcur - hu to tcur\n"
       "[lsoda] trouble from intdy, itask = 4, tout = -1\n"},
      {"itask 4 with tcrit behind tcur",
       [](OdeCall& c) {
         c.itask = 4;
         // The tout of 1 set before the change is also beyond this tcrit, yet the message names
         // tcur: the comparison with tcur has to come first.
         c.tcrit = -1;
       },
       "[lsoda] itask = 4 or 5 and tcrit behind tcur\n"},
      {"itask 4 with tcrit behind tout",
       [](OdeCall& c) {
         c.itask = 4;
         c.tout = 2;
         // The first step is tiny, so 1.5 is still ahead of tcur and only the comparison with tout
         // = 2 can fail.
         c.tcrit = 1.5;
       },
       "[lsoda] itask = 4 or 5 and tcrit behind tout\n"},
      {"itask 5 with tcrit behind tcur",
       [](OdeCall& c) {
         c.itask = 5;
         c.tcrit = -1;
       },
       "[lsoda] itask = 4 or 5 and tcrit behind tcur\n"},
  };
  for (const RejectCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    TestIntegrator ig(decay2);
    OdeCall c({1.0, 3.0});
    // Task 2 returns after a single internal step, which gives the continuation an accepted step
    // to start from.
    c.itask = 2;
    c.run(ig);
    ASSERT_EQ(c.istate, 2);
    const double t1 = c.t;
    const std::vector<double> y1 = c.y;
    // Back to an ordinary valid request, so that the case's change is the only thing wrong with
    // the call.
    c.itask = 1;
    c.tout = 1;
    rc.change(c);
    // An unchanged count afterwards shows that the rejection came before any evaluation of the
    // right-hand side.
    const long calls = ig.rhsCalls;
    const Captured out = capture_streams([&] { c.run(ig); });
    EXPECT_EQ(c.istate, -3);
    EXPECT_EQ(out.err, rc.message);
    EXPECT_EQ(c.t, t1);
    EXPECT_EQ(c.y, y1);
    EXPECT_EQ(ig.rhsCalls, calls);
  }
}

// Constructing an integrator object ends the problem in progress; so does
// a fresh start that is rejected.
TEST(DriverInput, ContinuationNeedsAnAcceptedStepOfTheCurrentProblem) {
  // interrupt runs between an accepted step and the continuation, and has to leave the integrator
  // with no problem to continue.
  struct Case {
    const char* name;
    std::function<void(TestIntegrator&, OdeCall&)> interrupt;
  };
  const std::vector<Case> cases = {
      {"another object constructed", [](TestIntegrator&, OdeCall&) { TestIntegrator other; }},
      {"fresh start rejected",
       [](TestIntegrator& ig, OdeCall&) {
         OdeCall bad({1.0});
         bad.itask = 6;
         // Captured and dropped, so that this rejection's message does not mix with the one
         // checked later.
         capture_streams([&] { bad.run(ig); });
         // A failing ASSERT returns from this lambda only; the surrounding test would carry on.
         ASSERT_EQ(bad.istate, -3);
       }},
      {"work released", [](TestIntegrator& ig, OdeCall&) { ig.release_work(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestIntegrator ig(decay);
    OdeCall c({1.0});
    c.itask = 2;
    c.run(ig);
    ASSERT_EQ(c.istate, 2);
    k.interrupt(ig, c);
    // Both continuation codes are tried on the same call. The code must be set each time because
    // the previous rejection left -3 in it.
    for (int istate : {2, 3}) {
      c.istate = istate;
      const Captured out = capture_streams([&] { c.run(ig); });
      EXPECT_EQ(c.istate, -3);
      EXPECT_EQ(out.err, "[lsoda] istate > 1 but lsoda not initialized\n");
    }
  }
}

// Five rejections in a row are reported one by one; from the sixth on the
// driver also reports the apparent loop.  Every one of them, the sixth
// included, returns -3: a rejected call never hands back a success code.
TEST(DriverInput, RepeatedRejectionsAreReportedAndNeverLookLikeSuccess) {
  TestIntegrator ig(decay);
  OdeCall c({1.0});
  c.itask = 2;
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  const std::string reason = "[lsoda] itask = 3 and tout behind tcur - hu\n";
  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE(k);
    // Working on a copy keeps c at the state after its accepted step, ready for the valid
    // continuation at the end.
    OdeCall again = c;
    again.istate = 2;  // a caller that ignores the code it got back
    again.itask = 3;
    again.tout = -1;
    const Captured out = capture_streams([&] { again.run(ig); });
    EXPECT_EQ(again.istate, -3);
    EXPECT_EQ(again.t, c.t);
    if (k <= 5) {
      EXPECT_EQ(out.err, reason);
      EXPECT_EQ(ode_state().illegalInputCount, k);
    } else {
      EXPECT_EQ(out.err, reason + "[lsoda] repeated occurrence of illegal input. run aborted.. apparent infinite loop\n");
      // The count stops at 5: calls 1 to 5 raise it from 0 to 5, while calls 6 and 7 find it full,
      // add the second line and leave it alone.
      EXPECT_EQ(ode_state().illegalInputCount, 5);
    }
  }
  // A return that delivers a solution clears the count.
  c.istate = 2;
  // c still has itask 2, so this takes one more internal step and succeeds.
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  EXPECT_EQ(ode_state().illegalInputCount, 0);
}

// A fresh start with tout equal to t has nothing to integrate: it returns istate 1, without
// evaluating the right-hand side. Such calls have their own limit: the first four are silent and
// the loop message appears from the fifth on, one earlier than for rejections.
TEST(DriverInput, RepeatedFreshStartsWithToutEqualToT) {
  TestIntegrator ig(decay);
  for (int k = 1; k <= 6; ++k) {
    OdeCall c({1.0}, 0.5, 0.5);
    const Captured out = capture_streams([&] { c.run(ig); });
    EXPECT_EQ(c.istate, 1) << k;
    EXPECT_EQ(c.y[1], 1.0);
    EXPECT_EQ(out.err, k < 5 ? "" : "[lsoda] repeated calls with istate = 1 and tout = t. run aborted.. apparent infinite loop\n")
        << k;
  }
  EXPECT_EQ(ig.rhsCalls, 0);
  // A start with another tout clears the count.
  OdeCall c({1.0}, 0.5, 1.0);
  c.run(ig);
  EXPECT_EQ(c.istate, 2);
  // Without the reset by the successful start this would be a further call past the limit, and it
  // would report the loop again.
  OdeCall same({1.0}, 0.5, 0.5);
  const Captured out = capture_streams([&] { same.run(ig); });
  EXPECT_EQ(out.err, "");
}

// A failed allocation, at any of the arrays of a fresh start, leaves no
// array behind, reports on standard output and rejects; the next fresh
// start allocates again.
TEST(DriverInput, FailedAllocationReleasesEverything) {
  // The last pass asks for the 13th allocation to fail. Its success shows that a fresh start makes
  // no more than 12, so a new work array means raising this number.
  const int arrays = 12;
  for (int failing = 1; failing <= arrays + 1; ++failing) {
    SCOPED_TRACE(failing);
    TestIntegrator ig(decay2);
    OdeCall c({1.0, 3.0});
    kz::fail_ode_allocation_after(failing);
    const Captured out = capture_streams([&] { c.run(ig); });
    // The injected failure is set through a free function, not through ig, so it has to be
    // switched off before the retry below and before later tests.
    kz::fail_ode_allocation_after(0);
    if (failing > arrays) {
      EXPECT_EQ(c.istate, 2);  // every array of the start was allocated
      continue;
    }
    EXPECT_EQ(c.istate, -3);
    // The report is expected on the error stream, with standard output left empty.
    EXPECT_EQ(out.err, "lsoda -- insufficient memory for your problem\n");
    EXPECT_EQ(out.out, "");
    EXPECT_EQ(ig.rhsCalls, 0);
    const kz::LsodaState& s = ode_state();
    EXPECT_FALSE(holds_work_arrays(s));
    EXPECT_EQ(s.historyRowCount, 0);
    EXPECT_EQ(s.matrixRowCount, 0);
    // The failure left -3 here, and only 1 asks for a fresh start.
    c.istate = 1;
    c.run(ig);
    EXPECT_EQ(c.istate, 2);
    EXPECT_NEAR(c.y[2], 3.0 * std::exp(-2.0), 1e-7);
  }
}

// While a Quiet lives the integrator writes none of its lines, on either
// stream, and answers as ever; nested ones keep it quiet until the last
// ends, and the lines come back once it has, also when an exception ended
// its scope.
TEST(DriverQuiet, QuietScopesSilenceTheIntegratorsLines) {
  const struct {
    const char* label;
    int alive;  // Quiet objects alive during the calls
    bool said;
  } rows[] = {{"none", 0, true}, {"one", 1, false}, {"two, nested", 2, false}};
  // Provokes one line from the input checks and one from a failed allocation. It returns both
  // state codes, so that the same sequence can be compared with and without a Quiet.
  auto calls = [] {
    TestIntegrator ig(decay);
    OdeCall illegal({1.0});
    illegal.itask = 0;
    illegal.run(ig);
    OdeCall start({1.0});
    kz::fail_ode_allocation_after(1);
    start.run(ig);
    kz::fail_ode_allocation_after(0);
    return std::make_pair(illegal.istate, start.istate);
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    std::pair<int, int> states;
    const Captured out = capture_streams([&] {
      // Held through pointers so that their number can come from the row. They end with this
      // lambda, before the next row starts.
      std::vector<std::unique_ptr<lsodapack::Quiet>> quiet;
      for (int k = 0; k < row.alive; ++k) quiet.push_back(std::make_unique<lsodapack::Quiet>());
      states = calls();
    });
    EXPECT_EQ(states, std::make_pair(-3, -3));
    EXPECT_EQ(out.err, row.said ? "[lsoda] illegal itask = 0\n"
                                  "lsoda -- insufficient memory for your problem\n"
                                : "");
    EXPECT_EQ(out.out, "");
  }
  // Unwinding destroys inner and then outer before the handler is entered, so both are gone when
  // the calls are repeated.
  try {
    const lsodapack::Quiet outer;
    const lsodapack::Quiet inner;
    throw std::runtime_error("left by an exception");
  } catch (const std::runtime_error&) {
  }
  const Captured after = capture_streams(calls);
  EXPECT_EQ(after.err,
            "[lsoda] illegal itask = 0\n"
            "lsoda -- insufficient memory for your problem\n");
  EXPECT_EQ(after.out, "");
}

// A weight that is not greater than 0 (one that is not a number included)
// stops the fresh start with -6, naming the first such component.
TEST(DriverInput, ErrorWeightNotPositiveAtTheStart) {
  struct Case {
    const char* name;
    std::vector<double> y;
    double atol;
    std::string message;
  };
  // The weight is rtol * |y| + atol. In the first case component 2 gives rtol * 0 + 0 = 0; in the
  // second the NaN spreads into the weight of component 1. Components are numbered from 1 in the
  // message.
  const std::vector<Case> cases = {
      {"pure relative tolerance on a zero component", {1.0, 0.0}, 0.0, "[lsoda] ewt[2] = 0 <= 0.\n"},
      {"initial value not a number", {kNan, 1.0}, 1e-8, "[lsoda] ewt[1] = nan <= 0.\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestIntegrator ig(decay2);
    OdeCall c(k.y);
    c.atol[1] = k.atol;
    const Captured out = capture_streams([&] { c.run(ig); });
    EXPECT_EQ(c.istate, -6);
    EXPECT_EQ(out.err, k.message);
    EXPECT_EQ(c.t, 0.0);
    // The initial derivative is evaluated before the weights are checked, hence one call even
    // though no step is taken.
    EXPECT_EQ(ig.rhsCalls, 1);
    for (std::size_t i = 1; i < k.y.size(); ++i) {
      if (!std::isnan(k.y[i - 1])) {
        EXPECT_EQ(c.y[i], k.y[i - 1]);
      }
    }
  }
}

TEST(DriverStart, FirstStepSizeOfTheDecayProblem) {
  TestIntegrator ig(decay);
  OdeCall c({1.0});
  c.itask = 2;
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  // Compared exactly, so a change in the tolerances, or in the order of operations that alters the
  // last bit of the step, shows up here. As the start is at 0 and itask 2 stops after one step, t
  // equals the step size.
  EXPECT_EQ(ode_state().hu, 3.149290838726275e-05);
  EXPECT_EQ(c.t, 3.149290838726275e-05);
  EXPECT_EQ(ode_state().nst, 1);
}

// The interval is as short as the one rejected above as too close to start. Supplying h0 bypasses
// the computed first step, and the zero derivative keeps the solution constant, so the step is not
// refused for its error.
TEST(DriverStart, GivenInitialStepStartsWhereAComputedOneCannot) {
  TestIntegrator ig([](double, const double*, double* d) { d[0] = 0.0; });
  OdeCall c({1.0}, 1e6, std::nextafter(1e6, 2e6));
  c.iopt = 1;
  c.h0 = c.tout - c.t;
  c.run(ig);
  EXPECT_EQ(c.istate, 2);
  EXPECT_EQ(c.t, c.tout);
}

// With a critical point the given first step is cut to end there.
TEST(DriverStart, GivenInitialStepIsCutAtTheCriticalPoint) {
  TestIntegrator ig([](double, const double*, double* d) { d[0] = 0.0; });
  OdeCall c({1.0}, 0.0, 0.1);
  c.iopt = 1;
  c.h0 = 0.5;
  c.itask = 5;
  // A step of 0.5 from 0 would pass this point, so it is cut to 0.125. tout = 0.1 lies before
  // tcrit, as the input check demands, and task 5 returns at the end of the step without
  // interpolating back to tout.
  c.tcrit = 0.125;
  c.run(ig);
  EXPECT_EQ(c.istate, 2);
  EXPECT_EQ(ode_state().hu, 0.125);
  EXPECT_EQ(c.t, 0.125);
}

// The requested 0.5 exceeds hmax and is reduced to 0.125. Both are powers of two, so the result
// can be compared exactly.
TEST(DriverStart, HmaxBoundsTheInitialStep) {
  TestIntegrator ig([](double, const double*, double* d) { d[0] = 0.0; });
  OdeCall c({1.0});
  c.iopt = 1;
  c.h0 = 0.5;
  c.hmax = 0.125;
  c.itask = 2;
  c.run(ig);
  EXPECT_EQ(c.istate, 2);
  EXPECT_EQ(ode_state().hu, 0.125);
}

TEST(DriverStart, OptionalInputsAndTheirDefaults) {
  // An input of 0 selects the default. The history needs one row more than the larger of the two
  // orders: 12 + 1 = 13 by default, 4 + 1 = 5 for orders 4 and 2, and 5 + 1 = 6 when only the BDF
  // order is large.
  struct Case {
    const char* name;
    int mxordn;
    int mxords;
    int mxstep;
    int expectedRows;
    int expectedMxordn;
    int expectedMxords;
    int expectedMxstep;
  };
  const std::vector<Case> cases = {
      {"defaults by 0", 0, 0, 0, 13, 12, 5, 500},
      {"orders above the caps", 20, 9, 7, 13, 12, 5, 7},
      {"smaller orders", 4, 2, 1, 5, 4, 2, 1},
      {"BDF order above Adams", 1, 5, 3, 6, 1, 5, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestIntegrator ig(decay);
    OdeCall c({1.0});
    c.iopt = 1;
    c.mxordn = k.mxordn;
    c.mxords = k.mxords;
    c.mxstep = k.mxstep;
    // One internal step per call stays within even the limit of 1 in the third case.
    c.itask = 2;
    c.run(ig);
    ASSERT_EQ(c.istate, 2);
    const kz::LsodaState& s = ode_state();
    EXPECT_EQ(s.historyRowCount, k.expectedRows);
    EXPECT_EQ(s.mxordn, k.expectedMxordn);
    EXPECT_EQ(s.mxords, k.expectedMxords);
    EXPECT_EQ(s.mxstep, k.expectedMxstep);
    // A problem starts with the Adams method, so the order limit in force after the first step is
    // the Adams one.
    EXPECT_EQ(s.maxOrder, k.expectedMxordn);
  }
}

// A continuation with changed inputs and iopt 0 returns the options to
// their defaults but keeps the orders of the fresh start.
TEST(DriverStart, ChangedInputsWithoutOptionsRestoreDefaults) {
  TestIntegrator ig(decay);
  OdeCall c({1.0});
  c.iopt = 1;
  c.mxordn = 4;
  c.mxords = 2;
  c.mxstep = 7;
  c.mxhnil = 3;
  c.hmax = 0.5;
  c.hmin = 1e-12;
  c.itask = 2;
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  // Code 3 continues the problem but has the inputs read again, this time with iopt 0.
  c.istate = 3;
  c.iopt = 0;
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  const kz::LsodaState& s = ode_state();
  EXPECT_EQ(s.mxstep, 500);
  EXPECT_EQ(s.mxhnil, 10);
  // The bound is stored as a reciprocal, so 0 means that the step size has no upper limit.
  EXPECT_EQ(s.inverseHmax, 0.0);
  EXPECT_EQ(s.hmin, 0.0);
  EXPECT_EQ(s.mxordn, 4);
  EXPECT_EQ(s.mxords, 2);
}

// Fewer equations on a continuation: only the first neq components are
// integrated and handed back.
TEST(DriverStart, ChangedInputsWithFewerEquations) {
  TestIntegrator ig(decay2);
  OdeCall c({1.0, 1.0}, 0.0, 0.5);
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  c.istate = 3;
  c.neq = 1;
  c.tout = 1.0;
  // A marker the equation could not produce: if the driver still copied out the dropped component,
  // it would be overwritten.
  c.y[2] = -123.0;
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  EXPECT_NEAR(c.y[1], std::exp(-1.0), 1e-7);
  EXPECT_EQ(c.y[2], -123.0);
}

TEST(DriverStart, TooMuchAccuracyAfterTheFirstStep) {
  TestIntegrator ig(decay);
  OdeCall c({1.0}, 0.0, 1.0);
  c.itask = 2;
  c.run(ig);
  ASSERT_EQ(c.istate, 2);
  // Differs from tcur on purpose: the message has to quote the caller's t, while the return has to
  // replace it with tcur.
  const double tCaller = 0.25;  // what the caller passes, not where the integrator is
  c.t = tCaller;
  c.rtol[1] = 0.0;
  c.atol[1] = 1e-300;
  // Row 1 of the history holds the solution at tcur. It is read before the call because the
  // weights, and so the suggested factor, are formed from it.
  const double y1 = ode_state().nordsieckHistory[1][1];
  const Captured out = capture_streams([&] { c.run(ig); });
  EXPECT_EQ(c.istate, -2);
  // Multiplies by the reciprocal of the weight instead of dividing. With rtol 0 the weight is just
  // atol, 1e-300.
  const double factor = 200.0 * (kz::kUnitRoundoff * (y1 * (1.0 / 1e-300)));
  EXPECT_EQ(out.err, format("lsoda -- at t = %g, too much accuracy requested\n", tCaller) +
                         "         for precision of machine, suggested\n" +
                         format("         scaling factor = %g\n", factor));
  EXPECT_EQ(c.t, ode_state().tcur);
  EXPECT_EQ(c.y[1], y1);
}

}  // namespace
