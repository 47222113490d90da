/*
 * Tests UserDefaults, a key-value store kept as one JSON file per suite name in the Preferences
 * folder under AppPaths::libraryDirectory(), and writeFileAtomically. Objects made for the same
 * suite name see one shared state in the process. synchronize writes one suite's file,
 * synchronizeAll writes every changed suite, and forgetLoadedSuites drops the loaded state, so
 * that a later object reads the file as a new process would. The ScratchAppDataTest fixture gives
 * each test a scratch folder, and the tests check file names, permissions, damaged files and a
 * write racing a synchronize.
 */
#include "oskit/app/AppPaths.h"
#include "oskit/foundation/AtomicFile.h"
#include "oskit/foundation/UserDefaults.h"
#include "oskit/foundation/ValueJson.h"
#include "tests/oskit/foundation/ScratchAppDataTest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace oskit {
namespace {

using UserDefaultsTest = ScratchAppDataTest;

TEST_F(UserDefaultsTest, ValuesSurviveANewProcessOnlyAfterSynchronize) {
    // A key and value holding a NUL byte check that strings are kept by their length, not cut at
    // the first zero.
    const std::string nul("a\0b", 3);
    {
        UserDefaults defaults("game.example:8080");
        // Quotes, an apostrophe and a UTF-8 check mark must survive the trip through the JSON file
        // unchanged.
        defaults.setString("kept", "it's \"quoted\" \xE2\x9C\x93");
        defaults.setString(nul, nul);
        EXPECT_TRUE(defaults.synchronize());
        // This is set after the synchronize, so it lives in memory only and must be missing after
        // the reload.
        defaults.setString("unsynchronized", "x");
        // Another object of the suite sees the same values at once.
        EXPECT_EQ(UserDefaults("game.example:8080").stringForKey("unsynchronized"), "x");
    }
    // Drops the in-process state, so the next object reads the suite from disk, as a fresh process
    // would.
    UserDefaults::forgetLoadedSuites();
    UserDefaults later("game.example:8080");
    EXPECT_EQ(later.stringForKey("kept"), "it's \"quoted\" \xE2\x9C\x93");
    EXPECT_EQ(later.stringForKey(nul), nul);
    EXPECT_FALSE(later.hasObjectForKey("unsynchronized"));
    // keys() is in byte order, not insertion order: "a\0b" comes before "kept" though it was set
    // later.
    EXPECT_EQ(later.keys(), (std::vector<std::string>{nul, "kept"}));
    EXPECT_FALSE(UserDefaults("other").hasObjectForKey("kept"));
}

// What a program ending without its teardown (a stop signal) writes last: every suite it changed,
// those whose objects are gone too.
TEST_F(UserDefaultsTest, SynchronizeAllWritesEveryChangedSuite) {
    // The temporary is destroyed at the end of this statement, yet synchronizeAll must still write
    // its change.
    UserDefaults("one").setString("a", "1");
    UserDefaults two("two");
    two.setString("b", "2");
    EXPECT_TRUE(UserDefaults::synchronizeAll());
    UserDefaults::forgetLoadedSuites();
    EXPECT_EQ(UserDefaults("one").stringForKey("a"), "1");
    EXPECT_EQ(UserDefaults("two").stringForKey("b"), "2");
}

// A stop signal's last synchronize may come while another thread changes the suite: a batch
// reaches the file whole or not at all, one that first removes every key too. Batch n sets every
// "k" key to n, and "extra" as well when n is odd; an even one removes every key first.
TEST_F(UserDefaultsTest, ASynchronizeRacingABatchWritesAllOfItOrNone) {
    // Each batch writes kKeys keys with one number, so a torn write shows up as keys that
    // disagree.
    constexpr int kKeys = 40;
    UserDefaults defaults("race");
    std::atomic<bool> stop{false};
    std::atomic<int> batches{0};
    std::thread writer([&] {
        for (int n = 1; n < 10'000'000 && !stop; ++n) {
            std::vector<UserDefaults::Change> changes;
            for (int k = 0; k < kKeys; ++k) {
                changes.push_back({"k" + std::to_string(k), Value(static_cast<long long>(n))});
            }
            if (n % 2 == 1) {
                changes.push_back({"extra", Value(static_cast<long long>(n))});
            }
            // The second argument is true for even batches: every key is removed first, so the
            // "extra" left by the previous odd batch must vanish in the same step.
            defaults.applyChanges(changes, n % 2 == 0);
            // Counts finished batches, so the main loop can wait until the writer has moved on.
            ++batches;
        }
    });
    // The writer ends however the test does.
    struct Ender {
        std::atomic<bool>& stop;
        std::thread& thread;
        // The destructor also runs when an ASSERT returns early, so the writer is stopped and
        // joined before defaults and stop go out of scope.
        ~Ender() {
            stop = true;
            thread.join();
        }
    } ender{stop, writer};
    // Each check once the writer has moved on, so that the two interleave even on one processor
    // (the deadline only guards a hang).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int partial = 0;
    for (int sync = 0; sync < 500; ++sync) {
        // Spins until at least one more batch has finished since the last check, or until the
        // deadline passes.
        for (const int seen = batches; batches == seen && std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::yield();
        }
        // synchronizeAll must reach the "race" suite, which defaults holds, while the writer is
        // changing it.
        ASSERT_TRUE(UserDefaults::synchronizeAll());
        std::ifstream file(UserDefaults::suitePath("race"));
        const std::optional<Value> values = valueFromJson(std::string(std::istreambuf_iterator<char>(file), {}));
        ASSERT_TRUE(values && values->isDictionary());
        // The file's batch number is read from k0, and every other key must match it.
        const std::int64_t n = (*values)["k0"].integerValue();
        int same = 0;
        for (int k = 0; k < kKeys; ++k) {
            same += (*values)["k" + std::to_string(k)].integerValue() == n ? 1 : 0;
        }
        // After an odd batch "extra" holds n. After an even batch it must be absent, since that
        // batch cleared every key first.
        const bool extraRight = n % 2 == 1 ? (*values)["extra"].integerValue() == n : (*values)["extra"].isAbsent();
        // n > 0 also counts a file that holds no batch yet as partial.
        partial += n > 0 && same == kKeys && extraRight ? 0 : 1;
    }
    EXPECT_EQ(partial, 0) << "of 500 files written";
}

TEST_F(UserDefaultsTest, EverySuiteNameGetsItsOwnFileInsideThePreferencesFolder) {
    const std::string folder = AppPaths::libraryDirectory() + "/Preferences/";
    // Suite names are percent-encoded into file names: "%" becomes "%25", "/" becomes "%2F", ":"
    // becomes "%3A", and a leading "." becomes "%2E". So no name can reach outside the folder or
    // make a hidden file, and "a%3A" cannot collide with "a:". The empty name maps to "%.json".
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
        // Each suite is written, so the scan below can count one real file per name.
        ASSERT_TRUE(defaults.synchronize()) << suite;
    }
    size_t files = 0;
    // Every regular file anywhere under the scratch tree must sit directly in the Preferences
    // folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().parent_path().string() + "/", folder) << entry.path();
            ++files;
        }
    }
    EXPECT_EQ(files, std::size(cases));
}

TEST_F(UserDefaultsTest, ADamagedFileReadsAsAnEmptySuiteAndIsSetAsideNotOverwritten) {
    // Three kinds of damage: JSON that is cut off, valid JSON that is not an object, and bytes
    // that are not UTF-8.
    for (const char* damaged : {"{\"k\": \"unterminated", "[1, 2]", "\xFF\xFE"}) {
        const std::string path = scratch.write("Library/Preferences/broken.json", damaged);
        UserDefaults defaults("broken");
        EXPECT_FALSE(defaults.hasObjectForKey("k")) << damaged;
        defaults.setString("k", "v");
        // Writing the new state must not overwrite the damaged file: it is set aside as path +
        // ".unreadable" with its bytes intact.
        EXPECT_TRUE(defaults.synchronize());
        UserDefaults::forgetLoadedSuites();
        EXPECT_EQ(UserDefaults("broken").stringForKey("k"), "v");
        std::ifstream aside(path + ".unreadable");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), damaged) << "the old state is kept";
        // Reset, so that in the next round the object reads the newly written damaged file and not
        // the state in memory.
        UserDefaults::forgetLoadedSuites();
    }
}

TEST_F(UserDefaultsTest, TheDataFoldersAndTheFileAreTheUsersAlone) {
    // Points the data directory at a folder that does not exist yet, so synchronize must create
    // every folder with the mode checked below.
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
        // Only the permission bits are compared: 0700 for the folders and 0600 for the file, so
        // only the owner has access.
        EXPECT_EQ(status.st_mode & 0777, mode) << path;
    }
}

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
    testsupport::ScratchDirectory scratch("tavix-atomic");
    const std::string path = scratch / "sub/dir/file.json";
    ASSERT_TRUE(writeFileAtomically(path, "first, longer text"));
    // A shorter second write must leave no tail of the longer first text.
    ASSERT_TRUE(writeFileAtomically(path, "second"));
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "second");
    // Exactly one entry remains in the folder, so no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch / "sub/dir"),
                            std::filesystem::directory_iterator()),
              1);
    // A folder in the way fails, and the old file stays.
    std::filesystem::create_directories(scratch / "blocked");
    // A directory at the target path makes the write fail.
    EXPECT_FALSE(writeFileAtomically(scratch / "blocked", "x"));
}

}  // namespace
}  // namespace oskit
