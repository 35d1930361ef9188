// The hook after a solve: every block hears whether the solve converged and
// may report what it makes of the outcome, but may write nothing, whether
// or not the flowsheet watches the other hooks' writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kolv/flowsheet.h"
#include "kolv/newton.h"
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
