/*
 * Creates each transfer listener around a script callback and calls its event methods in fixed
 * orders, as Network would. It then compares what the callback logged with the expected text. The
 * expected strings show rec('t') logging entries of the form t:kind:payload into the script array
 * log, while progress goes to progress.t. Plain downloads, status-checking loads, sub-packages and
 * uploads each turn the same events into different callbacks.
 */
#include "runtime/core/ObjectRef.h"
#include "runtime/core/WrapperRegistry.h"
#include "runtime/services/fs/FsTransferListeners.h"
#include "tests/runtime/services/fs/FsTestSupport.h"

#include <functional>

namespace tavix::test {
namespace {

// Each transfer listener's table of events, driven directly as Network would.
class FsListenerTest : public FsTest {
protected:
    // Evaluates rec('t') to get a fresh script callback object and wraps it as a CoreObject for a
    // listener.
    ObjectRef<CoreObject> callback() {
        JSGlobalContextRef global = context.scriptEngine()->globalContext();
        Variant value = context.scriptEngine()->evaluateScript("rec('t')", "tavix://test/fs.js");
        return ObjectRef<CoreObject>::adopt(toCoreObject(global, value.raw()));
    }
    // Clears log, builds one listener around a new callback, runs the given events on it and
    // returns the log joined by " | ". holder keeps the callback alive while the listener is
    // driven.
    std::string events(const std::function<void(UrlRequestListener&)>& drive,
                       const std::function<std::unique_ptr<UrlRequestListener>(CoreObject*)>& make) {
        eval("log = [];");
        ObjectRef<CoreObject> holder = callback();
        std::unique_ptr<UrlRequestListener> listener = make(holder.get());
        drive(*listener);
        return eval("log.join(' | ')");
    }
};

TEST_F(FsListenerTest, EachListenerTurnsNetworkEventsIntoItsCallbacks) {
    // Holds a NUL so the binary cases show the bytes after it survive; the binary upload expects
    // 111,107,0,33.
    const uint8_t body[] = {'o', 'k', 0, '!'};
    // checkStatus false makes a plain download; true makes a load, which turns a non-200 status
    // into an error.
    auto download = [](bool checkStatus) {
        return [checkStatus](CoreObject* callback) {
            return std::make_unique<DownloadFileListener>(callback, "user://user/f", checkStatus);
        };
    };
    auto subpack = [](CoreObject* callback) { return std::make_unique<SubpackDownloadListener>(callback); };
    auto upload = [](CoreObject* callback) { return std::make_unique<UploadFileListener>(callback); };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<UrlRequestListener>(CoreObject*)> make;
        std::function<void(UrlRequestListener&)> drive;
        std::string expected;
    };
    // The error payload a load gives after a 404: the URL, the saved path and the code.
    const std::string notFound = "{\"url\":\"http://h/f\",\"path\":\"/gone/f\",\"code\":404}";
    const Case cases[] = {
        {"download", download(false),
         [&](UrlRequestListener& l) {
             l.onHeader("{}", 404);
             l.onProgress(1, 2);
             l.onSuccess("http://h/f", body, 4, true);
             l.onSuccess("http://h/f", "/gone/f");
         },
         "t:header:404 | t:ok:/gone/f:user://user/f"},
        {"download times out", download(false), [](UrlRequestListener& l) { l.onTimeout("json"); },
         "t:error:json"},
        {"download aborts", download(false), [](UrlRequestListener& l) { l.onAbort(); }, "t:abort"},
        {"load with a 200", download(true),
         [](UrlRequestListener& l) {
             // With a 200 no header entry is logged, only the success.
             l.onHeader("{}", 200);
             l.onProgress(1, 2);
             l.onSuccess("http://h/f", "/gone/f");
         },
         "t:ok:/gone/f:user://user/f"},
        {"load with a 404", download(true),
         [](UrlRequestListener& l) {
             // The 404 from the header turns the later success into an error carrying the URL,
             // path and code.
             l.onHeader("{}", 404);
             l.onSuccess("http://h/f", "/gone/f");
         },
         "t:error:" + notFound},
        {"load aborts", download(true), [](UrlRequestListener& l) { l.onAbort(); }, "t:error:abort"},
        {"sub-package with a 200", subpack,
         [](UrlRequestListener& l) {
             // The abort between header and success logs nothing here; the success gives the path
             // alone.
             l.onHeader("{}", 200);
             l.onAbort();
             l.onSuccess("http://h/f", "/gone/f");
         },
         "t:ok:/gone/f"},
        {"sub-package without a head", subpack,
         [](UrlRequestListener& l) { l.onSuccess("http://h/f", "/gone/f"); },
         "t:error:{\"url\":\"http://h/f\",\"path\":\"/gone/f\",\"code\":0}"},
        {"sub-package times out", subpack, [](UrlRequestListener& l) { l.onTimeout("json"); },
         "t:error:json"},
        {"upload text", upload,
         [&](UrlRequestListener& l) {
             // An upload logs its header as undefined and ignores the path-form success. With
             // binary false it gives the body as text: two bytes, "ok".
             l.onHeader("{\"a\":1}", 201);
             l.onSuccess("http://h/f", "/ignored");
             l.onSuccess("http://h/f", body, 2, false);
         },
         "t:header:undefined | t:ok:ok"},
        {"upload binary", upload, [&](UrlRequestListener& l) { l.onSuccess("http://h/f", body, 4, true); },
         "t:ok:buffer[111,107,0,33]"},
        {"upload aborts", upload, [](UrlRequestListener& l) { l.onAbort(); }, "t:abort"},
    };
    // events clears log for each case, but progress.t is never cleared, so the check after the
    // loop sees what the cases left there.
    for (const Case& c : cases) {
        EXPECT_EQ(events(c.drive, c.make), c.expected) << c.name;
    }
    // onProgress goes to the game for plain downloads, sub-packages and uploads only.
    EXPECT_EQ(eval("JSON.stringify(progress.t)"), "[1,2]");
}

}  // namespace
}  // namespace tavix::test
