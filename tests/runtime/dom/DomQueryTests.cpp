/*
 * Loads one fixture page into a running engine and checks, through script evaluation, what the
 * document's query methods, node properties and tree edits return. Each test starts from the
 * parsed `queries.html`, evaluates JavaScript against the global `document`, and compares the
 * result as a string. The tests cover lookups by tag, class, name and id, wrapper identity, tree
 * moves and refused moves, script-element insertion, and how long native nodes live once scripts
 * drop them or the document unloads. Native node counts come from `DomNode::liveCount` after
 * forced collections, so the garbage-collection test depends on the collect-then-drain order in
 * its helper.
 */
#include "tests/runtime/dom/DomTestSupport.h"

#include "runtime/core/WrapperRegistry.h"
#include "runtime/dom/DomNode.h"

#include <cstddef>

// The engine's debug entry point for a synchronous collection, used by the collect helper below so
// that live node counts can be read right after a collection.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef context);

namespace tavix::test {
namespace {

// Runs the base setup first, because the load needs the engine, network and document it creates.
// The fatal assert stops a test whose fixture page did not finish parsing.
class DomQueryTest : public DomTest {
protected:
    void SetUp() override {
        DomTest::SetUp();
        document()->loadHtmlText("http://local/queries.html", readFixturePage("queries.html"));
        ASSERT_TRUE(parseEnded());
    }
};

// Every row runs in the same engine and on the same page, in table order. The later rows change
// attributes, so any row reading `id` or `name` on those elements must stay above them. The
// upper-case `DIV`, `ID` and `NAME` rows expect the same results as their lower-case forms.
TEST_F(DomQueryTest, QueriesAndPropertiesOverTheFixturePage) {
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"document.getElementsByTagName('div').length", "2"},
        {"document.getElementsByTagName('DIV').length", "2"},
        {"document.getElementsByTagName('html').length", "0"},
        {"document.getElementsByTagName('my-widget')[0].getAttribute('id')", "custom"},
        // Elements with the class among others ("box wide") count too, as in a browser.
        {"document.getElementsByClassName('box').length", "3"},
        {"document.querySelectorAll('.box').length", "3"},
        {"document.querySelectorAll('div').length", "0"},
        {"document.getElementsByName('para').length", "2"},
        {"document.querySelector('#main')", "null"},
        {"document.querySelector('#hash').innerText", "second"},
        {"document.getElementById('missing')", "null"},
        {"document.getElementById('main').childNodes.length", "2"},
        {"document.getElementsByTagName('span')[0].innerText", "null"},
        {"document.getElementsByTagName('meta')[0].content", "width=device-width"},
        {"document.getElementsByTagName('p')[0].childNodes[0].nodeValue", "Hello"},
        {"document.getElementsByTagName('p')[0].nodeValue", "null"},
        {"document.getElementById('main').contains(document.getElementsByTagName('p')[0])", "true"},
        {"document.getElementById('main').parentNode.contains(document.getElementsByTagName('p')[0])",
         "false"},
        {"document.getElementById('main').contains(document.getElementById('main'))", "false"},
        {"document.getElementById('main').parentNode.parentNode.parentNode", "null"},
        {"document.getElementById('stage') instanceof tavix_native.HTMLCanvasElement", "true"},
        {"document.getElementById('link') instanceof tavix_native.HTMLAnchorElement", "true"},
        {"document.getElementById('field') instanceof tavix_native.HTMLInputElement", "true"},
        {"document.getElementById('main') instanceof tavix_native.Node", "true"},
        {"document.getElementsByTagName('p')[0].childNodes[0] instanceof tavix_native.Text", "true"},
        {"JSON.stringify(document.getElementById('link').attributes)",
         "[{\"nodeName\":\"href\",\"nodeValue\":\"x.html\"},{\"nodeName\":\"id\",\"nodeValue\":\"link\"}]"},
        {"var e = document.getElementById('link'); e.setAttribute('ID', 'renamed'); e.getAttribute('id')",
         "renamed"},
        {"var f = document.getElementById('field'); f.removeAttribute('NAME'); f.getAttribute('name')",
         "null"},
        {"JSON.stringify(document.getElementById('main').getBoundingClientRect())",
         "{\"x\":0,\"y\":0,\"width\":0,\"height\":0,\"left\":0,\"top\":0,\"right\":0,\"bottom\":0}"},
        {"try { new tavix_native.Node(); 'made' } catch (e) { String(e) }",
         "TypeError: function is not a constructor"},
    };
    // Streaming the expression names the failing row in the test output.
    for (const Case& row : cases) {
        EXPECT_EQ(eval(row.expression), row.expected) << row.expression;
    }
    // Pairs with the `querySelectorAll('div')` row: a bare tag selector logs this line and gives
    // an empty list.
    EXPECT_TRUE(logged("DomParser::querySelectorAll: selectors [div] not support"));
}

// Unloading while scripts still hold wrappers of a node and of a text node. The held wrappers stay
// usable but report no children, no attributes and a null value.
TEST_F(DomQueryTest, WrappersOutliveTheDocumentAsEmptyShells) {
    eval("var kept = document.getElementById('main'); var text = kept.childNodes[0].childNodes[0];");
    document()->unload();
    EXPECT_EQ(eval("kept.childNodes.length"), "0");
    EXPECT_EQ(eval("kept.getAttribute('id')"), "null");
    EXPECT_EQ(eval("text.nodeValue"), "null");
    EXPECT_EQ(eval("document.getElementById('main')"), "null");
}

// A detached tree goes once no wrapper of any of its nodes is left; one node held keeps the whole
// tree, parents included, and a tree back in the page stays with it.
TEST_F(DomQueryTest, DetachedTreesGoWhenScriptDropsThemAndStayWhileAnyNodeIsHeld) {
    // Repeats release, collect and drain, so that objects left unreachable only once an earlier
    // round's finalizers drain get another chance to go.
    auto collect = [this] {
        for (int round = 0; round < 3; ++round) {
            releaseAllKeepAlive();
            JSSynchronousGarbageCollectForDebugging(jsContext());
            drainFinalizedWrappers();
        }
    };
    collect();
    // Baseline taken after a collection, so later counts measure only what the script adds or the
    // page loses.
    const size_t before = DomNode::liveCount();
    // The collector may keep a few more it found on the native stack.
    auto expectLive = [before](size_t added, size_t removed) {
        EXPECT_GE(DomNode::liveCount() + removed, before + added);
        EXPECT_LT(DomNode::liveCount() + removed, before + added + 30);
    };
    // Builds 1000 trees that nothing holds, one tree held only through its leaf `i`, and one root
    // `em` held with its child `q`. It also detaches `#main` and `#stage` from the page.
    eval(R"js((function () {
        // The runtime's own nodes: appendChild gives nothing back.
        function add(parent, child) {
            parent.appendChild(child);
            return child;
        }
        for (var i = 0; i < 1000; ++i) {
            add(add(document.createElement("div"), document.createElement("b")), document.createTextNode("t"));
        }
        globalThis.heldLeaf = add(add(document.createElement("section"), document.createElement("u")),
                                  document.createElement("i"));
        globalThis.returning = document.createElement("em");
        returning.appendChild(document.createElement("q"));
        var main = document.getElementById("main"), stage = document.getElementById("stage");
        main.parentNode.removeChild(main);
        stage.parentNode.removeChild(stage);
    })())js");
    collect();
    EXPECT_EQ(eval("document.getElementById('main') === null && document.getElementById('stage') === null"),
              "true");
    // The held leaf's tree (3 nodes) and the held box (2); the page lost #main (6 nodes: its
    // element, text and comment nodes) and the canvas.
    expectLive(3 + 2, 6 + 1);
    // Walking up from the held leaf shows that its parents stayed alive with it.
    EXPECT_EQ(
        eval("heldLeaf.parentNode.parentNode.tagName + ' ' + heldLeaf.parentNode.parentNode.parentNode"),
        "SECTION null");
    // Puts the held root back into the page and then drops the script reference, so only the page
    // keeps `em` and `q`.
    eval("document.getElementById('custom').parentNode.appendChild(returning); returning = null");
    collect();
    EXPECT_EQ(eval("document.getElementsByTagName('q').length"), "1");
    eval("heldLeaf = null");
    collect();
    // With `heldLeaf` dropped, its three-node tree may go. Only the two re-attached nodes stay
    // counted.
    expectLive(2, 6 + 1);
}

TEST_F(DomQueryTest, AppendAndInsertMoveNodes) {
    eval(
        "var main = document.getElementById('main');"
        "var a = document.createElement('DIV'); a.setAttribute('id', 'new-a');"
        "var b = document.createElement('canvas');"
        "main.appendChild(a); main.insertBefore(b, main.childNodes[0]);"
        "main.insertBefore(document.getElementById('link'), document.getElementById('stage'));");
    // Lists `main`'s children in order, with `none` for children that have no `id` attribute.
    EXPECT_EQ(eval("main.childNodes.map(function(n) { return n.getAttribute('id') || 'none'; }).join()"),
              "none,none,none,new-a,link");
    // The lookup returns the same wrapper object the script created, not a new one.
    EXPECT_EQ(eval("document.getElementById('new-a') === a"), "true");
    eval("document.getElementById('#hash').removeChild(a)");
    // `Array.join` renders null and undefined as empty strings, so two missing values join to a
    // single comma.
    EXPECT_EQ(eval("[document.getElementById('new-a'), a.parentNode].join()"), ",");
}

// Each refused insertion must leave three counts unchanged: all elements, the children of `main`'s
// parent, and the children of the first `p`. Each one must also log a `HierarchyRequestError`.
TEST_F(DomQueryTest, InsertionThatWouldBreakTheTreeIsRefused) {
    struct Case {
        const char* name;
        const char* script;
    };
    const Case cases[] = {
        {"parent into its child",
         "var p = document.getElementsByTagName('p')[0]; p.appendChild(p.parentNode)"},
        {"root into a descendant",
         "var m = document.getElementById('main'); m.appendChild(m.parentNode.parentNode)"},
        {"node into itself", "var m = document.getElementById('main'); m.insertBefore(m, null)"},
        {"element under a text node",
         "document.getElementsByTagName('p')[0].childNodes[0].appendChild(document.getElementById('link'))"},
    };
    const char* shape =
        "document.getElementsByTagName('*').length + ':' +"
        "document.getElementById('main').parentNode.childNodes.length + ':' +"
        "document.getElementsByTagName('p')[0].childNodes.length";
    const std::string before = eval(shape);
    for (const Case& row : cases) {
        // Clearing the lines makes each row's error check see only its own log output.
        logLines.clear();
        eval(row.script);
        EXPECT_EQ(eval(shape), before) << row.name;
        EXPECT_TRUE(logged("HierarchyRequestError")) << row.name;
    }
}

TEST_F(DomQueryTest, AddedScriptElementAsksItsWrapperToLoad) {
    eval(
        "var s = document.createElement('script'); s.onAddToDocument = function() { order.push('added'); };"
        "document.getElementById('main').appendChild(s);");
    // `loaded` comes from the `onHtmlLoaded` hook set in the base setup. `added` comes from the
    // element's own callback, which runs when `appendChild` puts it into the document.
    EXPECT_EQ(order(), "loaded | added");
}

}  // namespace
}  // namespace tavix::test
