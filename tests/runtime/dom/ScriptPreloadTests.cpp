#include "runtime/dom/EntryLoadListener.h"
#include "runtime/dom/ScriptPreloader.h"
#include "tests/runtime/dom/DomTestSupport.h"

#include <algorithm>
#include <condition_variable>
#include <map>

namespace tavix::test {
namespace {

// Serves a page at /preload/page.html and scripts /preload/NAME.js that push NAME to `order`, from
// `server` and from `other`, a second loopback server (another port: another host to a browser).
// Script requests are held until `holdUntil` requests have been in flight on both together (or every
// script of the page has arrived), then answered in the order of `answerOrder` when one is given
// (names in `missing` get a 404). A loader that asks for fewer at a time never gets its first
// answer: the hold ends after a bounded wait and the test fails.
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

    void SetUp() override {
        DomTest::SetUp();
        ASSERT_TRUE(other.start());
    }

    void serve(const std::string& page, int scripts, int holdUntil) {
        m_scripts = scripts;
        m_holdUntil = holdUntil;
        server.server().Get("/preload/page.html", [page](const httplib::Request&, httplib::Response& response) {
            response.set_content(page, "text/html");
        });
        TestHttpServer* hosts[] = {&server, &other};
        for (size_t host = 0; host < std::size(hosts); ++host) {
            hosts[host]->server().Get(R"(/preload/(\w+)\.js)", [this, host](const httplib::Request& request,
                                                                          httplib::Response& response) {
                answer(request.matches[1].str(), host, response);
            });
        }
        setOptionString("Entry", server.url("/preload/page.html"));
        loadEntry(&context, *network, document());
        document()->scriptsReady();
    }

    void answer(const std::string& name, size_t host, httplib::Response& response) {
        std::unique_lock lock(m_mutex);
        ++m_arrived;
        ++m_inFlight;
        ++m_hostInFlight[host];
        m_maxInFlight = std::max(m_maxInFlight, m_inFlight);
        m_maxHostInFlight[host] = std::max(m_maxHostInFlight[host], m_hostInFlight[host]);
        m_changed.notify_all();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Once that many were in flight together the hold is over for all: the first to go on
        // lowers the count before the others wake.
        m_changed.wait_until(lock, deadline, [&] { return m_maxInFlight >= m_holdUntil || m_arrived >= m_scripts; });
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
        --m_hostInFlight[host];
        ++m_answered;
        m_changed.notify_all();
    }

    // The most requests in flight at once, on both servers together or on one (0: `server`).
    int maxInFlight() {
        std::lock_guard lock(m_mutex);
        return m_maxInFlight;
    }
    int maxInFlightOn(size_t host) {
        std::lock_guard lock(m_mutex);
        return m_maxHostInFlight[host];
    }

    TestHttpServer other;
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
    int m_hostInFlight[2] = {};
    int m_maxHostInFlight[2] = {};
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
    const int cap = static_cast<int>(ScriptPreloader::kMaxFetchesPerHost);
    serve(page, scripts, cap);
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(), expected + "loaded");
    EXPECT_EQ(maxInFlight(), cap);
}

// Two hosts (127.0.0.1 on two ports) each get their own few at once, as in a browser: a page
// whose scripts alternate between them has both hosts' full share in flight together.
TEST_F(ScriptPreloadTest, EachHostDownloadsItsOwnFewAtATime) {
    const int perHost = 10;
    const int cap = static_cast<int>(ScriptPreloader::kMaxFetchesPerHost);
    std::string page = "<body>";
    std::string expected;
    for (int i = 0; i < perHost; ++i) {
        const std::string mine = "a" + std::to_string(i);
        const std::string theirs = "b" + std::to_string(i);
        page += "<script src=" + mine + ".js></script><script src=" + other.url("/preload/" + theirs + ".js") +
                "></script>";
        expected += mine + " | " + theirs + " | ";
    }
    serve(page, 2 * perHost, 2 * cap);
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(), expected + "loaded");
    EXPECT_EQ(maxInFlightOn(0), cap);
    EXPECT_EQ(maxInFlightOn(1), cap);
    EXPECT_EQ(maxInFlight(), 2 * cap);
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
    const int cap = static_cast<int>(ScriptPreloader::kMaxFetchesPerHost);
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

// What the limit counts by: one host is one scheme, host and port, however the URL writes them.
TEST(ScriptPreloaderHosts, OneHostIsOneSchemeHostAndPort) {
    const struct {
        const char* url;
        const char* host;
    } cases[] = {
        {"http://127.0.0.1:8080/a.js", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:8081/a.js", "http://127.0.0.1:8081"},
        {"HTTP://Example.COM/a.js", "http://example.com"},
        {"http://example.com:80/a.js", "http://example.com"},
        {"https://example.com:443/a.js", "https://example.com"},
        {"https://example.com:80/a.js", "https://example.com:80"},
        {"http://user:secret@example.com/a.js", "http://example.com"},
        {"http://[::1]:9000/a.js", "http://[::1]:9000"},
        {"http://[::1]/a.js", "http://[::1]"},
        {"file:///game/a.js", ""},
        {"a.js", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScriptPreloader::hostOf(c.url), c.host) << c.url;
    }
}

// A page naming scripts on a hundred hosts: each host gets its few and all together no more than
// the page's cap; a download that ends lets its own host go on first, then the host held back
// longest.
TEST(ScriptPreloaderHosts, AllHostsTogetherStayUnderTheCap) {
    std::vector<std::string> started;
    std::vector<std::uint64_t> ids;
    ScriptPreloader preloader([&](std::uint64_t id, const std::string& url) {
        ids.push_back(id);
        started.push_back(url);
    });
    auto on = [](int host, int script) {
        return "http://127.0.0.1:" + std::to_string(20000 + host) + "/s" + std::to_string(script) + ".js";
    };
    const size_t perHost = ScriptPreloader::kMaxFetchesPerHost;
    const size_t cap = ScriptPreloader::kMaxFetches;
    for (size_t i = 0; i < perHost + 2; ++i) {
        preloader.follow(nullptr, on(0, static_cast<int>(i)));
    }
    ASSERT_EQ(started.size(), perHost);
    for (int host = 1; host <= 100; ++host) {
        preloader.follow(nullptr, on(host, 0));
    }
    ASSERT_EQ(started.size(), cap);
    EXPECT_EQ(started.back(), on(static_cast<int>(cap - perHost), 0));

    preloader.finished(ids[0], true, "", "/cache/s0.js");
    ASSERT_EQ(started.size(), cap + 1);
    EXPECT_EQ(started.back(), on(0, static_cast<int>(perHost)));
    preloader.finished(ids[perHost], true, "", "/cache/s0.js");
    ASSERT_EQ(started.size(), cap + 2);
    EXPECT_EQ(started.back(), on(static_cast<int>(cap - perHost + 1), 0));
    ASSERT_NE(preloader.outcome(ids[0]), nullptr);
    EXPECT_EQ(preloader.outcome(ids[0])->pathOrError, "/cache/s0.js");
}

}  // namespace
}  // namespace tavix::test
