#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ScriptBundle.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/render/image/Image.h"
#include "runtime/render/image/ImageSystem.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/ResourceRequestCache.h"
#include "runtime/services/requests/ScriptRequestFunctions.h"
#include "tests/support/CleanOptions.h"
#include "tests/support/Http2TestServer.h"
#include "tests/support/HttpTestRoutes.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavix::test {
namespace {

// A context that owns its network, over the download cache a web game uses.
class NetworkContext : public NativeContext {
public:
    // Null before start() and after stop(), since it only reflects the owned pointer.
    Network* network() const override { return m_network.get(); }

    // Builds the network, over a ResourceRequestCache, and initialises it before the script engine
    // is created and initialised in the context's engine slot.
    void start() {
        m_network = std::make_unique<Network>(this, std::make_unique<ResourceRequestCache>(0));
        m_network->init();
        scriptEngineSlot() = std::make_unique<ScriptEngine>(this);
        scriptEngine()->init();
    }
    // Tears down in the reverse order of start(): the engine is destroyed and released first, then
    // the network. The null check lets stop() run when start() never ran, for example after an
    // earlier ASSERT failed in SetUp.
    void stop() {
        if (scriptEngine()) {
            scriptEngine()->destroy();
            scriptEngineSlot().reset();
        }
        m_network.reset();
    }

private:
    // Owned here and lent out through network(); it lives from start() to stop().
    std::unique_ptr<Network> m_network;
};

// The bundled web-game adapter over the real request functions and a real network, talking to
// the local test server.
class WebGameNetworkTest : public ::testing::Test {
protected:
    // The fixture's members are all in place before SetUp runs. Each ASSERT below ends SetUp at
    // once, leaving the later steps undone for that test.
    void SetUp() override {
        // The process id and the test name keep concurrent runs and consecutive tests from sharing
        // files; TearDown removes the directory.
        workDirectory = std::filesystem::temp_directory_path() /
                        ("tavix-webgame-net-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(workDirectory);
        // The work directory is given with a trailing separator.
        FileSystem::shared().setWorkDirectory(workDirectory.string() + "/");
        installScriptRequestFunctions();
        installImageClass();
        ImageSystem::setCurrent(&images);
        ASSERT_TRUE(tasks.init());
        addHttpTestRoutes(server);
        ASSERT_TRUE(server.start());
        NativeContext::setCurrent(&context);
        context.start();

        // Finds WebGame.js by name among the bundled scripts. If several share that name the last
        // one wins; none at all leaves `source` empty and fails the assert below.
        ScriptBundle bundle;
        ASSERT_TRUE(bundle.load());
        std::string source;
        for (size_t i = 0; i < ScriptBundle::kScriptCount; ++i) {
            if (ScriptBundle::scriptName(i) == "WebGame.js") {
                source = bundle.script(i);
            }
        }
        ASSERT_FALSE(source.empty());
        context.scriptEngine()->runScript(source.c_str(), "tavix://native/WebGame.js", 0);
        // `base` is the server's root URL as a script string, so cases write paths relative to it;
        // `log` collects the events each case records.
        eval(("var log = [], base = '" + server.url("/") + "';").c_str());
    }
    // Undoes SetUp in the reverse order: the engine and network go before the current context is
    // cleared and before the server stops.
    void TearDown() override {
        context.stop();
        NativeContext::setCurrent(nullptr);
        ImageSystem::setCurrent(nullptr);
        server.stop();
        FileSystem::shared().reset();
        // The error_code overload of remove_all reports failure there instead of throwing, so a
        // leftover directory never fails the test.
        std::error_code ignored;
        std::filesystem::remove_all(workDirectory, ignored);
    }

    // Returns "undefined" when the engine's result is not a raw script value; otherwise the value
    // converted to a string, so tests compare script results as text.
    std::string eval(const std::string& source) {
        Variant result = context.scriptEngine()->evaluateScript(source.c_str(), "tavix://test/webgame-net.js");
        if (result.kind() != VariantRaw) {
            return "undefined";
        }
        return jsValueToStdString(ScriptValue{context.scriptEngine()->globalContext(), result.raw()});
    }

    // Delivers main-thread callbacks until `done` holds; the deadline only guards against a hang.
    bool pumpUntil(const std::function<bool()>& done) {
        // done() is checked before the deadline, so a condition that already holds returns true
        // without running callbacks. The only false return is a timeout, which callers turn into
        // an assert failure.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            tasks.runMainCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Until `done` is true in script.
    bool runUntil(const std::string& done) {
        // Matches only the exact text "true", so a truthy value that is not the boolean true keeps
        // the pump going.
        return pumpUntil([&] { return eval(done) == "true"; });
    }
    // Delivers callbacks for a while, for events that should not come.
    void pumpFor(std::chrono::milliseconds span) {
        // Runs callbacks for the whole span and ignores pumpUntil's result, because the condition
        // is only the clock.
        const auto end = std::chrono::steady_clock::now() + span;
        pumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }

    CleanOptions options;
    std::filesystem::path workDirectory;
    ImageSystem images;
    AsyncTaskSystem tasks;
    TestHttpServer server;
    // Declared last, so it is destroyed before the server, the task system and the image system;
    // TearDown has already stopped it by then.
    NetworkContext context;
};

// `result` is a script expression over the finished request `xhr`.
struct XhrCase {
    const char* name;
    const char* path;
    bool async;
    const char* responseType;
    const char* result;
    const char* expected;
};

TEST_F(WebGameNetworkTest, XmlHttpRequestGetsTextJsonAndBytesFromTheServer) {
    const std::vector<XhrCase> cases = {
        {"text", "bytes?size=5", true, "", "xhr.responseText + '/' + (xhr.response === xhr.responseText)",
         "ahovc/true"},
        {"json", "echo", true, "json", "xhr.response.method + ' ' + xhr.response.target", "GET /echo"},
        {"arraybuffer", "bytes?size=3", true, "arraybuffer",
         "(xhr.response instanceof ArrayBuffer) + ' ' + Array.from(new Uint8Array(xhr.response)).join(',')",
         "true 97,104,111"},
        {"missing page is a completed response", "status/404", true, "",
         "xhr.statusText + ' [' + xhr.responseText + ']'", "Not Found [not found body]"},
        {"synchronous text", "bytes?size=5", false, "", "xhr.responseText", "ahovc"},
        {"synchronous json", "echo", false, "json", "xhr.response.method", "GET"},
        {"synchronous arraybuffer", "bytes?size=2", false, "arraybuffer",
         "Array.from(new Uint8Array(xhr.response)).join(',')", "97,104"},
        {"synchronous missing page", "status/404", false, "",
         "xhr.statusText + ' [' + xhr.responseText + '] ' + xhr.getResponseHeader('content-type')",
         "Not Found [not found body] text/plain"},
        // A NUL is a character like any other, whichever road the body takes.
        {"text holding a NUL", "nul-text", true, "", "xhr.responseText.length + ' ' + xhr.responseText.substring(4)",
         "7 def"},
        {"synchronous text holding a NUL", "nul-text", false, "",
         "xhr.responseText.length + ' ' + xhr.responseText.substring(4)", "7 def"},
    };
    // Each row reuses the global `xhr` and clears `log`. The listeners record readystatechange as
    // "state" plus the readyState at that moment, and every other event by its type.
    for (const XhrCase& row : cases) {
        SCOPED_TRACE(row.name);
        eval(std::string("log = []; var xhr = new XMLHttpRequest();"
                         "['readystatechange', 'load', 'error', 'loadend'].forEach(function(type) {"
                         "  xhr.addEventListener(type, function() {"
                         "    log.push(type === 'readystatechange' ? 'state' + xhr.readyState : type); }); });"
                         "xhr.open('GET', base + '") +
             row.path + "', " + (row.async ? "true" : "false") + "); xhr.responseType = '" + row.responseType +
             "'; xhr.send(); log.push('sent');");
        // A synchronous request has fired every event inside send(), so this wait ends at once; an
        // asynchronous one needs the pump to deliver them.
        ASSERT_TRUE(runUntil("log.indexOf('loadend') >= 0")) << eval("log.join()");
        // Asynchronous: send() returns first, then states 2, 3 and 4. Synchronous: every event
        // fires inside send(), so "sent" comes last and states 2 and 3 are never heard.
        const std::string events = row.async ? "state1,sent,state2,state3,state4,load,loadend"
                                             : "state1,state4,load,loadend,sent";
        EXPECT_EQ(eval("log.join()"), events);
        // rfind with position 0 is a prefix test: the rows whose path starts with "status/404"
        // expect 404 and every other row 200.
        EXPECT_EQ(eval("xhr.status"), std::string(row.path).rfind("status/404", 0) == 0 ? "404" : "200");
        EXPECT_EQ(eval(row.result), row.expected);
    }
}

// A synchronous request past its time-out throws a TimeoutError from send(); an asynchronous one
// hears its download's progress before the end.
TEST_F(WebGameNetworkTest, XmlHttpRequestReportsTimeOutsAndProgress) {
    // `result` is an implicit global. The expected "TimeoutError state4" means send() threw and
    // the request ended in the DONE state.
    eval("var xhr = new XMLHttpRequest(); xhr.open('GET', base + 'silent', false); xhr.timeout = 200; result = '';"
         "try { xhr.send(); result = 'returned'; } catch (e) { result = e.name + ' state' + xhr.readyState; }");
    EXPECT_EQ(eval("result"), "TimeoutError state4");

    // The trickle route sends four chunks 100 ms apart; each progress event logs loaded/total and
    // the readyState at that moment.
    eval("log = []; xhr = new XMLHttpRequest(); xhr.open('GET', base + 'trickle?chunks=4&interval=100');"
         "['progress', 'load'].forEach(function(type) { xhr.addEventListener(type, function(e) {"
         "  log.push(type + ' ' + e.loaded + '/' + e.total + ' state' + xhr.readyState); }); }); xhr.send();");
    ASSERT_TRUE(runUntil("log.length > 0 && /^load/.test(log[log.length - 1])")) << eval("log.join()");
    // At least three entries means at least two progress events before load, so progress arrived
    // during the download and not only at its end.
    EXPECT_GE(std::stoi(eval("log.length")), 3) << eval("log.join()");
    EXPECT_EQ(eval("log[0].split(' ')[2]"), "state3");
    // The last progress event already reports the whole body with a known total, while still in
    // state 3; load follows in state 4.
    EXPECT_EQ(eval("log.slice(-2).join()"), "progress 400/400 state3,load 400/400 state4");
}

// The same adapter over a network that keeps at most 1 MiB of a body in memory.
class WebGameBoundedNetworkTest : public WebGameNetworkTest {
protected:
    void SetUp() override {
        // The option is cleared again after the base SetUp, so only the network built there gets
        // the limit and later fixtures start without it.
        setOptionString("maxBodyInMemory", "1048576");
        WebGameNetworkTest::SetUp();
        setOptionString("maxBodyInMemory", "");
    }
};

// 64 MB of zeros in 64 KB of gzip: the request ends in an error the game sees, whether the body
// goes to memory (asynchronous: error events) or through the download cache (synchronous: send()
// throws a NetworkError, as in browsers), and is never delivered (it used to arrive whole, or as an
// empty text once past what a string can hold).
TEST_F(WebGameBoundedNetworkTest, BodyInflatingPastTheLimitEndsTheRequestInAnError) {
    // Each mode runs the oversized body and a 1000-byte control on the same route; the control
    // must still load, so the failure comes from the size and not from the route.
    for (bool async : {true, false}) {
        SCOPED_TRACE(async ? "asynchronous" : "synchronous");
        // Asynchronous failure is an error event followed by loadend. Synchronous failure is a
        // NetworkError thrown from send(), with readyState 4 and status 0.
        const char* failure = async ? "error,loadend" : "threw NetworkError state4 status0";
        for (const auto& [size, events] : {std::pair{"67108864", failure}, std::pair{"1000", "load,loadend"}}) {
            SCOPED_TRACE(size);
            eval(std::string("log = []; var xhr = new XMLHttpRequest();"
                             "['readystatechange', 'load', 'error', 'loadend'].forEach(function(type) {"
                             "  xhr.addEventListener(type, function() {"
                             "    if (type !== 'readystatechange') { log.push(type); } }); });"
                             "xhr.open('GET', base + 'gzip-bomb?size=") +
                 size + "', " + (async ? "true" : "false") +
                 "); try { xhr.send(); } catch (e) {"
                 "  log.push('threw ' + e.name + ' state' + xhr.readyState + ' status' + xhr.status); }");
            // Either ending stops the wait: loadend for the asynchronous case, or a throw recorded
            // as the first log entry for the synchronous one.
            ASSERT_TRUE(runUntil("log.indexOf('loadend') >= 0 || /^threw/.test(log[0])")) << eval("log.join()");
            EXPECT_EQ(eval("log.join()"), events);
            // The failed request exposes no text at all, while the control's full 1000 characters
            // arrive.
            EXPECT_EQ(eval("xhr.responseText.length"), std::string(size) == "1000" ? "1000" : "0");
        }
    }
}

// The same adapter over a network whose requests time out after 300 ms without a byte.
class WebGameShortTimeoutNetworkTest : public WebGameNetworkTest {
protected:
    void SetUp() override {
        // Set and cleared around the base SetUp, as in the bounded fixture, so only the network
        // built in that SetUp gets the 300 ms time-out.
        setOptionString("defaultTimeout", "300");
        WebGameNetworkTest::SetUp();
        setOptionString("defaultTimeout", "");
    }
};

// A picture from a server that accepts the request and never answers ends in the image's error
// event (it used to wait for ever, the game's loader with it).
TEST_F(WebGameShortTimeoutNetworkTest, ImageFromASilentServerFiresItsError) {
    // The error handler records `complete` and `naturalWidth`, so the test also checks that a
    // failed image counts as complete with no natural size.
    eval("log = []; var image = new Image(); image.onload = function() { log.push('load'); };"
         "image.onerror = function() { log.push('error ' + image.complete + ' ' + image.naturalWidth); };"
         "image.src = base + 'silent';");
    ASSERT_TRUE(runUntil("log.length > 0")) << "no event at all";
    EXPECT_EQ(eval("log.join()"), "error true 0");
}

// `call` is a fetch whose promise chain ends in a text; what it settles to lands in `result`.
TEST_F(WebGameNetworkTest, FetchAnswersFromTheServerDataAndBlobUrlsAndStopsWhenAborted) {
    // `result` is reset to undefined and then set exactly once, to "ok ..." or "failed <error
    // name>", which is how the loop below tells that the promise settled.
    eval(
        "function settle(promise) { result = undefined; promise.then(function (text) { result = 'ok ' + text; },"
        "  function (error) { result = 'failed ' + error.name; }); }");
    const struct {
        const char* name;
        const char* call;
        const char* expected;
    } cases[] = {
        {"text", "fetch(base + 'bytes?size=5').then(function (r) { return r.status + ' ' + r.ok + ' ' + "
                 "r.headers.get('Content-Type') + ' '; }).then(function (head) { return head; })",
         "ok 200 true application/octet-stream "},
        {"body as text", "fetch(base + 'bytes?size=5').then(function (r) { return r.text(); })", "ok ahovc"},
        {"json of a POST with headers and a body",
         "fetch(new Request(base + 'echo', { method: 'POST', headers: { 'X-Game': 'g1' }, body: 'payload' }))"
         ".then(function (r) { return r.json(); }).then(function (j) { return j.method + ' ' + j.headers['x-game']"
         " + ' ' + j.headers['content-type'] + ' ' + j.body; })",
         "ok POST g1 text/plain;charset=UTF-8 payload"},
        {"bytes", "fetch(base + 'bytes?size=3').then(function (r) { return r.arrayBuffer(); })"
                  ".then(function (b) { return Array.from(new Uint8Array(b)).join(); })",
         "ok 97,104,111"},
        {"a missing page is a response, not a failure",
         "fetch(base + 'status/404').then(function (r) { return r.status + ' ' + r.ok + ' ' + r.statusText; })",
         "ok 404 false Not Found"},
        {"a body is read once",
         "fetch(base + 'bytes?size=2').then(function (r) { return r.text().then(function () { return r.text(); }); })",
         "failed TypeError"},
        {"a clone reads the body again",
         "fetch(base + 'bytes?size=2').then(function (r) { var c = r.clone(); return r.text().then(function (a) {"
         " return c.text().then(function (b) { return a + b + r.bodyUsed + c.bodyUsed; }); }); })",
         "ok ahahtruetrue"},
        {"aborted while the server is silent",
         "(function () { var controller = new AbortController(); var p = fetch(base + 'silent',"
         " { signal: controller.signal }); controller.abort(); return p; })()",
         "failed AbortError"},
        {"aborted before it starts",
         "fetch(base + 'echo', { signal: AbortSignal.abort() })", "failed AbortError"},
        {"a data: URL", "fetch('data:text/plain;base64,aGk=').then(function (r) { return r.headers.get('content-type')"
                        " + ' ' + r.status; })",
         "ok text/plain 200"},
        {"a blob: URL",
         "fetch(URL.createObjectURL(new Blob(['from a blob']))).then(function (r) { return r.text(); })",
         "ok from a blob"},
        {"a revoked blob: URL",
         "(function () { var u = URL.createObjectURL(new Blob(['x'])); URL.revokeObjectURL(u); return fetch(u); })()",
         "failed TypeError"},
        {"a form as a multipart body, read back by the server's own parser",
         R"((function () { var f = new FormData(); f.append('score', 42); f.set('score', 43);
             f.append('save', new Blob(['hi'], { type: 'text/plain' }), 'save.txt'); f.append('q"x\n', 'a');
             return fetch(base + 'upload', { method: 'POST', body: f }); })()
           .then(function (r) { return r.text(); }))",
         R"(ok {"fields":{"q%22x%0A":"a","score":"43"},"files":{"save":{"filename":"save.txt","content":"hi"}}})"},
        {"XMLHttpRequest sends blobs, search parameters and forms as fetch does",
         R"(Promise.all([['echo', new Blob(['blob body'], { type: 'text/x-game' })],
             ['echo', new URLSearchParams('a=1&b=x y')], ['upload', new FormData()]]
             .map(function (row) { return new Promise(function (resolve) {
               var xhr = new XMLHttpRequest(); xhr.open('POST', base + row[0]);
               xhr.onload = function () { var j = JSON.parse(xhr.responseText);
                 resolve(j.headers ? j.headers['Content-Type'] + ' ' + j.body : JSON.stringify(j)); };
               row[0] === 'upload' && row[1].append('k', 'v');
               xhr.send(row[1]); }); })).then(function (all) { return all.join(' | '); }))",
         R"(ok text/x-game blob body | application/x-www-form-urlencoded;charset=UTF-8 a=1&b=x+y | {"fields":{"k":"v"},"files":{}})"},
        {"an unknown scheme", "fetch('gopher://h/x')", "failed TypeError"},
        {"a refused connection", "fetch('http://127.0.0.1:1/')", "failed TypeError"},
    };
    // Rows run one after another on the same globals; each must settle within the pump's 20-second
    // deadline or the ASSERT stops the test.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        eval(std::string("settle(") + row.call + ")");
        ASSERT_TRUE(runUntil("result !== undefined"));
        EXPECT_EQ(eval("result"), row.expected);
    }
}

TEST_F(WebGameNetworkTest, ImagesLoadFromPathsDataUrlsAndTheServer) {
    // A game reads its images from its own roots: the fixture is copied into the work directory.
    const std::string png = workDirectory.string() + "/rgba.png";
    // The fixture is copied into this test's fresh work directory, so copy_file finds no existing
    // target.
    std::filesystem::copy_file(std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/images/rgba.png", png);
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // The handler captures the bytes by value, so it serves them after this test's locals change.
    server.server().Get("/picture.png", [bytes](const httplib::Request&, httplib::Response& response) {
        response.set_content(bytes, "image/png");
    });
    // The bytes become a comma-separated list of numbers that the script turns back into a binary
    // string for btoa. The trailing comma is harmless, because a JavaScript array literal ignores
    // one final comma.
    std::string codes;
    for (unsigned char byte : bytes) {
        codes += std::to_string(byte) + ",";
    }
    // The path is embedded in single quotes, so a work directory holding a quote would break this
    // script.
    eval("var picture = '" + png + "', dataUrl = 'data:image/png;base64,' + btoa(String.fromCharCode.apply(" +
         "null, [" + codes + "]));");
    struct Case {
        const char* name;
        const char* make;
        const char* src;
        const char* expected;
    };
    // Only the missing-file row passes a size to the constructor: after its error it keeps width
    // and height 7x5 while the natural size stays 0x0.
    const Case cases[] = {
        {"path", "new Image()", "picture", "before:false,0 | onload | load:true,3x2,3x2"},
        {"data URL", "new Image()", "dataUrl", "before:false,0 | onload | load:true,3x2,3x2"},
        {"server URL", "document.createElement('img')", "base + 'picture.png'",
         "before:false,0 | onload | load:true,3x2,3x2"},
        {"missing file", "new Image(7, 5)", "picture + '.none'", "before:false,0 | onerror | error:true,7x5,0x0"},
        {"missing page", "new Image()", "base + 'status/404'", "before:false,0 | onerror | error:true,0x0,0x0"},
    };
    // The handlers are set before the listeners are added, so they run first, as in browsers.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The "before" entry is logged right after `src` is set, so it shows the image is not
        // complete and has no natural width before any event.
        eval(std::string("log = []; var img = ") + row.make + ";"
             "img.onload = function() { log.push('onload'); };"
             "img.onerror = function() { log.push('onerror'); };"
             "['load', 'error'].forEach(function(type) { img.addEventListener(type, function() {"
             "  log.push(type + ':' + img.complete + ',' + img.width + 'x' + img.height + ',' +"
             "    img.naturalWidth + 'x' + img.naturalHeight); }); });"
             "img.src = " + row.src + "; log.push('before:' + img.complete + ',' + img.naturalWidth);");
        // Three entries are the "before" entry, the handler's entry and the listener's entry; the
        // expected text checks that the handler's came first.
        ASSERT_TRUE(runUntil("log.length >= 3")) << eval("log.join(' | ')");
        EXPECT_EQ(eval("log.join(' | ')"), row.expected);
    }
}

// The same adapter over a network that trusts an HTTP/2-only server's certificate.
class WebGameHttp2NetworkTest : public WebGameNetworkTest {
protected:
    void SetUp() override {
        // The server starts first, because its certificate path is set as caFile before the base
        // SetUp builds the network.
        ASSERT_TRUE(h2.start());
        setOptionString("caFile", h2.certificatePath());
        WebGameNetworkTest::SetUp();
        setOptionString("caFile", "");
        // `h2` is defined in script only when the base SetUp completed, since evaluating needs the
        // engine it starts.
        if (!HasFatalFailure()) {
            eval("var h2 = '" + h2.url("/") + "';");
        }
    }

    // The server's record of the stream opened `index`-th.
    Http2TestServer::Stream stream(size_t index) const {
        // Copies the server's list on each call, so polling sees the current state. An index not
        // yet opened gives a default-constructed record instead of reading out of range.
        const std::vector<Http2TestServer::Stream> streams = h2.streams();
        return index < streams.size() ? streams[index] : Http2TestServer::Stream{};
    }

    // A member of the derived class, so it is destroyed before the base fixture's members.
    Http2TestServer h2;
};

// Downloads aborted mid-body, by XMLHttpRequest.abort() in a progress listener and by an
// AbortController while fetch waits for the body: the abort is reported once, no byte arrives
// after it and the server stops sending. A stream aborted while another uses the connection is
// reset and the connection carries the next request; the connection's last stream aborted closes
// it (the transfer library would send the reset only with the connection's next request, the
// server sending on until then), and the next request opens a new one.
TEST_F(WebGameHttp2NetworkTest, AbortedTransfersEndTheirStreamAndLaterRequestsAreServed) {
    // `settled` and `aborts` count how often the fetch settles and how often the signal fires, so
    // a double report would show. This first fetch opens stream 0 on an endless route.
    eval("function settle(promise) { result = undefined; settled = 0; promise.then("
         "  function (text) { result = 'ok ' + text; settled++; },"
         "  function (error) { result = 'failed ' + error.name; settled++; }); }"
         "var controller = new AbortController(), aborts = 0;"
         "controller.signal.addEventListener('abort', function () { aborts++; });"
         "settle(fetch(h2 + 'endless', { signal: controller.signal }).then(function (r) { return r.text(); }));");
    // Waiting until stream 0 has 4096 bytes sent puts the fetch mid-body, so the XMLHttpRequest
    // below shares a connection that is busy.
    ASSERT_TRUE(pumpUntil([&] { return stream(0).sent >= 4096; }));

    // A readystatechange is logged only when it differs from the last entry, so repeated events in
    // one state count once. The progress listener aborts once loaded reaches 4096, and only if no
    // abort was logged yet.
    eval("log = []; var progress = [], xhr = new XMLHttpRequest(); xhr.open('GET', h2 + 'endless');"
         "['readystatechange', 'progress', 'abort', 'error', 'load', 'loadend'].forEach(function (type) {"
         "  xhr.addEventListener(type, function (e) {"
         "    if (type === 'readystatechange') { if (log[log.length - 1] !== 'state' + xhr.readyState) {"
         "      log.push('state' + xhr.readyState); } return; }"
         "    if (type !== 'progress') { log.push(type); return; }"
         "    progress.push(e.loaded);"
         "    if (e.loaded >= 4096 && log.indexOf('abort') < 0) { log.push('aborting'); xhr.abort(); } }); });"
         "xhr.send();");
    ASSERT_TRUE(runUntil("log.indexOf('loadend') >= 0")) << eval("log.join()");
    // Stream 1 must end at the server; since stream 0 still uses the connection, that end must be
    // a reset, checked below.
    ASSERT_TRUE(pumpUntil([&] { return stream(1).closed; }))
        << "the stream was not reset: " << eval("log.join()") << ", " << stream(1).sent << " bytes sent";
    EXPECT_EQ(stream(1).path, "/endless");
    EXPECT_TRUE(stream(1).reset);
    const std::string progressAtAbort = eval("progress.join()");
    // Sent bytes and progress are snapshotted at the reset, and after 200 ms neither may have
    // grown.
    const std::int64_t sentAtReset = stream(1).sent;
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(stream(1).sent, sentAtReset) << "the server went on sending";
    // abort() moves the request to state 4 and fires abort then loadend: no load or error, and no
    // further state is logged.
    EXPECT_EQ(eval("log.join()"), "state2,state3,aborting,state4,abort,loadend");
    EXPECT_EQ(eval("progress.join()"), progressAtAbort);
    // After the abort events the request is back in state 0 with status 0 and an empty text.
    EXPECT_EQ(eval("xhr.readyState + ' ' + xhr.status + ' [' + xhr.responseText + ']'"), "0 0 []");
    EXPECT_EQ(eval("result"), "undefined") << "the other download on the connection goes on";
    EXPECT_FALSE(stream(0).closed);

    eval("settle(fetch(h2 + 'next').then(function (r) { return r.text(); }));");
    ASSERT_TRUE(runUntil("result !== undefined"));
    EXPECT_EQ(eval("result"), "ok h2 /next");
    // The third stream runs on connection 1, the one the reset stream used, so a reset does not
    // cost the connection.
    EXPECT_EQ(stream(2).connection, 1) << "the aborted stream's connection carries the next request";

    // The download started first is now the connection's only stream; its promise sets `result`.
    eval("result = undefined; settled = 0; controller.abort(); controller.abort();");
    // The line above aborts the controller twice; the fetch must settle once and the signal fire
    // once, which the counts below check.
    ASSERT_TRUE(runUntil("result !== undefined")) << "the aborted fetch never settled";
    // Stream 0 was the connection's last stream, so its abort closes the connection, and the
    // server's record shows it closed.
    ASSERT_TRUE(pumpUntil([&] { return stream(0).closed; })) << "the server went on sending";
    const std::int64_t sentAtClose = stream(0).sent;
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(stream(0).sent, sentAtClose);
    // One rejection with AbortError, one settlement and one abort event, despite the two abort()
    // calls.
    EXPECT_EQ(eval("result + ' ' + settled + ' ' + aborts"), "failed AbortError 1 1");

    eval("settle(fetch(h2 + 'last').then(function (r) { return r.text(); }));");
    ASSERT_TRUE(runUntil("result !== undefined"));
    EXPECT_EQ(eval("result"), "ok h2 /last");
    // The closed connection is not reused: the last request opens a second one, so two connections
    // are counted in all.
    EXPECT_EQ(h2.connections(), 2);
}

}  // namespace
}  // namespace tavix::test
