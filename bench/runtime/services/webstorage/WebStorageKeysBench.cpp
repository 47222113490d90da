// Fills localStorage with N keys (10,000 unless told) by setItem and walks them by key(i) up to
// length, then reads each by getItem, then fills sessionStorage with N keys, in tavix-player and in
// headless Chromium on one page, in rounds that alternate which goes first. Prints each side's
// times and the per-round ratios player / Chromium.
//
//   bench_webstorage_keys [--keys N] [--slice S] [--rounds R] [--player PATH]
//
// --slice: the calls each task makes (250; --slice 10000 fills in one task, as a game saving at
// once does). --player names another build's tavix-player (an unchanged one, for a before and
// after).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/PageBench.h"
#include "bench/support/PagePhases.h"
#include "tools/page-runner/PageRunner.h"

int main(int argc, char** argv) {
    tavix::bench::PageBenchOptions options;
    options.counts = {{"keys", 10000}, {"slice", 250}};
    if (!tavix::bench::parsePageBenchOptions(argc, argv, options, {{"keys", 1}, {"slice", 1}})) {
        std::fprintf(stderr, "usage: %s [--keys N] [--slice S] [--rounds R] [--player PATH]\n", argv[0]);
        return 2;
    }
    tavix::bench::PageServer server(TAVIX_WEBSTORAGE_PAGES_DIR);
    if (server.port() <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::string scratch = tavix::bench::makeScratchFolder("tavix-webstorage-bench");
    const int keys = options.counts["keys"];
    const int slice = options.counts["slice"];

    tavix::pagerun::PageRun run;
    run.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/index.html?keys=" + std::to_string(keys) +
              "&slice=" + std::to_string(slice);
    run.directory = scratch;
    run.marker = "ls: ";
    // An unchanged build's player (--player) may write each setItem to the disk before it
    // returns: 10,000 took minutes on a loaded machine.
    run.timeout = std::chrono::seconds(120 + keys / 20);
    run.environment = {{"TAVIX_DATA_HOME", scratch + "/player-data"}};

    std::printf("localStorage of %d keys: filled by setItem, walked by key(i) up to length, read by getItem; "
                "sessionStorage filled by setItem; %d calls a task; %d rounds\n",
                keys, slice, options.rounds);
    std::fflush(stdout);
    const bool measured = tavix::bench::comparePagePhases(
        run, options.player.empty() ? TAVIX_PLAYER_BINARY : options.player, options.rounds,
        {"ls: ", {"fill", "walk", "read", "sfill"}, " keys=" + std::to_string(keys), ""});
    std::filesystem::remove_all(scratch);
    return measured ? 0 : 1;
}
