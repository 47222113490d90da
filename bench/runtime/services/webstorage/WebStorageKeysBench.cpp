// Fills localStorage with N keys (10,000 unless told) and walks them by key(i) up to length, then
// reads each by getItem, in tavix-player and in headless Chromium on one page, in rounds that
// alternate which goes first. Prints each side's times and the per-round ratios player / Chromium.
//
//   bench_webstorage_keys [--keys N] [--rounds R] [--player PATH]
//
// --player names another build's tavix-player (an unchanged one, for a before and after).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/PageBench.h"
#include "bench/support/PagePhases.h"
#include "tools/page-runner/PageRunner.h"

int main(int argc, char** argv) {
    tavix::bench::PageBenchOptions options;
    options.counts = {{"keys", 10000}};
    if (!tavix::bench::parsePageBenchOptions(argc, argv, options, {{"keys", 1}})) {
        std::fprintf(stderr, "usage: %s [--keys N] [--rounds R] [--player PATH]\n", argv[0]);
        return 2;
    }
    tavix::bench::PageServer server(TAVIX_WEBSTORAGE_PAGES_DIR);
    if (server.port() <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::string scratch = tavix::bench::makeScratchFolder("tavix-webstorage-bench");
    const int keys = options.counts["keys"];

    tavix::pagerun::PageRun run;
    run.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/index.html?keys=" + std::to_string(keys);
    run.directory = scratch;
    run.marker = "ls: ";
    // Each setItem of the player reaches the disk before it returns: 10,000 take minutes on a
    // loaded machine.
    run.timeout = std::chrono::seconds(120 + keys / 20);
    run.environment = {{"TAVIX_DATA_HOME", scratch + "/player-data"}};

    std::printf("localStorage of %d keys: filled by setItem, walked by key(i) up to length, read by getItem; "
                "%d rounds\n",
                keys, options.rounds);
    std::fflush(stdout);
    const bool measured = tavix::bench::comparePagePhases(
        run, options.player.empty() ? TAVIX_PLAYER_BINARY : options.player, options.rounds,
        {"ls: ", {"fill", "walk", "read"}, " keys=" + std::to_string(keys), ""});
    std::filesystem::remove_all(scratch);
    return measured ? 0 : 1;
}
