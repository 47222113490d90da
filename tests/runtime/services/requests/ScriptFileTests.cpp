// tavix_native.require and loadArchive against a local server and real zip files.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "runtime/services/requests/ScriptFileFunctions.h"
#include "tests/runtime/services/files/GameFolderSandbox.h"
#include "tests/runtime/services/files/ZipMaker.h"
#include "tests/runtime/services/requests/ScriptRequestFixture.h"
#include "tests/support/LogCapture.h"

namespace tavix::test {
namespace {

// Adds the script-file functions and two served scripts on top of the request fixture. The routes
// are registered before the base SetUp starts the server, so they are in place for the first
// request.
class ScriptFileTest : public ScriptRequestTest {
protected:
    void SetUp() override {
        installScriptFileFunctions();
        server.server().Get("/scripts/lib.js", [this](const httplib::Request&, httplib::Response& response) {
            // Counts the fetches that reach the server, so a test can tell a cached require from a
            // download. It is atomic because the handler may run on a server thread while the test
            // reads it.
            ++libRequests;
            response.set_content("var fromLib = 40 + 2; function libTwice(x) { return 2 * x; }",
                                 "application/javascript");
        });
        server.server().Get("/scripts/empty.js", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("", "application/javascript");
        });
        ScriptRequestTest::SetUp();
    }

    std::atomic<int> libRequests{0};
};

TEST_F(ScriptFileTest, RequireRunsAServedScriptOnceFetchedAndLaterFromTheCache) {
    // require runs the script in global scope, so its var and function become globals: 42 + 2 * 4
    // gives 50.
    eval("tavix_native.require(base + 'scripts/lib.js')");
    EXPECT_EQ(eval("fromLib + libTwice(4)"), "50");
    // Setting fromLib to 0 first shows that the second require really runs the script again, since
    // it reads 42 afterwards.
    eval("fromLib = 0; tavix_native.require(base + 'scripts/lib.js')");
    EXPECT_EQ(eval("fromLib"), "42");
    EXPECT_EQ(libRequests.load(), 1) << "the second require reads the cached copy";
}

TEST_F(ScriptFileTest, MissingOrEmptyScriptsRunNothingAndSayWhy) {
    struct Case {
        const char* name;
        const char* url;
        const char* logged;
    };
    // Each url is script text spliced into the call. The relative path has no server prefix, so
    // its full log line can be matched.
    const Case cases[] = {
        {"error status", "base + 'status/404'", " does not exist."},
        {"nothing at the path", "'no/such/script.js'", "ERROR:no/such/script.js does not exist."},
        {"empty file", "base + 'scripts/empty.js'", " is empty."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LogCapture capture;
        eval("var ran = false;");
        // A failing require returns nothing; the reason appears only in the log.
        EXPECT_EQ(eval((std::string("tavix_native.require(") + test.url + ")").c_str()), "undefined");
        EXPECT_TRUE(capture.contains(test.logged)) << ::testing::PrintToString(capture.lines());
        EXPECT_EQ(eval("ran"), "false");
    }
    // The error page of the 404 was stored as its cache file; a second require must not run it.
    LogCapture capture;
    // The second require hits the cached 404 page. Finding no log line with "load " shows that
    // page is not loaded as a script.
    eval("tavix_native.require(base + 'status/404')");
    EXPECT_TRUE(capture.contains(" does not exist."));
    EXPECT_FALSE(capture.contains("load "));
}

TEST_F(ScriptFileTest, LoadArchiveMountsAZipWhoseFilesAreReadByPath) {
    // The package is among the game's own files, as a game can only mount those.
    const std::string zip = testing::makeZip(
        workDirectory.string() + "/pack.zip",
        {{"data/hello.txt", "inside the pack"}, {"code/extra.js", "var fromPack = 'packed';"}});
    // The path is spliced into a single-quoted script literal, so it must not contain a quote.
    eval(("var zip = '" + zip + "';").c_str());
    // A path with no file mounts nothing and returns false.
    EXPECT_EQ(eval("tavix_native.loadArchive(zip + '.missing')"), "false");
    EXPECT_EQ(eval("tavix_native.loadArchive(zip)"), "true");
    // Once the zip is mounted, a relative path finds its entry both for readResource and for
    // require.
    eval("tavix_native.readResource('data/hello.txt', recorder('read'), 0, false);");
    EXPECT_EQ(log(), "read:success:text[inside the pack]");
    eval("tavix_native.require('code/extra.js')");
    EXPECT_EQ(eval("fromPack"), "packed");
}

// Scripts and packages outside the game's roots are missing files to require and loadArchive.
TEST_F(ScriptFileTest, RequireAndLoadArchiveReachOnlyTheGamesRoots) {
    {
        // The script adds 1 to ran, so "1" means require ran it from that case's path and "0"
        // means it was refused.
        testing::GameFolderSandbox sandbox("x.js", "ran += 1;");
        for (const auto& c : sandbox.cases()) {
            eval(("var ran = 0; tavix_native.require(" + testing::GameFolderSandbox::scriptLiteral(c.path) +
                  "); String(ran)")
                     .c_str());
            EXPECT_EQ(eval("String(ran)"), c.allowed ? "1" : "0") << c.name;
        }
    }
    testing::TempDir folder;
    const std::string zip = testing::makeZip(folder.path() + "pack.zip", {{"data/hello.txt", "hello"}});
    // The same zip bytes are placed at every sandbox location, so only the path differs from case
    // to case.
    testing::GameFolderSandbox sandbox("x.zip", testing::readWhole(zip));
    for (const auto& c : sandbox.cases()) {
        EXPECT_EQ(eval(("String(tavix_native.loadArchive(" +
                        testing::GameFolderSandbox::scriptLiteral(c.path) + "))")
                           .c_str()),
                  c.allowed ? "true" : "false")
            << c.name;
    }
}

}  // namespace
}  // namespace tavix::test
