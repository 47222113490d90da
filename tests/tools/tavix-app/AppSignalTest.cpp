#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/ScratchDirectory.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/media/MediaFixtures.h"
#include "tests/tools/tavix-app/AppProcess.h"
#include "tests/tools/tavix-player/StuckSoundOutput.h"
#include "tools/tavix-demo-servers/DemoServers.h"

namespace {

using apptest::AppProcess;

// A start page whose game floods the bridge: thousands of role reports in one go, then one message
// of 32 MB.
constexpr const char* kFloodPage = R"(<!DOCTYPE html><html><body><script>
var role = JSON.stringify({type: 1, server_id: "1", server_name: "S1", role_id: "r1", role_name: "Flood",
                           role_level: "1", role_vip_level: "0", role_time: "1700000000"});
var message = JSON.stringify({functionName: "reportRole", value: role});
for (var i = 0; i < 5000; i++) { tavix_native.sendInfoToPlugin(message); }
var huge = new Array(32 * 1024 * 1024 + 1).join("x");
tavix_native.sendInfoToPlugin(JSON.stringify({functionName: "reportRole", value: huge}));
</script></body></html>)";

// SIGTERM and SIGINT end the app promptly and cleanly (exit status 0: its own stop within the stop
// grace, and no sanitizer report at exit) in each state: just started, with the channel SDK
// started and the login window open, and while a game floods the bridge; also drawing frames as
// fast as possible.
TEST(TavixAppSignals, EndTheAppWithinTheStopGraceInEveryState) {
    tavix::demo::DemoServers servers;
    std::string error;
    ASSERT_TRUE(servers.start(std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-game", error)) << error;
    tavix::test::TestHttpServer floodSite;
    floodSite.server().Get("/qyios.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kFloodPage, "text/html");
    });
    ASSERT_TRUE(floodSite.start());
    const tavix::demo::DemoOrigins origins = servers.origins();
    const std::vector<std::string> demo = {"--allow-http",        "--start-page",     origins.startPage,
                                           "--operator-server",   origins.operatorServer, "--platform-server",
                                           origins.platformServer, "--channel-server", origins.channelServer};
    std::vector<std::string> flood = demo;
    flood[2] = floodSite.url("/qyios.html");
    // Frames as fast as possible (a loop turn never waits), many more than the run lasts.
    std::vector<std::string> unthrottled = demo;
    unthrottled.insert(unthrottled.end(), {"--frames", "10000000"});
    // The same without the driver's GL thread (the app runs with it by default).
    std::vector<std::string> unthreaded = unthrottled;
    unthreaded.insert(unthreaded.end(), {"--gl-thread", "no"});

    struct Case {
        const char* name;
        int signal;
        std::vector<std::string> arguments;
        // The log line after which the signal is sent.
        const char* after;
    };
    const Case cases[] = {
        {"SIGTERM at start", SIGTERM, demo, "TavixRuntimeVersion"},
        {"SIGINT at start", SIGINT, demo, "TavixRuntimeVersion"},
        {"SIGTERM with the login window open", SIGTERM, demo, "初始化成功"},
        {"SIGINT with the login window open", SIGINT, demo, "初始化成功"},
        {"SIGTERM while the game floods the bridge", SIGTERM, flood, "bytes is refused"},
        {"SIGTERM at start, unthrottled", SIGTERM, unthrottled, "TavixRuntimeVersion"},
        {"SIGTERM with the login window open, unthrottled", SIGTERM, unthrottled, "初始化成功"},
        {"SIGTERM with the login window open, unthrottled, no GL thread", SIGTERM, unthreaded, "初始化成功"},
    };
    for (const Case& c : cases) {
        AppProcess app(c.arguments);
        ASSERT_TRUE(app.started()) << c.name;
        ASSERT_TRUE(app.waitForLine(c.after)) << c.name << "\n" << app.log();
        ASSERT_TRUE(app.alive()) << c.name << "\n" << app.log();
        const AppProcess::Stop stop = app.stopWith(c.signal);
        EXPECT_EQ(stop.exitCode, 0) << c.name << " (ended after " << stop.seconds << " s)\n" << app.log();
    }
}

// A teardown that hangs (closing the sound output waits for its stuck mixer) keeps no app from
// ending after SIGTERM: the teardown is not waited for, and the app ends cleanly within the grace.
TEST(TavixAppSignals, ATeardownThatHangsStillEndsTheApp) {
    tavix::demo::DemoServers servers;
    std::string error;
    ASSERT_TRUE(servers.start(std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-game", error)) << error;
    testsupport::ScratchDirectory directory{"tavix-app-stuck-sound"};
    const std::string wavPath = directory / "beep.wav";
    ASSERT_TRUE(testsupport::writeSineWav(wavPath, 8000, 1, 8000, 440));
    std::ifstream in(wavPath, std::ios::binary);
    const std::string wav{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    tavix::test::TestHttpServer site;
    site.server().Get("/qyios.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<!DOCTYPE html><html><body><script>"
                             "var beep = new Audio('beep.wav'); beep.loop = true; beep.play();"
                             "</script></body></html>",
                             "text/html");
    });
    site.server().Get("/beep.wav", [&wav](const httplib::Request&, httplib::Response& response) {
        response.set_content(wav, "audio/wav");
    });
    ASSERT_TRUE(site.start());
    testsupport::StuckSoundOutput sound(directory.path());
    ASSERT_TRUE(sound.ready());
    const tavix::demo::DemoOrigins origins = servers.origins();
    AppProcess app({"--allow-http", "--start-page", site.url("/qyios.html"), "--operator-server",
                    origins.operatorServer, "--platform-server", origins.platformServer, "--channel-server",
                    origins.channelServer},
                   AppProcess::Window::Headless, sound.environment(), {});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor([&] { return testsupport::threadWaitsIn(app.pid(), "pipe_write"); })) << app.log();
    const AppProcess::Stop stop = app.stopWith(SIGTERM);
    EXPECT_EQ(stop.exitCode, 0) << app.log();
    EXPECT_EQ(app.log().find("exiting now"), std::string::npos) << app.log();
}

}  // namespace
