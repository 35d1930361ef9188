// Running out of memory while a reactor block is built: allocations of the
// construction are made to fail in turn (a spread over the whole
// construction, and every one of its last steps), and each failure must
// leave no block and nothing allocated.
//
// The test program's allocations are counted (support/counting_allocator.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "kolv/flowsheet.h"
#include "plugin/test_factory.h"
#include "reactor/kzeorxr.h"
#include "support/counting_allocator.h"
#include "support/fresh_dir.h"

namespace {

class ReactorConstructionFailure : public FreshDirTest {
 protected:
  ZELEOBlock* create(const char* name) {
    block_request request{};
    request.type = "KZEORXR";
    request.kind = kBlockRequestKind;
    return factory.create_block(name, &request);
  }
  TestFactory factory;
};

TEST_F(ReactorConstructionFailure, AFailedAllocationAnywhereLeavesNothingBehind) {
  for (const char* config : {"", "ARMMode 1\n"}) {
    SCOPED_TRACE(config);
    write_file("KZRXRCfg.dat", config);
    delete create("RW");  // whatever the library sets up once

    g_counted = 0;
    const long before = g_live;
    delete create("R1");
    const long total = g_counted;
    ASSERT_EQ(g_live, before);

    auto try_failing = [&](long n) {
      const long liveBefore = g_live;
      ZELEOBlock* made = nullptr;
      g_counted = 0;
      g_failAt = n;
      bool threw = false;
      try {
        made = create("R1");
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      g_failAt = 0;
      // An allocation the standard library makes without throwing (a
      // sort's scratch buffer) has a fallback: the block is then made.
      if (threw)
        ASSERT_EQ(made, nullptr);
      else
        delete made;
      ASSERT_EQ(g_live, liveBefore) << "allocation " << n << " of " << total << " leaves memory behind";
    };
    // A spread over the whole construction, then every allocation of its
    // last steps (the maps, the counts, the collocation and thermochemistry).
    for (long n = 1; n < total - 400; n += total / 150 + 1) try_failing(n);
    for (long n = total - 400 > 0 ? total - 400 : 1; n <= total; ++n) try_failing(n);

    g_counted = 0;
    g_failAt = total + 1;
    std::unique_ptr<ZELEOBlock> fine(create("R1"));
    g_failAt = 0;
    ASSERT_NE(fine, nullptr);
  }
}

}  // namespace

namespace {

// Creating the default block in a flowsheet, declaring it, walking its
// pattern, residuals and Jacobian, and destroying it all again and again
// leaves the heap as it found it, every time: nothing grows over cycles.
TEST_F(ReactorConstructionFailure, CyclesOfCreatingAndDestroyingLeaveNothingBehind) {
  auto cycle = [] {
    ZELFactoryLib registry;
    registry.AddFactory(new TestFactory);
    kolv::Flowsheet sheet(registry);
    return sheet.add_block("KZEORXR", "R1") && sheet.layout() && sheet.declare() && sheet.pattern() &&
           sheet.residuals() && sheet.jacobian();
  };
  ASSERT_TRUE(cycle());
  const long before = g_live;
  for (int n = 0; n < 8; ++n) {
    ASSERT_TRUE(cycle());
    ASSERT_EQ(g_live, before) << "cycle " << n;
  }
}

}  // namespace
