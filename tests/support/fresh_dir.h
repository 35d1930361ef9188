// FreshDirTest: runs each test in a new, empty working folder, with TMPDIR
// pointing at a second empty folder, so that no configuration file lying
// around can reach a block under test.  Both are removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <string>

class FreshDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a text file (relative to the working folder unless absolute).
  static void write_file(const std::string& path, const std::string& text);

  std::string workDir;  // the test's current folder
  std::string tempDir;  // what TMPDIR points at, without a trailing "/"

 private:
  std::string root_;
  std::string oldCwd_;
  std::string oldTmp_;
  bool hadTmp_ = false;
};
