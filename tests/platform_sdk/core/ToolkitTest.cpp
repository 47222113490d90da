/*
 * Checks the SDK's UI helpers on a virtual clock: the toast's placement, fade and per-window
 * replacement, top-window selection, hex colours, the base and navigation controllers, the
 * measuring label, button insets, frame accessors and game icons. The Toolkit fixture gives each
 * test a 320x480 window on a run loop driven by TestDriver. advance and settle move the virtual
 * clock, so animations and timers complete without real waiting.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "oskit/text/TextLayout.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "platform_sdk/core/DVBaseVC.h"
#include "platform_sdk/core/DVNavigationController.h"
#include "platform_sdk/core/DVShowLabel.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/QZNWindowManager.h"
#include "platform_sdk/core/UIButtonDVImageTitleSpacing.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/core/UIImageViewDVExtension.h"
#include "platform_sdk/core/UIViewExtension.h"
#include "tests/support/TestArtifacts.h"

using namespace oskit;
using namespace oskit::ui;

namespace oskit::ui {
// Lets gtest print a Rect in failure messages as (x, y, width, height).
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}
}  // namespace oskit::ui

namespace {

class Toolkit : public ::testing::Test {
protected:
    // Keeps the main screen the same size as the fixture window.
    void SetUp() override { Screen::main().setSize({320, 480}); }

    VirtualClock clock;
    RunLoop loop{clock};
    // Created on the fixture's run loop, so its animations follow the virtual clock.
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{320, 480}, loop);
    TestDriver driver{*window};
};

}  // namespace

TEST_F(Toolkit, TheToastSitsTwoThirdsDownAndFadesAfterADelay) {
    auto box = QZNMessage::showMessage(std::string("登录成功"), *window);
    ASSERT_TRUE(box);
    const Size label = box->subviews().front()->frame().size;
    // The box is the label plus 10 points on each side, centred horizontally, with its top two
    // thirds of the way down the free height. For a 60x17 label the box is 80x37 at x 120 and y
    // (480 - 37) / 3 * 2 ≈ 295.3.
    EXPECT_EQ(box->frame(), Rect((320 - label.width - 20) / 2, (480 - label.height - 20) / 3 * 2,
                                 label.width + 20, label.height + 20));
    EXPECT_EQ(box->subviews().front()->frame().origin, (Point{10, 10}));
    EXPECT_EQ(box->backgroundColor(), Color::black());
    EXPECT_EQ(box->cornerRadius(), 5);
    // At 0.25 s the box is still fully opaque.
    driver.advance(0.25);
    EXPECT_EQ(box->presentationAlpha(), 1) << "shown for 0.3 s first";
    // At 1.3 s, one second into the fade, alpha is about one half.
    driver.advance(0.05 + 1.0);
    EXPECT_NEAR(box->presentationAlpha(), 0.5, 0.01) << "half way through the 2 s fade";
    EXPECT_EQ(window->hitTest({box->frame().midX(), box->frame().midY()}), window.get())
        << "touches go through it to what lies below";
    // At 2.3 s, 0.3 s shown plus the 2 s fade, the toast has removed itself.
    driver.advance(1.0);
    EXPECT_EQ(box->superview(), nullptr) << "removes itself at the end";
}

TEST_F(Toolkit, ALongToastWrapsAtTheViewWidthLessFortyAndAbsentTextShowsNothing) {
    const std::string longText(200, 'W');
    auto box = QZNMessage::showMessage(longText, *window);
    ASSERT_TRUE(box);
    // The box can be no wider than the window less its 20 points of padding.
    EXPECT_LE(box->frame().size.width, 320 - 20);
    EXPECT_EQ(box->subviews().front()->frame().size.width <= 280, true);
    EXPECT_GT(box->frame().size.height, 60) << "several lines";
    // Absent text produces no box.
    EXPECT_FALSE(QZNMessage::showMessage(std::nullopt, *window));
    auto empty = QZNMessage::showMessage(std::string(), *window);
    ASSERT_TRUE(empty);
    // Empty text still shows a box, made only of the 10-point padding on each side.
    EXPECT_EQ(empty->frame().size, (Size{20, 20}));
    // Measuring absent text gives the same width as measuring the fallback string on the right.
    EXPECT_EQ(QZNMessage::getWidthWithText(std::nullopt, 20, 0),
              QZNMessage::getWidthWithText(std::string("无"), 20, 13));
}

// A toast shown while another is up in the same window, on the window or on any view in it, takes
// its place instead of drawing over it, and keeps its own time; one in another window stays.
TEST_F(Toolkit, ANewToastReplacesTheOneShowingInItsWindow) {
    window->setBackgroundColor(Color::hex(0x2E7D5B));
    auto card = std::make_shared<View>(Rect(20, 40, 280, 400));
    card->setBackgroundColor(Color::white());
    window->addSubview(card);
    // Counts toasts anywhere in a view tree by their black background and corner radius 5, walking
    // the tree with an explicit stack.
    auto boxesIn = [](const View& tree) {
        int boxes = 0;
        std::vector<const View*> pending{&tree};
        while (!pending.empty()) {
            const View* view = pending.back();
            pending.pop_back();
            for (const auto& subview : view->subviews()) {
                boxes += subview->backgroundColor() == Color::black() && subview->cornerRadius() == 5;
                pending.push_back(subview.get());
            }
        }
        return boxes;
    };
    // The first toast goes on the card, a subview of the window.
    auto first = QZNMessage::showMessage(std::string("账号或密码错误，请重新输入"), *card);
    driver.advance(1.0);
    // One second later, a toast on the window itself removes the one on the card.
    auto second = QZNMessage::showMessage(std::string("登录成功"), *window);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->superview(), window.get());
    EXPECT_EQ(boxesIn(*window), 1);
    // Saves a screenshot of the replaced state as a test artifact.
    ASSERT_TRUE(driver.writePng(testsupport::artifactPath("sdk-toast-replaced.png")));
    auto third = QZNMessage::showMessage(std::string("请输入姓名"), *card);
    EXPECT_EQ(second->superview(), nullptr) << "a card's toast replaces the window's too";
    EXPECT_EQ(third->superview(), card.get());
    // The clock is now at 2.5 s, past the 2.3 s at which the first toast would have ended. The
    // third toast, started at 1.0 s, has its own timing.
    driver.advance(1.5);  // past where the first would have ended
    EXPECT_EQ(third->superview(), card.get());
    EXPECT_GT(third->presentationAlpha(), 0) << "still fading";
    // At 3.5 s, past its own end at 3.3 s, the third toast is gone.
    driver.advance(1.0);
    EXPECT_EQ(third->superview(), nullptr);

    // A toast in a separate window is untouched by a new toast in the fixture window.
    auto other = std::make_shared<Window>(Size{320, 480}, loop);
    auto elsewhere = QZNMessage::showMessage(std::string("复制成功"), *other);
    auto here = QZNMessage::showMessage(std::string("服务器错误"), *window);
    EXPECT_EQ(elsewhere->superview(), other.get());
    EXPECT_EQ(here->superview(), window.get());
}

TEST_F(Toolkit, TopWindowSkipsSmallHiddenAndClearWindowsThenFallsBackToTheKeyWindow) {
    window->makeKeyAndVisible();
    EXPECT_EQ(QZNWindowManager::topWindow(), window.get());
    auto small = std::make_shared<Window>(Size{100, 100}, loop);
    small->makeKeyAndVisible();
    // A 100x100 window is skipped even though it became key after the full-size one.
    EXPECT_EQ(QZNWindowManager::topWindow(), window.get()) << "the front-most full-screen window";
    auto clear = std::make_shared<Window>(Size{320, 480}, loop);
    // A non-opaque window is skipped as well.
    clear->setOpaque(false);
    clear->makeKeyAndVisible();
    EXPECT_EQ(QZNWindowManager::topWindow(), window.get());
    window->setHidden(true);
    // With the full-size window hidden, no window qualifies, so the result is the key window,
    // which is the clear one because it was made key last.
    EXPECT_EQ(QZNWindowManager::topWindow(), clear.get()) << "none qualifies: the key window";
}

TEST_F(Toolkit, HexColoursAcceptTheirThreeSpellingsAndNothingElse) {
    const Color expected{static_cast<float>(240) / 255.0f, static_cast<float>(240) / 255.0f,
                         static_cast<float>(240) / 255.0f, 1};
    // The "#" and case-insensitive "0X" prefixes are accepted, and surrounding whitespace is
    // trimmed.
    for (const char* text : {"#f0f0f0", "0XF0F0F0", " \n f0f0f0 \t"}) {
        EXPECT_EQ(UIColorDVHex::colorWithHexString(text), expected) << text;
    }
    // Three digits, seven digits, an empty string and seven digits after "0x" are all rejected and
    // give clear.
    for (const char* text : {"#fff", "#f0f0f0f", "", "0x1f0f0f0"}) {
        EXPECT_EQ(UIColorDVHex::colorWithHexString(text), Color::clear()) << text;
    }
    // A non-hex pair gives a zero channel instead of rejecting the whole string.
    EXPECT_EQ(UIColorDVHex::colorWithHexString("zz0000").r, 0) << "a pair without a hex digit is 0";
    // The pairs are read as red, green and blue, with alpha fixed at 1.
    EXPECT_EQ(UIColorDVHex::colorWithHexString("6137E7"),
              (Color{static_cast<float>(0x61) / 255.0f, static_cast<float>(0x37) / 255.0f,
                     static_cast<float>(0xE7) / 255.0f, 1}));
}

namespace {

// A bare subclass, so the test exercises DVBaseVC's own behaviour under a subclass.
class Screen1 : public DVBaseVC {};

}  // namespace

TEST_F(Toolkit, BaseControllersTitleBackAndPopActionDismissAnOnlyController) {
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    auto page = std::make_shared<Screen1>();
    page->setTitle("lost");  // before the first appearance: no label yet
    auto nav = std::make_shared<DVNavigationController>(page);
    // Presented without animation; settle runs the loop until the presentation has finished.
    ASSERT_TRUE(root->present(nav, false));
    driver.settle();
    ASSERT_TRUE(page->titlelable());
    // The label exists only after the first appearance, at 95x30, and the title set earlier is not
    // applied to it.
    EXPECT_EQ(page->titlelable()->frame(), Rect(0, 0, 95, 30));
    EXPECT_EQ(page->titlelable()->text(), "");
    page->setTitle("充值中心");
    driver.settle();
    EXPECT_NE(driver.findText("充值中心"), nullptr);
    // Puts a 120x30 view tagged kTitleViewTag in the bar, centred at (160, 22).
    page->SetBarTitleViewWithTitle("充值中心", UIImageDVColor::imageWithColor(Color::black()));
    driver.settle();
    View* title = nav->navigationBar().viewWithTag(DVBaseVC::kTitleViewTag);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->frame().size, (Size{120, 30}));
    EXPECT_EQ(title->center(), (Point{160, 22}));
    // The only controller: popAction dismisses the navigation controller and its title view.
    page->popAction();
    driver.settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Dismissing also takes the tagged title view out of the bar.
    EXPECT_EQ(nav->navigationBar().viewWithTag(DVBaseVC::kTitleViewTag), nullptr);
}

TEST_F(Toolkit, TheSdkNavigationAlwaysSlidesAndGivesPushedControllersTheBackButton) {
    auto rootPage = std::make_shared<DVBaseVC>();
    auto nav = std::make_shared<DVNavigationController>(rootPage);
    window->setRootViewController(nav);
    driver.settle();
    // The bar is white, with a 1x1 shadow image.
    EXPECT_EQ(nav->navigationBar().backgroundColor(), Color::white());
    ASSERT_TRUE(nav->navigationBar().shadowImage());
    EXPECT_EQ(nav->navigationBar().shadowImage()->size(), (Size{1, 1}));
    // The root controller is not given the back-button setup that pushed controllers get.
    EXPECT_FALSE(rootPage->hidesBottomBarWhenPushed()) << "the root gets no back button";
    auto second = std::make_shared<ViewController>();
    // Pushed with animation off, yet the controller still starts a transition.
    nav->pushViewController(second, false);
    EXPECT_TRUE(nav->isTransitioning()) << "animated although the flag was off";
    EXPECT_TRUE(second->hidesBottomBarWhenPushed());
    ASSERT_TRUE(second->navigationItem().leftBarButtonItem());
    EXPECT_EQ(second->navigationItem().leftBarButtonItem()->customView()->frame(), Rect(0, 0, 25, 25));
    // Waits out the transition before tapping the 25x25 back button; the tap pops back to the root
    // alone.
    driver.advance(0.5);
    driver.tap(*second->navigationItem().leftBarButtonItem()->customView());
    driver.advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(Toolkit, AShowLabelMeasuresItsRowsAndShowsOneLine) {
    auto label = std::make_shared<DVShowLabel>();
    label->setFont(Font::system(14));
    label->setFrame(Rect(15, 40, 290, 100));
    label->setW(200);
    label->setText(
        "每日登录可领取奖励，连续登录七天额外赠送钻石，活动期间每天零点重置，"
        "详情请查看活动说明。");
    const double line = text::lineHeight(Font::system(14));
    // Setting text keeps the frame's origin and width but cuts its height to one line.
    EXPECT_EQ(label->frame(), Rect(15, 40, 290, line)) << "one line high";
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_GE(label->rows(), 3);
    // rows is maxHeight divided by the line height, truncated; this text yields at least 3.
    EXPECT_EQ(label->rows(), static_cast<long>(label->maxHeight() / line));
}

TEST_F(Toolkit, ButtonInsetsPlaceTheImageAboveTheTitle) {
    Button button(Rect(0, 0, 100, 80));
    button.setImage(Image::filled({20, 20}, 1, 0, 0, 1));
    button.setTitle("充值");
    const Size title = button.titleSize();
    // Style 0 with spacing 10 moves the image up by the title height plus 5 and right by the title
    // width. It moves the title left by the 20-point image width and down by 20 + 5, so each side
    // takes half the space.
    UIButtonDVImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(button, 0, 10);
    EXPECT_EQ(button.imageEdgeInsets(), (EdgeInsets{-title.height - 5, 0, 0, -title.width}));
    EXPECT_EQ(button.titleEdgeInsets(), (EdgeInsets{0, -20, -20 - 5, 0}));
    const Rect image = button.imageRect(), text = button.titleRect();
    EXPECT_NEAR(image.midX(), 50, 0.5) << "centred over the title";
    EXPECT_NEAR(text.midX(), 50, 0.5);
    // UIKit centres each in its grown rectangle, so each moves half its inset: half the space apart.
    EXPECT_NEAR(text.minY() - image.maxY(), 5, 0.5);
    // Style 9 sets the image insets back to zero.
    UIButtonDVImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(button, 9, 10);
    EXPECT_EQ(button.imageEdgeInsets(), EdgeInsets{});
}

TEST_F(Toolkit, FrameAccessorsAndGameIcons) {
    View v(Rect(10, 20, 30, 40));
    UIViewExtension::setX(v, 5);
    UIViewExtension::setHeight(v, 50);
    UIViewExtension::setCenterX(v, 100);
    // setX 5 gives x 5, setHeight 50 gives height 50, and setCenterX 100 gives x = 100 - 30 / 2 =
    // 85. So right is 85 + 30 = 115 and bottom is 20 + 50 = 70.
    EXPECT_EQ(v.frame(), Rect(85, 20, 30, 50));
    EXPECT_EQ(UIViewExtension::right(v), 115);
    EXPECT_EQ(UIViewExtension::bottom(v), 70);
    // A radius of 6 sets the corner radius to 6, leaves clipping off, uses shadow opacity 0.9 and
    // a shadow radius of half the value, 3.
    UIViewExtension::setShadowWithRadius(v, 6);
    EXPECT_EQ(v.cornerRadius(), 6);
    EXPECT_FALSE(v.clipsToBounds());
    EXPECT_NEAR(v.shadowOpacity(), 0.9, 1e-6);
    EXPECT_EQ(v.shadowRadius(), 3);

    auto icon = std::make_shared<ImageView>();
    const ImagePtr before = Image::filled({3, 3}, 0, 0, 1, 1);
    icon->setImage(before);
    // An unusable URL with an empty placeholder name leaves the current image as it is.
    UIImageViewDVExtension::setGameIconWithUrlStr(*icon, "not a url", "");
    EXPECT_EQ(icon->image(), before) << "no URL and no placeholder: unchanged";
    // With a named placeholder, the unusable URL makes the view show that bundled image.
    UIImageViewDVExtension::setGameIconWithUrlStr(*icon, "not a url", "DV_nav_back");
    EXPECT_NE(icon->image(), before) << "the SDK's picture";
}
