#include "kolv/sparse_lu.h"

#include <klu.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <utility>

namespace kolv {

namespace {

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3e", v);
  return text;
}

}  // namespace

struct SparseLu::Impl {
  int n = 0;
  SparseLuOptions options;
  // The caller's pattern size, and where each of its slots lies in the
  // factorized matrix.
  long long callerNonzeros = 0;
  std::vector<int> slotOf;
  std::vector<int> rowPosition;
  // The factorized matrix: rows laid out by rowPosition, each column's
  // diagonal entry first and the others by row.
  std::vector<int> ap, ai;
  std::vector<double> ax, work;

  klu_common common{};
  klu_symbolic* symbolic = nullptr;
  klu_numeric* numeric = nullptr;
  bool lastFull = false;
  int full = 0, reused = 0;

  Impl() { klu_defaults(&common); }
  ~Impl() {
    if (numeric) klu_free_numeric(&numeric, &common);
    if (symbolic) klu_free_symbolic(&symbolic, &common);
  }
};

SparseLu::SparseLu(int n, std::vector<int> colStart, std::vector<int> rowIndex, std::vector<int> rowPosition,
                   const SparseLuOptions& options)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.n = n;
  m.options = options;
  if (rowPosition.empty()) {
    rowPosition.resize(static_cast<std::size_t>(n));
    std::iota(rowPosition.begin(), rowPosition.end(), 0);
  }
  m.rowPosition = std::move(rowPosition);
  m.callerNonzeros = static_cast<long long>(rowIndex.size());

  struct Item {
    int col, row, slot;
  };
  std::vector<Item> items;
  items.reserve(rowIndex.size());
  for (int c = 0; c < n; ++c)
    for (int k = colStart[static_cast<std::size_t>(c)]; k < colStart[static_cast<std::size_t>(c) + 1]; ++k)
      items.push_back({c, m.rowPosition[static_cast<std::size_t>(rowIndex[static_cast<std::size_t>(k)])], k});
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.col != b.col) return a.col < b.col;
    const bool aDiagonal = a.row == a.col, bDiagonal = b.row == b.col;
    return aDiagonal != bDiagonal ? aDiagonal : a.row < b.row;
  });
  m.ap.assign(static_cast<std::size_t>(n) + 1, 0);
  m.ai.resize(items.size());
  m.slotOf.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    m.ai[i] = items[i].row;
    m.slotOf[static_cast<std::size_t>(items[i].slot)] = static_cast<int>(i);
    ++m.ap[static_cast<std::size_t>(items[i].col) + 1];
  }
  for (int c = 0; c < n; ++c) m.ap[static_cast<std::size_t>(c) + 1] += m.ap[static_cast<std::size_t>(c)];
  m.ax.assign(items.size(), 0.0);
  m.work.assign(static_cast<std::size_t>(n), 0.0);
}

SparseLu::~SparseLu() = default;

SparseLu::Outcome SparseLu::analyze() {
  Impl& m = *impl_;
  Outcome out;
  if (m.symbolic) klu_free_symbolic(&m.symbolic, &m.common);
  m.symbolic = klu_analyze(m.n, m.ap.data(), m.ai.data(), &m.common);
  if (!m.symbolic) {
    out.kind = Outcome::Kind::Failed;
    out.reason = "KLU status " + std::to_string(m.common.status);
    return out;
  }
  if (m.common.structural_rank >= 0 && m.common.structural_rank < m.n) {
    out.kind = Outcome::Kind::Singular;
    out.reason = "structural rank " + std::to_string(m.common.structural_rank) + " of " + std::to_string(m.n);
  }
  return out;
}

SparseLu::Outcome SparseLu::factor(const double* values) {
  Impl& m = *impl_;
  Outcome out;
  if (!m.symbolic) {
    out.kind = Outcome::Kind::Failed;
    out.reason = "no symbolic analysis";
    return out;
  }
  for (std::size_t k = 0; k < m.slotOf.size(); ++k) m.ax[static_cast<std::size_t>(m.slotOf[k])] = values[k];

  // The pivot order of the last full factorization while it serves.
  bool fresh = m.numeric == nullptr;
  if (!fresh) {
    const bool ok = klu_refactor(m.ap.data(), m.ai.data(), m.ax.data(), m.symbolic, m.numeric, &m.common) &&
                    klu_rcond(m.symbolic, m.numeric, &m.common) && m.common.rcond >= m.options.singularTolerance;
    if (ok) {
      ++m.reused;
    } else {
      klu_free_numeric(&m.numeric, &m.common);
      fresh = true;
    }
  }
  if (fresh) {
    m.numeric = klu_factor(m.ap.data(), m.ai.data(), m.ax.data(), m.symbolic, &m.common);
    ++m.full;
  }
  m.lastFull = fresh;
  if (!m.numeric) {
    const int sc = m.common.singular_col;
    if (m.common.status == KLU_SINGULAR && sc >= 0 && sc < m.n) {
      out.kind = Outcome::Kind::Singular;
      out.reason = "no pivot in a column";
      out.singularColumn = sc;
    } else {
      out.kind = Outcome::Kind::Failed;
      out.reason = "KLU status " + std::to_string(m.common.status);
    }
    return out;
  }
  if (fresh && (!klu_rcond(m.symbolic, m.numeric, &m.common) || m.common.rcond < m.options.singularTolerance)) {
    out.kind = Outcome::Kind::Singular;
    out.reason = "pivot ratio " + number(m.common.rcond) + " below " + number(m.options.singularTolerance);
  }
  return out;
}

bool SparseLu::solve(double* b) {
  Impl& m = *impl_;
  if (!m.numeric) return false;
  for (int i = 0; i < m.n; ++i) m.work[static_cast<std::size_t>(m.rowPosition[static_cast<std::size_t>(i)])] = b[i];
  if (!klu_solve(m.symbolic, m.numeric, m.n, 1, m.work.data(), &m.common)) return false;
  std::copy(m.work.begin(), m.work.end(), b);
  return true;
}

int SparseLu::size() const { return impl_->n; }
long long SparseLu::nonzeros() const { return impl_->callerNonzeros; }
bool SparseLu::lastWasFull() const { return impl_->lastFull; }
int SparseLu::fullFactorizations() const { return impl_->full; }
int SparseLu::refactorizations() const { return impl_->reused; }
long long SparseLu::factorNonzeros() const {
  const Impl& m = *impl_;
  return m.numeric ? static_cast<long long>(m.numeric->lnz) + m.numeric->unz : 0;
}
double SparseLu::rcond() const { return impl_->common.rcond; }

}  // namespace kolv
