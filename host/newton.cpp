#include "kolv/newton.h"

#include <btf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "kolv/memory.h"
#include "kolv/newton_matrix.h"
#include "kolv/newton_stop.h"
#include "kolv/sparse_lu.h"

namespace kolv {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The largest entry's size of a vector (NaN when an entry is), and the
// largest size and the root mean square of its entries where `on` is set.
double largest(const std::vector<double>& v) {
  double m = 0.0;
  for (double e : v) {
    if (std::isnan(e)) return e;
    m = std::max(m, std::fabs(e));
  }
  return m;
}
double largest(const std::vector<double>& v, const std::vector<char>& on) {
  double m = 0.0;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (on[i]) m = std::max(m, std::fabs(v[i]));
  return m;
}
// Where the largest entry's size is among the entries where `on` is set
// (-1 when none of them is set or above 0).
int largest_at(const std::vector<double>& v, const std::vector<char>& on) {
  int at = -1;
  double m = 0.0;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (on[i] && std::fabs(v[i]) > m) {
      m = std::fabs(v[i]);
      at = static_cast<int>(i);
    }
  return at;
}
double rms(const std::vector<double>& v, const std::vector<char>& on) {
  double sum = 0.0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (on[i]) {
      sum += v[i] * v[i];
      ++count;
    }
  return count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count));
}

// Which columns the damping's monotonicity test judges: all but the
// explicit tail.  The tail holds the variables that equations of their own
// define from the rest (one-column blocks of the matrix's block triangular
// form, reached from a larger block) and that no equation outside the tail
// uses: outlet definitions and the like, feeding nothing back.  Newton's
// method on the rest does not see them, and their rows are solved in one
// step once their inputs settle, so how well the Newton model holds for
// them says nothing of how far the step may go.  (The outlet shares of a
// core with next to no mass are quotients of tiny mole fractions: their
// Newton corrections swing by orders of magnitude while the mole fractions
// move by 1e-12.)  The block triangular form comes from the structural
// check's matching; without one every column is judged.
std::vector<char> judged_columns(int n, const std::vector<int>& ap, const std::vector<int>& ai,
                                 const std::vector<int>& match) {
  std::vector<char> judged(static_cast<std::size_t>(n), 1);
  if (n == 0 || match.size() != static_cast<std::size_t>(n)) return judged;
  auto at = [](auto& v, int i) -> auto& { return v[static_cast<std::size_t>(i)]; };
  // The matching, as the column permutation that puts it on the diagonal.
  std::vector<int> Q = match;
  std::vector<int> P(static_cast<std::size_t>(n)), R(static_cast<std::size_t>(n) + 1),
      work(4 * static_cast<std::size_t>(n));
  const int blocks = btf_strongcomp(n, const_cast<int*>(ap.data()), const_cast<int*>(ai.data()), Q.data(), P.data(),
                                    R.data(), work.data());
  // P A Q is block upper triangular: the rows of block b use columns of
  // blocks b and later only, so the users of a column of block b are rows
  // of blocks b and earlier.
  std::vector<int> blockOfRow(static_cast<std::size_t>(n)), blockOfColumn(static_cast<std::size_t>(n));
  for (int b = 0; b < blocks; ++b)
    for (int k = at(R, b); k < at(R, b + 1); ++k) {
      at(blockOfRow, at(P, k)) = b;
      at(blockOfColumn, at(Q, k)) = b;
    }
  // One-column blocks used by such blocks only, decided users first.
  std::vector<char> single(static_cast<std::size_t>(blocks), 0);
  for (int b = 0; b < blocks; ++b) {
    if (at(R, b + 1) - at(R, b) != 1) continue;
    const int c = at(Q, at(R, b));
    bool alone = true;
    for (int p = at(ap, c); p < at(ap, c + 1) && alone; ++p) {
      const int user = at(blockOfRow, at(ai, p));
      alone = user == b || single[static_cast<std::size_t>(user)];
    }
    single[static_cast<std::size_t>(b)] = alone;
  }
  // Of those, the ones a larger block reaches: inputs decided first.  The
  // row of a one-column block is found through its inputs' columns.
  std::vector<std::vector<int>> inputs(static_cast<std::size_t>(blocks));
  for (int c = 0; c < n; ++c)
    for (int p = at(ap, c); p < at(ap, c + 1); ++p) {
      const int user = at(blockOfRow, at(ai, p));
      if (single[static_cast<std::size_t>(user)] && user != at(blockOfColumn, c))
        inputs[static_cast<std::size_t>(user)].push_back(at(blockOfColumn, c));
    }
  std::vector<char> tail(static_cast<std::size_t>(blocks), 0);
  for (int b = blocks - 1; b >= 0; --b) {
    if (!single[static_cast<std::size_t>(b)]) continue;
    for (int in : inputs[static_cast<std::size_t>(b)])
      if (!single[static_cast<std::size_t>(in)] || tail[static_cast<std::size_t>(in)])
        tail[static_cast<std::size_t>(b)] = 1;
  }
  for (int c = 0; c < n; ++c)
    judged[static_cast<std::size_t>(c)] = !tail[static_cast<std::size_t>(at(blockOfColumn, c))];
  return judged;
}
}  // namespace

NewtonResult solve_newton(Flowsheet& sheet, const NewtonOptions& options,
                          const std::function<void(const NewtonIteration&)>& onIteration) {
  NewtonResult r;
  using Outcome = NewtonResult::Outcome;
  auto finish = [&](NewtonStop stop, std::string reason) {
    r.stop = stop;
    const bool refused =
        stop == NewtonStop::BadInput || stop == NewtonStop::FactorsTooLarge || stop == NewtonStop::OutOfMemory;
    r.outcome = stop == NewtonStop::Converged ? Outcome::Converged
                : refused                     ? Outcome::BadInput
                                              : Outcome::NotConverged;
    r.reason = std::move(reason);
    // A refusal, a failed analysis or a failed walk lies in no equation.
    if (refused || stop == NewtonStop::AnalysisFailed) r.stopEquation = r.stopVariable = 0;
    for (const auto& e : sheet.errors()) r.errors.push_back(e);
    sheet.clear_errors();
    return r;
  };
  if (!sheet.declared()) return finish(NewtonStop::BadInput, "the flowsheet is not declared");
  sheet.clear_errors();
  if (!sheet.patterned() && !sheet.pattern()) return finish(NewtonStop::BadInput, "the pattern walk failed");

  Storage& st = sheet.storage();
  const int ne = static_cast<int>(st.residuals.size()) - 1;
  const NewtonMatrix matrix(st);
  const int n = matrix.size();
  const std::vector<int>& position = matrix.positions();
  if (ne != n)
    return finish(NewtonStop::BadInput, "the system is not square: " + std::to_string(ne) + " equations, " +
                                            std::to_string(n) + " free (CALC) variables");
  r.unknowns = n;
  r.nonzeros = matrix.nonzeros();
  auto size = [&] { return ": " + std::to_string(n) + " unknowns, " + std::to_string(r.nonzeros) + " nonzeros"; };
  sheet.transfer();
  std::vector<double> ax;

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
  if (!residual_walk(first)) return finish(NewtonStop::BadInput, "the residual walk failed");
  if (n == 0) {
    record(first);
    return finish(NewtonStop::Converged, "");
  }

  SparseLu lu(n, matrix.colStart(), matrix.rowIndex(), {}, options.linear);
  {
    const auto t = Clock::now();
    const SparseLu::Outcome analysis = lu.analyze();
    r.analyzeSeconds = seconds_since(t);
    if (analysis.kind == SparseLu::Outcome::Kind::Singular)
      return finish(NewtonStop::Singular, "the Jacobian is structurally singular: " + analysis.reason);
    if (analysis.kind == SparseLu::Outcome::Kind::OutOfMemory)
      return finish(NewtonStop::OutOfMemory,
                    "the sparse analysis ran out of memory (" + analysis.reason + ")" + size());
    if (!analysis.ok())
      return finish(NewtonStop::AnalysisFailed, "the sparse analysis failed (" + analysis.reason + ")");
  }
  // The layout and symbolic analysis with the first values: the estimate
  // of the factors, held against the memory the process may take before
  // their cost is spent (check_memory).  A layout that fails otherwise than
  // for memory is left to the factorization, which says why.  False (r
  // finished) when they would likely not fit, or the analysis ran out of
  // memory.
  auto estimate_factors = [&]() {
    const auto t = Clock::now();
    const SparseLu::Outcome laid = lu.prepare(ax.data());
    r.analyzeSeconds += seconds_since(t);
    if (laid.kind == SparseLu::Outcome::Kind::OutOfMemory) {
      finish(NewtonStop::OutOfMemory, "the sparse analysis ran out of memory (" + laid.reason + ")" + size());
      return false;
    }
    if (!laid.ok()) return true;
    r.factorEstimate = lu.estimatedFactorNonzeros();
    r.factorBytes = lu.estimatedFactorBytes();
    const std::optional<MemoryCheck> check = check_memory(
        options.memoryLimit > 0.0 ? std::vector<MemoryLimit>{memory_limit_set(options.memoryLimit)} : memory_limits(),
        lu.firstAllocationBytes(), r.factorBytes);
    if (check) {
      r.memoryLimit = check->limit.bytes;
      r.memoryLimitSource = check->limit.source;
    }
    if (options.onAnalysis) options.onAnalysis(r);
    if (!check || !check->exceeded()) return true;
    finish(NewtonStop::FactorsTooLarge, memory_refusal(*check, r.factorEstimate, r.factorBytes) + size());
    return false;
  };
  const std::vector<char> judged = judged_columns(n, matrix.colStart(), matrix.rowIndex(), lu.structuralMatching());
  const double judgedCount = std::max<double>(1.0, static_cast<double>(std::count(judged.begin(), judged.end(), 1)));

  std::vector<double> x(static_cast<std::size_t>(n)), scaleX(static_cast<std::size_t>(n));
  std::vector<double> f(static_cast<std::size_t>(ne)), w(static_cast<std::size_t>(ne));
  std::vector<double> dx(static_cast<std::size_t>(n)), dxOwn(static_cast<std::size_t>(n)),
      trial(static_cast<std::size_t>(n));
  // The simplified Newton correction at the trial point, and at x (in the
  // variables' own units) the one of the step that led there.
  std::vector<double> dbar(static_cast<std::size_t>(n)), simplifiedOwn(static_cast<std::size_t>(n));
  double lastDamping = 1.0, lastStepNorm = 0.0;
  // The trial taken: its point, residuals and simplified correction.
  std::vector<double> keptTrial, keptResiduals, keptSimplified;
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
    r.stopVariable = 0;
    {
      const auto t = Clock::now();
      const bool ok = sheet.jacobian(false);
      it.jacobianSeconds = seconds_since(t);
      r.jacobianSeconds += it.jacobianSeconds;
      ++r.jacobianWalks;
      if (!ok) return finish(NewtonStop::BadInput, "the Jacobian walk failed");
    }
    // Row scales: the largest term of each row.
    if (const int p = matrix.row_scales(st, w)) {
      r.stopEquation = st.nzEquation[static_cast<std::size_t>(p)];
      r.stopVariable = st.nzVariable[static_cast<std::size_t>(p)];
      return finish(NewtonStop::NotFinite, "the Jacobian entry (" +
                                               eqn_name(st.nzEquation[static_cast<std::size_t>(p)] - 1) + ", " +
                                               var_name(st.nzVariable[static_cast<std::size_t>(p)]) +
                                               ") is not finite at iteration " + std::to_string(k));
    }
    double norm = -1.0;
    for (int i = 0; i < ne; ++i) {
      const double g = w[static_cast<std::size_t>(i)] * f[static_cast<std::size_t>(i)];
      if (!std::isfinite(g)) {
        r.stopEquation = i + 1;
        return finish(NewtonStop::NotFinite,
                      "the residual of " + eqn_name(i) + " is not finite at iteration " + std::to_string(k));
      }
      if (std::fabs(g) > norm) {
        norm = std::fabs(g);
        r.stopEquation = i + 1;
      }
    }
    norm = std::max(norm, 0.0);
    it.scaledResidual = norm;
    r.scaledResidual = norm;
    for (int c = 0; c < n; ++c) scaleX[static_cast<std::size_t>(c)] = magnitude(x[static_cast<std::size_t>(c)]);
    matrix.scaled_values(st, w, ax);
    if (k == 0 && !estimate_factors()) return r;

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
        if (factored.kind == SparseLu::Outcome::Kind::OutOfMemory)
          return finish(NewtonStop::OutOfMemory, "the factorization ran out of memory at iteration " +
                                                     std::to_string(k) + " (" + factored.reason +
                                                     "; the analysis estimated the factors at some " +
                                                     bytes_text(r.factorBytes) + ")" + size());
        const int sc = factored.singularColumn;
        if (sc >= 0) r.stopVariable = position[sc];
        if (factored.kind == SparseLu::Outcome::Kind::Singular && sc >= 0)
          return finish(NewtonStop::Singular, "singular Jacobian at iteration " + std::to_string(k) +
                                                  ": no pivot in the column of " + var_name(position[sc]));
        if (factored.kind == SparseLu::Outcome::Kind::Singular)
          return finish(NewtonStop::Singular,
                        "singular Jacobian at iteration " + std::to_string(k) + ": " + factored.reason);
        return finish(NewtonStop::Singular,
                      "the factorization failed at iteration " + std::to_string(k) + " (" + factored.reason + ")");
      }
    }

    // The Newton correction, in scaled variables (dx) and in the
    // variables' own units (dxOwn).
    {
      const auto t = Clock::now();
      for (int i = 0; i < n; ++i)
        dx[static_cast<std::size_t>(i)] = -w[static_cast<std::size_t>(i)] * f[static_cast<std::size_t>(i)];
      // The factorization refines every solve once and checks it.
      const bool solved = lu.solve(dx.data());
      it.step = solved ? largest(dx) : std::numeric_limits<double>::quiet_NaN();
      for (int c = 0; c < n; ++c)
        dxOwn[static_cast<std::size_t>(c)] = dx[static_cast<std::size_t>(c)] * scaleX[static_cast<std::size_t>(c)];
      it.solveSeconds = seconds_since(t);
      r.solveSeconds += it.solveSeconds;
      if (!std::isfinite(it.step)) {
        record(it);
        return finish(NewtonStop::NotFinite, "the Newton step is not finite at iteration " + std::to_string(k));
      }
    }

    // The variable of the largest correction the damping judges; none
    // where no judged column is corrected.
    const int largestColumn = largest_at(dx, judged);
    r.stopVariable = largestColumn < 0 ? 0 : position[largestColumn];
    // Whether Newton stops at this iterate (converged, at rounding level,
    // at the iteration cap or, once the damping has failed, at its floor),
    // judged from the iterates' measures.  The iterate stays as it is.
    auto stop_at = [&](bool dampingFailed) -> std::optional<NewtonResult> {
      const std::optional<NewtonStop> stop = judge_iterate(r.log, it, options, dampingFailed);
      if (!stop) return std::nullopt;
      it.damping = 0.0;
      const std::string reason = *stop == NewtonStop::Converged
                                     ? std::string()
                                     : stop_reason(*stop, r.log, it, options, dampingFailed,
                                                   r.stopVariable == 0 ? std::string() : var_name(r.stopVariable));
      record(it);
      return finish(*stop, reason);
    };
    if (auto stopped = stop_at(false)) return *stopped;

    // The damping predicted from the last step: the simplified correction
    // at x (last iteration's factors) against the Newton correction at x
    // measures how fast the Jacobian changed along the last step.
    const double dxNorm = rms(dx, judged);
    double lambda = 1.0;
    if (k > 0) {
      double diff = 0.0, simplified = 0.0;
      for (int c = 0; c < n; ++c) {
        if (!judged[static_cast<std::size_t>(c)]) continue;
        const double s = simplifiedOwn[static_cast<std::size_t>(c)] / scaleX[static_cast<std::size_t>(c)];
        simplified += s * s;
        const double d = s - dx[static_cast<std::size_t>(c)];
        diff += d * d;
      }
      diff = std::sqrt(diff / judgedCount);
      simplified = std::sqrt(simplified / judgedCount);
      if (diff > 0.0 && dxNorm > 0.0) lambda = std::min(1.0, lastDamping * lastStepNorm * simplified / (diff * dxNorm));
      lambda = std::max(lambda, options.minDamping);
    }

    NewtonIteration walks;  // the trials' residual walks
    // One trial: the point x + damping * dx clipped to the bounds, its
    // residuals, the simplified correction there and the monotonicity test.
    struct Trial {
      bool walkFailed = false, pass = false;
      double estimate = 0.0;  // the damping the trial's outcome suggests
    };
    auto try_step = [&](double damping) {
      Trial t;
      t.estimate = 0.5 * damping;
      for (int c = 0; c < n; ++c) {
        const auto& var = st.vars[static_cast<std::size_t>(position[c])];
        double v = x[static_cast<std::size_t>(c)] + damping * dxOwn[static_cast<std::size_t>(c)];
        if (var.lower <= var.upper) v = std::min(std::max(v, var.lower), var.upper);
        trial[static_cast<std::size_t>(c)] = v;
      }
      put(trial);
      if (!residual_walk(walks)) {
        t.walkFailed = true;
        return t;
      }
      for (int i = 0; i < ne; ++i) {
        dbar[static_cast<std::size_t>(i)] =
            -w[static_cast<std::size_t>(i)] * st.residuals[static_cast<std::size_t>(i) + 1];
        if (!std::isfinite(dbar[static_cast<std::size_t>(i)])) return t;
      }
      const auto start = Clock::now();
      const bool solved = lu.solve(dbar.data());
      const double dt = seconds_since(start);
      it.solveSeconds += dt;
      r.solveSeconds += dt;
      if (!solved) return t;
      double gap = 0.0;
      for (int c = 0; c < n; ++c) {
        if (!judged[static_cast<std::size_t>(c)]) continue;
        const double g = dbar[static_cast<std::size_t>(c)] - (1.0 - damping) * dx[static_cast<std::size_t>(c)];
        gap += g * g;
      }
      gap = std::sqrt(gap / judgedCount);
      const double size = rms(dbar, judged);
      if (!std::isfinite(gap) || !std::isfinite(size)) return t;
      // The Newton model's error at the trial point, gap, is about
      // omega / 2 * (damping * |dx|)^2, omega measuring how fast the
      // Jacobian changes: the estimate is the damping 1 / (omega |dx|) at
      // which that error stays at half the damped step's length.
      t.estimate = gap > 0.0 ? 0.5 * dxNorm * damping * damping / gap : 1.0;
      const double theta = dxNorm > 0.0 ? size / dxNorm : 0.0;
      t.pass = largest(dbar, judged) <= options.stepTolerance || theta <= 1.0 - 0.25 * damping;
      return t;
    };

    // The trial steps.  The simplified Newton correction at the trial
    // point (one more solve with this iteration's factors) must be smaller
    // than the Newton correction, by a margin that grows with the damping.
    // A trial that fails is damped again, to what its estimate of the
    // Jacobian's change says the Newton model holds for (at least halved,
    // at most by ten).  One that passes with room to spare is retried with
    // the larger damping its estimate allows, below half of any damping
    // that failed; the largest damping that passed is taken.  A simplified
    // correction below the step tolerance passes: it is rounding noise.
    double failed = std::numeric_limits<double>::infinity();  // smallest damping that failed
    double passed = 0.0;                                      // largest damping that passed
    int raises = 0;
    for (;;) {
      const Trial t = try_step(lambda);
      if (t.walkFailed) return finish(NewtonStop::BadInput, "the residual walk failed");
      if (t.pass) {
        passed = lambda;
        keptTrial = trial;
        keptResiduals.assign(st.residuals.begin() + 1, st.residuals.end());
        keptSimplified = dbar;
        const double larger = std::min({1.0, t.estimate, 0.5 * failed});
        if (raises < 2 && larger >= 4.0 * lambda) {
          ++raises;
          lambda = larger;
          continue;
        }
        break;
      }
      failed = std::min(failed, lambda);
      if (passed > 0.0) {
        lambda = passed;
        break;
      }
      lambda = std::max(std::min(t.estimate, 0.5 * lambda), 0.1 * lambda);
      if (lambda < options.minDamping) {
        // No damped step shrinks the correction: the Newton model holds
        // nowhere along the step, as near a turning point of the equations
        // or where they have no solution close by (a lower floor only
        // takes smaller steps into the same place), or the correction is
        // rounding noise, which no step shrinks.  The iterate stays.
        put(x);
        sheet.residuals(false);
        it.residualWalks += walks.residualWalks;
        it.residualSeconds += walks.residualSeconds;
        return *stop_at(true);
      }
    }
    // The point taken, as its trial left it.
    trial = keptTrial;
    dbar = keptSimplified;
    put(trial);
    std::copy(keptResiduals.begin(), keptResiduals.end(), st.residuals.begin() + 1);
    it.damping = lambda;
    // The trials' walks are counted with the iteration that made them.
    it.residualWalks += walks.residualWalks;
    it.residualSeconds += walks.residualSeconds;
    record(it);
    ++r.iterations;
    x = trial;
    for (int i = 0; i < ne; ++i) f[static_cast<std::size_t>(i)] = st.residuals[static_cast<std::size_t>(i) + 1];
    for (int c = 0; c < n; ++c)
      simplifiedOwn[static_cast<std::size_t>(c)] =
          dbar[static_cast<std::size_t>(c)] * scaleX[static_cast<std::size_t>(c)];
    lastDamping = lambda;
    lastStepNorm = dxNorm;
    it = NewtonIteration{};
  }
}

}  // namespace kolv
