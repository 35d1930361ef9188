#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "reactions/reaction_rows.h"

namespace {

std::vector<std::string> kzdump_lines(const std::string& command) {
  const std::string line = std::string(KZ_BINARY_DIR) + "/bin/kzdump " + command;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
  std::vector<std::string> out;
  if (!pipe) return out;
  std::string current;
  for (int c; (c = std::fgetc(pipe.get())) != EOF;) {
    if (c == '\n') {
      out.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(c);
    }
  }
  return out;
}

TEST(KzdumpReactions, OneLinePerRecordWithIndexNameAndRow) {
  const auto lines = kzdump_lines("reactions");
  ASSERT_EQ(static_cast<int>(lines.size()), reactionRowCount);
  EXPECT_EQ(lines[0], "0\tSat6HTh1\t3 H2 + A6_1N1Ph1SS1_C14 -> N2Ph1SS1_C14");
  EXPECT_EQ(lines[2315], "2315\tHDSTH8H35\t4 H2 + ET1_C4 -> H2S + LE_C4");
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const auto tab1 = lines[k].find('\t');
    const auto tab2 = lines[k].find('\t', tab1 + 1);
    ASSERT_NE(tab2, std::string::npos) << lines[k];
    ASSERT_EQ(lines[k].substr(0, tab1), std::to_string(k));
    ASSERT_EQ(lines[k].find('\t', tab2 + 1), std::string::npos) << lines[k];
    ASSERT_NE(lines[k].find(" -> ", tab2), std::string::npos) << lines[k];
  }
}

}  // namespace
