/*
 * Gives each test a private directory tree and points the process's working folder and TMPDIR into
 * it, saving the old values first so TearDown can restore them.
 */
#include "support/fresh_dir.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

void FreshDirTest::SetUp() {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  oldCwd_ = cwd;
  const char* tmp = getenv("TMPDIR");
  hadTmp_ = tmp != nullptr;
  if (hadTmp_) oldTmp_ = tmp;

  std::string pattern = (std::filesystem::temp_directory_path() / "kztest-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so root_ must be copied from it afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  workDir = root_ + "/work";
  tempDir = root_ + "/tmp";
  std::filesystem::create_directory(workDir);
  std::filesystem::create_directory(tempDir);
  ASSERT_EQ(chdir(workDir.c_str()), 0);
  setenv("TMPDIR", tempDir.c_str(), 1);
}

void FreshDirTest::TearDown() {
  // Leaves the tree before it is deleted; an empty oldCwd_ means SetUp stopped before saving it.
  if (!oldCwd_.empty()) (void)!chdir(oldCwd_.c_str());
  if (hadTmp_)
    setenv("TMPDIR", oldTmp_.c_str(), 1);
  else
    unsetenv("TMPDIR");
  if (!root_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
}

void FreshDirTest::write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}
