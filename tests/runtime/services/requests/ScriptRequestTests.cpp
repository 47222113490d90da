/*
 * Tests the script-facing request functions on the shared fixture: httpRequest, loadResource,
 * loadResourceSync, readResource and abortNetworkTask. Each is driven from script text and checked
 * through the recorder's log. The asynchronous calls return a number, non-negative when a request
 * starts and -1 when nothing starts, and they log nothing until runUntilLogged delivers the frame
 * step's callbacks. loadResourceSync calls back before it returns, and so does readResource in its
 * first form. The routes (bytes, echo, status, silent, nul-text, local) come from the shared test
 * routes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/runtime/services/requests/ScriptRequestFixture.h"

namespace tavix::test {
namespace {

TEST_F(ScriptRequestTest, HttpRequestDeliversTextOrBinaryInAFrameStepAfterItsHeader) {
    struct Case {
        const char* name;
        const char* call;
        const char* expected;
    };
    // The arguments are url, method, headers as JSON text, body, a binary flag, callbacks and a
    // time-out. With the flag true the data arrives as an ArrayBuffer, otherwise as text. A
    // lower-case method is accepted.
    const Case cases[] = {
        {"text", "tavix_native.httpRequest(base + 'bytes?size=5', 'GET', '', null, false, recorder('t'), 0)",
         "t:header:200:object | t:success:text[ahovc]"},
        {"binary",
         "tavix_native.httpRequest(base + 'bytes?size=3', 'get', '{}', null, true, recorder('b'), 0)",
         "b:header:200:object | b:success:buffer3[97,104,111]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eval("log = [];");
        // The returned id is parsed as a number; zero or more means the request started.
        EXPECT_GE(std::stod(eval(c.call)), 0);
        EXPECT_EQ(log(), "") << "events wait for the frame step";
        // Two entries are expected: the header, then the success.
        ASSERT_TRUE(runUntilLogged(2));
        EXPECT_EQ(log(), c.expected);
    }
}

TEST_F(ScriptRequestTest, TextHoldingANulArrivesWhole) {
    eval(
        "var text = null;"
        "tavix_native.httpRequest(base + 'nul-text', 'GET', '', null, false,"
        "  { onSuccess: function(url, body) { text = body; log.push('done'); } }, 0);");
    ASSERT_TRUE(runUntilLogged(1));
    // "7 0 def" shows a length of 7 with code 0 at index 3, so the text runs past the NUL instead
    // of ending there.
    EXPECT_EQ(eval("text.length + ' ' + text.charCodeAt(3) + ' ' + text.substring(4)"), "7 0 def");
}

TEST_F(ScriptRequestTest, BinaryResultStaysValidAfterTheCallback) {
    eval(
        "var kept = null;"
        "tavix_native.httpRequest(base + 'bytes?size=4', 'GET', '', null, true,"
        "  { onSuccess: function(url, data) { kept = data; log.push('done'); } }, 0);");
    ASSERT_TRUE(runUntilLogged(1));
    // One more frame step and a forced collection after the callback: the buffer kept by script
    // must still hold its 4 bytes.
    tasks.runMainCallbacks();
    context.scriptEngine()->collectGarbage();
    EXPECT_EQ(eval("describe(kept)"), "buffer4[97,104,111,118]");
}

TEST_F(ScriptRequestTest, LoadResourceGivesTheDownloadedFilePath) {
    eval(
        "var paths = [];"
        "var files = { onSuccess: function(url, path) { paths.push(path); log.push('ok'); } };"
        "var twoArgs = tavix_native.loadResource(base + 'bytes?size=6', files);"
        "var sevenArgs = tavix_native.loadResource(base + 'bytes?size=7', 'GET', '', null, false, files, "
        "0);");
    // The two-argument form returns undefined yet still starts a download, since two successes are
    // awaited; the seven-argument form returns an id.
    EXPECT_EQ(eval("String(twoArgs)"), "undefined");
    EXPECT_GE(std::stod(eval("sevenArgs")), 0);
    ASSERT_TRUE(runUntilLogged(2));
    for (int i = 0; i < 2; ++i) {
        // The two downloads may finish in either order, so each file is matched against both
        // payloads.
        std::ifstream in(eval(("paths[" + std::to_string(i) + "]").c_str()), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), {});
        EXPECT_TRUE(content == testPayload(6) || content == testPayload(7)) << content;
    }
}

TEST_F(ScriptRequestTest, ErrorStatusComesAsHeaderAndFailureAsOnError) {
    eval("tavix_native.httpRequest(base + 'status/404', 'GET', '', null, false, recorder('missing'), 0);");
    ASSERT_TRUE(runUntilLogged(2));
    // An error status is not a failure: the header carries 404 and the body arrives through
    // onSuccess.
    EXPECT_EQ(log(), "missing:header:404:object | missing:success:text[not found body]");

    // Nothing listens on port 1: the transfer itself fails.
    eval(
        "log = [];"
        "tavix_native.httpRequest('http://127.0.0.1:1/x', 'GET', '', null, false, recorder('down'), 0);");
    ASSERT_TRUE(runUntilLogged(1));
    // substring(11) drops the 11 characters of "down:error:" and leaves the JSON, whose url is the
    // one requested.
    EXPECT_EQ(eval("log[0].indexOf('down:error:{')"), "0") << log();
    EXPECT_EQ(eval("JSON.parse(log[0].substring(11)).url"), "http://127.0.0.1:1/x");
}

TEST_F(ScriptRequestTest, BodiesAndMethodsReachTheServerWhole) {
    struct Case {
        const char* name;
        const char* method;
        const char* body;
        const char* expected;
    };
    // Each body is sent as its raw bytes: the string's 3 code units including the NUL, the
    // Int32Array's 16 bytes as stored in memory, the ArrayBuffer's 3 bytes. The method is sent
    // upper-case, and an undefined body sends 0 bytes.
    const Case cases[] = {
        {"string holding a NUL", "POST", "'a\\u0000b'", "POST 3 97,0,98"},
        {"Int32Array of 4", "post", "new Int32Array([1, 2, 3, 4])",
         "POST 16 1,0,0,0,2,0,0,0,3,0,0,0,4,0,0,0"},
        {"ArrayBuffer", "PUT", "new Uint8Array([7, 0, 9]).buffer", "PUT 3 7,0,9"},
        {"unknown method", "delete", "undefined", "DELETE 0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eval("log = []; var echoed = null;");
        // The headers JSON must reach the server as a real X-Probe header, which the echo returns.
        std::string call = std::string("tavix_native.httpRequest(base + 'echo', '") + c.method +
                           "', '{\"X-Probe\":\"yes\"}', " + c.body +
                           ", false, { onSuccess: function(url, text) { echoed = JSON.parse(text); "
                           "log.push('ok'); } }, 0);";
        eval(call.c_str());
        ASSERT_TRUE(runUntilLogged(1));
        EXPECT_EQ(eval("echoed.method + ' ' + echoed.body.length + ' ' + "
                       "Array.from(echoed.body).map(function(c) { return c.charCodeAt(0); }).join(',')"),
                  c.expected);
        EXPECT_EQ(eval("echoed.headers['X-Probe']"), "yes");
    }
    // Converting the time-out runs script that shrinks the body's buffer: the request sends what
    // the buffer holds once every argument is converted.
    eval("log = []; var echoed = null; var grown = new ArrayBuffer(4096, {maxByteLength: 8192});"
         "new Uint8Array(grown).fill(65);"
         "tavix_native.httpRequest(base + 'echo', 'POST', '{}', new Uint8Array(grown), false,"
         " { onSuccess: function(url, text) { echoed = JSON.parse(text); log.push('ok'); } },"
         " {valueOf() { grown.resize(2); return 0; }});");
    ASSERT_TRUE(runUntilLogged(1));
    // Only 2 bytes of 'A' (the fill of 65) are sent, because the resize ran while the time-out was
    // being converted.
    EXPECT_EQ(eval("echoed.body"), "AA");
}

// The server never answers: the abort is all the request can end with (a server that answers its
// head at once may have it delivered before the abort reaches the transfer, as a busy machine did).
TEST_F(ScriptRequestTest, AbortEndsTheRequestWithOnAbort) {
    // An unknown id (-1) is ignored without throwing, so the script goes on to start and then
    // abort the real request.
    eval(
        "tavix_native.abortNetworkTask(-1);"
        "var id = tavix_native.httpRequest(base + 'silent', 'GET', '', null, false, recorder('s'), 0);"
        "tavix_native.abortNetworkTask(id);");
    ASSERT_TRUE(runUntilLogged(1));
    // onAbort is called with no arguments.
    EXPECT_EQ(log(), "s:abort:0");
}

TEST_F(ScriptRequestTest, LoadResourceSyncCallsBackBeforeItReturns) {
    eval(
        "var returned = tavix_native.loadResourceSync(base + 'echo', 'post', '', 'x\\u0000y', false, "
        "  { onSuccess: function(url, path) { log.push('done'); } }, 0);"
        "log.push('returned');");
    // "done" comes before "returned", so the callback ran inside the call; the call itself returns
    // undefined.
    EXPECT_EQ(log(), "done | returned");
    EXPECT_EQ(eval("String(returned)"), "undefined");

    // The head of the response, with its real status, comes first, as on the asynchronous road.
    eval(
        "log = [];"
        "tavix_native.loadResourceSync(base + 'status/404', 'GET', '', null, false, recorder('missing'), 0);"
        "log.push('returned');");
    // Three entries: the 404 header, the success, then "returned". The success carries a text that
    // begins with '/'.
    EXPECT_EQ(eval("log.length + ' ' + log[0] + ' ' + log[2]"), "3 missing:header:404:object returned");
    EXPECT_EQ(eval("log[1].indexOf('missing:success:text[/')"), "0") << log();
}

TEST_F(ScriptRequestTest, WithoutCallbackOrWithOtherArgumentCountsNothingStarts) {
    // Three arguments match neither accepted form, so undefined is returned and nothing starts.
    EXPECT_EQ(eval("String(tavix_native.loadResource(base + 'echo', 'GET', recorder('three')))"),
              "undefined");
    // An undefined callback or a number in its place gives -1.
    EXPECT_EQ(eval("tavix_native.loadResource(base + 'echo', 'GET', '', null, false, undefined, 0)"), "-1");
    EXPECT_EQ(eval("tavix_native.httpRequest(base + 'echo', 'GET', '', null, false, 5, 0)"), "-1");
    // Only the marker's two entries must appear, which shows the refused calls queued nothing.
    eval("tavix_native.httpRequest(base + 'bytes?size=1', 'GET', '', null, false, recorder('marker'), 0);");
    ASSERT_TRUE(runUntilLogged(2));
    EXPECT_EQ(log(), "marker:header:200:object | marker:success:text[a]");
}

TEST_F(ScriptRequestTest, ReadResourceReadsTheUrlsLocalFile) {
    const std::string url = server.url("/local/data.bin");
    ResourceCache::Result found;
    // lookupUrl gives the file where the cache keeps this URL. Writing that file by hand lets
    // readResource find it with no download.
    ASSERT_TRUE(context.resourceCache->lookupUrl(url, &found));
    std::filesystem::create_directories(std::filesystem::path(found.localPath).parent_path());
    {
        std::ofstream out(found.localPath, std::ios::binary);
        // 8 bytes with a NUL at index 2.
        out.write("hi\0there", 8);
    }
    eval(("var local = '" + url + "';").c_str());

    eval(
        "tavix_native.readResource(local, recorder('sync'), 0, false);"
        "log.push('returned');");
    // Text by its length: the NUL is a character, not the end.
    EXPECT_EQ(log(), std::string("sync:success:text[hi\0there] | returned", 38));

    eval(
        "log = [];"
        "tavix_native.readResource(local, recorder('async'), 1, true);"
        "tavix_native.readResource(base + 'local/none.bin', recorder('missing'), 0, true);");
    EXPECT_EQ(log(), "");
    ASSERT_TRUE(runUntilLogged(2));
    // The two callbacks may come in either order, so the log is sorted first. The missing file
    // ends in onError with an empty text.
    EXPECT_EQ(eval("log.slice().sort().join(' | ')"),
              "async:success:buffer8[104,105,0,116,104,101,114,101] | missing:error:");
}

}  // namespace
}  // namespace tavix::test
