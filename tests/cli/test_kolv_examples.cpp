// The shipped examples and the README's worked feed, as a person runs them
// with the model library: the examples' listings stay what they were, byte
// for byte, and the README's case solves when typed as written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "listing_pins.h"
#include "run_tool.h"
#include "support/fresh_dir.h"

namespace {

struct Listing {
  const char* example;  // examples/<folder>/<example>.case
  const char* folder;
  const char* command;
  // Where not "": a "KZRXRCfg.dat" of this line beside a copy of the case,
  // and the row's name ends in `variant`.
  const char* settings = "";
  const char* variant = "";
  std::string row() const { return std::string(example) + "_" + command + variant; }
};

void PrintTo(const Listing& l, std::ostream* out) { *out << l.row(); }

// The listings' pins (listing_pins.h) are files of example_listings/, one
// per row, named after it.  A deliberate change of the model or of an
// example changes them: review the new listings, then pin them again with
//   KZ_PIN_LISTINGS=1 ctest --test-dir build -R ExampleListing
// which writes each row's file anew (and passes); `git diff` then shows
// which blocks of which listings moved.  The listing prints every value to
// 17 digits, so that each row holds its march bit for bit.
const Listing kListings[] = {
    {"mild", "mild", "init"},    {"mild", "mild", "solve"},    {"rich", "rich", "init"}, {"rich", "rich", "solve"},
    {"runaway", "rich", "init"}, {"runaway", "rich", "solve"}, {"idle", "idle", "init"}, {"idle", "idle", "solve"},
    // The Runge-Kutta march (its steps and the ledger of what the bed
    // conserves at every one).
    {"rich", "rich", "init", "ODESolverMode 0", "_runge_kutta"},
};

std::string pins_path(const Listing& l) {
  return std::string(KZ_SOURCE_DIR) + "/tests/cli/example_listings/" + l.row() + ".txt";
}

// Where a listing that differs from its pins is kept for a look.
std::string kept_path(const Listing& l) { return std::string(KZ_BINARY_DIR) + "/example_listings/" + l.row() + ".txt"; }

void write_text(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

class ExampleListing : public FreshDirTest, public ::testing::WithParamInterface<Listing> {};

TEST_P(ExampleListing, IsUnchanged) {
  const Listing& l = GetParam();
  const std::string caseFile = std::string("examples/") + l.folder + "/" + l.example + ".case";
  std::string runs = std::string(KZ_SOURCE_DIR) + "/" + caseFile;
  if (*l.settings) {
    runs = std::string(l.example) + ".case";
    std::filesystem::copy_file(std::string(KZ_SOURCE_DIR) + "/" + caseFile, runs);
    write_file("KZRXRCfg.dat", std::string(l.settings) + "\n");
  }
  const Outcome r = run_kolv(std::string(l.command) + " " + runs);
  ASSERT_EQ(r.status, 0) << r.err;

  const char* pin = std::getenv("KZ_PIN_LISTINGS");
  if (pin && *pin) {
    const std::string beside =
        *l.settings ? std::string(" with \"") + l.settings + "\" in a KZRXRCfg.dat beside a copy" : "";
    const std::string header = "# The listing of `kolv " + std::string(l.command) + " " + caseFile + "`" + beside +
                               ", pinned for tests/cli/test_kolv_examples.cpp\n"
                               "# (see listing_pins.h).  Pin again: KZ_PIN_LISTINGS=1 ctest --test-dir build -R "
                               "ExampleListing\n";
    write_text(pins_path(l), cli::pins_text(cli::pin_listing(r.out), header));
    std::printf("pinned %s\n", pins_path(l).c_str());
    return;
  }
  cli::ListingPins pinned;
  std::string error;
  ASSERT_TRUE(cli::read_pins(pins_path(l), pinned, error)) << error;
  const std::string changes = cli::listing_changes(pinned, r.out);
  if (changes.empty()) {
    std::filesystem::remove(kept_path(l));  // of a run before
    return;
  }
  write_text(kept_path(l), r.out);
  ADD_FAILURE() << "the listing of " << l.command << " " << caseFile << " differs from its pins in " << pins_path(l)
                << ":\n"
                << changes << "the listing is kept in " << kept_path(l);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ExampleListing, ::testing::ValuesIn(kListings),
                         [](const auto& info) { return info.param.row(); });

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
