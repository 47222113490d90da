#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RefusedPort.h"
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

// SIGTERM ends the app promptly and cleanly while it waits on the outside world: the login request
// that never gets an answer, a payment whose order the operator's server never answers, the start
// page's script coming a few bytes at a time, and the alert that the operator's server cannot be
// reached, up over the game (with its retry pending).
TEST(TavixAppSignals, EndTheAppWhileItWaitsOnTheOutsideWorld) {
    tavix::demo::DemoServers servers;
    std::string error;
    ASSERT_TRUE(servers.start(std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-game", error)) << error;
    // A start page whose script never finishes coming.
    std::atomic<bool> trickling{false};
    std::atomic<bool> ending{false};
    tavix::test::TestHttpServer slowSite;
    slowSite.server().Get("/qyios.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<!DOCTYPE html><html><body><script src=\"slow.js\"></script></body></html>",
                             "text/html");
    });
    slowSite.server().Get("/slow.js", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/javascript", [&](size_t, httplib::DataSink& sink) {
            trickling = true;
            if (ending) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return sink.write("//\n", 3);
        });
    });
    ASSERT_TRUE(slowSite.start());
    struct EndTrickle {
        std::atomic<bool>& ending;
        ~EndTrickle() { ending = true; }
    } endTrickle{ending};

    const tavix::demo::DemoOrigins origins = servers.origins();
    const std::vector<std::string> demo = {"--allow-http",        "--start-page",     origins.startPage,
                                           "--operator-server",   origins.operatorServer, "--platform-server",
                                           origins.platformServer, "--channel-server", origins.channelServer};
    // The app's own login view, filled in and pressed.
    std::vector<std::string> login = demo;
    login.insert(login.end(), {"--direct-login", "--test-account", std::string(tavix::demo::DemoServers::kOperatorUser) +
                                                                       ":" + tavix::demo::DemoServers::kOperatorPassword,
                               "--press", "登陆"});
    // Logged in, the game's second button along the bottom ("Pay 6.00").
    std::vector<std::string> payment = login;
    payment.insert(payment.end(), {"--press", "@164,918"});
    std::vector<std::string> download = demo;
    download[2] = slowSite.url("/qyios.html");
    std::vector<std::string> unreachable = demo;
    unreachable[4] = "http://127.0.0.1:" + std::to_string(tavix::test::refusedPort());

    const auto logged = [](const char* line) {
        return [line](AppProcess& app) { return app.log().find(line) != std::string::npos; };
    };
    struct Case {
        const char* name;
        // The operator server's path that never answers, if any.
        const char* stalled;
        std::vector<std::string> arguments;
        std::function<bool(AppProcess&)> waiting;
    };
    const Case cases[] = {
        {"the payment's order is not answered", tavix::test::FakeOperatorServer::kCreateOrder, payment,
         logged("Operator's server: /v1/order/createOrder")},
        {"the login request hangs", tavix::test::FakeOperatorServer::kUserLogin, login,
         logged("Operator's server: /v1/user/login")},
        {"the start page's script is still coming", nullptr, download, [&](AppProcess&) { return trickling.load(); }},
        {"the unreachable-server alert is up", nullptr, unreachable, logged("showing \"无法连接服务器\"")},
    };
    for (const Case& c : cases) {
        if (c.stalled) {
            servers.operatorServer().stall(c.stalled, 600);
        }
        AppProcess app(c.arguments);
        ASSERT_TRUE(app.started()) << c.name;
        ASSERT_TRUE(app.waitFor([&] { return c.waiting(app); })) << c.name << "\n" << app.log();
        ASSERT_TRUE(app.alive()) << c.name << "\n" << app.log();
        const AppProcess::Stop stop = app.stopWith(SIGTERM);
        EXPECT_EQ(stop.exitCode, 0) << c.name << " (ended after " << stop.seconds << " s)\n" << app.log();
        EXPECT_EQ(app.log().find("exiting now"), std::string::npos) << c.name << "\n" << app.log();
    }
}

// A teardown that hangs (closing the sound output waits for its stuck mixer) keeps no app from
// ending after SIGTERM: the teardown is not waited for, and the app ends cleanly within the grace,
// keeping what the game stored for the next start.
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
    std::atomic<bool> secondStart{false};
    site.server().Get("/qyios.html", [&secondStart](const httplib::Request&, httplib::Response& response) {
        response.set_content(secondStart ? "<!DOCTYPE html><html><body><script>"
                                           "console.log('kept: ' + localStorage.getItem('kept'));"
                                           "</script></body></html>"
                                         : "<!DOCTYPE html><html><body><script>"
                                           "localStorage.setItem('kept', 'yes');"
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
    const std::vector<std::string> arguments = {"--allow-http",        "--start-page",     site.url("/qyios.html"),
                                                "--operator-server",   origins.operatorServer, "--platform-server",
                                                origins.platformServer, "--channel-server", origins.channelServer};
    const std::string dataHome = directory / "data";
    {
        AppProcess app(arguments, AppProcess::Window::Headless, sound.environment(), dataHome);
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(app.waitFor([&] { return testsupport::threadWaitsIn(app.pid(), "pipe_write"); })) << app.log();
        const AppProcess::Stop stop = app.stopWith(SIGTERM);
        EXPECT_EQ(stop.exitCode, 0) << app.log();
        EXPECT_EQ(app.log().find("exiting now"), std::string::npos) << app.log();
    }
    secondStart = true;
    AppProcess again(arguments, AppProcess::Window::Headless, {}, dataHome);
    ASSERT_TRUE(again.started());
    EXPECT_TRUE(again.waitForLine("kept: ")) << again.log();
    EXPECT_NE(again.log().find("kept: yes"), std::string::npos) << again.log();
    again.stopWith(SIGTERM);
}

}  // namespace
