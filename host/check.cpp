#include "kolv/check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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

  std::vector<CheckEntry> entries;
  std::vector<char> inPattern(static_cast<std::size_t>(ne) + 1, 0);
  for (int v : probed) {
    const double xv = x[static_cast<std::size_t>(v)];
    const double step = options.relativeStep * std::max(std::fabs(xv), 1e-3);
    const double up = xv + step;
    const double h = up - xv;  // the step the arithmetic actually takes
    st.values[static_cast<std::size_t>(v)] = up;
    const bool okPlus = sheet.residuals(false);
    const std::vector<double> fp = st.residuals;
    st.values[static_cast<std::size_t>(v)] = xv - h;
    const bool okMinus = sheet.residuals(false);
    const std::vector<double>& fm = st.residuals;
    st.values[static_cast<std::size_t>(v)] = xv;
    if (!okPlus || !okMinus) return take_errors("a residual walk at a perturbed variable");

    for (int e : columns[static_cast<std::size_t>(v)]) {
      inPattern[static_cast<std::size_t>(e)] = 1;
      CheckEntry c;
      c.equation = e;
      c.variable = v;
      c.analytic = analytic_at(e, v);
      c.numeric = difference(fp[static_cast<std::size_t>(e)], fm[static_cast<std::size_t>(e)],
                             f0[static_cast<std::size_t>(e)], h);
      entries.push_back(c);
    }
    // Outside its pattern, a row must not move at all.
    for (int e = 1; e <= ne; ++e) {
      const auto k = static_cast<std::size_t>(e);
      if (inPattern[k]) continue;
      if (same_bits(fp[k], f0[k]) && same_bits(fm[k], f0[k])) continue;
      CheckEntry c;
      c.equation = e;
      c.variable = v;
      c.numeric = difference(fp[k], fm[k], f0[k], h);
      c.inPattern = false;
      entries.push_back(c);
    }
    for (int e : columns[static_cast<std::size_t>(v)]) inPattern[static_cast<std::size_t>(e)] = 0;
  }
  sheet.residuals(false);  // the residuals of the values left

  // Row scales, then the scaled errors.
  auto magnitude = [&](int v) { return std::max(std::fabs(x[static_cast<std::size_t>(v)]), 1.0); };
  std::vector<double> scale(static_cast<std::size_t>(ne) + 1, 0.0);
  for (int e = 1; e <= ne; ++e) scale[static_cast<std::size_t>(e)] = std::fabs(f0[static_cast<std::size_t>(e)]);
  for (const CheckEntry& c : entries) {
    double& s = scale[static_cast<std::size_t>(c.equation)];
    const double size = std::max(std::fabs(c.analytic), std::fabs(c.numeric)) * magnitude(c.variable);
    if (std::isfinite(size)) s = std::max(s, size);
  }
  for (CheckEntry& c : entries) {
    const double s = scale[static_cast<std::size_t>(c.equation)];
    const double gap = std::fabs(c.numeric - c.analytic) * magnitude(c.variable);
    c.error = !std::isfinite(c.numeric) ? std::numeric_limits<double>::infinity() : s > 0.0 ? gap / s : 0.0;
    c.failed = !c.inPattern || !(c.error <= options.tolerance);
    if (c.failed && c.inPattern) ++r.off;
    if (!c.inPattern) ++r.unpatterned;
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
