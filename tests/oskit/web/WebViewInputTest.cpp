#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <SDL_keycode.h>
#include <gtk/gtk.h>

#include "oskit/app/PrivateXDisplay.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/ViewRenderer.h"
#include "tests/oskit/web/WebFixture.h"
#include "tests/support/TestArtifacts.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

// 4,000 points of bands 200 points high, each a colour of its own.
std::string longPage() {
    static const char* colours[] = {"#d62828", "#2a9d8f", "#264653", "#e9c46a", "#8338ec"};
    std::string html =
        "<html><head><meta charset='utf-8'><title>Long</title></head>"
        "<body style='margin:0;font:20px sans-serif;color:white'>";
    for (int i = 0; i < 20; ++i) {
        html += "<div style='height:200px;background:" + std::string(colours[i % 5]) + "'>Section " +
                std::to_string(i) + "</div>";
    }
    return html + "</body></html>";
}

using testsupport::artifactPath;

double number(const ScriptResult& result) {
    return result.ok ? std::atof(result.value.c_str()) : -1;
}

}  // namespace

class WebInput : public Web {
protected:
    double scrollY() { return number(run("window.scrollY")); }
    // The page's scroll once it stopped moving (a glide ended): unchanged over 20 of the page's own
    // frames, so that the engine paused by a busy machine is not taken for a page at rest.
    double settledScrollY() {
        run("if (!window.framesShown) { window.framesShown = 1;"
            "  (function count() { ++window.framesShown; requestAnimationFrame(count); })(); } 0");
        double last = -1;
        double framesThen = 0;
        waitFor([&] {
            runFor(0.05);
            const std::string answer = run("window.scrollY + ' ' + window.framesShown").value;
            const double y = std::atof(answer.c_str());
            const double frames = std::atof(answer.c_str() + std::min(answer.find(' ') + 1, answer.size()));
            if (y != last) {
                last = y;
                framesThen = frames;
                return false;
            }
            return frames - framesThen >= 20;
        });
        return last;
    }
    // A finger moved over real time, resting `rest` seconds before it lifts. Each touch carries the
    // time it is meant for, as a touch screen stamps its events when they happen: the engine
    // measures a flick by those times, which a busy machine running this thread late must not slow.
    // Returns once the page has had the lift: every touch of the drag has reached it.
    void fingerDrag(Point from, Point to, int steps, double seconds, double rest) {
        const double lifts = number(run("if (!window.lifts) { window.lifts = 0;"
                                        "  addEventListener('touchend', () => ++window.lifts); } window.lifts"));
        const double start = loop.clock().now();
        window->sendTouch(TouchPhase::Began, 1, from, start);
        for (int i = 1; i <= steps; ++i) {
            runFor(seconds / steps);
            const double t = static_cast<double>(i) / steps;
            window->sendTouch(TouchPhase::Moved, 1, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t},
                              start + seconds * t);
        }
        runFor(rest);
        window->sendTouch(TouchPhase::Ended, 1, to, start + seconds + rest);
        EXPECT_TRUE(waitFor([&] { return number(run("window.lifts")) > lifts; })) << "the lift did not reach the page";
    }
    // Waits until the page's answer to `script` is `expected`.
    bool waitForValue(const std::string& script, const std::string& expected) {
        std::string last;
        const bool matched = waitFor([&] {
            last = run(script).value;
            return last == expected;
        });
        EXPECT_TRUE(matched) << script << " is '" << last << "', not '" << expected << "'";
        return matched;
    }
};

TEST_F(WebInput, ADragScrollsTheLongPageUnderTheFingerAndAFlickGlidesOn) {
    loadPage("long", longPage());
    ASSERT_TRUE(waitFor([&] { return web->snapshot() != nullptr; }));
    // A slow drag that rests before lifting: the page follows the finger and stays.
    fingerDrag({160, 350}, {160, 150}, 10, 0.4, 0.3);
    ASSERT_TRUE(waitFor([&] { return scrollY() > 0; })) << "the drag did not reach the page";
    EXPECT_NEAR(settledScrollY(), 200, 2);
    // Dragging the other way brings it back.
    fingerDrag({160, 150}, {160, 250}, 5, 0.2, 0.3);
    EXPECT_NEAR(settledScrollY(), 100, 2);

    // A flick: 150 points in a tenth of a second, lifted while moving. The finger alone takes the
    // page 150 further; at 1,500 points a second by the touches' own times it glides on some 370
    // more, however late the machine delivers them. On a machine loaded past 40, about one flick in
    // seventy lost its glide inside the engine: the page had the flick's momentum wheel event
    // (deltaY -1500) and never scrolled after it. A flick that stops with the finger is made again,
    // three at most; the glide must come, and go its whole way.
    double from = 0;
    double to = 0;
    for (int flick = 0; flick < 3 && to - from < 150 + 2; ++flick) {
        from = settledScrollY();
        fingerDrag({160, 300}, {160, 150}, 5, 0.1, 0);
        to = settledScrollY();
    }
    EXPECT_GT(to - from, 150 + 250) << "the page stopped with the finger";
    EXPECT_LT(to - from, 150 + 500) << "from " << from << " to " << to;

    // The picture follows: the band at the top of the view is the one the page scrolled to.
    runFor(0.3);
    bool shot = false;
    web->refreshSnapshot([&] { shot = true; });
    ASSERT_TRUE(waitFor([&] { return shot; }));
    const double y = scrollY();
    const std::string band = run("['#d62828','#2a9d8f','#264653','#e9c46a','#8338ec'][Math.floor(" +
                                 std::to_string(y + 10) + " / 200) % 5]")
                                 .value;
    const gl::Image picture = ViewRenderer::renderToImage(*window, 1.0);
    const auto top = picture.pixel(300, 10);
    const unsigned expected = std::stoul(band.substr(1), nullptr, 16);
    EXPECT_NEAR(top[0], (expected >> 16) & 0xff, 8) << "band " << band << " at " << y;
    EXPECT_NEAR(top[1], (expected >> 8) & 0xff, 8) << "band " << band << " at " << y;
    EXPECT_NEAR(top[2], expected & 0xff, 8) << "band " << band << " at " << y;
    EXPECT_TRUE(ViewRenderer::writePng(*window, artifactPath("ui-web-view-scrolled.png"), 2.0));
}

namespace {

// A long page that logs its touch and mouse events ("type x,y fingers", client coordinates), with
// a pad at 200..300 that cancels its touches where they start.
const char* kTouchLogPage =
    "<html><head><meta name='viewport' content='width=device-width'></head>"
    "<body style='margin:0;height:3000px;background:linear-gradient(#fff,#48c)'>"
    "<div id='pad' style='position:absolute;left:0;top:200px;width:320px;height:100px;background:#333'></div>"
    "<script>let log = [];"
    "const entry = e => { const t = e.changedTouches ? e.changedTouches[0] : e;"
    "  return e.type + ' ' + t.clientX + ',' + t.clientY + (e.touches ? ' ' + e.touches.length : ''); };"
    "['touchstart', 'touchmove', 'touchend', 'touchcancel', 'mousedown', 'mouseup', 'click']"
    "  .forEach(n => addEventListener(n, e => log.push(entry(e))));"
    "pad.addEventListener('touchstart', e => e.preventDefault(), {passive: false});"
    "</script></body></html>";

}  // namespace

TEST_F(WebInput, FingersReachThePageAsTouchesInCssPixelsAndATapStillClicks) {
    // Below the window's top edge, at two pixels per point: the page's coordinates are its own
    // CSS pixels all the same.
    ASSERT_EQ(Screen::main().scale(), 2);
    web->setFrame(Rect(0, 40, 320, 400));
    loadPage("touches", kTouchLogPage);
    const std::string log = "log.join('|')";
    // The page knows it is on a touch screen, and handler attributes work.
    const std::string touchScreen =
        "('ontouchstart' in window) + ' ' + ('ontouchend' in document.body) + ' ' + navigator.maxTouchPoints";
    EXPECT_EQ(run(touchScreen).value, "true true 5");
    run("window.ontouchstart = () => { window.fromAttribute = (window.fromAttribute || 0) + 1; }; 0");

    window->sendTouch(TouchPhase::Began, 1, {100, 90}, loop.clock().now());
    window->sendTouch(TouchPhase::Ended, 1, {100, 90}, loop.clock().now());
    // As on a phone: the touches first, then the mouse events and the click of the tap.
    waitForValue(log, "touchstart 100,50 1|touchend 100,50 0|mousedown 100,50|mouseup 100,50|click 100,50");
    EXPECT_EQ(run("String(window.fromAttribute)").value, "1");
    run("window.ontouchstart = null; 0");

    // A drag: touches all the way, the page scrolled under the finger, and no click.
    run("log = []");
    fingerDrag({160, 390}, {160, 290}, 5, 0.2, 0.3);
    EXPECT_NEAR(settledScrollY(), 100, 2);
    runFor(0.5);
    EXPECT_EQ(run(log).value,
              "touchstart 160,350 1|touchmove 160,330 1|touchmove 160,310 1|touchmove 160,290 1|"
              "touchmove 160,270 1|touchmove 160,250 1|touchend 160,250 0");

    // A second finger is a touch of its own; both are in the page's list while down. A finger
    // the system takes away ends (the engine has no touchcancel for it) and clicks nothing.
    run("log = []");
    window->sendTouch(TouchPhase::Began, 1, {50, 60}, loop.clock().now());
    window->sendTouch(TouchPhase::Began, 2, {250, 140}, loop.clock().now());
    window->sendTouch(TouchPhase::Ended, 2, {250, 140}, loop.clock().now());
    window->sendTouch(TouchPhase::Cancelled, 1, {50, 60}, loop.clock().now());
    const std::string twoFingers =
        "touchstart 50,20 1|touchstart 250,100 2|touchend 250,100 1|touchend 50,20 0";
    waitForValue(log, twoFingers);
    runFor(0.5);
    EXPECT_EQ(run(log).value, twoFingers);
}

TEST_F(WebInput, WhatThePageCancelsIsNeitherClickNorScroll) {
    loadPage("touches", kTouchLogPage);
    // A tap on the pad, then one beside it that clicks: the pad's tap never will.
    for (const Point at : {Point{100, 250}, Point{100, 100}}) {
        window->sendTouch(TouchPhase::Began, 1, at, loop.clock().now());
        window->sendTouch(TouchPhase::Ended, 1, at, loop.clock().now());
    }
    waitForValue("log.join('|')",
                 "touchstart 100,250 1|touchend 100,250 0|"
                 "touchstart 100,100 1|touchend 100,100 0|mousedown 100,100|mouseup 100,100|click 100,100");
    // A drag on the pad moves nothing; the same drag beside it scrolls.
    fingerDrag({160, 290}, {160, 210}, 4, 0.2, 0.3);
    runFor(0.5);
    EXPECT_EQ(scrollY(), 0);
    EXPECT_EQ(run("log.filter(e => e.startsWith('touchmove')).length").value, "4");
    fingerDrag({160, 190}, {160, 110}, 4, 0.2, 0.3);
    EXPECT_NEAR(settledScrollY(), 80, 2);
    bool shot = false;
    web->refreshSnapshot([&] { shot = true; });
    ASSERT_TRUE(waitFor([&] { return shot; }));
    EXPECT_TRUE(ViewRenderer::writePng(*window, artifactPath("ui-web-view-touch-pad.png"), 2.0));
}

TEST_F(WebInput, ALongPressIsOnlyThePagesContextMenuEvent) {
    loadPage("touches", kTouchLogPage);
    run("addEventListener('contextmenu', e => log.push(entry(e))); 0");
    // The engine's windows: the offscreen one of each view, shown.
    auto shownWindows = [] {
        GList* all = gtk_window_list_toplevels();
        int shown = 0;
        for (GList* w = all; w; w = w->next) {
            shown += gtk_widget_get_visible(GTK_WIDGET(w->data)) ? 1 : 0;
        }
        g_list_free(all);
        return shown;
    };
    const int before = shownWindows();
    window->sendTouch(TouchPhase::Began, 1, {100, 100}, loop.clock().now());
    runFor(1.5);
    window->sendTouch(TouchPhase::Ended, 1, {100, 100}, loop.clock().now());
    ASSERT_TRUE(waitFor([&] { return run("log.some(e => e.startsWith('contextmenu'))").value == "true"; }))
        << run("log.join('|')").value;
    runFor(0.5);
    EXPECT_EQ(shownWindows(), before) << "the engine opened a menu of its own";
    // And the next tap clicks.
    run("log = []");
    window->sendTouch(TouchPhase::Began, 1, {100, 100}, loop.clock().now());
    window->sendTouch(TouchPhase::Ended, 1, {100, 100}, loop.clock().now());
    waitForValue("log.join('|')",
                 "touchstart 100,100 1|touchend 100,100 0|mousedown 100,100|mouseup 100,100|click 100,100");
}

TEST_F(WebInput, TheWheelScrollsThePageUnderThePointer) {
    loadPage("long", longPage());
    // A notch is the engine's line step: for a view 400 points high, 400^(2/3) = 54 points.
    ASSERT_TRUE(window->sendWheel({160, 200}, 0, 3));
    ASSERT_TRUE(waitFor([&] { return scrollY() > 0; })) << "the wheel did not reach the page";
    const double notches3 = scrollY();
    EXPECT_NEAR(notches3, 3 * 54.3, 2);
    window->sendWheel({160, 200}, 0, -1);
    ASSERT_TRUE(waitFor([&] { return scrollY() < notches3; }));
    EXPECT_NEAR(scrollY(), 2 * 54.3, 2);
    // Outside the web view nothing scrolls.
    EXPECT_FALSE(window->sendWheel({160, 450}, 0, 3));
}

TEST_F(WebInput, ATapFocusesAnInputAndTypedTextAndEditingKeysReachIt) {
    loadPage("form",
             "<html><body style='margin:0;font:20px sans-serif'>"
             "<input id='f' style='display:block;width:300px;height:40px;font-size:20px'>"
             "<input id='g' style='display:block;width:300px;height:40px'><p id='echo'></p><p id='keys'></p>"
             "<script>const f = document.getElementById('f');"
             "f.addEventListener('input', () => echo.textContent = f.value);"
             "addEventListener('keydown', e => keys.textContent += e.key + ' ');"
             "addEventListener('compositionend', e => composed.textContent += e.data);</script>"
             "<p id='composed'></p></body></html>");
    window->sendTouch(TouchPhase::Began, 1, {100, 20}, loop.clock().now());
    window->sendTouch(TouchPhase::Ended, 1, {100, 20}, loop.clock().now());
    EXPECT_TRUE(web->isFirstResponder()) << "the keyboard focus follows the web view";
    ASSERT_TRUE(waitForValue("document.activeElement.id", "f"));

    Keyboard& keyboard = window->keyboard();
    auto press = [&](std::int32_t key, std::uint16_t modifiers = 0) {
        EXPECT_TRUE(keyboard.handleKey(KeyEvent{true, false, key, 0, modifiers})) << key;
    };
    EXPECT_TRUE(keyboard.handleTextInput(TextInputEvent{TextInputEvent::Kind::Commit, "hello 世界", 0, 0}));
    press(SDLK_BACKSPACE);
    press(SDLK_LEFT);
    press(SDLK_LEFT);
    keyboard.handleTextInput(TextInputEvent{TextInputEvent::Kind::Commit, "X", 0, 0});
    press(SDLK_DELETE);
    waitForValue("echo.textContent", "helloX世");
    press(SDLK_RETURN);
    press(SDLK_TAB);
    ASSERT_TRUE(waitForValue("document.activeElement.id", "g"));
    keyboard.handleTextInput(TextInputEvent{TextInputEvent::Kind::Commit, "ok", 0, 0});
    waitForValue("document.getElementById('g').value", "ok");
    // Every key reached the page as a key event of its own.
    EXPECT_EQ(run("keys.textContent").value,
              "h e l l o   世 界 Backspace ArrowLeft ArrowLeft X Delete Enter Tab o k ");


    // An input method's composition shows in the field until it commits.
    EXPECT_TRUE(keyboard.handleTextInput(TextInputEvent{TextInputEvent::Kind::Composition, "ni", 2, 0}));
    EXPECT_TRUE(web->hasMarkedText());
    waitForValue("document.getElementById('g').value", "okni");
    press(SDLK_BACKSPACE);  // the input method's, while it composes
    keyboard.handleTextInput(TextInputEvent{TextInputEvent::Kind::Commit, "你", 0, 0});
    waitForValue("document.getElementById('g').value", "ok你");
    EXPECT_EQ(run("composed.textContent").value, "你");

    bool shot = false;
    web->refreshSnapshot([&] { shot = true; });
    ASSERT_TRUE(waitFor([&] { return shot; }));
    EXPECT_TRUE(ViewRenderer::writePng(*window, artifactPath("ui-web-view-typed.png"), 2.0));

    // Another view taking the keyboard ends the page's: typed text no longer reaches it.
    web->resignFirstResponder();
    EXPECT_FALSE(keyboard.handleTextInput(TextInputEvent{TextInputEvent::Kind::Commit, "zz", 0, 0}));
}

TEST_F(Web, RunsOnAPrivateDisplayWhileTheProcessKeepsHavingNone) {
    // The tests run with no display in their environment; the engine's processes are given the
    // private one.
    EXPECT_FALSE(PrivateXDisplay::startedWithDisplay());
    const char* display = std::getenv("DISPLAY");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display, PrivateXDisplay::start());
    // The virtual X server is a child of this process.
    bool found = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        int pid = 0;
        while (children >> pid) {
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            std::getline(comm, name);
            found = found || name == "Xvfb";
        }
    }
    EXPECT_TRUE(found);
    web->loadURL(server.url("/one.html"));
    ASSERT_TRUE(waitFor([&] { return journal.finished == 1 && web->snapshot() != nullptr; }));
}
