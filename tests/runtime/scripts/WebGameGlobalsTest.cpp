// The web-game adapter's last globals as a browser behaves: crypto over the system's random
// source, geometry, performance marks, CSS.escape, element insertion and markup, event paths,
// message channels and observers on the page's frames and timers.
#include "tests/runtime/scripts/WebGameTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tavix::test {
namespace {

using WebGameGlobals = WebGameTest;

// Some rows rely on randomness: a 32-byte draw being all zero, or two 8-word draws matching, is
// taken as impossible. 65537 bytes is one more than the 65536-byte limit Web Crypto allows per
// call. Float arrays fail with TypeMismatchError, and a plain array fails with TypeError.
TEST_F(WebGameGlobals, CryptoGeometryMarksAndEscapesAnswerAsInABrowser) {
    // The `uuid` pattern requires the version digit 4 and a variant digit from 8 to b.
    eval(
        "function raised(f) { try { f(); return 'none'; } catch (e) { return e.name; } }"
        "var uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;");
    // Worked rectangle: DOMRect(1, 2, -3, 4) has left = min(1, 1-3) = -2, right = 1, top = 2 and
    // bottom = 2+4 = 6. The mark rows run in order. The measure from 'a' at 10 to 'b' at 25 has
    // duration 15. `getEntriesByType('mark')` counts 2, since measures are not marks, and clearing
    // 'a' leaves only 'b'. CSS.escape writes a leading digit as its hex code point followed by a
    // space.
    const Row rows[] = {
        // 32 random bytes are never all zero, two draws never equal, the array itself comes back.
        {"var a = new Uint8Array(32); crypto.getRandomValues(a) === a && a.some(function (b) { return b; })",
         "true"},
        {"crypto.getRandomValues(new Uint32Array(8)).join() !== crypto.getRandomValues(new "
         "Uint32Array(8)).join()",
         "true"},
        {"var v = new Uint16Array(new ArrayBuffer(16), 4, 2); crypto.getRandomValues(v).length", "2"},
        {"crypto.getRandomValues(new Uint8Array(0)).length", "0"},
        {"raised(function () { crypto.getRandomValues(new Uint8Array(65537)); })", "QuotaExceededError"},
        {"raised(function () { crypto.getRandomValues(new Float32Array(4)); })", "TypeMismatchError"},
        {"raised(function () { crypto.getRandomValues([1, 2]); })", "TypeError"},
        {"uuid.test(crypto.randomUUID()) && crypto.randomUUID() !== crypto.randomUUID()", "true"},
        {"crypto instanceof Crypto", "true"},
        // Rectangles of negative size keep their edges ordered.
        {"var r = new DOMRect(1, 2, -3, 4); [r.left, r.right, r.top, r.bottom].join()", "-2,1,2,6"},
        {"JSON.stringify(new DOMRectReadOnly(1, 2, 3, 4))",
         "{\"x\":1,\"y\":2,\"width\":3,\"height\":4,\"top\":2,\"right\":4,\"bottom\":6,\"left\":1}"},
        {"var r = DOMRect.fromRect({ width: 5 }); r.x = 2; [r.right, r instanceof DOMRectReadOnly].join()",
         "7,true"},
        {"var r = new DOMRectReadOnly(1, 1, 1, 1); r.x = 9; r.x", "1"},
        {"var p = new DOMPoint(1, 2); [p.x, p.y, p.z, p.w].join()", "1,2,0,1"},
        // Marks by name or time; a measure between two marks; unknown marks refused.
        {"performance.mark('a', { startTime: 10 }); performance.mark('b', { startTime: 25 });"
         "var m = performance.measure('ab', 'a', 'b'); [m.entryType, m.startTime, m.duration].join()",
         "measure,10,15"},
        {"performance.measure('d', { start: 'a', duration: 5 }).duration", "5"},
        {"performance.getEntriesByName('ab', 'measure').length + ',' + "
         "performance.getEntriesByType('mark').length",
         "1,2"},
        {"raised(function () { performance.measure('x', 'nowhere'); })", "SyntaxError"},
        {"raised(function () { performance.mark('neg', { startTime: -1 }); })", "TypeError"},
        {"performance.clearMarks('a'); performance.getEntriesByType('mark').map(function (e) { return "
         "e.name; }).join()",
         "b"},
        {"typeof performance.timeOrigin === 'number' && performance.timeOrigin <= Date.now()", "true"},
        // CSS.escape's table: leading digits, a lone hyphen, controls, NUL, punctuation, non-ASCII.
        {"CSS.escape('1a')", "\\31 a"},
        {"CSS.escape('-1a')", "-\\31 a"},
        {"CSS.escape('-')", "\\-"},
        {"CSS.escape('--a')", "--a"},
        {"CSS.escape('a b.c#d')", "a\\ b\\.c\\#d"},
        {"CSS.escape('\\x01\\x7f')", "\\1 \\7f "},
        {"CSS.escape('\\0') === '\\ufffd'", "true"},
        {"CSS.escape('caf\\u00e9_-9') === 'caf\\u00e9_-9'", "true"},
        {"CSS.supports('display', 'grid')", "false"},
        // Neutral answers where nothing stands behind the API.
        {"Notification.permission", "denied"},
        {"customElements.define('x-a', function () {});"
         "raised(function () { customElements.define('x-a', function () {}); })",
         "NotSupportedError"},
        {"new XMLHttpRequest() instanceof XMLHttpRequestEventTarget", "true"},
        {"[navigator instanceof Navigator, screen instanceof Screen, location instanceof Location,"
         " performance instanceof Performance, {} instanceof Navigator].join()",
         "true,true,true,true,false"},
        {"new PopStateEvent('popstate', { state: 3 }).state + ',' + new CompositionEvent('x', { data: 'd' "
         "}).data",
         "3,d"},
    };
    expectRows(rows, std::size(rows));
}

// `box` starts with the one child `mid`, and the rows change that same box in order. `tags` prints
// element children by local name and text children in quotes.
TEST_F(WebGameGlobals, ElementsTakeNodesWhereTheyAreAskedAndGiveTheirMarkup) {
    eval(
        "var box = document.createElement('div'); document.body.appendChild(box);"
        "function tags(node) { return Array.prototype.map.call(node.childNodes, function (c) {"
        "  return c.nodeType === 1 ? c.localName : '\"' + c.textContent + '\"'; }).join(' '); }"
        "var mid = document.createElement('b'); box.appendChild(mid);");
    // The insertAdjacentElement positions place children relative to `box` itself or to `mid`.
    // Strings passed to replaceChildren, prepend, before and the like become text nodes.
    // Serializing escapes a '<' in text as &lt;. Assigned markup comes back as text only:
    // '<b>Score</b> &amp; more' yields one text child with the entity decoded, and outerHTML shows
    // no <p>. A detached subtree's root node is its top element, not the document.
    const Row rows[] = {
        {"box.insertAdjacentElement('afterbegin', document.createElement('i'));"
         "box.insertAdjacentElement('beforeend', document.createElement('u'));"
         "mid.insertAdjacentElement('beforebegin', document.createElement('s'));"
         "mid.insertAdjacentElement('afterend', document.createElement('em')); tags(box)",
         "i s b em u"},
        {"box.replaceChildren('x', document.createElement('p')); box.prepend('a'); box.append('z'); "
         "tags(box)",
         "\"a\" \"x\" p \"z\""},
        {"var p = box.querySelector('p'); p.before('<'); p.after(document.createElement('q')); tags(box)",
         "\"a\" \"x\" \"<\" p q \"z\""},
        {"box.innerHTML", "ax&lt;<p></p><q></q>z"},
        {"box.innerHTML = '<b>Score</b> &amp; more'; tags(box)", "\"Score & more\""},
        {"box.innerHTML = ''; box.childNodes.length", "0"},
        {"box.innerHTML = '<p>1 &lt; 2</p>'; box.outerHTML", "<div>1 &lt; 2</div>"},
        {"var c = document.createElement('span'); c.setAttribute('data-k', 'v'); "
         "c.appendChild(document.createElement('i'));"
         "var d = c.cloneNode(true); [d.localName, d.getAttribute('data-k'), d.childNodes.length,"
         " c.cloneNode().childNodes.length, d !== c].join()",
         "span,v,1,0,true"},
        {"box.appendChild(c); box.querySelector('i') === c.firstChild && box.querySelector('nothing') === "
         "null",
         "true"},
        {"c.firstChild.getRootNode() === document", "true"},
        {"var s = document.createElement('div'); s.appendChild(document.createElement('a'));"
         "s.firstChild.getRootNode() === s",
         "true"},
        {"var raised = 'none'; try { box.insertAdjacentElement('nowhere', c); } catch (e) { raised = e.name; "
         "} raised",
         "SyntaxError"},
    };
    expectRows(rows, std::size(rows));
}

// The listener on `box` uses only the legacy flags. Setting cancelBubble stops the event before
// the document listener, so the log holds just the path. Setting returnValue to false counts as
// preventDefault on this cancelable event. The path runs from the span through html and document
// up to window.
TEST_F(WebGameGlobals, EventsTellTheirPathAndTheOldFlags) {
    eval(
        "var box = document.createElement('div'); document.body.appendChild(box);"
        "var leaf = document.createElement('span'); box.appendChild(leaf);"
        "function name(n) { return n === window ? 'window' : n === document ? 'document' : n.localName; }"
        "leaf.addEventListener('x', function (e) { log.push(e.composedPath().map(name).join('>')); });"
        "box.addEventListener('x', function (e) { e.cancelBubble = true; e.returnValue = false; });"
        "document.addEventListener('x', function () { log.push('document'); });");
    EXPECT_EQ(evalText("var e = new Event('x', { bubbles: true, cancelable: true }); leaf.dispatchEvent(e);"
                       "log.join() + '|' + e.defaultPrevented + ',' + e.returnValue + ',' + e.cancelBubble"),
              "span>div>body>html>document>window|true,false,true");
    // An event that was never dispatched has an empty composed path.
    EXPECT_EQ(evalText("new Event('y').composedPath().length"), "0");
}

// `sent.n` is changed after posting, yet port2 logs 1, because the message was cloned when posted.
// port1 listens only through addEventListener, so it must be started by hand before any messages
// arrive.
TEST_F(WebGameGlobals, PortsAndObserversReportOnLaterTasksAndFrames) {
    eval(
        "var channel = new MessageChannel();"
        "channel.port2.onmessage = function (e) { log.push('2:' + e.data.n); };"
        // A port heard through addEventListener only is started by hand; onmessage starts its own.
        "channel.port1.addEventListener('message', function (e) { log.push('1:' + e.data); }); channel.port1.start();"
        "var sent = { n: 1 }; channel.port1.postMessage(sent); sent.n = 9; channel.port2.postMessage('b');"
        "log.push('sync');");
    // Nothing is delivered while the posting script runs, so only 'sync' is logged.
    EXPECT_EQ(logText(), "sync");
    frame(16);
    // Cloned when posted, in order, each on a task of its own.
    EXPECT_EQ(logText(), "sync,2:1,1:b");
    // Closing port2 stops delivery both ways: nothing reaches port2, and nothing sent from it
    // reaches port1.
    eval("log = []; channel.port2.close(); channel.port1.postMessage(2); channel.port2.postMessage(3);");
    frame(16);
    EXPECT_EQ(logText(), "");

    // `canvas` is observed twice by the same ResizeObserver, yet the callback must get one entry.
    // The IntersectionObserver is expected to see the canvas fully in view, with a ratio of 1.
    eval(
        "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
        "var resize = new ResizeObserver(function (entries, observer) {"
        "  log.push('resize:' + entries.length + ':' + (entries[0].target === canvas) + ':' +"
        "    (typeof entries[0].contentRect.width) + ':' + (observer === resize)); });"
        "var seen = new IntersectionObserver(function (entries) {"
        "  log.push('seen:' + entries[0].isIntersecting + ':' + entries[0].intersectionRatio); });"
        "resize.observe(canvas); resize.observe(canvas); seen.observe(canvas);");
    // Observers report only on a later frame, never while `observe` runs.
    EXPECT_EQ(logText(), "");
    frame(16);
    // Both observers fire on the first frame after observing starts.
    EXPECT_EQ(logText(), "resize:1:true:number:true,seen:true:1");
    eval("log = []; tavix_native.onResize();");
    frame(16);
    // After `onResize`, only the resize observer fires again, and the intersection observer stays
    // quiet.
    EXPECT_EQ(logText(), "resize:1:true:number:true");
    eval("log = []; resize.disconnect(); tavix_native.onResize();");
    frame(16);
    // After `disconnect`, a resize brings no callback.
    EXPECT_EQ(logText(), "");
    // Observing a plain object that is not an element must throw TypeError.
    EXPECT_EQ(
        evalText("var raised = 'none'; try { resize.observe({}); } catch (e) { raised = e.name; } raised"),
        "TypeError");
}

}  // namespace
}  // namespace tavix::test
