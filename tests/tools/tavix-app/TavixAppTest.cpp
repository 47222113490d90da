#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "oskit/app/Png.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/TestArtifacts.h"
#include "tools/tavix-app/AppOptions.h"
#include "tools/tavix-app/ScriptedPresses.h"
#include "tools/tavix-demo-servers/DemoServers.h"

using tavix::app::AppOptions;
using tavix::app::parseAppArguments;

namespace {

TEST(AppArguments, SettingsAndWindowOptionsAreReadAndMistakesNamed) {
    AppOptions options;
    std::string error;
    ASSERT_TRUE(parseAppArguments(
        {"--headless", "--frames", "5", "--screenshot=s.png", "--allow-http", "--start-page",
         "http://127.0.0.1:9/vorat5_bt6/qyios.html", "--operator-server", "http://127.0.0.1:10",
         "--platform-server", "https://p.example:8443", "--test-account", "demo01:pw:x", "--direct-login",
         "--option=logToFile=true", "--chat-page", "http://127.0.0.1:10/webchatbot/h5chat.html", "--verbose"},
        options, error))
        << error;
    EXPECT_TRUE(options.window.headless);
    EXPECT_TRUE(options.window.glThread);  // the player's default, measured the faster frame loop
    EXPECT_EQ(options.window.frames, 5);
    EXPECT_TRUE(options.window.verbose);
    EXPECT_EQ(options.window.screenshot, "s.png");
    EXPECT_EQ(options.operatorServer, "http://127.0.0.1:10");
    EXPECT_EQ(options.chatPage, "http://127.0.0.1:10/webchatbot/h5chat.html");
    EXPECT_EQ(options.testAccount, "demo01");
    EXPECT_EQ(options.testPassword, "pw:x");
    EXPECT_TRUE(options.directLogin);
    EXPECT_EQ(options.window.runtimeOptions,
              (std::vector<std::pair<std::string, std::string>>{{"logToFile", "true"}}));
    AppOptions withUrl;
    ASSERT_TRUE(parseAppArguments({"--open-url", "DolvexAliPayScheme3688://safepay?resultStatus=9000",
                                   "--demo", "--box-account", "demo02:a:b"},
                                  withUrl, error))
        << error;
    EXPECT_EQ(withUrl.openUrl, "DolvexAliPayScheme3688://safepay?resultStatus=9000");
    EXPECT_TRUE(withUrl.demo);
    EXPECT_EQ(withUrl.boxAccount, "demo02");
    EXPECT_EQ(withUrl.boxPassword, "a:b");
    AppOptions unthreaded;
    ASSERT_TRUE(parseAppArguments({"--gl-thread", "no"}, unthreaded, error)) << error;
    EXPECT_FALSE(unthreaded.window.glThread);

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
        {{"--chat-page", "javascript:alert(1)"}, "--chat-page needs an https:// URL"},
        {{"--test-account", "nopassword"}, "NAME:PASSWORD"},
        {{"--box-account", ":pw"}, "--box-account needs NAME:PASSWORD"},
        {{"--press", "@12,x"}, "--press needs a button's text, @X,Y or @SECONDS"},
        {{"--frames", "0"}, "--frames needs a positive number"},
        {{"--gl-thread", "maybe"}, "--gl-thread needs yes or no"},
        {{"--start-timeout", "-1"}, "--start-timeout needs seconds"},
        {{"--operator-server"}, "needs a value"},
        {{"game-folder"}, "unknown argument"},
        {{"--open-url", "no scheme here"}, "--open-url needs a URL"},
        {{"--open-url", "tavix://x\n--frames"}, "--open-url needs a URL"},
        {{"--option", "=true"}, "--option needs key=value"},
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
int runApp(const std::string& arguments, const std::string& directory, std::string& err,
           const std::string& environment = "") {
    // The app's state lives in the scratch folder: a login the user's own data remembers would skip
    // the login window these runs look at.
    const std::string command = environment + " TAVIX_DATA_HOME=" + directory +
                                "/data LIBGL_ALWAYS_SOFTWARE=1 timeout 120 " + std::string(TAVIX_APP_BINARY) +
                                " " + arguments + " >" + directory + "/out.txt 2>" + directory + "/err.txt";
    const int status = std::system(command.c_str());
    err = readAll(directory + "/err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using testsupport::artifactPath;

// A press is a button's text, a point of the topmost window or a pause; "@" with anything else is
// a mistake, not a button.
TEST(AppArguments, PressesAreTextsPointsOrPauses) {
    struct Case {
        const char* press;
        bool valid;
        const char* text;
        std::optional<oskit::ui::Point> point;
        double pause;
    } cases[] = {
        {"登录", true, "登录", std::nullopt, 0},
        {"@", true, "@", std::nullopt, 0},
        {"@270,921", true, "", oskit::ui::Point{270, 921}, 0},
        {"@12.5,0", true, "", oskit::ui::Point{12.5, 0}, 0},
        {"@2.5", true, "", std::nullopt, 2.5},
        {"@12,x", false, "", std::nullopt, 0},
        {"@-1,5", false, "", std::nullopt, 0},
        {"@1e3", false, "", std::nullopt, 0},
        {"@999999,1", false, "", std::nullopt, 0},
        {"@1,2,3", false, "", std::nullopt, 0},
        {"@,5", false, "", std::nullopt, 0},
        {"@nan", false, "", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const auto step = tavix::app::ScriptedPresses::parse(c.press);
        ASSERT_EQ(step.has_value(), c.valid) << c.press;
        if (step) {
            EXPECT_EQ(step->text, c.text) << c.press;
            EXPECT_EQ(step->point.has_value(), c.point.has_value()) << c.press;
            if (step->point && c.point) {
                EXPECT_EQ(step->point->x, c.point->x) << c.press;
                EXPECT_EQ(step->point->y, c.point->y) << c.press;
            }
            EXPECT_EQ(step->pauseSeconds, c.pause) << c.press;
        }
    }
}

TEST(TavixApp, StartsTheSampleGameFromTheDemoStartPageAndTheGameTalksToTheApp) {
    testsupport::ScratchDirectory directory("tavix-app");
    tavix::demo::DemoServers servers;
    std::string error;
    ASSERT_TRUE(servers.start(std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-game", error)) << error;
    // Kept for people to look at: the game with its buttons, as the app shows it.
    const std::string png = artifactPath("tavix-app-sample-game.png");
    std::string err;
    ASSERT_EQ(runApp("--headless --frames 30 --screenshot " + png + " " + servers.appArguments(),
                     directory.path(), err),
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

TEST(TavixApp, HeadlessTheLoginWindowsAgreementPageLoadsIntoTheScreenshot) {
    testsupport::ScratchDirectory directory("tavix-app");
    tavix::demo::DemoServers servers;
    std::string error;
    ASSERT_TRUE(servers.start(std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-game", error)) << error;
    const std::string png = artifactPath("tavix-app-agreement-page.png");
    std::string err;
    // No display at all: the web page gets a private one of its own.
    ASSERT_EQ(runApp("--headless --press 《用户协议》 --frames 300 --screenshot " + png + " " +
                         servers.appArguments(),
                     directory.path(), err, "env -u DISPLAY -u WAYLAND_DISPLAY"),
              0)
        << err;
    EXPECT_NE(err.find("pressed \"《用户协议》\""), std::string::npos) << err;
    // The picture waited for the page, not for a time-out.
    EXPECT_EQ(err.find("did not settle"), std::string::npos) << err;
    // Neither the app nor the processes it started for the page (the X server, the web engine's)
    // provoked the GL driver's notice about an option set in the environment.
    EXPECT_EQ(err.find("ATTENTION"), std::string::npos) << err;
    const oskit::gl::Image image = oskit::readPng(png);
    ASSERT_EQ(image.width, 540);
    // The agreement page over the game: mostly white, with the page's dark grey letters and its
    // blue heading.
    int white = 0, text = 0, heading = 0, all = 0;
    for (int y = 50; y < 900; ++y) {
        for (int x = 10; x < 530; ++x, ++all) {
            const auto p = image.pixel(x, y);
            white += p[0] > 240 && p[1] > 240 && p[2] > 240;
            text += p[0] < 110 && p[1] < 110 && p[2] < 110;
            heading += y < 95 && std::abs(p[0] - 0x49) < 30 && std::abs(p[1] - 0x88) < 30 && p[2] > 220;
        }
    }
    EXPECT_GT(white, all * 7 / 10) << "no page in " << png;
    EXPECT_GT(text, 2000) << "no page text in " << png;
    EXPECT_GT(heading, 30) << "no page heading in " << png;
}

TEST(TavixApp, WithoutItsStartPageTheAppStillRunsAndSaysWhy) {
    testsupport::ScratchDirectory directory("tavix-app");
    std::string err;
    EXPECT_EQ(
        runApp("--headless --frames 2 --allow-http --start-page http://127.0.0.1:9/vorat5_bt6/qyios.html",
               directory.path(), err),
        0)
        << err;
    EXPECT_NE(err.find("@onError"), std::string::npos) << err;
    EXPECT_EQ(runApp("--frames", directory.path(), err), 2);
}

// The app hands --option on to the game's runtime: with logToFile=true its log file is written under
// the app's data, its folder made on the way.
TEST(TavixApp, LogToFileOptionWritesTheRuntimesLogUnderTheAppsData) {
    testsupport::ScratchDirectory directory("tavix-app");
    std::string err;
    ASSERT_EQ(runApp("--headless --frames 2 --option logToFile=true --allow-http --start-page "
                     "http://127.0.0.1:9/vorat5_bt6/qyios.html",
                     directory.path(), err),
              0)
        << err;
    const std::string text = readAll(directory.path() + "/data/Library/games/log/log.txt");
    EXPECT_NE(text.find("]ALWAYS:TavixRuntimeVersion:"), std::string::npos) << text << "\n" << err;
}

// The app started in the background on its own (headless, until SIGTERM), its standard error in
// a file.
class RunningApp {
public:
    RunningApp(const std::string& arguments, const std::string& errPath) {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            const std::string command =
                "exec " + std::string(TAVIX_APP_BINARY) + " " + arguments + " 2>" + errPath;
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~RunningApp() {
        if (m_pid > 0) {
            stop();
        }
    }
    // SIGTERM; the exit status.
    int stop() {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
};

template <typename Predicate>
bool waitFor(Predicate done, int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

TEST(TavixApp, ASecondStartWithAUrlHandsItToTheRunningAppThroughItsDelegateAndEnds) {
    testsupport::ScratchDirectory directory("tavix-app");
    const std::string runtime = directory / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string noGame = "--allow-http --start-page http://127.0.0.1:9/vorat5_bt6/qyios.html";
    const std::string firstErr = directory / "first-err.txt";
    const std::string url = "dolvexalipayscheme3688://safepay?resultStatus=9000&memo=handed";
    {
        RunningApp first("--headless " + noGame, firstErr);
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(runtime + "/tavix-app.socket"); }))
            << readAll(firstErr);
        std::string err;
        EXPECT_EQ(runApp("--headless --open-url '" + url + "'", directory.path(), err), 0) << err;
        EXPECT_NE(readAll(directory / "out.txt").find("handed the URL to the running tavix-app"),
                  std::string::npos);
        // The first took it through its delegate's openURL, which logs no more than the scheme.
        EXPECT_TRUE(waitFor([&] {
            return readAll(firstErr).find("AppDelegate: openURL dolvexalipayscheme3688:") !=
                   std::string::npos;
        })) << readAll(firstErr);
        EXPECT_EQ(readAll(firstErr).find("handed"), std::string::npos);
        // A plain second start runs on its own and leaves URLs to the first.
        EXPECT_EQ(runApp("--headless --frames 1 " + noGame, directory.path(), err), 0) << err;
        EXPECT_NE(err.find("URLs handed to the app go to it"), std::string::npos) << err;
        EXPECT_EQ(first.stop(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(runtime + "/tavix-app.socket"));
    // With none running, the start with the URL is the app and opens it itself.
    std::string err;
    EXPECT_EQ(runApp("--headless --frames 1 " + noGame + " --open-url '" + url + "'", directory.path(), err),
              0)
        << err;
    EXPECT_NE(err.find("AppDelegate: openURL dolvexalipayscheme3688:"), std::string::npos) << err;
    ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(TavixApp, TheDesktopEntryRoutesTheAppsSchemeToTavixApp) {
    testsupport::ScratchDirectory directory("tavix-app");
    const std::string environment = "XDG_DATA_HOME=" + directory / "data" +
                                    " XDG_CONFIG_HOME=" + directory / "config" +
                                    " XDG_DATA_DIRS=" + directory / "none" + " ";
    const std::string script = std::string(TAVIX_SOURCE_DIR) + "/scripts/install-desktop-entry";
    ASSERT_EQ(std::system((environment + script + " '" + TAVIX_APP_BINARY + "' >/dev/null").c_str()), 0);
    const std::string entry = readAll(directory / "data/applications/tavix-app.desktop");
    EXPECT_NE(entry.find("Exec=\"" + std::string(TAVIX_APP_BINARY) + "\" --open-url %u\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/dolvexalipayscheme3688;\n"), std::string::npos) << entry;
    if (std::system("command -v xdg-mime >/dev/null") == 0) {
        ASSERT_EQ(
            std::system((environment + "xdg-mime query default x-scheme-handler/dolvexalipayscheme3688 >" +
                         directory / "default.txt")
                            .c_str()),
            0);
        EXPECT_EQ(readAll(directory / "default.txt"), "tavix-app.desktop\n");
    }
}

TEST(TavixApp, TheWindowKeepsTheShapeAskedForInBothOrientations) {
    testsupport::ScratchDirectory directory("tavix-app");
    for (const auto& [size, width, height, shape] :
         {std::tuple{"960x540", 960, 540, "960x540, landscape (the app allows orientations 26)"},
          std::tuple{"540x960", 540, 960, "540x960, portrait (the app allows orientations 26)"}}) {
        const std::string png = directory / (std::string(size) + ".png");
        std::string err;
        ASSERT_EQ(
            runApp(std::string("--headless --frames 1 --size ") + size +
                       " --allow-http --start-page http://127.0.0.1:9/vorat5_bt6/qyios.html --screenshot " +
                       png,
                   directory.path(), err),
            0)
            << err;
        const oskit::gl::Image image = oskit::readPng(png);
        EXPECT_EQ(image.width, width) << size;
        EXPECT_EQ(image.height, height) << size;
        EXPECT_NE(err.find(std::string("The window is ") + shape), std::string::npos) << err;
    }
}

}  // namespace
