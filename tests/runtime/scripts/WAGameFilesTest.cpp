/*
 * Runs the mini-game adapter script against real files and storage kept in a scratch directory,
 * and checks the file-system manager's sync and async calls and the storage functions. SetUp
 * points the shared file system, the mini-game roots and the data directory into the scratch
 * directory, installs the native fs and web-storage functions, starts the engine and only then
 * runs the adapter script and defines the script helpers. TearDown undoes these settings so the
 * next test starts from empty roots. Sync calls go through a helper that returns either the
 * value's JSON or the thrown message. Async results collect in the script array `out`, and waitFor
 * pumps the task system until enough lines have arrived.
 */
#include "oskit/app/AppPaths.h"
#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/ScriptBundle.h"
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/fs/FsScriptObject.h"
#include "runtime/services/storage/WebStorage.h"
#include "runtime/services/storage/WebStorageFunctions.h"
#include "tests/runtime/core/ScriptTestSupport.h"
#include "tests/support/ScratchDirectory.h"

#include <chrono>
#include <thread>

namespace tavix::test {
namespace {

// The mini-game adapter's file-system manager and storage over the real fs object, in a mini
// game's roots.
class WAGameFilesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        FileSystem::shared().setWorkDirectory(scratch.path() + "/work/");
        FileRoots::createMiniGameRoots();
        oskit::AppPaths::setDataDirectory(scratch.path() + "/data");
        native.setRunMode(1);
        NativeContext::setCurrent(&native);
        setOptionString("localStorageDb", "local.db");
        installFsObject();
        installWebStorageFunctions();
        // Async fs callbacks come back through this task system, and waitFor delivers them by
        // calling runMainCallbacks by hand.
        ASSERT_TRUE(tasks.init());
        start();
        // Storage is set up after start(); the database name it uses was set as the localStorageDb
        // option above.
        WebStorage::init("");
        ScriptBundle bundle;
        ASSERT_TRUE(bundle.load());
        const std::string source(bundle.script(ScriptBundle::WAGame));
        engine->runScript(source.c_str(), "tavix://native/WAGame.js", 0);
        // Any ERROR line logged while the adapter script ran fails setup, and the message shows
        // the first one.
        ASSERT_TRUE(linesWithTag("ERROR").empty()) << linesWithTag("ERROR")[0].text;
        // cb(tag) builds success, fail and complete callbacks that push tag-prefixed lines into
        // out. thrown(f) yields "returned " plus the JSON of f's value, or the bare exception
        // message, so each expected text below shows which of the two happened.
        eval(
            "var out = [], fsm = WAGame.getFileSystemManager();"
            "function cb(tag) { return {"
            "  success: function (r) { out.push(tag + ' ok ' + JSON.stringify(r)); },"
            "  fail: function (r) { out.push(tag + ' fail ' + r.errMsg); },"
            "  complete: function () { out.push(tag + ' complete'); } }; }"
            "function thrown(f) { try { return 'returned ' + JSON.stringify(f()); } catch (e) { return "
            "e.message; } }");
    }
    // WebStorage is shut down while the engine still exists; the native context, roots, file
    // system and app paths are reset afterwards.
    void TearDown() override {
        WebStorage::shutdown();
        EngineTest::TearDown();
        NativeContext::setCurrent(nullptr);
        FileRoots::clearRoots();
        FileSystem::shared().reset();
        oskit::AppPaths::reset();
    }
    // Polls out.length about once a millisecond for up to 20 seconds, running main-thread
    // callbacks between polls. On timeout it still returns the lines collected so far, so the
    // caller's checks can print what did arrive.
    std::string waitFor(int lines) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::stoi(evalText("String(out.length)")) < lines &&
               std::chrono::steady_clock::now() < deadline) {
            tasks.runMainCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return evalText("out.join(' | ')");
    }

    testsupport::ScratchDirectory scratch{"tavix-wagame"};
    AsyncTaskSystem tasks;
};

TEST_F(WAGameFilesTest, SyncCallsReturnTheirValueOrThrowTheErrorText) {
    const std::pair<const char*, const char*> cases[] = {
        {"fsm.writeFileSync('user://user/a.txt', 'h\\u00e9llo', 'utf8')", "returned undefined"},
        {"fsm.readFileSync('user://user/a.txt', 'utf8')", "returned \"h\xC3\xA9llo\""},
        {"fsm.readFileSync('user://user/a.txt', 'hex')", "returned \"68c3a96c6c6f\""},
        // A lone surrogate is written as U+FFFD, as a browser encodes text; the pair stays whole.
        {"fsm.writeFileSync('user://user/s.txt', 'a\\ud800b\\udc00\\ud83d\\ude00', 'utf8'),"
         " fsm.readFileSync('user://user/s.txt', 'hex')",
         "returned \"61efbfbd62efbfbdf09f9880\""},
        {"fsm.writeFileSync('user://user/b.bin', 'AAEC', 'base64'), fsm.readFileSync('user://user/b.bin', "
         "'base64')",
         "returned \"AAEC\""},
        {"new Uint8Array(fsm.readFileSync('user://user/b.bin')).join()", "returned \"0,1,2\""},
        {"fsm.readFileSync('user://user/a.txt', 'utf16le')", "readFile:fail invalid encoding utf16le"},
        {"fsm.accessSync('user://user/none')", "access:fail no such file or directory user://user/none"},
        {"fsm.mkdirSync('user://user/d/e', true), fsm.readdirSync('user://user/d')", "returned [\"e\"]"},
        {"fsm.mkdirSync('user://user/d')", "mkdir:fail file already exists user://user/d"},
        {"fsm.rmdirSync('user://user/d')", "rmdir:fail directory not empty user://user/d"},
        {"fsm.writeFileSync('../x', 'x')", "writeFile:fail permission denied ../x"},
        {"(function (s) { return [s.isFile(), s.isDirectory(), s.size].join(); "
         "})(fsm.statSync('user://user/a.txt'))",
         "returned \"true,false,6\""},
        {"fsm.statSync('user://user/d', true).map(function (e) { return e.path + ':' + "
         "e.stats.isDirectory(); }).join()",
         "returned \"/e:true,/:true\""},
        {"fsm.copyFileSync('user://user/a.txt', 'user://user/c.txt'), "
         "fsm.appendFileSync('user://user/c.txt', '!'),"
         " fsm.readFileSync('user://user/c.txt', 'utf8')",
         "returned \"h\xC3\xA9llo!\""},
        {"fsm.renameSync('user://user/c.txt', 'user://user/d.txt'), fsm.unlinkSync('user://user/d.txt'),"
         " fsm.unlinkSync('user://user/d.txt')",
         "unlink:fail no such file or directory user://user/d.txt"},
    };
    for (const auto& [call, expected] : cases) {
        // Each call is wrapped as the body of a returning function. A comma expression returns its
        // last value, so one case can write a file and then read it back.
        EXPECT_EQ(evalText((std::string("thrown(function () { return ") + call + "; })").c_str()), expected)
            << call;
    }
}

TEST_F(WAGameFilesTest, AsyncCallsReportSuccessOrFailThenComplete) {
    eval(
        "fsm.writeFile({ filePath: 'user://user/a.txt', data: 'x', success: cb('write').success,"
        " fail: cb('write').fail, complete: cb('write').complete });"
        "fsm.access(Object.assign({ path: 'user://user/none' }, cb('access')));"
        "fsm.getSavedFileList(cb('list'));"
        "fsm.unzip(Object.assign({ zipFilePath: 'user://user/none.zip', targetPath: 'user://user' }, "
        "cb('unzip')));"
        "out.push('returned');");
    // None of the callbacks has run when the calls return; only the synchronous push is in out.
    EXPECT_EQ(evalText("out.join(' | ')"), "returned");
    // Four calls log two lines each (a result and complete), plus the 'returned' line, for nine in
    // all.
    const std::string lines = waitFor(9);
    for (const char* expected :
         {"write ok {\"errMsg\":\"writeFile:ok\"} | write complete",
          "access fail access:fail no such file or directory user://user/none | access complete",
          "list ok {\"errMsg\":\"getSavedFileList:ok\",\"fileList\":[]} | list complete",
          "unzip fail unzip:fail no such file or directory user://user/none.zip | unzip complete"}) {
        // Each call's pair is looked up separately, because the order in which the different calls
        // finish is not fixed.
        EXPECT_NE(lines.find(expected), std::string::npos) << lines;
    }
    // A download the fs refuses fails at once.
    eval(
        "out = []; WAGame.downloadFile(Object.assign({ url: 'http://127.0.0.1:9/x', filePath: "
        "'user://cache/x' },"
        " cb('download')));");
    // Read straight after the call, with no waitFor, because the refused download reports failure
    // before downloadFile returns.
    EXPECT_EQ(
        evalText("out.join(' | ')"),
        "download fail downloadFile:fail downloadFile:fail permission denied, open \"user://cache/x\" | "
        "download complete");
}

TEST_F(WAGameFilesTest, StorageKeepsValuesAsJsonAndReportsItsKeys) {
    eval(
        "WAGame.setStorageSync('n', 3); WAGame.setStorageSync('o', { a: [1, true] });"
        "WAGame.setStorage(Object.assign({ key: 's', data: 'text' }, cb('set')));");
    // Values come back with their JSON types, and a key that was never set reads as the empty
    // string.
    EXPECT_EQ(evalText("JSON.stringify([WAGame.getStorageSync('n'), WAGame.getStorageSync('o'),"
                       " WAGame.getStorageSync('s'), WAGame.getStorageSync('missing')])"),
              "[3,{\"a\":[1,true]},\"text\",\"\"]");
    EXPECT_EQ(
        evalText("var info = WAGame.getStorageInfoSync(); info.keys.sort().join() + ' ' + info.limitSize"),
        "n,o,s 10240");
    eval("WAGame.removeStorageSync('n'); WAGame.getStorage(Object.assign({ key: 'o' }, cb('get')));");
    // Read without waiting, so setStorage and getStorage have already called their callbacks here.
    EXPECT_EQ(evalText("out.join(' | ')"),
              "set ok {\"errMsg\":\"setStorage:ok\"} | set complete | get ok "
              "{\"errMsg\":\"getStorage:ok\",\"data\":{\"a\":[1,true]}} | get complete");
    EXPECT_EQ(evalText("WAGame.getStorageInfoSync().keys.sort().join()"), "o,s");

    // Keys and texts in values are any 16-bit strings, lone surrogates and NULs included.
    eval(
        "WAGame.setStorageSync('\\ud800k', 'a\\udc00'); WAGame.setStorageSync('\\udfff', { s: "
        "'\\udbff\\u0000' });");
    // Keys sort by UTF-16 code units, so 'o' and 's' come before keys that start with surrogates,
    // and lone surrogates and NULs come back unchanged.
    EXPECT_EQ(evalText("JSON.stringify([WAGame.getStorageSync('\\ud800k'), WAGame.getStorageSync('\\udfff'),"
                       " WAGame.getStorageInfoSync().keys.sort()])"),
              R"(["a\udc00",{"s":"\udbff\u0000"},["o","s","\ud800k","\udfff"]])");
}

}  // namespace
}  // namespace tavix::test
