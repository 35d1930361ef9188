// The hook after a solve: every block hears whether the solve converged and
// may report what it makes of the outcome, but may write nothing, whether
// or not the flowsheet watches the other hooks' writes, and whether or not
// memory is left to keep copies of the arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kolv/flowsheet.h"
#include "kolv/newton.h"
#include "support/child_process.h"
#include "toy/toy_blocks.h"

namespace {

// A block without variables whose hook after a solve reports the flag it
// was handed and, named WRITER, bumps the flowsheet's first value.
class Probe : public toy::EmptyBlock {
 public:
  using toy::EmptyBlock::EmptyBlock;

 protected:
  void user_post_solve(int converged, long long& status) override {
    report("converged %d", converged);
    if (std::string(name()) == "WRITER") bump_first_value();
    status = 0;
  }
};

}  // namespace

TEST(PostSolve, EveryBlockHearsTheOutcomeAndMayWriteNothing) {
  struct Run {
    const char* probe;
    bool converged;
    bool watching;
    const char* heard;
    const char* error;  // "" when the hook may run
  };
  for (const Run& run :
       {Run{"P", true, true, "P: converged 1", ""}, Run{"P", false, true, "P: converged 0", ""},
        Run{"WRITER", true, false, "WRITER: converged 1", "WRITER: user_post_solve changed the value at position 1"}}) {
    ZELFactoryLib registry;
    registry.AddFactory(new toy::ToyFactory);
    registry.AddFactory(new toy::OneBlockFactory<Probe>("PROBE"));
    kolv::Flowsheet sheet(registry);
    ASSERT_TRUE(sheet.add_block("TOYCIRCLE", "C") && sheet.add_block("PROBE", run.probe));
    ASSERT_TRUE(sheet.layout() && sheet.declare() && sheet.initial_values());
    ASSERT_TRUE(kolv::solve_newton(sheet).converged());
    sheet.watch_writes(run.watching);
    std::vector<std::string> heard;
    sheet.set_progress([&](const ZELEOBlockImpl& b, const std::string& line) {
      if (std::string(b.name()) == run.probe) heard.push_back(std::string(b.name()) + ": " + line);
    });
    EXPECT_EQ(sheet.post_solve(run.converged), *run.error == '\0') << run.probe;
    EXPECT_EQ(heard, std::vector<std::string>{run.heard});
    if (*run.error == '\0') {
      EXPECT_TRUE(sheet.errors().empty());
    } else {
      EXPECT_EQ(sheet.errors(), std::vector<std::string>{run.error});
    }
  }
}

// Where no memory is left for copies of the arrays, the hook is still
// watched, by their digests: a write is told, if not where.  The
// sanitizers' shadow memory takes more address space than any limit
// leaves.
TEST(PostSolve, WithoutMemoryForCopiesAWriteIsStillTold) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
  kztest::expect_child_passes([] {
    ZELFactoryLib registry;
    registry.AddFactory(new toy::ToyFactory);
    registry.AddFactory(new toy::OneBlockFactory<Probe>("PROBE"));
    kolv::Flowsheet sheet(registry);
    if (!sheet.add_block("TOYCIRCLE", "C") || !sheet.add_block("PROBE", "P") || !sheet.add_block("PROBE", "WRITER") ||
        !sheet.layout() || !sheet.declare())
      return 10;
    // A Jacobian array of 64 MB, and an address-space limit 16 MB above
    // what the process maps.
    sheet.storage().jacobian.assign(8u << 20, 1.0);
    if (kztest::limit_address_space(16u << 20) == 0) return 11;
    if (sheet.post_solve(true)) return 12;
    if (sheet.errors() !=
        std::vector<std::string>{"WRITER: user_post_solve changed a value, residual or Jacobian value "
                                 "outside its own (no memory was left to tell where)"})
      return 13;
    return 0;
  });
#endif
}
