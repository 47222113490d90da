/*
 * Exercises the transfer calls of tavix_native.fs (downloadFile, uploadFile, loadFileWithSrc,
 * downloadSubpack) and network task abort against a local HTTP server started for each test. Each
 * test makes its calls through eval, then reads the recorder's log with logged, which runs
 * main-thread callbacks until the expected number of lines arrive. Calls that fail before any
 * transfer log their error during the call, so those lines are read straight from the log. Two
 * tests also swap links into paths after a request has been checked, to show the transfer keeps to
 * the file or folder it checked.
 */
#include "tests/runtime/services/fs/FsTestSupport.h"

namespace tavix::test {
namespace {

// Transfers against the local test server: /bytes?size=N answers N bytes, /status/N that status,
// /upload echoes a multipart form as JSON, /stall never answers.
class FsTransferTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        addHttpTestRoutes(server);
        // An extra route whose path ends in a .dat name, used to show how a temporary file's
        // extension is chosen.
        server.server().Get("/files/name.dat", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("abc", "application/octet-stream");
        });
        ASSERT_TRUE(server.start());
        // base ends in a slash, so scripts build URLs as base + 'bytes?size=5'.
        eval("var base = '" + server.url("/") + "';");
    }
    void TearDown() override {
        // The engine and network are torn down before the server stops.
        FsTest::TearDown();
        server.stop();
    }

    TestHttpServer server;
};

TEST_F(FsTransferTest, DownloadFileIntoAUserPathOrATemporaryFile) {
    std::filesystem::create_directories(file("user/dl"));
    // downloadFile returns a number at once. The result arrives later as an onHeader line, then an
    // onSuccess line carrying the absolute path and the script path.
    EXPECT_EQ(
        eval("typeof fs.downloadFile(base + 'bytes?size=5', 'user://user/dl/five.bin', '{\"X-A\":\"1\"}',"
             " rec('user'))"),
        "number");
    EXPECT_EQ(logged(2),
              "user:header:200 | user:ok:" + file("user/dl/five.bin") + ":user://user/dl/five.bin");
    EXPECT_EQ(testing::readWhole(file("user/dl/five.bin")).size(), 5u);

    // The temporary file takes the extension of the URL's path.
    eval("fs.downloadFile(base + 'files/name.dat?v=2', '', '', rec('tmp'))");
    const std::string lines = logged(2);
    // The temporary name varies, so it is read back from the last log line. For
    // 'files/name.dat?v=2' the query is dropped and the name must look like tmp_<digits>.dat.
    const std::string name = eval("log[log.length - 1].split('user://tmp/')[1]");
    EXPECT_EQ(lines, "tmp:header:200 | tmp:ok:" + file("tmp/" + name) + ":user://tmp/" + name);
    EXPECT_EQ(eval("/^tmp_\\d+\\.dat$/.test('" + name + "')"), "true") << name;
    EXPECT_EQ(testing::readWhole(file("tmp/" + name)), "abc");

    // A 404 body is still written and reported: downloadFile does not check the status.
    eval("fs.downloadFile(base + 'status/404', 'user://user/dl/missing', '', rec('404'))");
    EXPECT_EQ(logged(2), "404:header:404 | 404:ok:" + file("user/dl/missing") + ":user://user/dl/missing");
}

// What a download's listener heard last.
class LastOutcome : public UrlRequestListener {
public:
    // The outcome string is shared, so the download lambda can still read it once the network owns
    // the listener.
    explicit LastOutcome(std::shared_ptr<std::string> outcome) : m_outcome(std::move(outcome)) {}
    // The file overload records the saved path; the byte overload records only "ok".
    void onSuccess(const std::string&, const std::string& filePath) override { *m_outcome = "ok:" + filePath; }
    void onSuccess(const std::string&, const std::uint8_t*, size_t, bool) override { *m_outcome = "ok"; }
    void onError(const std::string&) override { *m_outcome = "error"; }
    void onTimeout(const std::string&) override { *m_outcome = "timeout"; }
    void onHeader(const std::string&, std::int32_t) override {}

private:
    std::shared_ptr<std::string> m_outcome;
};

// A download's path is checked when the game asks; a link swapped in for one of its folders after
// that (planted here before the request, which skips the check) leads the body nowhere outside the
// roots, nor makes a missing folder there.
TEST_F(FsTransferTest, ADownloadFollowsNoLinkOutOfTheRootsMadeAfterItsCheck) {
    // Goes straight to Network::request with gamePath set, so the script-side path check is
    // skipped. It then runs main callbacks until the listener writes anything, and after 20
    // seconds gives up with an empty string.
    auto download = [this](const std::string& relative) {
        RequestInfo info;
        info.url = server.url("/bytes?size=5");
        info.type = GetToFile;
        info.savePath = file(relative);
        info.gamePath = true;
        auto outcome = std::make_shared<std::string>();
        context.network()->request(std::move(info), std::make_unique<LastOutcome>(outcome));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (outcome->empty() && std::chrono::steady_clock::now() < deadline) {
            tasks.runMainCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return *outcome;
    };
    const std::string outside = scratch.path() + "outside";
    std::filesystem::create_directories(outside);
    std::filesystem::create_directories(file("user"));
    // user/out is a link to a folder outside the roots, and it exists before either request is
    // made.
    std::filesystem::create_directory_symlink(outside, file("user/out"));
    // The first path writes into the linked folder directly; the second would also need a new
    // folder made inside it.
    for (const char* relative : {"user/out/x.bin", "user/out/new/x.bin"}) {
        EXPECT_EQ(download(relative), "error") << relative;
        EXPECT_TRUE(std::filesystem::is_empty(outside)) << relative;
    }
    // Inside the roots a missing folder is still made.
    EXPECT_EQ(download("user/made/x.bin"), "ok:" + file("user/made/x.bin"));
    EXPECT_EQ(testing::readWhole(file("user/made/x.bin")).size(), 5u);
}

TEST_F(FsTransferTest, DownloadsThatCannotStartFailAtOnce) {
    struct Case {
        const char* name;
        const char* call;
        const char* result;
        const char* logged;
    };
    // Every case here fails before a transfer starts, so its error line is already in the log
    // right after eval returns.
    const Case cases[] = {
        {"cache path", "fs.downloadFile(base + 'bytes?size=1', 'user://cache/x', '', rec('t'))", "-1",
         "t:error:downloadFile:fail permission denied, open \"user://cache/x\""},
        {"path outside", "fs.downloadFile(base + 'bytes?size=1', '../x', '', rec('t'))", "-1",
         "t:error:downloadFile:fail permission denied, open \"../x\""},
        {"no url path", "fs.downloadFile('images/a.png', '', '', rec('t'))", "-1",
         "t:error:no such file or directory"},
        {"no callback", "fs.downloadFile(base + 'bytes?size=1', 'user://user/x', '')", "-1", ""},
        {"upload of a missing file",
         "fs.uploadFile(base + 'upload', 'user://user/none', 'f', '', '{}', rec('t'))", "-1",
         "t:error:no such file or directory"},
        {"upload from outside", "fs.uploadFile(base + 'upload', '/etc/hostname', 'f', '', '{}', rec('t'))",
         "-1", "t:error:no such file or directory"},
        {"sub-package without a name", "fs.downloadSubpack(base + 'packs/', rec('t'))", "undefined",
         "t:error:no such file or directory"},
        {"sub-package named ..", "fs.downloadSubpack(base + 'packs/..', rec('t'))", "undefined",
         "t:error:no such file or directory"},
    };
    for (const Case& c : cases) {
        // Wrapping the call in String() turns a missing return value into "undefined", which the
        // sub-package cases expect.
        EXPECT_EQ(eval(std::string("String(") + c.call + ")"), c.result) << c.name;
        // Popping the line keeps each case's check to its own error. An empty log gives '', which
        // is what the no-callback case expects.
        EXPECT_EQ(eval("log.length ? log.pop() : ''"), c.logged) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(file("user/x")));
}

TEST_F(FsTransferTest, LoadFileWithSrcUsesLocalFilesAndAcceptsOnlyA200) {
    const std::string package = scratch.path() + "package.zip";
    testing::makeZip(package, {{"img/a.png", "png"}});
    // The archive holds img/a.png, so both the bare name and the slash-led name resolve inside it.
    ASSERT_TRUE(FileSystem::shared().loadArchive(package));
    write("user/local.txt", "local");

    eval(
        "fs.loadFileWithSrc('img/a.png', rec('pkg'), false);"
        "fs.loadFileWithSrc('/img/a.png', rec('extract'), true);"
        "fs.loadFileWithSrc('user://user/local.txt', rec('user'), false);"
        "fs.loadFileWithSrc('img/none.png', rec('none'), false);");
    // Without extraction an archive file comes back under its archive name. With extraction it is
    // copied under package/ in the work directory, and the slash-led name reaches the same entry.
    EXPECT_EQ(eval("log.join(' | ')"), "pkg:ok:img/a.png | extract:ok:" + file("package/img/a.png") +
                                           " | user:ok:" + file("user/local.txt") +
                                           " | none:error:no such file or directory");
    EXPECT_EQ(testing::readWhole(file("package/img/a.png")), "png");
    // Clearing the log leaves seen valid: logged has not run yet, so seen is still 0.
    eval("log = [];");

    eval("fs.loadFileWithSrc(base + 'bytes?size=4', rec('200'), false)");
    const std::string ok = logged(1);
    // Only the prefix is compared: the 7 characters of "200:ok:" plus the absolute tmp/tmp_ path,
    // because the rest of the name varies.
    EXPECT_EQ(ok.substr(0, 7 + file("tmp/tmp_").size()), "200:ok:" + file("tmp/tmp_")) << ok;

    // Another status is an error (no onHeader reaches the game), and its body is not kept.
    eval("fs.loadFileWithSrc(base + 'status/404', rec('404'), false)");
    const std::string failed = logged(1);
    // slice(10) drops "404:error:", leaving a JSON error whose code is the status and whose url is
    // the requested one.
    EXPECT_EQ(eval("var e = JSON.parse(log[log.length - 1].slice(10)); e.code + ' ' + (e.url === base + "
                   "'status/404')"),
              "404 true")
        << failed;
    size_t temporaryFiles = 0;
    // Counts the entries of tmp/: the 200 download left one file and the 404 left none.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(file("tmp"))) {
        ++temporaryFiles;
    }
    EXPECT_EQ(temporaryFiles, 1u);
}

TEST_F(FsTransferTest, AbortedDownloadsReportAbortOrAnError) {
    // abortNetworkTask takes the id that downloadFile returned. The stalled route never answers,
    // so the abort line is the only one that can arrive.
    eval(
        "var id = fs.downloadFile(base + 'stall', 'user://user/stalled', '', rec('plain'));"
        "tavix_native.abortNetworkTask(id);");
    EXPECT_EQ(logged(1), "plain:abort");
}

TEST_F(FsTransferTest, SubPackagesComeFromTheArchiveTheSubpacksRootOrTheNetwork) {
    const std::string package = scratch.path() + "package.zip";
    testing::makeZip(package, {{"inside.zip", "zip"}});
    ASSERT_TRUE(FileSystem::shared().loadArchive(package));
    // inside.zip is an entry of the loaded archive, so the call answers during eval with the entry
    // name, before any callbacks are run.
    eval("fs.downloadSubpack(base + 'packs/inside.zip', rec('mounted'))");
    EXPECT_EQ(eval("log.pop()"), "mounted:ok:inside.zip");

    eval("fs.downloadSubpack(base + 'bytes?size=7', rec('first'))");
    // A sub-package fetched over the network is saved under subpacks/ with the last URL segment as
    // its name, query included: 'bytes?size=7'.
    EXPECT_EQ(logged(1), "first:ok:" + file("subpacks/bytes?size=7"));
    EXPECT_EQ(testing::readWhole(file("subpacks/bytes?size=7")).size(), 7u);
    // The second call finds that saved file and answers during the call, so its line is popped
    // without logged.
    eval("fs.downloadSubpack(base + 'bytes?size=7', rec('again'))");
    EXPECT_EQ(eval("log.pop()"), "again:ok:" + file("subpacks/bytes?size=7"));
    // Brings seen to the current log length, because the pops above changed the log without going
    // through logged.
    seen = std::stoi(eval("log.length"));

    // A failed answer is an error and leaves nothing that a later call would take for the package.
    eval("fs.downloadSubpack(base + 'status/404', rec('missing'))");
    const std::string failed = logged(1);
    // Only the first 14 characters, "missing:error:", are compared, as the rest varies.
    EXPECT_EQ(failed.substr(0, 14), "missing:error:") << failed;
    // subpacks/404 is the name that 'status/404' would be saved under. Its absence means a later
    // call cannot take the error body for the package.
    EXPECT_FALSE(std::filesystem::exists(file("subpacks/404")));
}

// The file sent is the one the check opened, under its own name: a link put in its place at once
// (which another process may do while the transfer waits) is not read.
TEST_F(FsTransferTest, UploadSendsTheFileAndTheFormFields) {
    write("user/score.txt", "12345");
    const std::string secret = scratch.path() + "secret";
    testing::writeWhole(secret, "outside");
    eval(
        "fs.uploadFile(base + 'upload', 'user://user/score.txt', 'file', '{\"X-Token\":\"t\"}',"
        " '{\"name\":\"me\",\"level\":3}', rec('up'))");
    // The swap happens right after the call returns, before any callback has run. The echo must
    // still show score.txt and 12345, not the linked file.
    std::filesystem::rename(file("user/score.txt"), file("user/moved.txt"));
    std::filesystem::create_symlink(secret, file("user/score.txt"));
    const std::string lines = logged(2);
    // An upload's head reaches the game without its status.
    EXPECT_EQ(lines.substr(0, 26), "up:header:undefined | up:o") << lines;
    // slice(6) drops "up:ok:", leaving the server's JSON echo of the form fields and the uploaded
    // file.
    EXPECT_EQ(eval("var echo = JSON.parse(log[log.length - 1].slice(6));"
                   "[echo.fields.name, echo.fields.level, echo.files.file.filename, "
                   "echo.files.file.content].join()"),
              "me,3,score.txt,12345");
}

}  // namespace
}  // namespace tavix::test
