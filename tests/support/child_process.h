// Checks that must run short of memory run in a child process, under an
// address-space limit of their own, so that the test's process keeps its
// memory.  The sanitizers' shadow memory takes more address space than any
// such limit leaves: tests that use these skip under them.
#pragma once
#include <sys/resource.h>

#include <functional>

namespace kztest {

// Sets this process's address-space limit `room` bytes above what it maps
// now.  Answers the limit set, 0 when it could not be set.
rlim_t limit_address_space(rlim_t room);

// Runs `check` in a forked child, which exits with what `check` answers,
// and expects 0: any other answer names the check that failed.
void expect_child_passes(const std::function<int()>& check);

}  // namespace kztest
