#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/web/WebTouches.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

// Fingers on a virtual clock, handed to a recorder in place of the engine; the page answers only
// when a case says so (or never: the wait then times out).
struct Fingers {
    VirtualClock clock;
    RunLoop loop{clock};
    std::vector<std::string> delivered;
    std::vector<std::function<void()>> answers;
    WebTouches touches{[this](const WebTouches::Touch& t) { delivered.push_back(name(t)); },
                       [this](std::function<void()> done) { answers.push_back(std::move(done)); }};

    static std::string name(const WebTouches::Touch& t) {
        const char* kind = t.type == GDK_TOUCH_BEGIN    ? "begin"
                           : t.type == GDK_TOUCH_UPDATE ? "move"
                           : t.type == GDK_TOUCH_END    ? "end"
                           : t.type == GDK_TOUCH_CANCEL ? "cancel"
                                                        : "long";
        return std::string(kind) + " " + std::to_string(t.id);
    }
    void touch(GdkEventType type, std::int64_t id, Point at, double time) {
        touches.add({type, id, at, time}, loop);
    }
    // The page answers everything it was handed, as often as it is asked.
    void answerAll() {
        while (!answers.empty()) {
            auto pending = std::move(answers);
            answers.clear();
            for (auto& answer : pending) {
                answer();
            }
        }
    }
    std::string log() const {
        std::string out;
        for (const std::string& d : delivered) {
            out += (out.empty() ? "" : "|") + d;
        }
        return out;
    }
};

}  // namespace

// A long press is the finger's: its own times and how long it stays, never how late the engine
// or the page took its touches (a busy machine made quick taps long presses, and they clicked
// nothing).
TEST(WebTouches, ALongPressIsJudgedByTheFingerAndEndsCancelled) {
    struct Case {
        const char* name;
        std::function<void(Fingers&)> steps;
        const char* expected;
    };
    const Point at{10, 10};
    const Case cases[] = {
        {"a quick tap on a page that does not answer stays a tap",
         [&](Fingers& f) {
             f.touch(GDK_TOUCH_BEGIN, 1, at, 0);
             f.touch(GDK_TOUCH_END, 1, at, 0.05);
             f.loop.advance(WebTouches::kMaxWait + 1);
         },
         "begin 1|end 1"},
        {"a quick tap taken late by this thread stays a tap",
         [&](Fingers& f) {
             f.touch(GDK_TOUCH_BEGIN, 1, at, 0);
             f.clock.advanceBy(0.8);  // the thread ran late: no timer had its turn
             f.touch(GDK_TOUCH_END, 1, at, 0.1);
             f.answerAll();
             f.loop.advance(WebTouches::kMaxWait + 1);
         },
         "begin 1|end 1"},
        {"a lift stamped long after its start is a long press, even before the timer ran",
         [&](Fingers& f) {
             f.touch(GDK_TOUCH_BEGIN, 1, at, 0);
             f.touch(GDK_TOUCH_END, 1, at, 0.7);
             f.answerAll();
             f.answerAll();
         },
         "begin 1|long 1|cancel 1"},
        {"a finger resting is a long press while still down",
         [&](Fingers& f) {
             f.touch(GDK_TOUCH_BEGIN, 1, at, 0);
             f.answerAll();
             f.loop.advance(WebTouches::kLongPress + 0.01);
             f.delivered.push_back("still down");
             f.answerAll();
             f.touch(GDK_TOUCH_END, 1, at, 1.5);
         },
         "begin 1|long 1|still down|cancel 1"},
        {"a finger that moves away is no long press",
         [&](Fingers& f) {
             f.touch(GDK_TOUCH_BEGIN, 1, at, 0);
             f.touch(GDK_TOUCH_UPDATE, 1, {at.x, at.y + 20}, 0.1);
             f.answerAll();
             f.loop.advance(1);
             f.touch(GDK_TOUCH_END, 1, {at.x, at.y + 20}, 1);
         },
         "begin 1|move 1|end 1"},
        {"two fingers are no long press",
         [&](Fingers& f) {
             f.touch(GDK_TOUCH_BEGIN, 1, at, 0);
             f.touch(GDK_TOUCH_BEGIN, 2, {100, 100}, 0.05);
             f.answerAll();
             f.loop.advance(1);
             f.touch(GDK_TOUCH_END, 2, {100, 100}, 1);
             f.touch(GDK_TOUCH_END, 1, at, 1);
         },
         "begin 1|begin 2|end 2|end 1"},
        {"a finger's touches wait for the page's answer to its start",
         [&](Fingers& f) {
             f.touch(GDK_TOUCH_BEGIN, 1, at, 0);
             f.touch(GDK_TOUCH_UPDATE, 1, {at.x, at.y + 20}, 0.05);
             f.delivered.push_back("answer");
             f.answerAll();
             f.touch(GDK_TOUCH_END, 1, {at.x, at.y + 20}, 0.1);
         },
         "begin 1|answer|move 1|end 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fingers fingers;
        c.steps(fingers);
        EXPECT_EQ(fingers.log(), c.expected);
    }
}
