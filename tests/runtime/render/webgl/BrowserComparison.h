#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "oskit/gl/Pixels.h"
#include "tests/support/TestHttpServer.h"
#include "tools/page-runner/PageRunner.h"

namespace tavix::webgltest {

// Whether some console line of the run contains `text`.
bool sawLine(const pagerun::PageResult& result, const std::string& text);
// The run's console lines, indented, for a failure message.
std::string consoleText(const pagerun::PageResult& result);
// The runtime's own error lines (a call it dropped logs one even when GL saw nothing wrong).
std::string runtimeErrors(const pagerun::PageResult& result);
// The console lines that contain `prefix`, each from the prefix on, in order.
std::vector<std::string> linesWith(const pagerun::PageResult& result, const std::string& prefix);

oskit::gl::Image loadPng(const std::string& path);
void writeDifference(const oskit::gl::Image& expected, const oskit::gl::Image& actual, int tolerance,
                     const std::string& path);

// Chromium and the test pages served on the loopback: pages/ of this folder under "/x", the
// engine pages and the engines installed from npm (tests/engines) under "/engines".
class BrowserComparison : public ::testing::Test {
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 320;
    // Images and scripts arrive when they do, later on a busy machine: a player run lasts until
    // the page's ready line, and this many frames (or kTimeout) only end a page that never gets
    // there.
    static constexpr int kPlayerFrameCeiling = 100000;
    static constexpr std::chrono::seconds kTimeout{90};

    void SetUp() override;

    // A run of one page (a path on the server) at the comparison size; its pictures and logs go
    // to a fresh `folder` under the test's working folder.
    pagerun::PageRun pageRun(const std::string& path, const std::string& folder) const;

    // The page in tavix-player (`batched`: the batched GL path) until one of its console lines
    // contains `ready`; the screenshot, when run.screenshot names one, shows the frame drawn then.
    pagerun::PageResult runPlayer(const pagerun::PageRun& run, bool batched, const std::string& ready) const;

    // The page in Chromium, driven over the DevTools protocol, until one of its console lines
    // contains `ready`; its screenshot, taken then, as "chromium.png" in the run's folder. (A
    // --screenshot run ends at its own time, which on a busy machine came before pages that wait on
    // requests or frames were done.) The program's pages share one browser.
    pagerun::PageResult runChromium(pagerun::PageRun& run, const std::string& ready) const;

    std::string chromium;
    test::TestHttpServer server;
};

}  // namespace tavix::webgltest
