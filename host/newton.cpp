#include "kolv/newton.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "kolv/sparse_lu.h"

namespace kolv {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3e", v);
  return text;
}

double magnitude(double x) { return std::max(std::fabs(x), 1.0); }

}  // namespace

NewtonResult solve_newton(Flowsheet& sheet, const NewtonOptions& options,
                          const std::function<void(const NewtonIteration&)>& onIteration) {
  NewtonResult r;
  auto finish = [&](NewtonResult::Outcome outcome, std::string reason) {
    r.outcome = outcome;
    r.reason = std::move(reason);
    for (const auto& e : sheet.errors()) r.errors.push_back(e);
    sheet.clear_errors();
    return r;
  };
  using Outcome = NewtonResult::Outcome;
  if (!sheet.declared()) return finish(Outcome::BadInput, "the flowsheet is not declared");
  sheet.clear_errors();
  if (!sheet.patterned() && !sheet.pattern()) return finish(Outcome::BadInput, "the pattern walk failed");

  Storage& st = sheet.storage();
  const int nv = static_cast<int>(st.values.size()) - 1;
  const int ne = static_cast<int>(st.residuals.size()) - 1;
  std::vector<int> column(static_cast<std::size_t>(nv) + 1, -1);
  std::vector<int> position;  // column -> variable position
  for (int v = 1; v <= nv; ++v) {
    if (st.vars[static_cast<std::size_t>(v)].fixed) continue;
    column[static_cast<std::size_t>(v)] = static_cast<int>(position.size());
    position.push_back(v);
  }
  const int n = static_cast<int>(position.size());
  if (ne != n)
    return finish(Outcome::BadInput, "the system is not square: " + std::to_string(ne) + " equations, " +
                                         std::to_string(n) + " free (CALC) variables");
  r.unknowns = n;
  sheet.transfer();

  // The matrix over the free columns in compressed-column form, rows in
  // equation order, duplicate (equation, variable) pairs summed into one
  // slot.
  const int nnz = static_cast<int>(st.jacobian.size()) - 1;
  struct Item {
    int col, row, nz;
  };
  std::vector<Item> items;
  items.reserve(static_cast<std::size_t>(nnz));
  for (int p = 1; p <= nnz; ++p) {
    const int c = column[static_cast<std::size_t>(st.nzVariable[static_cast<std::size_t>(p)])];
    if (c >= 0) items.push_back({c, st.nzEquation[static_cast<std::size_t>(p)] - 1, p});
  }
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.col != b.col ? a.col < b.col : a.row < b.row; });
  std::vector<int> ap(static_cast<std::size_t>(n) + 1, 0), ai;
  std::vector<int> slotOf(static_cast<std::size_t>(nnz) + 1, -1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool repeat = i > 0 && items[i].col == items[i - 1].col && items[i].row == items[i - 1].row;
    if (!repeat) {
      ai.push_back(items[i].row);
      ++ap[static_cast<std::size_t>(items[i].col) + 1];
    }
    slotOf[static_cast<std::size_t>(items[i].nz)] = static_cast<int>(ai.size()) - 1;
  }
  for (int c = 0; c < n; ++c) ap[static_cast<std::size_t>(c) + 1] += ap[static_cast<std::size_t>(c)];
  std::vector<double> ax(ai.size(), 0.0);
  r.nonzeros = static_cast<long long>(ai.size());

  auto residual_walk = [&](NewtonIteration& it) {
    const auto t = Clock::now();
    const bool ok = sheet.residuals(false);
    const double dt = seconds_since(t);
    it.residualSeconds += dt;
    r.residualSeconds += dt;
    ++it.residualWalks;
    ++r.residualWalks;
    return ok;
  };
  auto record = [&](const NewtonIteration& it) {
    r.log.push_back(it);
    if (onIteration) onIteration(it);
  };

  NewtonIteration first;
  if (!residual_walk(first)) return finish(Outcome::BadInput, "the residual walk failed");
  if (n == 0) {
    record(first);
    return finish(Outcome::Converged, "");
  }

  SparseLu lu(n, std::move(ap), std::move(ai), {}, options.linear);
  {
    const auto t = Clock::now();
    const SparseLu::Outcome analysis = lu.analyze();
    r.analyzeSeconds = seconds_since(t);
    if (analysis.kind == SparseLu::Outcome::Kind::Singular)
      return finish(Outcome::NotConverged, "the Jacobian is structurally singular: " + analysis.reason);
    if (!analysis.ok()) return finish(Outcome::NotConverged, "the sparse analysis failed (" + analysis.reason + ")");
  }

  std::vector<double> x(static_cast<std::size_t>(n)), scaleX(static_cast<std::size_t>(n));
  std::vector<double> f(static_cast<std::size_t>(ne)), w(static_cast<std::size_t>(ne));
  std::vector<double> dx(static_cast<std::size_t>(n)), trial(static_cast<std::size_t>(n));
  for (int c = 0; c < n; ++c) x[static_cast<std::size_t>(c)] = st.values[static_cast<std::size_t>(position[c])];
  for (int i = 0; i < ne; ++i) f[static_cast<std::size_t>(i)] = st.residuals[static_cast<std::size_t>(i) + 1];
  auto put = [&](const std::vector<double>& values) {
    for (int c = 0; c < n; ++c) st.values[static_cast<std::size_t>(position[c])] = values[static_cast<std::size_t>(c)];
  };
  auto eqn_name = [&](int row) { return st.eqns[static_cast<std::size_t>(row) + 1].name; };
  auto var_name = [&](int v) { return st.vars[static_cast<std::size_t>(v)].name; };

  NewtonIteration it = first;
  for (int k = 0;; ++k) {
    it.iteration = k;
    {
      const auto t = Clock::now();
      const bool ok = sheet.jacobian(false);
      it.jacobianSeconds = seconds_since(t);
      r.jacobianSeconds += it.jacobianSeconds;
      ++r.jacobianWalks;
      if (!ok) return finish(Outcome::BadInput, "the Jacobian walk failed");
    }
    // Row scales: the largest term of each row.
    std::fill(w.begin(), w.end(), 0.0);
    for (int p = 1; p <= nnz; ++p) {
      const double value = st.jacobian[static_cast<std::size_t>(p)];
      const int v = st.nzVariable[static_cast<std::size_t>(p)];
      if (!std::isfinite(value))
        return finish(Outcome::NotConverged, "the Jacobian entry (" +
                                                 eqn_name(st.nzEquation[static_cast<std::size_t>(p)] - 1) + ", " +
                                                 var_name(v) + ") is not finite at iteration " + std::to_string(k));
      double& size = w[static_cast<std::size_t>(st.nzEquation[static_cast<std::size_t>(p)]) - 1];
      size = std::max(size, std::fabs(value) * magnitude(st.values[static_cast<std::size_t>(v)]));
    }
    double norm = 0.0, norm2 = 0.0;
    for (int i = 0; i < ne; ++i) {
      double& wi = w[static_cast<std::size_t>(i)];
      wi = wi > 0.0 && std::isfinite(1.0 / wi) ? 1.0 / wi : 1.0;
      const double g = wi * f[static_cast<std::size_t>(i)];
      if (!std::isfinite(g))
        return finish(Outcome::NotConverged,
                      "the residual of " + eqn_name(i) + " is not finite at iteration " + std::to_string(k));
      norm = std::max(norm, std::fabs(g));
      norm2 += g * g;
    }
    norm2 = std::sqrt(norm2);
    it.scaledResidual = norm;
    r.scaledResidual = norm;
    for (int c = 0; c < n; ++c) scaleX[static_cast<std::size_t>(c)] = magnitude(x[static_cast<std::size_t>(c)]);

    std::fill(ax.begin(), ax.end(), 0.0);
    for (int p = 1; p <= nnz; ++p) {
      const int slot = slotOf[static_cast<std::size_t>(p)];
      if (slot < 0) continue;
      const int row = st.nzEquation[static_cast<std::size_t>(p)] - 1;
      const int c = column[static_cast<std::size_t>(st.nzVariable[static_cast<std::size_t>(p)])];
      ax[static_cast<std::size_t>(slot)] += st.jacobian[static_cast<std::size_t>(p)] *
                                            w[static_cast<std::size_t>(row)] * scaleX[static_cast<std::size_t>(c)];
    }

    {
      const auto t = Clock::now();
      const SparseLu::Outcome factored = lu.factor(ax.data());
      it.factorSeconds = seconds_since(t);
      r.factorSeconds += it.factorSeconds;
      it.fullFactorization = lu.lastWasFull();
      it.factorNonzeros = lu.factorNonzeros();
      r.factorizations = lu.fullFactorizations();
      r.refactorizations = lu.refactorizations();
      if (!factored.ok()) {
        record(it);
        const int sc = factored.singularColumn;
        if (factored.kind == SparseLu::Outcome::Kind::Singular && sc >= 0)
          return finish(Outcome::NotConverged, "singular Jacobian at iteration " + std::to_string(k) +
                                                   ": no pivot in the column of " + var_name(position[sc]));
        if (factored.kind == SparseLu::Outcome::Kind::Singular)
          return finish(Outcome::NotConverged,
                        "singular Jacobian at iteration " + std::to_string(k) + ": " + factored.reason);
        return finish(Outcome::NotConverged,
                      "the factorization failed at iteration " + std::to_string(k) + " (" + factored.reason + ")");
      }
    }

    // The Newton step, in scaled variables first.
    {
      const auto t = Clock::now();
      for (int i = 0; i < n; ++i)
        dx[static_cast<std::size_t>(i)] = -w[static_cast<std::size_t>(i)] * f[static_cast<std::size_t>(i)];
      double step = lu.solve(dx.data()) ? 0.0 : std::numeric_limits<double>::quiet_NaN();
      for (int c = 0; c < n; ++c) {
        step = std::max(step, std::fabs(dx[static_cast<std::size_t>(c)]));
        dx[static_cast<std::size_t>(c)] *= scaleX[static_cast<std::size_t>(c)];
      }
      it.step = step;
      it.solveSeconds = seconds_since(t);
      r.solveSeconds += it.solveSeconds;
      if (!std::isfinite(step)) {
        record(it);
        return finish(Outcome::NotConverged, "the Newton step is not finite at iteration " + std::to_string(k));
      }
    }

    if (norm <= options.residualTolerance && it.step <= options.stepTolerance) {
      it.damping = 0.0;
      record(it);
      return finish(Outcome::Converged, "");
    }
    if (k >= options.maxIterations) {
      it.damping = 0.0;
      record(it);
      return finish(Outcome::NotConverged, "no convergence in " + std::to_string(options.maxIterations) +
                                               " iterations: scaled residual " + number(norm) + ", relative step " +
                                               number(it.step));
    }

    // Line search: halve the step until the scaled residual falls enough.
    // Once the residual is converged only the step is being settled, and
    // the full step is taken.
    double lambda = 1.0;
    NewtonIteration next;
    for (;;) {
      for (int c = 0; c < n; ++c) {
        const auto& var = st.vars[static_cast<std::size_t>(position[c])];
        double v = x[static_cast<std::size_t>(c)] + lambda * dx[static_cast<std::size_t>(c)];
        if (var.lower <= var.upper) v = std::min(std::max(v, var.lower), var.upper);
        trial[static_cast<std::size_t>(c)] = v;
      }
      put(trial);
      if (!residual_walk(next)) return finish(Outcome::BadInput, "the residual walk failed");
      double phi = 0.0;
      for (int i = 0; i < ne; ++i) {
        const double g = w[static_cast<std::size_t>(i)] * st.residuals[static_cast<std::size_t>(i) + 1];
        phi += g * g;
      }
      phi = std::sqrt(phi);
      const bool finite = std::isfinite(phi);
      if (finite && (norm <= options.residualTolerance || phi <= (1.0 - 1e-4 * lambda) * norm2)) break;
      lambda *= 0.5;
      if (lambda < options.minDamping) {
        put(x);
        sheet.residuals(false);
        it.damping = 0.0;
        record(it);
        return finish(Outcome::NotConverged, "the line search failed at iteration " + std::to_string(k) +
                                                 ": the scaled residual " + number(norm) +
                                                 " does not fall along the Newton step (damping below " +
                                                 number(options.minDamping) + ")");
      }
    }
    it.damping = lambda;
    // The line search's walks are counted with the iteration that made them.
    it.residualWalks += next.residualWalks;
    it.residualSeconds += next.residualSeconds;
    record(it);
    ++r.iterations;
    x = trial;
    for (int i = 0; i < ne; ++i) f[static_cast<std::size_t>(i)] = st.residuals[static_cast<std::size_t>(i) + 1];
    it = NewtonIteration{};
  }
}

}  // namespace kolv
