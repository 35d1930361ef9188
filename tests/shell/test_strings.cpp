/*
 * Pins down the string helpers with tables of input and expected output, one table row per edge
 * case. The helpers differ in how they deliver a result: to_upper leaves its argument alone, while
 * replace_all and the trims edit theirs in place and return it, which is why those tests work on
 * copies and can nest calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/strings.h"

using Pieces = std::vector<std::string>;

TEST(ToUpper, ChangesOnlyLettersAToZ) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Met_ADS", "MET_ADS"},
      {"", ""},
      {"a1_%[,]z", "A1_%[,]Z"},
      {"ALREADY", "ALREADY"},
      {std::string("x\xe9y\xa0", 4), std::string("X\xe9Y\xa0", 4)},
  };
  for (const auto& c : cases) EXPECT_EQ(to_upper(c.in), c.out) << c.in;
  std::string original = "keep";
  EXPECT_EQ(to_upper(original), "KEEP");
  EXPECT_EQ(original, "keep");
}

TEST(Split, KeepsNonEmptyPiecesInOrder) {
  struct Case {
    std::string text, delimiter;
    Pieces pieces;
  };
  const Case cases[] = {
      {"a,,b", ",", {"a", "b"}},
      {",a,", ",", {"a"}},
      {"", ",", {}},
      {",,,", ",", {}},
      {"whole", ",", {"whole"}},
      {"  key   value ", " ", {"key", "value"}},
      {"a---b", "--", {"a", "-b"}},
      {"KZEORXR,25,6", ",", {"KZEORXR", "25", "6"}},
      {"x", "", {"x"}},
      {"", "", {}},
  };
  // Matching runs left to right and resumes after the whole delimiter, so "a---b" cut at "--"
  // leaves "-b". An empty delimiter cuts nothing.
  for (const auto& c : cases) EXPECT_EQ(split(c.text, c.delimiter), c.pieces) << '"' << c.text << '"';
}

TEST(ReplaceAll, ResumesBehindTheReplacement) {
  struct Case {
    std::string text, pattern, replacement, out;
  };
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},
      {"any text", "", "x", "any text"},
      {"x,y,,z", ",", "", "xyz"},
      {"none", "q", "r", "none"},
  };
  // Copied by value because replace_all writes into c.text. In the first case each of three a's
  // becomes two, giving six; rescanning the inserted text would never end.
  for (auto c : cases) {
    std::string& result = replace_all(c.text, c.pattern, c.replacement);
    EXPECT_EQ(&result, &c.text);
    EXPECT_EQ(c.text, c.out);
  }
}

TEST(ReplaceAll, TabsAndCommasBecomeBlanksForSplitting) {
  std::string line = "MaxTb\t800,\t 750";
  // Comma, tab and blank become three blanks in a row, which split then drops as empty pieces.
  line = replace_all(replace_all(line, "\t", " "), ",", " ");
  EXPECT_EQ(split(line, " "), (Pieces{"MaxTb", "800", "750"}));
}

TEST(Trim, RemovesTheSixWhiteSpaceBytesAtTheEndsOnly) {
  const std::string text = "  \tx y\r\n";
  std::string left = text, right = text, both = text;
  EXPECT_EQ(trim_left(left), "x y\r\n");
  EXPECT_EQ(trim_right(right), "  \tx y");
  EXPECT_EQ(trim_right(trim_left(both)), "x y");

  std::string blanks = " \t\n\v\f\r";
  EXPECT_EQ(trim_left(blanks), "");
  blanks = " \t\n\v\f\r";
  EXPECT_EQ(trim_right(blanks), "");

  std::string nbsp = "\xa0x\xa0";
  EXPECT_EQ(trim_right(trim_left(nbsp)), "\xa0x\xa0");
}

TEST(Listed, JoinsWithCommasAndTheLastWithAnd) {
  const struct {
    Pieces words;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{"T"}, "T"},
      {{"T", "P"}, "T and P"},
      {{"T", "P", "the total flow"}, "T, P and the total flow"},
  };
  for (const auto& c : cases) EXPECT_EQ(listed(c.words), c.text);
}
