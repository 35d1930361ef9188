// Sparse LU factorizations of a square matrix whose pattern stays fixed
// while its values change, as Newton's method needs them: one symbolic
// analysis, then numeric factorizations (a later one reusing the pivot
// order of the last full one while that stays sound) and solves.
//
// The caller hands the pattern over in its own row order (rows are
// equations, columns unknowns); the class may lay the rows out in another
// order for the factorization (rowPosition), which stays inside: values
// come in the caller's slot order, right-hand sides in the caller's row
// order and solutions in column order.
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
};

class KOLV_API SparseLu {
 public:
  // The pattern in compressed-column form: column c holds the rows
  // rowIndex[colStart[c]] .. rowIndex[colStart[c + 1] - 1], each row at most
  // once.  rowPosition, when not empty, gives each row's position in the
  // factorized matrix (a permutation of 0 .. n - 1): the row that should
  // meet column c on the diagonal goes to position c.
  SparseLu(int n, std::vector<int> colStart, std::vector<int> rowIndex, std::vector<int> rowPosition = {},
           const SparseLuOptions& options = {});
  ~SparseLu();
  SparseLu(const SparseLu&) = delete;
  SparseLu& operator=(const SparseLu&) = delete;

  struct Outcome {
    enum class Kind { Ok, Singular, Failed };
    Kind kind = Kind::Ok;
    std::string reason;       // a few words when not ok
    int singularColumn = -1;  // the column without a pivot, when known
    bool ok() const { return kind == Kind::Ok; }
  };

  // The symbolic analysis; once, before the first factorization.
  Outcome analyze();
  // Factorizes the matrix whose entries are values[0 .. nonzeros() - 1], in
  // the slot order of the pattern given to the constructor.
  Outcome factor(const double* values);
  // Solves A x = b with the last factorization: b in row order in, x in
  // column order out, in place.
  bool solve(double* b);

  int size() const;
  long long nonzeros() const;
  bool lastWasFull() const;  // false: the last factor() reused the pivot order
  int fullFactorizations() const;
  int refactorizations() const;
  long long factorNonzeros() const;  // entries of L + U of the last factorization
  double rcond() const;              // of the last factorization

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kolv
