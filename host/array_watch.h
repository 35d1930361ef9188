// What watches a block's hook or verdict for writes it may not make:
// copies of the flowsheet's value, residual and Jacobian arrays, compared
// bit for bit afterwards, or, where no memory is left for the copies,
// digests of the arrays' bits, which tell a write but not where.
#pragma once
#include <cstdint>
#include <vector>

#include "kolv/flowsheet.h"

namespace kolv {

// Where a and b (of one length) first differ bit for bit outside
// [first, last]; -1 when nowhere.
int first_difference_outside(const std::vector<double>& a, const std::vector<double>& b, int first, int last);

// FNV-1a over the 64-bit words of a outside [first, last], its length
// first.
std::uint64_t digest_outside(const std::vector<double>& a, int first, int last);

// Copies of the three arrays of a storage; none (copied false, nothing
// held) where the memory for them is not there.
struct ArrayCopies {
  std::vector<double> values, residuals, jacobian;
  bool copied = false;
};
ArrayCopies copy_arrays(const Storage& st);

}  // namespace kolv
