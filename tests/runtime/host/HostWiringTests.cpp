/*
 * Tests the host bridge between the front, the script and the context. A host function registered
 * on the front receives what the game sends with sendInfoToPlugin. A host call reaches the
 * script's invokeCallback only on a later tick. The frame step runs the context's timers after
 * onTick. The context owns a network over a download cache rooted in the game's work directory.
 * kWiredGame records what it receives and counts its timer runs.
 */
#include <gtest/gtest.h>

#include "runtime/core/ExternalInterface.h"
#include "runtime/core/Timers.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/ResourceRequestCache.h"
#include "tests/runtime/host/HostTestSupport.h"

namespace tavix::hosttest {
namespace {

// A game that keeps what the host sent it and starts a one-shot and a repeating timer.
constexpr const char* kWiredGame = R"(
var received = [], once = 0, repeats = 0;
tavix_native.onTick = function () { return true; };
tavix_native.invokeCallback = function (json) { received.push(JSON.parse(json)); };
tavix_native.addTimer(function () { once++; }, 0, false);
tavix_native.addTimer(function () { repeats++; }, 0, true);
tavix_native.sendInfoToPlugin(JSON.stringify({functionName: "hello", value: "from game"}));
)";

TEST(HostWiring, HostFunctionsAndHostCallsGoThroughTheBridge) {
    HostFixture host(kWiredGame);
    std::vector<std::string> hello;
    // The function is registered before startGame because the game calls sendInfoToPlugin while
    // loading. The handler gets only the "value" field.
    host.front->setExternalInterface("hello", [&hello](const std::string& value) { hello.push_back(value); });
    EXPECT_TRUE(ExternalInterface::isRegistered("hello"));
    host.startGame();
    EXPECT_EQ(hello, std::vector<std::string>{"from game"});

    host.front->callExternalInterface("greet", "hi");
    // callExternalInterface queues the call: received stays empty until the next tick delivers it.
    EXPECT_EQ(host.eval("received.length"), 0);
    host.tick();
    EXPECT_EQ(host.eval("received.length"), 1);
    EXPECT_EQ(host.eval("received[0].functionName === 'greet' && received[0].value === 'hi' ? 1 : 0"), 1);

    // Destroy forgets the host's functions.
    host.front->destroy();
    EXPECT_FALSE(ExternalInterface::isRegistered("hello"));
}

TEST(HostWiring, FrameStepRunsTheContextsTimers) {
    HostFixture host(kWiredGame);
    host.startGame();
    ASSERT_NE(host.context()->timers(), nullptr);
    EXPECT_EQ(Timers::current(), host.context()->timers());
    // Both timers have delay 0. Over 3 ticks the one-shot runs once and the repeating one runs
    // once per frame, giving 3.
    host.ticks(3);
    EXPECT_EQ(host.eval("once"), 1);
    EXPECT_EQ(host.eval("repeats"), 3);

    // Paused frames do not run timers.
    host.front->pause();
    host.ticks(3);
    EXPECT_EQ(host.eval("repeats"), 3);
    host.front->resume();
    // After resume, one tick adds exactly one repeat: 3 becomes 4.
    host.tick();
    EXPECT_EQ(host.eval("repeats"), 4);

    // A frame's due timers run after its onTick (its animation frames), one set in onTick among
    // them: what they draw goes out with that frame.
    host.eval("var order = []; tavix_native.onTick = function () { order.push('tick');"
              "  if (order.length < 3) { tavix_native.addTimer(function () { order.push('set in tick'); }, 0, false); }"
              "  return true; };"
              "tavix_native.addTimer(function () { order.push('timer'); }, 0, false);");
    // Trace of the two ticks. Tick 1 pushes 'tick' and adds a timer, since order.length is 1,
    // which is below 3. Then the due timers run: 'timer', then 'set in tick'. Tick 2 pushes 'tick'
    // at length 4, so no new timer is added.
    host.ticks(2);
    EXPECT_EQ(host.evalText("order.join()"), "tick,timer,set in tick,tick");
}

TEST(HostWiring, ContextOwnsNetworkOverTheDownloadCacheInTheGameRoot) {
    HostFixture host(kWiredGame);
    host.startGame();
    Network* network = host.context()->network();
    ASSERT_NE(network, nullptr);
    // The cache is checked by its dynamic type, because the network exposes it only as its base
    // type.
    EXPECT_NE(dynamic_cast<ResourceRequestCache*>(&network->cache()), nullptr);
    EXPECT_EQ(FileSystem::shared().rootPath(), host.player()->workDirectory());
    // Mode is unset here, which matches gameRootPath's mode 0: the library directory plus
    // "/games/".
    EXPECT_EQ(host.player()->workDirectory(), oskit::AppPaths::libraryDirectory() + "/games/");

    // A reload builds a fresh network; stop ends it.
    host.player()->reload();
    ASSERT_NE(host.context()->network(), nullptr);
    EXPECT_NE(host.context()->timers(), nullptr);
    // stop(false) drops the network, while reload above rebuilt both network and timers.
    host.player()->stop(false);
    EXPECT_EQ(host.context()->network(), nullptr);
}

TEST(HostWiring, NetworkStateIsOneOfTheReachabilityTexts) {
    HostFixture host(kWiredGame);
    // The state is read without starting a game, so it comes from the front alone.
    const std::string state = host.front->getNetworkState();
    EXPECT_TRUE(state == "NotReachable" || state == "ReachableViaWWAN" || state == "ReachableViaWiFi")
        << state;
}

}  // namespace
}  // namespace tavix::hosttest
