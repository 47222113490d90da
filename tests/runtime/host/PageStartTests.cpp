#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "runtime/core/Log.h"
#include "runtime/dom/DomEnvironment.h"
#include "runtime/dom/DomParser.h"
#include "runtime/render/image/ImageCache.h"
#include "runtime/render/image/ImageSystem.h"
#include "tests/runtime/host/HostTestSupport.h"
#include "tests/support/TestHttpServer.h"

namespace tavix::hosttest {
namespace {

// Serves the committed fixture pages; a name that is not there answers 404.
class PageServer {
public:
    PageServer() {
        server.server().set_mount_point("/", std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/pages");
        started = server.start();
    }
    test::TestHttpServer server;
    bool started = false;
};

// Keeps the script console's lines that a page wrote (they start with "page: ").
class PageConsoleLines {
public:
    PageConsoleLines() {
        setConsoleSink([this](int, const char*, const char* text) {
            const std::string line = text ? text : "";
            if (line.rfind("page: ", 0) == 0) {
                std::lock_guard lock(m_mutex);
                m_lines.push_back(line);
            }
        });
    }
    ~PageConsoleLines() { setConsoleSink({}); }
    std::vector<std::string> lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Frames run until the start page settled; the downloads are real, so the wait is bounded by a
// count, not checked against a time.
void tickUntilSettled(HostFixture& host) {
    for (int i = 0; i < 2000 && host.context()->state() == RunStateInitial; ++i) {
        host.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    host.tick();
}

TEST(PageStart, StartPageRunsItsScriptsInDocumentOrderThenReportsStarting) {
    PageServer pages;
    ASSERT_TRUE(pages.started);
    PageConsoleLines console;
    HostFixture host;
    host.front->startGame(pages.server.url("/console.html"));
    HostFixture::deliverHostCalls();
    ASSERT_NE(host.context()->domParser(), nullptr);
    EXPECT_EQ(host.context()->domParserObject(), host.context()->domParser());
    EXPECT_NE(DomEnvironment::current(), nullptr);
    ASSERT_NE(host.context()->imageSystem(), nullptr);
    EXPECT_EQ(ImageSystem::current(), host.context()->imageSystem());
    EXPECT_NE(host.context()->imageCache(), nullptr);
    // The engine publishes the context's document to script.
    EXPECT_EQ(host.eval("typeof tavix_native.DomParser === 'object' ? 1 : 0"), 1);

    tickUntilSettled(host);
    EXPECT_TRUE(host.context()->state() == RunStateStarting || host.context()->state() == RunStateRunning)
        << host.context()->state();
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{"page: head inline", "page: external", "page: body inline"}));
    EXPECT_EQ(host.countEvents("@onState", "{\"state\":\"starting\"}"), 1);
    for (const auto& event : host.events) {
        EXPECT_NE(event.first, "@onError") << event.second;
    }

    // Stop lets go of the document, the DOM's screen and the image registry.
    host.player()->stop(false);
    EXPECT_EQ(host.context()->domParser(), nullptr);
    EXPECT_EQ(DomEnvironment::current(), nullptr);
    EXPECT_EQ(ImageSystem::current(), nullptr);
    EXPECT_EQ(host.context()->imageCache(), nullptr);
}

TEST(PageStart, MissingStartPageReportsAnError) {
    PageServer pages;
    ASSERT_TRUE(pages.started);
    HostFixture host;
    host.front->startGame(pages.server.url("/missing.html"));
    tickUntilSettled(host);
    EXPECT_EQ(host.context()->state(), RunStateError);
    ASSERT_FALSE(host.events.empty());
    EXPECT_EQ(host.events.back().first, "@onError");
    EXPECT_NE(host.events.back().second.find("404"), std::string::npos) << host.events.back().second;
    EXPECT_EQ(host.countEvents("@onState", "{\"state\":\"starting\"}"), 0);
}

TEST(PageStart, ImageCacheHearsTheMemoryStateEveryFrame) {
    HostFixture host;
    host.startGame();
    ImageCache* images = host.context()->imageCache();
    ASSERT_NE(images, nullptr);
    host.tick();
    EXPECT_FALSE(images->lowMemory());
    // A warning makes the next frame low; the one after sees the small resident size again.
    host.app->simulateMemoryWarning();
    host.tick();
    EXPECT_TRUE(images->lowMemory());
    host.tick();
    EXPECT_FALSE(images->lowMemory());
}

}  // namespace
}  // namespace tavix::hosttest
