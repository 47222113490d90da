#include "tools/tavix-app/BrowserHandOver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "oskit/dispatch/Clock.h"
#include "oskit/foundation/Log.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/Window.h"

using tavix::app::BrowserHandOver;

namespace {

// The texts of the labels in `view` and below it.
void collectTexts(const oskit::ui::View& view, std::vector<std::string>& texts) {
    if (const auto* label = dynamic_cast<const oskit::ui::Label*>(&view)) {
        texts.push_back(label->text());
    }
    for (const auto& subview : view.subviews()) {
        collectTexts(*subview, texts);
    }
}

// A link no browser took is never logged as opened: the player reads a toast on the front-most
// window, and the screen that opened it is told. One a browser took is logged, with no toast.
TEST(BrowserHandOver, OnlyALinkABrowserTookIsOpened) {
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken" : "not taken");
        oskit::VirtualClock clock;
        oskit::RunLoop loop(clock);
        auto game = std::make_shared<oskit::ui::Window>(oskit::ui::Size{375, 667}, loop);
        auto login = std::make_shared<oskit::ui::Window>(oskit::ui::Size{375, 667}, loop);
        login->setHidden(false);
        std::vector<std::string> logged;
        oskit::setLogSink([&](const std::string& line) { logged.push_back(line); });
        std::vector<std::string> handed;
        auto browser = BrowserHandOver::make(loop, [&](const std::string& url) {
            handed.push_back(url);
            return taken;
        });
        EXPECT_EQ(browser("https://box.example/welcome/box?ag=ch3"), taken);
        oskit::setLogSink(nullptr);
        EXPECT_EQ(handed, std::vector<std::string>{"https://box.example/welcome/box?ag=ch3"});
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(taken ? "Opened the link to https://box.example" : "did not open the link"),
                  std::string::npos)
            << logged[0];
        std::vector<std::string> front, back;
        collectTexts(*login, front);
        collectTexts(*game, back);
        EXPECT_EQ(front, taken ? std::vector<std::string>{}
                               : std::vector<std::string>{BrowserHandOver::kNoBrowserText});
        EXPECT_TRUE(back.empty());
        // The toast goes by itself.
        loop.advance(BrowserHandOver::kNoBrowserSeconds + 1);
        front.clear();
        collectTexts(*login, front);
        EXPECT_TRUE(front.empty());
    }
}

}  // namespace
