/*
 * Tests the web view on the shared Web fixture by loading pages and waiting on the journal
 * delegate's counts, titles, failures and refused links. Each test then queries the page through
 * run(). Where a picture is checked, refreshSnapshot's callback must fire before ViewRenderer
 * draws the window, so the pixels read come from the refreshed page. Each picture is also written
 * as a PNG to the test artifacts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/ViewRenderer.h"
#include "tests/oskit/web/WebFixture.h"
#include "tests/support/TestArtifacts.h"

using namespace oskit;
using namespace oskit::ui;

TEST_F(Web, LoadsALocalPageReportsItsTitleAndRunsScripts) {
    web->loadURL(server.url("/one.html"));
    // Exactly one finished load, so no second load has started yet.
    ASSERT_TRUE(waitFor([&] { return journal.finished == 1; }));
    EXPECT_TRUE(waitFor([&] { return !journal.titles.empty() && journal.titles.back() == "Page One"; }));
    EXPECT_EQ(web->title(), "Page One");
    EXPECT_EQ(journal.progress, 1.0);
    EXPECT_EQ(web->url(), server.url("/one.html"));
    const ScriptResult sum = run("6 * 7");
    EXPECT_TRUE(sum.ok);
    EXPECT_EQ(sum.value, "42");
    EXPECT_EQ(run("document.getElementById('pay').textContent").value, "Pay");
    // Objects come back as JSON text.
    EXPECT_EQ(run("({a: [1, 'x']})").value, R"({"a":[1,"x"]})");
    // A thrown script gives ok false and carries the error's message.
    const ScriptResult thrown = run("throw new Error('boom')");
    EXPECT_FALSE(thrown.ok);
    EXPECT_NE(thrown.error.find("boom"), std::string::npos);

    // The page is drawn into the view: the red link box at the top left, the page colour below.
    bool shot = false;
    web->refreshSnapshot([&] { shot = true; });
    ASSERT_TRUE(waitFor([&] { return shot; }));
    const gl::Image picture = ViewRenderer::renderToImage(*window, 1.0);
    // Rendered at scale 1, so these pixels are points: one inside the link box and one on the page
    // below it.
    const auto link = picture.pixel(200, 60), page = picture.pixel(200, 300);
    EXPECT_GT(link[0], 200);
    EXPECT_LT(link[2], 100);
    EXPECT_LT(page[0], 100);
    EXPECT_GT(page[2], 90);
    EXPECT_TRUE(ViewRenderer::writePng(*window, testsupport::artifactPath("ui-web-view.png"), 2.0));
}

TEST_F(Web, ACustomSchemeLinkIsCaughtAndHistoryGoesBackAndForward) {
    web->loadURL(server.url("/one.html"));
    ASSERT_TRUE(waitFor([&] { return journal.finished == 1; }));
    // The tap waits for a first picture of the page, so there is something drawn for it to land
    // on.
    ASSERT_TRUE(waitFor([&] { return web->snapshot() != nullptr; }));
    // A tap on the link: the touch reaches the page as a click.
    TestDriver driver(*window);
    driver.tap(Point{100, 50});
    // If the tap is lost, the failure is recorded and the link is clicked by script, so the
    // refusal and history checks below still run.
    if (!waitFor([&] { return !journal.refused.empty(); })) {
        ADD_FAILURE() << "the tap did not reach the page";
        run("document.getElementById('pay').click()");
        waitFor([&] { return !journal.refused.empty(); });
    }
    // The custom-scheme link is reported as refused and not followed, so the URL stays on page
    // one.
    ASSERT_EQ(journal.refused, (std::vector<std::string>{"dolvex-pay://order?id=7"}));
    EXPECT_TRUE(journal.failures.empty()) << "a refused navigation is no failure";
    EXPECT_EQ(web->url(), server.url("/one.html"));

    WebRequest request;
    request.url = server.url("/two.html");
    // The second header's name holds CR LF. The load must still reach the server with X-Probe,
    // whose value shows up as the 42 in the title.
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
        // The server lives only inside this block, so its URL is left pointing at a server that is
        // no longer running.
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
    // Cleared so that back() is this load's failure and not the earlier one.
    journal.failures.clear();
    web->loadRequest(slow);
    ASSERT_TRUE(waitFor([&] { return !journal.failures.empty(); }));
    EXPECT_EQ(journal.failures.back(), "timed out");
    // A page asked for before its view is in a window keeps its time-out.
    Journal later;
    // The load is asked for before the view joins the window, and its half-second limit must still
    // hold once it is added.
    auto unplaced = std::make_shared<WebView>(Rect(0, 0, 320, 400));
    unplaced->setDelegate(&later);
    unplaced->loadRequest(slow);
    window->addSubview(unplaced);
    ASSERT_TRUE(waitFor([&] { return !later.failures.empty(); }));
    EXPECT_EQ(later.failures.back(), "timed out");
    // Unhooked because `later` is a local and the view stays in the window after the test's scope
    // ends.
    unplaced->setDelegate(nullptr);
    // A server's error page is no page: it fails, and never finishes.
    journal.failures.clear();
    web->loadURL(server.url("/page/missing.html"));
    ASSERT_TRUE(waitFor([&] { return !journal.failures.empty(); }));
    EXPECT_EQ(journal.failures.back(), "HTTP status 404");
    EXPECT_EQ(journal.finished, 0);
}

TEST_F(Web, PagesAreDrawnAtTheScreensPixelsPerPoint) {
    // A line one CSS pixel thick across and one down, on white: at scale N each is N screen pixels
    // of solid black, not a blur drawn up from a one-pixel picture.
    const std::string lines =
        "<html><body style='margin:0;background:white;font:16px sans-serif'>"
        "<div style='position:absolute;left:20px;top:20px;width:200px;height:1px;background:black'></div>"
        "<div style='position:absolute;left:260px;top:20px;width:1px;height:100px;background:black'></div>"
        "<p style='position:absolute;top:140px;left:20px'>Scaled 縮放 text</p></body></html>";
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        // A fresh view is built after each scale change, so the page is created at that scale.
        Screen::main().setScale(scale);
        web->removeFromSuperview();
        web = std::make_shared<WebView>(Rect(0, 0, 320, 400));
        web->setDelegate(&journal);
        window->addSubview(web);
        loadPage("lines" + std::to_string(scale), lines);
        EXPECT_EQ(run("String(window.devicePixelRatio)").value, std::to_string(scale));
        EXPECT_EQ(run("innerWidth + 'x' + innerHeight").value, "320x400") << "a CSS pixel is a point";
        bool shot = false;
        web->refreshSnapshot([&] { shot = true; });
        ASSERT_TRUE(waitFor([&] { return shot; }));
        ASSERT_NE(web->snapshot(), nullptr);
        EXPECT_EQ(web->snapshot()->scale(), scale);
        EXPECT_EQ(web->snapshot()->pixelWidth(), 320 * scale);
        // The size stays 320 x 400 points while the pixel width grows with the scale.
        EXPECT_EQ(web->snapshot()->size(), (Size{320, 400}));

        const gl::Image picture = ViewRenderer::renderToImage(*window, scale);
        // Dark and half-dark pixels across the line (down a column) and the other (along a row).
        auto count = [&](bool down, int fixed, int from, int to) {
            std::pair<int, int> darkAndGrey{0, 0};
            for (int i = from * scale; i < to * scale; ++i) {
                const int red =
                    down ? picture.pixel(fixed * scale, i)[0] : picture.pixel(i, fixed * scale)[0];
                darkAndGrey.first += red < 64;
                darkAndGrey.second += red >= 64 && red <= 192;
            }
            return darkAndGrey;
        };
        EXPECT_EQ(count(true, 100, 10, 30), std::make_pair(scale, 0)) << "the line across";
        // Row 60 crosses the vertical line at x 260 points, so expect scale dark pixels and no
        // grey ones.
        EXPECT_EQ(count(false, 60, 250, 270), std::make_pair(scale, 0)) << "the line down";
        const std::string png = "ui-web-view-scale-" + std::to_string(scale) + ".png";
        EXPECT_TRUE(ViewRenderer::writePng(*window, testsupport::artifactPath(png), scale));
    }
    // Scale 2 is put back because the other tests assert it.
    Screen::main().setScale(2);
}
