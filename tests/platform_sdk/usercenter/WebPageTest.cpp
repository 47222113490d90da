/*
 * Drives the SDK's web page in a real browser engine, against pages served by the test server. A
 * page is either pushed by push onto a navigation stack over a blank screen, or reached through
 * openUserCentre, which taps the floating button and selects the customer-service tab. The helpers
 * wait with pumpWithTime: showsPage waits until loading stops and the document title matches, and
 * click waits until a script-driven click has returned. The tests check that back walks web
 * history before popping, that box-scheme links open the stored box address instead of loading,
 * that a failed load shows a retry view, and that closing the centre brings the floating button
 * back.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "oskit/ui/NavigationController.h"
#include "oskit/ui/NavigationItem.h"
#include "platform_sdk/core/DVNavigationController.h"
#include "platform_sdk/core/DVSuWebPage.h"
#include "platform_sdk/usercenter/DVSuTabBarVC.h"
#include "platform_sdk/usercenter/DVSuWebVC.h"
#include "tests/platform_sdk/core/FloatingButtonFixture.h"

using namespace oskit::ui;

namespace {

// Wraps body in a full document whose title element is what showsPage later matches against the
// engine's title; title and body are inserted as given, so callers pass plain titles.
std::string pageHtml(const std::string& title, const std::string& body) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title><style>body{font:18px sans-serif;margin:24px}a{display:block;margin:12px 0}</style>"
           "</head><body>" +
           body + "</body></html>";
}

// The SDK's web page on a game's screen: pushed over another screen, or as the user centre's root.
class WebPageTest : public FloatingButtonTest {
protected:
    void SetUp() override {
        FloatingButtonTest::SetUp();
        DVSuWebVC::registerInterfaces();
        // Every test here needs the browser engine, so without a display the whole fixture is
        // skipped before any page is served.
        if (!WebView::isAvailable()) {
            GTEST_SKIP() << "no display for the browser engine";
        }
        // Page A holds the three links the tests click: a plain link to B, a link whose own
        // address uses the custom box scheme, and a link to B whose query string carries that
        // scheme.
        first = server.page("/pages/a.html",
                            pageHtml("A",
                                     "<h1>第一页</h1>"
                                     "<a id=\"next\" href=\"/pages/b.html\">下一页</a>"
                                     "<a id=\"box\" href=\"dolvex://rw?from=task\">盒子</a>"
                                     "<a id=\"boxInQuery\" href=\"/pages/b.html?go=dolvex://rw\">任务</a>"));
        server.page("/pages/b.html", pageHtml("B", "<a id=\"next\" href=\"/pages/c.html\">再下一页</a>"));
        server.page("/pages/c.html", pageHtml("C", "<p>最后一页</p>"));
    }

    bool showsPage(DVSuWebVC& page, const std::string& title) {
        // Waiting only for the title could pass while a load is still under way; requiring
        // isLoading to be false as well means the next step sees the finished document.
        return pumpWithTime([&] { return !page.webView().isLoading() && page.webView().title() == title; });
    }
    void click(DVSuWebVC& page, const std::string& id) {
        bool done = false;
        // The script ends in a string so the evaluation yields a value. The callback fires once
        // the click has run. ASSERT inside a void helper only returns from click, so the test
        // itself goes on even when the wait fails.
        page.webView().evaluateJavaScript("document.getElementById('" + id + "').click(); 'ok'",
                                          [&](const ScriptResult&) { done = true; });
        ASSERT_TRUE(pumpWithTime([&] { return done; }));
    }

    // A screen with its navigation stack and the web page pushed on it.
    DVSuWebVC& push(const DVSuWebPageOptions& options) {
        // A plain ViewController is the stack's root, so the web page is pushed rather than being
        // the root; the back tests count on the stack size going from 2 to 1.
        stack = std::make_shared<DVNavigationController>(std::make_shared<ViewController>());
        window->rootViewController()->present(stack, false);
        driver->settle();
        // EXPECT is used rather than ASSERT because this helper returns a reference; the reference
        // cast at the end throws std::bad_cast when the page is not a DVSuWebVC.
        std::shared_ptr<ViewController> page = DVSuWebPage::instantiate(options);
        EXPECT_NE(page, nullptr);
        stack->pushViewController(page, true);
        // advance(1) lets the animated push finish before the page is used.
        driver->advance(1);
        return dynamic_cast<DVSuWebVC&>(*page);
    }
    // Opens the user centre as the floating button does, on its customer-service tab.
    DVSuWebVC* openUserCentre() {
        QZNHelperBtn::show();
        // The tap lands on the floating button shown just before. A chain of exactly two presented
        // controllers means the user centre sits over the game's root.
        driver->tap(Point{360, 75});
        driver->advance(1);
        const auto chain = driver->presentedChain();
        auto* centre = chain.size() == 2 ? dynamic_cast<DVSuTabBarVC*>(chain[1]) : nullptr;
        if (!centre) {
            return nullptr;
        }
        // Selecting Service and settling makes that tab's navigation stack the current one; the
        // web page is at the top of that stack.
        centre->setSelectedIndex(DVSuTabBarVC::Service);
        driver->settle();
        auto* navigation = dynamic_cast<NavigationController*>(centre->selectedViewController());
        return navigation ? dynamic_cast<DVSuWebVC*>(navigation->topViewController()) : nullptr;
    }

    std::string first;
    std::shared_ptr<DVNavigationController> stack;
};

TEST_F(WebPageTest, BackWalksThePageHistoryBeforeLeavingAPushedPage) {
    // The options are a title, an address and two flags; with the last flag false no right bar
    // button is made, as checked below.
    DVSuWebVC& page = push({"用户协议", first, true, false});
    ASSERT_TRUE(showsPage(page, "A"));
    EXPECT_EQ(page.navigationItem().title(), "用户协议");
    EXPECT_EQ(page.navigationItem().rightBarButtonItem(), nullptr);
    click(page, "next");
    ASSERT_TRUE(showsPage(page, "B"));
    click(page, "next");
    ASSERT_TRUE(showsPage(page, "C"));

    // The back button first goes back in web history (C to B), and goBack does the same (B to A).
    // Only at A does goBack pop the page, which leaves the blank root and keeps the presented
    // screen.
    ASSERT_TRUE(driver->tap(page.backBtn()));
    ASSERT_TRUE(showsPage(page, "B"));
    page.goBack();
    ASSERT_TRUE(showsPage(page, "A"));
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    page.goBack();
    driver->advance(1);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_EQ(driver->presentedChain().size(), 2u);  // the screen below stays
    EXPECT_TRUE(logged("开始加载"));
}

TEST_F(WebPageTest, BoxPageLinksOpenTheBoxAddressInsteadOfLoading) {
    // With a box address stored, any link carrying the box scheme, in its own address or only in
    // its query, becomes an external open of that address. The page stays on A and B is never
    // requested from the server.
    ShareVale::sharedInstance()->iosWapBoxUrl = oskit::Value("https://box.example/wap?u=alice");
    DVSuWebVC& page = push({"任务", first, true, false});
    ASSERT_TRUE(showsPage(page, "A"));
    for (const char* link : {"box", "boxInQuery"}) {
        SCOPED_TRACE(link);
        const std::size_t opened = oskit::UrlOpener::shared().openedURLs().size();
        click(page, link);
        ASSERT_TRUE(pumpWithTime([&] { return oskit::UrlOpener::shared().openedURLs().size() > opened; }));
        EXPECT_EQ(oskit::UrlOpener::shared().openedURLs().back(), "https://box.example/wap?u=alice");
        EXPECT_EQ(page.webView().title(), "A");
    }
    EXPECT_EQ(server.count("/pages/b.html"), 0u);

    // With no box address known nothing opens, and the page still stays.
    ShareVale::sharedInstance()->iosWapBoxUrl = oskit::Value();
    // With the address cleared, the box link still does not load and nothing opens. The count
    // stays at the two opens made in the loop.
    click(page, "box");
    click(page, "next");  // navigations are decided in order
    ASSERT_TRUE(showsPage(page, "B"));
    EXPECT_EQ(oskit::UrlOpener::shared().openedURLs().size(), 2u);
}

TEST_F(WebPageTest, TheBrowserButtonOpensTheAddressThePageWasOpenedWith) {
    // Setting the last flag to true adds a right bar item whose custom view is moreBtn. Tapping it
    // after moving to B opens the address the page was created with, not the current one.
    DVSuWebVC& page = push({"活动详情", first, true, true});
    ASSERT_TRUE(showsPage(page, "A"));
    ASSERT_NE(page.navigationItem().rightBarButtonItem(), nullptr);
    EXPECT_EQ(page.navigationItem().rightBarButtonItem()->customView().get(), &page.moreBtn());
    click(page, "next");
    ASSERT_TRUE(showsPage(page, "B"));
    ASSERT_TRUE(driver->tap(page.moreBtn()));
    EXPECT_EQ(oskit::UrlOpener::shared().openedURLs(), (std::vector<std::string>{first}));
}

// A window resized or turned while the page is open (a desktop window dragged, a phone turned):
// the page fills the window at each size.
TEST_F(WebPageTest, ThePageFollowsAResizedWindow) {
    DVSuWebVC& page = push({"用户协议", first, true, false});
    ASSERT_TRUE(showsPage(page, "A"));
    // build/test-artifacts/sdk-web-page-upright.png, sdk-web-page-turned.png
    expectPageFollowsWindowSize(page.webView(), page.view(), {375, 667}, "sdk-web-page-upright.png");
    // Each call resizes the window, checks that the page fills it and writes a picture; the sizes
    // are 375 by 667, then the same two values swapped.
    expectPageFollowsWindowSize(page.webView(), page.view(), {667, 375}, "sdk-web-page-turned.png");
}

// A page that cannot be loaded (a server that was there a moment ago refuses the connection)
// shows why with a button that loads it again; back still leaves the page.
TEST_F(WebPageTest, AFailedLoadShowsWhyWithARetryAndBackStillWorks) {
    // Starting and then stopping a server gives an origin on which the connection is refused, so
    // the page's load fails.
    tavix::test::FakePlatformServer gone;
    ASSERT_TRUE(gone.start());
    const std::string address = gone.origin() + "/pages/a.html";
    gone.stop();
    DVSuWebVC& page = push({"智能客服", address, true, false});
    ASSERT_TRUE(pumpWithTime([&] { return page.failView().isShown(); }));
    EXPECT_TRUE(logged("加载失败"));
    driver->settle();
    EXPECT_NE(driver->findText(DVWebFailView::kFailedText), nullptr);
    EXPECT_NE(driver->findText(DVWebFailView::kHintText), nullptr);
    ASSERT_TRUE(driver->writePng(artifact("sdk-web-page-failed.png")));
    // Loading again asks the address again (and fails again: nothing listens).
    auto failures = [&] {
        const auto lines = logLines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("加载失败") != std::string::npos;
        });
    };
    EXPECT_EQ(failures(), 1);
    // Retry hides the fail view at once, and the view shows again when the second load fails.
    ASSERT_TRUE(driver->tap(page.failView().retryBtn()));
    EXPECT_FALSE(page.failView().isShown());
    ASSERT_TRUE(pumpWithTime([&] { return page.failView().isShown(); }));
    EXPECT_EQ(failures(), 2);
    // goBack still pops the page after a failed load.
    page.goBack();
    driver->advance(1);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

TEST_F(WebPageTest, TheUserCentreRootClosesOnBackAndTheButtonComesBack) {
    server.page("/sdkapicoupon2/sdkservicesdk/sdk_kefu_index",
                pageHtml("客服",
                         "<h2>在线客服</h2><p>您好，请问有什么可以帮您？</p>"
                         "<p>工作时间：每天 9:00 - 22:00</p>"));
    // A user name containing '&' checks that the request keeps it as one username value rather
    // than splitting off an extra type parameter.
    ShareVale::sharedInstance()->setUserName(oskit::Value("alice&type=x"));
    DVSuWebVC* page = openUserCentre();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(QZNHelperBtn::isHidden());
    // As the centre's root, the web page reports isShowSuperVc as false, and its back button
    // closes the whole centre instead of popping.
    EXPECT_FALSE(page->isShowSuperVc());
    ASSERT_TRUE(showsPage(*page, "客服"));
    const auto seen = server.received("sdkservicesdk/sdk_kefu_index");
    ASSERT_EQ(seen.size(), 1u);
    // The user name stays one parameter, whatever it holds.
    EXPECT_EQ(seen[0].parameters,
              oskit::Value::dictionary(
                  {{"username", "alice&type=x"}, {"type", "ios"}, {"cpsId", "ch3"}, {"appid", "a9"}}));

    bool pictured = false;
    // The engine's picture is refreshed first so that the saved PNG shows the loaded page.
    page->webView().refreshSnapshot([&] { pictured = true; });
    ASSERT_TRUE(pumpWithTime([&] { return pictured; }));
    driver->settle();
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-web-page.png")));

    ASSERT_TRUE(driver->tap(page->backBtn()));
    driver->advance(1);
    EXPECT_EQ(driver->presentedChain().size(), 1u);
    EXPECT_FALSE(QZNHelperBtn::isHidden());

    // Switched off on the Mine page: it stays away.
    ShareVale::sharedInstance()->isHideSuspend = true;
    // With isHideSuspend set, closing the centre leaves the floating button hidden; the log is
    // printed if the centre fails to open.
    page = openUserCentre();
    ASSERT_NE(page, nullptr) << testing::PrintToString(logLines());
    page->goBack();
    driver->advance(1);
    EXPECT_EQ(driver->presentedChain().size(), 1u);
    EXPECT_TRUE(QZNHelperBtn::isHidden());
}

}  // namespace
