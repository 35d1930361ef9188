// Hostile case files through kolv's case path: each earns its exit status
// and a message that names the cause, with no control character reaching
// the terminal and no flood of lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_tool.h"
#include "support/fresh_dir.h"

namespace {

struct Hostile {
  const char* what;
  std::string text;     // written to sub/t.case
  std::string command;  // the kolv command line before the target
  std::string target;   // sub/t.case unless given
  int status;
  const char* word;  // found in stderr
};

std::string garbage_lines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "garbage" + std::to_string(i) + " line\n";
  return text;
}

// Bytes a terminal would act on: every one below a blank but the newline,
// and DEL.
bool holds_control(const std::string& text) {
  for (char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) return true;
  return false;
}

class KolvHostile : public FreshDirTest {};

}  // namespace

TEST_F(KolvHostile, EachInputEarnsItsStatusAndACleanMessage) {
  using namespace std::string_literals;
  const Hostile cases[] = {
      {"escape sequence in a block name", "block B\x1b[31m TOYCIRCLE\n", "vars", "", 2, "holds a control character"},
      {"NUL in a block name", "block B\0X TOYCIRCLE\n"s, "vars", "", 2, "'B\\x00X' holds a control character"},
      {"NUL in a block type", "block B1 TOYCIRCLE\0,WRONG\n"s, "vars", "", 2, "holds a control character"},
      {"escape sequence as a statement", "\x1b]0;owned\x07 1\n", "vars", "", 2,
       "unknown statement '\\x1b]0;owned\\x07'"},
      {"hexadecimal value", "block B1 TOYCIRCLE\nB1.X 0x10\n", "vars", "", 2, "'0x10' is not a finite number"},
      {"hexadecimal float", "block B1 TOYCIRCLE\nB1.X 0x1p3\n", "vars", "", 2, "'0x1p3' is not a finite number"},
      {"a nonzero value that reads as 0", "block B1 TOYCIRCLE\nB1.A 1e-400\n", "vars", "", 2,
       "t.case:2: '1e-400' is out of range"},
      {"a value beyond the largest double", "block B1 TOYCIRCLE\nB1.A 1e400\n", "vars", "", 2,
       "t.case:2: '1e400' is out of range"},
      {"a block connected to nothing", "block P TOYPAR\nblock B1 TOYCIRCLE\n", "vars", "", 0,
       "t.case:1: warning: block P joins no other block"},
      {"a pattern over fed variables", "block P TOYPAR\nblock Q TOYPAR\nconnect P Q\nQ.* 4\n", "init", "", 0,
       "t.case:4: Q.* skips 2 variables that a connection feeds"},
      {"a pattern in the block name", "block B1 TOYCIRCLE\nB*.A 4\n", "vars", "", 2, "'*' in the block name"},
      {"a missing case file", "", "vars", "sub/none.case", 2, "sub/none.case: cannot read: No such file or directory"},
      {"a folder as the case", "", "vars", "sub", 2, "sub: cannot read: a folder, not a case file"},
      {"a value for a CALC variable", "block B1 TOYCIRCLE\nB1.X 7\nB1.Y 2\n", "init", "", 0,
       "t.case:2: warning: B1.X is a CALC variable: init overwrites the value set here (and 1 more CALC value the "
       "case sets)"},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "block B1 TOYCIRCLE\nB1.A 9\n",
       "vars", "", 0, ""},
      {"many garbage lines", garbage_lines(5000), "vars", "", 2, "4995 more errors not shown: unknown statement"},
      {"a very long word", std::string(100000, 'W') + " 1\n", "vars", "", 2, "...(100000 characters)"},
      {"a control character in --name", "", "--name \"$(printf 'B\\001')\" vars", "TOYCIRCLE", 2,
       "block name 'B\\x01' holds a control character"},
      // --name takes only what a case file's block statement takes.
      {"a '.' in --name", "", "--name a.b vars", "TOYCIRCLE", 2, "block name 'a.b' holds a '.'"},
      {"a '*' in --name", "", "--name '*' vars", "TOYCIRCLE", 2, "block name '*' holds a '*'"},
      {"an empty --name", "", "--name '' vars", "TOYCIRCLE", 2, "block name '' is empty"},
      {"a blank in --name", "", "--name 'a b' vars", "TOYCIRCLE", 2, "block name 'a b' holds a blank"},
  };
  std::filesystem::create_directories("sub");
  for (const Hostile& h : cases) {
    write_file("sub/t.case", h.text);
    const std::string target = h.target.empty() ? "sub/t.case" : h.target;
    const Outcome r = run_kolv("--plugin " + std::string(KOLV_TOY_PLUGIN) + " " + h.command + " " + target);
    EXPECT_EQ(r.status, h.status) << h.what << ": " << r.err;
    EXPECT_NE(r.err.find(h.word), std::string::npos) << h.what << ": " << r.err;
    EXPECT_FALSE(holds_control(r.err)) << h.what << ": " << r.err;
    EXPECT_LE(lines(r.err), 8) << h.what << ": " << r.err;
    EXPECT_LT(r.err.size(), 1000u) << h.what;
    EXPECT_EQ(r.err.find("no block for type string"), std::string::npos) << h.what << ": " << r.err;
    if (h.status != 0) {
      EXPECT_EQ(r.out, "") << h.what;
    }
  }
}

// The mark is skipped and the rest reads as without it; the warning is one
// line, and only where init runs.
TEST_F(KolvHostile, AByteOrderMarkAndACalcValueChangeNothingElse) {
  std::filesystem::create_directories("sub");
  write_file("sub/t.case",
             "\xEF\xBB\xBF"
             "block B1 TOYCIRCLE\nB1.X 7\n");
  const std::string toy = "--plugin " + std::string(KOLV_TOY_PLUGIN);
  const Outcome vars = run_kolv(toy + " vars sub/t.case");
  ASSERT_EQ(vars.status, 0) << vars.err;
  EXPECT_EQ(vars.err, "");
  EXPECT_EQ(vars.out.rfind("1\tB1.X\t7\t", 0), 0u) << vars.out;
  const Outcome init = run_kolv(toy + " init sub/t.case");
  ASSERT_EQ(init.status, 0) << init.err;
  EXPECT_EQ(init.err.rfind("kolv: sub/t.case:2: warning: B1.X is a CALC variable: init overwrites the value set "
                           "here\n",
                           0),
            0u)
      << init.err;
  EXPECT_EQ(init.out.rfind("1\tB1.X\t3\t", 0), 0u) << init.out;
}

// A block that asks for more memory than there is: the driver says so and
// in which command, and exits 2 instead of aborting.  The memory limit
// makes the failure immediate; the sanitizers' allocator reports and stops
// on its own instead, so the test needs the plain build.
TEST_F(KolvHostile, RunningOutOfMemorySaysSoAndExitsTwo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer does not throw std::bad_alloc";
#else
  std::filesystem::create_directories("sub");
  write_file("sub/t.case", "block H TOYHUGE\n");
  const Outcome r = run_command("ulimit -v 1000000; " + std::string(KZ_BINARY_DIR) + "/bin/kolv --plugin " +
                                KOLV_TOY_PLUGIN + " dims sub/t.case");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.err, "kolv: dims: out of memory\n");
  EXPECT_EQ(r.out, "");
#endif
}
