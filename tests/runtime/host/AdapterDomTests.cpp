// The web-game adapter's DOM against the runtime's document: after every insert, remove and refused
// insert, what script sees of the tree is what the runtime's tree holds.
#include <gtest/gtest.h>

#include <string>

#include "tests/runtime/host/HostTestSupport.h"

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

}  // namespace
}  // namespace tavix
