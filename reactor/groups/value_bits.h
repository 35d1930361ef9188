// The bits of a double, for the groups' remembered values: a value is
// reused only for arguments equal bit for bit to those it was formed from
// (so 0 and -0, or two NaNs of other payloads, count as different).
#pragma once
#include <cstdint>
#include <cstring>

inline std::uint64_t value_bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
