// The web-game adapter's DOM against the runtime's document: after every insert, remove and refused
// insert, what script sees of the tree is what the runtime's tree holds.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "runtime/core/WrapperRegistry.h"
#include "runtime/dom/DomNode.h"
#include "tests/runtime/host/HostTestSupport.h"

extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef context);

namespace tavix {
namespace {

using hosttest::HostFixture;

// Parsed nodes (written into the empty page of a game without one) and helpers that describe the
// body twice: through the adapter's nodes and through the runtime's own. `check()` gives the tree
// when both agree and every relation (parent, children, siblings, first and last, contains) holds,
// else what differs. Steps assign their nodes to globals, so later steps find them.
const char* kGame = R"js(
document.write('<div id="a"><p id="b">t</p><span id="c"></span></div><div id="d"></div>');

function label(n) {
    return n.nodeType === 3 ? JSON.stringify(n.nodeValue) : n.localName + (n.id ? "#" + n.id : "");
}
function scriptTree(n, depth) {
    if (depth > 20) { return "(too deep)"; }
    var kids = n.childNodes;
    return label(n) + (kids.length ? "(" + kids.map(function (k) { return scriptTree(k, depth + 1); }).join(",") + ")" : "");
}
function nativeLabel(n) {
    return n.tagName ? n.tagName.toLowerCase() + (n.getAttribute("id") ? "#" + n.getAttribute("id") : "")
                     : JSON.stringify(n.nodeValue);
}
function nativeTree(n, depth) {
    if (depth > 20) { return "(too deep)"; }
    var kids = Array.prototype.slice.call(n.childNodes);
    return nativeLabel(n) + (kids.length ? "(" + kids.map(function (k) { return nativeTree(k, depth + 1); }).join(",") + ")" : "");
}
function relations(n, depth) {
    var kids = n.childNodes, problems = [];
    if (depth > 20) { return ["too deep"]; }
    if (n.firstChild !== (kids[0] || null) || n.lastChild !== (kids[kids.length - 1] || null)) {
        problems.push(label(n) + " first/last");
    }
    if (n.nodeType === 1 && n.children.length !== kids.filter(function (k) { return k.nodeType === 1; }).length) {
        problems.push(label(n) + " children");
    }
    kids.forEach(function (k, i) {
        if (k.parentNode !== n) { problems.push(label(k) + " parent"); }
        if (!n.contains(k) || k.contains(n)) { problems.push(label(k) + " contains"); }
        if (k.previousSibling !== (kids[i - 1] || null) || k.nextSibling !== (kids[i + 1] || null)) {
            problems.push(label(k) + " siblings");
        }
        if (k._node && k._node.parentNode !== n._node) { problems.push(label(k) + " native parent"); }
        problems = problems.concat(relations(k, depth + 1));
    });
    return problems;
}
function check() {
    var body = document.body, seen = scriptTree(body, 0), held = nativeTree(body._node, 0);
    var problems = relations(body, 0);
    if (seen !== held) { problems.unshift("native " + held); }
    return problems.length ? seen + " | " + problems.join("; ") : seen;
}
function attempt(run) {
    try { run(); return "ok"; } catch (e) { return e.name; }
}
var a = document.getElementById("a"), b = document.getElementById("b"), c = document.getElementById("c");
var d = document.getElementById("d");
)js";

TEST(AdapterDom, ParsedElementsHaveTheirParents) {
    HostFixture host(kGame);
    host.startGame();
    EXPECT_EQ(host.evalText("check()"), "body(div#a(p#b(\"t\"),span#c),div#d)");
    EXPECT_EQ(host.evalText("var html = document.documentElement;"
                            "[html.parentNode === document, document.head.parentNode === html,"
                            " document.body.parentNode === html, a.parentNode === document.body,"
                            " b.parentNode === a, b.firstChild.parentNode === b, html.localName,"
                            " document.contains(b), b.isConnected].join()"),
              "true,true,true,true,true,true,html,true,true");
}

TEST(AdapterDom, EveryChangeAndRefusalKeepsScriptAndDocumentInAgreement) {
    HostFixture host(kGame);
    host.startGame();
    struct Step {
        const char* name;
        const char* script;
        const char* outcome;
        const char* tree;
    };
    const Step steps[] = {
        {"a made element into a parsed one", "e = document.createElement('em'); e.id = 'e'; a.appendChild(e)",
         "ok", "body(div#a(p#b(\"t\"),span#c,em#e),div#d)"},
        {"insert before a parsed sibling",
         "f = document.createElement('i'); f.id = 'f'; a.insertBefore(f, c)", "ok",
         "body(div#a(p#b(\"t\"),i#f,span#c,em#e),div#d)"},
        {"a parsed node moves to another parent", "d.appendChild(b)", "ok",
         "body(div#a(i#f,span#c,em#e),div#d(p#b(\"t\")))"},
        {"refused: a node into itself", "d.appendChild(d)", "HierarchyRequestError",
         "body(div#a(i#f,span#c,em#e),div#d(p#b(\"t\")))"},
        {"refused: an ancestor into its descendant", "b.appendChild(d)", "HierarchyRequestError",
         "body(div#a(i#f,span#c,em#e),div#d(p#b(\"t\")))"},
        {"refused: under a text node", "b.firstChild.appendChild(e)", "HierarchyRequestError",
         "body(div#a(i#f,span#c,em#e),div#d(p#b(\"t\")))"},
        {"refused: the reference is no child", "a.insertBefore(e, b)", "NotFoundError",
         "body(div#a(i#f,span#c,em#e),div#d(p#b(\"t\")))"},
        {"refused: no node", "a.appendChild({ nodeType: 1 })", "TypeError",
         "body(div#a(i#f,span#c,em#e),div#d(p#b(\"t\")))"},
        {"replace", "a.replaceChild(b, c)", "ok", "body(div#a(i#f,p#b(\"t\"),em#e),div#d)"},
        {"remove", "a.removeChild(f)", "ok", "body(div#a(p#b(\"t\"),em#e),div#d)"},
        {"refused: removing what is no child", "d.removeChild(b)", "NotFoundError",
         "body(div#a(p#b(\"t\"),em#e),div#d)"},
        {"a text node made by script", "t = document.createTextNode('u'); d.appendChild(t)", "ok",
         "body(div#a(p#b(\"t\"),em#e),div#d(\"u\"))"},
        {"an image", "img = new Image(); img.id = 'g'; d.insertBefore(img, t)", "ok",
         "body(div#a(p#b(\"t\"),em#e),div#d(img#g,\"u\"))"},
        {"insert before itself", "d.insertBefore(img, img)", "ok",
         "body(div#a(p#b(\"t\"),em#e),div#d(img#g,\"u\"))"},
        {"a detached box comes in with its children",
         "h = document.createElement('section'); h.id = 'h'; k = document.createElement('b');"
         "k.id = 'k'; h.appendChild(k); document.body.insertBefore(h, a)",
         "ok", "body(section#h(b#k),div#a(p#b(\"t\"),em#e),div#d(img#g,\"u\"))"},
        {"remove()", "k.remove()", "ok", "body(section#h,div#a(p#b(\"t\"),em#e),div#d(img#g,\"u\"))"},
        {"a removed node has no parent", "if (k.parentNode !== null || h.contains(k)) { throw new Error(); }",
         "ok", "body(section#h,div#a(p#b(\"t\"),em#e),div#d(img#g,\"u\"))"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(host.evalText(std::string("attempt(function () { ") + step.script + "; })"), step.outcome);
        EXPECT_EQ(host.evalText("check()"), step.tree);
    }
}

// Full collections with nothing kept for the last frames: whatever script no longer reaches goes.
void collectEverything(HostFixture& host) {
    for (int round = 0; round < 3; ++round) {
        releaseAllKeepAlive();
        JSSynchronousGarbageCollectForDebugging(host.context()->scriptEngine()->globalContext());
        drainFinalizedWrappers();
    }
}

// Nodes are met again through every route after collections; nothing but the document, or the
// one detached node a global holds, keeps them. Each setup step reaches its nodes afresh and holds
// none of them.
const char* kHeldGame = R"js(
document.write('<div id="box"><p id="para">t</p><span class="mark"></span><em id="gone"></em></div>');
document.body.addEventListener("ping", function (e) { window.seenTarget = e.target.foo; });
(function () {
    document.getElementById("box").foo = "box";
    document.getElementById("box").childNodes[0].foo = "para";
    document.getElementById("para").firstChild.foo = "text";
    document.querySelector(".mark").foo = "mark";
    document.getElementById("box").addEventListener("ping", function () { window.heardOnBox = true; });
    window.marks = new WeakMap([[document.getElementById("para"), "marked"]]);

    var root = document.createElement("section");
    root.appendChild(document.createElement("i")).foo = "kid of a held root";
    window.heldRoot = root;

    var top = document.createElement("section");
    top.foo = "top of a held leaf";
    window.heldLeaf = top.appendChild(document.createElement("b")).appendChild(document.createElement("u"));

    var gone = document.getElementById("gone");
    gone.foo = "removed";
    gone.appendChild(document.createElement("q")).foo = "kid of removed";
    window.removed = gone.parentNode.removeChild(gone);

    var back = document.createElement("article");
    back.id = "back";
    back.appendChild(document.createTextNode("x")).foo = "text of a returned box";
    document.body.appendChild(back);
    document.body.removeChild(back);
    window.returning = back;
})();
)js";

TEST(AdapterDom, ElementsKeepTheirPropertiesAndIdentityThroughCollections) {
    HostFixture host(kHeldGame);
    host.startGame();
    ASSERT_EQ(host.evalText("document.getElementById('box').foo"), "box");
    collectEverything(host);
    host.evalText("document.body.appendChild(returning); returning = null");
    collectEverything(host);
    struct Case {
        const char* route;
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"by id", "document.getElementById('box').foo", "box"},
        {"by childNodes", "document.getElementById('box').childNodes[0].foo", "para"},
        {"a text node by firstChild", "document.getElementById('para').firstChild.foo", "text"},
        {"by querySelector", "document.querySelector('.mark').foo", "mark"},
        {"by tag", "document.getElementsByTagName('span')[0].foo", "mark"},
        {"by parentNode", "document.querySelector('.mark').parentNode.foo", "box"},
        {"one object by every route",
         "String(document.getElementById('para') === document.querySelector('#box').firstChild &&"
         " document.getElementsByTagName('p')[0] === document.getElementById('box').childNodes[0])",
         "true"},
        {"by event.target",
         "document.getElementById('para').dispatchEvent(new Event('ping', { bubbles: true })); seenTarget",
         "para"},
        {"its listeners", "String(!!heardOnBox)", "true"},
        {"a weak map's key", "marks.get(document.getElementById('para'))", "marked"},
        {"a detached tree held by its root", "heldRoot.firstChild.foo", "kid of a held root"},
        {"a detached tree held by a leaf", "heldLeaf.parentNode.parentNode.foo", "top of a held leaf"},
        {"a removed element", "removed.foo", "removed"},
        {"the child of a removed element", "removed.firstChild.foo", "kid of removed"},
        {"a box held only while out of the page", "document.getElementById('back').firstChild.foo",
         "text of a returned box"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.route);
        EXPECT_EQ(host.evalText(test.script), test.expected);
    }
}

// Trees script made and dropped (alone, with children, after a visit to the page) leave nothing;
// those it holds stay whole.
TEST(AdapterDom, DroppedTreesAreFreedAndHeldOnesStay) {
    HostFixture host(kHeldGame);
    host.startGame();
    collectEverything(host);
    const size_t before = DomNode::liveCount();
    host.evalText(R"js((function () {
        window.kept = [];
        for (var i = 0; i < 100000; ++i) {
            var e = document.createElement("div");
            e.foo = i;
            if (i % 10 === 0) {
                e.appendChild(document.createElement("span")).appendChild(document.createTextNode("t"));
                document.body.appendChild(e);
                document.body.removeChild(e);
            }
            if (i % 1000 === 0) {
                kept.push(e);
            }
        }
    })())js");
    EXPECT_GE(DomNode::liveCount(), before + 110000);
    collectEverything(host);
    // 100 kept, each with two nodes below; the collector may keep a few more it found on the
    // native stack.
    EXPECT_GE(DomNode::liveCount(), before + 300);
    EXPECT_LT(DomNode::liveCount(), before + 300 + 30);
    EXPECT_EQ(host.evalText("kept.every(function (e, n) { return e.foo === n * 1000 &&"
                            " e.firstChild.firstChild.nodeValue === 't'; })"),
              "true");
    host.evalText("kept = null");
    collectEverything(host);
    EXPECT_LT(DomNode::liveCount(), before + 30);
}

}  // namespace
}  // namespace tavix
