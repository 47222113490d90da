/*
 * Feeds TouchSystem touch lists built from platform-style events and checks the calls that reach a
 * script's onTouch handler in a real engine. Each dispatch goes through EngineTouchTarget into the
 * engine, where the handler records it as "type:ids:xs:ys"; takeCalls drains those records. The
 * expectations use type 0 for a begin, 1 for an end, 2 for a move, 3 for a cancel and 4 for a tap.
 * The target and the TouchSystem share one virtual clock, so setting dispatchCost spends time and
 * holds later moves back until flushMoves. Nothing is dispatched until init has run.
 */
#include "runtime/host/TouchSystem.h"

#include "oskit/dispatch/Clock.h"
#include "runtime/host/TouchList.h"
#include "runtime/render/gl/ScreenMetrics.h"
#include "tests/runtime/core/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace tavix {
namespace {

// Hands touch calls to a real engine; each call costs `dispatchCost` seconds on the virtual clock,
// standing for the time the script spends on it.
class EngineTouchTarget : public TouchTarget {
public:
    // The engine is taken as a reference to a pointer because the fixture builds this target
    // before SetUp creates the engine; each dispatch reads the pointer as it is at that moment.
    EngineTouchTarget(ScriptEngine*& engine, oskit::VirtualClock& clock) : m_engine(engine), m_clock(clock) {}
    void dispatchTouch(int type, int count, const int64_t ids[], const float xs[],
                       const float ys[]) override {
        m_engine->dispatchTouch(type, count, ids, xs, ys);
        // Time is spent after the script has run, so the TouchSystem sees the cost on its next
        // clock read and can hold later moves back.
        m_clock.advanceBy(dispatchCost);
    }
    // Zero by default, so dispatches spend no time; the batching tests raise it to 0.012 to use up
    // the move budget.
    double dispatchCost = 0;

private:
    ScriptEngine*& m_engine;
    oskit::VirtualClock& m_clock;
};

// One platform touch: its platform id and its position in pixels, which the touch system halves to
// points under the view set in SetUp.
struct Finger {
    int64_t platformTouch;
    float x;  // pixels
    float y;
};

class TouchSystemTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        start();
        // enginePtr has to be set here, before anything is dispatched, because the target reads it
        // through its reference.
        enginePtr = engine.get();
        // Two pixels per point: the script sees half the pixel positions.
        ScreenMetrics::reset(nullptr);
        ScreenMetrics::setView(320, 568, 640, 1136, 2.0f);
        // The handler joins each list with commas; for example, slot 0 beginning at (10, 20)
        // points is stored as "0:0:10:20".
        eval(
            "var calls = [];"
            "tavix_native.onTouch = function(t, ids, xs, ys) {"
            "  calls.push(t + ':' + ids.join(',') + ':' + xs.join(',') + ':' + ys.join(','));"
            "};");
        // Without init the touch system dispatches nothing and leaves the lists untouched, as
        // NothingHappensBeforeInit shows.
        touches.init();
    }
    void TearDown() override {
        ScreenMetrics::reset(nullptr);
        EngineTest::TearDown();
    }

    // The script's calls since the last look, as "type:ids:xs:ys".
    std::vector<std::string> takeCalls() {
        std::vector<std::string> result;
        // splice(0) empties the array, so the next look sees only newer calls; an empty array
        // joins to "", which yields no entries.
        std::istringstream text(evalText("calls.splice(0).join('|')"));
        for (std::string call; std::getline(text, call, '|');) {
            result.push_back(call);
        }
        return result;
    }

    // The timestamp becomes the event's time, which the tap rule uses to measure how long a touch
    // was held.
    static TouchList list(const std::vector<Finger>& fingers, double time) {
        oskit::TouchEvent event;
        event.timestamp = time;
        for (const Finger& finger : fingers) {
            event.touches.push_back({finger.platformTouch, finger.x, finger.y});
        }
        return buildTouchList(event, 1.0f);
    }
    void begin(const std::vector<Finger>& fingers, double time = 1.0) {
        TouchList l = list(fingers, time);
        // The list is passed by reference, and begin rewrites it in place: the ids become slots
        // and the positions become points.
        touches.touchesBegin(l);
    }
    void move(const std::vector<Finger>& fingers, double time = 1.0) {
        TouchList l = list(fingers, time);
        touches.touchesMove(l);
    }
    void end(const std::vector<Finger>& fingers, double time = 1.0) {
        TouchList l = list(fingers, time);
        touches.touchesEnd(l);
    }
    void cancel(const std::vector<Finger>& fingers, double time = 1.0) {
        TouchList l = list(fingers, time);
        touches.touchesCancel(l);
    }

    using Calls = std::vector<std::string>;

    ScriptEngine* enginePtr = nullptr;
    oskit::VirtualClock clock;
    EngineTouchTarget target{enginePtr, clock};
    TouchSystem touches{target, clock};
};

TEST_F(TouchSystemTest, FingersDownTogetherGetTableIdsAndPointPositions) {
    TouchList l = list({{1001, 20, 40}, {1002, 61, 80}}, 1.0);
    touches.touchesBegin(l);
    // Each finger gets its own begin call even though both came in one event; 61 pixels becomes
    // 30.5 points.
    EXPECT_EQ(takeCalls(), (Calls{"0:0:10:20", "0:1:30.5:40"}));
    EXPECT_FALSE(touches.isSingleTouch());
    EXPECT_EQ(touches.activeCount(), 2);
    EXPECT_EQ(l.ids()[0], 0);
    EXPECT_EQ(l.ids()[1], 1);
    EXPECT_FLOAT_EQ(l.xs()[1], 30.5f);
}

TEST_F(TouchSystemTest, ShortStillSingleTouchEndsWithATap) {
    struct TapCase {
        const char* name;
        std::vector<Finger> moves;  // pixels, between start and end
        Finger endAt;
        double heldSeconds;
        bool tap;
    };
    // Starts at (100, 100) pixels = (50, 50) points; the tap box is under 10 points each way.
    const std::vector<TapCase> cases = {
        {"still and quick", {}, {5, 100, 100}, 0.1, true},
        {"wobble under ten points", {{5, 118, 82}}, {5, 100, 100}, 0.3, true},
        {"ends ten points right", {}, {5, 120, 100}, 0.1, false},
        {"ends ten points up", {}, {5, 100, 80}, 0.1, false},
        {"moves away and comes back", {{5, 100, 121}}, {5, 100, 100}, 0.1, false},
        {"held half a second", {}, {5, 100, 100}, 0.5, false},
    };
    // Each row begins at time 2.0 and ends at 2.0 plus heldSeconds. A move to (100, 121) is 60.5
    // points, 10.5 away from the start, so that touch loses its tap even though it ends back where
    // it began.
    for (const TapCase& row : cases) {
        SCOPED_TRACE(row.name);
        begin({{5, 100, 100}}, 2.0);
        if (!row.moves.empty()) {
            move(row.moves, 2.0);
        }
        // This drops the begin and move calls, so only the end and any tap are compared.
        takeCalls();
        end({row.endAt}, 2.0 + row.heldSeconds);
        // The end reports its position in points; for example, ending at (120, 100) pixels gives
        // "1:0:60:50".
        Calls expected = {"1:0:" + std::to_string(int(row.endAt.x / 2)) + ":" +
                          std::to_string(int(row.endAt.y / 2))};
        if (row.tap) {
            // A tap repeats the end's ids and positions under type 4, such as "4:0:50:50".
            expected.push_back("4" + expected[0].substr(1));
        }
        EXPECT_EQ(takeCalls(), expected);
        EXPECT_EQ(touches.activeCount(), 0);
        touches.flushMoves();
    }
}

TEST_F(TouchSystemTest, SecondFingerWhileFirstIsHeldPreventsTheTap) {
    begin({{1, 100, 100}});
    // The second touch takes slot 1 while slot 0 is held, and neither end is followed by a tap.
    begin({{2, 300, 300}});
    end({{2, 300, 300}}, 1.1);
    end({{1, 100, 100}}, 1.2);
    EXPECT_EQ(takeCalls(), (Calls{"0:0:50:50", "0:1:150:150", "1:1:150:150", "1:0:50:50"}));
    // Slots are reused lowest first once free.
    begin({{3, 10, 10}});
    EXPECT_EQ(takeCalls(), (Calls{"0:0:5:5"}));
}

TEST_F(TouchSystemTest, MovesWithinTheBudgetGoOutAsOneBatchPerEvent) {
    begin({{1, 100, 100}, {2, 200, 200}});
    takeCalls();
    // Both fingers go out in one call: the ids are 0 and 1, the xs are 55 and 100, and the ys are
    // 50 and 110.
    move({{1, 110, 100}, {2, 200, 220}});
    EXPECT_EQ(takeCalls(), (Calls{"2:0,1:55,100:50,110"}));
    // Under a hundredth of a point for one finger: only the other is sent.
    move({{1, 110.01f, 100}, {2, 204, 220}});
    EXPECT_EQ(takeCalls(), (Calls{"2:1:102:110"}));
    // When no finger in the event moves far enough, no call is made at all, not even an empty one.
    move({{1, 110.01f, 100.01f}});
    EXPECT_EQ(takeCalls(), Calls{});
}

TEST_F(TouchSystemTest, MoveOfAnUnseenTouchStartsIt) {
    // The unknown platform touch 77 is given slot 0 and is sent as a begin, not as a move.
    move({{77, 40, 60}});
    EXPECT_EQ(takeCalls(), (Calls{"0:0:20:30"}));
    EXPECT_EQ(touches.activeCount(), 1);
    move({{77, 50, 60}});
    EXPECT_EQ(takeCalls(), (Calls{"2:0:25:30"}));
}

TEST_F(TouchSystemTest, MovesAfterTheBudgetIsSpentAreMergedIntoOneCallAtTheNextFrame) {
    begin({{1, 100, 100}, {2, 200, 200}});
    takeCalls();
    target.dispatchCost = 0.012;
    move({{1, 110, 100}, {2, 210, 200}});
    EXPECT_EQ(takeCalls(), (Calls{"2:0,1:55,105:50,100"}));
    EXPECT_DOUBLE_EQ(touches.moveBudget(), -2.0);

    move({{1, 120, 100}});
    move({{1, 130, 100}, {2, 220, 200}});
    move({{2, 230, 204}});
    // These three held moves merge, and each touch keeps only its last position: slot 0 from (130,
    // 100) gives (65, 50), and slot 1 from (230, 204) gives (115, 102).
    EXPECT_EQ(takeCalls(), Calls{});
    touches.flushMoves();
    EXPECT_EQ(takeCalls(), (Calls{"2:0,1:65,115:50,102"}));
    // The flush itself spent the new frame's budget, so this frame's moves wait as well; a touch
    // that ends meanwhile drops its held move.
    move({{1, 140, 100}, {2, 240, 204}});
    // The end is sent at once even though the budget is spent; slot 0's held move to (70, 50) is
    // dropped, so the next flush carries only slot 1.
    end({{1, 140, 100}}, 5.0);
    EXPECT_EQ(takeCalls(), (Calls{"1:0:70:50"}));
    target.dispatchCost = 0;
    touches.flushMoves();
    EXPECT_EQ(takeCalls(), (Calls{"2:1:120:102"}));
    touches.flushMoves();
    EXPECT_EQ(takeCalls(), Calls{});
    // With dispatches costing nothing again, the budget is not used up, so this move is sent at
    // once.
    move({{2, 250, 204}});
    EXPECT_EQ(takeCalls(), (Calls{"2:1:125:102"}));
}

TEST_F(TouchSystemTest, CancelAllCancelsEveryActiveTouchAtItsLastPositionAndDropsHeldMoves) {
    begin({{1, 100, 100}, {2, 200, 200}, {3, 300, 300}});
    end({{3, 300, 300}}, 2.0);
    target.dispatchCost = 0.012;
    move({{1, 110, 100}});
    move({{2, 220, 240}});
    takeCalls();
    touches.cancelAll();
    // Slot 1 is cancelled at (110, 120), the position of its held move, and slot 2, which has
    // already ended, gets no cancel.
    EXPECT_EQ(takeCalls(), (Calls{"3:0:55:50", "3:1:110:120"}));
    EXPECT_EQ(touches.activeCount(), 0);
    touches.flushMoves();
    EXPECT_EQ(takeCalls(), Calls{});
    // After cancelAll, platform touch 1 is no longer known, so its end is skipped.
    end({{1, 110, 100}});
    EXPECT_EQ(takeCalls(), Calls{});
}

TEST_F(TouchSystemTest, EndAndCancelOfUnknownTouchesAreSkipped) {
    begin({{1, 100, 100}});
    takeCalls();
    // The unknown id 99 is skipped, while touch 1 ends in place after 0.1 seconds and so also
    // taps.
    end({{99, 10, 10}, {1, 100, 100}}, 1.1);
    EXPECT_EQ(takeCalls(), (Calls{"1:0:50:50", "4:0:50:50"}));
    cancel({{1, 100, 100}, {98, 10, 10}});
    EXPECT_EQ(takeCalls(), Calls{});
    begin({{2, 40, 40}});
    // A cancel reports the event's position, (60, 80) pixels giving (30, 40) points, not the
    // position the touch began at.
    cancel({{2, 60, 80}});
    EXPECT_EQ(takeCalls(), (Calls{"0:0:20:20", "3:0:30:40"}));
}

TEST_F(TouchSystemTest, MoreThanTenFingersInOneEvent) {
    std::vector<Finger> down;
    std::vector<Finger> moved;
    std::string ids;
    std::string xs;
    for (int i = 0; i < 12; ++i) {
        down.push_back({100 + i, float(i * 2), 0});
        moved.push_back({100 + i, float(i * 2 + 2), 0});
        ids += (i ? "," : "") + std::to_string(i);
        // Each finger moves to 2i + 2 pixels, which is i + 1 points.
        xs += (i ? "," : "") + std::to_string(i + 1);
    }
    TouchList l = list(down, 1.0);
    // Twelve entries do not fit inline, so the list keeps them on the heap.
    EXPECT_FALSE(l.isInline());
    touches.touchesBegin(l);
    Calls calls = takeCalls();
    ASSERT_EQ(calls.size(), 12u);
    EXPECT_EQ(calls[11], "0:11:11:0");
    move(moved);
    EXPECT_EQ(takeCalls(), (Calls{"2:" + ids + ":" + xs + ":0,0,0,0,0,0,0,0,0,0,0,0"}));
}

TEST_F(TouchSystemTest, NothingHappensBeforeInit) {
    // idle shares the fixture's target and clock but never has init called on it.
    TouchSystem idle{target, clock};
    TouchList l = list({{1, 100, 100}}, 1.0);
    idle.touchesBegin(l);
    idle.touchesMove(l);
    idle.touchesEnd(l);
    idle.cancelAll();
    idle.flushMoves();
    EXPECT_EQ(takeCalls(), Calls{});
    // The list still holds platform ids and pixel positions, since nothing rewrote it.
    EXPECT_FLOAT_EQ(l.xs()[0], 100);
    EXPECT_EQ(l.ids()[0], 1);
}

TEST(TouchListTest, GrowsOntoTheHeapAndBackKeepingEntries) {
    TouchList l(3);
    EXPECT_TRUE(l.isInline());
    for (int i = 0; i < 3; ++i) {
        l.ids()[i] = 10 + i;
        l.xs()[i] = float(i);
        l.times()[i] = 0.5 * i;
    }
    // Growing to 11 moves the storage onto the heap and keeps the first three entries of each
    // array.
    l.resize(11);
    EXPECT_FALSE(l.isInline());
    l.ys()[10] = 7;
    EXPECT_EQ(std::make_tuple(l.ids()[2], l.xs()[2], l.times()[2]), std::make_tuple(int64_t{12}, 2.0f, 1.0));
    // Shrinking to 2 goes back to inline storage and keeps the leading entries.
    l.resize(2);
    EXPECT_TRUE(l.isInline());
    EXPECT_EQ(std::make_tuple(l.count(), l.ids()[1], l.xs()[1]), std::make_tuple(2, int64_t{11}, 1.0f));

    TouchList big(40);
    big.ids()[39] = 5;
    // The moved-to list keeps the heap entries, and the source is left with a count of 0.
    TouchList moved = std::move(big);
    EXPECT_EQ(moved.ids()[39], 5);
    EXPECT_EQ(big.count(), 0);
    // A negative size gives an empty list.
    l.resize(-3);
    EXPECT_EQ(l.count(), 0);
}

}  // namespace
}  // namespace tavix
