#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "oskit/app/Png.h"
#include "tests/support/HostileServer.h"
#include "tests/tools/tavix-app/AppProcess.h"
#include "tools/tavix-demo-servers/DemoServers.h"

namespace {

using apptest::AppProcess;
using tavix::test::HostileServer;

enum class Role { Operator, Platform };

struct HostileCase {
    Role role;
    HostileServer::Fault fault;
};

std::string caseName(const HostileCase& c) {
    std::string name = std::string(c.role == Role::Operator ? "operator-" : "platform-") + HostileServer::name(c.fault);
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '-';
        }
    }
    return name;
}

std::vector<HostileCase> allCases() {
    std::vector<HostileCase> cases;
    for (Role role : {Role::Operator, Role::Platform}) {
        for (HostileServer::Fault fault : HostileServer::allFaults()) {
            cases.push_back({role, fault});
        }
    }
    return cases;
}

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << caseName(c);
}

class HostileServers : public ::testing::TestWithParam<HostileCase> {};

// tavix-app with one of its servers replaced by a hostile one, the others the demo's. The
// operator's server answering the first request ("/v1/game/init") with any fault: the player sees
// that the server cannot be reached (an alert with a retry) and the app asks again by itself. The
// platform's server answering with any fault: the app goes on to the login window, where logging in
// reports the failure. Either way the app stays up and ends on SIGTERM within the stop grace. Slow
// replies end by the app's total request time-out, set short here.
TEST_P(HostileServers, ThePlayerSeesTheStateAndTheAppStaysUpAndEndsOnSigterm) {
    const HostileCase& c = GetParam();
    tavix::demo::DemoServers servers;
    std::string error;
    ASSERT_TRUE(servers.start(std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-game", error)) << error;
    HostileServer hostile(c.fault);
    ASSERT_TRUE(hostile.start());
    tavix::demo::DemoOrigins origins = servers.origins();
    (c.role == Role::Operator ? origins.operatorServer : origins.platformServer) = hostile.origin();
    const std::string png = apptest::artifactPath("tavix-app-hostile-" + caseName(c) + ".png");
    std::remove(png.c_str());

    AppProcess app({"--allow-http", "--start-page", origins.startPage, "--operator-server", origins.operatorServer,
                    "--platform-server", origins.platformServer, "--channel-server", origins.channelServer,
                    "--request-timeout", "1.5", "--screenshot", png});
    ASSERT_TRUE(app.started());
    if (c.role == Role::Operator) {
        ASSERT_TRUE(app.waitForLine("showing \"无法连接服务器\"")) << app.log();
        // The app asks again by itself (first after 1 s).
        EXPECT_TRUE(app.waitFor([&] { return hostile.count("/v1/game/init") >= 2; }, 20)) << app.log();
        EXPECT_EQ(app.log().find("The operator's server knows the game"), std::string::npos)
            << "no login window without the server";
    } else {
        ASSERT_TRUE(app.waitForLine("The operator's server knows the game")) << app.log();
        EXPECT_TRUE(app.waitFor([&] { return !hostile.paths().empty(); }, 20)) << app.log();
        // The card springs in after the request: under the sanitizers that can take seconds.
        EXPECT_TRUE(app.waitForLine("The login window is in place")) << app.log();
    }
    // A few frames show the state.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(app.alive()) << app.log();
    const AppProcess::Stop stop = app.stopWith(SIGTERM);
    EXPECT_EQ(stop.exitCode, 0) << "ended after " << stop.seconds << " s\n" << app.log();

    // The screenshot at the end: the alert's light box, or the login window's card, in the middle of
    // the dimmed game.
    const oskit::gl::Image image = oskit::readPng(png);
    ASSERT_EQ(image.width, 540) << png;
    const auto middle = image.pixel(270, 480);
    EXPECT_GT(middle[0], 200) << png;
    EXPECT_GT(middle[1], 200) << png;
    EXPECT_GT(middle[2], 200) << png;
}

INSTANTIATE_TEST_SUITE_P(EveryFault, HostileServers, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             std::string name = caseName(info.param);
                             for (char& ch : name) {
                                 if (ch == '-') {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
