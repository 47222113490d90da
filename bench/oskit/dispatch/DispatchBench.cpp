// Throughput of the main run loop: post N blocks, then runUntilIdle() runs them.
#include <benchmark/benchmark.h>

#include "oskit/dispatch/RunLoop.h"

namespace {

void BM_PostThenRunUntilIdle(benchmark::State& state) {
    oskit::VirtualClock clock;
    oskit::RunLoop loop(clock);
    const int batch = static_cast<int>(state.range(0));
    long counter = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            loop.post([&counter] { ++counter; });
        }
        benchmark::DoNotOptimize(loop.runUntilIdle());
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PostThenRunUntilIdle)->Arg(1)->Arg(64)->Arg(1024);

// The same through postDelayed(0): the timer path (lookup under the lock per block).
void BM_PostDelayedZeroThenRunUntilIdle(benchmark::State& state) {
    oskit::VirtualClock clock;
    oskit::RunLoop loop(clock);
    const int batch = static_cast<int>(state.range(0));
    long counter = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            loop.postDelayed(0.0, [&counter] { ++counter; });
        }
        benchmark::DoNotOptimize(loop.runUntilIdle());
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PostDelayedZeroThenRunUntilIdle)->Arg(1)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
