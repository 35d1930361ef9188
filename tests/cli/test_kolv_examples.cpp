// The shipped examples and the README's worked feed, as a person runs them
// with the model library: the examples' listings stay what they were, byte
// for byte, and the README's case solves when typed as written.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "run_tool.h"
#include "support/fresh_dir.h"

namespace {

std::uint64_t fnv1a64(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

struct Listing {
  const char* example;  // examples/<folder>/<example>.case
  const char* folder;
  const char* command;
  std::size_t bytes;
  std::uint64_t fingerprint;  // of stdout
};

void PrintTo(const Listing& l, std::ostream* out) { *out << l.example << " " << l.command; }

// The listings as the examples gave them when every unfed species' inlet
// fraction was a line of its own.  A deliberate change of the model or of
// an example changes them: review the new listing, then pin it here.
const Listing kListings[] = {
    {"mild", "mild", "init", 4419620, 0xabe7f70e98e0608full},
    {"mild", "mild", "solve", 4419962, 0x1ca2cb381dffc28aull},
    {"rich", "rich", "init", 4629797, 0xa145e0441e715fe0ull},
    {"rich", "rich", "solve", 4629367, 0x6585cc284e79ee2dull},
    {"runaway", "rich", "init", 4661468, 0xbe47b2d6e7632d8full},
    {"runaway", "rich", "solve", 4669506, 0x8e458dc6ad43652dull},
    {"idle", "idle", "init", 8844991, 0x84406cc1550853d2ull},
    {"idle", "idle", "solve", 8844991, 0x84406cc1550853d2ull},
};

class ExampleListing : public FreshDirTest, public ::testing::WithParamInterface<Listing> {};

TEST_P(ExampleListing, IsUnchanged) {
  const Listing& l = GetParam();
  const Outcome r =
      run_kolv(std::string(l.command) + " " + KZ_SOURCE_DIR + "/examples/" + l.folder + "/" + l.example + ".case");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.size(), l.bytes);
  EXPECT_EQ(fnv1a64(r.out), l.fingerprint) << std::hex << fnv1a64(r.out);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ExampleListing, ::testing::ValuesIn(kListings),
                         [](const auto& info) { return std::string(info.param.example) + "_" + info.param.command; });

class ReadmeFeed : public FreshDirTest {};

// The README's worked case is the indented block that starts "# feed.case".
TEST_F(ReadmeFeed, SolvesAsWrittenAndItsFractionsSumToOne) {
  std::ifstream readme(std::string(KZ_SOURCE_DIR) + "/README.md");
  std::string line, text;
  bool inside = false;
  while (std::getline(readme, line)) {
    if (line.rfind("    # feed.case", 0) == 0) inside = true;
    if (!inside) continue;
    if (line.rfind("    ", 0) != 0) break;
    text += line.substr(4) + "\n";
  }
  ASSERT_NE(text, "") << "no '# feed.case' block in README.md";
  write_file("feed.case", text);
  const Outcome r = run_kolv("solve feed.case");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("\nkolv: converged in "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("sum to"), std::string::npos) << r.err;  // no normalising
  // The inlet fractions of the listing: the fed ones, summing to 1.
  std::istringstream listing(r.out);
  double sum = 0.0;
  int fed = 0;
  while (std::getline(listing, line)) {
    std::istringstream fields(line);
    std::string pos, name, value, lower, upper, unit, kind;
    std::getline(fields, pos, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, value, '\t');
    std::getline(fields, lower, '\t');
    std::getline(fields, upper, '\t');
    std::getline(fields, unit, '\t');
    std::getline(fields, kind, '\t');
    if (name.rfind("RXR.INLET_", 0) != 0 || kind != "CONST" || unit != "FRACTION") continue;
    sum += std::stod(value);
    fed += std::stod(value) != 0.0;
  }
  EXPECT_EQ(fed, 3);
  EXPECT_NEAR(sum, 1.0, 1e-15);
}

}  // namespace
