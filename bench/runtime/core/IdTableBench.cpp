/*
 * Times IdTable add and remove on a table filled to its initial capacity, with 200 ids freed, and
 * times lookups over 1,000 entries. The code treats ids as starting at 1.
 */
#include "runtime/core/IdTable.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct alignas(8) Object {
    int value = 0;
};

// Steady churn on a full table: every add reuses a freed id.
void IdTableAddRemove(benchmark::State& state) {
    std::vector<Object> objects(tavix::IdTable::kInitialCapacity);
    tavix::IdTable table;
    for (Object& object : objects) {
        table.add(&object);
    }
    for (int id = 1; id <= 200; ++id) {
        table.remove(id);
    }
    Object extra;
    for (auto _ : state) {
        int id = table.add(&extra);
        table.remove(id);
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(IdTableAddRemove);

void IdTableLookup(benchmark::State& state) {
    std::vector<Object> objects(1000);
    tavix::IdTable table;
    for (Object& object : objects) {
        table.add(&object);
    }
    int id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.get(id));
        // The id cycles through 1 to 1000, so every lookup hits a filled id.
        id = id == 1000 ? 1 : id + 1;
    }
}
BENCHMARK(IdTableLookup);

}  // namespace
