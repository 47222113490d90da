/*
 * Checks the user centre's tab bar controller and what surrounds it: the five tab stacks and the
 * bar height, the name-based page registry, the signed task URL and the fake server's check of it,
 * the ways the centre closes or ignores a dismiss, logout, and the navigation controller used for
 * payment pages. The tests open the centre with openUserCentre and read the result from the
 * driver's presented chain. In this chain, a size of 1 means only the root is left and 2 means the
 * centre is still up.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include "oskit/foundation/WallClock.h"
#include "oskit/ui/NavigationController.h"
#include "platform_sdk/core/DVBaseNav.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/usercenter/DVSuScenes.h"
#include "platform_sdk/usercenter/DVSuSegmentedVC.h"
#include "platform_sdk/usercenter/DVSuTabBarVC.h"
#include "platform_sdk/usercenter/DVSuWebVC.h"
#include "platform_sdk/usercenter/DVUserCentreExit.h"
#include "tests/platform_sdk/usercenter/UserCentreFixture.h"

using namespace oskit::ui;

namespace {

// A controller that wants no rotation and landscape, for the payment centre's navigation.
class LandscapeOnly : public ViewController {
public:
    bool shouldAutorotate() const override { return false; }
    // These values come back unchanged through DVBaseNav once this controller is on top, in the
    // last test.
    int supportedInterfaceOrientations() const override { return 24; }
    int preferredInterfaceOrientationForPresentation() const override { return 3; }
};

using TabBarTest = UserCentreTest;

TEST_F(TabBarTest, FiveTabsInOrderOnAWhiteBarWithEachPageInItsOwnStack) {
    DVSuTabBarVC* centre = openUserCentre();
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(QZNHelperBtn::isHidden());
    EXPECT_EQ(centre->modalPresentationStyle(), ModalPresentationStyle::FullScreen);
    const std::vector<std::string> titles = {"我的", "福利", "任务", "攻略", "客服"};
    ASSERT_EQ(centre->viewControllers().size(), titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(titles[i]);
        // Each tab is its own navigation stack holding just its root page.
        const auto* stack = dynamic_cast<const NavigationController*>(centre->viewControllers()[i].get());
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->viewControllers().size(), 1u);
        EXPECT_EQ(centre->viewControllers()[i]->tabBarItem().title, titles[i]);
        EXPECT_NE(centre->viewControllers()[i]->tabBarItem().image, nullptr);
        EXPECT_NE(centre->viewControllers()[i]->tabBarItem().selectedImage, nullptr);
    }
    EXPECT_FALSE(centre->shouldAutorotate());
    EXPECT_EQ(centre->preferredInterfaceOrientationForPresentation(), ViewController::kPortrait);
    // Without safe-area insets the bar is 49 high.
    EXPECT_EQ(centre->barHeight(), 49);
    driver->settle();
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-tab-bar.png")));

    // With a home indicator the bar takes the bottom inset too.
    centre->dismiss(false);
    openWindow({375, 812});
    // The window has a top inset of 44 and a bottom inset of 34.
    window->setSafeAreaInsets({44, 0, 34, 0});
    centre = openUserCentre();
    ASSERT_NE(centre, nullptr);
    // The bar grows by the bottom inset: 49 + 34 = 83.
    EXPECT_EQ(centre->barHeight(), 83);
}

// The app's one registration call makes every page the user centre asks for by name; a name nobody
// registered is one log line and no page, with no stand-in shown in its place.
TEST_F(TabBarTest, EveryPageTheUserCentreNamesIsRegisteredAndAMissingOneIsLogged) {
    // Every identifier the registry lists must instantiate to a page.
    for (const std::string& name : DVSuScenes::identifiers()) {
        SCOPED_TRACE(name);
        const std::shared_ptr<ViewController> page = DVSuScenes::instantiate(name);
        EXPECT_NE(page, nullptr);
    }
    const std::size_t before = logLines().size();
    // An unregistered name gives null and adds exactly one log line, which contains the name.
    EXPECT_EQ(DVSuScenes::instantiate("DVSuNoSuchVC"), nullptr);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().find("DVSuNoSuchVC"), std::string::npos);

    // Every tab and every welfare page is a real page.
    DVSuTabBarVC* centre = openUserCentre();
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->viewControllers().size(), DVSuTabBarVC::tabPages().size());
    // Selecting the Welfare tab builds its segmented page, so the check below sees its children.
    centre->setSelectedIndex(DVSuTabBarVC::Welfare);
    driver->advance(1);
    auto* welfare = rootOf<DVSuSegmentedVC>(*centre, DVSuTabBarVC::Welfare);
    ASSERT_NE(welfare, nullptr);
    for (const auto& child : welfare->children()) {
        EXPECT_NE(child, nullptr);
    }
    EXPECT_EQ(driver->findText("敬请期待"), nullptr);
}

TEST_F(TabBarTest, TheTaskPageIsSignedWithTheTaskKeyAndTheServerAcceptsIt) {
    server.setTaskPageKey("Tk2-task-key");
    DVSettings::setCurrent(server.settings());
    // The clock reads 1765600000.4, and the task URL carries logintime 1765600000, so the fraction
    // is dropped.
    double now = 1765600000.4;
    oskit::WallClock::setSource([&] { return now; });
    DVSuTabBarVC* centre = openUserCentre();
    ASSERT_NE(centre, nullptr);
    // The task and service pages share this prefix on the fake server's origin.
    const std::string prefix = server.origin() + "/sdkapicoupon2/";
    EXPECT_EQ(centre->taskURL(), prefix +
                                     "Agreement/rw?username=alice&device=ios&imel=LIVE-ID&gameid=g7"
                                     "&logintime=1765600000&sign=d6aa354b0162086fb0ad838c6413175d");
    EXPECT_EQ(centre->serviceURL(),
              prefix + "sdkservicesdk/sdk_kefu_index?username=alice&type=ios&cpsId=ch3&appid=a9");
    auto* tasks = dynamic_cast<NavigationController*>(centre->viewControllers()[DVSuTabBarVC::Tasks].get());
    ASSERT_NE(tasks, nullptr);
    auto* page = dynamic_cast<DVSuWebVC*>(tasks->topViewController());
    ASSERT_NE(page, nullptr);
    // The Tasks tab's root is a web page loading exactly the task URL, named 任务.
    EXPECT_EQ(page->url(), centre->taskURL());
    EXPECT_EQ(page->name(), "任务");

    httplib::Client client(server.origin());
    // httplib requests only the path, the task URL with the origin cut off; the fake server checks
    // the sign and accepts it.
    auto good = client.Get(centre->taskURL().substr(server.origin().size()));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    // The same sign with a different user name and fewer fields is rejected with 403.
    auto forged = client.Get(
        "/sdkapicoupon2/Agreement/rw?username=bob&logintime=1765600000"
        "&sign=d6aa354b0162086fb0ad838c6413175d");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
    const auto seen = server.received("Agreement/rw");
    ASSERT_EQ(seen.size(), 2u);
    // The server records whether each request's signature was valid, in the order the requests
    // came in.
    EXPECT_TRUE(seen[0].signatureValid);
    EXPECT_FALSE(seen[1].signatureValid);

    // The next opening, a second later, signs anew (left by its close, not by a logout, which ends
    // the session).
    DVUserCentreExit::closeFrom(*tasks->topViewController());
    driver->advance(1);
    // One second later, the next opening signs with logintime 1765600001 and a different sign.
    now += 1;
    centre = openUserCentre();
    ASSERT_NE(centre, nullptr);
    EXPECT_NE(centre->taskURL().find("&logintime=1765600001&sign=49587414545cb584d8ba1cd447be6437"),
              std::string::npos);
}

TEST_F(TabBarTest, AStrayDismissIsIgnoredWhileWhatItPresentsStillCloses) {
    DVSuTabBarVC* centre = openUserCentre();
    ASSERT_NE(centre, nullptr);
    // A dismiss aimed at the centre itself is ignored: the chain stays at 2 and isShouldDismiss
    // stays false.
    centre->dismiss(true);
    driver->advance(1);
    EXPECT_EQ(driver->presentedChain().size(), 2u);
    EXPECT_FALSE(centre->isShouldDismiss());

    // Something it presents closes through it; the user centre stays.
    ASSERT_TRUE(centre->present(std::make_shared<ViewController>(), false));
    driver->settle();
    ASSERT_EQ(driver->presentedChain().size(), 3u);
    // With a controller presented on the centre, dismiss closes only that controller, taking the
    // chain from 3 back to 2.
    centre->dismiss(false);
    driver->settle();
    EXPECT_EQ(driver->presentedChain().size(), 2u);

    // A page leaving the root of its tab closes the user centre, and the button comes back.
    auto* mine = dynamic_cast<NavigationController*>(centre->selectedViewController());
    ASSERT_NE(mine, nullptr);
    DVUserCentreExit::closeFrom(*mine->topViewController());
    driver->advance(1);
    EXPECT_EQ(driver->presentedChain().size(), 1u);
    EXPECT_FALSE(QZNHelperBtn::isHidden());
    // Closing is not a logout, so nothing is reported to the game.
    EXPECT_TRUE(failures.empty());
}

TEST_F(TabBarTest, LogoutReportsMinusNineOnceAndClosesTheWholeUserCentre) {
    // Answers the online-time requests, so the helper button's timer can run before the logout.
    server.reply(DVPath::kOnlineTime, oskit::Value::dictionary({{"z", 1}}));
    QZNHelperBtn::shared().startTimer();
    DVSuTabBarVC* centre = openUserCentre();
    ASSERT_NE(centre, nullptr);
    centre->setSelectedIndex(DVSuTabBarVC::Strategy);
    auto* stack = dynamic_cast<NavigationController*>(centre->selectedViewController());
    ASSERT_NE(stack, nullptr);
    // A page is pushed on the Strategy stack so the logout has to close the whole centre, not just
    // pop this stack.
    stack->pushViewController(std::make_shared<ViewController>(), false);
    driver->settle();

    centre->logout();
    driver->advance(1);
    EXPECT_EQ(driver->presentedChain().size(), 1u);
    EXPECT_EQ(failures, (std::vector<std::pair<std::string, std::string>>{{"注销", "-9"}}));
    // Logout also stops the helper button's timer and leaves the button hidden.
    EXPECT_FALSE(QZNHelperBtn::shared().hasTimer());
    EXPECT_TRUE(QZNHelperBtn::isHidden());
}

TEST_F(TabBarTest, ThePaymentCentresNavigationRotatesAsItsTopControllerSays) {
    auto nav = std::make_shared<DVBaseNav>(std::make_shared<ViewController>());
    // With a plain root, DVBaseNav autorotates and allows kAllButUpsideDown.
    EXPECT_TRUE(nav->shouldAutorotate());
    EXPECT_EQ(nav->supportedInterfaceOrientations(), ViewController::kAllButUpsideDown);
    window->rootViewController()->present(nav, false);
    driver->settle();
    nav->pushViewController(std::make_shared<LandscapeOnly>(), false);
    driver->advance(1);
    // Once LandscapeOnly is on top, the navigation controller reports that controller's values.
    EXPECT_FALSE(nav->shouldAutorotate());
    EXPECT_EQ(nav->supportedInterfaceOrientations(), 24);
    EXPECT_EQ(nav->preferredInterfaceOrientationForPresentation(), 3);
    // Its pages keep the SDK's back button.
    EXPECT_NE(nav->topViewController()->navigationItem().leftBarButtonItem(), nullptr);
}

}  // namespace
