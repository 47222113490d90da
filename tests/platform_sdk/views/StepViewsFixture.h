#pragma once

#include <memory>
#include <string>

#include "oskit/ui/ViewController.h"
#include "oskit/ui/ViewTreeDump.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/core/UIViewExtension.h"
#include "platform_sdk/views/DVStepViews.h"
#include "tests/platform_sdk/core/SdkScreenFixture.h"

// The login steps on a phone-sized game window with a logged-in session: a white 300-point card
// in the middle of the root view holds the step under test, as the login window's card does.
class StepViewsTest : public SdkScreenTest {
protected:
    void SetUp() override {
        SdkScreenTest::SetUp();
        QZNSdpNetTool::setSharedTool(&tool);
        registerStepViews();
        // The game below the login card.
        openWindow({375, 667}, oskit::ui::Color::black());
        root = std::make_shared<oskit::ui::ViewController>();
        window->setRootViewController(root);
        root->view().setBackgroundColor(oskit::ui::Color::hex(0x3A4A5E));
        card = std::make_shared<oskit::ui::View>(oskit::ui::Rect(37.5, 150, 300, 310));
        card->setBackgroundColor(oskit::ui::Color::white());
        card->setCornerRadius(8);
        card->setClipsToBounds(true);
        root->view().addSubview(card);
        driver->settle();
    }
    void TearDown() override {
        card.reset();
        root.reset();
        QZNSdpNetTool::setSharedTool(nullptr);
        SdkScreenTest::TearDown();
    }

    // Waits until `path` was asked `count` times, lets its reply land and settles the window.
    void answered(const std::string& path, std::size_t count = 1) {
        EXPECT_TRUE(pumpUntil([&] { return server.count(path) >= count; })) << path;
        for (int i = 0; i < 15; ++i) {
            loop.runOnce(0.02);
        }
        driver->settle();
    }
    bool shows(const std::string& text) const { return driver->findText(text) != nullptr; }
    std::string tree() const { return oskit::ui::dumpViewTree(*window); }

    QZNSdpNetTool tool{loop};
    std::shared_ptr<oskit::ui::ViewController> root;
    std::shared_ptr<oskit::ui::View> card;
};
