#include "runtime/dom/LastPageScripts.h"

#include <algorithm>

#include "runtime/dom/EntryLoadListener.h"
#include "runtime/dom/ScriptPreloader.h"
#include "tests/runtime/dom/DomTestSupport.h"

namespace tavix::test {
namespace {

// Serves /last/page.html (`page`) and scripts /last/NAME.js, noting every request's path.
class LastPageScriptsTest : public DomTest {
protected:
    void serve(const std::string& page) {
        server.server().Get("/last/page.html", [this, page](const httplib::Request& request,
                                                            httplib::Response& response) {
            note(request.path);
            response.set_content(page, "text/html");
        });
        server.server().Get(R"(/last/(\w+)\.js)", [this](const httplib::Request& request, httplib::Response& response) {
            note(request.path);
            response.set_content("order.push('" + request.matches[1].str() + "');", "application/javascript");
        });
    }
    void note(const std::string& path) {
        std::lock_guard lock(m_mutex);
        m_requested.push_back(path);
    }
    std::vector<std::string> takeRequested() {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> taken = std::move(m_requested);
        m_requested.clear();
        std::sort(taken.begin(), taken.end());
        return taken;
    }
    size_t requestedCount() {
        std::lock_guard lock(m_mutex);
        return m_requested.size();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_requested;
};

TEST_F(LastPageScriptsTest, ScriptsTheLastCopyNamedAreFetchedBeforeThePage) {
    // Inline and template scripts name no file to fetch; a file named twice is fetched once; past
    // the loader's own number of fetches at once, the page fetches the rest itself.
    std::string page = "<body><script src=a.js></script><script>order.push('inline')</script>"
                       "<template><script src=t.js></script></template><script src=b.js></script>"
                       "<script src=a.js></script>";
    std::vector<std::string> expected = {"/last/a.js", "/last/b.js"};
    std::string ran = "a | inline | b | a | ";
    for (size_t i = 0; i < ScriptPreloader::kMaxFetchesPerHost; ++i) {
        page += "<script src=s" + std::to_string(i) + ".js></script>";
        ran += "s" + std::to_string(i) + " | ";
        if (expected.size() < ScriptPreloader::kMaxFetchesPerHost) {
            expected.push_back("/last/s" + std::to_string(i) + ".js");
        }
    }
    std::sort(expected.begin(), expected.end());
    serve(page);
    const std::string url = server.url("/last/page.html");

    // Without a copy, nothing is fetched ahead: the first start asks only for what the page names.
    prefetchLastPageScripts(*network, url, "");
    setOptionString("Entry", url);
    loadEntry(&context, *network, document());
    document()->scriptsReady();
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(), ran + "loaded");
    takeRequested();

    prefetchLastPageScripts(*network, url, "");
    ASSERT_TRUE(runUntil([&] { return requestedCount() >= expected.size(); }));
    EXPECT_EQ(takeRequested(), expected);
}

}  // namespace
}  // namespace tavix::test
