#include "oskit/app/AppPaths.h"
#include "oskit/foundation/AtomicFile.h"
#include "oskit/foundation/UserDefaults.h"
#include "tests/oskit/foundation/ScratchAppDataTest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace oskit {
namespace {

using UserDefaultsTest = ScratchAppDataTest;

TEST_F(UserDefaultsTest, ValuesSurviveANewProcessOnlyAfterSynchronize) {
    const std::string nul("a\0b", 3);
    {
        UserDefaults defaults("game.example:8080");
        defaults.setString("kept", "it's \"quoted\" \xE2\x9C\x93");
        defaults.setString(nul, nul);
        EXPECT_TRUE(defaults.synchronize());
        defaults.setString("unsynchronized", "x");
        // Another object of the suite sees the same values at once.
        EXPECT_EQ(UserDefaults("game.example:8080").stringForKey("unsynchronized"), "x");
    }
    UserDefaults::forgetLoadedSuites();
    UserDefaults later("game.example:8080");
    EXPECT_EQ(later.stringForKey("kept"), "it's \"quoted\" \xE2\x9C\x93");
    EXPECT_EQ(later.stringForKey(nul), nul);
    EXPECT_FALSE(later.hasObjectForKey("unsynchronized"));
    EXPECT_EQ(later.keys(), (std::vector<std::string>{nul, "kept"}));
    EXPECT_FALSE(UserDefaults("other").hasObjectForKey("kept"));
}

// What a program ending without its teardown (a stop signal) writes last: every suite it changed,
// those whose objects are gone too.
TEST_F(UserDefaultsTest, SynchronizeAllWritesEveryChangedSuite) {
    UserDefaults("one").setString("a", "1");
    UserDefaults two("two");
    two.setString("b", "2");
    EXPECT_TRUE(UserDefaults::synchronizeAll());
    UserDefaults::forgetLoadedSuites();
    EXPECT_EQ(UserDefaults("one").stringForKey("a"), "1");
    EXPECT_EQ(UserDefaults("two").stringForKey("b"), "2");
}

TEST_F(UserDefaultsTest, EverySuiteNameGetsItsOwnFileInsideThePreferencesFolder) {
    const std::string folder = AppPaths::libraryDirectory() + "/Preferences/";
    const std::pair<std::string, std::string> cases[] = {
        {"", "%.json"},
        {"..", "%2E..json"},
        {"../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd.json"},
        {"host:80", "host%3A80.json"},
        {"a%3A", "a%253A.json"},
        {".hidden", "%2Ehidden.json"},
    };
    for (const auto& [suite, file] : cases) {
        EXPECT_EQ(UserDefaults::suitePath(suite), folder + file) << suite;
        UserDefaults defaults(suite);
        defaults.setString("k", suite);
        ASSERT_TRUE(defaults.synchronize()) << suite;
    }
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().parent_path().string() + "/", folder) << entry.path();
            ++files;
        }
    }
    EXPECT_EQ(files, std::size(cases));
}

TEST_F(UserDefaultsTest, ADamagedFileReadsAsAnEmptySuiteAndIsSetAsideNotOverwritten) {
    for (const char* damaged : {"{\"k\": \"unterminated", "[1, 2]", "\xFF\xFE"}) {
        const std::string path = scratch.write("Library/Preferences/broken.json", damaged);
        UserDefaults defaults("broken");
        EXPECT_FALSE(defaults.hasObjectForKey("k")) << damaged;
        defaults.setString("k", "v");
        EXPECT_TRUE(defaults.synchronize());
        UserDefaults::forgetLoadedSuites();
        EXPECT_EQ(UserDefaults("broken").stringForKey("k"), "v");
        std::ifstream aside(path + ".unreadable");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), damaged) << "the old state is kept";
        UserDefaults::forgetLoadedSuites();
    }
}

TEST_F(UserDefaultsTest, TheDataFoldersAndTheFileAreTheUsersAlone) {
    AppPaths::setDataDirectory(scratch / "home/tavix");
    UserDefaults defaults(UserDefaults::standardSuiteName());
    defaults.setString("k", "v");
    ASSERT_TRUE(defaults.synchronize());
    const std::pair<std::string, unsigned> modes[] = {
        {AppPaths::dataDirectory(), 0700u},
        {AppPaths::libraryDirectory() + "/Preferences", 0700u},
        {UserDefaults::suitePath(UserDefaults::standardSuiteName()), 0600u},
    };
    for (const auto& [path, mode] : modes) {
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0) << path;
        EXPECT_EQ(status.st_mode & 0777, mode) << path;
    }
}

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
    testsupport::ScratchDirectory scratch("tavix-atomic");
    const std::string path = scratch / "sub/dir/file.json";
    ASSERT_TRUE(writeFileAtomically(path, "first, longer text"));
    ASSERT_TRUE(writeFileAtomically(path, "second"));
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "second");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch / "sub/dir"),
                            std::filesystem::directory_iterator()),
              1);
    // A folder in the way fails, and the old file stays.
    std::filesystem::create_directories(scratch / "blocked");
    EXPECT_FALSE(writeFileAtomically(scratch / "blocked", "x"));
}

}  // namespace
}  // namespace oskit
