/*
 * Drives DocumentLoader through whole page loads and checks the order in which scripts run and
 * report. Pages come from the test server via loadEntry or from text via loadHtmlText. The tests
 * also cover what document.write does, how fetch failures, time-outs and unloads end a load, and
 * how node, depth and write limits are enforced. startPage points the "Entry" option at a page
 * under /pages/ and starts the load. Tests then pump with runUntil and read the `order` trail the
 * page scripts push to.
 */
#include "runtime/dom/EntryLoadListener.h"
#include "tests/runtime/dom/DomTestSupport.h"
#include "tests/support/HostileServer.h"

namespace tavix::test {
namespace {

class DocumentLoaderTest : public DomTest {
protected:
    // Passing false leaves the loader waiting for scriptsReady before it runs fetched scripts.
    void startPage(const std::string& name, bool scriptsReady = true) {
        setOptionString("Entry", server.url("/pages/" + name));
        loadEntry(&context, *network, document());
        if (scriptsReady) {
            document()->scriptsReady();
        }
    }
};

// first.js runs before the element after it is parsed, and the last script sees it. The page
// reports loaded once, leaving the game in RunStateStarting after a single state call to the host.
TEST_F(DocumentLoaderTest, ScriptsRunInDocumentOrderAndHtmlLoadedComesOnce) {
    startPage("order.html");
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(),
              "head inline | first.js sees after: false | inline line 9 | second.js | last sees after: true "
              "| loaded");
    EXPECT_EQ(context.state(), RunStateStarting);
    EXPECT_EQ(hostCallCount("@onState"), 1);
    EXPECT_TRUE(loadErrors.empty());
}

// Deferred files run after the parse, in order, before the page counts as loaded; scripts of
// other types never run; each parsed script is the current one while it runs and hears its load
// or error event after.
TEST_F(DocumentLoaderTest, DeferredScriptsRunAfterTheParseAndOtherTypesNever) {
    eval("tavix_native.onScriptEvent = function (node, type) { order.push(type + ' ' + node.getAttribute('id')); };"
         "tavix_native.onHtmlParsed = function () { order.push('parsed'); };");
    startPage("kinds.html");
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(),
              "head inline h | spaced type | first.js sees after: false | load f | inline defer at once | error m | "
              "parsed | deferred d1 sees after: true | load d1 | deferred d2 sees after: true | load d2 | loaded");
    EXPECT_EQ(eval("String(document.currentScript())"), "null");
    // Writes from deferred scripts come after the parse: a browser ignores them.
    EXPECT_EQ(eval("String(document.getElementById('late'))"), "null");
}

TEST_F(DocumentLoaderTest, WrittenScriptRunsBeforeTheMarkupAfterItsWriter) {
    startPage("write.html");
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(), "writer finds written: true | written.js | after writer | loaded");
}

TEST_F(DocumentLoaderTest, FailingScriptsAndAStrayEndTagDoNotStopThePage) {
    startPage("failing.html");
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(), "before | after stray end tag | loaded");
    ASSERT_EQ(loadErrors.size(), 1u);
    EXPECT_NE(loadErrors[0].find("missing.js"), std::string::npos);
    EXPECT_NE(loadErrors[0].find("404"), std::string::npos);
}

// A 404 on the start page logs the failure and calls the host's error hook once. No script runs,
// and the loader is left in NoPage.
TEST_F(DocumentLoaderTest, MissingStartPageSetsTheErrorStateWithoutHtmlLoaded) {
    startPage("none.html");
    ASSERT_TRUE(runUntil([&] { return context.state() == RunStateError; }));
    EXPECT_TRUE(logged("Downloading " + server.url("/pages/none.html") + " FAILED. errorCode: 404"));
    EXPECT_EQ(hostCallCount("@onError"), 1);
    EXPECT_EQ(order(), "");
    EXPECT_EQ(document()->loader()->state(), DocumentLoader::State::NoPage);
}

TEST_F(DocumentLoaderTest, FailedStartPageLogsItsUrlWithoutTheQueryValues) {
    // The log line keeps each parameter name but shows "…" for its value, so neither query value
    // appears in any log line.
    startPage("none.html?token=SECRET&sign=SIGNED");
    ASSERT_TRUE(runUntil([&] { return context.state() == RunStateError; }));
    EXPECT_TRUE(
        logged("Downloading " + server.url("/pages/none.html") + "?token=…&sign=… FAILED. errorCode: 404"));
    for (const std::string& line : logLines.lines()) {
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
        EXPECT_EQ(line.find("SIGNED"), std::string::npos) << line;
    }
    // The game itself still hears the whole URL.
    ASSERT_EQ(hostCallCount("@onError"), 1);
    for (const auto& [name, value] : context.hostCalls) {
        if (name == "@onError") {
            EXPECT_NE(value.find("none.html?token=SECRET&sign=SIGNED"), std::string::npos) << value;
        }
    }
}

// A server that sends a byte now and then never trips the idle time-out. Without a
// "loadingTimeout" the whole-load deadline still ends the start page, as a time-out (error state,
// no "FAILED" line), and skips a page script served that way.
TEST_F(DocumentLoaderTest, TricklingServerCannotHoldTheStartPageOrItsScriptsForEver) {
    // The SlowLoris server sends bytes slowly enough that the idle time-out never fires, so only
    // the loadingDeadline set below ends the request.
    HostileServer trickle(HostileServer::Fault::SlowLoris);
    ASSERT_TRUE(trickle.start());
    setOptionString("loadingDeadline", "1500");
    setOptionString("Entry", trickle.origin() + "/index.html");
    loadEntry(&context, *network, document());
    document()->scriptsReady();
    ASSERT_TRUE(runUntil([&] { return context.state() == RunStateError; }));
    EXPECT_EQ(hostCallCount("@onError"), 1);
    EXPECT_FALSE(logged("FAILED"));
    EXPECT_EQ(order(), "");

    // The same server serving a script inside a page: the load gives up on it with one error
    // naming game.js, and the scripts around it still run.
    document()->loadHtmlText("http://local/page.html",
                             "<body><script>order.push('before');</script><script src=\"" + trickle.origin() +
                                 "/game.js\"></script><script>order.push('after');</script>");
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(), "before | after | loaded");
    ASSERT_EQ(loadErrors.size(), 1u);
    EXPECT_NE(loadErrors[0].find("game.js"), std::string::npos) << loadErrors[0];
    trickle.stop();
}

TEST_F(DocumentLoaderTest, ScriptFetchedBeforeTheAdapterScriptsWaitsForThem) {
    // Without scriptsReady, the loader runs the head's inline script and then waits in
    // WaitingForScriptsReady at the first fetched script.
    startPage("order.html", false);
    ASSERT_TRUE(runUntil(
        [&] { return document()->loader()->state() == DocumentLoader::State::WaitingForScriptsReady; }));
    EXPECT_EQ(order(), "head inline");
    document()->scriptsReady();
    ASSERT_TRUE(runUntil([&] { return parseEnded(); }));
    EXPECT_EQ(order(),
              "head inline | first.js sees after: false | inline line 9 | second.js | last sees after: true "
              "| loaded");
}

TEST_F(DocumentLoaderTest, FetchAnsweredAfterUnloadRunsNothing) {
    startPage("order.html");
    ASSERT_TRUE(
        runUntil([&] { return document()->loader()->state() == DocumentLoader::State::WaitingForScript; }));
    // Unloading happens while first.js is in flight. Resetting the network lets that fetch finish
    // and post its callback, and runMainCallbacks then runs it against the unloaded document.
    document()->unload();
    // The fetch of first.js still completes; its callback must find the loader gone.
    network.reset();
    tasks.runMainCallbacks();
    EXPECT_EQ(order(), "head inline");
}

TEST_F(DocumentLoaderTest, WritesOutsideTheParseAreIgnored) {
    // This write comes before any page is parsed and the later one after the parse has ended;
    // neither adds a node.
    eval("document.write('<p id=early></p>')");
    document()->loadHtmlText("http://local/page.html", "<body><div id=a></div></body>");
    EXPECT_EQ(order(), "loaded");
    eval("document.write('<p id=late></p>')");
    EXPECT_EQ(eval("[document.getElementById('early'), document.getElementById('late')].join()"), ",");
}

TEST_F(DocumentLoaderTest, PageNestedFarPastTheDepthLimitLoadsAndRunsItsScripts) {
    std::string page = "<body>";
    // The script in this 20000-deep nest counts the ancestors of `deep` and pushes whether the
    // count is at most 514. The page still loads and runs the script after it.
    for (int i = 0; i < 20000; ++i) {
        page += "<span>";
    }
    page +=
        "<script>var depth = 0; for (var n = document.getElementById('deep'); n; n = n.parentNode) depth++;"
        "order.push('depth ' + (depth <= 514));</script><i id=deep></i>";
    page += "<script>order.push('after');</script>";
    document()->loadHtmlText("http://local/deep.html", page);
    ASSERT_TRUE(parseEnded());
    EXPECT_EQ(order(), "depth true | after | loaded");
    document()->unload();  // the tree goes without recursing once per level
}

TEST_F(DocumentLoaderTest, ScriptCutOffByTheEndOfThePageNeverRuns) {
    // The second script has no end tag, so the page ends inside it and it never runs.
    document()->loadHtmlText("http://local/cut.html",
                             "<body><script>order.push('closed');</script><script>order.push('cut off');");
    ASSERT_TRUE(parseEnded());
    EXPECT_EQ(order(), "closed | loaded");
}

TEST_F(DocumentLoaderTest, ScriptThatWritesItselfStopsAtTheWriteDepthLimit) {
    // Each call of again() writes a script that calls again(), so the writes nest until the loader
    // refuses one. The test expects `writes` to reach kMaxWriteDepth + 1.
    document()->loadHtmlText("http://local/again.html",
                             "<body><script>var writes = 0;"
                             "function again() { writes++; document.write('<script>again()</scr' + 'ipt>'); }"
                             "again();</script><script>order.push('after ' + writes);</script>");
    ASSERT_TRUE(parseEnded());
    EXPECT_EQ(order(), "after " + std::to_string(DocumentLoader::kMaxWriteDepth + 1) + " | loaded");
    EXPECT_TRUE(logged("document.write nested 22 deep is ignored"));
}

TEST_F(DocumentLoaderTest, PageBeyondTheParseLimitsFailsInsteadOfLoading) {
    // With html.maxNodes at 50, a page of 100 paragraphs is refused as a whole. The loader fails,
    // even the inline script placed before the paragraphs never runs, and the game enters the
    // error state.
    setOptionString("html.maxNodes", "50");
    std::string page = "<body><script>order.push('ran');</script>";
    for (int i = 0; i < 100; ++i) {
        page += "<p></p>";
    }
    document()->loadHtmlText("http://local/big.html", page);
    EXPECT_EQ(document()->loader()->state(), DocumentLoader::State::Failed);
    EXPECT_EQ(order(), "") << "no script of a refused page runs";
    EXPECT_EQ(context.state(), RunStateError);
    EXPECT_EQ(hostCallCount("@onError"), 1);
    EXPECT_TRUE(logged("too many nodes"));
}

TEST_F(DocumentLoaderTest, ManySiblingScriptsRunOnceEachInOrder) {
    std::string page = "<body><script>var seen = [];</script>";
    // One script for every 100 of the 3000 siblings gives 30 scripts, pushing 0, 100, … 2900, and
    // each must run once and in order.
    for (int i = 0; i < 3000; ++i) {
        page += i % 100 == 0 ? "<script>seen.push(" + std::to_string(i) + ");</script>" : "<div></div>";
    }
    page += "<script>order.push(seen.join(','));</script>";
    document()->loadHtmlText("http://local/wide.html", page);
    ASSERT_TRUE(parseEnded());
    std::string expected;
    for (int i = 0; i < 3000; i += 100) {
        expected += (i ? "," : "") + std::to_string(i);
    }
    EXPECT_EQ(order(), expected + " | loaded");
}

}  // namespace
}  // namespace tavix::test
