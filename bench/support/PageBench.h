#pragma once

#include <httplib.h>

#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/page-runner/PageRunner.h"

namespace tavix::bench {

// Serves a folder on 127.0.0.1 at a free port while it lives; each of `mounts` (URL path, folder)
// serves another folder under its path.
class PageServer {
public:
    explicit PageServer(const std::string& folder,
                        const std::vector<std::pair<std::string, std::string>>& mounts = {});
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // Negative when nothing could listen.
    int port() const { return m_port; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
};

// The frame rate a page logged as "<prefix>F ...": negative when the run failed, wrote no such
// line, or the line lacks `required` (a page's own check that it drew all it was asked to).
double pageFramesPerSecond(const pagerun::PageResult& result, const std::string& who,
                           const std::string& prefix, const std::string& required = "");

// The options every page benchmark takes: --frames N, --size WxH, --rounds R, --player PATH (another
// build's tavix-player, to compare builds), --windowed 0|1|2 (1: both sides in a window of a private
// Xvfb, presenting every frame; 2, where a benchmark offers it: the player windowed against headless)
// and its own counts (--NAME N, each with its least value).
struct PageBenchOptions {
    int frames = 120;
    int width = 800;
    int height = 600;
    int rounds = 5;
    int windowed = 0;
    std::string player;                 // "" measures the player built with the benchmark
    std::map<std::string, int> counts;  // NAME -> N, holding the defaults until parsed
};

// False on an unknown option or a missing or malformed value. `counts` lists NAME, least value.
bool parsePageBenchOptions(int argc, char** argv, PageBenchOptions& options,
                           const std::vector<std::pair<std::string, int>>& counts);

// The renderers a page benchmark compares, in this order: tavix-player with direct GL calls,
// tavix-player with the batched GL path and, when it is installed, Chromium with each of its
// software GL options (the faster of the two in a round is its best).
struct RendererRates {
    static constexpr int kDirect = 0, kBatched = 1, kChromium = 2, kChromiumMesa = 3, kCount = 4;
    static constexpr const char* kNames[kCount] = {"tavix-player direct", "tavix-player batched",
                                                   "chromium (SwiftShader)", "chromium (ANGLE on Mesa)"};
    std::vector<double> fps[kCount];
    // Frame times in ms (median and 99th percentile) where the page logs them as "p50=" and "p99=".
    std::vector<double> p50[kCount];
    std::vector<double> p99[kCount];
    int renderers = 0;
    bool failed = false;
    // Per round, the faster of Chromium's two options (frames/s), and its frame times then.
    std::vector<double> chromiumBest() const;
    std::vector<double> chromiumBestP99() const;
};

// How a page is measured: it logs "<prefix>F ..." with its frame rate F, and `required` on that
// line when it drew all it was asked to.
struct PageMeasure {
    std::string playerBinary;
    std::string chromium;  // "" leaves Chromium out
    std::string prefix;
    std::string required;
    int playerFrames = 0;  // bounds a page that never logs its line; the player stops at the line
    int rounds = 1;
    bool devTools = false;  // Chromium driven over its DevTools pipe (animation frames as in a window)
    bool windowed = false;  // both in windows on a private Xvfb (started once for the process)
    // The frames the page measures between the run's two cpuMarks (its first and last measured
    // frame): with them, compareWindowedWithHeadless prints what the player's threads did a frame.
    int measuredFrames = 0;
};

// Shows `run` in every renderer `measure.rounds` times, the renderers taking turns to go first.
RendererRates measureRenderers(const pagerun::PageRun& run, const PageMeasure& measure);
// The frame rates (and frame times, when logged) of each renderer, then the per-round ratios
// batched / direct and each of them / Chromium's best (with `chromiumGoal` as the goal text when it
// is not empty).
void printRates(const RendererRates& rates, const std::string& chromiumGoal = "");

// Shows `run` in tavix-player in a window (on the private Xvfb) and headless, each with direct GL
// calls and batched, `measure.rounds` times, the four taking turns to go first (Chromium and
// `measure.windowed` are not used), and prints their frame rates, frame times and the per-round
// ratios windowed / headless (with `goal` as the goal text when it is not empty); with two cpuMarks
// in `run` and measure.measuredFrames, also the main thread's time a frame on a CPU, queued for one
// and waiting (for the driver, the window or the frame clock: neither running nor queued), and the
// CPU time a frame of the present thread, the GL driver's thread and the rasteriser's threads, which
// a loaded machine changes far less than the frame rates. False when a run failed.
bool compareWindowedWithHeadless(const pagerun::PageRun& run, const PageMeasure& measure,
                                 const std::string& goal = "");

// The private Xvfb (":N") the windowed runs show their windows on, started at the first call; ""
// when it cannot start.
std::string windowDisplay();

// A new scratch folder under the system's temporary folder, named after `name` and this process.
std::string makeScratchFolder(const std::string& name);

}  // namespace tavix::bench
