/*
 * Prepares feeds and bed data for the march tests and measures what a march left behind. The two
 * setters write only inputs into the value vector x, so they have to run before the sheet computes
 * its initial values. The measuring functions then read the marched x: the flow sums and shares go
 * through flow(), while worst_residual runs a residual pass of its own and walks the block's
 * equations at the same values.
 */
#include "march_support.h"

#include <algorithm>
#include <cmath>

namespace marchtest {

void set_mild(const KZEORXR& b, std::vector<double>& x, double lgA) {
  const IndexMap& m = b.indexMap;
  x[m.var_REACTOR_INLET_ID] = 0.0;
  x[m.var_REACTOR_INLET_OD] = 1.0;
  x[m.var_REACTOR_LENGTH] = 3.0;
  x[m.var_VOID_FRACTION] = 0.4;
  x[m.var_PARTICLE_DIAMETER] = 0.002;
  x[m.var_PARTICLE_DENSITY] = 1000.0;
  for (int p : m.var_lgA) x[p] = lgA;
  x[m.var_INLET_Moles] = 1e-3;
  x[m.var_INLET_Temp] = 644.0;
  x[m.var_INLET_Pres] = 1e7;
  for (int i = 0; i < b.molecularCount; ++i) x[m.var_INLET[i]] = 0.0;
  // The lightest kept species of every core.
  std::vector<int> lightest(static_cast<std::size_t>(b.coreCount), -1);
  for (int i = 0; i < b.molecularCount; ++i) {
    // H2 is left out because it gets its own fixed fraction below; otherwise it could take the
    // place of its core's lightest species.
    if (b.speciesExcluded[i] || (b.lumping() && !b.speciesActive[i]) || i == b.h2Index) continue;
    const int core = whole(b.speciesProps[i][b.columns.Core]);
    int& best = lightest[static_cast<std::size_t>(core)];
    if (best < 0 || b.speciesProps[i][b.columns.CarbonNum] < b.speciesProps[best][b.columns.CarbonNum]) best = i;
  }
  // Cores with no kept species stay at -1 and get no share. With 4 cores fed, each species gets
  // 0.1 / 4 = 0.025, and with H2 at 0.9 the fractions add up to 1.
  const auto fed = static_cast<double>(std::count_if(lightest.begin(), lightest.end(), [](int i) { return i >= 0; }));
  for (int i : lightest)
    if (i >= 0) x[m.var_INLET[i]] = 0.1 / fed;
  x[m.var_INLET[b.h2Index]] = 0.9;
}

void set_even_feed(const KZEORXR& b, std::vector<double>& x) {
  const IndexMap& m = b.indexMap;
  int kept = 0;
  for (int i = 0; i < b.molecularCount; ++i) kept += !b.speciesExcluded[i];
  for (int i = 0; i < b.molecularCount; ++i) x[m.var_INLET[i]] = b.speciesExcluded[i] ? 0.0 : 1.0 / kept;
}

Worst worst_residual(rxtest::ReactorSheet& s, bool skipCollocation) {
  const KZEORXR& b = *s.block;
  const IndexMap& m = b.indexMap;
  EXPECT_TRUE(s.sheet.residuals()) << s.errors();
  const std::vector<double>& f = s.st().residuals;
  const std::vector<double>& x = s.st().values;
  RecordSink rec;
  b.walk_block(rec, x.data(), m);
  std::vector<double> scale(f.size(), 0.0);
  for (const auto& e : rec.entries)
    scale[static_cast<std::size_t>(e.eqn)] =
        std::max(scale[static_cast<std::size_t>(e.eqn)], std::fabs(e.value * x[static_cast<std::size_t>(e.var)]));
  std::vector<char> skip(f.size(), 0);
  // Only interior points hold collocation balances; the rows of the inlet and the zone starts stay
  // in the check.
  if (skipCollocation) {
    for (int pt = 0; pt < m.points(); ++pt) {
      if (!m.point(pt).interior()) continue;
      for (int e : {m.eqn_MOLES[pt], m.eqn_Temp[pt], m.eqn_Pres[pt]}) skip[static_cast<std::size_t>(e)] = 1;
      const int* mf = m.eqn_MF.row(pt);
      for (int i = 0; i < b.speciesCount; ++i)
        if (mf[i] > 0) skip[static_cast<std::size_t>(mf[i])] = 1;
    }
  }
  Worst w;
  for (const auto& r : rec.residuals) {
    const auto e = static_cast<std::size_t>(r.eqn);
    if (skip[e]) continue;
    // The floor avoids 0 / 0 in a row whose entries are all zero: a zero residual there counts as
    // 0, any other as huge.
    const double relative = std::fabs(f[e]) / std::max(scale[e], 1e-300);
    if (!(relative <= w.relative)) {
      w.relative = relative;
      w.name = s.eqn_name(r.eqn);
    }
  }
  return w;
}

double element_flow(const KZEORXR& b, const std::vector<double>& x, int pt, int column) {
  double sum = 0.0;
  for (int i = 0; i < b.speciesCount; ++i)
    if (b.speciesActive[i]) sum += flow(b, x, pt, i) * b.speciesProps[i][column];
  return sum;
}

// A converted molecule counts twice, once as loss and once as gain: a feed of 2 A that becomes 1 A
// and 1 B gives (1 + 1) / 2 = 1. The feed at `from` must hold something besides H2, or the
// division has no meaning.
double changed_share(const KZEORXR& b, const std::vector<double>& x, int from, int to) {
  double fed = 0.0, changed = 0.0;
  for (int i = 0; i < b.speciesCount; ++i)
    if (b.speciesActive[i] && i != b.h2Index) {
      fed += flow(b, x, from, i);
      changed += std::fabs(flow(b, x, to, i) - flow(b, x, from, i));
    }
  return changed / fed;
}

bool reactions_balance(const KZEORXR& b, int column) {
  for (const ReactionRecord* r : b.activeReactions) {
    double in = 0.0, out = 0.0;
    for (int j = 0; j < r->reactantCount; ++j) in += r->reactantCoefs[j] * b.speciesProps[r->reactants[j]][column];
    for (int j = 0; j < r->productCount; ++j) out += r->productCoefs[j] * b.speciesProps[r->products[j]][column];
    // Compared exactly, without a tolerance, so a sum that is off by rounding alone counts as
    // unbalanced.
    if (in != out) return false;
  }
  return true;
}

}  // namespace marchtest
