// The README's commands with what it says they print, run as a reader types
// them: the solve summary of the worked feed and the lines of its listing
// it picks out, the type string's integers passed over, the species
// listing that picks a paraffin and the species a block carries; and the
// table of the settings file's keys that `kolv --help` points to.  Each
// line the README shows must come out, in its order; the README may leave
// lines out ("...", or a line cut short with "..." at its end), and the
// output may hold lines it does not show.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "reactor/config.h"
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

// The cells of a table's row ("| a | b |"), trimmed; none for another line.
std::vector<std::string> split_cells(const std::string& line) {
  std::vector<std::string> cells;
  if (line.rfind("| ", 0) != 0) return cells;
  std::size_t at = 1;
  for (std::size_t bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1) {
    const std::size_t first = line.find_first_not_of(' ', at), last = line.find_last_not_of(' ', bar - 1);
    cells.push_back(first < bar ? line.substr(first, last - first + 1) : std::string());
  }
  return cells;
}

class ReadmeCommands : public FreshDirTest {};

// The feed's solve, its summary, and the lines of its listing that the
// README picks out: the outlet and the bed's last point.
TEST_F(ReadmeCommands, TheFeedsSummaryAndListingPrintWhatTheReadmeShows) {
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

  Lines picked;
  const Lines picks = block_starting("awk -F'\\t' '$2 ~ /^RXR\\.OUTLET_", &picked);
  ASSERT_FALSE(picks.empty()) << "no block in README.md that picks the outlet's lines";
  std::string lines;
  for (const std::string& command : picks) {
    const Outcome r = run_command(as_run(command));
    ASSERT_EQ(r.status, 0) << command << "\n" << r.err;
    lines += r.out;
  }
  ASSERT_EQ(picked.size(), split_lines(lines).size()) << lines;
  expect_shown(picked, lines);
}

// The listing of the species a feed's block carries: one mole fraction a
// species at the inlet point, the example the README names among them,
// the species the lumping thins out not.
TEST_F(ReadmeCommands, TheCarriedSpeciesAreListed) {
  std::string text;
  for (const std::string& line : block_starting("# feed.case")) text += line + "\n";
  write_file("feed.case", text);
  const Lines block = block_starting("build/bin/kolv vars feed.case |");
  ASSERT_EQ(block.size(), 1u);
  const Outcome r = run_command(as_run(block[0]));
  ASSERT_EQ(r.status, 0) << r.err;
  const Lines listed = split_lines(r.out);
  auto lists = [&](const std::string& name) {
    for (const std::string& line : listed)
      if (line.find("\t" + name + "\t") != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(lists("RXR.NP_C22_MF_[0,0]")) << r.out.substr(0, 2000);
  EXPECT_TRUE(lists("RXR.NP_C10_MF_[0,0]"));
  EXPECT_FALSE(lists("RXR.NP_C23_MF_[0,0]"));
  for (const std::string& line : listed) EXPECT_NE(line.find("_MF_[0,0]\t"), std::string::npos) << line;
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

// `kolv --help` names the README's section of the settings file, whose
// table gives every key the reader knows, once, in the reader's order, each
// with a line form that the reader takes without a note.
TEST_F(ReadmeCommands, TheSettingsTableGivesEveryKeyOfTheFile) {
  const Outcome help = run_tool("kolv", "--help");
  const std::size_t named = help.out.find("the README's \"");
  ASSERT_NE(named, std::string::npos) << help.out;
  const std::size_t from = named + 14;
  const std::string section = help.out.substr(from, help.out.find('"', from) - from);
  std::ifstream readme(std::string(KZ_SOURCE_DIR) + "/README.md");
  std::string line;
  while (std::getline(readme, line) && line != "## " + section) {
  }
  ASSERT_EQ(line, "## " + section) << "no section \"" << section << "\" in README.md";
  ConfigKeys keys;
  fill_config_keys(keys);
  std::vector<std::string> listed;
  while (std::getline(readme, line) && line.rfind("## ", 0) != 0) {
    const std::vector<std::string> cells = split_cells(line);
    if (cells.size() != 4 || cells[0] == "key" || cells[0].rfind("---", 0) == 0) continue;
    SCOPED_TRACE(line);
    listed.push_back(cells[0]);
    const std::size_t open = cells[1].find('`'), close = cells[1].find('`', open + 1);
    ASSERT_NE(close, std::string::npos);
    const std::string form = cells[1].substr(open + 1, close - open - 1);
    EXPECT_EQ(form.rfind(cells[0] + " ", 0), 0u);
    // The names of the small catalogue of the reader's own names.
    const std::string species[] = {"H2", "NH3", "NP_C10"}, cores[] = {"NP", "A6_1"};
    const ConfigNames names{cores, 2, species, 3};
    std::unique_ptr<ReactorConfig> config = new_reactor_config(2, 3);
    std::vector<std::string> notes;
    // A key of the fragment mode is read in that mode (the lumping mode
    // says it ignores it).
    const std::string mode = cells[3].rfind("fragment mode:", 0) == 0 ? "ARMMode 1\n" : "";
    parse_reactor_config(mode + form + "\n", keys, names, *config, &notes);
    EXPECT_TRUE(notes.empty()) << notes.front();
  }
  std::vector<std::string> known(keys.size());
  for (const auto& [key, code] : keys) known[static_cast<std::size_t>(code)] = key;
  for (std::string& key : listed)
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(listed, known);
}

}  // namespace
