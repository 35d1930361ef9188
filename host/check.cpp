#include "kolv/check.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace kolv {

namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The derivative of one row from the residuals at x + h, x - h and x: a
// central difference where both sides are finite, else the one-sided one
// that is; NaN when neither is.
double difference(double plus, double minus, double here, double h) {
  if (std::isfinite(plus) && std::isfinite(minus)) return (plus - minus) / (2.0 * h);
  if (std::isfinite(plus)) return (plus - here) / h;
  if (std::isfinite(minus)) return (here - minus) / h;
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

CheckResult check_derivatives(Flowsheet& sheet, const CheckOptions& options) {
  CheckResult r;
  Storage& st = sheet.storage();
  auto take_errors = [&](const char* what) {
    r.errors.push_back(std::string("check: ") + what + " failed");
    for (const auto& e : sheet.errors()) r.errors.push_back(e);
    sheet.clear_errors();
    return r;
  };
  if (!sheet.declared()) {
    r.errors.push_back("check: the flowsheet is not declared");
    return r;
  }
  sheet.clear_errors();
  if (!sheet.patterned() && !sheet.pattern()) return take_errors("the pattern");
  sheet.transfer();
  if (!sheet.jacobian(false)) return take_errors("the Jacobian");
  if (!sheet.residuals(false)) return take_errors("the residual walk");

  const int nv = static_cast<int>(st.values.size()) - 1;
  const int ne = static_cast<int>(st.residuals.size()) - 1;
  r.variables = nv;
  r.equations = ne;
  const std::vector<double> x = st.values;
  const std::vector<double> f0 = st.residuals;
  for (int e = 1; e <= ne; ++e) {
    if (!std::isfinite(f0[static_cast<std::size_t>(e)])) {
      r.errors.push_back("check: the residual of " + st.eqns[static_cast<std::size_t>(e)].name +
                         " is not finite at the current values");
      return r;
    }
  }

  // The analytic entries, duplicates summed, by row and by column.
  struct Entry {
    int variable;
    double value;
  };
  std::vector<std::vector<Entry>> rows(static_cast<std::size_t>(ne) + 1);
  for (std::size_t p = 1; p < st.jacobian.size(); ++p)
    rows[static_cast<std::size_t>(st.nzEquation[p])].push_back({st.nzVariable[p], st.jacobian[p]});
  std::vector<std::vector<int>> columns(static_cast<std::size_t>(nv) + 1);
  for (int e = 1; e <= ne; ++e) {
    auto& row = rows[static_cast<std::size_t>(e)];
    std::sort(row.begin(), row.end(), [](const Entry& a, const Entry& b) { return a.variable < b.variable; });
    std::vector<Entry> merged;
    for (const Entry& en : row) {
      if (!merged.empty() && merged.back().variable == en.variable)
        merged.back().value += en.value;
      else
        merged.push_back(en);
    }
    row.swap(merged);
    for (const Entry& en : row) columns[static_cast<std::size_t>(en.variable)].push_back(e);
  }
  auto analytic_at = [&](int e, int v) {
    const auto& row = rows[static_cast<std::size_t>(e)];
    const auto it = std::lower_bound(row.begin(), row.end(), v, [](const Entry& a, int w) { return a.variable < w; });
    return it != row.end() && it->variable == v ? it->value : 0.0;
  };

  // The walks at perturbed values run unwatched: the watched walks above
  // have shown where each block writes, and watching copies every array
  // around every block's hook, twice per variable.
  struct Unwatched {
    Flowsheet& sheet;
    bool was;
    ~Unwatched() { sheet.watch_writes(was); }
  } unwatched{sheet, sheet.watching_writes()};
  sheet.watch_writes(false);

  // The variables to step.
  std::vector<int> probed;
  std::vector<int> others;
  for (int v = 1; v <= nv; ++v) (columns[static_cast<std::size_t>(v)].empty() ? others : probed).push_back(v);
  if (options.othersProbed < 0 || options.othersProbed >= static_cast<int>(others.size())) {
    probed.insert(probed.end(), others.begin(), others.end());
  } else if (options.othersProbed > 0) {
    const double stride = static_cast<double>(others.size()) / options.othersProbed;
    for (int k = 0; k < options.othersProbed; ++k) probed.push_back(others[static_cast<std::size_t>(k * stride)]);
  }
  std::sort(probed.begin(), probed.end());

  using Clock = std::chrono::steady_clock;
  const Clock::time_point began = Clock::now();
  Clock::time_point reported = began;
  auto tell = [&](const char* stage, int done, int total) {
    if (!options.progress) return;
    const Clock::time_point now = Clock::now();
    if (std::chrono::duration<double>(now - reported).count() < options.progressSeconds) return;
    reported = now;
    options.progress({stage, done, total, std::chrono::duration<double>(now - began).count()});
  };

  // The residuals at x[v] + h and x[v] - h, where h is the step the
  // arithmetic actually takes; false when a walk failed.
  std::vector<double> fp, fm;
  auto step_walks = [&](int v, double step, double& h) {
    const double xv = x[static_cast<std::size_t>(v)];
    const double up = xv + step;
    h = up - xv;
    st.values[static_cast<std::size_t>(v)] = up;
    const bool okPlus = sheet.residuals(false);
    fp = st.residuals;
    st.values[static_cast<std::size_t>(v)] = xv - h;
    const bool okMinus = sheet.residuals(false);
    fm = st.residuals;
    st.values[static_cast<std::size_t>(v)] = xv;
    return okPlus && okMinus;
  };

  std::vector<CheckEntry> entries;
  std::vector<char> inPattern(static_cast<std::size_t>(ne) + 1, 0);
  std::vector<double> stepOf(static_cast<std::size_t>(nv) + 1, 0.0);
  for (std::size_t k = 0; k < probed.size(); ++k) {
    const int v = probed[k];
    const double xv = x[static_cast<std::size_t>(v)];
    double h = 0.0;
    if (!step_walks(v, options.relativeStep * std::max(std::fabs(xv), 1e-3), h))
      return take_errors("a residual walk at a perturbed variable");
    stepOf[static_cast<std::size_t>(v)] = h;

    for (int e : columns[static_cast<std::size_t>(v)]) {
      inPattern[static_cast<std::size_t>(e)] = 1;
      CheckEntry c;
      c.equation = e;
      c.variable = v;
      c.analytic = analytic_at(e, v);
      c.numeric = difference(fp[static_cast<std::size_t>(e)], fm[static_cast<std::size_t>(e)],
                             f0[static_cast<std::size_t>(e)], h);
      c.step = h;
      entries.push_back(c);
    }
    // Outside its pattern, a row must not move at all.
    for (int e = 1; e <= ne; ++e) {
      const auto i = static_cast<std::size_t>(e);
      if (inPattern[i]) continue;
      if (same_bits(fp[i], f0[i]) && same_bits(fm[i], f0[i])) continue;
      CheckEntry c;
      c.equation = e;
      c.variable = v;
      c.numeric = difference(fp[i], fm[i], f0[i], h);
      c.step = h;
      c.inPattern = false;
      entries.push_back(c);
    }
    for (int e : columns[static_cast<std::size_t>(v)]) inPattern[static_cast<std::size_t>(e)] = 0;
    tell("stepping", static_cast<int>(k + 1), static_cast<int>(probed.size()));
  }

  // Row scales, then the scaled errors.
  auto magnitude = [&](int v) { return std::max(std::fabs(x[static_cast<std::size_t>(v)]), 1.0); };
  std::vector<double> scale(static_cast<std::size_t>(ne) + 1, 0.0);
  auto error_of = [&](const CheckEntry& c, double numeric) {
    const double s = scale[static_cast<std::size_t>(c.equation)];
    const double gap = std::fabs(numeric - c.analytic) * magnitude(c.variable);
    return !std::isfinite(numeric) ? std::numeric_limits<double>::infinity() : s > 0.0 ? gap / s : 0.0;
  };
  auto judge = [&] {
    for (int e = 1; e <= ne; ++e) scale[static_cast<std::size_t>(e)] = std::fabs(f0[static_cast<std::size_t>(e)]);
    for (const CheckEntry& c : entries) {
      double& s = scale[static_cast<std::size_t>(c.equation)];
      const double size = std::max(std::fabs(c.analytic), std::fabs(c.numeric)) * magnitude(c.variable);
      if (std::isfinite(size)) s = std::max(s, size);
    }
    for (CheckEntry& c : entries) {
      c.error = error_of(c, c.numeric);
      c.failed = !c.inPattern || !(c.error <= options.tolerance);
    }
  };

  // Entries off at their variable's step try smaller steps.  Settling one
  // can shrink its row's scale (a wild difference made it), so the rows
  // are judged again until no variable is left to retry.
  std::vector<char> retried(static_cast<std::size_t>(nv) + 1, 0);
  for (;;) {
    judge();
    std::map<int, std::vector<std::size_t>> offAt;  // variable -> its entries off
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const CheckEntry& c = entries[i];
      if (c.failed && c.inPattern && !retried[static_cast<std::size_t>(c.variable)]) offAt[c.variable].push_back(i);
    }
    if (offAt.empty()) break;
    int done = 0;
    for (auto& [v, pending] : offAt) {
      retried[static_cast<std::size_t>(v)] = 1;
      const double xv = std::fabs(x[static_cast<std::size_t>(v)]);
      const double smallest =
          xv >= 1e-6 ? options.smallestStep * magnitude(v) : std::max(1e-6 * xv, options.smallestStepNearZero);
      for (double step = stepOf[static_cast<std::size_t>(v)] / 10.0; step >= 0.5 * smallest && !pending.empty();
           step /= 10.0) {
        double h = 0.0;
        if (!step_walks(v, step, h) || h == 0.0) {
          // A walk that fails this close to values that evaluate, or a
          // step lost in rounding, is no verdict on the derivatives: the
          // entries stay as the first step found them.
          sheet.clear_errors();
          break;
        }
        std::vector<std::size_t> still;
        for (std::size_t i : pending) {
          CheckEntry& c = entries[i];
          const auto e = static_cast<std::size_t>(c.equation);
          const double numeric = difference(fp[e], fm[e], f0[e], h);
          if (error_of(c, numeric) <= options.tolerance) {
            c.settled = true;
            c.firstNumeric = c.numeric;
            c.firstError = c.error;
            c.numeric = numeric;
            c.step = h;
          } else {
            still.push_back(i);
          }
        }
        pending.swap(still);
      }
      tell("smaller steps", ++done, static_cast<int>(offAt.size()));
    }
  }
  sheet.residuals(false);  // the residuals of the values left
  for (CheckEntry& c : entries) {
    c.settled = c.settled && !c.failed;  // a row judged again may undo it
    if (c.failed && c.inPattern) ++r.off;
    if (!c.inPattern) ++r.unpatterned;
    if (c.settled) ++r.settled;
  }
  std::stable_sort(entries.begin(), entries.end(), [](const CheckEntry& a, const CheckEntry& b) {
    if (a.failed != b.failed) return a.failed;
    return a.error > b.error;
  });
  r.entries = static_cast<long long>(entries.size());
  r.ranked = std::move(entries);
  r.evaluated = true;
  return r;
}

}  // namespace kolv
