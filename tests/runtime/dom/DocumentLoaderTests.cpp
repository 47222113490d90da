#include "runtime/dom/EntryLoadListener.h"
#include "tests/runtime/dom/DomTestSupport.h"

namespace tavix::test {
namespace {

class DocumentLoaderTest : public DomTest {
protected:
    void startPage(const std::string& name, bool scriptsReady = true) {
        setOptionString("Entry", server.url("/pages/" + name));
        loadEntry(&context, *network, document());
        if (scriptsReady) {
            document()->scriptsReady();
        }
    }
};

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

TEST_F(DocumentLoaderTest, MissingStartPageSetsTheErrorStateWithoutHtmlLoaded) {
    startPage("none.html");
    ASSERT_TRUE(runUntil([&] { return context.state() == RunStateError; }));
    EXPECT_TRUE(logged("Downloading " + server.url("/pages/none.html") + " FAILED. errorCode: 404"));
    EXPECT_EQ(hostCallCount("@onError"), 1);
    EXPECT_EQ(order(), "");
    EXPECT_EQ(document()->loader()->state(), DocumentLoader::State::NoPage);
}

TEST_F(DocumentLoaderTest, ScriptFetchedBeforeTheAdapterScriptsWaitsForThem) {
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
    document()->unload();
    // The fetch of first.js still completes; its callback must find the loader gone.
    network.reset();
    tasks.runMainCallbacks();
    EXPECT_EQ(order(), "head inline");
}

TEST_F(DocumentLoaderTest, WritesOutsideTheParseAreIgnored) {
    eval("document.write('<p id=early></p>')");
    document()->loadHtmlText("http://local/page.html", "<body><div id=a></div></body>");
    EXPECT_EQ(order(), "loaded");
    eval("document.write('<p id=late></p>')");
    EXPECT_EQ(eval("[document.getElementById('early'), document.getElementById('late')].join()"), ",");
}

}  // namespace
}  // namespace tavix::test
