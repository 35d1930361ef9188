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

// Where the scaled pivot row holds a zero, adding t times it changes a row
// below only if t is not finite (the product is not a number), or if the
// row holds -0 there and the product is +0 (the sum is +0); the addition
// would also quieten a signalling value that is not a number.  So a row
// is updated over the pieces of the pivot row's nonzero span alone when t
// is finite and the row holds none of these at the positions still to be
// eliminated, which gives the factors of the full update bit for bit.  A row that
// holds none never comes to: a sum is -0 only when both terms are, and
// arithmetic gives only quiet values that are not numbers.  Rows that may
// hold them take the full update until they hold no -0 any more; until row
// i is a pivot row, ipvt[i] says whether it may.
void lsodapack::dgefa(double** a, int n, int* ipvt, int* info) {
  *info = 0;
  for (int i = 2; i <= n; ++i) ipvt[i] = holds_negative_zero(a[i], 1, n, true) ? 1 : 0;
  Pieces pieces;
  for (int k = 1; k <= n - 1; ++k) {
    double* rowK = a[k];
    // Largest magnitude among positions k..n of row k; the first of equal
    // maxima wins and a value that is not a number is never taken.
    int j = k;
    double largest = std::fabs(rowK[k]);
    for (int m = k + 1; m <= n; ++m) {
      const double v = std::fabs(rowK[m]);
      if (v > largest) {
        largest = v;
        j = m;
      }
    }
    ipvt[k] = j;
    if (rowK[j] == 0.0) {
      *info = k;
      continue;
    }
    if (j != k) {
      const double t = rowK[j];
      rowK[j] = rowK[k];
      rowK[k] = t;
    }
    dscal(n - k, -1.0 / rowK[k], rowK + k, 1);
    find_pieces(rowK, k + 1, n, pieces);
    // Eliminate.  A zero multiplier leaves its row as it is, so rows and
    // columns that are those of the unit matrix cost no arithmetic.
    for (int i = k + 1; i <= n; ++i) {
      double* rowI = a[i];
      const double t = rowI[j];
      if (j != k) {
        rowI[j] = rowI[k];
        rowI[k] = t;
      }
      if (t == 0.0) continue;
      if (ipvt[i] != 0 || !std::isfinite(t)) {
        axpy_rows(n - k, t, rowK + k, rowI + k);
        // Every position still to be eliminated is a fresh sum now.
        if (ipvt[i] != 0) ipvt[i] = holds_negative_zero(rowI, k + 1, n, false) ? 1 : 0;
      } else {
        for (int p = 0; p < pieces.count; ++p) {
          const int first = pieces.first[p];
          axpy_rows(pieces.last[p] - first + 1, t, rowK + first - 1, rowI + first - 1);
        }
      }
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
