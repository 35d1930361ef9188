// The digest of a case's fixed values: the one kolv names a case by on
// stderr ("case: N variables, M fixed, digest D", kolv/verdict.h), that a
// reader of the listing takes again (tools/solve_summary.py), and that a
// block keeps of the inputs it marched from.
//
// Each value's 64 bits are folded into the digest so far by an exclusive
// or and then mixed: h = mix(h ^ bits), from kCaseDigestStart.  The mixing
// step (shifts down, odd multipliers up) is one-to-one and carries every
// bit of its input to every bit of its output, so that any one value
// changed, in its sign or in its last bit alike, moves the digest, and two
// changes cancel no more often than two random digests agree.
#pragma once
#include <cstdint>
#include <cstring>

namespace kolv {

constexpr std::uint64_t kCaseDigestStart = 14695981039346656037ull;

// One-to-one: each output bit depends on every input bit.
constexpr std::uint64_t case_digest_mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// The digest so far with one more value.
inline std::uint64_t case_digest_step(std::uint64_t digest, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return case_digest_mix(digest ^ bits);
}

}  // namespace kolv
