#include "kolv/sparse_lu.h"

#include <btf.h>
#include <camd.h>
#include <klu.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <new>
#include <numeric>
#include <queue>
#include <utility>

namespace kolv {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3e", v);
  return text;
}

// A maximum-product matching of a square matrix in compressed-column form:
// the row of each column such that the product of the matched entries'
// magnitudes is largest.  In logarithms it is the assignment of least
// cost with c(i, j) = log max_i |a(i, j)| - log |a(i, j)| >= 0 (zero
// entries cannot be matched), found by shortest augmenting paths: one
// search per column that the cheap start left unmatched, over the costs
// reduced by dual variables u (rows) and v (columns) that keep every
// reduced cost c - u - v >= 0 and every matched one at 0.  The duals then
// scale the matrix: |a(i, j)| exp(u(i) + v(j)) / max_i |a(i, j)| is 1 on
// the matching and at most 1 elsewhere.
struct Matching {
  std::vector<int> rowOfColumn;
  std::vector<double> rowScale, columnScale;
  int unmatchedColumn = -1;  // when there is no perfect matching
};

Matching max_product_matching(int n, const std::vector<int>& ap, const std::vector<int>& ai, const double* ax) {
  Matching out;
  const std::size_t un = static_cast<std::size_t>(n);
  const std::size_t nnz = ai.size();
  std::vector<double> cost(nnz, kInfinity), logMax(un, 0.0);
  std::vector<double> u(un, kInfinity), v(un, 0.0);
  for (int j = 0; j < n; ++j) {
    double largest = 0.0;
    for (int k = ap[j]; k < ap[j + 1]; ++k) largest = std::max(largest, std::fabs(ax[k]));
    if (largest == 0.0) {
      out.unmatchedColumn = j;
      return out;
    }
    logMax[static_cast<std::size_t>(j)] = std::log(largest);
    for (int k = ap[j]; k < ap[j + 1]; ++k) {
      if (ax[k] == 0.0) continue;
      const double c = logMax[static_cast<std::size_t>(j)] - std::log(std::fabs(ax[k]));
      cost[static_cast<std::size_t>(k)] = c;
      double& ui = u[static_cast<std::size_t>(ai[static_cast<std::size_t>(k)])];
      ui = std::min(ui, c);
    }
  }
  for (double& ui : u)
    if (ui == kInfinity) ui = 0.0;  // a row of zeros: no column reaches it

  // The cheap start: each column takes a free row at reduced cost 0 (the
  // rows' smallest costs).
  std::vector<int> rowOfColumn(un, -1), columnOfRow(un, -1);
  for (int j = 0; j < n; ++j)
    for (int k = ap[j]; k < ap[j + 1]; ++k) {
      const int i = ai[static_cast<std::size_t>(k)];
      if (columnOfRow[static_cast<std::size_t>(i)] < 0 &&
          cost[static_cast<std::size_t>(k)] - u[static_cast<std::size_t>(i)] <= 0.0) {
        rowOfColumn[static_cast<std::size_t>(j)] = i;
        columnOfRow[static_cast<std::size_t>(i)] = j;
        break;
      }
    }

  // Dijkstra's search from each free column over the reduced costs: from
  // a column to the rows of its entries, from a matched row on to its
  // column at no cost, until the nearest free row is settled.
  std::vector<double> distance(un, kInfinity);
  std::vector<int> from(un, -1);
  std::vector<char> settled(un, 0);
  std::vector<int> touched, settledRows;
  std::vector<std::pair<int, double>> columns;  // reached columns and their distances
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
  for (int start = 0; start < n; ++start) {
    if (rowOfColumn[static_cast<std::size_t>(start)] >= 0) continue;
    double shortest = kInfinity;
    int end = -1;
    int j = start;
    double dj = 0.0;
    columns.emplace_back(start, 0.0);
    for (;;) {
      const double vj = v[static_cast<std::size_t>(j)];
      for (int k = ap[j]; k < ap[j + 1]; ++k) {
        const double c = cost[static_cast<std::size_t>(k)];
        const int i = ai[static_cast<std::size_t>(k)];
        const std::size_t ui = static_cast<std::size_t>(i);
        if (c == kInfinity || settled[ui]) continue;
        const double d = dj + std::max(c - u[ui] - vj, 0.0);
        if (d >= distance[ui]) continue;
        if (distance[ui] == kInfinity) touched.push_back(i);
        distance[ui] = d;
        from[ui] = j;
        if (columnOfRow[ui] < 0) {
          if (d < shortest) {
            shortest = d;
            end = i;
          }
        } else if (d < shortest) {
          heap.emplace(d, i);
        }
      }
      int next = -1;
      while (!heap.empty()) {
        const Entry top = heap.top();
        if (top.first >= shortest) break;
        heap.pop();
        if (settled[static_cast<std::size_t>(top.second)] || top.first > distance[static_cast<std::size_t>(top.second)])
          continue;
        next = top.second;
        break;
      }
      if (next < 0) break;
      settled[static_cast<std::size_t>(next)] = 1;
      settledRows.push_back(next);
      j = columnOfRow[static_cast<std::size_t>(next)];
      dj = distance[static_cast<std::size_t>(next)];
      columns.emplace_back(j, dj);
    }
    heap = decltype(heap)();
    if (end < 0) {
      out.unmatchedColumn = start;
      return out;
    }
    for (const auto& [col, d] : columns) v[static_cast<std::size_t>(col)] += shortest - d;
    for (int i : settledRows) u[static_cast<std::size_t>(i)] -= shortest - distance[static_cast<std::size_t>(i)];
    for (int i = end;;) {
      const int col = from[static_cast<std::size_t>(i)];
      const int previous = rowOfColumn[static_cast<std::size_t>(col)];
      rowOfColumn[static_cast<std::size_t>(col)] = i;
      columnOfRow[static_cast<std::size_t>(i)] = col;
      if (col == start) break;
      i = previous;
    }
    for (int i : touched) {
      distance[static_cast<std::size_t>(i)] = kInfinity;
      from[static_cast<std::size_t>(i)] = -1;
      settled[static_cast<std::size_t>(i)] = 0;
    }
    touched.clear();
    settledRows.clear();
    columns.clear();
  }

  out.rowOfColumn = std::move(rowOfColumn);
  out.rowScale.resize(un);
  out.columnScale.resize(un);
  bool finite = true;
  for (std::size_t i = 0; i < un; ++i) {
    out.rowScale[i] = std::exp(u[i]);
    out.columnScale[i] = std::exp(v[i] - logMax[i]);
    finite = finite && std::isnormal(out.rowScale[i]) && std::isnormal(out.columnScale[i]);
  }
  if (!finite) {  // duals beyond the range of doubles: no scaling then
    std::fill(out.rowScale.begin(), out.rowScale.end(), 1.0);
    std::fill(out.columnScale.begin(), out.columnScale.end(), 1.0);
  }
  return out;
}

// What the ordering below reads, and whether it ran out of memory (which
// the sparse LU library, seeing only a failed ordering, would call invalid
// input).
struct OrderingData {
  int denseDegree = 0;
  bool outOfMemory = false;
};

// The ordering of a diagonal block with its dense rows and columns last:
// constrained minimum degree, the nodes with more than denseDegree
// neighbours in the symmetric pattern A + A' in the later set.  Returns an
// estimate of the entries of L, 0 on failure.
int order_dense_last(int n, int* ap, int* ai, int* perm, klu_common* common) {
  OrderingData& data = *static_cast<OrderingData*>(common->user_data);
  try {
    const int dense = data.denseDegree;
    const std::size_t un = static_cast<std::size_t>(n);
    std::vector<int> rowStart(un + 1, 0), rowCols(static_cast<std::size_t>(ap[n]));
    for (int k = 0; k < ap[n]; ++k) ++rowStart[static_cast<std::size_t>(ai[k]) + 1];
    for (std::size_t i = 0; i < un; ++i) rowStart[i + 1] += rowStart[i];
    {
      std::vector<int> next(rowStart.begin(), rowStart.end() - 1);
      for (int j = 0; j < n; ++j)
        for (int k = ap[j]; k < ap[j + 1]; ++k)
          rowCols[static_cast<std::size_t>(next[static_cast<std::size_t>(ai[k])]++)] = j;
    }
    std::vector<int> mark(un, -1), constraint(un, 0);
    for (int j = 0; j < n; ++j) {
      int degree = 0;
      mark[static_cast<std::size_t>(j)] = j;
      for (int k = ap[j]; k < ap[j + 1]; ++k)
        if (mark[static_cast<std::size_t>(ai[k])] != j) {
          mark[static_cast<std::size_t>(ai[k])] = j;
          ++degree;
        }
      for (int k = rowStart[static_cast<std::size_t>(j)]; k < rowStart[static_cast<std::size_t>(j) + 1]; ++k) {
        const int c = rowCols[static_cast<std::size_t>(k)];
        if (mark[static_cast<std::size_t>(c)] != j) {
          mark[static_cast<std::size_t>(c)] = j;
          ++degree;
        }
      }
      constraint[static_cast<std::size_t>(j)] = degree > dense ? 1 : 0;
    }
    double control[CAMD_CONTROL], info[CAMD_INFO];
    camd_defaults(control);
    const int status = camd_order(n, ap, ai, perm, control, info, constraint.data());
    data.outOfMemory = status == CAMD_OUT_OF_MEMORY;
    if (status != CAMD_OK && status != CAMD_OK_BUT_JUMBLED) return 0;
    return static_cast<int>(std::min(std::max(info[CAMD_LNZ] + n, 1.0), static_cast<double>(INT_MAX)));
  } catch (const std::bad_alloc&) {
    data.outOfMemory = true;
    return 0;
  }
}

}  // namespace

std::string SparseLu::describe_status(int status) {
  const char* words = status == KLU_OK              ? "ok"
                      : status == KLU_SINGULAR      ? "singular"
                      : status == KLU_OUT_OF_MEMORY ? "out of memory"
                      : status == KLU_INVALID       ? "invalid input"
                      : status == KLU_TOO_LARGE     ? "too large (an integer overflowed)"
                                                    : "unknown status";
  return std::string(words) + " (KLU status " + std::to_string(status) + ")";
}

struct SparseLu::Impl {
  int n = 0;
  SparseLuOptions options;
  // The caller's pattern.
  std::vector<int> colStart, rowIndex;
  // Each row's position in the factorized matrix, and the scales of the
  // caller's rows and columns (empty: 1); each caller slot's place in the
  // factorized matrix and the product of its scales.
  bool given = false, laidOut = false;
  std::vector<int> rowPosition;
  std::vector<double> rowScale, columnScale;
  std::vector<int> slotOf;
  std::vector<double> slotScale;
  // The factorized matrix: rows laid out by rowPosition, each column's
  // diagonal entry first (so that the structural matching of the block
  // triangular form keeps the diagonal) and the others by row.
  std::vector<int> ap, ai;
  std::vector<double> ax;
  std::vector<double> rhs, x, correction;
  // The structural check's matching: the column of each row.
  std::vector<int> structuralMatch;
  OrderingData orderingData;

  klu_common common{};
  klu_symbolic* symbolic = nullptr;
  klu_numeric* numeric = nullptr;
  double tolerance = 1e-3;
  bool lastFull = false;
  int full = 0, reused = 0, rejected = 0;
  double lastCorrection = 0.0;
  // The check's correction under partial pivoting when even that failed
  // it (0 while none did).
  double correctionFloor = 0.0;

  Impl() { klu_defaults(&common); }
  ~Impl() {
    if (numeric) klu_free_numeric(&numeric, &common);
    if (symbolic) klu_free_symbolic(&symbolic, &common);
  }

  Outcome lay_out(const double* values);
  Outcome factor_fully();
  bool solve_once(bool check);
};

namespace {

SparseLu::Outcome failed(std::string reason) {
  SparseLu::Outcome out;
  out.kind = SparseLu::Outcome::Kind::Failed;
  out.reason = std::move(reason);
  return out;
}

// A failure with the sparse LU library's status: out of memory as a kind of
// its own.
SparseLu::Outcome failed_status(const std::string& what, int status) {
  SparseLu::Outcome out = failed(what + SparseLu::describe_status(status));
  if (status == KLU_OUT_OF_MEMORY) out.kind = SparseLu::Outcome::Kind::OutOfMemory;
  return out;
}

SparseLu::Outcome singular(std::string reason, int column) {
  SparseLu::Outcome out;
  out.kind = SparseLu::Outcome::Kind::Singular;
  out.reason = std::move(reason);
  out.singularColumn = column;
  return out;
}

}  // namespace

SparseLu::SparseLu(int n, std::vector<int> colStart, std::vector<int> rowIndex, std::vector<int> rowPosition,
                   const SparseLuOptions& options)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.n = n;
  m.options = options;
  m.tolerance = options.pivotTolerance;
  m.colStart = std::move(colStart);
  m.rowIndex = std::move(rowIndex);
  m.given = !rowPosition.empty();
  m.rowPosition = std::move(rowPosition);
}

SparseLu::~SparseLu() = default;

SparseLu::Outcome SparseLu::analyze() {
  Impl& m = *impl_;
  try {
    const std::size_t un = static_cast<std::size_t>(m.n);
    std::vector<int> match(un), work(5 * un);
    double effort = 0.0;
    const int rank =
        btf_maxtrans(m.n, m.n, m.colStart.data(), m.rowIndex.data(), 0.0, &effort, match.data(), work.data());
    if (rank < m.n) {
      std::vector<char> matched(un, 0);
      for (int j : match)
        if (j >= 0) matched[static_cast<std::size_t>(j)] = 1;
      const int column = static_cast<int>(std::find(matched.begin(), matched.end(), 0) - matched.begin());
      return singular("structural rank " + std::to_string(rank) + " of " + std::to_string(m.n), column);
    }
    m.structuralMatch = std::move(match);
  } catch (const std::bad_alloc&) {
    return failed_status("the structural check: ", KLU_OUT_OF_MEMORY);
  }
  return {};
}

// The layout of the factorized matrix and its symbolic analysis, with the
// first values.
SparseLu::Outcome SparseLu::Impl::lay_out(const double* values) {
  const std::size_t un = static_cast<std::size_t>(n);
  if (given) {
    std::vector<char> taken(un, 0);
    bool permutation = rowPosition.size() == un;
    for (std::size_t i = 0; permutation && i < un; ++i) {
      const int p = rowPosition[i];
      permutation = p >= 0 && p < n && !taken[static_cast<std::size_t>(p)];
      if (permutation) taken[static_cast<std::size_t>(p)] = 1;
    }
    if (!permutation) return failed("the given row layout is not a permutation of the rows");
  } else {
    Matching matching = max_product_matching(n, colStart, rowIndex, values);
    if (matching.unmatchedColumn >= 0)
      return singular("no pairing of rows and columns on nonzero entries", matching.unmatchedColumn);
    rowPosition.assign(un, -1);
    for (int c = 0; c < n; ++c)
      rowPosition[static_cast<std::size_t>(matching.rowOfColumn[static_cast<std::size_t>(c)])] = c;
    if (options.matchingScale) {
      rowScale = std::move(matching.rowScale);
      columnScale = std::move(matching.columnScale);
    }
  }

  struct Item {
    int col, row, slot;
  };
  std::vector<Item> items;
  items.reserve(rowIndex.size());
  for (int c = 0; c < n; ++c)
    for (int k = colStart[static_cast<std::size_t>(c)]; k < colStart[static_cast<std::size_t>(c) + 1]; ++k)
      items.push_back({c, rowPosition[static_cast<std::size_t>(rowIndex[static_cast<std::size_t>(k)])], k});
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.col != b.col) return a.col < b.col;
    const bool aDiagonal = a.row == a.col, bDiagonal = b.row == b.col;
    return aDiagonal != bDiagonal ? aDiagonal : a.row < b.row;
  });
  ap.assign(un + 1, 0);
  ai.resize(items.size());
  slotOf.resize(items.size());
  slotScale.assign(items.size(), 1.0);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::size_t slot = static_cast<std::size_t>(items[i].slot);
    ai[i] = items[i].row;
    slotOf[slot] = static_cast<int>(i);
    if (!rowScale.empty())
      slotScale[slot] =
          rowScale[static_cast<std::size_t>(rowIndex[slot])] * columnScale[static_cast<std::size_t>(items[i].col)];
    ++ap[static_cast<std::size_t>(items[i].col) + 1];
  }
  for (std::size_t c = 0; c < un; ++c) ap[c + 1] += ap[c];
  ax.assign(items.size(), 0.0);
  rhs.assign(un, 0.0);
  x.assign(un, 0.0);
  correction.assign(un, 0.0);

  common.btf = options.blockTriangular ? 1 : 0;
  switch (options.ordering) {
    case SparseLuOptions::Ordering::MinimumDegree:
      common.ordering = 0;
      break;
    case SparseLuOptions::Ordering::ColumnMinimumDegree:
      common.ordering = 1;
      break;
    case SparseLuOptions::Ordering::DenseLast:
      common.ordering = 3;
      common.user_order = order_dense_last;
      orderingData = {options.denseDegree, false};
      common.user_data = &orderingData;
      break;
  }
  symbolic = klu_analyze(n, ap.data(), ai.data(), &common);
  if (!symbolic)
    return failed_status("the symbolic analysis: ", orderingData.outOfMemory ? KLU_OUT_OF_MEMORY : common.status);
  laidOut = true;
  return {};
}

// A factorization with a pivot search, at the tolerance in force.
SparseLu::Outcome SparseLu::Impl::factor_fully() {
  if (numeric) klu_free_numeric(&numeric, &common);
  common.tol = tolerance;
  numeric = klu_factor(ap.data(), ai.data(), ax.data(), symbolic, &common);
  ++full;
  lastFull = true;
  if (!numeric) {
    const int sc = common.singular_col;
    if (common.status == KLU_SINGULAR && sc >= 0 && sc < n) return singular("no pivot in a column", sc);
    return failed_status("", common.status);
  }
  if (!klu_rcond(symbolic, numeric, &common) || common.rcond < options.singularTolerance)
    return singular("pivot ratio " + number(common.rcond) + " below " + number(options.singularTolerance), -1);
  return {};
}

SparseLu::Outcome SparseLu::prepare(const double* values) {
  Impl& m = *impl_;
  for (std::size_t k = 0; k < m.rowIndex.size(); ++k)
    if (!std::isfinite(values[k])) return failed("a matrix entry is not finite");
  if (m.laidOut) return {};
  try {
    if (m.symbolic) klu_free_symbolic(&m.symbolic, &m.common);
    return m.lay_out(values);
  } catch (const std::bad_alloc&) {
    return failed_status("the symbolic analysis: ", KLU_OUT_OF_MEMORY);
  }
}

SparseLu::Outcome SparseLu::factor(const double* values) {
  Impl& m = *impl_;
  if (const Outcome laid = prepare(values); !laid.ok()) return laid;
  for (std::size_t k = 0; k < m.slotOf.size(); ++k)
    m.ax[static_cast<std::size_t>(m.slotOf[k])] = values[k] * m.slotScale[k];

  // The pivot order of the last full factorization while it serves.
  if (m.numeric && m.options.reusePivotOrder) {
    if (klu_refactor(m.ap.data(), m.ai.data(), m.ax.data(), m.symbolic, m.numeric, &m.common) &&
        klu_rcond(m.symbolic, m.numeric, &m.common) && m.common.rcond >= m.options.singularTolerance) {
      ++m.reused;
      m.lastFull = false;
      return {};
    }
  }
  return m.factor_fully();
}

// Solves for rhs into x with the factors in hand; with the check, also
// refines once and sets lastCorrection.  False when the solver fails.
bool SparseLu::Impl::solve_once(bool check) {
  std::copy(rhs.begin(), rhs.end(), x.begin());
  lastCorrection = 0.0;
  if (!klu_solve(symbolic, numeric, n, 1, x.data(), &common)) return false;
  if (!check) return true;
  std::copy(rhs.begin(), rhs.end(), correction.begin());
  for (int c = 0; c < n; ++c) {
    const double xc = x[static_cast<std::size_t>(c)];
    if (xc == 0.0) continue;
    for (int k = ap[static_cast<std::size_t>(c)]; k < ap[static_cast<std::size_t>(c) + 1]; ++k)
      correction[static_cast<std::size_t>(ai[static_cast<std::size_t>(k)])] -= ax[static_cast<std::size_t>(k)] * xc;
  }
  if (!klu_solve(symbolic, numeric, n, 1, correction.data(), &common)) return false;
  double size = 0.0, change = 0.0;
  for (std::size_t c = 0; c < x.size(); ++c) {
    const double s = columnScale.empty() ? 1.0 : columnScale[c];
    size = std::max(size, std::fabs(x[c] * s));
    change = std::max(change, std::fabs(correction[c] * s));
    x[c] += correction[c];
  }
  lastCorrection = size > 0.0 ? change / size : (change > 0.0 ? kInfinity : 0.0);
  if (!std::isfinite(size) || !std::isfinite(change)) lastCorrection = kInfinity;
  return true;
}

bool SparseLu::solve(double* b) {
  Impl& m = *impl_;
  if (!m.numeric) return false;
  for (int i = 0; i < m.n; ++i) {
    const std::size_t ui = static_cast<std::size_t>(i);
    m.rhs[static_cast<std::size_t>(m.rowPosition[ui])] = m.rowScale.empty() ? b[i] : b[i] * m.rowScale[ui];
  }
  const bool check = m.options.refinementTolerance > 0.0;
  double firstCorrection = -1.0;
  for (;;) {
    if (!m.solve_once(check)) return false;
    if (firstCorrection < 0.0) firstCorrection = m.lastCorrection;
    if (!check || m.lastCorrection <= m.options.refinementTolerance) {
      if (m.lastFull) m.correctionFloor = 0.0;
      break;
    }
    if (m.lastFull && m.tolerance >= 1.0) {
      // Partial pivoting does no better: the matrix is too ill-conditioned
      // for the check.  The refined solution stands, and later factors
      // that do about as well pass.
      m.correctionFloor = std::isfinite(m.lastCorrection) ? m.lastCorrection : 0.0;
      break;
    }
    if (!m.lastFull && m.lastCorrection <= 10.0 * m.correctionFloor) break;
    // Factors that do not represent the matrix: a reused pivot order is
    // given up first, then the pivoting made stricter.
    ++m.rejected;
    if (m.lastFull) m.tolerance = m.tolerance < 0.1 ? 0.1 : 1.0;
    const Outcome again = m.factor_fully();
    if (again.kind == Outcome::Kind::OutOfMemory) throw std::bad_alloc();
    if (!again.ok()) return false;
  }
  m.lastCorrection = firstCorrection;
  for (int c = 0; c < m.n; ++c) {
    const std::size_t uc = static_cast<std::size_t>(c);
    b[c] = m.columnScale.empty() ? m.x[uc] : m.x[uc] * m.columnScale[uc];
    if (!std::isfinite(b[c])) return false;
  }
  return true;
}

const std::vector<int>& SparseLu::structuralMatching() const { return impl_->structuralMatch; }
int SparseLu::size() const { return impl_->n; }
long long SparseLu::nonzeros() const { return static_cast<long long>(impl_->rowIndex.size()); }
bool SparseLu::lastWasFull() const { return impl_->lastFull; }
int SparseLu::fullFactorizations() const { return impl_->full; }
int SparseLu::refactorizations() const { return impl_->reused; }
long long SparseLu::factorNonzeros() const {
  const Impl& m = *impl_;
  return m.numeric ? static_cast<long long>(m.numeric->lnz) + m.numeric->unz : 0;
}
long long SparseLu::estimatedFactorNonzeros() const {
  const Impl& m = *impl_;
  return m.symbolic ? static_cast<long long>(m.symbolic->lnz + m.symbolic->unz) : 0;
}
// An entry of the factors or the off-diagonal blocks: a value and a row
// index; a column: some twenty words of permutations, scales and work.
double SparseLu::estimatedFactorBytes() const {
  const Impl& m = *impl_;
  const double entry = sizeof(double) + sizeof(int), lu = m.symbolic ? m.symbolic->lnz + m.symbolic->unz : 0.0;
  return m.symbolic ? entry * (lu + m.symbolic->nzoff) + 160.0 * m.n : 0.0;
}
double SparseLu::firstAllocationBytes() const {
  const Impl& m = *impl_;
  if (!m.symbolic) return 0.0;
  const double entry = sizeof(double) + sizeof(int);
  double most = 0.0;
  for (int b = 0; b < m.symbolic->nblocks; ++b) {
    const int size = m.symbolic->R[b + 1] - m.symbolic->R[b];
    if (size > 1) most = std::max(most, 2.0 * (m.common.initmem_amd * m.symbolic->Lnz[b] + size) * entry);
  }
  return most;
}
double SparseLu::rcond() const { return impl_->common.rcond; }
double SparseLu::lastCorrection() const { return impl_->lastCorrection; }
int SparseLu::rejectedFactorizations() const { return impl_->rejected; }
double SparseLu::pivotTolerance() const { return impl_->tolerance; }
const std::vector<int>& SparseLu::rowPositions() const { return impl_->rowPosition; }
double SparseLu::conditionEstimate() {
  Impl& m = *impl_;
  if (!m.numeric || !klu_condest(m.ap.data(), m.ax.data(), m.symbolic, m.numeric, &m.common)) return 0.0;
  return m.common.condest;
}

}  // namespace kolv
