// Building a reactor block of the default catalogue, in both representation
// modes: the whole construction, the network set-up alone (its last step),
// and declaring the block to the host stand-in (user_dim and user_ini).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "kolv/flowsheet.h"
#include "plugin/test_factory.h"
#include "reactor/kzeorxr.h"

namespace {

// Runs the benchmark in a folder of its own holding the mode's
// "KZRXRCfg.dat" (none for the lumping mode's built-in settings).
class ModeFolder {
 public:
  explicit ModeFolder(bool fragments) {
    char dir[] = "/tmp/kzbench-XXXXXX";
    folder_ = mkdtemp(dir) ? dir : "";
    old_ = getcwd(nullptr, 0);
    if (!folder_.empty() && chdir(folder_.c_str()) == 0 && fragments) {
      if (std::FILE* f = std::fopen("KZRXRCfg.dat", "w")) {
        std::fputs("ARMMode 1\n", f);
        std::fclose(f);
      }
    }
  }
  ~ModeFolder() {
    if (old_) {
      if (chdir(old_) != 0) std::perror("chdir");
      std::free(old_);
    }
    std::remove((folder_ + "/KZRXRCfg.dat").c_str());
    rmdir(folder_.c_str());
  }

 private:
  std::string folder_;
  char* old_ = nullptr;
};

const char* mode_label(bool fragments) { return fragments ? "fragments" : "lumping"; }

void BM_ConstructReactor(benchmark::State& state) {
  const bool fragments = state.range(0) != 0;
  ModeFolder folder(fragments);
  int nvar = 0;
  for (auto _ : state) {
    std::unique_ptr<KZEORXR> block(new KZEORXR("R1", 19, 4, 1, 40, 800, 18));
    nvar = block->indexMap.nvar;
    benchmark::DoNotOptimize(nvar);
  }
  state.counters["nvar"] = nvar;
  state.SetLabel(mode_label(fragments));
}
BENCHMARK(BM_ConstructReactor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The network set-up again on a built block, from the presets the
// constructor leaves for it.
void BM_SetupNetwork(benchmark::State& state) {
  const bool fragments = state.range(0) != 0;
  ModeFolder folder(fragments);
  std::unique_ptr<KZEORXR> block(new KZEORXR("R1", 19, 4, 1, 40, 800, 18));
  for (auto _ : state) {
    std::fill(block->speciesActive.begin(), block->speciesActive.end(), 1);
    std::fill(block->speciesExcluded.begin(), block->speciesExcluded.end(), 0);
    block->setup_network();
    benchmark::DoNotOptimize(block->indexMap.nnz);
  }
  state.SetLabel(mode_label(fragments));
}
BENCHMARK(BM_SetupNetwork)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// user_ini through the host stand-in, which records every variable,
// equation and port (the lists are laid out once, outside the timing).
void BM_DeclareReactor(benchmark::State& state) {
  const bool fragments = state.range(0) != 0;
  ModeFolder folder(fragments);
  ZELFactoryLib registry;
  registry.AddFactory(new TestFactory);
  kolv::Flowsheet sheet(registry);
  sheet.add_block("KZEORXR", "R1");
  bool ok = true;
  for (auto _ : state) {
    state.PauseTiming();
    ok = sheet.layout() && ok;
    state.ResumeTiming();
    ok = sheet.declare() && ok;
  }
  if (!ok) state.SkipWithError("the host stand-in found a fault");
  state.counters["variables"] = sheet.slot(0).nvar;
  state.counters["equations"] = sheet.slot(0).neqn;
  state.SetLabel(mode_label(fragments));
}
BENCHMARK(BM_DeclareReactor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
