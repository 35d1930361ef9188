// The equation-group walks of the default reactor block (lumping mode): the
// hooks user_pat, user_res and user_jac over the whole block (at one state
// call after call, and at a state that moves between calls), and each
// point group's residual and Jacobian at one interior point.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "kolv/flowsheet.h"
#include "plugin/test_factory.h"
#include "reactor/kzeorxr.h"

namespace {

// One declared default block in an empty folder, at a plausible state:
// the declared values, with temperatures, pressures and fractions set.
struct DefaultBlock {
  ZELFactoryLib registry;
  std::unique_ptr<kolv::Flowsheet> sheet;
  KZEORXR* block = nullptr;

  DefaultBlock() {
    char dir[] = "/tmp/kzwalks-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    registry.AddFactory(new TestFactory);
    sheet = std::make_unique<kolv::Flowsheet>(registry);
    block = dynamic_cast<KZEORXR*>(sheet->add_block("KZEORXR", "R1"));
    if (!block || !sheet->layout() || !sheet->declare() || !sheet->pattern()) std::abort();
    std::vector<double>& x = sheet->storage().values;
    const IndexMap& m = block->indexMap;
    for (int pt = 0; pt < m.points(); ++pt) {
      x[m.var_Temp[pt]] = 644;
      x[m.var_Pres[pt]] = 1e7;
      for (int i = 0; i < block->speciesCount; ++i)
        if (m.var_MF.row(pt)[i] > 0) x[m.var_MF.row(pt)[i]] = 1e-3;
    }
  }
  static DefaultBlock& get() {
    static DefaultBlock b;
    return b;
  }
  const double* x() { return sheet->storage().values.data(); }
  double* f() { return sheet->storage().residuals.data(); }
  double* bj() { return sheet->storage().jacobian.data(); }
};

void BM_UserPat(benchmark::State& state) {
  DefaultBlock& d = DefaultBlock::get();
  kolv::BlockSlot& slot = d.sheet->slot(0);
  for (auto _ : state) {
    long long status = 0;
    kolv::HostAccess::user_pat(*slot.impl, &slot.jacView, status);
  }
  state.counters["nonzeros"] = d.block->indexMap.nnz;
}
BENCHMARK(BM_UserPat)->Unit(benchmark::kMillisecond);

// Range 0: 0 the same state at every call (what the block keeps from the
// call before is taken again), 1 every value moved by a part in 1e12 from
// one call to the next (as from one Newton iteration to the next: nothing
// kept from the call before is taken).
void move_values(DefaultBlock& d, long long call) {
  const double factor = call % 2 == 0 ? 1.0 + 1e-12 : 1.0 / (1.0 + 1e-12);
  for (double& v : d.sheet->storage().values) v *= factor;
}

void BM_UserRes(benchmark::State& state) {
  DefaultBlock& d = DefaultBlock::get();
  const std::vector<double> kept = d.sheet->storage().values;
  long long call = 0;
  for (auto _ : state) {
    if (state.range(0) != 0) move_values(d, call++);
    long long status = 0;
    kolv::HostAccess::user_res(*d.sheet->slot(0).impl, status);
  }
  d.sheet->storage().values = kept;
  state.counters["equations"] = d.block->indexMap.neqn;
  state.SetLabel(state.range(0) == 0 ? "same state" : "moved state");
}
BENCHMARK(BM_UserRes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UserJac(benchmark::State& state) {
  DefaultBlock& d = DefaultBlock::get();
  const std::vector<double> kept = d.sheet->storage().values;
  long long call = 0;
  for (auto _ : state) {
    if (state.range(0) != 0) move_values(d, call++);
    long long status = 0;
    kolv::HostAccess::user_jac(*d.sheet->slot(0).impl, status);
  }
  d.sheet->storage().values = kept;
  state.counters["nonzeros"] = d.block->indexMap.nnz;
  state.SetLabel(state.range(0) == 0 ? "same state" : "moved state");
}
BENCHMARK(BM_UserJac)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each point group at point 4 (zone 1, point 1): its residual (range 0) or
// its Jacobian values (range 1).
template <class Residual, class Jacobian>
void point_group(benchmark::State& state, Residual residual, Jacobian jacobian) {
  DefaultBlock& d = DefaultBlock::get();
  const KZEORXR& b = *d.block;
  const int pt = 4;
  long long entries = 0;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      (b.*residual)(d.f(), d.x(), pt, b.indexMap);
    } else {
      entries = (b.*jacobian)(d.bj(), d.x(), d.block->nzstart(), pt, b.indexMap) - d.block->nzstart();
    }
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.SetLabel(state.range(0) == 0 ? "residual" : "jacobian");
}

#define KZ_GROUP_BENCH(group)                                                                                          \
  void BM_Group_##group(benchmark::State& state) { point_group(state, &KZEORXR::res_##group, &KZEORXR::jac_##group); } \
  BENCHMARK(BM_Group_##group)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

KZ_GROUP_BENCH(kfwd)
KZ_GROUP_BENCH(keq)
KZ_GROUP_BENCH(partial_pressure)
KZ_GROUP_BENCH(amw)
KZ_GROUP_BENCH(flow)
KZ_GROUP_BENCH(viscosity)
KZ_GROUP_BENCH(adsorption)
KZ_GROUP_BENCH(rate)
KZ_GROUP_BENCH(ngen)
KZ_GROUP_BENCH(mole_balance)
KZ_GROUP_BENCH(energy_balance)
KZ_GROUP_BENCH(pressure_drop)

}  // namespace
