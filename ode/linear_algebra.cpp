// Dense linear algebra behind the chord iteration: the level-1 operations
// and LU factorisation with partial pivoting and its solve.
//
// Vectors are passed as the address of element 0 and used from position 1.
// A matrix is an array of row pointers; row a[k] plays the part that column
// k plays in the classic column-oriented layout, so the pivot search runs
// along a row and exchanges happen within rows.  Every update rounds the
// product before the sum, so results depend only on the order given here.
#include <cmath>

#include "ode/lsodapack.h"

namespace {

// dy[1..n] += da * dx[1..n] for two distinct rows; the rows never overlap,
// which lets the compiler process several elements at once without
// changing any result.
inline void axpy_rows(int n, double da, const double* __restrict dx, double* __restrict dy) {
  for (int i = 1; i <= n; ++i) dy[i] = da * dx[i] + dy[i];
}

// The pieces of a scaled pivot row that hold its nonzeros: its nonzero
// span, less the runs of at least kZeroRun zeros inside it, in at most
// kMaxPieces pieces (the last one reaches to the last nonzero).
constexpr int kZeroRun = 16;
constexpr int kMaxPieces = 32;
struct Pieces {
  int count = 0;
  int first[kMaxPieces];
  int last[kMaxPieces];
};

// The pieces of positions from..to of row.
void find_pieces(const double* row, int from, int to, Pieces& p) {
  p.count = 0;
  int m = from;
  for (;;) {
    while (m <= to && row[m] == 0.0) ++m;
    if (m > to) return;
    if (p.count == kMaxPieces) {
      int last = to;
      while (row[last] == 0.0) --last;
      p.last[kMaxPieces - 1] = last;
      return;
    }
    p.first[p.count] = m;
    int last = m;
    for (int zeros = 0; m <= to && zeros < kZeroRun; ++m) {
      if (row[m] != 0.0) {
        last = m;
        zeros = 0;
      } else {
        ++zeros;
      }
    }
    p.last[p.count++] = last;
    m = last + 1;
  }
}

inline bool negative_zero(double v) { return v == 0.0 && std::signbit(v); }

// Whether positions from..to of row hold a negative zero, or (with nan
// set) a value that is not a number.
bool holds_negative_zero(const double* row, int from, int to, bool nan) {
  for (int m = from; m <= to; ++m) {
    if (negative_zero(row[m]) || (nan && std::isnan(row[m]))) return true;
  }
  return false;
}

// What the rows below need of one elimination step: its pivot position,
// whether it eliminates at all (a zero pivot does not), and the pieces of
// its scaled pivot row.
struct EliminationStep {
  int pivot;
  bool eliminates;
  Pieces pieces;
};

// The elimination takes this many steps at a time (see dgefa).
constexpr int kStepsPerPass = 16;

// Step k on a row below it: the exchange, then the addition of t times the
// scaled pivot row rowK.
//
// Where the pivot row holds a zero, the addition changes the row only if t
// is not finite (the product is not a number), or if the row holds -0
// there and the product is +0 (the sum is +0); it would also quieten a
// signalling value that is not a number.  So the row is updated over the
// pieces of the pivot row alone when t is finite and the row holds none of
// these at the positions still to be eliminated, which gives the full
// update's result bit for bit.  A row that holds none never comes to: a
// sum is -0 only when both terms are, and arithmetic gives only quiet
// values that are not numbers.  *careful is set while the row may hold
// them; it then takes the full update until it holds no -0 any more.
inline void eliminate(const EliminationStep& step, int k, const double* rowK, double* row, int n, int* careful) {
  if (!step.eliminates) return;
  const int j = step.pivot;
  const double t = row[j];
  if (j != k) {
    row[j] = row[k];
    row[k] = t;
  }
  // A zero multiplier leaves its row as it is, so rows and columns that
  // are those of the unit matrix cost no arithmetic.
  if (t == 0.0) return;
  if (*careful != 0 || !std::isfinite(t)) {
    axpy_rows(n - k, t, rowK + k, row + k);
    // Every position still to be eliminated is a fresh sum now.
    if (*careful != 0) *careful = holds_negative_zero(row, k + 1, n, false) ? 1 : 0;
    return;
  }
  const Pieces& p = step.pieces;
  for (int q = 0; q < p.count; ++q)
    axpy_rows(p.last[q] - p.first[q] + 1, t, rowK + p.first[q] - 1, row + p.first[q] - 1);
}

}  // namespace

void lsodapack::daxpy(int n, double da, const double* dx, int incx, double* dy, int incy) {
  if (n < 0 || da == 0.0) return;
  if (incx != incy || incx < 1) {
    int ix = 1;
    int iy = 1;
    if (incx < 0) ix = (1 - n) * incx + 1;
    if (incy < 0) iy = (1 - n) * incy + 1;
    for (int i = 0; i < n; ++i) {
      dy[iy] = da * dx[ix] + dy[iy];
      ix += incx;
      iy += incy;
    }
    return;
  }
  if (incx == 1) {
    for (int i = 1; i <= n; ++i) dy[i] = da * dx[i] + dy[i];
    return;
  }
  for (int i = 1; i <= n * incx; i += incx) dy[i] = da * dx[i] + dy[i];
}

double lsodapack::ddot(int n, const double* dx, int incx, const double* dy, int incy) {
  double sum = 0.0;
  if (n <= 0) return sum;
  if (incx != incy || incx < 1) {
    int ix = 1;
    int iy = 1;
    if (incx < 0) ix = (1 - n) * incx + 1;
    if (incy < 0) iy = (1 - n) * incy + 1;
    for (int i = 0; i < n; ++i) {
      sum = sum + dx[ix] * dy[iy];
      ix += incx;
      iy += incy;
    }
    return sum;
  }
  if (incx == 1) {
    for (int i = 1; i <= n; ++i) sum = sum + dx[i] * dy[i];
    return sum;
  }
  for (int i = 1; i <= n * incx; i += incx) sum = sum + dx[i] * dy[i];
  return sum;
}

void lsodapack::dscal(int n, double da, double* dx, int incx) {
  if (n <= 0) return;
  if (incx != 1) {
    for (int i = 1; i <= n * incx; i += incx) dx[i] = da * dx[i];
    return;
  }
  for (int i = 1; i <= n; ++i) dx[i] = da * dx[i];
}

// Step k as stated: the pivot search along row k, the exchange within it,
// its scaling, and the update of every row below (eliminate).  The rows
// below receive the steps in passes of kStepsPerPass: a pass first
// completes its own pivot rows, each taking the pass's earlier steps and
// then its own pivot search, and then hands its steps to every row further
// down in turn while that row is at hand.  Each entry goes through the
// same operations in the same order as with one step at a time over all
// rows, so the factors are the same bit for bit.  Until row i is a pivot
// row, ipvt[i] holds whether it needs full updates.
void lsodapack::dgefa(double** a, int n, int* ipvt, int* info) {
  *info = 0;
  for (int i = 2; i <= n; ++i) ipvt[i] = holds_negative_zero(a[i], 1, n, true) ? 1 : 0;
  EliminationStep steps[kStepsPerPass];
  for (int k0 = 1; k0 <= n - 1; k0 += kStepsPerPass) {
    const int k1 = k0 + kStepsPerPass - 1 < n - 1 ? k0 + kStepsPerPass - 1 : n - 1;
    for (int k = k0; k <= k1; ++k) {
      double* rowK = a[k];
      for (int p = k0; p < k; ++p) eliminate(steps[p - k0], p, a[p], rowK, n, &ipvt[k]);
      // Largest magnitude among positions k..n of row k; the first of
      // equal maxima wins and a value that is not a number is never taken.
      int j = k;
      double largest = std::fabs(rowK[k]);
      for (int m = k + 1; m <= n; ++m) {
        const double v = std::fabs(rowK[m]);
        if (v > largest) {
          largest = v;
          j = m;
        }
      }
      EliminationStep& step = steps[k - k0];
      step.pivot = j;
      ipvt[k] = j;
      step.eliminates = rowK[j] != 0.0;
      if (!step.eliminates) {
        *info = k;
        continue;
      }
      if (j != k) {
        const double t = rowK[j];
        rowK[j] = rowK[k];
        rowK[k] = t;
      }
      dscal(n - k, -1.0 / rowK[k], rowK + k, 1);
      find_pieces(rowK, k + 1, n, step.pieces);
    }
    for (int i = k1 + 1; i <= n; ++i) {
      double* row = a[i];
      for (int p = k0; p <= k1; ++p) eliminate(steps[p - k0], p, a[p], row, n, &ipvt[i]);
    }
  }
  ipvt[n] = n;
  if (a[n][n] == 0.0) *info = n;
}

void lsodapack::dgesl(double** a, int n, const int* ipvt, double* b, int job) {
  if (job == 0) {
    // Solve A x = b for the matrix as stored before factoring.
    for (int k = 1; k <= n; ++k) {
      const double d = ddot(k - 1, a[k], 1, b, 1);
      b[k] = (b[k] - d) / a[k][k];
    }
    for (int k = n - 1; k >= 1; --k) {
      const double d = ddot(n - k, a[k] + k, 1, b + k, 1);
      b[k] = d + b[k];
      const int l = ipvt[k];
      if (l != k) {
        const double t = b[l];
        b[l] = b[k];
        b[k] = t;
      }
    }
    return;
  }
  // Solve the transposed system.
  for (int k = 1; k <= n - 1; ++k) {
    const int l = ipvt[k];
    const double t = b[l];
    if (l != k) {
      b[l] = b[k];
      b[k] = t;
    }
    daxpy(n - k, t, a[k] + k, 1, b + k, 1);
  }
  for (int k = n; k >= 1; --k) {
    b[k] = b[k] / a[k][k];
    daxpy(k - 1, -b[k], a[k], 1, b, 1);
  }
}
