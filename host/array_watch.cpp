/*
 * Compares or hashes the bits of double arrays, leaving out one index range, and copies a
 * storage's three arrays for a later comparison.
 */
#include "array_watch.h"

#include <cstring>
#include <new>

namespace kolv {

int first_difference_outside(const std::vector<double>& a, const std::vector<double>& b, int first, int last) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int p = static_cast<int>(i);
    if (p >= first && p <= last) continue;
    // Compares bits, since == would miss 0.0 overwritten by -0.0 and would report an untouched
    // NaN.
    if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) return p;
  }
  return -1;
}

std::uint64_t digest_outside(const std::vector<double>& a, int first, int last) {
  std::uint64_t h = (14695981039346656037ull ^ a.size()) * 1099511628211ull;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int p = static_cast<int>(i);
    if (p >= first && p <= last) continue;
    std::uint64_t word = 0;
    std::memcpy(&word, &a[i], sizeof word);
    h = (h ^ word) * 1099511628211ull;
  }
  return h;
}

ArrayCopies copy_arrays(const Storage& st) {
  ArrayCopies c;
  try {
    c.values = st.values;
    c.residuals = st.residuals;
    c.jacobian = st.jacobian;
    c.copied = true;
  } catch (const std::bad_alloc&) {
    // Drops arrays already copied when a later one finds no memory.
    c = ArrayCopies{};
  }
  return c;
}

}  // namespace kolv
