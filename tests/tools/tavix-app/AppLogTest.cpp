#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/tavix-app/AppProcess.h"
#include "tools/tavix-demo-servers/DemoServers.h"

namespace {

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

std::vector<std::string> lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// A session headless in a 540x960 window with the demo servers: the box app's login, a payment
// of 6.00 with the platform's coins, the role report and the resource pavilion (with its
// count-downs) open for `pavilionSeconds`; the app's standard error after SIGTERM, kept for people
// to read as `artifact`.
std::string sessionLog(const std::vector<std::string>& extra, double pavilionSeconds,
                       const std::string& artifact) {
    tavix::demo::DemoServers servers;
    std::string error;
    EXPECT_TRUE(servers.start(std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-game", error)) << error;
    std::vector<std::string> arguments = words(servers.appArguments());
    // The game's buttons along the bottom: "Pay 6.00", "Report role" and "Pavilion".
    for (const char* press : {"账号登录", "盒子登录", "打开盒子登录", "Log in", "主号", "@3", "@164,921",
                              "立即支付", "@3", "@270,921", "@2", "@482,921"}) {
        arguments.insert(arguments.end(), {"--press", press});
    }
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    apptest::AppProcess app(arguments);
    EXPECT_TRUE(app.started());
    EXPECT_TRUE(app.waitForLine("creatOrderCallBack {\"code\":0", 90)) << app.log();
    EXPECT_TRUE(app.waitForLine("pressed \"@482,921\"", 60)) << app.log();
    EXPECT_TRUE(app.waitForLine("pavilion reply", 30)) << app.log();
    std::this_thread::sleep_for(std::chrono::duration<double>(pavilionSeconds));
    EXPECT_TRUE(app.alive()) << app.log();
    EXPECT_EQ(app.stopWith(SIGTERM).exitCode, 0) << app.log();
    std::ofstream(apptest::artifactPath(artifact)) << app.log();
    return app.log();
}

// What only helps a developer: layout values, screen markers, count-down ticks, unset values
// printed as such, the GL driver's notice about its options, the runtime's thread numbering, its
// work directory and the notices of its own that the app does not listen for.
const char* const kDiagnostics[] = {"kd=",         "FOURSCREEN",      "倒计时",           "(null)",
                                    "ATTENTION",   "thread_attached", "thread_destroyed", "work directory:",
                                    "is not found"};

TEST(AppLog, TheDefaultLogOfASessionIsOneLinePerEventAndNoDiagnostics) {
    const std::string log = sessionLog({}, 10, "tavix-app-session-log.txt");
    // Each line is whole: the app's own (time stamp and process), the runtime's console lines
    // (":thread:tag:") or the program's ("tavix-app: ..."); a piece of a dump is none of them.
    const std::regex whole(
        R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} tavix\[\d+\] |:\d+:[A-Za-z:]+:|tavix-app: ).*)");
    const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} tavix\[\d+\] )");
    const std::vector<std::string> all = lines(log);
    std::map<std::string, int> repeats;
    for (const std::string& line : all) {
        EXPECT_TRUE(std::regex_match(line, whole)) << "a piece of a line: " << line;
        for (const char* diagnostic : kDiagnostics) {
            EXPECT_EQ(line.find(diagnostic), std::string::npos) << line;
        }
        ++repeats[std::regex_replace(line, stamp, "")];
    }
    // A screen ticking each second would repeat its line ten times over the pavilion's ten seconds.
    for (const auto& [text, count] : repeats) {
        EXPECT_LE(count, 4) << text;
    }
    EXPECT_LT(all.size(), 100u) << log;
    // The events are there.
    for (const char* event : {"Logged in: goToLogin", "Order result: creatOrderCallBack", "pavilion reply"}) {
        EXPECT_NE(log.find(event), std::string::npos) << event << "\n" << log;
    }
}

TEST(AppLog, VerboseShowsTheDiagnosticLines) {
    const std::string log = sessionLog({"--verbose"}, 2, "tavix-app-session-log-verbose.txt");
    for (const char* diagnostic :
         {"FOURSCREENt1", "倒计时:", ":DEBUG:", "thread_attached", "work directory:"}) {
        EXPECT_NE(log.find(diagnostic), std::string::npos) << diagnostic << "\n" << log;
    }
    EXPECT_EQ(log.find("ATTENTION"), std::string::npos) << log;
}

}  // namespace
