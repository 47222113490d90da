#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <array>
#include <string>

#include "oskit/app/FrameOverlay.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/host/TavixRTRootView.h"
#include "runtime/host/iOSGLContext.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/GLState.h"
#include "tests/runtime/host/HostTestSupport.h"

namespace tavix {
namespace {

using hosttest::HostFixture;

TEST(PlayerFrame, StartingAndRunningAreReportedOnceAndTheClearReachesTheWindow) {
    HostFixture host;
    oskit::gl::Image last;
    host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
    host.startGame();
    EXPECT_EQ(host.countEvents("@onState", "{\"state\":\"starting\"}"), 1);
    host.ticks(5);
    EXPECT_EQ(host.countEvents("@onState", "{\"state\":\"starting\"}"), 1);
    EXPECT_EQ(host.countEvents("@onState", "{\"state\":\"running\"}"), 1);
    EXPECT_EQ(host.context()->state(), RunStateRunning);
    ASSERT_FALSE(last.empty());
    const auto pixel = last.pixel(last.width / 2, last.height / 2);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[3], 255);
}

// A game that clears its picture to `color` every frame.
const char* kColorGame = R"(
var gl = tavix_native.createWebGLContext();
var color = [1, 0, 0, 1];
tavix_native.onTick = function (ms) {
    gl.clearColor(color[0], color[1], color[2], color[3]);
    gl.clear(gl.COLOR_BUFFER_BIT);
    return true;
};
)";

// The picture is copied to the view's place in the window and nowhere else: with the view moved
// up 8 rows for a keyboard, the new blue picture covers the rows above, and the bottom rows the
// view left keep the red of before.
TEST(PlayerFrame, PictureLandsAtTheViewsPlaceInTheWindow) {
    HostFixture host(kColorGame);
    oskit::gl::Image last;
    host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
    host.startGame();
    host.ticks(3);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.pixel(16, 44)[0], 255);
    host.eval("color = [0, 0, 1, 1];");
    host.player()->rootView()->offsetForKeyBoard(true, -8);
    host.ticks(3);
    for (int row : {0, 20, 39}) {
        EXPECT_EQ(last.pixel(16, row)[2], 255) << row;
        EXPECT_EQ(last.pixel(16, row)[0], 0) << row;
    }
    for (int row : {40, 47}) {
        EXPECT_EQ(last.pixel(16, row)[0], 255) << row;
        EXPECT_EQ(last.pixel(16, row)[2], 0) << row;
    }
}

// The start of a game whose page canvas covers the window.
const std::string kPageCanvas = R"(
var canvas = document.createElement("canvas");
canvas.width = 32;
canvas.height = 48;
document.body.appendChild(canvas);
)";

// A game whose page canvas covers the window; it clears red, then blue inside a scissor box, every
// frame.
const std::string kScissorGame = kPageCanvas + R"(
var gl = canvas.getContext("webgl");
function frame() {
    gl.disable(gl.SCISSOR_TEST);
    gl.clearColor(1, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(4, 6, 8, 10);
    gl.clearColor(0, 0, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
)";

// The columns and rows of the window picture above row `endRow` that are blue: {left, top, right,
// bottom}, inclusive.
std::array<int, 4> blueBox(const oskit::gl::Image& image, int endRow) {
    std::array<int, 4> box{image.width, image.height, -1, -1};
    for (int y = 0; y < endRow; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const auto p = image.pixel(x, y);
            if (p[2] == 255 && p[0] == 0) {
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
            }
        }
    }
    return box;
}

// When the keyboard moves the view up, the game's scissor box still covers the same part of its
// picture: the blue box moves up with the view, by the offset and no more, and keeps its size, on
// the direct and the batched GL path. (The window rows the view left keep their last picture, so
// only the view's rows are looked at.)
TEST(PlayerFrame, ScissorBoxMovesWithTheViewForTheKeyboard) {
    for (const auto& [scale, batched] : {std::pair{1.0, false}, std::pair{2.0, false}, std::pair{2.0, true}}) {
        SCOPED_TRACE(::testing::Message() << scale << (batched ? " batched" : " direct"));
        HostFixture host(kScissorGame, 32, 48, scale);
        host.front->config().enableGLBatch = batched;
        oskit::gl::Image last;
        host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
        host.startGame();
        host.ticks(3);
        ASSERT_FALSE(last.empty());
        const std::array<int, 4> before = blueBox(last, last.height);
        // The box is the scissor's, in the view's pixels, counted from the bottom.
        const int s = static_cast<int>(scale);
        EXPECT_EQ(before,
                  (std::array<int, 4>{4 * s, last.height - 16 * s, 12 * s - 1, last.height - 6 * s - 1}));
        host.player()->rootView()->offsetForKeyBoard(true, -8);
        host.ticks(3);
        const std::array<int, 4> after = blueBox(last, last.height - 8 * s);
        EXPECT_EQ(after, (std::array<int, 4>{before[0], before[1] - 8 * s, before[2], before[3] - 8 * s}));
        host.player()->rootView()->offsetForKeyBoard(false, 0);
        host.ticks(3);
        EXPECT_EQ(blueBox(last, last.height), before);
    }
}

// Draws a green square in the window's lower left corner over every frame, noting whether
// blending was on when it began, and leaves blending on with a function that draws nothing.
class CornerOverlay : public oskit::FrameOverlay {
public:
    void drawOverlay(const oskit::FrameTick&) override {
        blendFound = blendFound || glIsEnabled(GL_BLEND);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 2, 2);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_ZERO);
    }
    bool blendFound = false;
};

// A 2D game filling one blue rectangle every frame (its blending is set up once).
const std::string kRectangleGame = kPageCanvas + R"(
var ctx = canvas.getContext("2d");
ctx.fillStyle = "#0000ff";
function frame() {
    ctx.clearRect(0, 0, 32, 48);
    ctx.fillRect(4, 6, 8, 10);
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
)";

// The game draws on the application's own GL context, which the application draws on between the
// game's frames: each side finds its own GL state every frame (the application no blending, the
// game its own blend function), and both pictures land.
TEST(PlayerFrame, GameAndApplicationKeepTheirGLStateApartOnOneContext) {
    CornerOverlay overlay;
    HostFixture host(kRectangleGame);
    host.app->setOverlay(&overlay);
    oskit::gl::Image last;
    host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
    host.startGame();
    EXPECT_EQ(&host.context()->glContext()->platformContext(), &host.app->rootContext());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        host.ticks(2);
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(blueBox(last, last.height), (std::array<int, 4>{4, 6, 11, 15}));
        const auto corner = last.pixel(1, last.height - 1);
        EXPECT_EQ(corner[1], 255);
        EXPECT_EQ(corner[2], 0);
    }
    EXPECT_FALSE(overlay.blendFound);
    host.app->setOverlay(nullptr);
}

// The application draws over the game and copies its picture to the window on the game's own GL
// context: an error the game made and has not read yet is still its own to read afterwards.
TEST(PlayerFrame, GamesUnreadGLErrorOutlivesTheApplicationsDrawing) {
    CornerOverlay overlay;
    HostFixture host(kColorGame);
    host.app->setOverlay(&overlay);
    oskit::gl::Image last;
    host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
    host.startGame();
    host.ticks(2);
    host.eval("gl.depthFunc(0x1234);");
    host.ticks(3);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.pixel(1, last.height - 1)[1], 255) << "the overlay drew";
    EXPECT_EQ(last.pixel(16, 24)[0], 255) << "the game's picture was copied";
    EXPECT_EQ(host.eval("gl.getError()"), GL_INVALID_ENUM);
    EXPECT_EQ(host.eval("gl.getError()"), GL_NO_ERROR);
    host.app->setOverlay(nullptr);
}

// Lent to the application, the context shows a fresh state whatever the game's mirror records;
// taken back, it shows the game's again whatever the application left.
TEST(PlayerFrame, LendingTheApplicationsContextSwapsFreshAndGameStates) {
    HostFixture host;
    host.startGame();
    host.ticks(2);
    GLContext* game = host.context()->glContext();
    game->makeCurrent();
    GLState::enable(GL_BLEND);
    GLState::blendFunc(GL_SRC_ALPHA, GL_ONE);
    GLState::disable(GL_DITHER);
    GLState::colorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    const auto read = [] {
        GLint source = 0;
        GLboolean mask[4] = {};
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        return std::array<int, 5>{glIsEnabled(GL_BLEND), glIsEnabled(GL_DITHER), glIsEnabled(GL_SCISSOR_TEST),
                                  source, mask[1]};
    };
    GLContext::lendApplicationContext();
    EXPECT_EQ(read(), (std::array<int, 5>{GL_FALSE, GL_TRUE, GL_FALSE, GL_ONE, GL_TRUE}));
    glEnable(GL_SCISSOR_TEST);
    glBlendFunc(GL_ZERO, GL_ZERO);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLContext::reclaimApplicationContext();
    EXPECT_EQ(read(), (std::array<int, 5>{GL_TRUE, GL_FALSE, GLState::current()->scissorTest, GL_SRC_ALPHA, GL_FALSE}));
    GLState::enable(GL_DITHER);
    GLState::disable(GL_BLEND);
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

TEST(PlayerFrame, RunningFrameThatDrewNothingIsNotPresentedUnlessOnTickReturnsFalse) {
    HostFixture host;
    host.startGame();
    host.eval("drawFrames = 2;");
    host.ticks(2);
    const auto presented = host.app->presentedFrameCount();
    EXPECT_EQ(presented, 2u);
    host.ticks(3);
    EXPECT_EQ(host.app->presentedFrameCount(), presented) << "onTick true, nothing drawn";
    host.eval("tickResult = false;");
    host.ticks(2);
    EXPECT_EQ(host.app->presentedFrameCount(), presented + 2);
}

// A game that, in its first `drawFrames` ticks, reads a pixel before drawing (the reads are kept in
// `reads`) and then clears to blue; afterwards it draws nothing and returns `tickResult`.
const char* kDrawOnceGame = R"(
var gl = tavix_native.createWebGLContext();
var ticks = 0, drawFrames = 1, tickResult = true, reads = [];
tavix_native.onTick = function (ms) {
    ticks++;
    if (ticks <= drawFrames) {
        var pixel = new Uint8Array(4);
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        reads.push(Array.prototype.join.call(pixel, " "));
        gl.clearColor(0, 0, 1, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
    }
    return tickResult;
};
)";

// A frame that draws nothing keeps the last picture, in the window and in a read-back, whether it
// is presented (no animation frame ran) or not; a frame that draws after a present starts from a
// cleared drawing buffer, so a read before its first draw sees zeros.
TEST(PlayerFrame, FrameThatDrawsNothingKeepsTheLastPicture) {
    struct Case {
        int drawFrames;
        bool tickResult;
    };
    for (const Case& c : {Case{1, true}, Case{1, false}, Case{3, true}, Case{3, false}}) {
        SCOPED_TRACE(::testing::Message() << c.drawFrames << " drawn, onTick " << c.tickResult);
        HostFixture host(kDrawOnceGame);
        oskit::gl::Image last;
        host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
        host.startGame();
        host.eval(("drawFrames = " + std::to_string(c.drawFrames) + "; tickResult = " +
                   (c.tickResult ? "true" : "false") + ";").c_str());
        host.ticks(c.drawFrames + 5);
        EXPECT_EQ(host.evalText("reads.join(',')"),
                  c.drawFrames == 1 ? "0 0 0 0" : "0 0 0 0,0 0 0 0,0 0 0 0");
        ASSERT_FALSE(last.empty());
        const oskit::gl::Image captured = host.app->captureFrame();
        const oskit::gl::Image* images[] = {&last, &captured};
        for (const oskit::gl::Image* image : images) {
            const auto pixel = image->pixel(image->width / 2, image->height / 2);
            EXPECT_EQ((std::array<int, 4>{pixel[0], pixel[1], pixel[2], pixel[3]}),
                      (std::array<int, 4>{0, 0, 255, 255}));
        }
    }
}

// A page canvas game whose animation frames go on but draw only in the first (green), or with
// `everyFrame` a white 2x2 box at the upper right in every one. `drawBlue()` fills the canvas blue
// and has the next animation frame, when `boxAfter` is set, add a red 2x2 box at the lower left; a
// touch on the canvas calls it. %CONTEXT% is "webgl" or "2d".
const std::string kDrawBetweenFramesGame = kPageCanvas + R"js(
var kind = "%CONTEXT%", c = canvas.getContext(kind);
var frames = 0, box = false, boxAfter = false, everyFrame = false;
function fill(r, g, b, x, y, w, h) {
    if (kind === "2d") {
        c.fillStyle = "rgb(" + r + "," + g + "," + b + ")";
        c.fillRect(x, 48 - y - h, w, h);
        return;
    }
    c.enable(c.SCISSOR_TEST);
    c.scissor(x, y, w, h);
    c.clearColor(r / 255, g / 255, b / 255, 1);
    c.clear(c.COLOR_BUFFER_BIT);
    c.disable(c.SCISSOR_TEST);
}
function drawBlue() {
    fill(0, 0, 255, 0, 0, 32, 48);
    box = boxAfter;
}
function frame() {
    if (++frames === 1) {
        fill(0, 255, 0, 0, 0, 32, 48);
    }
    if (everyFrame) {
        fill(255, 255, 255, 30, 46, 2, 2);
    }
    if (box) {
        box = false;
        fill(255, 0, 0, 0, 0, 2, 2);
    }
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
canvas.addEventListener("touchstart", drawBlue);
)js";

// Drawing outside the animation frames (a touch handler between two frames, a timer in the frame
// step) is presented at the next refresh, though the animation frames draw nothing; an animation
// frame drawing after it adds to that picture rather than starting a cleared one. A WebGL picture
// drawn from a touch handler once stayed unshown until the game's next drawing frame, which then
// started from a cleared buffer.
TEST(PlayerFrame, DrawingBetweenAnimationFramesIsPresentedAtTheNextRefresh) {
    struct Case {
        const char* kind;
        bool touch;     // else a timer
        bool boxAfter;  // only after a touch: a timer runs after the frame's animation frames
        bool everyFrame;
    };
    const auto rgb = [](const oskit::gl::Image& image, int x, int y) {
        const auto p = image.pixel(x, y);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> blue{0, 0, 255}, red{255, 0, 0}, white{255, 255, 255};
    for (const Case& c : {Case{"webgl", true, false, false}, Case{"webgl", true, true, false},
                          Case{"webgl", true, false, true}, Case{"webgl", false, false, false},
                          Case{"2d", true, false, false},
                          Case{"2d", true, true, false}, Case{"2d", false, false, true}}) {
        SCOPED_TRACE(::testing::Message() << c.kind << (c.touch ? " touch" : " timer") << (c.boxAfter ? ", box" : "")
                                        << (c.everyFrame ? ", every frame" : ""));
        std::string game = kDrawBetweenFramesGame;
        game.replace(game.find("%CONTEXT%"), 9, c.kind);
        HostFixture host(game);
        oskit::gl::Image last;
        host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
        host.startGame();
        host.ticks(3);
        ASSERT_FALSE(last.empty());
        ASSERT_EQ(last.pixel(16, 24)[1], 255) << "the first animation frame's green";
        host.eval(c.everyFrame ? "everyFrame = true;" : "everyFrame = false;");
        host.tick();
        host.eval(c.boxAfter ? "boxAfter = true;" : "boxAfter = false;");
        if (c.touch) {
            oskit::TouchEvent event;
            event.touches.push_back(oskit::Touch{1, 16, 24});
            host.app->injectTouch(event);
        } else {
            host.eval("setTimeout(drawBlue, 0);");
        }
        // WebGL drawing every frame starts a cleared picture each time: only the next refresh counts.
        const int refreshes = c.everyFrame && std::string(c.kind) == "webgl" ? 1 : 3;
        for (int refresh = 0; refresh < refreshes; ++refresh) {
            SCOPED_TRACE(refresh);
            host.tick();
            EXPECT_EQ(rgb(last, 16, 24), blue);
            EXPECT_EQ(rgb(last, 0, 47), c.boxAfter ? red : blue);
            if (c.touch || refresh > 0) {
                EXPECT_EQ(rgb(last, 31, 0), c.everyFrame ? white : blue);
            }
        }
    }
}

// A page 2D canvas game that fills its canvas green once; its animation frames go on drawing
// nothing until `paint` fills it again.
const std::string kPaintOnceGame = kPageCanvas + R"js(
var c = canvas.getContext("2d");
function paint(colour) {
    c.fillStyle = colour;
    c.fillRect(0, 0, 32, 48);
}
paint("rgb(0,255,0)");
function frame() {
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
)js";

// A 2D main canvas whose picture and place did not change is neither copied to the screen nor
// presented, and the window keeps showing it whole; a new picture, or a new screen storage after a
// resize, is copied and presented at the next refresh.
TEST(PlayerFrame, AMainCanvas2dThatDidNotChangeIsNotPresentedAndStaysShown) {
    HostFixture host(kPaintOnceGame);
    oskit::gl::Image last;
    host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
    const auto count = [](const oskit::gl::Image& image, std::array<int, 3> rgb) {
        int found = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const auto p = image.pixel(x, y);
                found += p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2];
            }
        }
        return found;
    };
    const std::array<int, 3> green{0, 255, 0}, blue{0, 0, 255};
    host.startGame();
    host.ticks(3);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(count(last, green), 32 * 48);
    const auto presented = host.app->presentedFrameCount();
    host.ticks(5);
    EXPECT_EQ(host.app->presentedFrameCount(), presented) << "nothing changed";
    EXPECT_EQ(count(host.app->captureFrame(), green), 32 * 48) << "the window keeps the picture";

    host.eval("paint('rgb(0,0,255)');");
    host.tick();
    EXPECT_EQ(host.app->presentedFrameCount(), presented + 1);
    EXPECT_EQ(count(last, blue), 32 * 48);
    host.ticks(3);
    EXPECT_EQ(host.app->presentedFrameCount(), presented + 1);

    host.app->resizeWindow(32, 60);
    host.tick();
    EXPECT_EQ(host.app->presentedFrameCount(), presented + 2) << "new screen storage";
    EXPECT_EQ(last.height, 60);
    EXPECT_EQ(count(last, blue), 32 * 48);
    host.ticks(3);
    EXPECT_EQ(host.app->presentedFrameCount(), presented + 2);
}

TEST(PlayerFrame, PausesNestAndOnlyTheLastResumeRestartsFrames) {
    HostFixture host;
    host.startGame();
    host.ticks(1);
    TavixNativePlayer_ios* player = host.player();
    player->resume();  // before any pause: nothing
    EXPECT_EQ(host.context()->pauseCount(), 0);
    player->pause();
    player->pause();
    EXPECT_EQ(host.eval("pauses"), 1);
    const double ticksWhilePaused = host.eval("ticks");
    player->resume();
    host.ticks(3);
    EXPECT_EQ(host.eval("ticks"), ticksWhilePaused) << "one pause still holds";
    EXPECT_EQ(host.eval("resumes"), 0);
    player->resume();
    host.ticks(2);
    EXPECT_EQ(host.eval("resumes"), 1);
    EXPECT_EQ(host.eval("ticks"), ticksWhilePaused + 2);
    player->resume();
    EXPECT_EQ(host.context()->pauseCount(), 0);
    EXPECT_EQ(host.eval("resumes"), 1);
}

TEST(PlayerFrame, ReloadKeepsTheOptionsAndBuildsFreshSystems) {
    HostFixture host;
    host.front->setOption("game.flavour", "mint");
    host.startGame();
    host.ticks(2);
    const ScriptEngine* oldEngine = host.context()->scriptEngine();
    const int oldGLId = host.context()->glContext()->id();
    host.eval("globalThis.marker = 7;");
    host.context()->requestReload("");
    host.ticks(1);  // the reload itself
    ASSERT_NE(host.context(), nullptr);
    EXPECT_FALSE(host.context()->reloadPending());
    EXPECT_NE(host.context()->scriptEngine(), oldEngine);
    EXPECT_GT(host.context()->glContext()->id(), oldGLId);
    EXPECT_EQ(getOptionString("game.flavour", ""), "mint");
    EXPECT_EQ(getOptionString("Entry", ""), host.gameRoot);
    EXPECT_EQ(host.eval("typeof marker === 'undefined' ? 1 : 0"), 1);
    host.ticks(3);
    EXPECT_GE(host.eval("ticks"), 3);
    EXPECT_EQ(host.context()->state(), RunStateRunning);
}

TEST(PlayerFrame, DestroyStopsFramesAndEmptiesTheOptions) {
    HostFixture host;
    host.startGame();
    host.ticks(2);
    host.front->destroy();
    EXPECT_EQ(NativeContext::current(), nullptr);
    EXPECT_EQ(GLContext::current(), nullptr);
    EXPECT_EQ(getOptionString("Entry", "none"), "none");
    host.ticks(2);  // the frame clock keeps firing; nothing runs
}

TEST(PlayerFrame, MissingEntryScriptReportsAnError) {
    HostFixture host;
    // A folder name JSON must escape: the error's detail still names it exactly.
    const std::string folder = host.gameRoot + "/a \"quoted\" \\ name\t";
    std::filesystem::create_directories(folder);
    host.front->startGame(folder);
    HostFixture::deliverHostCalls();
    EXPECT_EQ(host.context()->state(), RunStateError);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].first, "@onError");
    rapidjson::Document detail;
    detail.Parse(host.events[0].second.c_str());
    ASSERT_TRUE(detail.IsObject()) << host.events[0].second;
    ASSERT_TRUE(detail.HasMember("url") && detail["url"].IsString());
    EXPECT_EQ(detail["url"].GetString(), folder);
    ASSERT_TRUE(detail.HasMember("code") && detail["code"].IsInt());
    EXPECT_EQ(detail["code"].GetInt(), 404);
    host.ticks(2);  // frames keep running
}

TEST(PlayerFrame, ResizeOfOneDimensionRefreshesMetricsAndTellsTheScript) {
    HostFixture host(std::string(hosttest::kClearGame) +
                     "var resized = ''; tavix_native.onResize = function (w, h) { resized = w + 'x' + h; };");
    host.startGame();
    host.ticks(1);
    host.app->resizeWindow(32, 60);  // height only
    EXPECT_EQ(ScreenMetrics::getWindowInnerHeight(), 60);
    EXPECT_EQ(ScreenMetrics::getWindowInnerWidth(), 32);
    EXPECT_EQ(host.eval("resized === '32x60' ? 1 : 0"), 1);
    EXPECT_EQ(host.context()->glContext()->storageHeight(), 60);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The game view's surface is opaque unless the host asks for a transparent one: then the game's
// alpha stays in the window's picture.
TEST(PlayerFrame, OnlyATransparentGameViewKeepsTheGamesAlpha) {
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        hosttest::HostFixture host(R"(
var gl = tavix_native.createWebGLContext();
tavix_native.onTick = function () {
    gl.clearColor(0, 0.5, 0, 0.5);
    gl.clear(gl.COLOR_BUFFER_BIT);
    return true;
};
)");
        host.front->config().transparentGameView = transparent;
        oskit::gl::Image last;
        host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
        host.startGame();
        host.ticks(3);
        ASSERT_FALSE(last.empty());
        const auto pixel = last.pixel(last.width / 2, last.height / 2);
        EXPECT_NEAR(pixel[1], 128, 1);
        EXPECT_NEAR(pixel[3], transparent ? 128 : 255, 1);
    }
}

}  // namespace
}  // namespace tavix
