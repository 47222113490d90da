// Writes a bulk of records into IndexedDB in one transaction and reads them back (one getAll, then
// one get each) in tavix-player and in headless Chromium, in rounds that alternate which goes
// first, and prints each side's wall times and the per-round ratios player / Chromium.
//
//   bench_indexeddb [--records N] [--rounds R] [--player PATH]
//
// Both store on the disk (the player in a data folder of the benchmark's own): the times include
// the writes reaching it.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/PageBench.h"
#include "bench/support/PagePhases.h"
#include "tools/page-runner/PageRunner.h"

int main(int argc, char** argv) {
    tavix::bench::PageBenchOptions options;
    options.counts = {{"records", 10000}};
    if (!tavix::bench::parsePageBenchOptions(argc, argv, options, {{"records", 1}})) {
        std::fprintf(stderr, "usage: %s [--records N] [--rounds R] [--player PATH]\n", argv[0]);
        return 2;
    }
    tavix::bench::PageServer server(TAVIX_INDEXEDDB_PAGES_DIR);
    if (server.port() <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::string scratch = tavix::bench::makeScratchFolder("tavix-indexeddb-bench");
    const int records = options.counts["records"];

    tavix::pagerun::PageRun run;
    run.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/index.html?records=" + std::to_string(records);
    run.directory = scratch;
    run.marker = "idb: ";
    run.timeout = std::chrono::seconds(120 + records / 50);
    run.environment = {{"TAVIX_DATA_HOME", scratch + "/player-data"}};

    std::printf("%d records put in one transaction, then read by one getAll and by one get each; %d rounds\n",
                records, options.rounds);
    std::fflush(stdout);
    const bool measured = tavix::bench::comparePagePhases(
        run, options.player.empty() ? TAVIX_PLAYER_BINARY : options.player, options.rounds,
        {"idb: ", {"put", "getAll", "get"}, "", "<= 1"});
    std::filesystem::remove_all(scratch);
    return measured ? 0 : 1;
}
