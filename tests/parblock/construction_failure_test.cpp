// Running out of memory while a parameter block is built: allocations of
// the construction are made to fail in turn (every one that follows the
// model base, a sample of the model base's own), and each failure must
// leave no block and nothing allocated.
//
// The test program's allocations are counted (support/counting_allocator.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "parblock/kzeorxr_par.h"
#include "plugin/test_factory.h"
#include "support/counting_allocator.h"
#include "support/fresh_dir.h"

namespace {

// The model base alone: its construction makes the same allocations as the
// first part of a parameter block's.
class BareModel : public KZModel {
 public:
  using KZModel::KZModel;
  void reserved_hook() override {}
  void row_jacobian(void*, void*, double**, int, int, void*, void*) override {}
  void eval_functions(double*, double*, int, int, int) override {}
};

class ConstructionFailureTest : public FreshDirTest {
 protected:
  // Through the library's factory, as the host asks for a block.
  ZELEOBlock* create(const char* name) {
    block_request request{};
    request.type = "KZEORXRPAR";
    request.kind = kBlockRequestKind;
    return factory.create_block(name, &request);
  }
  TestFactory factory;
};

}  // namespace

TEST_F(ConstructionFailureTest, AFailedAllocationAnywhereLeavesNothingBehind) {
  // A block that exists throughout, and a first construction that settles
  // whatever the library sets up once.
  std::unique_ptr<ZELEOBlock> other(create("P0"));
  delete create("PW");

  g_counted = 0;
  const long before = g_live;
  delete create("P1");
  const long total = g_counted;
  ASSERT_EQ(g_live, before);
  g_counted = 0;
  delete new BareModel("M1");
  const long base = g_counted;
  ASSERT_EQ(g_live, before);
  ASSERT_LT(base, total);

  for (long n = 1; n <= total; n += n < base - 16 ? 16 : 1) {
    const long liveBefore = g_live;
    ZELEOBlock* made = nullptr;
    g_counted = 0;
    g_failAt = n;
    bool threw = false;
    try {
      made = create("P1");
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    g_failAt = 0;
    ASSERT_TRUE(threw) << "allocation " << n << " of " << total;
    ASSERT_EQ(made, nullptr);
    ASSERT_EQ(g_live, liveBefore) << "allocation " << n << " of " << total << " leaves memory behind";
  }

  // One allocation more than the construction makes fails nothing.
  g_counted = 0;
  g_failAt = total + 1;
  std::unique_ptr<ZELEOBlock> fine(create("P1"));
  g_failAt = 0;
  ASSERT_NE(fine, nullptr);

  auto* kept = dynamic_cast<KZEORXRPar*>(other.get());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->activityNames[6548], "DEALK2888_Act");
  EXPECT_EQ(kept->parIndexMap->nvar, 6700);
  EXPECT_EQ(kept->parIndexMap->activityPos[6548], -1);
}
