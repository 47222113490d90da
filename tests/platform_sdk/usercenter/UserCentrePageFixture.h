#pragma once

#include <memory>
#include <string>

#include "oskit/ui/NavigationController.h"
#include "platform_sdk/core/DVNavigationController.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "tests/platform_sdk/core/FloatingButtonFixture.h"

// A user-centre page on its own: pushed in a navigation stack presented over the game's screen,
// with both platform transports answering on the test's loop.
class UserCentrePageTest : public FloatingButtonTest {
protected:
    void SetUp() override {
        FloatingButtonTest::SetUp();
        QZNSdpNetTool::setSharedTool(&formTool);
    }
    void TearDown() override {
        stack.reset();
        QZNSdpNetTool::setSharedTool(nullptr);
        FloatingButtonTest::TearDown();
    }

    // Shows `page` as the root of a navigation stack over the screen.
    template <typename Page>
    Page& show(std::shared_ptr<Page> page) {
        stack = std::make_shared<DVNavigationController>(page);
        window->rootViewController()->present(stack, false);
        driver->settle();
        return *page;
    }
    // Whether a toast with `text` is on screen.
    bool toastShows(const std::string& text) { return driver->findText(text) != nullptr; }

    QZNSdpNetTool formTool{loop};
    std::shared_ptr<DVNavigationController> stack;
};
