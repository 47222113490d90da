// The prize-probability pop-up over a presented screen, on a window driven on the virtual clock.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/Window.h"
#include "overlays/resource_pavilion/PizViewController.h"
#include "tests/support/TestArtifacts.h"

namespace {

using oskit::Value;

// The window's root controller presents the pavilion over the current context with a translucent
// black view. settle lets that presentation finish before a test opens the pop-up on the pavilion.
class PizViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        oskit::ui::Screen::main().setSize({375, 667});
        window->setBackgroundColor(oskit::ui::Color::hex(0x2E7D5B));
        window->setRootViewController(std::make_shared<oskit::ui::ViewController>());
        window->makeKeyAndVisible();
        pavilion->view().setBackgroundColor(oskit::ui::Color::black().withAlpha(0.3));
        pavilion->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
        window->rootViewController()->present(pavilion, false);
        driver.settle();
    }
    // One prize gives its odds as text and the other as a number, since listText takes either.
    static std::vector<Value> two() {
        return {Value::dictionary({{"goods_name", "钻石"}, {"probability", "5%"}}),
                Value::dictionary({{"goods_name", "金币"}, {"probability", 0.25}})};
    }

    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    std::shared_ptr<oskit::ui::Window> window = std::make_shared<oskit::ui::Window>(oskit::ui::Size{375, 667}, loop);
    oskit::ui::TestDriver driver{*window};
    std::shared_ptr<oskit::ui::ViewController> pavilion = std::make_shared<oskit::ui::ViewController>();
};

TEST_F(PizViewControllerTest, ListsEachPrizeWithItsOddsOverTheScreenThatOpenedIt) {
    // Each prize becomes its name, seven spaces, its odds as given, a space and a newline, so 0.25
    // stays 0.25. No prizes give an empty string.
    EXPECT_EQ(PizViewController::listText(two()), "钻石       5% \n金币       0.25 \n");
    EXPECT_EQ(PizViewController::listText({}), "");

    auto pop = PizViewController::open(*pavilion, two());
    ASSERT_NE(pop, nullptr);
    driver.advance(0.5);
    // The chain is root, pavilion and pop-up: the pop-up opens on top without dismissing the
    // pavilion.
    ASSERT_EQ(driver.presentedChain().size(), 3u) << "over the pavilion, which stays";
    EXPECT_EQ(pop->piz_info().text(), "钻石       5% \n金币       0.25 \n");
    // The picture centred on the screen, the heading 70 points down it, the list 20 below that.
    const oskit::ui::Rect panel = driver.frameOf(pop->rootView_bg_img());
    // A 350 by 400 panel centred on 375 by 667 sits at x (375 - 350) / 2 = 12.5 and y (667 - 400)
    // / 2 = 133.5. The heading is at 133.5 + 70 = 203.5 and the list at 203.5 + 20 = 223.5.
    EXPECT_EQ(panel, oskit::ui::Rect(12.5, 133.5, 350, 400));
    const oskit::ui::Rect title = driver.frameOf(pop->piz_title());
    EXPECT_EQ(title, oskit::ui::Rect(12.5, 203.5, 350, 18));
    EXPECT_EQ(driver.frameOf(pop->piz_info()), oskit::ui::Rect(12.5, 223.5, 350, 200));
    EXPECT_TRUE(driver.writePng(testsupport::artifactPath("pavilion_probability_popup.png")));
}

TEST_F(PizViewControllerTest, ATapAnywhereClosesThePopUpAndThePavilionUnderIt) {
    // The taps land in the panel, on the heading and in the corner outside the panel. Each must
    // bring the chain back to the root alone. Because a tap dismisses the pavilion too, it is
    // presented again before the next round.
    const oskit::ui::Point places[] = {{187, 300}, {187, 212}, {5, 5}};
    for (const oskit::ui::Point& at : places) {
        if (!pavilion->presentingViewController()) {
            window->rootViewController()->present(pavilion, false);
            driver.settle();
        }
        ASSERT_NE(PizViewController::open(*pavilion, two()), nullptr);
        driver.advance(0.5);
        driver.tap(at);
        driver.advance(0.5);
        EXPECT_EQ(driver.presentedChain().size(), 1u) << "tap at " << at.x << "," << at.y;
    }
}

}  // namespace
