#include "runtime/dom/EntryLoadListener.h"
#include "runtime/dom/ScriptPreloader.h"
#include "tests/runtime/dom/DomTestSupport.h"

#include <algorithm>
#include <condition_variable>
#include <map>

namespace tavix::test {
namespace {

// Serves a page at /preload/page.html and scripts /preload/NAME.js that push NAME to `order`.
// Each script request is held until `holdUntil` requests are in flight (or every script of the
// page has arrived), then answered in the order of `answerOrder` when one is given (names missing
// from `missing` are served, those in it get a 404). A loader that asks for one script at a time
// never gets its first answer: the hold ends after a bounded wait and the test fails.
class ScriptPreloadTest : public DomTest {
protected:
    // The network host, noting what had run when each failure was reported (the host's own
    // "@onError" reaches the game later, on the main queue).
    class FailureOrderHost : public NetworkDomParserHost {
    public:
        explicit FailureOrderHost(ScriptPreloadTest* test)
            : NetworkDomParserHost(&test->context, test->network.get()), m_test(test) {}
        void scriptFailed(const std::string& json) override {
            m_test->orderAtFailure.push_back(m_test->order());
            NetworkDomParserHost::scriptFailed(json);
        }

    private:
        ScriptPreloadTest* m_test;
    };

    std::unique_ptr<DomParserHost> makeHost() override { return std::make_unique<FailureOrderHost>(this); }

    void serve(const std::string& page, int scripts, int holdUntil) {
        m_scripts = scripts;
        m_holdUntil = holdUntil;
        server.server().Get("/preload/page.html", [page](const httplib::Request&, httplib::Response& response) {
            response.set_content(page, "text/html");
        });
        server.server().Get(R"(/preload/(\w+)\.js)", [this](const httplib::Request& request,
                                                              httplib::Response& response) {
            answer(request.matches[1].str(), response);
        });
        setOptionString("Entry", server.url("/preload/page.html"));
        loadEntry(&context, *network, document());
        document()->scriptsReady();
    }

    void answer(const std::string& name, httplib::Response& response) {
        std::unique_lock lock(m_mutex);
        ++m_arrived;
        ++m_inFlight;
        m_maxInFlight = std::max(m_maxInFlight, m_inFlight);
        m_changed.notify_all();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        m_changed.wait_until(lock, deadline, [&] { return m_inFlight >= m_holdUntil || m_arrived >= m_scripts; });
        auto turn = std::find(answerOrder.begin(), answerOrder.end(), name);
        if (turn != answerOrder.end()) {
            const size_t rank = static_cast<size_t>(turn - answerOrder.begin());
            m_changed.wait_until(lock, deadline, [&] { return m_answered >= rank; });
        }
        if (missing.count(name)) {
            response.status = 404;
        } else {
            response.set_content("order.push('" + name + "');", "application/javascript");
        }
        --m_inFlight;
        ++m_answered;
        m_changed.notify_all();
    }

    int maxInFlight() {
        std::lock_guard lock(m_mutex);
        return m_maxInFlight;
    }

    std::vector<std::string> answerOrder;
    std::vector<std::string> orderAtFailure;
    std::set<std::string> missing;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_scripts = 0;
    int m_holdUntil = 0;
    int m_arrived = 0;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
    size_t m_answered = 0;
};

TEST_F(ScriptPreloadTest, ScriptsAreFetchedTogetherAndRunInDocumentOrder) {
    // The first script is answered last and the failing one before anything ran: the page still
    // runs in document order and hears the failure in its place.
    answerOrder = {"d", "c", "b", "a"};
    missing = {"c"};
    serve("<body><script src=a.js></script><script>order.push('inline')</script>"
          "<script src=b.js></script><script src=c.js></script><script src=d.js></script></body>",
          4, 4);
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(), "a | inline | b | d | loaded");
    EXPECT_EQ(maxInFlight(), 4);
    ASSERT_EQ(loadErrors.size(), 1u);
    EXPECT_NE(loadErrors[0].find("c.js"), std::string::npos);
    EXPECT_NE(loadErrors[0].find("404"), std::string::npos);
    EXPECT_EQ(orderAtFailure, std::vector<std::string>{"a | inline | b"});
}

TEST_F(ScriptPreloadTest, ManyScriptsDownloadAFewAtATime) {
    const int scripts = 20;
    std::string page = "<body>";
    std::string expected;
    for (int i = 0; i < scripts; ++i) {
        page += "<script src=s" + std::to_string(i) + ".js></script>";
        expected += "s" + std::to_string(i) + " | ";
    }
    const int cap = static_cast<int>(ScriptPreloader::kMaxFetches);
    serve(page, scripts, cap);
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(), expected + "loaded");
    EXPECT_EQ(maxInFlight(), cap);
}

TEST_F(ScriptPreloadTest, WrittenScriptIsFetchedWhenReachedBeforeTheNextPreloadedOne) {
    serve("<body><script src=a.js></script>"
          "<script>document.write('<script src=w.js></scr' + 'ipt>');</script><script src=b.js></script></body>",
          3, 1);
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(), "a | w | b | loaded");
}

// The walk never waits for async files, so it reaches them all at once: their downloads, of the
// parsed page's and of written ones alike, still go a few at a time, and every script runs.
TEST_F(ScriptPreloadTest, ManyAsyncScriptsDownloadAFewAtATime) {
    const int parsed = 10;
    const int written = 10;
    std::string page = "<body>";
    for (int i = 0; i < parsed; ++i) {
        page += "<script async src=p" + std::to_string(i) + ".js></script>";
    }
    page += "<script>for (var i = 0; i < " + std::to_string(written) +
            "; i++) { document.write('<script async src=w' + i + '.js></scr' + 'ipt>'); }</script></body>";
    const int cap = static_cast<int>(ScriptPreloader::kMaxFetches);
    serve(page, parsed + written, cap);
    ASSERT_TRUE(runUntil([&] { return eval("String(order.length)") == std::to_string(parsed + written + 1); }));
    std::string expected;
    for (int i = 0; i < parsed; ++i) {
        expected += "p" + std::to_string(i) + ",";
    }
    for (int i = 0; i < written; ++i) {
        expected += "w" + std::to_string(i) + ",";
    }
    EXPECT_EQ(eval("order.filter(function (name) { return name !== 'loaded'; }).sort(function (a, b) {"
                   " return a[0] === b[0] ? Number(a.slice(1)) - Number(b.slice(1)) : a < b ? -1 : 1; }).join()") +
                  ",",
              expected);
    EXPECT_EQ(maxInFlight(), cap);
}

}  // namespace
}  // namespace tavix::test
