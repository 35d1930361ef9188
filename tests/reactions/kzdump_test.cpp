// `kzdump reactions`: one line per record, and a fingerprint of the whole
// listing, so that a change to any single row, name or order is seen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/names.h"

namespace {

std::string kzdump_output(const std::string& command) {
  const std::string line = std::string(KZ_BINARY_DIR) + "/bin/kzdump " + command;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    out.push_back(text.substr(at, end - at));
  }
  EXPECT_EQ(at, text.size()) << "the listing does not end with a newline";
  return out;
}

// FNV-1a, 64 bits.
std::uint64_t fnv1a64(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

TEST(Fnv1a64, KnownValues) {
  EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ull);
}

TEST(KzdumpReactions, OneLinePerRecordWithIndexNameAndRow) {
  const auto lines = lines_of(kzdump_output("reactions"));
  ASSERT_EQ(static_cast<int>(lines.size()), kReactionCount);
  EXPECT_EQ(lines[0], "0\tSat6HTh1\t3 H2 + A6_1N1Ph1SS1_C14 -> N2Ph1SS1_C14");
  EXPECT_EQ(lines[2315], "2315\tHDSTH8H35\t4 H2 + ET1_C4 -> H2S + LE_C4");
  EXPECT_EQ(lines[6526], "6526\tDEALK2888\tH2 + SC_C3 -> LE_C3 + SC_C0");
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const auto tab1 = lines[k].find('\t');
    const auto tab2 = lines[k].find('\t', tab1 + 1);
    ASSERT_NE(tab2, std::string::npos) << lines[k];
    ASSERT_EQ(lines[k].substr(0, tab1), std::to_string(k));
    ASSERT_EQ(lines[k].find('\t', tab2 + 1), std::string::npos) << lines[k];
    ASSERT_NE(lines[k].find(" -> ", tab2), std::string::npos) << lines[k];
  }
}

// The whole listing, pinned.  Any change to a species, coefficient, order or
// name of any record changes it; after a deliberate change to the network,
// review the new listing and pin its fingerprint here.
TEST(KzdumpReactions, FingerprintOfTheWholeTable) {
  const std::string listing = kzdump_output("reactions");
  ASSERT_FALSE(listing.empty());
  EXPECT_EQ(listing.size(), 367357u);
  EXPECT_EQ(fnv1a64(listing), 0xbb60937ee28e1c64ull);
}

}  // namespace
