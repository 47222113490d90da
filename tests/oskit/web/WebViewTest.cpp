#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "oskit/ui/TestDriver.h"
#include "oskit/ui/ViewRenderer.h"
#include "oskit/web/WebView.h"
#include "tests/support/TestHttpServer.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

class Journal : public WebViewDelegate {
public:
    std::vector<std::string> asked;
    std::vector<std::string> refused;
    int finished = 0;
    std::vector<std::string> failures;
    std::vector<std::string> titles;
    double progress = 0;

    bool shouldStartLoad(WebView&, const std::string& url) override {
        asked.push_back(url);
        if (url.rfind("dolvex-pay:", 0) == 0) {
            refused.push_back(url);
            return false;
        }
        return true;
    }
    void didFinishLoad(WebView&) override { ++finished; }
    void didFailLoad(WebView&, const std::string& error) override { failures.push_back(error); }
    void titleDidChange(WebView&, const std::string& title) override { titles.push_back(title); }
    void progressDidChange(WebView&, double p) override { progress = p; }
};

// The engine works in real time: the window's loop runs on the system clock.
class Web : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WebView::isAvailable()) << "the tests run under xvfb-run";
        server.server().Get("/one.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<html><head><title>Page One</title></head>"
                "<body style='margin:0;background:#2b5876;color:white;font:24px sans-serif'>"
                "<a id='pay' href='dolvex-pay://order?id=7' "
                "style='display:block;width:300px;height:120px;background:#e94b3c;color:white'>Pay</a>"
                "<a id='next' href='/two.html'>Next</a><p>支付中心 Payment centre</p></body></html>",
                "text/html; charset=utf-8");
        });
        server.server().Get("/two.html", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("<html><head><title>Page Two " + req.get_header_value("X-Probe") +
                                "</title></head><body>two</body></html>",
                            "text/html");
        });
        server.server().Get("/slow.html", [this](const httplib::Request&, httplib::Response& res) {
            server.pause(std::chrono::seconds(5));
            res.set_content("<html>late</html>", "text/html");
        });
        ASSERT_TRUE(server.start());
        web = std::make_shared<WebView>(Rect(0, 0, 320, 400));
        web->setDelegate(&journal);
        window->addSubview(web);
    }
    // Runs the loop until `done` or a minute has passed: the engine's processes may get little of
    // a busy machine, and a wait that comes true costs only its own time.
    bool waitFor(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            loop.runOnce(0.01);
        }
        return true;
    }
    ScriptResult run(const std::string& script) {
        ScriptResult out;
        bool done = false;
        web->evaluateJavaScript(script, [&](const ScriptResult& r) {
            out = r;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; })) << script;
        return out;
    }

    tavix::test::TestHttpServer server;
    RunLoop loop;
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{320, 480}, loop);
    std::shared_ptr<WebView> web;
    Journal journal;
};

}  // namespace

TEST_F(Web, LoadsALocalPageReportsItsTitleAndRunsScripts) {
    web->loadURL(server.url("/one.html"));
    ASSERT_TRUE(waitFor([&] { return journal.finished == 1; }));
    EXPECT_TRUE(waitFor([&] { return !journal.titles.empty() && journal.titles.back() == "Page One"; }));
    EXPECT_EQ(web->title(), "Page One");
    EXPECT_EQ(journal.progress, 1.0);
    EXPECT_EQ(web->url(), server.url("/one.html"));
    const ScriptResult sum = run("6 * 7");
    EXPECT_TRUE(sum.ok);
    EXPECT_EQ(sum.value, "42");
    EXPECT_EQ(run("document.getElementById('pay').textContent").value, "Pay");
    EXPECT_EQ(run("({a: [1, 'x']})").value, R"({"a":[1,"x"]})");
    const ScriptResult thrown = run("throw new Error('boom')");
    EXPECT_FALSE(thrown.ok);
    EXPECT_NE(thrown.error.find("boom"), std::string::npos);

    // The page is drawn into the view: the red link box at the top left, the page colour below.
    bool shot = false;
    web->refreshSnapshot([&] { shot = true; });
    ASSERT_TRUE(waitFor([&] { return shot; }));
    const gl::Image picture = ViewRenderer::renderToImage(*window, 1.0);
    const auto link = picture.pixel(200, 60), page = picture.pixel(200, 300);
    EXPECT_GT(link[0], 200);
    EXPECT_LT(link[2], 100);
    EXPECT_LT(page[0], 100);
    EXPECT_GT(page[2], 90);
    const std::string directory = std::string(TAVIX_BINARY_DIR) + "/test-artifacts";
    std::filesystem::create_directories(directory);
    EXPECT_TRUE(ViewRenderer::writePng(*window, directory + "/ui-web-view.png", 2.0));
}

TEST_F(Web, ACustomSchemeLinkIsCaughtAndHistoryGoesBackAndForward) {
    web->loadURL(server.url("/one.html"));
    ASSERT_TRUE(waitFor([&] { return journal.finished == 1; }));
    ASSERT_TRUE(waitFor([&] { return web->snapshot() != nullptr; }));
    // A tap on the link: the touch reaches the page as a click.
    TestDriver driver(*window);
    driver.tap(Point{100, 50});
    if (!waitFor([&] { return !journal.refused.empty(); })) {
        ADD_FAILURE() << "the tap did not reach the page";
        run("document.getElementById('pay').click()");
        waitFor([&] { return !journal.refused.empty(); });
    }
    ASSERT_EQ(journal.refused, (std::vector<std::string>{"dolvex-pay://order?id=7"}));
    EXPECT_TRUE(journal.failures.empty()) << "a refused navigation is no failure";
    EXPECT_EQ(web->url(), server.url("/one.html"));

    WebRequest request;
    request.url = server.url("/two.html");
    request.headers = {{"X-Probe", "42"}, {"Bad\r\nHeader", "x"}};
    web->loadRequest(request);
    // The title reaches the view in a message of its own, which may come after the load's end.
    ASSERT_TRUE(waitFor([&] { return journal.finished == 2 && web->title() == "Page Two 42"; }))
        << "title '" << web->title() << "' after " << journal.finished
        << " finished loads: the header field did not reach the server, or the page did not load";
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    ASSERT_TRUE(waitFor([&] { return web->title() == "Page One"; })) << "title '" << web->title() << "'";
    EXPECT_TRUE(web->canGoForward());
    web->goForward();
    ASSERT_TRUE(waitFor([&] { return web->title() == "Page Two 42"; })) << "title '" << web->title() << "'";
}

TEST_F(Web, AFailedLoadIsReported) {
    std::string gone;
    {
        tavix::test::TestHttpServer closed;
        ASSERT_TRUE(closed.start());
        gone = closed.url("/nothing.html");
    }
    web->loadURL(gone);
    ASSERT_TRUE(waitFor([&] { return !journal.failures.empty(); }));
    EXPECT_EQ(journal.finished, 0);
    WebRequest slow;
    slow.url = server.url("/slow.html");
    slow.timeoutSeconds = 0.5;
    journal.failures.clear();
    web->loadRequest(slow);
    ASSERT_TRUE(waitFor([&] { return !journal.failures.empty(); }));
    EXPECT_EQ(journal.failures.back(), "timed out");
}
