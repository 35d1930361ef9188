// The README's commands with what it says they print, run as a reader types
// them: the solve summary of the worked feed, the type string's integers
// passed over, and the species listing that picks a paraffin.  Each line
// the README shows must come out, in its order; the README may leave lines
// out ("...", or a line cut short with "..." at its end), and the output
// may hold lines it does not show.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/fresh_dir.h"

namespace {

using Lines = std::vector<std::string>;

// The README's indented blocks, each as its lines without the indent;
// blank lines within a block are kept, those at its end dropped.
std::vector<Lines> readme_blocks() {
  std::ifstream readme(std::string(KZ_SOURCE_DIR) + "/README.md");
  std::vector<Lines> blocks;
  Lines block;
  std::string line;
  auto close = [&] {
    while (!block.empty() && block.back().empty()) block.pop_back();
    if (!block.empty()) blocks.push_back(block);
    block.clear();
  };
  while (std::getline(readme, line)) {
    if (line.rfind("    ", 0) == 0)
      block.push_back(line.substr(4));
    else if (line.empty() && !block.empty())
      block.push_back("");
    else
      close();
  }
  close();
  return blocks;
}

// The block that starts with `start`; the one after it in *next.
Lines block_starting(const std::string& start, Lines* next = nullptr) {
  const std::vector<Lines> blocks = readme_blocks();
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    if (blocks[b][0].rfind(start, 0) != 0) continue;
    if (next && b + 1 < blocks.size()) *next = blocks[b + 1];
    return blocks[b];
  }
  return {};
}

// A command line of the README as the tests run it: the build's programs
// and the source's tools, in a subshell so that its own redirections hold.
std::string as_run(const std::string& line) {
  std::string command = line;
  if (command.rfind("build/bin/", 0) == 0) command = std::string(KZ_BINARY_DIR) + "/bin/" + command.substr(10);
  if (command.rfind("python3 tools/", 0) == 0)
    command = std::string(KZ_PYTHON) + " " + KZ_SOURCE_DIR + "/tools/" + command.substr(14);
  return "(" + command + ")";
}

// Runs of blanks and tabs as one blank, none at the ends: the README shows
// a tab as blanks.
std::string squeezed(const std::string& line) {
  std::string out;
  for (const char c : line) {
    const bool blank = c == ' ' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out.push_back(blank ? ' ' : c);
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Every shown line, in order, among the lines of the output.
void expect_shown(const Lines& shown, const std::string& output) {
  const Lines lines = split_lines(output);
  std::size_t at = 0;
  for (const std::string& line : shown) {
    const std::string want = squeezed(line);
    if (want.empty() || want == "...") continue;
    const bool cut = want.size() > 3 && want.compare(want.size() - 3, 3, "...") == 0;
    const std::string stem = cut ? want.substr(0, want.size() - 3) : want;
    std::size_t k = at;
    while (k < lines.size() && (cut ? squeezed(lines[k]).rfind(stem, 0) != 0 : squeezed(lines[k]) != want)) ++k;
    EXPECT_LT(k, lines.size()) << "not printed (or not in this order): " << line << "\nprinted:\n" << output;
    if (k == lines.size()) return;
    at = k + 1;
  }
}

class ReadmeCommands : public FreshDirTest {};

TEST_F(ReadmeCommands, TheFeedsSolveSummaryPrintsWhatTheReadmeShows) {
  const Lines feed = block_starting("# feed.case");
  ASSERT_FALSE(feed.empty()) << "no '# feed.case' block in README.md";
  std::string text;
  for (const std::string& line : feed) text += line + "\n";
  write_file("feed.case", text);

  Lines shown;
  const Lines commands = block_starting("build/bin/kolv solve feed.case", &shown);
  ASSERT_EQ(commands.size(), 2u) << "the solve and the summary";
  const Outcome solve = run_command(as_run(commands[0]));
  ASSERT_EQ(solve.status, 0) << solve.err;
  const Outcome summary = run_command(as_run(commands[1]));
  ASSERT_EQ(summary.status, 0) << summary.err;
  ASSERT_GE(shown.size(), 8u) << "no output shown after the commands";
  expect_shown(shown, summary.out);
}

TEST_F(ReadmeCommands, ATypeStringsIntegersPassedOverAreNamed) {
  const Lines block = block_starting("build/bin/kolv dims KZEORXR,");
  ASSERT_GE(block.size(), 2u);
  const Outcome r = run_command(as_run(block[0]));
  ASSERT_EQ(r.status, 0) << r.err;
  expect_shown(Lines(block.begin() + 1, block.end()), r.err);
}

TEST_F(ReadmeCommands, TheSpeciesListingPicksAParaffin) {
  const Lines block = block_starting("build/bin/kzdump structures |");
  ASSERT_EQ(block.size(), 2u) << "the command and the one line it prints";
  const Outcome r = run_command(as_run(block[0]));
  ASSERT_EQ(r.status, 0) << r.err;
  const Lines printed = split_lines(r.out);
  ASSERT_EQ(printed.size(), 1u) << r.out;
  EXPECT_EQ(squeezed(printed[0]), squeezed(block[1]));
}

}  // namespace
