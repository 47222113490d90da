/*
 * Tests the FPS board, the per-kind log box under it and the host's once-per-process start
 * message. FPSBoardIos is a single board made by initWithEnabled over a view and reached through
 * current(), so every test makes it first and destroys it at the end. It lays out an FPS label, a
 * version label and an FPSLog box. updateFPS sets the FPS label's text and colour, and
 * fpsBoardSendFpsLog adds lines to the log box. FPSLog keeps each line for five seconds of frame
 * time and holds back lines that do not fit yet.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "oskit/app/Png.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/WindowHost.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/host/FPSBoardIos.h"
#include "runtime/host/FPSLog.h"
#include "runtime/host/TavixRTRootView.h"
#include "tests/runtime/host/HostTestSupport.h"
#include "tests/support/TestArtifacts.h"

namespace tavix {
namespace {

using oskit::ui::Color;
using oskit::ui::Rect;
using oskit::ui::View;

// The text colours the FPS label and the log lines are expected to take.
const Color kWhite{1, 1, 1, 1};
const Color kYellow{1, 1, 0, 1};
const Color kOrange{1, 0.5, 0, 1};
const Color kRed{1, 0, 0, 1};

// A live board over a plain view of the given height; the board goes when the test ends.
class BoardOver {
public:
    // Makes a 400-wide view of the given height and creates the board over it with the board
    // enabled.
    explicit BoardOver(double height) : view(std::make_shared<View>(Rect(0, 0, 400, height))) {
        FPSBoardIos::initWithEnabled(true, view);
    }
    // Destroys the board and clears NativeOptions, so an option set in one test (the framework
    // version) cannot reach boards made by later tests.
    ~BoardOver() {
        FPSBoardIos::destroy();
        NativeOptions::clear();
    }
    // Dereferences current(), so it is only valid between initWithEnabled and destroy.
    FPSBoardIos& board() const { return *FPSBoardIos::current(); }

    std::shared_ptr<View> view;
};

TEST(FPSBoard, LabelsAreSizedFromTheViewHeight) {
    struct Row {
        double height;
        double line;
        double textSize;
        double width;
    };
    // The label width is ten lines: 100, 140 and 150 for lines of 10, 14 and 15. The FPS label is
    // two lines tall at the top, the version label is one line under it, and the log starts three
    // lines down. For a height of 500 the log gets 500 - 45 = 455.
    for (const Row& row : {Row{320, 10, 7.5, 100}, Row{449, 14, 10.5, 140}, Row{500, 15, 12, 150}}) {
        BoardOver over(row.height);
        FPSBoardIos& board = over.board();
        EXPECT_EQ(board.textSize(), row.textSize) << row.height;
        EXPECT_EQ(board.fpsLabel().frame(), Rect(0, 0, row.width, 2 * row.line)) << row.height;
        EXPECT_EQ(board.versionLabel().frame(), Rect(0, 2 * row.line, row.width, row.line)) << row.height;
        EXPECT_EQ(board.fpsLabel().font().size, row.textSize);
        EXPECT_EQ(board.fpsLabel().numberOfLines(), 2);
        EXPECT_EQ(board.fpsLog().label().frame().origin.y, 3 * row.line);
        EXPECT_EQ(board.fpsLog().maxHeight(), row.height - 3 * row.line);
        EXPECT_EQ(board.fpsLabel().text(), "FPS: 0\nDraw: 0");
        EXPECT_EQ(board.fpsLabel().backgroundColor(), (Color{1, 0, 0, 0.25}));
        // The board must not take touches, or the corner of the game under it would stop reacting.
        EXPECT_FALSE(board.fpsLabel().isUserInteractionEnabled()) << "touches go to the game";
    }
}

TEST(FPSBoard, FiguresTextAndColour) {
    struct Row {
        const char* name;
        int native;
        int presented;
        int draws;
        const char* text;
        Color color;
    };
    // A native rate of 58 or 60 gives white whatever is presented. Below that, 50 native with 30
    // presented gives yellow, and 40 native with all 40 presented gives orange. A native rate of
    // -1 shows only the presented figure.
    const Row rows[] = {
        {"debug, display at full rate", 60, 30, 12, "FPS: 60 / 30\nDraw: 12", kWhite},
        {"debug, 58 counts as full rate", 58, 58, 3, "FPS: 58 / 58\nDraw: 3", kWhite},
        {"debug, slow display, fewer presented", 50, 30, 7, "FPS: 50 / 30\nDraw: 7", kYellow},
        {"debug, slow display, all presented", 40, 40, 1, "FPS: 40 / 40\nDraw: 1", kOrange},
        {"outside debug only the presented rate", -1, 30, 9, "FPS: 30\nDraw: 9", kOrange},
    };
    BoardOver over(500);
    // A single board is reused, so each updateFPS must fully overwrite the previous row's text and
    // colour.
    for (const Row& row : rows) {
        over.board().updateFPS(row.native, row.presented, row.draws);
        EXPECT_EQ(over.board().fpsLabel().text(), row.text) << row.name;
        EXPECT_EQ(over.board().fpsLabel().textColor(), row.color) << row.name;
    }
}

TEST(FPSBoard, VersionLabelShowsTheFrameworkVersionWhenSet) {
    {
        BoardOver over(500);
        EXPECT_EQ(over.board().versionLabel().text(), "[1.1.2.24082931]");
    }
    // The board reads the option when it is made. BoardOver's destructor clears it again.
    setOptionString("tavix.frameworkVersion", "2.4.0");
    BoardOver over(500);
    EXPECT_EQ(over.board().versionLabel().text(), "[1.1.2][2.4.0]");
}

TEST(FPSBoard, NativeRenderTurnsLabelsGreenAndDestroyLeavesOnlyTheLogBox) {
    BoardOver over(500);
    // Once native rendering starts, the version label's tint turns translucent green.
    fpsBoardOnNativeRenderInitialized();
    EXPECT_EQ(over.board().versionLabel().backgroundColor(), (Color{0, 1, 0, 0.25}));
    // The three subviews are the two labels and the log box.
    EXPECT_EQ(over.view->subviews().size(), 3u);
    FPSBoardIos::destroy();
    EXPECT_EQ(FPSBoardIos::current(), nullptr);
    // After destroy only the log box is left in the view. A later log call finds no board and adds
    // no line to it.
    ASSERT_EQ(over.view->subviews().size(), 1u);
    fpsBoardSendFpsLog("after the board", 2);  // no board: nothing happens
    EXPECT_TRUE(over.view->subviews()[0]->subviews().empty());
}

TEST(FPSLog, LineColourFollowsItsKind) {
    BoardOver over(500);
    // Kind 0 is white, 1 is yellow and 2 is red. Other kinds, such as 7 or -1, fall back to white.
    const std::pair<int, Color> kinds[] = {{0, kWhite}, {1, kYellow}, {2, kRed}, {7, kWhite}, {-1, kWhite}};
    for (const auto& [kind, color] : kinds) {
        fpsBoardSendFpsLog("kind " + std::to_string(kind), kind);
        const auto& lines = over.board().fpsLog().label().subviews();
        ASSERT_FALSE(lines.empty());
        // Each new line is appended as the last Label inside the log's label view.
        auto* label = dynamic_cast<oskit::ui::Label*>(lines.back().get());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "kind " + std::to_string(kind));
        EXPECT_EQ(label->textColor(), color) << kind;
    }
}

TEST(FPSLog, LineLeavesFiveSecondsOfFrameTimeAfterItArrived) {
    auto view = std::make_shared<View>(Rect(0, 0, 400, 400));
    FPSLog log(*view, 12, 0, 30);
    log.update(0.4);
    // The trailing newline is dropped from the shown text.
    log.sendLog("Network Timeout: a.png\n", 2);
    EXPECT_EQ(log.shownTexts(), std::vector<std::string>{"Network Timeout: a.png"});
    EXPECT_GT(log.label().frame().size.height, 0);
    // Frames of 0.1 s: the 0.4 s before the line count towards the first second.
    for (int frame = 0; frame < 45; ++frame) {
        log.update(0.1);
    }
    // The time before the line counts: 0.4 + 45 x 0.1 = 4.9 s, so 4 whole seconds have passed and
    // the line is still shown.
    EXPECT_EQ(log.timeStamp(), 4);
    EXPECT_EQ(log.displayCount(), 1);
    for (int frame = 0; frame < 6; ++frame) {
        log.update(0.1);
    }
    // Six more frames bring the total to 5.5 s. At 5 seconds the line leaves and the label
    // collapses to zero size.
    EXPECT_EQ(log.timeStamp(), 5);
    EXPECT_TRUE(log.shownTexts().empty());
    EXPECT_EQ(log.label().frame().size, (oskit::ui::Size{0, 0}));
}

TEST(FPSLog, LongFramesAdvanceAtMostOneSecondEach) {
    auto view = std::make_shared<View>(Rect(0, 0, 400, 400));
    FPSLog log(*view, 12, 0, 30);
    log.sendLog("stalled\n", 1);
    for (int frame = 0; frame < 4; ++frame) {
        // Each 30 s frame adds only one second, so four of them leave the line still shown.
        log.update(30.0);
    }
    EXPECT_EQ(log.timeStamp(), 4);
    EXPECT_EQ(log.displayCount(), 1);
    // The fifth one-second step removes the line.
    log.update(30.0);
    EXPECT_EQ(log.displayCount(), 0);
}

TEST(FPSLog, LinesThatDoNotFitWaitAndOlderLinesLeaveTheBoxAtOnce) {
    // One line's height at font size 12, measured the same way the log measures its items.
    const float line = FPSLogItem("A\n", 0, 0, 12).height;
    ASSERT_GT(line, 0);
    // Room for two one-line entries.
    auto view = std::make_shared<View>(Rect(0, 0, 400, line * 2.5));
    FPSLog log(*view, 12, 0, 30);
    log.sendLog("A\n", 0);
    for (int second = 0; second < 3; ++second) {
        log.update(1);
    }
    log.sendLog("B\n", 0);
    log.update(1);
    // Waiting lines keep their order, so D stays behind C even though D alone would fit.
    log.sendLog("C\nC\n", 2);  // two lines: waits behind B
    log.sendLog("D\n", 0);     // would fit, but waits behind C
    EXPECT_EQ(log.shownTexts(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(log.waitingCount(), 2u);

    // Sent at second 0, A reaches 5 s at second 5 and leaves regardless of the queue.
    log.update(1);  // A is 5 s old; C still does not fit beside B
    EXPECT_EQ(log.shownTexts(), std::vector<std::string>{"B"}) << "A left even though C waits";
    EXPECT_EQ(log.label().frame().size.height, line);

    // B was sent at second 3 and leaves at second 8. C then fills the box and D keeps waiting.
    for (int second = 0; second < 3; ++second) {
        log.update(1);
    }
    EXPECT_EQ(log.shownTexts(), std::vector<std::string>{"C\nC"});
    EXPECT_EQ(log.waitingCount(), 1u);
}

TEST(FPSLog, LineTallerThanTheBoxIsShownAloneInsteadOfBlockingTheLog) {
    const float line = FPSLogItem("A\n", 0, 0, 12).height;
    auto view = std::make_shared<View>(Rect(0, 0, 400, line * 1.5));
    FPSLog log(*view, 12, 0, 30);
    // Three lines in a box 1.5 lines high: the entry is shown alone, cut to maxHeight.
    log.sendLog("one\ntwo\nthree\n", 2);
    log.update(1);
    log.sendLog("next\n", 0);
    EXPECT_EQ(log.shownTexts(), std::vector<std::string>{"one\ntwo\nthree"});
    EXPECT_EQ(log.label().frame().size.height, log.maxHeight());
    // At second 5 the tall entry expires and "next", waiting since second 1, is shown.
    for (int second = 0; second < 4; ++second) {
        log.update(1);
    }
    EXPECT_EQ(log.shownTexts(), std::vector<std::string>{"next"});
}

// The host: "@tavixGameStarted" goes out once per process, when presented frames are counted.
TEST(FPSBoardHost, GameStartedIsSentOnceWithTheNativeRate) {
    // Clears the once-per-process flag left by earlier tests, so this test sees the first send.
    FPSBoardIos::resetGameStarted();
    hosttest::HostFixture host;
    std::vector<std::string> started;
    host.front->setExternalInterface("@tavixGameStarted",
                                     [&](const std::string& v) { started.push_back(v); });
    host.startGame();
    // Thirty ticks at 60 fps are half a second, not yet a full second of frames.
    host.ticks(30);
    EXPECT_TRUE(started.empty()) << "no rate before a second of frames";
    host.ticks(40);
    EXPECT_EQ(started, std::vector<std::string>{"-1"});
    // A reload keeps the process, so the flag stays set and the 90 further ticks send nothing.
    host.context()->requestReload("");
    host.ticks(90);
    EXPECT_EQ(started.size(), 1u) << "a reload is the same process";
    ASSERT_NE(FPSBoardIos::current(), nullptr);
    // rfind with position 0 tests for a prefix: the draw count after it may be anything.
    EXPECT_EQ(FPSBoardIos::current()->fpsLabel().text().rfind("FPS: 60\nDraw: ", 0), 0u)
        << FPSBoardIos::current()->fpsLabel().text();
}

TEST(FPSBoardHost, BoardIsDrawnOverTheGameInTheTopLeftCorner) {
    // A headless 320 x 480 app clears to pure blue each frame, and the WindowHost draws the views
    // over it. The sink keeps the last presented image.
    oskit::VirtualClock clock;
    oskit::RunLoop loop(clock);
    oskit::ApplicationOptions options;
    options.headless = true;
    options.width = 320;
    options.height = 480;
    options.runLoop = &loop;
    oskit::Application app(options);
    app.setFrameCallback([](const oskit::FrameTick&) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    });
    oskit::ui::WindowHost layer(app);
    oskit::gl::Image last;
    app.addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
    app.start();
    {
        // The root view must outlive the two presented frames. The board is destroyed inside the
        // scope, before the root view goes away.
        TavixRTRootView root;
        root.setFPSBoardEnable(true);
        ASSERT_NE(FPSBoardIos::current(), nullptr);
        FPSBoardIos::current()->updateFPS(-1, 60, 4);
        fpsBoardSendFpsLog("Network Error: http://127.0.0.1/a.png Response Code: 404", 2);
        loop.advance(1.0 / 60.0);
        loop.advance(1.0 / 60.0);
        FPSBoardIos::destroy();
    }
    ASSERT_FALSE(last.empty());

    std::string error;
    EXPECT_TRUE(oskit::writePng(testsupport::artifactPath("fps-board.png"), last, &error)) << error;

    auto isBlue = [&](int x, int y) {
        const auto p = last.pixel(x, y);
        return p[0] < 8 && p[1] < 8 && p[2] > 247;
    };
    // 480 points high: lines of 15, labels 150 wide; the log line under them.
    const int scale = last.width / 320;
    int board = 0;
    // At 480 points high, lines are 15 points: three lines make 45 rows and the labels are 150
    // wide. Every pixel of that corner is tinted.
    for (int y = 0; y < 45 * scale; ++y) {
        for (int x = 0; x < 150 * scale; ++x) {
            board += !isBlue(x, y);
        }
    }
    EXPECT_EQ(board, 150 * 45 * scale * scale) << "translucent labels tint the whole corner";
    int log = 0;
    // The log line sits in the next 15 rows. Only part of it is text, so some non-blue pixels are
    // enough.
    for (int y = 45 * scale; y < 60 * scale; ++y) {
        for (int x = 0; x < 80 * scale; ++x) {
            log += !isBlue(x, y);
        }
    }
    EXPECT_GT(log, 0);
    // From 100 points down, a sample every 7 pixels must stay blue, so the board draws nothing
    // there.
    for (int y = 100 * scale; y < last.height; y += 7) {
        for (int x = 0; x < last.width; x += 7) {
            ASSERT_TRUE(isBlue(x, y)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace tavix
