// The built model library as the host loads it, its exports limited to the
// four entry points: the reactor block it makes still shows the host's
// verdict interface (whose type information the host's library holds), so
// that `kolv solve` finds it on the block and hands it the outcome's
// record; the parameter block, which judges nothing, does not.
#include <gtest/gtest.h>

#include <memory>

#include "kolv/plugin.h"
#include "kolv/solve_judge.h"
#include "support/fresh_dir.h"

class LoadedLibrary : public FreshDirTest {};

TEST_F(LoadedLibrary, TheReactorBlockShowsTheVerdictInterfaceAcrossTheLibraryBoundary) {
  kolv::Plugin plugin(KZ_PLUGIN_PATH);
  ASSERT_TRUE(plugin.ok()) << plugin.error();
  ZELFactoryLib registry;
  ASSERT_EQ(plugin.init(nullptr, &registry), 0);
  {
    const std::unique_ptr<ZELEOBlock> reactor(registry.CreateBlock("KZEORXR", "R"));
    const std::unique_ptr<ZELEOBlock> parameters(registry.CreateBlock("KZEORXRPAR", "P"));
    ASSERT_TRUE(reactor && parameters);
    auto* judge = dynamic_cast<kolv::SolveJudge*>(reactor.get());
    ASSERT_NE(judge, nullptr);
    // A block not laid out judges nothing, and answers 0.
    long long status = 1;
    judge->judge_solve(kolv::SolveOutcome{}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dynamic_cast<kolv::SolveJudge*>(parameters.get()), nullptr);
  }
  plugin.unload(nullptr, &registry);
}
