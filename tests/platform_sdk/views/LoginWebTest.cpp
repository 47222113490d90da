/*
 * Tests the in-card web page built from its nib: it covers the real-name form and its back button
 * takes off only itself, its more button hands only URLs to the URL opener, and a failed load
 * shows the fail view with a retry. open() builds the page with a title and URL, sizes it to the
 * card and settles the driver. Checks on loading run only when WebView::isAvailable().
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/views/DVLoginRzView.h"
#include "platform_sdk/views/DVLoginWebView.h"
#include "tests/platform_sdk/views/StepViewsFixture.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/RefusedPort.h"

// The in-card web page, as the login window shows the anti-addiction details over the real-name
// form. Runs under a display of its own (the browser engine needs one).
class LoginWebTest : public StepViewsTest {
protected:
    // showMore sets whether the more button is visible: hidden when false, shown when true in the
    // tests below.
    std::shared_ptr<DVLoginWebView> open(const std::string& url, bool showMore) {
        auto page =
            std::static_pointer_cast<DVLoginWebView>(UIViewExtension::ViewFromXib(DVLoginWebView::kNibName));
        page->setName("防沉迷系统详情");
        page->setUrl(url);
        page->setIsShowMore(showMore);
        page->setFrame(card->bounds());
        card->addSubview(page);
        driver->settle();
        return page;
    }
};

TEST_F(LoginWebTest, TheDetailsPageShowsOverTheFormAndBackLeavesTheForm) {
    auto form = std::make_shared<DVLoginRzView>();
    card->addSubview(form);
    const std::string url = DVEndpoints::baseURL() + "Agreement/Information2";
    auto page = open(url, false);
    EXPECT_TRUE(shows("防沉迷系统详情"));
    EXPECT_TRUE(page->moreBtn().isHidden());
    // The page is fetched only by the browser engine, so the request count below is 1 with it and
    // 0 without it.
    if (oskit::ui::WebView::isAvailable()) {
        ASSERT_TRUE(pumpWithTime(
            [&] { return !page->webView().isLoading() && page->webView().title() == "防沉迷系统详情"; }));
        bool pictured = false;
        // Waits for a fresh snapshot so the PNG shows the loaded page rather than an empty view.
        page->webView().refreshSnapshot([&] { pictured = true; });
        ASSERT_TRUE(pumpWithTime([&] { return pictured; }));
        driver->settle();
        ASSERT_TRUE(driver->writePng(artifact("sdk-login-web-page.png"), 2.0));
        EXPECT_TRUE(logged("开始加载"));
    }
    EXPECT_EQ(server.count("Agreement/Information2"), oskit::ui::WebView::isAvailable() ? 1u : 0u);
    // Back removes the page from the card and leaves the form that was under it.
    driver->tap(page->backBtn());
    EXPECT_EQ(page->superview(), nullptr);
    EXPECT_EQ(form->superview(), card.get());
}

TEST_F(LoginWebTest, TheBrowserButtonOpensOnlyURLs) {
    struct Case {
        std::string url;
        bool opened;
    };
    // Only the server URL counts as a URL; text that is not a URL and an empty string open
    // nothing.
    const std::vector<Case> cases = {{server.origin() + "/page", true}, {"not a url", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared for each case so the opened count covers this case alone.
        oskit::UrlOpener::shared().reset();
        auto page = open(c.url, true);
        EXPECT_FALSE(page->moreBtn().isHidden());
        driver->tap(page->moreBtn());
        EXPECT_EQ(oskit::UrlOpener::shared().openedURLs().size(), c.opened ? 1u : 0u);
        // Takes the page off so each case's page is not stacked on the last one.
        page->goBack();
    }
}

// A page that cannot be loaded shows why in place of a blank page, with a button that loads it
// again: a refused connection, an error status (the page is there on the retry), and a server that
// never answers, given up after the load time-out and not before.
TEST_F(LoginWebTest, AFailedLoadShowsWhyWithARetry) {
    if (!oskit::ui::WebView::isAvailable()) {
        GTEST_SKIP() << "no display for the browser engine";
    }
    int silentPort = 0;
    // A loopback socket that listens but never answers, so the connection is made and no reply
    // ever comes.
    const int silent = tavix::test::listenOnLoopback(8, silentPort);
    ASSERT_GE(silent, 0);
    struct Case {
        const char* name;
        std::string url;
        double timeout;
        const char* error;
    };
    // A time-out of 1e7 keeps the time-out out of play for the first two cases; only the silent
    // server's case uses 20 s.
    const Case cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(tavix::test::refusedPort()) + "/rules", 1e7,
         "加载失败"},
        {"error status", server.origin() + "/pages/later.html", 1e7, "HTTP status 404"},
        {"never answered", "http://127.0.0.1:" + std::to_string(silentPort) + "/rules", 20, "timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is changed before open(), so the new page takes this case's time-out.
        DVSettings settings = DVSettings::current();
        settings.webPageTimeout = c.timeout;
        DVSettings::setCurrent(settings);
        auto page = open(c.url, false);
        // For the time-out case, 50 short real passes must not show the fail view early; only then
        // is the virtual clock advanced by exactly the time-out.
        if (c.timeout < 1e7) {
            for (int i = 0; i < 50; ++i) {
                loop.runOnce(0.01);
            }
            EXPECT_FALSE(page->failView().isShown());
            loop.advance(c.timeout);
        }
        ASSERT_TRUE(pumpWithTime([&] { return page->failView().isShown(); }));
        driver->settle();
        EXPECT_TRUE(logged(c.error));
        EXPECT_TRUE(shows(DVWebFailView::kFailedText)) << tree();
        EXPECT_TRUE(shows(DVWebFailView::kHintText));
        EXPECT_FALSE(page->failView().retryBtn().isHidden());
        // One failure picture is kept, the refused one.
        if (std::string(c.name) == "refused") {
            ASSERT_TRUE(driver->writePng(artifact("sdk-login-web-failed.png"), 2.0));
        }
        if (std::string(c.name) == "error status") {
            // After the first load's 404 the page is served, so the retry loads; the count of 2 is
            // the failed load plus the retry.
            server.page("/pages/later.html",
                        "<html><head><title>防沉迷系统详情</title></head><body>规则</body></html>");
            driver->tap(page->failView().retryBtn());
            ASSERT_TRUE(pumpWithTime(
                [&] { return !page->webView().isLoading() && page->webView().title() == "防沉迷系统详情"; }));
            EXPECT_FALSE(page->failView().isShown());
            EXPECT_EQ(server.count("/pages/later.html"), 2u);
        }
        page->goBack();
    }
    ::close(silent);
}
