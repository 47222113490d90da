#include "runtime/dom/EntryLoadListener.h"
#include "tests/runtime/dom/DomTestSupport.h"

#include <condition_variable>
#include <map>
#include <set>

namespace tavix::test {
namespace {

// Serves a page at /async/page.html and scripts /async/NAME.js (the text in `scripts`, else one
// that pushes NAME to `order`). A script in `held` is answered once the test opens it; one never
// opened waits until the server stops.
class AsyncScriptTest : public DomTest {
protected:
    void serve(const std::string& page) {
        eval(
            "tavix_native.onScriptEvent = function (node, type) { order.push(type + ' ' + "
            "node.getAttribute('id')); };"
            "tavix_native.onHtmlLoaded = function (asyncPending) { order.push('loaded ' + asyncPending); };"
            "tavix_native.onAsyncScriptsDone = function () { order.push('async done'); };");
        server.server().Get("/async/page.html", [page](const httplib::Request&, httplib::Response& response) {
            response.set_content(page, "text/html");
        });
        server.server().Get(
            R"(/async/(\w+)\.js)", [this](const httplib::Request& request, httplib::Response& response) {
                const std::string name = request.matches[1].str();
                std::unique_lock lock(m_mutex);
                if (held.count(name)) {
                    while (!m_open.count(name)) {
                        if (server.stopping()) {
                            return;
                        }
                        m_changed.wait_for(lock, std::chrono::milliseconds(50));
                    }
                }
                auto text = scripts.find(name);
                response.set_content(text != scripts.end() ? text->second : "order.push('" + name + "');",
                                     "application/javascript");
            });
        setOptionString("Entry", server.url("/async/page.html"));
        loadEntry(&context, *network, document());
        document()->scriptsReady();
    }

    void open(const std::string& name) {
        std::lock_guard lock(m_mutex);
        m_open.insert(name);
        m_changed.notify_all();
    }

    bool orderHas(const std::string& text) { return order().find(text) != std::string::npos; }

    std::set<std::string> held;
    std::map<std::string, std::string> scripts;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<std::string> m_open;
};

// Neither async file has come when the parse ends: the page loads without them (deferred scripts
// too), they run in the order their files come, not the document's, and the page hears when the
// last has run.
TEST_F(AsyncScriptTest, AsyncScriptsRunAsTheirFilesComeWithoutHoldingThePage) {
    held = {"h1", "h2"};
    serve(
        "<head><script async src=h1.js id=h1></script><script async defer src=h2.js id=h2></script>"
        "<script src=a.js id=a></script><script>order.push('inline')</script>"
        "<script defer src=d.js id=d></script></head><body></body>");
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(), "a | load a | inline | d | load d | loaded true");
    open("h2");
    ASSERT_TRUE(runUntil([&] { return orderHas("load h2"); }));
    EXPECT_FALSE(orderHas("async done"));
    open("h1");
    ASSERT_TRUE(runUntil([&] { return orderHas("async done"); }));
    EXPECT_EQ(order(),
              "a | load a | inline | d | load d | loaded true | h2 | load h2 | h1 | load h1 | async done");
}

// An async file that comes while the walk waits for a blocking one runs at once, as the current
// script, sees only the nodes parsed so far, and may not write into the page; the page then loads
// with nothing left to wait for.
TEST_F(AsyncScriptTest, AsyncScriptRunsWhileTheWalkWaitsAndCannotWrite) {
    held = {"slow"};
    scripts["quick"] =
        "order.push('quick current ' + document.currentScript().getAttribute('id') + ' sees after ' +"
        " !!document.getElementById('after')); document.write('<p id=written></p>');";
    serve(
        "<body><script async src=quick.js id=q></script><script src=slow.js id=s></script>"
        "<div id=after></div></body>");
    ASSERT_TRUE(runUntil([&] { return orderHas("load q"); }));
    EXPECT_FALSE(parseEnded());
    open("slow");
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(), "quick current q sees after false | load q | slow | load s | loaded false");
    EXPECT_EQ(eval("String(document.getElementById('written'))"), "null");
    EXPECT_EQ(eval("String(document.currentScript())"), "null");
    EXPECT_TRUE(logged("document.write from an async script is ignored"));
}

// A server that never answers an async script (one written by the page, so fetched when the walk
// reaches it) holds neither the parse nor, after the time-out, the page's load: the script ends
// with its error event and the failure is reported.
TEST_F(AsyncScriptTest, NeverLoadingAsyncScriptEndsWithItsErrorAfterTheTimeOut) {
    setOptionString("loadingDeadline", "1500");
    held = {"silent"};
    serve(
        "<body><script>order.push('before'); document.write('<script async src=silent.js id=s></scr' + "
        "'ipt>');"
        "</script><script>order.push('after')</script></body>");
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(), "before | after | loaded true");
    // The game starts meanwhile.
    EXPECT_EQ(context.state(), RunStateStarting);
    ASSERT_TRUE(runUntil([&] { return orderHas("async done"); }));
    EXPECT_EQ(order(), "before | after | loaded true | error s | async done");
    ASSERT_EQ(loadErrors.size(), 1u);
    EXPECT_NE(loadErrors[0].find("silent.js"), std::string::npos) << loadErrors[0];
}

// Modules cannot run on this engine: the page sees what a browser without modules shows it.
TEST_F(AsyncScriptTest, ModulesNeverRunAndNomoduleScriptsDo) {
    serve(
        "<body><script type=module src=m.js id=m></script><script type=module>order.push('inline "
        "module')</script>"
        "<script nomodule src=n.js id=n></script><script nomodule>order.push('inline "
        "nomodule')</script></body>");
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(), "n | load n | inline nomodule | loaded false");
}

}  // namespace
}  // namespace tavix::test
