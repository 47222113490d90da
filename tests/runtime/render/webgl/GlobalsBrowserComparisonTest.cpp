// The globals page (pages/globals.html) in tavix-player and in headless Chromium: the typeof of
// every name engines look up on the window and on what they reach from it. The player must have
// each one Chromium has, of the same type, but for the few left out on purpose below. And the
// geometry page (pages/geometry.html): DOMMatrix, DOMPoint and DOMRect results line by line.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/runtime/render/webgl/BrowserComparison.h"

namespace {

using namespace tavix::pagerun;
using namespace tavix::webgltest;

using GlobalsBrowserComparison = BrowserComparison;

// Names the player leaves out on purpose. An engine tests each of them to pick a path of its own,
// and its fallback works here where a stand-in would not.
const std::set<std::string> kLeftOut = {
    // No Web Audio behind it: without these, engines and sound libraries play through audio elements.
    "window.AudioContext",
    "window.OfflineAudioContext",
    "window.AudioBuffer",
    // No script threads: without Worker, engines do the work (image decoding, physics) on the page.
    "window.Worker",
    "window.SharedWorker",
    // Faster decode and upload paths (bitmaps, frames, canvases off the page) that the WebGL
    // binding's texImage2D does not take; without them engines upload image and canvas elements.
    "window.ImageBitmap",
    "window.createImageBitmap",
    "window.OffscreenCanvas",
    "window.VideoFrame",
    // Only WebGL 1 is offered: engines read this class as "WebGL 2 may be there" and ask for it.
    "window.WebGL2RenderingContext",
    "webgl.makeXRCompatible",
    // Bodies are read whole and no HTTP stream is kept open: fetch's body stream and server events.
    "window.ReadableStream",
    "window.EventSource",
    // It would never report a change: libraries that schedule work through a text node's changes
    // would wait for good; without it they take a promise or a timer.
    "window.MutationObserver",
    // The 2D context keeps its matrix and text spacing natively and gives no read of them.
    "context2d.getTransform",
    "context2d.letterSpacing",
};

// "root.name type" lines of a run, by name.
std::map<std::string, std::string> typesOf(const PageResult& result) {
    std::map<std::string, std::string> types;
    for (const std::string& line : linesWith(result, "globals: ")) {
        const std::string entry = line.substr(std::string("globals: ").size());
        const size_t space = entry.find(' ');
        if (space != std::string::npos) {
            types[entry.substr(0, space)] = entry.substr(space + 1);
        }
    }
    return types;
}

}  // namespace

TEST_F(GlobalsBrowserComparison, PlayerHasEveryNameChromiumHas) {
    PageRun run = pageRun("/x/globals.html", "globals-browser-comparison");
    const PageResult browser = runChromium(run, "globals: done");
    ASSERT_EQ(browser.failure, "");
    ASSERT_TRUE(sawLine(browser, "globals: done")) << consoleText(browser);
    const std::map<std::string, std::string> expected = typesOf(browser);
    ASSERT_GT(expected.size(), 500u) << consoleText(browser);

    const PageResult player = runPlayer(run, false, "globals: done");
    ASSERT_EQ(player.failure, "");
    EXPECT_EQ(runtimeErrors(player), "");
    const std::map<std::string, std::string> actual = typesOf(player);
    ASSERT_EQ(actual.size(), expected.size()) << consoleText(player);
    for (const auto& [name, type] : expected) {
        const auto found = actual.find(name);
        const std::string ours = found == actual.end() ? "(missing)" : found->second;
        if (kLeftOut.count(name)) {
            // Still left out; once Chromium or the player changes, the list needs a look.
            EXPECT_NE(type, "undefined") << name << " is no longer in Chromium";
            continue;
        }
        // Lookups that throw or roots the page could not make fail as well.
        if (type != "undefined") {
            EXPECT_EQ(ours, type) << name;
        }
    }
}

TEST_F(GlobalsBrowserComparison, GeometryMatchesChromiumLineByLine) {
    PageRun run = pageRun("/x/geometry.html", "geometry-browser-comparison");
    const PageResult browser = runChromium(run, "geometry: done");
    ASSERT_EQ(browser.failure, "");
    ASSERT_TRUE(sawLine(browser, "geometry: done")) << consoleText(browser);
    const std::vector<std::string> expected = linesWith(browser, "geometry: ");
    ASSERT_EQ(expected.size(), 42u) << consoleText(browser);

    const PageResult player = runPlayer(run, false, "geometry: done");
    ASSERT_EQ(player.failure, "");
    EXPECT_EQ(runtimeErrors(player), "");
    const std::vector<std::string> actual = linesWith(player, "geometry: ");
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(i < actual.size() ? actual[i] : "(missing)", expected[i]);
    }
    EXPECT_EQ(actual.size(), expected.size()) << consoleText(player);
}
