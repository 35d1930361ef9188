// Long listings pinned by a few numbers, and a report of what moved when a
// listing no longer matches its pins.
//
// A listing is pinned by its size in bytes, the FNV-1a digest of all its
// bytes and its count of lines, and per block of kPinBlockLines lines by two
// sums over its lines' hashes h (the FNV-1a digest of the line without its
// line end, modulo the prime p = 2^61 - 1):
//   S = sum of h,   W = sum of i * h   (mod p; i the line's place in the
//                                       block, from 1).
// A block whose S and W match is taken as unchanged.  Where exactly one
// line of a block changed, its hash moved by dS and W by i * dS, so the
// sums tell which line it is: i = dW / dS (mod p).  Where several lines
// changed, i comes out as a number far beyond the block (but for a chance
// of about 1 in 2^51), and the report says that several lines differ.
//
// The pins are a text file, one number a line:
//   bytes 4419620
//   digest abe7f70e98e0608f
//   lines 76136
//   block 1 <S> <W>          (hexadecimal; one line per block, by its first line)
// with comment lines starting with '#'.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace cli {

constexpr std::size_t kPinBlockLines = 1000;

struct BlockPin {
  std::size_t first = 0;  // its first line, from 1
  std::uint64_t sum = 0;
  std::uint64_t weighted = 0;
};

struct ListingPins {
  std::size_t bytes = 0;
  std::uint64_t digest = 0;
  std::size_t lines = 0;
  std::vector<BlockPin> blocks;
};

// The FNV-1a digest of a byte string.
std::uint64_t fnv1a64(const std::string& bytes);

// The pins of a listing.
ListingPins pin_listing(const std::string& listing);

// The pins as the file holds them, with `header` (lines that start with
// '#') first.
std::string pins_text(const ListingPins& pins, const std::string& header);

// Reads a file of pins; false, with the reason in error, when it cannot be
// read or a line is not a pin.
bool read_pins(const std::string& path, ListingPins& pins, std::string& error);

// "" when the listing matches the pins; else what moved: the sizes and
// digests, pinned and found, the first block that differs with its pinned
// and found sums, and its one changed line (number and text) where only one
// changed, and how many blocks differ.
std::string listing_changes(const ListingPins& pinned, const std::string& listing);

}  // namespace cli
