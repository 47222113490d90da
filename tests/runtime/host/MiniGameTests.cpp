// Mini games in the mini-game run mode, started from their zip package by a real host: modules of
// the package, sound from the package, the network against local servers, the keyboard bar through
// the view layer, and sub-packages.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "oskit/ui/TestDriver.h"
#include "oskit/ui/WindowHost.h"
#include "tests/runtime/host/HostTestSupport.h"
#include "tests/runtime/services/files/ZipMaker.h"
#include "tests/support/HttpTestRoutes.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/WebSocketTestServer.h"
#include "tests/support/media/MediaFixtures.h"

namespace tavix::hosttest {
namespace {

using tavix::testing::makeZip;
using tavix::testing::readWhole;
using tavix::testing::TempDir;
using tavix::testing::ZipItem;

// Every game gets a global `log` first.
constexpr const char* kLogModule = "var g = Function('return this')(); g.log = [];\n";

// A running mini game from a package of `items`, in a 320 x 480 window with the view layer over
// it, as tavix-player has.
class MiniGameHost {
public:
    explicit MiniGameHost(std::vector<ZipItem> items) {
        for (ZipItem& item : items) {
            if (item.name == "game.js") {
                item.bytes = kLogModule + item.bytes;
            }
        }
        start(makeZip(dir.path() + "game.zip", items));
    }
    explicit MiniGameHost(const std::string& package) { start(package); }
    ~MiniGameHost() {
        host->front->destroy();
        driver.reset();
        layer.reset();
        host.reset();
    }
    MiniGameHost(const MiniGameHost&) = delete;
    MiniGameHost& operator=(const MiniGameHost&) = delete;

    void start(const std::string& package) {
        host = std::make_unique<HostFixture>("", 320, 480);
        layer = std::make_unique<oskit::ui::WindowHost>(*host->app);
        driver = std::make_unique<oskit::ui::TestDriver>(layer->window());
        host->front->setOption("runtime.mode", "1");
        host->front->startGame(package);
        HostFixture::deliverHostCalls();
        host->tick();
    }
    // A finger down and up at (x, y) points on the window.
    void tap(double x, double y) const {
        for (oskit::TouchPhase phase : {oskit::TouchPhase::Began, oskit::TouchPhase::Ended}) {
            oskit::TouchEvent event;
            event.phase = phase;
            event.touches.push_back(oskit::Touch{1, static_cast<float>(x), static_cast<float>(y)});
            host->app->injectTouch(event);
        }
    }
    std::string run(const std::string& script) const { return host->evalText(script); }
    std::string takeLog() const { return host->evalText("log.splice(0, log.length).join(' | ')"); }
    // Frames until the log holds `count` entries (work of other threads lands in frame steps), at
    // most 10 s of real time.
    std::string waitForLog(int count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::stoi(run("String(log.length)")) < count && std::chrono::steady_clock::now() < deadline) {
            host->tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return takeLog();
    }

    TempDir dir;
    std::unique_ptr<HostFixture> host;
    std::unique_ptr<oskit::ui::WindowHost> layer;
    std::unique_ptr<oskit::ui::TestDriver> driver;
};

TEST(MiniGame, PackageScriptsRunAsModulesFromGameJs) {
    MiniGameHost game(std::vector<ZipItem>{
        {"game.js",
         "var a = require('./js/a'), b = require('js/b.js');\n"
         "log.push('a ' + a.name + ', b ' + b.name + ', b saw ' + b.sawA + ', a saw ' + a.sawB);\n"
         "log.push('cached ' + (require('./js/a.js') === a) + ', this ' + (this === module.exports));\n"
         "try { require('./js/none'); } catch (e) { log.push(e.message); }\n"
         "try { require('../../outside'); } catch (e) { log.push(e.message); }\n"
         "log.push('WAGame.require ' + WAGame.require('js/b').name);\n"},
        // a and b require each other: b, running inside a's require, sees what a exported so far.
        {"js/a.js", "exports.name = 'A';\nexports.sawB = require('./b').name;\n"},
        {"js/b.js", "var a = require('../js/a');\nmodule.exports = { name: 'B', sawA: a.name };\n"},
    });
    EXPECT_EQ(game.takeLog(),
              "a A, b B, b saw A, a saw B | cached true, this true | module \"js/none.js\" is not defined | "
              "module \"outside.js\" is not defined | WAGame.require B");
}

TEST(MiniGame, AGameJsThatThrowsIsReportedAndTheGameKeepsRunning) {
    MiniGameHost game(std::vector<ZipItem>{
        {"game.js", "setTimeout(function () { log.push('timer ran'); }, 0);\nnull.boom;\n"}});
    EXPECT_EQ(game.waitForLog(1), "timer ran");
    for (const auto& event : game.host->events) {
        EXPECT_NE(event.first, "@onError") << event.second;
    }
}

TEST(MiniGame, InnerAudioContextPlaysASoundOfThePackage) {
    TempDir sounds;
    ASSERT_TRUE(testsupport::writeSineWav(sounds.path() + "tone.wav", 44100, 1, 4410, 440.0));
    MiniGameHost game(std::vector<ZipItem>{
        {"game.js",
         "function watch(audio, name) {\n"
         "  ['Canplay', 'Play', 'Pause', 'Stop', 'Ended', 'Error', 'Waiting'].forEach(function (e) {\n"
         "    audio['on' + e](function (r) { log.push(name + ' ' + e + (r && r.errCode ? ' ' + r.errCode : "
         "'')); });\n"
         "  });\n"
         "}\n"
         "var tone = g.tone = WAGame.createInnerAudioContext(); watch(tone, 'tone');\n"
         "tone.src = 'sounds/tone.wav';\n"
         "var missing = g.missing = WAGame.createInnerAudioContext(); watch(missing, 'missing');\n"
         "missing.src = 'sounds/none.wav';\n"},
        {"sounds/tone.wav", readWhole(sounds.path() + "tone.wav")},
    });
    EXPECT_EQ(game.waitForLog(2), "missing Error 10003 | tone Canplay");
    EXPECT_EQ(game.run("String(tone.duration > 0.09 && tone.duration < 0.11) + ' ' + tone.paused"),
              "true true");
    game.run("tone.play()");
    EXPECT_EQ(game.waitForLog(2), "tone Play | tone Ended");
    // A play before the sound is loaded waits, and starts once it can.
    game.run("tone.src = 'sounds/tone.wav'; tone.play();");
    EXPECT_EQ(game.waitForLog(3), "tone Waiting | tone Canplay | tone Ended");
    // Started past its end, the sound still ends: a game waiting for onEnded goes on.
    game.run("tone.startTime = 5; tone.play();");
    EXPECT_EQ(game.waitForLog(2), "tone Play | tone Ended");
    game.run("tone.destroy(); missing.destroy();");
}

TEST(MiniGame, RequestsDownloadsAndSocketsReachTheLocalServers) {
    test::TestHttpServer server;
    test::addHttpTestRoutes(server);
    ASSERT_TRUE(server.start());
    test::WebSocketTestServer sockets;
    ASSERT_TRUE(sockets.start());
    MiniGameHost game(std::vector<ZipItem>{{"game.js", ""}});
    game.run("var http = '" + server.url("") + "', ws = '" + sockets.url("/") + "';");
    game.run(
        "WAGame.request({ url: http + '/echo', data: { a: 1, b: 'x y' }, header: { 'X-Game': 'mini' },"
        "  success: function (r) { log.push('get ' + r.statusCode + ' ' + r.data.method + ' ' + "
        "r.data.target + ' ' +"
        "    r.data.headers['X-Game'] + ' ' + typeof r.header); } });"
        "WAGame.request({ url: http + '/echo', method: 'post', data: { n: 2 },"
        "  success: function (r) { log.push('post ' + r.data.body + ' ' + r.data.headers['Content-Type']); } "
        "});"
        "WAGame.request({ url: http + '/status/404', dataType: 'text',"
        "  success: function (r) { log.push('404 is a success ' + r.statusCode); } });"
        "WAGame.request({ url: 'http://127.0.0.1:1/none', fail: function (r) { log.push(r.errMsg); } });"
        // Lone surrogates in a query or a form leave as U+FFFD; a whole pair stays one character.
        "var lone = { 'k\\udc00': 'a\\ud800b\\ud83d\\ude00' };"
        "WAGame.request({ url: http + '/echo', data: lone, success: function (r) {"
        "  log.push('lone query ' + r.data.target); } });"
        "WAGame.request({ url: http + '/echo', method: 'POST', data: lone,"
        "  header: { 'content-type': 'application/x-www-form-urlencoded' },"
        "  success: function (r) { log.push('lone form ' + r.data.body); } });");
    const std::string requests = game.waitForLog(6);
    for (const char* expected :
         {"get 200 GET /echo?a=1&b=x%20y mini object", "post {\"n\":2} application/json",
          "404 is a success 404", "request:fail network error",
          "lone query /echo?k%EF%BF%BD=a%EF%BF%BDb%F0%9F%98%80", "lone form k%EF%BF%BD=a%EF%BF%BDb%F0%9F%98%80"}) {
        EXPECT_NE(requests.find(expected), std::string::npos) << expected << " in " << requests;
    }

    game.run(
        "WAGame.downloadFile({ url: http + '/bytes?size=100', success: function (r) {"
        "  var data = WAGame.getFileSystemManager().readFileSync(r.tempFilePath);"
        "  log.push('downloaded ' + r.statusCode + ' ' + data.byteLength); } });");
    EXPECT_EQ(game.waitForLog(1), "downloaded 200 100");

    game.run(
        "var socket = WAGame.connectSocket({ url: ws });"
        "socket.onOpen(function () { log.push('open'); socket.send({ data: 'hello' }); });"
        "socket.onMessage(function (r) { log.push('message ' + r.data);"
        "  if (r.data === 'hello') socket.send({ data: new Uint8Array([1, 2, 3]).buffer });"
        "  else socket.close({ code: 1000, reason: 'done' }); });"
        "socket.onClose(function (r) { log.push('close ' + r.code); });"
        "WAGame.connectSocket({ url: 'http://not-a-socket', fail: function (r) { log.push(r.errMsg); } });");
    // The refused call answers on a zero-delay timer and the good socket's events come from the
    // network, so where the failure falls among them is a race; the socket's own order is not.
    std::string events = game.waitForLog(5);
    const std::string refused = "connectSocket:fail invalid url http://not-a-socket";
    const size_t at = events.find(refused);
    ASSERT_NE(at, std::string::npos) << events;
    events.erase(at, refused.size() + (at + refused.size() < events.size() ? 3 : 0));
    if (events.size() >= 3 && events.compare(events.size() - 3, 3, " | ") == 0) {
        events.resize(events.size() - 3);
    }
    EXPECT_EQ(events, "open | message hello | message [object ArrayBuffer] | close 1000");
}

TEST(MiniGame, KeyboardBarBringsTheTypedTextToTheGame) {
    MiniGameHost game(std::vector<ZipItem>{
        {"game.js",
         "WAGame.onKeyboardInput(function (r) { log.push('input ' + r.value); });\n"
         "WAGame.onKeyboardConfirm(function (r) { log.push('confirm ' + r.value); });\n"
         "WAGame.onKeyboardComplete(function (r) { log.push('complete ' + r.value); });\n"}});
    game.run(
        "WAGame.showKeyboard({ defaultValue: 'ab', maxLength: 4, success: function (r) {"
        "  log.push('shown ' + (r.height > 0)); } });");
    game.host->tick();
    EXPECT_TRUE(game.layer->window().keyboard().isVisible());
    EXPECT_EQ(game.takeLog(), "shown true");
    game.driver->keyboard().type("cde");
    game.driver->keyboard().pressReturn();
    game.host->tick();
    EXPECT_EQ(game.takeLog(), "input abc | input abcd | input abcd | confirm abcd | complete abcd");
    EXPECT_FALSE(game.layer->window().keyboard().isVisible());
}

TEST(MiniGame, SubpackagesMountFromThePackageAndRunTheirGameJs) {
    TempDir parts;
    const std::string stage = makeZip(parts.path() + "stage2.zip",
                                      {{"stage2/game.js", "log.push('stage2 ran ' + require('./level').n);"},
                                       {"stage2/level.js", "exports.n = 7;"}});
    MiniGameHost game(std::vector<ZipItem>{{"game.js", ""}, {"stage2.zip", readWhole(stage)}});
    game.run(
        "WAGame.loadSubpackage({ name: 'stage2', success: function (r) { log.push(r.errMsg); } });"
        "WAGame.loadSubpackage({ name: '../up', fail: function (r) { log.push(r.errMsg); } });"
        "WAGame.loadSubpackage({ name: 'absent', fail: function (r) { log.push(r.errMsg); } });");
    const std::string lines = game.waitForLog(4);
    for (const char* expected : {"stage2 ran 7 | loadSubpackage:ok", "loadSubpackage:fail invalid name ../up",
                                 "loadSubpackage:fail download failed absent"}) {
        EXPECT_NE(lines.find(expected), std::string::npos) << expected << " in " << lines;
    }
}

// The sample mini game of the player, played: a tap starts the round, a tap on a star catches it,
// and the score of a round that ran out becomes the best, which the game reads again after a reload.
TEST(MiniGame, SampleMiniGameIsPlayedThroughAndKeepsItsBestScore) {
    MiniGameHost game(std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-minigame.zip");
    const std::string state =
        "WAGame.starCatcher.state + ' ' + WAGame.starCatcher.score + ' ' + WAGame.starCatcher.best";
    game.host->ticks(3);
    ASSERT_EQ(game.run(state), "title 0 0");
    game.tap(160, 240);
    game.host->ticks(2);
    EXPECT_EQ(game.run(state), "play 0 0");
    // The first star of the round falls into the screen; the tap lands on its middle.
    for (int frame = 0;
         frame < 240 &&
         game.run("String(WAGame.starCatcher.stars.some(function (s) { return s.y > 40; }))") != "true";
         ++frame) {
        game.host->tick();
    }
    const std::string star = "WAGame.starCatcher.stars.filter(function (s) { return s.y > 40; })[0]";
    game.tap(std::stod(game.run(star + ".x")), std::stod(game.run(star + ".y")));
    EXPECT_EQ(game.run(state), "play 1 0");
    game.run("WAGame.starCatcher.timeLeft = 0.001");
    game.host->ticks(2);
    EXPECT_EQ(game.run(state), "over 1 1");
    EXPECT_EQ(game.run("String(WAGame.getStorageSync('starCatcher.best'))"), "1");
    game.run("tavix_native.reload('')");
    game.host->ticks(3);
    EXPECT_EQ(game.run(state), "title 0 1");
}

}  // namespace
}  // namespace tavix::hosttest
