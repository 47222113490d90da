// The XML page (pages/xml.html) in tavix-player and in headless Chromium: every tree DOMParser
// makes, every refusal, selector, serialization and XMLHttpRequest document, line by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runtime/render/webgl/BrowserComparison.h"

namespace {

using namespace tavix::pagerun;
using namespace tavix::webgltest;

using XmlBrowserComparison = BrowserComparison;

}  // namespace

TEST_F(XmlBrowserComparison, DocumentsMatchChromiumLineByLine) {
    PageRun run = pageRun("/x/xml.html", "xml-browser-comparison");
    const PageResult browser = runChromium(run, "xml: done");
    ASSERT_EQ(browser.failure, "");
    ASSERT_TRUE(sawLine(browser, "xml: done")) << consoleText(browser);
    const std::vector<std::string> expected = linesWith(browser, "xml: ");
    // 13 well-formed, 22 malformed, 20 selections and 13 more lines.
    ASSERT_EQ(expected.size(), 68u) << consoleText(browser);

    // The requests take what time they take: the player runs until the page's last line.
    const PageResult player = runPlayer(run, false, "xml: done");
    ASSERT_EQ(player.failure, "");
    const std::vector<std::string> actual = linesWith(player, "xml: ");
    EXPECT_EQ(runtimeErrors(player), "");
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(i < actual.size() ? actual[i] : "(missing)", expected[i]);
    }
    EXPECT_EQ(actual.size(), expected.size()) << consoleText(player);
}
