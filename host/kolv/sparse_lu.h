// Sparse LU factorizations of a square matrix whose pattern stays fixed
// while its values change, as Newton's method needs them: a structural
// check, then numeric factorizations (a later one reusing the pivot order
// of the last full one while that stays sound) and solves.
//
// The caller hands the pattern over in its own row order (rows are
// equations, columns unknowns).  Inside, the rows are laid out so that each
// meets its own column on the diagonal: by default along a maximum-product
// matching of the first values factorized (the pairing of rows and columns
// whose matched entries have the largest product of magnitudes), whose dual
// variables also scale the rows and columns so that every matched entry is
// 1 and no entry exceeds 1 in magnitude.  Sparse LU factorizations pivot
// on the diagonal where they can, so this keeps pivoting, and with it the
// fill, low.  Values come in the caller's slot order, right-hand sides in
// the caller's row order and solutions in column order.
//
// Every solve is checked by one step of iterative refinement: the residual
// of the solution is solved for with the same factors, and the correction
// is added.  A correction that is not small against the solution shows
// factors that do not represent the matrix (too little pivoting, or a
// reused pivot order that no longer fits): the matrix is then factorized
// afresh, with stricter pivoting as long as the check still fails, and
// solved again.  Where even partial pivoting fails the check, the matrix is
// too ill-conditioned for it: the refined solution stands, and later
// factors whose correction is within ten times that one pass.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "kolv/api.h"

namespace kolv {

struct SparseLuOptions {
  // A factorization whose reciprocal condition estimate (smallest over
  // largest pivot magnitude) falls below this counts as singular.
  double singularTolerance = 1e-30;
  // A pivot off the diagonal is chosen only when the diagonal entry is
  // below this fraction of the largest candidate in its column.  The
  // matching's scaling puts 1 on the diagonal and nothing larger beside
  // it, so that the diagonal serves even at a strict tolerance.
  double pivotTolerance = 0.1;
  // Scale rows and columns by the matching's dual variables (when the rows
  // are laid out by the matching).
  bool matchingScale = true;
  // The fill-reducing order of each diagonal block: approximate minimum
  // degree, the same with the nodes of more than denseDegree neighbours
  // (in the symmetric pattern) ordered last, or column approximate minimum
  // degree.  The reactor's blocks have some thirty such nodes per point
  // (its temperature, pressure, flow and hydrogen pressure, the adsorption
  // terms, the generation of hydrogen and the light products: each meets
  // most species of the point); ordered last, they leave a fill up to 45 %
  // lower than plain minimum degree.
  enum class Ordering { MinimumDegree, DenseLast, ColumnMinimumDegree };
  Ordering ordering = Ordering::DenseLast;
  int denseDegree = 64;
  // Permute to block upper triangular form first and factorize only the
  // diagonal blocks.
  bool blockTriangular = true;
  // Factorize later values with the pivot order of the last full
  // factorization (no pivot search).
  bool reusePivotOrder = true;
  // The check of every solve: a refinement correction larger than this
  // fraction of the solution (largest entries) rejects the factors.  0 or
  // less: no check and no refinement.
  double refinementTolerance = 1e-6;
};

class KOLV_API SparseLu {
 public:
  // The pattern in compressed-column form: column c holds the rows
  // rowIndex[colStart[c]] .. rowIndex[colStart[c + 1] - 1], each row at most
  // once.  rowPosition, when not empty, lays the rows out instead of the
  // matching (no matching scale then): each row's position in the
  // factorized matrix (a permutation of 0 .. n - 1), the row that should
  // meet column c on the diagonal going to position c.
  SparseLu(int n, std::vector<int> colStart, std::vector<int> rowIndex, std::vector<int> rowPosition = {},
           const SparseLuOptions& options = {});
  ~SparseLu();
  SparseLu(const SparseLu&) = delete;
  SparseLu& operator=(const SparseLu&) = delete;

  struct Outcome {
    enum class Kind { Ok, Singular, Failed, OutOfMemory };
    Kind kind = Kind::Ok;
    std::string reason;       // a few words when not ok
    int singularColumn = -1;  // the column without a pivot, when known
    bool ok() const { return kind == Kind::Ok; }
  };

  // The structural check, once before the first factorization: singular
  // when no pairing of rows and columns puts an entry of the pattern on
  // every diagonal place.  The symbolic analysis of the laid-out matrix
  // follows with the first factorization, which brings the values.
  Outcome analyze();
  // Factorizes the matrix whose entries are values[0 .. nonzeros() - 1], in
  // the slot order of the pattern given to the constructor.
  Outcome factor(const double* values);
  // The layout and the symbolic analysis with the first values, which
  // factor() makes itself when they are not made yet: called alone, it
  // gives the estimate of the factors before their cost is spent.
  Outcome prepare(const double* values);
  // The analysis's estimate of the entries of L + U, and of the bytes the
  // numeric factorization will take (0 before the analysis).  The estimate
  // counts the fill of the ordering on the symmetric pattern A + A', an
  // upper estimate for pivots on the diagonal: the reactor's factors come
  // to a third (the default grid) to a sixth (21 points a zone) of it.
  long long estimatedFactorNonzeros() const;
  double estimatedFactorBytes() const;
  // The most the numeric factorization asks for at once (0 before the
  // analysis): the first allocation of the factors of its largest diagonal
  // block, which takes the analysis's estimate of the block's L times a
  // margin (1.2), as much for U, and a column more of each, before it
  // knows the fill.  It is asked for in full, whatever the factors come to.
  double firstAllocationBytes() const;
  // Solves A x = b with the last factorization: b in row order in, x in
  // column order out, in place.  False when no sound solution came out
  // (no factorization, a failed refactorization, a result not finite); a
  // factorization afresh that runs out of memory throws std::bad_alloc.
  bool solve(double* b);

  // The structural check's matching, once analyze() found one complete:
  // the column each row is matched to (empty before).
  const std::vector<int>& structuralMatching() const;

  int size() const;
  long long nonzeros() const;
  bool lastWasFull() const;  // false: the last factorization reused the pivot order
  int fullFactorizations() const;
  int refactorizations() const;
  long long factorNonzeros() const;  // entries of L + U of the last factorization
  double rcond() const;              // of the last factorization
  // The check's last figure: the refinement correction over the solution
  // (largest entries) in the last solve, before any repair.
  double lastCorrection() const;
  // Factorizations the check of a solve has rejected, and the pivot
  // tolerance in force now (raised by each rejected full factorization).
  int rejectedFactorizations() const;
  double pivotTolerance() const;
  // Each row's position in the factorized matrix (its column's number):
  // the given layout, or the matching's once the first factorization has
  // made it (empty before).
  const std::vector<int>& rowPositions() const;
  // 1-norm condition estimate of the factorized (laid-out, scaled) matrix;
  // computed on request, 0 without a factorization.
  double conditionEstimate();

  // A status code of the sparse LU library in words, with the code.
  static std::string describe_status(int status);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kolv
