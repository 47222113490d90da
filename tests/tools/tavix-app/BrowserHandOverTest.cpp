#include "tools/tavix-app/BrowserHandOver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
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

// A link no browser took is never logged or reported as opened: the player reads a toast on the
// front-most window. One a browser took is logged, with no toast. An outcome known at once is the
// opener's answer; one that comes later (xdg-open running a browser) answers "not opened" and is
// said once it comes.
TEST(BrowserHandOver, OnlyALinkABrowserTookIsOpened) {
    struct Case {
        const char* name;
        bool taken;
        bool later;
    } cases[] = {{"refused", false, false},
                 {"taken", true, false},
                 {"refused later", false, true},
                 {"taken later", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oskit::VirtualClock clock;
        oskit::RunLoop loop(clock);
        auto game = std::make_shared<oskit::ui::Window>(oskit::ui::Size{375, 667}, loop);
        auto login = std::make_shared<oskit::ui::Window>(oskit::ui::Size{375, 667}, loop);
        login->setHidden(false);
        std::vector<std::string> logged;
        oskit::setLogSink([&](const std::string& line) { logged.push_back(line); });
        std::vector<std::string> handed;
        oskit::DesktopBrowser::Done verdict;
        auto browser =
            BrowserHandOver::make(loop, [&](const std::string& url, oskit::DesktopBrowser::Done done) {
                handed.push_back(url);
                c.later ? void(verdict = std::move(done)) : done(c.taken);
            });
        const bool answer = browser("https://box.example/welcome/box?ag=ch3");
        EXPECT_EQ(answer, c.taken && !c.later);
        if (c.later) {
            EXPECT_TRUE(logged.empty());
            std::thread([&] { verdict(c.taken); }).join();
            loop.runUntilIdle();
        }
        oskit::setLogSink(nullptr);
        EXPECT_EQ(handed, std::vector<std::string>{"https://box.example/welcome/box?ag=ch3"});
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(
            logged[0].find(c.taken ? "Opened the link to https://box.example" : "did not open the link"),
            std::string::npos)
            << logged[0];
        std::vector<std::string> front, back;
        collectTexts(*login, front);
        collectTexts(*game, back);
        EXPECT_EQ(front, c.taken ? std::vector<std::string>{}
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
