// The work arrays of a fresh start are zero-filled, however they are
// obtained: stiff problems that form iteration matrices (the whole matrix,
// and a block of active components) give the same bits as they always
// have, also on a fresh start that follows a problem which filled the
// arrays with other values, and on one that reuses the arrays an object
// kept.  Kept arrays go with their object and with nothing else.
#include <vector>

#include "ode_support.h"

namespace {

// Robertson's kinetics from y1 (the rest in y3) to t = 4e5, with a fourth
// component that neither moves nor is read, named passive or not; the
// results at each decade of t, four components per output time.
struct Robertson {
  explicit Robertson(double y1) : c({y1, 0.0, 1.0 - y1, 0.5}, 0.0, 0.4) {
    c.itol = 2;
    c.rtol = {0.0, 1e-8};
    c.atol = {0.0, 1e-10, 1e-14, 1e-10, 1e-10};
  }
  static TestIntegrator::Rhs rhs() {
    return [](double, const double* y, double* d) {
      d[0] = -0.04 * y[0] + 1e4 * y[1] * y[2];
      d[2] = 3e7 * y[1] * y[1];
      d[1] = -d[0] - d[2];
      d[3] = 0.0;
    };
  }
  // The next `count` output times, the first one a fresh start.
  void outputs(TestIntegrator& ig, int count, bool withPassiveComponent = false) {
    if (out.empty() && withPassiveComponent) {
      const int flags[] = {0, 1, 1, 1, 0};
      EXPECT_TRUE(ig.set_active_components(flags, 4));
    }
    for (int k = 0; k < count; ++k) {
      c.run(ig);
      EXPECT_EQ(c.istate, 2) << c.tout;
      out.insert(out.end(), c.y.begin() + 1, c.y.end());
      c.tout *= 10.0;
    }
  }
  OdeCall c;
  std::vector<double> out;
};

std::vector<double> robertson_run(TestIntegrator& ig, bool withPassiveComponent, double y1) {
  Robertson r(y1);
  r.outputs(ig, 7, withPassiveComponent);
  return r.out;
}

std::vector<double> robertson_run(bool withPassiveComponent, double y1) {
  TestIntegrator ig(Robertson::rhs());
  return robertson_run(ig, withPassiveComponent, y1);
}

// The van der Pol oscillator with mu = 100 over two periods: the method
// switches to and from the stiff one several times.
std::vector<double> van_der_pol_run() {
  TestIntegrator ig([](double, const double* y, double* d) {
    d[0] = y[1];
    d[1] = 100.0 * (1.0 - y[0] * y[0]) * y[1] - y[0];
  });
  OdeCall c({2.0, 0.0}, 0.0, 40.0);
  c.rtol[1] = 1e-7;
  std::vector<double> out;
  for (int k = 0; k < 8; ++k) {
    c.run(ig);
    EXPECT_EQ(c.istate, 2) << c.tout;
    out.push_back(c.y[1]);
    out.push_back(c.y[2]);
    c.tout += 40.0;
  }
  return out;
}

TEST(WorkArrays, StiffResultsKeepTheirBits) {
  // y1, y2, y3 and the passive component at t = 0.4, 4, ..., 4e5.
  const std::vector<double> robertson{
      0x1.f8687ab3983a8p-1, 0x1.1c1249794df8bp-15, 0x1.e4c540d07828fp-7, 0x1p-1,
      0x1.cfa024fb82b37p-1, 0x1.77e3b2f166bc2p-16, 0x1.82e759e8bb51p-4,  0x1p-1,
      0x1.6e80e2a27c8e1p-1, 0x1.343724397629fp-17, 0x1.22fbd24cbe729p-2, 0x1p-1,
      0x1.cd54c3fbb2c47p-2, 0x1.b0920cc23211fp-19, 0x1.195531dda36ep-1,  0x1p-1,
      0x1.7732beba43eb6p-3, 0x1.e017039e7c9e5p-21, 0x1.a233324ffecb8p-1, 0x1p-1,
      0x1.3f5a11c50f8efp-5, 0x1.5c45a8970496ap-23, 0x1.ec0a59729864bp-1, 0x1p-1,
      0x1.43a2832aea93fp-8, 0x1.5504fa66c78p-26,   0x1.fd78ba4f27ad4p-1, 0x1p-1,
  };
  // y and y' at t = 40, 80, ..., 320.
  const std::vector<double> vanDerPol{
      0x1.b178cd4101babp+0,  -0x1.2926ecb1d7ba2p-7, 0x1.162fa166104bep+0,  -0x1.dcbfea45d5fbap-5,
      -0x1.b4bd2e1b8d625p+0, 0x1.24982c11ad829p-7,  -0x1.26372ec888a11p+0, 0x1.2373a69a1163p-5,
      0x1.b7f4f3a3fbc5bp+0,  -0x1.20418ea170f63p-7, 0x1.3196c7601602ap+0,  -0x1.cad1be0dd9201p-6,
      -0x1.bb20b1a724767p+0, 0x1.1c1ed208d0a3ap-7,  -0x1.3af3cdbf96372p+0, 0x1.87bf15e6d5ed4p-6,
  };
  EXPECT_EQ(robertson_run(false, 1.0), robertson);
  EXPECT_EQ(van_der_pol_run(), vanDerPol);
  // Another start of the same size first leaves other values behind in
  // memory that the next fresh start may get again.
  robertson_run(false, 0.3);
  EXPECT_EQ(robertson_run(true, 1.0), robertson);
  robertson_run(true, 0.3);
  EXPECT_EQ(robertson_run(false, 1.0), robertson);
}

// An object that keeps its arrays reuses them for each problem of the same
// sizes (with the whole matrix, and with an active block) and takes new
// ones for other sizes, with the results of fresh arrays.
TEST(WorkArrays, KeptArraysGiveTheResultsOfFreshOnes) {
  const std::vector<double> whole = robertson_run(false, 1.0);
  const std::vector<double> active = robertson_run(true, 1.0);
  const kz::LsodaState& s = ode_state();
  TestIntegrator keeper(Robertson::rhs());
  for (bool withPassiveComponent : {false, true}) {
    SCOPED_TRACE(withPassiveComponent ? "active block" : "whole matrix");
    keeper.keep_work();
    robertson_run(keeper, withPassiveComponent, 0.3);  // other sizes first, then other values
    const double* history = s.historyBlock.get();
    const double* panel = s.columnPanel.get();
    keeper.keep_work();
    EXPECT_EQ(robertson_run(keeper, withPassiveComponent, 1.0), withPassiveComponent ? active : whole);
    EXPECT_EQ(s.historyBlock.get(), history);
    EXPECT_EQ(s.columnPanel.get(), panel);
  }
  // On request they go.
  keeper.release_work();
  EXPECT_FALSE(holds_work_arrays(s));
}

// Kept arrays are released with their object, and only with it: a fresh
// start through another object releases them and takes arrays of its own,
// which outlive the object that kept the first ones.
TEST(WorkArrays, KeptArraysGoWithTheirObject) {
  const std::vector<double> whole = robertson_run(false, 1.0);
  const kz::LsodaState& s = ode_state();
  {
    TestIntegrator keeper(Robertson::rhs());
    keeper.keep_work();
    robertson_run(keeper, false, 0.3);
    keeper.keep_work();
    EXPECT_TRUE(holds_work_arrays(s));
  }
  EXPECT_FALSE(holds_work_arrays(s));

  TestIntegrator other(Robertson::rhs());
  Robertson r(1.0);
  {
    TestIntegrator keeper(Robertson::rhs());
    keeper.keep_work();
    robertson_run(keeper, false, 0.3);
    keeper.keep_work();
    r.outputs(other, 3);
  }
  ASSERT_TRUE(holds_work_arrays(s));
  r.outputs(other, 4);
  EXPECT_EQ(r.out, whole);
  other.release_work();
  EXPECT_FALSE(holds_work_arrays(s));
}

}  // namespace
