#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "oskit/app/Png.h"
#include "tests/support/ScratchDirectory.h"
#include "tools/tavix-app/AppOptions.h"
#include "tools/tavix-demo-servers/DemoServers.h"

using tavix::app::AppOptions;
using tavix::app::parseAppArguments;

namespace {

TEST(AppArguments, SettingsAndWindowOptionsAreReadAndMistakesNamed) {
    AppOptions options;
    std::string error;
    ASSERT_TRUE(parseAppArguments({"--headless", "--frames", "5", "--screenshot=s.png", "--allow-http",
                                   "--start-page", "http://127.0.0.1:9/vorat5_bt6/qyios.html", "--operator-server",
                                   "http://127.0.0.1:10", "--platform-server", "https://p.example:8443",
                                   "--test-account", "demo01:pw:x", "--direct-login"},
                                  options, error))
        << error;
    EXPECT_TRUE(options.window.headless);
    EXPECT_EQ(options.window.frames, 5);
    EXPECT_EQ(options.window.screenshot, "s.png");
    EXPECT_EQ(options.operatorServer, "http://127.0.0.1:10");
    EXPECT_EQ(options.testAccount, "demo01");
    EXPECT_EQ(options.testPassword, "pw:x");
    EXPECT_TRUE(options.directLogin);

    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    const Case cases[] = {
        {{"--operator-server", "http://127.0.0.1:10"}, "needs --allow-http"},
        {{"--platform-server", "https://host/path"}, "no https://host[:port] origin"},
        {{"--channel-server", "ftp://host"}, "no https://host[:port] origin"},
        {{"--start-page", "file:///etc/passwd"}, "--start-page needs an https:// URL"},
        {{"--start-page", "http://127.0.0.1/x.html"}, "--start-page needs an https:// URL"},
        {{"--test-account", "nopassword"}, "NAME:PASSWORD"},
        {{"--frames", "0"}, "--frames needs a positive number"},
        {{"--start-timeout", "-1"}, "--start-timeout needs seconds"},
        {{"--operator-server"}, "needs a value"},
        {{"game-folder"}, "unknown argument"},
    };
    for (const Case& c : cases) {
        AppOptions refused;
        std::string reason;
        EXPECT_FALSE(parseAppArguments(c.arguments, refused, reason)) << c.error;
        EXPECT_NE(reason.find(c.error), std::string::npos) << reason;
    }
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the built app headless (software GL) with `arguments`; its exit status, its standard error
// in `err`. A run that hangs is ended after two minutes.
int runApp(const std::string& arguments, const std::string& directory, std::string& err) {
    const std::string command = "LIBGL_ALWAYS_SOFTWARE=1 timeout 120 " + std::string(TAVIX_APP_BINARY) + " " +
                                arguments + " >" + directory + "/out.txt 2>" + directory + "/err.txt";
    const int status = std::system(command.c_str());
    err = readAll(directory + "/err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TavixApp, StartsTheSampleGameFromTheDemoStartPageAndTheGameTalksToTheApp) {
    testsupport::ScratchDirectory directory("tavix-app");
    tavix::demo::DemoServers servers;
    std::string error;
    ASSERT_TRUE(servers.start(std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-game", error)) << error;
    // Kept for people to look at: the game with its buttons, as the app shows it.
    const std::string artifacts = std::string(TAVIX_BINARY_DIR) + "/test-artifacts";
    std::filesystem::create_directories(artifacts);
    const std::string png = artifacts + "/tavix-app-sample-game.png";
    std::string err;
    ASSERT_EQ(runApp("--headless --frames 30 --screenshot " + png + " " + servers.appArguments(), directory.path(),
                     err),
              0)
        << err;
    // The start page's script reached the app's handlers.
    EXPECT_NE(err.find("tavixIsReady: "), std::string::npos) << err;
    EXPECT_NE(err.find("initSdk: "), std::string::npos) << err;
    const oskit::gl::Image image = oskit::readPng(png);
    ASSERT_EQ(image.width, 540);
    ASSERT_EQ(image.height, 960);
    // The night sky, and the page's buttons along the bottom. "initSdk" opens the login window over
    // the game once the channel and the operator have answered, which may or may not be before the
    // last frame: its backdrop dims the buttons, which stay blue.
    const auto sky = image.pixel(270, 150);
    EXPECT_LT(sky[0], 60);
    EXPECT_LT(sky[2], 90);
    const auto button = image.pixel(30, 930);
    EXPECT_GT(button[2], 60);
    EXPECT_GT(button[2], button[0] + 40) << "a blue button";
}

TEST(TavixApp, WithoutItsStartPageTheAppStillRunsAndSaysWhy) {
    testsupport::ScratchDirectory directory("tavix-app");
    std::string err;
    EXPECT_EQ(runApp("--headless --frames 2 --allow-http --start-page http://127.0.0.1:9/vorat5_bt6/qyios.html",
                     directory.path(), err),
              0)
        << err;
    EXPECT_NE(err.find("@onError"), std::string::npos) << err;
    EXPECT_EQ(runApp("--frames", directory.path(), err), 2);
}

}  // namespace
