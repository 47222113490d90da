/*
 * Checks the global alert queue: texts passed to showAlert are presented one at a time through a
 * recording presenter. The next text appears only after a button on the current one is pressed.
 * SetUp points resources at the source tree and sets the device language so the button title is
 * predictable. TearDown empties the queue and unhooks the presenter, because both outlive a single
 * test. Texts shown without a presenter wait for one, and dismissAllAlerts drops whatever waits.
 */
#include "runtime/core/AlertQueue.h"

#include "oskit/app/AlertPresenter.h"
#include "oskit/app/AppPaths.h"
#include "oskit/app/DeviceFacts.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

class AlertQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // Button titles are looked up in the source tree's resources.
        oskit::AppPaths::setResourceDirectory(std::string(TAVIX_SOURCE_DIR) + "/resources");
        preferLanguage("en-US");
        setAlertPresenter(&m_presenter);
    }
    void TearDown() override {
        // The queue is global, so any leftover texts would otherwise appear in the next test.
        dismissAllAlerts();
        setAlertPresenter(nullptr);
        oskit::DeviceFacts::resetCurrent();
        oskit::AppPaths::reset();
    }
    static void preferLanguage(const std::string& language) {
        // Copies the current facts and replaces only the language list.
        oskit::DeviceFacts facts = oskit::DeviceFacts::current();
        facts.preferredLanguages = {language};
        oskit::DeviceFacts::setCurrent(facts);
    }
    oskit::RecordingAlertPresenter m_presenter;
};

TEST_F(AlertQueue, SecondAlertWaitsForTheFirstButton) {
    showAlert("first");
    showAlert("second");
    ASSERT_TRUE(m_presenter.isShowing());
    // Alerts carry an empty title and a single Cancel button.
    EXPECT_EQ(m_presenter.top().title, "");
    EXPECT_EQ(m_presenter.top().message, "first");
    EXPECT_EQ(m_presenter.top().buttons, std::vector<std::string>{"Cancel"});
    // history lists only texts actually presented, so the queued second text is not in it yet.
    EXPECT_EQ(m_presenter.history(), std::vector<std::string>{"first"});

    m_presenter.press(0);
    ASSERT_TRUE(m_presenter.isShowing());
    EXPECT_EQ(m_presenter.top().message, "second");

    m_presenter.press(0);
    EXPECT_FALSE(m_presenter.isShowing());
    EXPECT_EQ(m_presenter.history(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(AlertQueue, ButtonTitleFollowsThePreferredLanguage) {
    preferLanguage("de-DE");
    showAlert("Hallo");
    ASSERT_TRUE(m_presenter.isShowing());
    EXPECT_EQ(m_presenter.top().buttons, std::vector<std::string>{"Abbrechen"});
}

TEST_F(AlertQueue, DismissAllForgetsQueuedTexts) {
    showAlert("one");
    showAlert("two");
    dismissAllAlerts();
    EXPECT_FALSE(m_presenter.isShowing());

    showAlert("three");
    ASSERT_TRUE(m_presenter.isShowing());
    EXPECT_EQ(m_presenter.top().message, "three");
    // The dismissed "two" was never presented.
    EXPECT_EQ(m_presenter.history(), (std::vector<std::string>{"one", "three"}));
}

TEST_F(AlertQueue, TextQueuedBeforeThePresenterIsShownWhenItArrives) {
    setAlertPresenter(nullptr);
    showAlert("early");
    showAlert("later");
    setAlertPresenter(&m_presenter);
    ASSERT_TRUE(m_presenter.isShowing());
    EXPECT_EQ(m_presenter.top().message, "early");
    m_presenter.press(0);
    EXPECT_EQ(m_presenter.top().message, "later");
}

TEST_F(AlertQueue, DismissAllWithoutPresenterStillEmptiesTheQueue) {
    setAlertPresenter(nullptr);
    showAlert("stale");
    dismissAllAlerts();
    setAlertPresenter(&m_presenter);
    EXPECT_FALSE(m_presenter.isShowing());
    showAlert("fresh");
    ASSERT_TRUE(m_presenter.isShowing());
    EXPECT_EQ(m_presenter.top().message, "fresh");
}

}  // namespace
}  // namespace tavix
