// Tween update cost at scale: N concurrent easeOutBounce move tweens on root
// objects, one Update per iteration at 60 frames per second. The tweens loop so
// that N stays the same however long the benchmark runs; their durations differ
// so that at any frame they sit at every point of the curve.
//
// At 100,000 the objects alone fill about 100 MB, so with 4 KB pages the walk
// pays a page-table lookup every few objects; run with
// GLIBC_TUNABLES=glibc.malloc.hugetlb=1 to see the cost without that.
#include <benchmark/benchmark.h>

#include <string>

#include "host/core/world.h"
#include "host/tween/service.h"

namespace {

void BM_TweenUpdate_MoveOutBounce(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  host::World world;
  host::TweenService tweens(world);
  for (int i = 0; i < n; ++i) {
    host::ObjectId id = world.Create(std::to_string(i));
    const float t = 0.5f + static_cast<float>(i % 97) * (2.0f / 96.0f);
    tweens.Start(host::TweenKind::Move, id,
                 {.x = static_cast<float>(i % 13), .y = static_cast<float>(i % 7) - 3.0f},
                 {.t = t, .ease = host::Ease::OutBounce, .loop = host::Loop::Loop}, {});
  }
  for (int i = 0; i < 60; ++i) tweens.Update(1.0f / 60.0f);  // grow every buffer first

  for (auto _ : state) {
    tweens.Update(1.0f / 60.0f);
    benchmark::ClobberMemory();
  }
  if (tweens.Count() != static_cast<size_t>(n)) state.SkipWithError("tweens ended");
  // Time per tween-update (printed with its unit, e.g. "9.1ns").
  state.counters["per_tween"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["tweens"] = n;
}
BENCHMARK(BM_TweenUpdate_MoveOutBounce)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
