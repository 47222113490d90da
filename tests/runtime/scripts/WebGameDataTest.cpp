// The web-game adapter's data and page parts as a browser behaves: TextDecoder's replacement and
// streaming, URL resolution, structuredClone, cookies, matchMedia and the pointer and mouse events
// around a tap.
#include "tests/runtime/scripts/WebGameTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tavix::test {
namespace {

using WebGameData = WebGameTest;

// Each row's expected text is the decoded string's code points in hex, separated by spaces, as
// `units` gives them, so a replacement character appears as "fffd". That makes a wrong count of
// replacements visible where the decoded strings themselves would look alike. `raised` turns a
// thrown error into its name, so constructor and fatal-mode failures compare as plain strings.
TEST_F(WebGameData, TextDecoderReplacesBadBytesAndKeepsSplitCharactersAcrossChunks) {
    // Code points of the text as hex; `bytes` decodes an array with a label and options.
    eval(
        "function units(s) { return Array.from(s).map(function (c) { return c.codePointAt(0).toString(16); })"
        ".join(' '); }"
        "function bytes(list, label, options) { return units(new TextDecoder(label, options)"
        ".decode(new Uint8Array(list))); }"
        "function raised(f) { try { f(); return 'none'; } catch (e) { return e.name; } }");
    // The rows share one script context, so the helpers defined above stay visible. Each streaming
    // row declares its own `d` again, which gives it a fresh decoder with no bytes held from an
    // earlier row. In a streaming row, the concatenated outputs of all the chunk calls are
    // compared as a whole. A call without `stream: true`, or an empty `decode()`, ends the stream.
    // For example, in the Shift_JIS row the first held lead byte completes with the next chunk's
    // first byte, while the lead byte left at the end becomes the single "fffd" on the flushing
    // call.
    const Row rows[] = {
        {"bytes([0x61, 0x80, 0x62])", "61 fffd 62"},
        {"bytes([0xc0, 0x80])", "fffd fffd"},                      // overlong lead: each byte alone
        {"bytes([0xe2, 0x82])", "fffd"},                           // a cut-off sequence is one
        {"bytes([0xe2, 0x82, 0x41])", "fffd 41"},
        {"bytes([0xed, 0xa0, 0x80])", "fffd fffd fffd"},           // a surrogate's bytes
        {"bytes([0xf4, 0x90, 0x80, 0x80])", "fffd fffd fffd fffd"},  // past U+10FFFF
        {"bytes([0xf0, 0x9f, 0x98, 0x80])", "1f600"},
        {"bytes([0xef, 0xbb, 0xbf, 0x41])", "41"},
        {"bytes([0xef, 0xbb, 0xbf, 0x41], 'utf-8', { ignoreBOM: true })", "feff 41"},
        {"bytes([0x41, 0x00, 0x3d, 0xd8, 0x00, 0xde], 'utf-16le')", "41 1f600"},
        {"bytes([0x41, 0x00, 0x3d, 0xd8], 'utf-16le')", "41 fffd"},
        {"bytes([0x41, 0x00, 0x42], 'utf-16le')", "41 fffd"},
        {"bytes([0x00, 0xdc, 0x41, 0x00], 'utf-16le')", "fffd 41"},
        {"var d = new TextDecoder('utf-16le'); units(d.decode(new Uint8Array([0x3d, 0xd8, 0x00]), { stream: true }) + "
         "d.decode(new Uint8Array([0xde])))",
         "1f600"},
        {"bytes([0x80, 0xe9], 'latin1')", "20ac e9"},  // latin1 means windows-1252
        {"new TextDecoder(' UTF8 ').encoding", "utf-8"},
        {"raised(function () { new TextDecoder('klingon'); })", "RangeError"},
        {"raised(function () { new TextDecoder('utf-8', { fatal: true }).decode(new Uint8Array([0xff])); })",
         "TypeError"},
        // Streaming: a character split over chunks comes whole; the end flushes a cut-off one.
        {"var d = new TextDecoder(); units(d.decode(new Uint8Array([0x41, 0xf0, 0x9f]), { stream: true }) + "
         "d.decode(new Uint8Array([0x98, 0x80])))",
         "41 1f600"},
        {"var d = new TextDecoder(); units(d.decode(new Uint8Array([0xe2]), { stream: true }) + d.decode())",
         "fffd"},
        // The East Asian encodings carry a cut character over too: a four-byte GB18030 sequence cut
        // after each byte, a Shift_JIS lead byte, and an ISO-2022-JP mode set in an earlier chunk.
        {"var d = new TextDecoder('gb18030'); units(d.decode(new Uint8Array([0x41, 0x94]), { stream: true }) + "
         "d.decode(new Uint8Array([0x39]), { stream: true }) + d.decode(new Uint8Array([0xfc]), { stream: true }) + "
         "d.decode(new Uint8Array([0x36])))",
         "41 1f600"},
        {"var d = new TextDecoder('shift_jis'); units(d.decode(new Uint8Array([0x82]), { stream: true }) + "
         "d.decode(new Uint8Array([0xa0, 0x82]), { stream: true }) + d.decode())",
         "3042 fffd"},
        {"var d = new TextDecoder('iso-2022-jp'); units(d.decode(new Uint8Array([0x1b, 0x24]), { stream: true }) + "
         "d.decode(new Uint8Array([0x42, 0x46]), { stream: true }) + d.decode(new Uint8Array([0x7c, 0x1b, 0x28, 0x49])"
         ", { stream: true }) + d.decode(new Uint8Array([0x31])))",
         "65e5 ff71"},
        {"raised(function () { var d = new TextDecoder('euc-kr', { fatal: true }); "
         "d.decode(new Uint8Array([0xb0]), { stream: true }); d.decode(); })",
         "TypeError"},
        // Only the Unicode encodings drop a byte order mark.
        {"bytes([0x84, 0x31, 0x95, 0x33, 0x41], 'gb18030')", "feff 41"},
        {"Array.from(new TextEncoder().encode('a\\ud800b')).join()", "97,239,191,189,98"},
        {"var r = new TextEncoder().encodeInto('\\u20acx', new Uint8Array(3)); r.read + ',' + r.written", "1,3"},
        {"var r = new TextEncoder().encodeInto('x\\u20ac', new Uint8Array(3)); r.read + ',' + r.written", "1,1"},
    };
    // `std::size` counts the array's rows, so a new row needs no other edit here.
    expectRows(rows, std::size(rows));
}

// The base carries a path, a query and a fragment, so each relative form shows which of them it
// keeps. A bare fragment keeps the query, a bare query replaces the query and drops the fragment,
// and an empty input drops only the fragment. `resolve` returns the exception's name instead of
// throwing, so parse failures compare as "TypeError".
TEST_F(WebGameData, UrlsResolveAgainstABaseAsABrowserDoes) {
    eval(
        "function resolve(input, base) { try { return new URL(input, base).href; } catch (e) { return e.name; } }"
        "var base = 'http://example.com/a/b/c?q=1#f';");
    // Worked case: '../../../x' against the path /a/b/c climbs three levels but stops at the root,
    // giving /x. Default ports such as 80 for http and 443 for https vanish from href, while 8080
    // stays. The `u` rows each redeclare the variable, and the setter row starts from `base`
    // again, so earlier rows do not change it.
    const Row rows[] = {
        {"resolve('d', base)", "http://example.com/a/b/d"},
        {"resolve('./d/../e', base)", "http://example.com/a/b/e"},
        {"resolve('../../../x', base)", "http://example.com/x"},
        {"resolve('/x?y#z', base)", "http://example.com/x?y#z"},
        {"resolve('?y', base)", "http://example.com/a/b/c?y"},
        {"resolve('#g', base)", "http://example.com/a/b/c?q=1#g"},
        {"resolve('', base)", "http://example.com/a/b/c?q=1"},
        {"resolve('//other.org:8080/p', base)", "http://other.org:8080/p"},
        {"resolve('HTTP://EXAMPLE.com:80/%7e a/./b/..', base)", "http://example.com/%7e%20a/"},
        {"resolve('https://example.com:443', base)", "https://example.com/"},
        {"resolve('http:x', base)", "http://example.com/a/b/x"},  // a special scheme like the base's
        {"resolve('ws://h:81/p?q', base)", "ws://h:81/p?q"},
        {"resolve('mailto:a@b', base)", "mailto:a@b"},
        {"resolve('http://ex ample.com/')", "TypeError"},
        {"resolve('x')", "TypeError"},  // relative without a base
        {"resolve('http://h:99999/')", "TypeError"},
        {"new URL('blob:http://example.com:8080/uuid').origin", "http://example.com:8080"},
        {"new URL('data:text/plain,hi').origin + ' ' + new URL('data:text/plain,hi').pathname", "null text/plain,hi"},
        {"var u = new URL('http://u:p@h.org:8080/p?a=1#x'); [u.username, u.password, u.host, u.hostname, u.port, "
         "u.pathname, u.search, u.hash].join('|')",
         "u|p|h.org:8080|h.org|8080|/p|?a=1|#x"},
        {"var u = new URL(base); u.pathname = '/n m'; u.search = 'k=v'; u.hash = ''; u.port = '80'; u.href",
         "http://example.com/n%20m?k=v"},
        {"var p = new URLSearchParams('a=1&b=%20x+y&a=2'); p.getAll('a') + '|' + p.get('b') + '|' + p.has('c')",
         "1,2| x y|false"},
        {"var p = new URLSearchParams({ c: '&=', d: '\\u00e9 ' }); p.append('c', 'z'); p.sort(); p.toString()",
         "c=%26%3D&c=z&d=%C3%A9+"},
        {"var u = new URL('http://h/?x=1'); u.searchParams.set('y', 'a b'); u.href", "http://h/?x=1&y=a+b"},
    };
    expectRows(rows, std::size(rows));
}

// One graph is cloned once, and every row inspects that single `copy`. `shared` is reachable from
// the map key, the set and both list slots, so the clone must turn it into one new object used in
// all four places. `a` and `b` view bytes 0 to 3 and 4 to 7 of the same buffer, so the copies must
// share one new buffer and keep offset 4. `original.self` closes a cycle that the clone must
// reproduce on `copy`.
TEST_F(WebGameData, StructuredCloneKeepsSharedAndCyclicReferencesAndRefusesWhatItCannotClone) {
    // `raised` appends whether the error is a DOMException, so "DataCloneErrortrue" checks both
    // the name and the type.
    eval(
        "var buffer = new ArrayBuffer(8);"
        "var shared = { n: 1 };"
        "var original = { map: new Map([[shared, 'v']]), set: new Set([shared]), date: new Date(5), re: /a+/gi,"
        "  a: new Uint8Array(buffer, 0, 4), b: new Uint16Array(buffer, 4, 2), list: [shared, shared],"
        "  error: new RangeError('far'), blob: new Blob(['xy'], { type: 'text/plain' }) };"
        "original.self = original;"
        "var copy = structuredClone(original);"
        "function raised(value) { try { structuredClone(value); return 'none'; } catch (e) {"
        "  return e.name + (e instanceof DOMException); } }");
    // The `&&` rows yield their last operand only when every earlier check passed. The buffer row
    // therefore expects "4", the copy's byteOffset, and a failed identity check would print
    // "false" instead. The 100000-deep nested array must also end in DataCloneError rather than
    // produce a copy.
    const Row rows[] = {
        {"copy !== original && copy.self === copy", "true"},
        {"copy.list[0] === copy.list[1] && copy.list[0] !== shared", "true"},
        {"copy.map.keys().next().value === copy.list[0] && copy.set.has(copy.list[0])", "true"},
        {"copy.a.buffer === copy.b.buffer && copy.a.buffer !== buffer && copy.b.byteOffset", "4"},
        {"copy.date instanceof Date && copy.date.getTime()", "5"},
        {"copy.re.source + copy.re.flags + (copy.re !== original.re)", "a+gitrue"},
        {"copy.error instanceof RangeError && copy.error.message", "far"},
        {"copy.blob instanceof Blob && copy.blob.size + copy.blob.type", "2text/plain"},
        {"raised(function () {})", "DataCloneErrortrue"},
        {"raised({ f: Symbol('s') })", "DataCloneErrortrue"},
        {"var deep = []; for (var i = 0; i < 100000; ++i) { deep = [deep]; } raised(deep)", "DataCloneErrortrue"},
    };
    expectRows(rows, std::size(rows));
}

// The rows run in order against one cookie store, so each expected string depends on all the rows
// before it. Setting 'a=3' replaces a=1 and keeps its place ahead of b. `max-age=0` removes b, and
// an expiry in the past stores nothing. A future expiry with `secure` is kept, and a pair without
// '=' reads back as its bare name.
TEST_F(WebGameData, CookiesAreSetReplacedAndRemovedByTheirAttributes) {
    const Row rows[] = {
        {"document.cookie", ""},
        {"document.cookie = 'a=1'; document.cookie = 'b=2; path=/'; document.cookie", "a=1; b=2"},
        {"document.cookie = 'a=3'; document.cookie", "a=3; b=2"},
        {"document.cookie = 'b=; max-age=0'; document.cookie", "a=3"},
        {"document.cookie = 'c=4; expires=Thu, 01 Jan 1970 00:00:00 GMT'; document.cookie", "a=3"},
        {"document.cookie = 'd=5; expires=Fri, 01 Jan 2100 00:00:00 GMT; secure'; document.cookie", "a=3; d=5"},
        {"document.cookie = 'novalue'; document.cookie", "a=3; d=5; novalue"},
    };
    // The expression is streamed as the failure message, so a failing row names its own script.
    for (const Row& row : rows) {
        EXPECT_EQ(evalText(row.expression), row.expected) << row.expression;
    }
}

// The queries are built from the window's own width, height and pixel ratio, so the rows hold at
// any window size. Each range row tests the boundary: a min-width equal to innerWidth matches, and
// one pixel more does not. The remaining rows expect a touch screen: coarse pointer, no hover, not
// print, and no dark scheme.
TEST_F(WebGameData, MediaQueriesAnswerForTheWindowAndTellOfChanges) {
    // `q` keeps only the boolean `matches`, so rows compare "true" or "false".
    eval(
        "function q(text) { return matchMedia(text).matches; }"
        "var w = innerWidth, h = innerHeight;");
    // Prefixing 'not all and' to the orientation that matches must flip it to false. The `media`
    // row expects the query text back exactly as it was given.
    const Row rows[] = {
        {"q('(min-width: ' + w + 'px)') && !q('(min-width: ' + (w + 1) + 'px)')", "true"},
        {"q('(max-height: ' + h + 'px)') && !q('(max-height: ' + (h - 1) + 'px)')", "true"},
        {"q('(orientation: ' + (w > h ? 'landscape' : 'portrait') + ')')", "true"},
        {"q('not all and (orientation: ' + (w > h ? 'landscape' : 'portrait') + ')')", "false"},
        {"q('screen and (pointer: coarse) and (hover: none)')", "true"},
        {"q('(pointer: fine)') || q('print')", "false"},
        {"q('(min-resolution: ' + devicePixelRatio + 'dppx)') && !q('(min-resolution: ' + (devicePixelRatio + 1) + "
         "'dppx)')",
         "true"},
        {"q('(-webkit-min-device-pixel-ratio: ' + devicePixelRatio + ')')", "true"},
        {"q('(prefers-reduced-motion: no-preference)') && !q('(prefers-color-scheme: dark)')", "true"},
        {"q('(max-width: 100px), (min-width: 1px)')", "true"},  // a list matches when one query does
        {"matchMedia('(min-width: 1px)').media", "(min-width: 1px)"},
    };
    expectRows(rows, std::size(rows));
}

// The canvas listens to every pointer, touch and mouse type. Each entry records the type, then the
// pointerType with '*' when the pointer is primary, then the position. Touch events take that
// position from changedTouches[0] and the rest use clientX and clientY. Setting `window.prevent`
// to a type makes that type's listener call preventDefault. `tap` sends three onTouch calls for
// touch id 1 at one point, then returns the joined log and empties it, so each expectation sees
// only its own tap.
TEST_F(WebGameData, TapGivesPointerEventsAroundTouchesThenCompatibilityMouseEventsAndClick) {
    eval(
        "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
        "['pointerover', 'pointerenter', 'pointerdown', 'pointermove', 'pointerup', 'pointerout', 'pointerleave',"
        " 'pointercancel', 'touchstart', 'touchmove', 'touchend', 'touchcancel', 'mouseover', 'mousemove', "
        " 'mousedown', 'mouseup', 'click'].forEach(function (type) {"
        "  canvas.addEventListener(type, function (e) {"
        "    var where = e.touches ? e.changedTouches[0].clientX + ',' + e.changedTouches[0].clientY"
        "                          : e.clientX + ',' + e.clientY;"
        "    log.push(type + (e.pointerType ? ':' + e.pointerType + (e.isPrimary ? '*' : '') : '') + '@' + where);"
        "    if (window.prevent === type) { e.preventDefault(); }"
        "  });"
        "});"
        "function tap(x, y) { tavix_native.onTouch(0, [1], [x], [y]); tavix_native.onTouch(1, [1], [x], [y]);"
        "  tavix_native.onTouch(4, [1], [x], [y]); var text = log.join(' '); log = []; return text; }");
    // In a plain tap, each pointer event comes before the touch event it belongs to, and the
    // pointer leaves before touchend. The compatibility mouse events follow only after the touch
    // has ended. The final click still reports pointerType touch and primary.
    EXPECT_EQ(evalText("tap(5, 6)"),
              "pointerover:touch*@5,6 pointerenter:touch*@5,6 pointerdown:touch*@5,6 touchstart@5,6 "
              "pointerup:touch*@5,6 pointerout:touch*@5,6 pointerleave:touch*@5,6 touchend@5,6 "
              "mouseover@5,6 mousemove@5,6 mousedown@5,6 mouseup@5,6 click:touch*@5,6");
    // A prevented touchend keeps the mouse events and the click away, as in a browser.
    EXPECT_EQ(evalText("window.prevent = 'touchend'; tap(7, 8)"),
              "pointerover:touch*@7,8 pointerenter:touch*@7,8 pointerdown:touch*@7,8 touchstart@7,8 "
              "pointerup:touch*@7,8 pointerout:touch*@7,8 pointerleave:touch*@7,8 touchend@7,8");
    // A cancelled touch gives pointercancel, and nothing of a tap.
    EXPECT_EQ(evalText("window.prevent = null; tavix_native.onTouch(0, [2], [1], [1]);"
                       "tavix_native.onTouch(3, [2], [1], [1]); var text = log.join(' '); log = []; text"),
              "pointerover:touch*@1,1 pointerenter:touch*@1,1 pointerdown:touch*@1,1 touchstart@1,1 "
              "pointercancel:touch*@1,1 pointerout:touch*@1,1 pointerleave:touch*@1,1 touchcancel@1,1");
}

}  // namespace
}  // namespace tavix::test
