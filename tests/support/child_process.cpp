/*
 * Forks a check into its own process and turns its exit status into a test result; the
 * address-space limit is meant to be set inside that child.
 */
#include "support/child_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace kztest {

rlim_t limit_address_space(rlim_t room) {
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const long page = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page <= 0) return 0;
  // 1000 mapped pages of 4096 bytes with 1000 bytes of room give 4097000.
  const rlim_t bytes = static_cast<rlim_t>(pages) * static_cast<rlim_t>(page) + room;
  const rlimit limit{bytes, bytes};
  return setrlimit(RLIMIT_AS, &limit) == 0 ? bytes : 0;
}

void expect_child_passes(const std::function<int()>& check) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit keeps the child from returning into the test runner or flushing stdio buffers copied
  // from the parent.
  if (child == 0) _exit(check());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's check " << WEXITSTATUS(status) << " failed";
}

}  // namespace kztest
