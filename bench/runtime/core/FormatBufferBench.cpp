#include "runtime/core/FormatBuffer.h"

#include <benchmark/benchmark.h>

namespace {

// A typical log line: stays in the inline bytes.
void FormatBufferShortAppendf(benchmark::State& state) {
    for (auto _ : state) {
        tavix::FormatBuffer buffer;
        buffer.appendf("[%s] %d objects, %.2f ms", "frame", 128, 16.67);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(FormatBufferShortAppendf);

// Many appends that grow onto the heap.
void FormatBufferGrowingAppendf(benchmark::State& state) {
    for (auto _ : state) {
        tavix::FormatBuffer buffer;
        for (int i = 0; i < 1000; ++i) {
            buffer.appendf("%d,", i);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(FormatBufferGrowingAppendf);

}  // namespace
