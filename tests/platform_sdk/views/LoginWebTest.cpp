#include <gtest/gtest.h>

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/views/DVLoginRzView.h"
#include "platform_sdk/views/DVLoginWebView.h"
#include "tests/platform_sdk/views/StepViewsFixture.h"

// The in-card web page, as the login window shows the anti-addiction details over the real-name
// form. Runs under a display of its own (the browser engine needs one).
class LoginWebTest : public StepViewsTest {
protected:
    std::shared_ptr<DVLoginWebView> open(const std::string& url, bool showMore) {
        auto page = std::static_pointer_cast<DVLoginWebView>(UIViewExtension::ViewFromXib(DVLoginWebView::kNibName));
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
    if (oskit::ui::WebView::isAvailable()) {
        ASSERT_TRUE(pumpWithTime([&] { return !page->webView().isLoading() && page->webView().title() == "防沉迷系统详情"; }));
        bool pictured = false;
        page->webView().refreshSnapshot([&] { pictured = true; });
        ASSERT_TRUE(pumpWithTime([&] { return pictured; }));
        driver->settle();
        ASSERT_TRUE(driver->writePng(artifact("sdk-login-web-page.png"), 2.0));
        EXPECT_TRUE(logged("开始加载"));
    }
    EXPECT_EQ(server.count("Agreement/Information2"), oskit::ui::WebView::isAvailable() ? 1u : 0u);
    driver->tap(page->backBtn());
    EXPECT_EQ(page->superview(), nullptr);
    EXPECT_EQ(form->superview(), card.get());
}

TEST_F(LoginWebTest, TheBrowserButtonOpensOnlyURLs) {
    struct Case {
        std::string url;
        bool opened;
    };
    const std::vector<Case> cases = {{server.origin() + "/page", true}, {"not a url", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        oskit::UrlOpener::shared().reset();
        auto page = open(c.url, true);
        EXPECT_FALSE(page->moreBtn().isHidden());
        driver->tap(page->moreBtn());
        EXPECT_EQ(oskit::UrlOpener::shared().openedURLs().size(), c.opened ? 1u : 0u);
        page->goBack();
    }
}

TEST_F(LoginWebTest, AFailedLoadIsOnlyLogged) {
    std::string gone;
    {
        tavix::test::FakePlatformServer closed;
        ASSERT_TRUE(closed.start());
        gone = closed.origin() + "/nothing-listens";
    }
    auto page = open(gone, false);
    ASSERT_TRUE(pumpWithTime([&] { return logged("加载失败"); }));
    driver->settle();
    EXPECT_EQ(page->superview(), card.get());
    // No toast or alert: only the page's own texts are on screen.
    std::vector<std::string> texts = driver->texts();
    std::erase(texts, "防沉迷系统详情");
    std::erase(texts, "浏览器打开");
    EXPECT_TRUE(texts.empty()) << tree();
}
