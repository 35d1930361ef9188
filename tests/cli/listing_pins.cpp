/*
 * Condenses a listing into its size, a digest and two sums per block of lines, stores them as
 * text, and reports where a later listing departs from them. pin_listing and listing_changes both
 * go through lines_of and block_pins, so pinned and found sums come from the same arithmetic and
 * can be compared one to one. pins_text writes the form read_pins accepts, and the two must change
 * together. Sums are kept modulo kPrime because listing_changes divides by a difference of sums,
 * which needs a prime modulus.
 */
#include "listing_pins.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace cli {
namespace {

constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;

// With both operands below kPrime the plain sum stays under 2^62, so it cannot wrap before it is
// reduced.
std::uint64_t add(std::uint64_t a, std::uint64_t b) { return (a + b) % kPrime; }
// kPrime is added before b is taken away, so a smaller a does not wrap below zero: 3 - 5 gives
// kPrime - 2.
std::uint64_t subtract(std::uint64_t a, std::uint64_t b) { return (a + kPrime - b) % kPrime; }
std::uint64_t multiply(std::uint64_t a, std::uint64_t b) {
  // Two factors of 61 bits make a product of up to 122 bits, hence the 128-bit step before
  // reducing.
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(a) * b % kPrime);
}
// a^(p - 2): the inverse of a nonzero a.
std::uint64_t inverse(std::uint64_t a) {
  std::uint64_t result = 1;
  // Square and multiply over the 61 bits of the exponent: a holds the next square, and result
  // takes it in where the bit is set. A zero a would give 0, which is no inverse, so the caller
  // tests for it first.
  for (std::uint64_t e = kPrime - 2; e > 0; e >>= 1) {
    if (e & 1) result = multiply(result, a);
    a = multiply(a, a);
  }
  return result;
}

// The lines of a listing, without their line ends; a last line without one
// counts too.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without its '\n' runs to the end of the text; start then passes the size and the
    // loop ends. "a\n\nb" gives "a", "" and "b", while a closing '\n' adds no empty line.
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::vector<BlockPin> block_pins(const std::vector<std::string>& lines) {
  std::vector<BlockPin> blocks;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // The place restarts at 1 in each block: k = 999 is place 1000, k = 1000 is place 1 and opens
    // the block whose first line is 1001. Counting from 1 keeps the first line's weight from being
    // zero.
    const std::size_t place = k % kPinBlockLines + 1;
    if (place == 1) blocks.push_back(BlockPin{k + 1, 0, 0});
    const std::uint64_t h = fnv1a64(lines[k]) % kPrime;
    blocks.back().sum = add(blocks.back().sum, h);
    blocks.back().weighted = add(blocks.back().weighted, multiply(place, h));
  }
  return blocks;
}

std::string hex(std::uint64_t v) {
  // Sixteen digits and the closing null fit in the 20 characters.
  char text[20];
  std::snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

bool parse_hex(const std::string& text, std::uint64_t& v) {
  // Checked before std::stoull, which would itself accept a sign, a 0x prefix or leading blanks
  // and throw on too many digits. On refusal v keeps its value.
  if (text.empty() || text.size() > 16 || text.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
  v = std::stoull(text, nullptr, 16);
  return true;
}

}  // namespace

std::uint64_t fnv1a64(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  // Taken as unsigned char, so that a byte above 0x7f is not sign-extended into the upper bits of
  // h. The product wraps modulo 2^64 by design of the digest.
  for (const unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

ListingPins pin_listing(const std::string& listing) {
  const std::vector<std::string> lines = lines_of(listing);
  // Size and digest cover the line ends too, which the block sums leave out.
  return ListingPins{listing.size(), fnv1a64(listing), lines.size(), block_pins(lines)};
}

std::string pins_text(const ListingPins& pins, const std::string& header) {
  std::ostringstream out;
  // The header goes in as it stands, so one that is not empty has to end in '\n'; otherwise the
  // bytes entry would join its last comment line and read_pins would skip it.
  out << header << "bytes " << pins.bytes << "\ndigest " << hex(pins.digest) << "\nlines " << pins.lines << "\n";
  for (const BlockPin& b : pins.blocks)
    out << "block " << b.first << " " << hex(b.sum) << " " << hex(b.weighted) << "\n";
  return out.str();
}

bool read_pins(const std::string& path, ListingPins& pins, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  // Clears what the caller held, so blocks do not pile up on a second read. After a bad line, pins
  // holds what was read before it.
  pins = ListingPins{};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string key, a, b, c, rest;
    fields >> key >> a >> b >> c >> rest;
    bool ok = rest.empty();
    if (key == "bytes" && b.empty()) {
      ok = ok && a.find_first_not_of("0123456789") == std::string::npos && !a.empty();
      if (ok) pins.bytes = std::stoull(a);
    } else if (key == "digest" && b.empty()) {
      ok = ok && parse_hex(a, pins.digest);
    } else if (key == "lines" && b.empty()) {
      ok = ok && a.find_first_not_of("0123456789") == std::string::npos && !a.empty();
      if (ok) pins.lines = std::stoull(a);
    } else if (key == "block") {
      BlockPin p;
      ok = ok && !a.empty() && a.find_first_not_of("0123456789") == std::string::npos;
      if (ok) p.first = std::stoull(a);
      // With two blocks read, just 2001 is accepted as the next first line. listing_changes relies
      // on this, as it pairs blocks by index.
      ok = ok && p.first == pins.blocks.size() * kPinBlockLines + 1;  // the blocks in order, none left out
      ok = ok && parse_hex(b, p.sum) && parse_hex(c, p.weighted);
      if (ok) pins.blocks.push_back(p);
    } else {
      ok = false;
    }
    if (!ok) {
      error = path + ":" + std::to_string(number) + ": not a pin: " + line;
      return false;
    }
  }
  return true;
}

std::string listing_changes(const ListingPins& pinned, const std::string& listing) {
  const std::vector<std::string> lines = lines_of(listing);
  const std::vector<BlockPin> found = block_pins(lines);
  // Size, digest and line count alone decide a match; the block sums serve to locate a change.
  if (listing.size() == pinned.bytes && fnv1a64(listing) == pinned.digest && lines.size() == pinned.lines)
    return std::string();

  std::ostringstream out;
  out << "pinned " << pinned.bytes << " bytes, " << pinned.lines << " lines, digest " << hex(pinned.digest)
      << "; found " << listing.size() << " bytes, " << lines.size() << " lines, digest " << hex(fnv1a64(listing))
      << "\n";
  // The blocks that differ: the first few each with its sums and its one
  // changed line where the sums tell it, then a count of the rest.
  constexpr std::size_t kShownBlocks = 5;
  std::size_t differing = 0;
  // Stands in, with zero sums, for a block that one side lacks.
  const BlockPin none;
  const std::size_t blockCount = std::max(pinned.blocks.size(), found.size());
  for (std::size_t k = 0; k < blockCount; ++k) {
    const BlockPin& p = k < pinned.blocks.size() ? pinned.blocks[k] : none;
    const BlockPin& f = k < found.size() ? found[k] : none;
    if (p.sum == f.sum && p.weighted == f.weighted) continue;
    // Counted before the limit is tested, so blocks past the fifth still enter the totals below.
    if (++differing > kShownBlocks) continue;
    const std::size_t first = k * kPinBlockLines + 1;
    const std::size_t last = std::min(first + kPinBlockLines - 1, std::max(lines.size(), pinned.lines));
    out << "lines " << first << " to " << last << ": pinned sums " << hex(p.sum) << " " << hex(p.weighted) << ", found "
        << hex(f.sum) << " " << hex(f.weighted) << "\n  ";
    // One changed line: its place from the moves of the two sums.
    const std::uint64_t dS = subtract(f.sum, p.sum);
    const std::uint64_t dW = subtract(f.weighted, p.weighted);
    const std::uint64_t place = dS == 0 ? 0 : multiply(dW, inverse(dS));
    const std::size_t number = first + static_cast<std::size_t>(place) - 1;
    // The line counts must agree, since an inserted or removed line shifts all that follow it. The
    // bound on number keeps the index inside a short last block.
    if (place >= 1 && place <= kPinBlockLines && number <= lines.size() && pinned.lines == lines.size())
      out << "its one changed line, " << number << ", now reads: " << lines[number - 1] << "\n";
    else if (first <= lines.size())
      out << "several of its lines differ (or lines came or went); its first line now reads: " << lines[first - 1]
          << "\n";
    else
      out << "the listing ends before it\n";
  }
  // Reached, for instance, when just the final '\n' is gone: the lines and their hashes are the
  // same, but size and digest are not.
  if (differing == 0) out << "every block of " << kPinBlockLines << " lines matches: only the line ends differ\n";
  if (differing > kShownBlocks) out << "and " << differing - kShownBlocks << " more blocks\n";
  out << differing << " of " << blockCount << " blocks of " << kPinBlockLines << " lines differ\n";
  return out.str();
}

}  // namespace cli
