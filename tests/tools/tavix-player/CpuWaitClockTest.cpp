// The stop grace's count of the time a process waited for a CPU, from its threads' totals.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tools/tavix-player/RunQueueWait.h"

namespace {

using tavix::player::CpuWaitClock;
using namespace std::chrono_literals;

struct Sample {
    std::chrono::milliseconds at;
    CpuWaitClock::Waits totals;
};

TEST(TavixPlayer, TheCpuWaitClockCountsEachStretchOfWaitingOnce) {
    const struct {
        const char* name;
        std::vector<Sample> samples;
        std::chrono::milliseconds counted;
    } cases[] = {
        // The kernel adds a wait when it ends: the main thread's one wait through three samples.
        {"a wait longer than the samples' spacing", {{0ms, {{1, 0ms}}}, {100ms, {{1, 0ms}}}, {200ms, {{1, 0ms}}},
                                                    {300ms, {{1, 250ms}}}}, 250ms},
        {"waits side by side", {{0ms, {{1, 0ms}, {2, 0ms}}}, {100ms, {{1, 80ms}, {2, 90ms}}}}, 90ms},
        {"waits one after another", {{0ms, {{1, 0ms}, {2, 0ms}}}, {100ms, {{1, 100ms}, {2, 0ms}}},
                                     {200ms, {{1, 100ms}, {2, 100ms}}}}, 200ms},
        // The watch's own wait, then the main thread's longer one through the same stretch.
        {"a late wait over one counted before", {{0ms, {{1, 0ms}, {2, 0ms}}}, {100ms, {{1, 0ms}, {2, 100ms}}},
                                                 {300ms, {{1, 300ms}, {2, 100ms}}}}, 300ms},
        {"more than the time since the first sample", {{0ms, {{1, 0ms}}}, {100ms, {{1, 5000ms}}}}, 100ms},
        {"waits before the first sample", {{0ms, {{1, 500ms}}}, {100ms, {{1, 500ms}}}}, 0ms},
        {"a thread that came since", {{0ms, {{1, 0ms}}}, {100ms, {{1, 0ms}, {2, 40ms}}}}, 40ms},
        {"a thread that ended", {{0ms, {{1, 0ms}, {2, 50ms}}}, {100ms, {{1, 30ms}}}}, 30ms},
        {"past the horizon", {{0ms, {{1, 0ms}}}, {5000ms, {{1, 4000ms}}}}, 1000ms},
    };
    for (const auto& c : cases) {
        CpuWaitClock clock(1s);
        const CpuWaitClock::Clock::time_point start{};
        CpuWaitClock::Clock::duration counted{};
        for (const Sample& sample : c.samples) {
            counted += clock.sample(start + sample.at, sample.totals);
        }
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(counted), c.counted) << c.name;
    }
}

}  // namespace
