#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "oskit/ui/Window.h"
#include "oskit/web/WebView.h"
#include "tests/support/TestHttpServer.h"

namespace oskit::ui {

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

// A web view in a window, with local pages on 127.0.0.1. The engine works in real time: the
// window's loop runs on the system clock. The tests run with no display in their environment, so
// the engine starts on a private one.
class Web : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WebView::isAvailable()) << "no private display could be started (is Xvfb installed?)";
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
        // Pages a test sets (the server's thread reads them).
        server.server().Get(R"(/page/(\w+)\.html)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_pagesMutex);
            auto page = m_pages.find(req.matches[1].str());
            if (page == m_pages.end()) {
                res.status = 404;
                return;
            }
            res.set_content(page->second, "text/html; charset=utf-8");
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
    // Runs the loop for `seconds` of real time.
    void runFor(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            loop.runOnce(0.005);
        }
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
    // Serves `html` as the page "/page/NAME.html", loads it and waits for it.
    void loadPage(const std::string& name, const std::string& html) {
        {
            std::lock_guard lock(m_pagesMutex);
            m_pages[name] = html;
        }
        const int before = journal.finished;
        web->loadURL(server.url("/page/" + name + ".html"));
        ASSERT_TRUE(waitFor([&] { return journal.finished > before; })) << name;
    }

    tavix::test::TestHttpServer server;
    RunLoop loop;
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{320, 480}, loop);
    std::shared_ptr<WebView> web;
    Journal journal;

private:
    std::mutex m_pagesMutex;
    std::map<std::string, std::string> m_pages;
};

}  // namespace oskit::ui
