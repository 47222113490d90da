/*
 * Helpers for benchmarks that run a page in tavix-player and in Chromium through the page runner
 * and read results from the page's console lines. PageServer serves a folder over loopback HTTP on
 * its own thread. parsePageBenchOptions fills PageBenchOptions from flag and value pairs.
 * measureRenderers and compareWindowedWithHeadless run each side once per round, in the order
 * roundOrder gives, and collect frames per second, p50 and p99 from the line holding the prefix.
 * printRates and compareWindowedWithHeadless then print spreads and per-round ratios. All windowed
 * runs share one private X display, started on first use.
 */
#include "bench/support/PageBench.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <X11/Xlib.h>

#include "bench/support/Rounds.h"
#include "oskit/app/PrivateXDisplay.h"
#include "tools/page-runner/ThreadTimes.h"

namespace tavix::bench {

// Extra mounts are set before the root folder. The constructor polls every millisecond until the
// server thread is running, unless the bind failed; then m_port is not positive and callers check
// port().
PageServer::PageServer(const std::string& folder,
                       const std::vector<std::pair<std::string, std::string>>& mounts) {
    for (const auto& [path, mounted] : mounts) {
        m_server.set_mount_point(path, mounted);
    }
    m_server.set_mount_point("/", folder);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (m_port > 0 && !m_server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// stop makes listen_after_bind return, which is what the join waits for.
PageServer::~PageServer() {
    m_server.stop();
    m_thread.join();
}

// Uses the first console line containing prefix; a line that lacks a required text is printed as
// an error. The rate is parsed right after the prefix, so "fps: 59.8 p50=16" with prefix "fps: "
// gives 59.8. Returns -1 for a runner failure, no result line or a missing required text.
double pageFramesPerSecond(const pagerun::PageResult& result, const std::string& who,
                           const std::string& prefix, const std::string& required) {
    if (!result.failure.empty()) {
        std::fprintf(stderr, "%s\n", result.failure.c_str());
        return -1;
    }
    for (const std::string& line : result.console) {
        const size_t at = line.find(prefix);
        if (at == std::string::npos) {
            continue;
        }
        if (!required.empty() && line.find(required) == std::string::npos) {
            std::fprintf(stderr, "%s: %s\n", who.c_str(), line.c_str());
            return -1;
        }
        return std::atof(line.c_str() + at + prefix.size());
    }
    std::fprintf(stderr, "%s: the page wrote no result\n", who.c_str());
    return -1;
}

bool parsePageBenchOptions(int argc, char** argv, PageBenchOptions& options,
                           const std::vector<std::pair<std::string, int>>& counts) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Every flag takes a value, so a flag in last position fails the parse.
        if (i + 1 >= argc) {
            return false;
        }
        const char* value = argv[++i];
        // Values below the floor are raised to it; atoi gives 0 for non-numbers, so "--rounds x"
        // becomes 1.
        auto number = [value](int& out, int least) { out = std::max(least, std::atoi(value)); };
        if (argument == "--windowed") {
            // Clamped to 0..2, so "--windowed 5" stores 2.
            options.windowed = std::clamp(std::atoi(value), 0, 2);
        } else if (argument == "--frames") {
            number(options.frames, 1);
        } else if (argument == "--rounds") {
            number(options.rounds, 1);
        } else if (argument == "--player") {
            options.player = value;
        } else if (argument == "--size") {
            // Needs WxH with both parts positive, for example 1280x720.
            if (std::sscanf(value, "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 ||
                options.height <= 0) {
                return false;
            }
        } else {
            // Any other flag must name an entry of counts; with {records, 1}, "--records 0" stores
            // 1 under records.
            const auto count = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) {
                return argument == "--" + entry.first;
            });
            if (count == counts.end()) {
                return false;
            }
            number(options.counts[count->first], count->second);
        }
    }
    return true;
}

namespace {

// The number after " KEY=" on the page's result line (the line with `prefix`), or negative.
double resultValue(const pagerun::PageResult& result, const std::string& prefix, const std::string& key) {
    for (const std::string& line : result.console) {
        if (line.find(prefix) == std::string::npos) {
            continue;
        }
        const size_t at = line.find(" " + key + "=");
        // key.size() + 2 skips the space and the '='; for " p99=18.4" the parse starts at 18.4.
        // Only the first line holding prefix is searched.
        return at == std::string::npos ? -1 : std::atof(line.c_str() + at + key.size() + 2);
    }
    return -1;
}

// Whether Chromium on Mesa was the faster of its two options in `round`.
bool mesaIsFaster(const RendererRates& rates, size_t round) {
    // A round with no Mesa reading counts as plain Chromium being the faster.
    const auto& mesa = rates.fps[RendererRates::kChromiumMesa];
    return round < mesa.size() && mesa[round] > rates.fps[RendererRates::kChromium][round];
}

// What the player's threads did in a measured frame, ms: see compareWindowedWithHeadless.
enum FrameTime { kMainCpu, kMainQueued, kMainWaiting, kPresentCpu, kGlThreadCpu, kRasterCpu, kFrameTimes };
constexpr const char* kFrameTimeNames[kFrameTimes] = {
    "main CPU", "main queued", "main waiting", "present thread CPU", "GL thread CPU", "rasteriser CPU"};

// False when the run has no CPU readings at both marks.
bool frameTimes(const pagerun::PageResult& result, int frames, double framesPerSecond,
                double (&out)[kFrameTimes]) {
    // Exactly two CPU snapshots are needed, one at each end of the measured frames.
    const auto& marks = result.child.cpuAtMarks;
    if (marks.size() != 2 || marks[0].empty() || marks[1].empty() || frames <= 0 || framesPerSecond <= 0) {
        return false;
    }
    std::fill(std::begin(out), std::end(out), 0.0);
    for (const pagerun::ThreadTime& thread : pagerun::threadTimesBetween(marks[0], marks[1])) {
        // Seconds over the span become ms per frame: 0.5 s over 100 frames is 5 ms. Other threads
        // of one kind are summed, while the main thread's value is assigned.
        const double cpu = thread.seconds * 1000 / frames;
        if (thread.main) {
            out[kMainCpu] = cpu;
            out[kMainQueued] = thread.queuedSeconds * 1000 / frames;
        } else if (thread.name == "tavix-present") {
            out[kPresentCpu] += cpu;
        } else if (thread.name.find(":gl") != std::string::npos) {  // Mesa's: "<program>:gl0"
            out[kGlThreadCpu] += cpu;
        } else if (thread.name.rfind("llvmpipe-", 0) == 0) {
            out[kRasterCpu] += cpu;
        }
    }
    // What is left of the frame period after the main thread ran or queued, floored at 0: at 50
    // fps the period is 20 ms, so 8 ms CPU and 2 ms queued leave 10 ms.
    out[kMainWaiting] = std::max(0.0, 1000 / framesPerSecond - out[kMainCpu] - out[kMainQueued]);
    return true;
}

}  // namespace

// Kept up by a connection of ours: the server ends when its last client goes, and every renderer's
// window is a client that goes.
std::string windowDisplay() {
    // Initialised once; an empty name from a failed start or connection is kept too, so every
    // later call fails the same way.
    static const std::string display = [] {
        const std::string name = oskit::PrivateXDisplay::start();
        if (name.empty() || !XOpenDisplay(name.c_str())) {
            std::fprintf(stderr, "no X display for the windowed runs\n");
            return std::string();
        }
        return name;
    }();
    return display;
}

std::vector<double> RendererRates::chromiumBest() const {
    std::vector<double> best;
    for (size_t round = 0; round < fps[kChromium].size(); ++round) {
        // Per round, the higher frame rate of the two Chromium options.
        best.push_back(mesaIsFaster(*this, round) ? fps[kChromiumMesa][round] : fps[kChromium][round]);
    }
    return best;
}

std::vector<double> RendererRates::chromiumBestP99() const {
    std::vector<double> best;
    for (size_t round = 0; round < p99[kChromium].size(); ++round) {
        // Takes the p99 of whichever option had the higher frame rate that round, not the lower
        // p99.
        best.push_back(mesaIsFaster(*this, round) ? p99[kChromiumMesa][round] : p99[kChromium][round]);
    }
    return best;
}

RendererRates measureRenderers(const pagerun::PageRun& pageRun, const PageMeasure& measure) {
    RendererRates rates;
    pagerun::PageRun run = pageRun;
    // A windowed measure without a display is marked failed before anything runs.
    if (measure.windowed && (run.display = windowDisplay()).empty()) {
        rates.failed = true;
        return rates;
    }
    // With no Chromium binary only the first two renderers run.
    rates.renderers = measure.chromium.empty() ? 2 : RendererRates::kCount;
    for (int round = 0; round < measure.rounds; ++round) {
        for (int renderer : roundOrder(rates.renderers, round)) {
            pagerun::PageResult result;
            if (renderer >= RendererRates::kChromium) {
                // kChromium runs on SwiftShader and the other Chromium option on ANGLE over the
                // system GL; for the player, the last argument selects batched drawing.
                run.chromiumGl = renderer == RendererRates::kChromium ? pagerun::ChromiumGl::SwiftShader
                                                                      : pagerun::ChromiumGl::AngleOnSystemGl;
                result = measure.devTools ? pagerun::runInChromiumDevTools(measure.chromium, run, true)
                                          : pagerun::runInChromium(measure.chromium, run, true);
            } else {
                result = pagerun::runInPlayer(measure.playerBinary, run, measure.playerFrames,
                                              renderer == RendererRates::kBatched);
            }
            const double rate = pageFramesPerSecond(result, RendererRates::kNames[renderer], measure.prefix,
                                                    measure.required);
            // A failed run still pushes its -1, so fps stays one entry per round; p50 and p99 are
            // pushed only when both parsed, so they can be shorter.
            rates.failed = rates.failed || rate < 0;
            rates.fps[renderer].push_back(rate);
            const double p50 = resultValue(result, measure.prefix, "p50");
            const double p99 = resultValue(result, measure.prefix, "p99");
            if (p50 >= 0 && p99 >= 0) {
                rates.p50[renderer].push_back(p50);
                rates.p99[renderer].push_back(p99);
            }
        }
    }
    return rates;
}

bool compareWindowedWithHeadless(const pagerun::PageRun& pageRun, const PageMeasure& measure,
                                 const std::string& goal) {
    // Sides 0 and 1 draw directly, 2 and 3 batched; the even ones in a window.
    constexpr int kSides = 4;
    const char* const names[kSides] = {"direct windowed", "direct headless", "batched windowed",
                                       "batched headless"};
    pagerun::PageRun windowed = pageRun;
    pagerun::PageRun headless = pageRun;
    // Headless drops any display the caller set; windowed replaces it with the private one.
    headless.display.clear();
    if ((windowed.display = windowDisplay()).empty()) {
        return false;
    }
    std::vector<double> fps[kSides], p50[kSides], p99[kSides];
    std::vector<double> threads[kSides][kFrameTimes];
    bool failed = false;
    for (int round = 0; round < measure.rounds; ++round) {
        for (int side : roundOrder(kSides, round)) {
            const pagerun::PageResult result = pagerun::runInPlayer(
                measure.playerBinary, side % 2 == 0 ? windowed : headless, measure.playerFrames, side >= 2);
            const double rate = pageFramesPerSecond(result, names[side], measure.prefix, measure.required);
            failed = failed || rate < 0;
            fps[side].push_back(rate);
            // Pushed whether or not they parsed, so a missing value shows as -1 in its round.
            p50[side].push_back(resultValue(result, measure.prefix, "p50"));
            p99[side].push_back(resultValue(result, measure.prefix, "p99"));
            double times[kFrameTimes];
            // Only runs with both CPU marks add thread times, so these lists may hold fewer rounds
            // than fps.
            if (frameTimes(result, measure.measuredFrames, rate, times)) {
                for (int time = 0; time < kFrameTimes; ++time) {
                    threads[side][time].push_back(times[time]);
                }
            }
        }
    }
    std::printf("frames/s\n");
    for (int side = 0; side < kSides; ++side) {
        printSpread(std::string("tavix-player ") + names[side], fps[side], 1);
    }
    std::printf("ratios, per round\n");
    printSpread("direct windowed / headless", ratios(fps[0], fps[1]), 2, goal);
    printSpread("batched windowed / headless", ratios(fps[2], fps[3]), 2, goal);
    std::printf("frame times, ms, between the page's animation frames\n");
    for (int side = 0; side < kSides; ++side) {
        printSpread(std::string(names[side]) + " p50", p50[side], 2);
        printSpread(std::string(names[side]) + " p99", p99[side], 2);
    }
    // Thread lines print only when the first side produced readings.
    if (!threads[0][kMainCpu].empty()) {
        std::printf("the player's threads, ms a measured frame (main: the main thread; waiting: neither on a CPU nor "
                    "queued for one)\n");
        for (int side = 0; side < kSides; ++side) {
            for (int time = 0; time < kFrameTimes; ++time) {
                if (time == kPresentCpu && side % 2 == 1) {
                    continue;  // headless: no present thread
                }
                printSpread(std::string(names[side]) + ": " + kFrameTimeNames[time], threads[side][time], 3);
            }
        }
    }
    std::fflush(stdout);
    return !failed;
}

void printRates(const RendererRates& rates, const std::string& chromiumGoal) {
    std::printf("frames/s\n");
    for (int renderer = 0; renderer < rates.renderers; ++renderer) {
        printSpread(RendererRates::kNames[renderer], rates.fps[renderer], 1);
    }
    std::printf("ratios, per round\n");
    const auto& fps = rates.fps;
    // Ratios pair rounds, so round 3's batched rate is divided by round 3's direct rate.
    printSpread("batched / direct", ratios(fps[RendererRates::kBatched], fps[RendererRates::kDirect]));
    if (rates.renderers == RendererRates::kCount) {
        const std::vector<double> best = rates.chromiumBest();
        printSpread("direct / chromium best", ratios(fps[RendererRates::kDirect], best), 2, chromiumGoal);
        printSpread("batched / chromium best", ratios(fps[RendererRates::kBatched], best), 2, chromiumGoal);
    }
    // Frame-time lines appear only when the direct renderer reported p50 and p99 at least once.
    if (!rates.p99[RendererRates::kDirect].empty()) {
        std::printf("frame times, ms, between the page's animation frames\n");
        for (int renderer = 0; renderer < rates.renderers; ++renderer) {
            printSpread(std::string(RendererRates::kNames[renderer]) + " p50", rates.p50[renderer], 2);
            printSpread(std::string(RendererRates::kNames[renderer]) + " p99", rates.p99[renderer], 2);
        }
        if (rates.renderers == RendererRates::kCount) {
            const std::vector<double> best = rates.chromiumBestP99();
            printSpread("direct p99 / chromium best's p99", ratios(rates.p99[RendererRates::kDirect], best),
                        2, "at most 1.0");
        }
    }
    std::fflush(stdout);
}

std::string makeScratchFolder(const std::string& name) {
    // The process id keeps concurrent benchmarks in separate folders; create_directories does not
    // fail when the folder already exists.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder.string();
}

}  // namespace tavix::bench
