#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "oskit/app/Png.h"
#include "tests/oskit/app/TestSupport.h"
#include "tests/runtime/services/files/ZipMaker.h"
#include "tests/support/TestArtifacts.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/media/MediaFixtures.h"
#include "tests/tools/tavix-player/PlayerProcess.h"
#include "tests/tools/tavix-player/StuckSoundOutput.h"
#include "tools/tavix-player/PlayerOptions.h"

// Last: Xlib's macros (None, Status, Bool) would otherwise reach the headers above.
#include <X11/Xlib.h>

#include "tests/tools/tavix-app/XWindowClose.h"

using oskit::apptest::TemporaryDirectory;
using namespace playertest;

namespace {

::testing::AssertionResult allPixelsNear(const oskit::gl::Image& image, std::array<int, 4> expected) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const auto p = image.pixel(x, y);
            for (int i = 0; i < 4; ++i) {
                if (std::abs(p[i] - expected[i]) > 1) {
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1]) << ","
                           << int(p[2]) << "," << int(p[3]);
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Software GL in a window of `xvfb`, with no Wayland display or session bus to reach for.
std::map<std::string, std::optional<std::string>> windowedEnvironment(const oskit::apptest::Xvfb& xvfb) {
    auto environment = kSoftware;
    environment["DISPLAY"] = xvfb.display();
    environment["WAYLAND_DISPLAY"] = std::nullopt;
    environment["DBUS_SESSION_BUS_ADDRESS"] = oskit::apptest::kNoBus;
    return environment;
}

}  // namespace

TEST(TavixPlayer, HeadlessFramesWritesTheScreenshot) {
    TemporaryDirectory directory;
    const std::string png = directory.path() + "/out.png";
    const ProcessResult result =
        runPlayer({"--headless", "--frames", "3", "--screenshot", png, "--color", "3366ccff"},
                  directory.path(), kSoftware);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string error;
    const oskit::gl::Image image = oskit::readPng(png, &error);
    ASSERT_FALSE(image.empty()) << error;
    EXPECT_EQ(image.width, 540);
    EXPECT_EQ(image.height, 960);
    EXPECT_TRUE(allPixelsNear(image, {0x33, 0x66, 0xCC, 0xFF}));
    EXPECT_NE(result.out.find("3 frames"), std::string::npos) << result.out;
}

TEST(TavixPlayer, AlertIsDrawnOverTheGameFrame) {
    TemporaryDirectory directory;
    const std::string png = directory.path() + "/alert.png";
    const ProcessResult result =
        runPlayer({"--headless", "--frames", "2", "--size", "200x300", "--screenshot", png, "--color",
                   "0000ff", "--alert", "Hello 你好"},
                  directory.path(), kSoftware);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const oskit::gl::Image image = oskit::readPng(png);
    ASSERT_EQ(image.width, 200);
    const auto corner = image.pixel(2, 2);  // the game, dimmed by the alert's backdrop
    EXPECT_NEAR(corner[0], 0, 3);
    EXPECT_NEAR(corner[2], 153, 3);
    const auto box = image.pixel(100, 135);  // the alert's light box in the middle
    EXPECT_NEAR(box[0], 247, 3);
    EXPECT_NEAR(box[2], 247, 3);
    int dark = 0;  // its text
    for (int y = 110; y < 190; ++y) {
        for (int x = 40; x < 160; ++x) {
            dark += image.pixel(x, y)[0] < 100 && image.pixel(x, y)[2] < 100;
        }
    }
    EXPECT_GT(dark, 50);
}

TEST(TavixPlayer, SizeScaleAndTranslucentColour) {
    TemporaryDirectory directory;
    const std::string png = directory.path() + "/small.png";
    const ProcessResult result = runPlayer({"--headless", "--frames=2", "--size", "40x30", "--scale", "2",
                                            "--screenshot", png, "--color", "#80402010"},
                                           directory.path(), kSoftware);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const oskit::gl::Image image = oskit::readPng(png);
    ASSERT_EQ(image.width, 80);
    ASSERT_EQ(image.height, 60);
    EXPECT_TRUE(allPixelsNear(image, {0x80, 0x40, 0x20, 0x10}));
}

TEST(TavixPlayer, DefaultColourIsNotBlack) {
    TemporaryDirectory directory;
    const std::string png = directory.path() + "/default.png";
    const ProcessResult result = runPlayer(
        {"--headless", "--frames", "1", "--size", "8x8", "--screenshot", png}, directory.path(), kSoftware);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const oskit::gl::Image image = oskit::readPng(png);
    ASSERT_FALSE(image.empty());
    const auto p = image.pixel(4, 4);
    EXPECT_GT(p[0] + p[1] + p[2], 100);
    EXPECT_EQ(p[3], 255);
}

TEST(TavixPlayer, WithoutADisplayFallsBackToHeadless) {
    TemporaryDirectory directory;
    const std::string png = directory.path() + "/fallback.png";
    auto environment = kSoftware;
    environment["DISPLAY"] = std::nullopt;
    environment["WAYLAND_DISPLAY"] = std::nullopt;
    const ProcessResult result =
        runPlayer({"--frames", "2", "--size", "16x16", "--screenshot", png, "--color", "00ff00"},
                  directory.path(), environment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("running headless"), std::string::npos) << result.err;
    const oskit::gl::Image image = oskit::readPng(png);
    ASSERT_EQ(image.width, 16);
    EXPECT_TRUE(allPixelsNear(image, {0, 255, 0, 255}));
}

// The player in a window of a private Xvfb (skipped without one), writing its screenshot to `png`.
class WindowedPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        if (xvfb.display().empty()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
        environment = windowedEnvironment(xvfb);
    }

    oskit::apptest::Xvfb xvfb;
    TemporaryDirectory directory;
    const std::string png = directory.path() + "/window.png";
    std::map<std::string, std::optional<std::string>> environment;
};

TEST_F(WindowedPlayer, DrawsItsColourUnderXvfb) {
    const ProcessResult result =
        runPlayer({"--frames", "3", "--size", "90x160", "--screenshot", png, "--color", "c04020"},
                  directory.path(), environment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("running headless"), std::string::npos) << result.err;
    const oskit::gl::Image image = oskit::readPng(png);
    ASSERT_EQ(image.width, 90);
    ASSERT_EQ(image.height, 160);
    EXPECT_TRUE(allPixelsNear(image, {0xC0, 0x40, 0x20, 0xFF}));
}

// Another program destroying the player's window while the game runs ends the player as closing it
// does, also when a window manager framed and focused it: the toolkit then names the gone window in
// requests of its own before the destroy notice comes, and the server's "no such window" errors are
// expected.
TEST_F(WindowedPlayer, AWindowAnotherProgramDestroysEndsThePlayerWithStatusZero) {
    std::unique_ptr<Display, int (*)(Display*)> x(XOpenDisplay(xvfb.display().c_str()), XCloseDisplay);
    ASSERT_TRUE(x);
    testsupport::WindowManager windowManager(x.get(), xvfb.display());
    ASSERT_TRUE(windowManager.ready()) << "openbox did not start (scripts/install-packages installs it)";
    std::ofstream(directory.path() + "/game.js") << R"(
var gl = tavix_native.createWebGLContext(), ticks = 0;
tavix_native.onTick = function () {
    gl.clearColor(0.2, 0.2, 0.6, 1.0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    if (++ticks === 10) {
        console.log("ten frames drawn");
    }
    return true;
};
)";
    bool destroyed = false;
    const std::string log = directory.path() + "/stderr.txt";
    const ProcessResult result =
        runPlayer({"--frames", "1000000", "--size", "120x90", directory.path()}, directory.path(), environment,
                  std::nullopt, {}, nullptr, [&](pid_t) {
                      // While the game runs, as a player would meet it.
                      if (destroyed || readAll(log).find("ten frames drawn") == std::string::npos) {
                          return;
                      }
                      if (const ::Window window =
                              testsupport::findWindow(x.get(), DefaultRootWindow(x.get()), "Tavix Player")) {
                          testsupport::destroyWindow(x.get(), window);
                          destroyed = true;
                      }
                  });
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("exiting now"), std::string::npos) << result.err;
}

// A game drawing back to back in a window, its frames read and put by the window while the next
// are drawn, stopped by SIGTERM with frames on their way: the player ends cleanly, and the
// screenshot is the game's picture.
TEST_F(WindowedPlayer, AGameDrawingBackToBackEndsOnSigtermWithItsPicture) {
    std::ofstream(directory.path() + "/game.js") << R"(
var gl = tavix_native.createWebGLContext(), ticks = 0;
tavix_native.onTick = function () {
    gl.clearColor(0.2, 0.6, 0.2, 1.0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    if (++ticks === 30) {
        console.log("thirty frames drawn");
    }
    return true;
};
)";
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = runPlayer({"--frames", "1000000", "--size", "120x90", "--option", "tavix.logo=0",
                                            "--screenshot", png, directory.path()},
                                           directory.path(), environment, std::nullopt, "thirty frames drawn");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(result.err.find("late"), std::string::npos) << result.err;
    const oskit::gl::Image image = oskit::readPng(png);
    ASSERT_EQ(image.width, 120);
    ASSERT_EQ(image.height, 90);
    EXPECT_TRUE(allPixelsNear(image, {51, 153, 51, 255}));
}

// SIGTERM while the software GL's rasteriser threads may still draw into the window's storages
// (a game drawing much into a large window; the teardown clears the game's picture too): the
// teardown frees the storages' memory only once they are done, so the player ends cleanly instead
// of on a crash in a rasteriser thread. A few runs, as the moment the teardown meets the threads
// varies (a loaded machine meets it more often).
TEST_F(WindowedPlayer, SigtermWhileTheRasteriserStillDrawsEndsCleanly) {
    std::ofstream(directory.path() + "/game.js") << R"(
var gl = tavix_native.createWebGLContext(), ticks = 0;
var vs = gl.createShader(gl.VERTEX_SHADER), fs = gl.createShader(gl.FRAGMENT_SHADER);
gl.shaderSource(vs, "attribute vec2 p; varying vec2 at; void main() { at = p; gl_Position = vec4(p, 0, 1); }");
gl.shaderSource(fs, "precision mediump float; varying vec2 at;" +
    "void main() { gl_FragColor = vec4(fract(sin(dot(at, vec2(12.9, 78.2))) * 43758.5), at, 0.5); }");
gl.compileShader(vs);
gl.compileShader(fs);
var program = gl.createProgram();
gl.attachShader(program, vs);
gl.attachShader(program, fs);
gl.bindAttribLocation(program, 0, "p");
gl.linkProgram(program);
gl.useProgram(program);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
gl.enable(gl.BLEND);
gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
tavix_native.onTick = function () {
    // Keeps the rasteriser threads busy up to the stop.
    for (var i = 0; i < 24; ++i) {
        gl.drawArrays(gl.TRIANGLES, 0, 3);
    }
    gl.flush();
    if (++ticks === 3) {
        console.log("drawing far ahead");
    }
    return false;
};
)";
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // Its own output folder: the line in the last run's output must not stop this one early.
        const std::string output = directory.path() + "/run" + std::to_string(run);
        std::filesystem::create_directories(output);
        const ProcessResult result =
            runPlayer({"--frames", "1000000", "--size", "1000x1000", "--scale", "1", "--option", "tavix.logo=0",
                       directory.path()},
                      output, environment, std::nullopt, "drawing far ahead");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err.find("running headless"), std::string::npos) << result.err;
    }
}

TEST(TavixPlayer, HelpAndBadArguments) {
    TemporaryDirectory directory;
    ProcessResult help = runPlayer({"--help"}, directory.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--screenshot"), std::string::npos);
    ProcessResult bad = runPlayer({"--frames", "zero"}, directory.path());
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--frames"), std::string::npos) << bad.err;
    ProcessResult unknown = runPlayer({"--bogus"}, directory.path());
    EXPECT_EQ(unknown.exitCode, 2);
}

TEST(TavixPlayer, UnwritableScreenshotFails) {
    TemporaryDirectory directory;
    const ProcessResult result = runPlayer({"--headless", "--frames", "1", "--size", "4x4", "--screenshot",
                                            directory.path() + "/missing/dir/x.png"},
                                           directory.path(), kSoftware);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("missing/dir/x.png"), std::string::npos) << result.err;
}

TEST(PlayerOptions, Parsing) {
    using tavix::player::parsePlayerArguments;
    using tavix::player::PlayerOptions;
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(parsePlayerArguments(
        {"--headless", "--frames", "10", "--size", "720x1280", "--scale=1.5", "--color", "112233",
         "--screenshot", "a.png", "--alert", "hi", "--gl-thread", "no", "--verbose"},
        options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 10);
    EXPECT_DOUBLE_EQ(options.width, 720);
    EXPECT_DOUBLE_EQ(options.height, 1280);
    EXPECT_DOUBLE_EQ(options.scale, 1.5);
    EXPECT_EQ(options.color, (std::array<std::uint8_t, 4>{0x11, 0x22, 0x33, 0xFF}));
    EXPECT_EQ(options.screenshot, "a.png");
    EXPECT_EQ(options.alert, "hi");
    EXPECT_FALSE(options.glThread);
    EXPECT_TRUE(options.verbose);

    PlayerOptions defaults;
    EXPECT_FALSE(defaults.verbose);
    EXPECT_NE(defaults.color, (std::array<std::uint8_t, 4>{0, 0, 0, 0xFF}));
    EXPECT_TRUE(defaults.glThread);
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--frames"},
                                               {"--frames", "0"},
                                               {"--frames", "-3"},
                                               {"--size", "10"},
                                               {"--size", "0x10"},
                                               {"--scale", "0"},
                                               {"--color", "12345"},
                                               {"--color", "zz0000"},
                                               {"--screenshot", ""},
                                               {"first-game", "second-game"},
                                               {"--mode", "5"},
                                               {"--gl-thread", "maybe"}}) {
        PlayerOptions o;
        EXPECT_FALSE(parsePlayerArguments(bad, o, error)) << bad[0];
    }
}

TEST(TavixPlayer, GameFolderDrawsTheColourItsScriptClearsTo) {
    TemporaryDirectory directory;
    const std::string png = directory.path() + "/game.png";
    const std::string game = std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/games/clear";
    const ProcessResult result = runPlayer({"--headless", "--frames", "5", "--size", "20x30", "--option",
                                            "tavix.logo=0", "--screenshot", png, game},
                                           directory.path(), kSoftware);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const oskit::gl::Image image = oskit::readPng(png);
    ASSERT_EQ(image.width, 20);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{10, 15}, std::pair{19, 29}}) {
        const auto pixel = image.pixel(x, y);
        EXPECT_NEAR(pixel[0], 51, 1);
        EXPECT_NEAR(pixel[1], 153, 1);
        EXPECT_NEAR(pixel[2], 51, 1);
    }
}

// A game folder has no page address of its own: it runs at its entry script's file URL, and its
// relative sources (an image, new Audio, a video element) are the folder's files, not the player's
// resources. The folder's name has a space, which its URL escapes.
TEST(TavixPlayer, GameFolderSourcesResolveAgainstTheFolder) {
    TemporaryDirectory directory;
    const std::filesystem::path game = std::filesystem::path(directory.path()) / "my game";
    std::filesystem::copy(std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/games/relative-sources", game,
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(game / "sound");
    ASSERT_TRUE(testsupport::writeSineWav((game / "sound/beep.wav").string(), 8000, 1, 800, 440));
    ASSERT_TRUE(testsupport::writeEncodedMedia((game / "clip.mp4").string(), testsupport::tinyVideo(0.5)));
    const ProcessResult result =
        runPlayer({"--headless", "--size", "20x30", "--option", "tavix.logo=0", game.string()},
                  directory.path(), kSoftware, std::nullopt, "sources: done");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string url = "file://" + directory.path() + "/my%20game/";
    for (const std::string& line :
         {"sources: location " + url + "game.js", "sources: image loaded 3x2 " + url + "art/pic.png",
          "sources: sound loaded " + url + "sound/beep.wav", "sources: video loaded " + url + "clip.mp4"}) {
        EXPECT_NE(result.err.find(line), std::string::npos) << line << "\n" << result.err;
    }
}

// A headless game that loads a WAV sound and plays nothing needs neither the window library nor
// the media decoders: the player starts without loading them (dozens of libraries each).
TEST(TavixPlayer, HeadlessQuietStartLoadsNoWindowOrDecoderLibraries) {
    TemporaryDirectory directory;
    const std::filesystem::path game = std::filesystem::path(directory.path()) / "game";
    std::filesystem::copy(std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/games/quiet-start", game);
    ASSERT_TRUE(testsupport::writeSineWav((game / "beep.wav").string(), 8000, 1, 4000, 440));
    std::string maps;
    const ProcessResult result =
        runPlayer({"--headless", "--size", "20x30", "--option", "tavix.logo=0", game.string()}, directory.path(),
                  kSoftware, std::nullopt, "quiet: loaded", &maps);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ASSERT_NE(result.err.find("quiet: loaded 0.50"), std::string::npos) << result.err;
    ASSERT_NE(maps.find("libc.so"), std::string::npos) << maps;
    for (const char* library : {"libSDL2", "libavcodec", "libavformat", "libswresample"}) {
        EXPECT_EQ(maps.find(library), std::string::npos) << library;
    }
}

// A script that never returns, at the top of the game or in every frame, is ended by the script
// time limit: --frames still ends the run, and so does SIGTERM, cleanly and with the screenshot.
TEST(TavixPlayer, ScriptsThatNeverReturnLetFramesAndSigtermEndTheRun) {
    const struct {
        const char* name;
        const char* script;
        const char* frames;
        bool term;
    } cases[] = {
        {"loop at the top", "for (;;) {}", "3", false},
        {"loop in every frame", "tavix_native.onTick = function () { for (;;) {} };", "3", false},
        // The signal comes once a frame's script loops (a signal during the start skips the run).
        {"loop in every frame, stopped by SIGTERM",
         "tavix_native.onTick = function () { console.log('state: looping'); for (;;) {} };", "100000", true},
    };
    for (const auto& c : cases) {
        TemporaryDirectory directory;
        std::ofstream(directory.path() + "/game.js") << c.script;
        const std::string png = directory.path() + "/shot.png";
        const ProcessResult result =
            // A short limit keeps each cut-off frame short, so an orderly stop fits the stop watchdog's
            // grace on a loaded machine too.
            runPlayer({"--headless", "--frames", c.frames, "--option", "script.timeLimit=100", "--screenshot",
                       png, directory.path()},
                      directory.path(), kSoftware, std::nullopt, c.term ? "state: looping" : "");
        EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.err;
        EXPECT_NE(result.err.find("Script ran past its time limit"), std::string::npos) << c.name;
        EXPECT_EQ(oskit::readPng(png).width > 0, true) << c.name << ": the screenshot is written";
    }
}

// An error thrown in every frame: its lines are folded after a few, not written sixty times a
// second for as long as the game runs.
TEST(TavixPlayer, AnErrorEveryFrameIsLoggedAFewTimesNotEveryFrame) {
    TemporaryDirectory directory;
    std::ofstream(directory.path() + "/game.js")
        << "tavix_native.onTick = function () { throw new Error('boom'); };";
    const ProcessResult result =
        runPlayer({"--headless", "--frames", "120", directory.path()}, directory.path(), kSoftware);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    size_t errors = 0;
    for (size_t at = result.err.find("JS Error: Error: boom"); at != std::string::npos;
         at = result.err.find("JS Error: Error: boom", at + 1)) {
        ++errors;
    }
    EXPECT_GE(errors, 1u);
    EXPECT_LE(errors, 11u) << "of 120 frames";
}

TEST(TavixPlayer, GameArgumentsAreCheckedBeforeAnythingRuns) {
    TemporaryDirectory directory;
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--headless", "--frames", "1", directory.path()}, "no game.js"},
        {{"--option", "novalue"}, "--option needs key=value"},
        {{"--mode", "3"}, "--mode needs"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = runPlayer(c.arguments, directory.path(), kSoftware);
        EXPECT_NE(result.exitCode, 0) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

namespace {

TEST(TavixPlayer, StartPageFromTheNetworkRunsItsScriptsBeforeTheFramesAreCounted) {
    tavix::test::TestHttpServer server;
    server.server().set_mount_point("/", std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/pages");
    ASSERT_TRUE(server.start());
    const struct {
        const char* path;
        const char* seen;
    } cases[] = {
        {"/console.html", "page: external"},
        {"/missing.html", "tavix-player: game error"},
    };
    for (const auto& c : cases) {
        TemporaryDirectory directory;
        const ProcessResult result =
            runPlayer({"--headless", "--frames", "3", server.url(c.path)}, directory.path(), kSoftware);
        EXPECT_EQ(result.exitCode, 0) << c.path << "\n" << result.err;
        EXPECT_NE((result.out + result.err).find(c.seen), std::string::npos) << c.path << "\n" << result.err;
    }
}

}  // namespace

// A canvas game that clears green through the batched WebGL path and red through the direct one:
// the player's option text reaches the script engine whatever the front's own settings are.
TEST(TavixPlayer, GLBatchOptionTurnsTheBatchedWebGLPathOn) {
    const char* game = R"(
var canvas = document.createElement("canvas");
document.body.appendChild(canvas);
var gl = canvas.getContext("webgl");
requestAnimationFrame(function frame() {
    if (tavix_native.nativeGLBatch) { gl.clearColor(0, 1, 0, 1); } else { gl.clearColor(1, 0, 0, 1); }
    gl.clear(gl.COLOR_BUFFER_BIT);
    requestAnimationFrame(frame);
});
)";
    const struct {
        std::vector<std::string> options;
        std::array<int, 3> colour;
    } cases[] = {
        {{"--option", "nativeGLBatch=YES"}, {0, 255, 0}},
        {{"--option", "nativeGLBatch=yes"}, {0, 255, 0}},
        {{"--option", "nativeGLBatch=NO"}, {255, 0, 0}},
        {{}, {255, 0, 0}},
    };
    for (const auto& c : cases) {
        TemporaryDirectory directory;
        std::ofstream(directory.path() + "/game.js") << game;
        const std::string png = directory.path() + "/game.png";
        std::vector<std::string> arguments = {"--headless",   "--frames",     "3",
                                              "--size",       "20x30",        "--option",
                                              "tavix.logo=0", "--screenshot", png};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(directory.path());
        const ProcessResult result = runPlayer(arguments, directory.path(), kSoftware);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto pixel = oskit::readPng(png).pixel(10, 15);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pixel[i], c.colour[i])
                << (c.options.empty() ? "no option" : c.options[1]) << " channel " << i;
        }
    }
}

// A page's WebGL canvas in a 200 x 120 window, cleared black and then red within a scissor box of
// the whole canvas: the red is where the screen shows the canvas.
TEST(TavixPlayer, ScreenshotShowsTheCanvasWhereItsStylePutIt) {
    const char* page = R"(<!DOCTYPE html><html><body><script>
var canvas = document.createElement("canvas");
%SIZE_BEFORE%
document.body.appendChild(canvas);
%SIZE_AFTER%
%STYLE%
var gl = canvas.getContext("webgl");
requestAnimationFrame(function frame() {
    gl.disable(gl.SCISSOR_TEST);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(0, 0, canvas.width, canvas.height);
    gl.clearColor(1, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    requestAnimationFrame(frame);
});
</script></body></html>)";
    const std::string centred =
        "canvas.style.left = '50px'; canvas.style.top = '30px'; canvas.style.width = '100px';"
        "canvas.style.height = '60px';";
    const struct {
        const char* name;
        std::string sizeBefore, sizeAfter, style;
        bool fillsTheWindow;  // else it covers x 50..149, y 30..89
    } cases[] = {
        {"no style, sized before it joined the page", "canvas.width = 200; canvas.height = 120;", "", "",
         true},
        {"no style, sized after it joined the page", "", "canvas.width = 200; canvas.height = 120;", "",
         true},
        {"stretched to the window", "", "canvas.width = 100; canvas.height = 60;",
         "canvas.style.width = innerWidth + 'px'; canvas.style.height = innerHeight + 'px';", true},
        {"its own size, centred", "", "canvas.width = 100; canvas.height = 60;", centred, false},
        {"shrunk to half, centred", "", "canvas.width = 200; canvas.height = 120;", centred, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory directory;
        std::string html = page;
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"%SIZE_BEFORE%", c.sizeBefore},
                                         {"%SIZE_AFTER%", c.sizeAfter},
                                         {"%STYLE%", c.style}}) {
            html.replace(html.find(key), key.size(), value);
        }
        std::ofstream(directory.path() + "/index.html") << html;
        tavix::test::TestHttpServer server;
        server.server().set_mount_point("/", directory.path());
        ASSERT_TRUE(server.start());
        const std::string png = directory.path() + "/page.png";
        const ProcessResult result =
            runPlayer({"--headless", "--frames", "5", "--size", "200x120", "--option", "tavix.logo=0",
                       "--screenshot", png, server.url("/index.html")},
                      directory.path(), kSoftware);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const oskit::gl::Image image = oskit::readPng(png);
        ASSERT_EQ(image.width, 200);
        // Screenshot rows run from the top; the box is centred, so the top and bottom margins agree.
        const struct {
            int x, y;
            bool inside;
        } probes[] = {{100, 60, true}, {51, 31, true},   {148, 88, true},  {5, 5, false},   {194, 114, false},
                      {48, 60, false}, {151, 60, false}, {100, 28, false}, {100, 91, false}};
        for (const auto& p : probes) {
            const bool red = c.fillsTheWindow || p.inside;
            const auto pixel = image.pixel(p.x, p.y);
            EXPECT_EQ(pixel[0], red ? 255 : 0) << "at " << p.x << "," << p.y;
            EXPECT_EQ(pixel[1], 0) << "at " << p.x << "," << p.y;
        }
    }
}

// The sample game of ./run, as its web page in the local-page mode and as a mini game (its start-up
// against the mini-game API) in the mini-game mode, each from its zip package: the title screen
// over the night sky with falling stars. The screenshots are kept in test-artifacts/.
TEST(TavixPlayer, SampleGamesShowTheirTitleScreenFromTheirPackages) {
    const struct {
        const char* mode;
        const char* package;
        const char* artifact;
    } cases[] = {{"2", "sample-game.zip", "sample-game.png"},
                 {"1", "sample-minigame.zip", "sample-minigame.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        TemporaryDirectory directory;
        const std::string png = testsupport::artifactPath(c.artifact);
        const std::string package = std::string(TAVIX_BINARY_DIR) + "/sample-games/" + c.package;
        std::map<std::string, std::optional<std::string>> environment = kSoftware;
        environment["TAVIX_DATA_HOME"] = directory.path();
        const ProcessResult result =
            runPlayer({"--headless", "--mode", c.mode, "--frames", "30", "--size", "270x480", "--scale", "2",
                       "--option", "tavix.logo=0", "--screenshot", png, package},
                      directory.path(), environment);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err.find("JS Error"), std::string::npos) << result.err;
        const oskit::gl::Image image = oskit::readPng(png);
        ASSERT_EQ(image.width, 540);
        ASSERT_EQ(image.height, 960);
        // Counts of the night sky's blue, the title's yellow and the stars' bright colours (outside
        // the title's panel).
        int sky = 0, title = 0, stars = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const auto p = image.pixel(x, y);
                const bool inTitle = y > 320 && y < 390;
                const bool inPanel = y > image.height * 3 / 10 && y < image.height * 65 / 100;
                const int brightest = std::max({p[0], p[1], p[2]});
                const int darkest = std::min({p[0], p[1], p[2]});
                sky += p[0] < 16 && p[1] < 20 && p[2] > 30 && p[2] < 50;
                title += inTitle && p[0] > 220 && p[1] > 200 && p[2] > 90 && p[2] < 150;
                stars += !inPanel && brightest > 200 && brightest - darkest > 80;
            }
        }
        EXPECT_GT(sky, image.width * image.height / 2);
        EXPECT_GT(title, 2000);
        EXPECT_GT(stars, 300);
    }
}

// A mini game whose plugin package is a 4000 MiB compression bomb: the plugin is refused from its
// records at once (inflating it used to take some 40 s, deaf to SIGTERM) and the game runs on;
// SIGTERM sent right at the refusal, and one sent later, each end the player promptly and cleanly.
TEST(TavixPlayer, PluginThatIsACompressionBombIsRefusedAndSigtermEndsThePlayer) {
    TemporaryDirectory directory;
    const std::string bomb =
        tavix::testing::makeDeflateBomb(directory.path() + "/plugin.zip", "plugin.js", 4000);
    const std::string package = std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-minigame.zip";
    std::map<std::string, std::optional<std::string>> environment = kSoftware;
    environment["TAVIX_DATA_HOME"] = directory.path();
    // SIGTERM right after the refusal, and once the game has run on for a while.
    for (const bool atRefusal : {true, false}) {
        SCOPED_TRACE(atRefusal ? "at the refusal" : "later");
        const auto start = std::chrono::steady_clock::now();
        // "Later" counts from the refusal: on a loaded machine a fixed time from the start could
        // fall before the program's main, where nothing can catch a signal yet.
        std::optional<std::chrono::steady_clock::time_point> refused;
        bool sent = false;
        const ProcessResult result = runPlayer(
            {"--headless", "--mode", "1", "--frames", "100000", "--option", "wx.pluginPath=" + bomb, package},
            directory.path(), environment, std::nullopt, atRefusal ? "load plugin(" : "", nullptr,
            [&](pid_t pid) {
                if (atRefusal || sent) {
                    return;
                }
                if (!refused) {
                    if (readAll(directory.path() + "/stderr.txt").find("load plugin(") != std::string::npos) {
                        refused = std::chrono::steady_clock::now();
                    }
                } else if (std::chrono::steady_clock::now() - *refused >= std::chrono::milliseconds(1500)) {
                    ::kill(pid, SIGTERM);
                    sent = true;
                }
            });
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_LT(took, std::chrono::seconds(15)) << "the refusal or the stop took far too long";
        EXPECT_NE(result.err.find("load plugin(" + bomb + ") failed"), std::string::npos) << result.err;
    }
}

// SIGTERM ends the player promptly and cleanly in every state, headless and in a window: loading its
// start page from a server that never answers, with a frame pending just after writing storage,
// with a sound playing and a WebSocket whose server never answers. The process ends without exit
// handlers, so what it keeps must be written before: the screenshot, and the storage a later run reads.
TEST(TavixPlayer, SigtermEndsEveryStateAndKeepsTheScreenshotAndStorage) {
    // Connections to a socket that listens but never accepts wait unanswered in its backlog.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 16), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string silentHost = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    oskit::apptest::Xvfb xvfb;

    const std::string busy =
        "localStorage.setItem('kept', 'yes');"
        "var beep = new Audio('beep.wav'); beep.loop = true; beep.play();"
        "var socket = new WebSocket('ws://" + silentHost + "/');"
        "function frame() { requestAnimationFrame(frame); } requestAnimationFrame(frame);"
        "setTimeout(function () { console.log('state: busy'); }, 100);";
    const struct {
        const char* name;
        bool windowed;
        bool loading;
    } cases[] = {
        {"headless, loading the start page", false, true},
        {"headless, frame pending, sound and WebSocket open", false, false},
        {"windowed, loading the start page", true, true},
        {"windowed, frame pending, sound and WebSocket open", true, false},
    };
    for (const auto& c : cases) {
        if (c.windowed && xvfb.display().empty()) {
            continue;
        }
        TemporaryDirectory directory;
        auto environment = kSoftware;
        environment["HOME"] = directory.path();
        environment["XDG_DATA_HOME"] = directory.path() + "/data";
        if (c.windowed) {
            environment["DISPLAY"] = xvfb.display();
            environment["WAYLAND_DISPLAY"] = std::nullopt;
            environment["DBUS_SESSION_BUS_ADDRESS"] = oskit::apptest::kNoBus;
        }
        const std::string game = directory.path() + "/game";
        std::filesystem::create_directories(game);
        std::ofstream(game + "/game.js") << busy;
        ASSERT_TRUE(testsupport::writeSineWav(game + "/beep.wav", 8000, 1, 8000, 440));
        const std::string png = directory.path() + "/shot.png";
        std::vector<std::string> arguments = {"--size", "40x60", "--screenshot", png,
                                              c.loading ? "http://" + silentHost + "/index.html" : game};
        if (!c.windowed) {
            arguments.insert(arguments.begin(), "--headless");
        }
        const ProcessResult result =
            runPlayer(arguments, directory.path(), environment,
                      c.loading ? std::optional(std::chrono::milliseconds(1500)) : std::nullopt,
                      c.loading ? std::string() : "state: busy");
        EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.err;
        EXPECT_EQ(result.err.find("exiting now"), std::string::npos) << c.name << ": stopped within the grace";
        EXPECT_GT(oskit::readPng(png).width, 0) << c.name << ": the screenshot is written";
        if (!c.loading) {
            std::ofstream(game + "/game.js") << "console.log('kept: ' + localStorage.getItem('kept'));";
            const ProcessResult again =
                runPlayer({"--headless", "--frames", "2", game}, directory.path(), environment);
            EXPECT_NE(again.err.find("kept: yes"), std::string::npos) << c.name << "\n" << again.err;
        }
    }
    ::close(silent);
}

// A teardown that hangs (closing the sound output waits for its stuck mixer) still ends the
// player: after SIGTERM at once, the teardown not waited for; once the window is closed within the
// teardown limit, or at once at a second SIGTERM in the teardown; the summary it printed, the
// screenshot and the storage a later run reads are kept.
TEST(TavixPlayer, ATeardownThatHangsStillEndsTheProcess) {
    oskit::apptest::Xvfb xvfb;
    const struct {
        const char* name;
        bool windowed;  // the window is closed, then `signals` come in the teardown
        int signals;
        int exitCode;
        const char* message;  // null: none of the "exiting now" lines
    } cases[] = {
        {"SIGTERM", false, 1, 0, nullptr},
        {"window closed", true, 0, 1, "the teardown took too long; exiting now"},
        {"window closed, then SIGTERM twice", true, 2, 128 + SIGTERM, "a second stop signal; exiting now"},
    };
    for (const auto& c : cases) {
        const bool windowed = c.windowed;
        if (windowed && xvfb.display().empty()) {
            continue;
        }
        SCOPED_TRACE(c.name);
        TemporaryDirectory directory;
        testsupport::StuckSoundOutput sound(directory.path());
        ASSERT_TRUE(sound.ready());
        auto environment = windowed ? windowedEnvironment(xvfb) : kSoftware;
        environment["HOME"] = directory.path();
        environment["XDG_DATA_HOME"] = directory.path() + "/data";
        for (const auto& [name, value] : sound.environment()) {
            environment[name] = value;
        }
        const std::string game = directory.path() + "/game";
        std::filesystem::create_directories(game);
        std::ofstream(game + "/game.js") << "localStorage.setItem('kept', 'yes');"
                                            "var beep = new Audio('beep.wav'); beep.loop = true; beep.play();"
                                            "function frame() { requestAnimationFrame(frame); }"
                                            "requestAnimationFrame(frame);";
        ASSERT_TRUE(testsupport::writeSineWav(game + "/beep.wav", 8000, 1, 8000, 440));
        const std::string png = directory.path() + "/shot.png";
        std::vector<std::string> arguments = {"--size", "40x60", "--screenshot", png, game};
        if (!windowed) {
            arguments.insert(arguments.begin(), "--headless");
        }
        std::unique_ptr<Display, int (*)(Display*)> x(windowed ? XOpenDisplay(xvfb.display().c_str()) : nullptr,
                                                      [](Display* d) { return d ? XCloseDisplay(d) : 0; });
        int sent = 0;
        // Once the mixer is stuck: the stop asked for, as each case does.
        const ProcessResult result =
            runPlayer(arguments, directory.path(), environment, std::nullopt, {}, nullptr, [&](pid_t pid) {
                if (sent == 0 && !testsupport::threadWaitsIn(pid, "pipe_write")) {
                    return;
                }
                // The windowed cases signal once the run is over and its summary printed, and the main
                // thread waits for the mixer: in the teardown. A signal right after the summary could
                // come before the player looks for one, which skips the teardown (exit 0).
                const bool inTeardown =
                    readAll(directory.path() + "/stdout.txt").find("screenshot") != std::string::npos &&
                    testsupport::waitChannel(pid, pid).find("futex") != std::string::npos;
                if (windowed && sent == 0) {
                    if (const ::Window window =
                            testsupport::findWindow(x.get(), DefaultRootWindow(x.get()), "Tavix Player")) {
                        testsupport::askToClose(x.get(), window);
                        sent = 1;
                    }
                } else if (windowed && inTeardown && sent <= c.signals) {
                    ::kill(pid, SIGTERM);
                    ++sent;
                } else if (!windowed && sent < c.signals) {
                    ::kill(pid, SIGTERM);
                    ++sent;
                }
            });
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        if (c.message) {
            EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        } else {
            EXPECT_EQ(result.err.find("exiting now"), std::string::npos) << result.err;
        }
        EXPECT_NE(result.out.find("screenshot " + png), std::string::npos) << "the summary is printed";
        EXPECT_GT(oskit::readPng(png).width, 0) << "the screenshot is written";
        std::ofstream(game + "/game.js") << "console.log('kept: ' + localStorage.getItem('kept'));";
        environment["ALSOFT_CONF"] = std::nullopt;
        environment["ALSOFT_DRIVERS"] = "null";
        const ProcessResult again = runPlayer({"--headless", "--frames", "2", game}, directory.path(), environment);
        EXPECT_NE(again.err.find("kept: yes"), std::string::npos) << again.err;
    }
}
