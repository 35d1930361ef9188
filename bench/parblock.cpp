// The parameter block: constructing one, and one user_ini (6,700 variable
// definitions and five ports with 6,721 entries) in a laid-out flowsheet.
#include <benchmark/benchmark.h>

#include <memory>

#include "kolv/flowsheet.h"
#include "parblock/kzeorxr_par.h"
#include "plugin/test_factory.h"

namespace {

void BM_ConstructParameterBlock(benchmark::State& state) {
  for (auto _ : state) {
    // The block is destroyed at the end of each pass, so the measured time covers its destructor
    // as well as its construction.
    std::unique_ptr<KZEORXRPar> block(new KZEORXRPar("P1"));
    benchmark::DoNotOptimize(block->parIndexMap.get());
  }
  state.SetLabel("model base + site types + 3 name lists + index map");
}
BENCHMARK(BM_ConstructParameterBlock)->Unit(benchmark::kMillisecond);

void BM_DeclareParameterBlock(benchmark::State& state) {
  ZELFactoryLib registry;
  registry.AddFactory(new TestFactory);
  kolv::Flowsheet sheet(registry);
  ZELEOBlockImpl* block = sheet.add_block("KZEORXRPAR", "P1");
  if (!block || !sheet.layout(1001)) {
    // SkipWithError does not leave the function; the return keeps a null block from being
    // dereferenced below.
    state.SkipWithError("no parameter block");
    return;
  }
  // Setup stays outside the timing, and every pass calls user_ini again on the same block.
  for (auto _ : state) {
    long long status = 0;
    kolv::HostAccess::user_ini(*block, status);
    benchmark::DoNotOptimize(status);
  }
  // kIsRate divides the total by the elapsed time: 1,000 passes in 2 s give 6,700,000 / 2 =
  // 3,350,000 per second.
  state.counters["variables_per_second"] =
      benchmark::Counter(6700.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeclareParameterBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
