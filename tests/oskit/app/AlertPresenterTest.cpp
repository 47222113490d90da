/*
 * Exercises the recording alert presenter. It keeps presented alerts as a stack with the latest on
 * top and records every message in presentation order. Pressing pops the top alert before its
 * callback runs, so a callback can present the next alert. dismissAll empties the stack without
 * calling any callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oskit/app/AlertPresenter.h"

using namespace oskit;

TEST(RecordingAlertPresenter, PressRemovesTheAlertBeforeItsCallbackRuns) {
    RecordingAlertPresenter alerts;
    std::vector<std::string> log;
    alerts.present(Alert{"", "one", {"OK"}, [&](int button) {
                             log.push_back("one pressed " + std::to_string(button));
                             log.push_back(alerts.isShowing() ? "still showing" : "gone");
                             // A callback may present the next alert (the runtime's alert queue does).
                             alerts.present(Alert{"", "two", {"OK"}, [&](int) { log.push_back("two pressed"); }});
                         }});
    // Because the alert is popped before its callback runs, the log reads "gone", and the alert
    // presented from inside the callback ends up on top.
    alerts.press(0);
    ASSERT_TRUE(alerts.isShowing());
    EXPECT_EQ(alerts.top().message, "two");
    alerts.press(0);
    EXPECT_EQ(log, (std::vector<std::string>{"one pressed 0", "gone", "two pressed"}));
    EXPECT_EQ(alerts.history(), (std::vector<std::string>{"one", "two"}));
}

TEST(RecordingAlertPresenter, DismissAllDropsEverythingWithoutCallbacks) {
    RecordingAlertPresenter alerts;
    int called = 0;
    alerts.present(Alert{"", "a", {}, [&](int) { ++called; }});
    alerts.present(Alert{"", "b", {}, [&](int) { ++called; }});
    alerts.dismissAll();
    EXPECT_FALSE(alerts.isShowing());
    // With nothing showing, press does nothing, so neither callback ever runs; the history still
    // lists both messages.
    alerts.press(0);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(alerts.history().size(), 2u);
}

TEST(RecordingAlertPresenter, AlertWithoutCallbackCanBePressed) {
    RecordingAlertPresenter alerts;
    alerts.present(Alert{"title", "message", {"OK"}, nullptr});
    EXPECT_EQ(alerts.top().title, "title");
    alerts.press(0);
    EXPECT_FALSE(alerts.isShowing());
}
