// tavix_native.setFrameRate on the virtual display clock.
#include <gtest/gtest.h>

#include "tests/runtime/host/HostTestSupport.h"

namespace tavix {
namespace {

using hosttest::HostFixture;

// Frames the game ran in one second of display refreshes.
double framesInOneSecond(HostFixture& host) {
    const double before = host.eval("ticks");
    host.ticks(60);
    return host.eval("ticks") - before;
}

TEST(PlayerScriptFunctions, SetFrameRateSetsWholeRefreshesPerFrame) {
    HostFixture host;
    host.startGame();
    host.ticks(2);
    EXPECT_EQ(framesInOneSecond(host), 60);
    struct Case {
        const char* call;
        double frames;
    };
    const Case cases[] = {
        {"tavix_native.setFrameRate(30)", 30},   // 1/30 s is two refreshes
        {"tavix_native.setFrameRate(0)", 30},    // no change
        {"tavix_native.setFrameRate(-5)", 30},   // no change
        {"tavix_native.setFrameRate(20)", 20},   // three refreshes
        {"tavix_native.setFrameRate(40)", 60},   // 1.5 refreshes round down to one
        {"tavix_native.setFrameRate(120)", 60},  // below one refresh: the display's own minimum
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.call);
        host.eval(test.call);
        EXPECT_EQ(framesInOneSecond(host), test.frames);
    }
}

TEST(PlayerScriptFunctions, FrameRateSetInsideAFrameHoldsForTheFollowingOnes) {
    HostFixture host(std::string(hosttest::kClearGame) +
                     "var inner = tavix_native.onTick;"
                     "tavix_native.onTick = function (ms) {"
                     "  if (ticks === 3) { tavix_native.setFrameRate(30); }"
                     "  return inner(ms);"
                     "};");
    host.startGame();
    host.ticks(10);
    EXPECT_EQ(framesInOneSecond(host), 30);
    EXPECT_EQ(host.context()->state(), RunStateRunning);
}

}  // namespace
}  // namespace tavix
