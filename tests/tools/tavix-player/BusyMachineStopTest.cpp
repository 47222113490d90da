// A stop on a machine so busy that the player waits seconds for a CPU.

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "oskit/app/Png.h"
#include "tests/oskit/app/TestSupport.h"
#include "tests/tools/tavix-player/PlayerProcess.h"
#include "tools/tavix-player/ApplicationLauncher.h"

namespace {

using Clock = std::chrono::steady_clock;

// Threads that keep CPU `cpu` busy at the lowest priority a process can give itself, until they go.
class BusyCpu {
public:
    BusyCpu(int cpu, int threads) {
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back([this, cpu] {
                cpu_set_t only;
                CPU_ZERO(&only);
                CPU_SET(cpu, &only);
                pthread_setaffinity_np(pthread_self(), sizeof only, &only);
                setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
                while (!m_done.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~BusyCpu() { stop(); }
    void stop() {
        m_done = true;
        for (std::thread& thread : m_threads) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }

private:
    std::atomic<bool> m_done{false};
    std::vector<std::thread> m_threads;
};

// Every thread of process `pid` to CPU `cpu` only, at the scheduler's idle priority (below the
// busy threads'); false when one cannot be moved.
bool confine(pid_t pid, int cpu) {
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(cpu, &only);
    const sched_param none{};
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        const pid_t tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
        if (sched_setaffinity(tid, sizeof only, &only) != 0 || sched_setscheduler(tid, SCHED_IDLE, &none) != 0) {
            return false;
        }
    }
    return !error;
}

// SIGTERM while a game's frames keep the CPU busy, and from then on the player gets a sliver of
// one CPU: its stop (the frame under way, the screenshot) needs a fraction of a second of CPU but
// takes seconds on the wall clock. Time spent waiting for a CPU is not the stop hanging: the player
// ends by itself with its screenshot instead of being cut off at the stop grace.
TEST(TavixPlayer, AStopSlowedOnlyByWaitingForACpuIsNotCutOff) {
    oskit::apptest::TemporaryDirectory directory;
    const std::string game =
        playertest::writeGame(directory.path(), "var frames = 0;"
                                                "function frame() {"
                                                "  var x = 0; for (var i = 0; i < 16000000; i++) { x += Math.sqrt(i); }"
                                                "  if (++frames == 3) { console.log('state: busy ' + (x > 0)); }"
                                                "  requestAnimationFrame(frame);"
                                                "}"
                                                "requestAnimationFrame(frame);");
    const std::string png = directory.path() + "/shot.png";
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int cpu = 0;
    while (cpu < CPU_SETSIZE - 1 && !CPU_ISSET(cpu, &allowed)) {
        ++cpu;
    }

    std::optional<BusyCpu> busy;
    std::optional<Clock::time_point> signalled;
    std::optional<Clock::duration> stopping;
    const playertest::ProcessResult result = playertest::runPlayer(
        {"--headless", "--size", "40x60", "--screenshot", png, game}, directory.path(), playertest::kSoftware,
        std::nullopt, {}, nullptr, [&](pid_t pid) {
            if (!signalled &&
                playertest::readAll(directory.path() + "/stderr.txt").find("state: busy") != std::string::npos) {
                ASSERT_TRUE(confine(pid, cpu));
                busy.emplace(cpu, 20);
                signalled = Clock::now();
                ::kill(pid, SIGTERM);
            }
            // The summary is the stop's last line: the process's end needs no busy CPU to wait for.
            if (busy && playertest::readAll(directory.path() + "/stdout.txt").find("screenshot") != std::string::npos) {
                stopping = Clock::now() - *signalled;
                busy->stop();
                busy.reset();
            }
        });
    busy.reset();
    ASSERT_TRUE(signalled) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("exiting now"), std::string::npos) << result.err;
    EXPECT_GT(oskit::readPng(png).width, 0) << "the screenshot is written";
    ASSERT_TRUE(stopping) << result.out;
    RecordProperty("stop_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(*stopping).count()));
    if (*stopping < tavix::player::kStopGrace) {
        GTEST_SKIP() << "the stop took "
                     << std::chrono::duration_cast<std::chrono::milliseconds>(*stopping).count()
                     << " ms: it did not wait long enough for a CPU to show anything";
    }
}

}  // namespace
