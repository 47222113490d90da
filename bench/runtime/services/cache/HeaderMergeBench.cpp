// A side file's fields merged with a response's: a usual head, and heads of many distinct fields
// (each name again in other case), whose cost should grow with the field count, not its square.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/services/cache/HttpResponseHeader.h"

namespace {

void BM_MergeHeads(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    tavix::HttpResponseHeader stored;
    tavix::HttpResponseHeader response;
    for (int i = 0; i < count; ++i) {
        stored.add("field-" + std::to_string(i), "old");
        response.add("FIELD-" + std::to_string(i), "new");
    }
    for (auto _ : state) {
        tavix::HttpResponseHeader merged = stored;
        merged.merge(response);
        benchmark::DoNotOptimize(merged.fields().data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MergeHeads)->Arg(12)->Arg(1000)->Arg(33000);

}  // namespace

BENCHMARK_MAIN();
