#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/ValueJson.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/services/storage/BufferedStorage.h"
#include "runtime/services/storage/LocalStorage.h"
#include "runtime/services/storage/SqliteStorage.h"
#include "runtime/services/storage/StorageBackend.h"
#include "runtime/services/storage/WebStorage.h"
#include "runtime/services/storage/WebStorageFunctions.h"
#include "tests/runtime/services/storage/StorageTestSupport.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace tavix::test {
namespace {

constexpr const char* kPage = "http://Game.Example:8080/play/index.html";

// Texts a game may store: quotes, apostrophes, NUL, non-ASCII, SQL and JSON syntax, empty, and
// 16-bit strings that are no UTF-16 (a compressed save): lone surrogates, a low one before a high
// one, and the form the user-defaults file marks keys with. Each is a key with a value of its own
// and the prefix of a key with an empty value.
constexpr const char* kSamples = R"(
var samples = ["it's", 'say "hi"', "nul\u0000inside", "\u00e9\u4e2d\ud83d\ude00", "'); DROP TABLE data; --",
               "{\"a\":[1]}\\", "", " ", "\ud800", "a\udc00c", "\udc00\ud800", "x\udbff", "\u0000\udfff\u0000",
               "\u0000wtf8:", "\u0000wtf8:7aCA"];
function storeAll(kind) {
    samples.forEach(function (s, i) {
        tavix_native[kind + 'SetItem'](s, s + '|' + i);
        tavix_native[kind + 'SetItem']('empty:' + s, '');
    });
}
function readAll(kind) {
    return samples.map(function (s, i) {
        var v = tavix_native[kind + 'GetItem'](s), e = tavix_native[kind + 'GetItem']('empty:' + s);
        return v === s + '|' + i && e === '' ? 'ok' : JSON.stringify([v, e]);
    }).join(',');
}
var allOk = samples.map(function () { return 'ok'; }).join(',');
// The key list names every key exactly once, as it was set.
function keysListed() {
    var keys = JSON.parse(tavix_native.localStorageGetItemKeyList()).keys;
    var expected = samples.concat(samples.map(function (s) { return 'empty:' + s; }));
    return JSON.stringify(keys.sort()) === JSON.stringify(expected.sort()) || JSON.stringify(keys);
}
)";

class WebStorageTest : public StorageScriptTest {
protected:
    void SetUp() override {
        StorageScriptTest::SetUp();
        // Session values last as long as the process: each test starts as a new one would.
        WebStorage::forgetSessions();
        installWebStorageFunctions();
        start();
        eval(kSamples);
    }
    void TearDown() override {
        WebStorage::shutdown();
        StorageScriptTest::TearDown();
    }
    // A context stop and a new start, as a reload does; `newProcess` also forgets what this
    // process read of the user defaults.
    void restart(const std::string& url, bool newProcess) {
        // A new process reads what the last one stored: its final commit is not what these tests
        // look at, and on a loaded machine a large one can outlast kFinalCommitTimeout.
        if (newProcess) {
            EXPECT_TRUE(WebStorage::flush(std::chrono::seconds(20)));
        }
        WebStorage::shutdown();
        if (newProcess) {
            oskit::UserDefaults::forgetLoadedSuites();
        }
        WebStorage::init(url);
    }
    std::string dbPath() const { return scratch / "work/store/local.db"; }
    // Waits for the writer thread alone (the run loop does not run); the deadline only guards a hang.
    static bool waitUntilCommitted() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (WebStorage::hasPendingChanges() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return !WebStorage::hasPendingChanges();
    }
    size_t errorsWith(const std::string& text) const {
        size_t count = 0;
        for (const auto& line : linesWithTag("ERROR")) {
            count += line.text.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// The value under `key` as a connection to the sqlite file sees it.
std::optional<std::string> valueIn(sqlite3* connection, const std::string& key) {
    sqlite3_stmt* statement = nullptr;
    std::optional<std::string> value;
    sqlite3_prepare_v2(connection, "select value from data where key = ?1", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW) {
        value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                            static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
    }
    sqlite3_finalize(statement);
    return value;
}

// What another program reads of localStorage (the last commit): the value under `key` in the
// sqlite file at `db`, or in the user-defaults suite at `suite` when `db` is empty.
std::optional<std::string> committedValue(const std::string& db, const std::string& suite,
                                          const std::string& key) {
    if (db.empty()) {
        const std::optional<oskit::Value> values = oskit::valueFromJson(readFile(suite));
        const oskit::Value* value = values ? &(*values)[key] : nullptr;
        return value && value->isString() ? std::optional(value->string()) : std::nullopt;
    }
    sqlite3* connection = nullptr;
    std::optional<std::string> value;
    if (sqlite3_open_v2(db.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        value = valueIn(connection, key);
    }
    sqlite3_close(connection);
    return value;
}

// Changes are read at once and reach the disk in one commit: a while after the batch began (on the
// run loop), at once when the batch grows large (on the writer thread, without the loop), and at
// flush, which returns once they are on the disk. Another program sees only commits;
// the key list's size counts what is not committed yet, as a mini game's storage information does.
TEST_F(WebStorageTest, ChangesAreReadAtOnceAndCommittedInBatchesInBothBackends) {
    const std::string suite = oskit::UserDefaults::suitePath("game.example:8080");
    for (const char* db : {"store/local.db", ""}) {
        SCOPED_TRACE(*db ? "sqlite" : "user defaults");
        setOptionString("localStorageDb", db);
        WebStorage::init(kPage);
        const std::string path = *db ? dbPath() : "";
        auto committed = [&](const std::string& key) { return committedValue(path, suite, key); };
        eval("tavix_native.localStorageClear(); tavix_native.localStorageSetItem('a', '1');");
        WebStorage::flush();
        EXPECT_EQ(committed("a"), "1");

        eval(
            "tavix_native.localStorageSetItem('a', '2'); tavix_native.localStorageSetItem('b', '3');"
            "tavix_native.localStorageRemoveItem('b'); tavix_native.localStorageSetItem('c', "
            "'y'.repeat(300000));");
        EXPECT_EQ(
            text("[tavix_native.localStorageGetItem('a'), tavix_native.localStorageGetItem('b')].join()"),
            "2,");
        EXPECT_GE(
            std::stoi(text("String(JSON.parse(tavix_native.localStorageGetItemKeyList()).currentSize)")),
            290);
        EXPECT_EQ(committed("a"), "1");
        EXPECT_TRUE(WebStorage::hasPendingChanges());
        // The loop's timer; the deadline only guards a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (WebStorage::hasPendingChanges() && std::chrono::steady_clock::now() < deadline) {
            oskit::RunLoop::main().runOnce(0.05);
        }
        EXPECT_EQ(committed("a"), "2");
        EXPECT_EQ(committed("b"), std::nullopt);

        // Past so many changes, or so many bytes, the batch goes to the writer before the call returns.
        text("for (var i = 0; i < " + std::to_string(WebStorage::kCommitChanges) +
             "; ++i) tavix_native.localStorageSetItem('k' + i, 'v' + i);");
        EXPECT_TRUE(waitUntilCommitted());
        EXPECT_EQ(committed("k" + std::to_string(WebStorage::kCommitChanges - 1)),
                  "v" + std::to_string(WebStorage::kCommitChanges - 1));
        text("tavix_native.localStorageSetItem('big', 'x'.repeat(" +
             std::to_string(WebStorage::kCommitBytes) + "));");
        EXPECT_TRUE(waitUntilCommitted());
        EXPECT_EQ(committed("big").value_or("").size(), WebStorage::kCommitBytes);

        eval("tavix_native.localStorageClear();");
        EXPECT_EQ(committed("a"), "2");
        EXPECT_TRUE(WebStorage::flush());
        EXPECT_EQ(committed("a"), std::nullopt);
        WebStorage::shutdown();
    }
}

// Another program's lock on the sqlite file: a commit waits for it (the busy time-out) on the
// writer thread, so that a write lock held a moment costs nothing; reads and changes go on meanwhile,
// a flush waits no longer than it is told, and the batch is written once the lock is gone.
TEST_F(WebStorageTest, AnotherProgramsLockDelaysCommitsButNeverTheGameOrAFlushPastItsTimeOut) {
    setOptionString("localStorageDb", "store/local.db");
    WebStorage::init(kPage);
    eval("tavix_native.localStorageSetItem('a', '1');");
    ASSERT_TRUE(WebStorage::flush());

    const struct {
        const char* name;
        const char* lock;  // what the other connection runs
        bool releasedSoon;
    } cases[] = {
        {"a writer, for a moment", "BEGIN IMMEDIATE;", true},
        {"a writer, past the flush's time-out", "BEGIN IMMEDIATE;", false},
        {"a reader, past the flush's time-out", "BEGIN; SELECT count(*) FROM data;", false},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string value = std::to_string(++round);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(dbPath().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, c.lock, nullptr, nullptr, nullptr), SQLITE_OK);
        const size_t errorsBefore = linesWithTag("ERROR").size();
        text("tavix_native.localStorageSetItem('a', '" + value +
             "'); tavix_native.localStorageSetItem('b', '" + value + "');");
        if (c.releasedSoon) {
            std::thread release([other] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
            });
            // The release comes long before the writer's busy time-out ends and the flush gives up.
            EXPECT_TRUE(WebStorage::flush(std::chrono::milliseconds(4000)));
            release.join();
            EXPECT_EQ(linesWithTag("ERROR").size(), errorsBefore);
        } else {
            const auto begun = std::chrono::steady_clock::now();
            EXPECT_FALSE(WebStorage::flush(std::chrono::milliseconds(200)));
            EXPECT_LT(std::chrono::steady_clock::now() - begun, SqliteStorage::kBusyTimeout);
            EXPECT_TRUE(WebStorage::hasPendingChanges());
            EXPECT_GT(errorsWith("not committed within"), 0u);
            text("tavix_native.localStorageSetItem('c', '" + value + "');");
            EXPECT_EQ(text("['a', 'b', 'c'].map(tavix_native.localStorageGetItem).join()"),
                      value + "," + value + "," + value);
            // A new connection could not read while the writer waits to commit: the lock holder's does.
            EXPECT_EQ(valueIn(other, "a"), std::to_string(round - 1));
            sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
            // Written by the writer within its busy time-out, without another call.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (committedValue(dbPath(), "", "b") != value &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_EQ(committedValue(dbPath(), "", "b"), value);
            EXPECT_NE(committedValue(dbPath(), "", "c"), value);
            EXPECT_TRUE(WebStorage::flush());
            EXPECT_EQ(committedValue(dbPath(), "", "c"), value);
        }
        sqlite3_close(other);
        EXPECT_EQ(committedValue(dbPath(), "", "a"), value);
        EXPECT_EQ(committedValue(dbPath(), "", "b"), value);
    }
}

// A write that fails (here the user-defaults file cannot replace the folder in its place) keeps its
// changes, readable meanwhile, and is tried again after a pause that grows with each failure, not
// over and over; a flush tries at once.
TEST_F(WebStorageTest, AFailedCommitIsTriedAgainWithGrowingPausesAndAtFlush) {
    setOptionString("localStorageDb", "");
    WebStorage::init(kPage);
    const std::string suite = oskit::UserDefaults::suitePath("game.example:8080");
    std::filesystem::create_directories(suite);
    eval("tavix_native.localStorageSetItem('a', '1');");
    EXPECT_FALSE(WebStorage::flush());
    EXPECT_EQ(errorsWith("write failed"), 1u);
    // Tried again after one second, then after two more: a busy machine makes fewer tries, never more.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3500);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LE(errorsWith("write failed"), 3u);
    EXPECT_TRUE(WebStorage::hasPendingChanges());
    EXPECT_EQ(text("tavix_native.localStorageGetItem('a')"), "1");

    std::filesystem::remove(suite);
    EXPECT_TRUE(WebStorage::flush());
    EXPECT_EQ(committedValue("", suite, "a"), "1");
}

// A process killed outright keeps each commit whole and loses only the batch under way; the file
// is sound for the next run.
TEST(WebStorageCrash, AKilledProcessKeepsEveryCommitWholeInBothBackends) {
    testsupport::ScratchDirectory scratch("tavix-storage-crash");
    oskit::AppPaths::setDataDirectory(scratch / "data");
    oskit::UserDefaults::forgetLoadedSuites();
    const std::string db = scratch / "local.db";
    auto open = [&](bool sqlite) -> std::unique_ptr<StorageBackend> {
        if (sqlite) {
            return std::make_unique<SqliteStorage>(db);
        }
        return std::make_unique<LocalStorage>("crash.example");
    };
    for (const bool sqlite : {true, false}) {
        SCOPED_TRACE(sqlite ? "sqlite" : "user defaults");
        EXPECT_EXIT(
            {
                std::unique_ptr<StorageBackend> backend = open(sqlite);
                backend->setItem("kept", "1");
                backend->setItem("also", "2");
                backend->commit();
                backend->setItem("kept", "changed");
                backend->setItem("lost", std::string(100000, 'l'));
                backend->removeItem("also");
                std::raise(SIGKILL);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        oskit::UserDefaults::forgetLoadedSuites();
        std::unique_ptr<StorageBackend> backend = open(sqlite);
        bool missing = true;
        EXPECT_EQ(backend->getItem("kept", missing), "1");
        EXPECT_EQ(backend->getItem("also", missing), "2");
        backend->getItem("lost", missing);
        EXPECT_TRUE(missing);
        EXPECT_EQ(backend->storedUnits(), 4u + 1u + 4u + 1u);
    }
    oskit::UserDefaults::forgetLoadedSuites();
    oskit::AppPaths::reset();
}

// The writer thread's commit is as atomic as the old one: a process killed while it writes (at
// several moments after the hand-over) leaves a file with the whole batch or none of it.
TEST(WebStorageCrash, AProcessKilledWhileTheWriterWritesKeepsTheBatchWholeOrNotAtAll) {
    testsupport::ScratchDirectory scratch("tavix-storage-crash");
    oskit::AppPaths::setDataDirectory(scratch / "data");
    const std::string db = scratch / "local.db";
    auto open = [&](bool sqlite) -> std::unique_ptr<StorageBackend> {
        if (sqlite) {
            return std::make_unique<SqliteStorage>(db);
        }
        return std::make_unique<LocalStorage>("crash.example");
    };
    constexpr int kItems = 300;
    for (const bool sqlite : {true, false}) {
        for (const int delayMicroseconds : {0, 100, 1000, 5000}) {
            SCOPED_TRACE(std::string(sqlite ? "sqlite" : "user defaults") + ", killed after " +
                         std::to_string(delayMicroseconds) + " us");
            std::filesystem::remove(db);
            std::filesystem::remove(oskit::UserDefaults::suitePath("crash.example"));
            oskit::UserDefaults::forgetLoadedSuites();
            EXPECT_EXIT(
                {
                    BufferedStorage storage(open(sqlite));
                    for (int i = 0; i < kItems; ++i) {
                        storage.setItem("k" + std::to_string(i), "first");
                    }
                    if (!storage.flush(std::chrono::seconds(20))) {
                        std::_Exit(1);
                    }
                    for (int i = 0; i < kItems; ++i) {
                        storage.setItem("k" + std::to_string(i), std::string(1000, 's'));
                    }
                    storage.removeItem("k0");
                    storage.commit();
                    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
                    std::raise(SIGKILL);
                },
                ::testing::KilledBySignal(SIGKILL), "");
            oskit::UserDefaults::forgetLoadedSuites();
            std::optional<std::map<std::string, std::string>> items = open(sqlite)->readItems();
            ASSERT_TRUE(items);
            const bool second = !items->contains("k0");
            EXPECT_EQ(items->size(), second ? kItems - 1u : kItems);
            for (const auto& [key, value] : *items) {
                EXPECT_EQ(value, second ? std::string(1000, 's') : "first") << key;
            }
        }
    }
    oskit::UserDefaults::forgetLoadedSuites();
    oskit::AppPaths::reset();
}

// At a stop signal whose flush timed out, the app synchronizes every user-defaults suite while the
// writer may be applying a batch: the file gets all of the batch or none. Batch n sets every "k"
// item to n, and "extra" as well when n is odd; an even one is a clear first.
TEST(WebStorageStop, ASynchronizeRacingTheWritersBatchWritesAllOfItOrNone) {
    testsupport::ScratchDirectory scratch("tavix-storage-stop");
    oskit::AppPaths::setDataDirectory(scratch / "data");
    oskit::UserDefaults::forgetLoadedSuites();
    constexpr int kItems = 40;
    LocalStorage storage("stop.example");
    std::atomic<bool> stop{false};
    std::atomic<int> batches{0};
    std::thread writer([&] {
        for (int n = 1; n < 10'000'000 && !stop; ++n) {
            StorageBatch batch;
            batch.cleared = n % 2 == 0;
            for (int i = 0; i < kItems; ++i) {
                batch.items["k" + std::to_string(i)] = std::to_string(n);
            }
            if (n % 2 == 1) {
                batch.items["extra"] = std::to_string(n);
            }
            storage.writeBatch(batch);
            ++batches;
        }
    });
    // Checked from the first batch on, while the writer goes on (the deadline only guards a hang).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (batches == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    int partial = 0;
    for (int sync = 0; sync < 2000; ++sync) {
        oskit::UserDefaults::synchronizeAll();
        std::ifstream file(oskit::UserDefaults::suitePath("stop.example"));
        const std::optional<oskit::Value> values =
            oskit::valueFromJson(std::string(std::istreambuf_iterator<char>(file), {}));
        if (!values || !values->isDictionary()) {
            ++partial;
            continue;
        }
        const std::string n = (*values)["k0"].string();
        int same = 0;
        for (int i = 0; i < kItems; ++i) {
            same += (*values)["k" + std::to_string(i)].string() == n ? 1 : 0;
        }
        const bool odd = !n.empty() && (n.back() - '0') % 2 == 1;
        const bool extraRight = odd ? (*values)["extra"].string() == n : (*values)["extra"].isAbsent();
        partial += !n.empty() && same == kItems && extraRight ? 0 : 1;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(partial, 0) << "of 2000 files written";
    oskit::UserDefaults::forgetLoadedSuites();
    oskit::AppPaths::reset();
}

TEST_F(WebStorageTest, LocalValuesRoundTripExactlyAndSurviveARestartInBothBackends) {
    for (const char* db : {"store/local.db", ""}) {
        SCOPED_TRACE(*db ? "sqlite" : "user defaults");
        setOptionString("localStorageDb", db);
        WebStorage::init(kPage);
        eval("tavix_native.localStorageClear(); storeAll('localStorage');");
        EXPECT_EQ(text("readAll('localStorage')"), text("allOk"));
        EXPECT_EQ(text("keysListed()"), "true");
        EXPECT_EQ(text("String(tavix_native.localStorageGetItem('absent'))"), "null");
        // The value with a NUL is not the value cut at the NUL.
        EXPECT_EQ(text("var v = tavix_native.localStorageGetItem('nul\\u0000inside'); v.length + ':' + "
                       "v.charCodeAt(3)"),
                  "12:0");

        restart(kPage, true);
        EXPECT_EQ(text("readAll('localStorage')"), text("allOk"));
        EXPECT_EQ(text("keysListed()"), "true");
        eval(
            "tavix_native.localStorageRemoveItem(\"it's\"); tavix_native.localStorageSetItem('', "
            "'replaced');");
        EXPECT_EQ(text("String(tavix_native.localStorageGetItem(\"it's\"))"), "null");
        EXPECT_EQ(text("tavix_native.localStorageGetItem('')"), "replaced");
        EXPECT_EQ(text("tavix_native.localStorageGetItem('say \"hi\"')"), "say \"hi\"|1");

        eval("tavix_native.localStorageClear();");
        restart(kPage, true);
        EXPECT_EQ(text("String(tavix_native.localStorageGetItem('say \"hi\"'))"), "null");
        WebStorage::shutdown();
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dbPath()));
    EXPECT_TRUE(std::filesystem::is_regular_file(oskit::UserDefaults::suitePath("game.example:8080")));
}

// A user-defaults file of an earlier build: every key and value a plain text, one key even
// starting with the mark that keys the file cannot hold as they are get now. All read as they were;
// items that are plain UTF-8 stay plain texts in the file, so an earlier build still reads them.
// Scripts keep their key lists while the count stands still, so every call that may change either
// storage moves it on, and a restart never brings an earlier count back.
TEST_F(WebStorageTest, ChangeCountMovesWithEveryChangeAndNeverRepeats) {
    WebStorage::init(kPage);
    const char* changes[] = {
        "tavix_native.localStorageSetItem('k', 'v')", "tavix_native.localStorageSetItem('k', 'v')",
        "tavix_native.localStorageRemoveItem('k')",   "tavix_native.localStorageRemoveItem('absent')",
        "tavix_native.localStorageClear()",           "tavix_native.sessionStorageSetItem('k', 'v')",
        "tavix_native.sessionStorageRemoveItem('k')", "tavix_native.sessionStorageClear()",
    };
    const char* reads[] = {"tavix_native.localStorageGetItem('k')",
                           "tavix_native.localStorageGetItemKeyList()",
                           "tavix_native.sessionStorageGetItem('k')"};
    double last = std::stod(text("String(tavix_native.webStorageChangeCount())"));
    for (const char* change : changes) {
        eval(change);
        const double now = std::stod(text("String(tavix_native.webStorageChangeCount())"));
        EXPECT_GT(now, last) << change;
        last = now;
    }
    for (const char* read : reads) {
        eval(read);
        EXPECT_EQ(std::stod(text("String(tavix_native.webStorageChangeCount())")), last) << read;
    }
    restart(kPage, false);
    EXPECT_GT(std::stod(text("String(tavix_native.webStorageChangeCount())")), last);
}

TEST_F(WebStorageTest, UserDefaultsFilesOfEarlierBuildsStillRead) {
    setOptionString("localStorageDb", "");
    const std::string path = oskit::UserDefaults::suitePath("game.example:8080");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path)
        << R"({"best":"1200","name":"\u661f\ud83d\ude00","nul":"a\u0000b","\u0000wtf8:old":"kept"})";
    WebStorage::init(kPage);
    eval(R"(
function get(key) { return JSON.stringify(tavix_native.localStorageGetItem(key)); }
function keys() { return JSON.stringify(JSON.parse(tavix_native.localStorageGetItemKeyList()).keys.sort()); }
)");
    EXPECT_EQ(text("[get('best'), get('name'), get('nul'), get('\\u0000wtf8:old')].join()"),
              "\"1200\",\"\u661f\U0001F600\",\"a\\u0000b\",\"kept\"");
    EXPECT_EQ(text("keys()"), R"(["\u0000wtf8:old","best","name","nul"])");

    // Set again, the old entry gives way to the new one; removed, neither is left.
    eval(
        "tavix_native.localStorageSetItem('\\u0000wtf8:old', 'new'); "
        "tavix_native.localStorageSetItem('best', '1300');"
        "tavix_native.localStorageSetItem('\\ud800', '\\udc00');");
    restart(kPage, true);
    EXPECT_EQ(text("[get('\\u0000wtf8:old'), get('best'), get('\\ud800'), keys()].join()"),
              R"("new","1300","\udc00",["\u0000wtf8:old","best","name","nul","\ud800"])");
    eval("tavix_native.localStorageRemoveItem('\\u0000wtf8:old');");
    restart(kPage, true);
    EXPECT_EQ(text("[get('\\u0000wtf8:old'), keys()].join()"), R"(null,["best","name","nul","\ud800"])");

    std::ifstream file(path);
    std::stringstream contents;
    contents << file.rdbuf();
    const std::optional<oskit::Value> values = oskit::valueFromJson(contents.str());
    ASSERT_TRUE(values);
    EXPECT_EQ((*values)["best"], oskit::Value("1300"));
    EXPECT_EQ((*values)["nul"], oskit::Value(std::string("a\0b", 3)));
}

// localStorage holds 5 Mi UTF-16 code units of keys and values per game. A set that would grow it
// past that is refused (false) and leaves the stored value as it was; sets that do not grow an
// item, removes and clears go on working; data stored past the quota before stays readable.
TEST_F(WebStorageTest, LocalStorageRefusesItemsPastItsQuotaInBothBackends) {
    eval(R"(
function set(key, value) { return String(tavix_native.localStorageSetItem(key, value)); }
function get(key) { var v = tavix_native.localStorageGetItem(key); return v === null ? 'null' : String(v.length); }
var full = 5 * 1024 * 1024;
var big = 'x'.repeat(full - 2);
)");
    for (const char* db : {"store/local.db", ""}) {
        SCOPED_TRACE(*db ? "sqlite" : "user defaults");
        setOptionString("localStorageDb", db);
        WebStorage::init(kPage);
        eval("tavix_native.localStorageClear();");
        // 'a' and its value take all but one unit, 'b' with an empty value the last one.
        EXPECT_EQ(text("[set('a', big), set('b', ''), set('c', ''), get('c')].join()"),
                  "undefined,undefined,false,null");
        // A longer value for 'b' is refused and 'b' keeps its own; a shorter 'a' frees a unit,
        // which a surrogate pair (two units) does not fit and a lone surrogate (one) does.
        EXPECT_EQ(text("[set('b', 'y'), get('b'), set('a', big.slice(1)), set('b', '\\ud83d\\ude00'), "
                       "set('b', '\\udbff'), get('b')].join()"),
                  "false,0,undefined,false,undefined,1");

        // A new process counts what is stored, the lone surrogate as one unit.
        restart(kPage, true);
        EXPECT_EQ(text("[set('c', ''), get('a')].join()"), "false," + std::to_string(5 * 1024 * 1024 - 3));
        eval("tavix_native.localStorageRemoveItem('a');");
        EXPECT_EQ(text("[set('c', big.slice(1)), set('d', ''), get('c')].join()"),
                  "undefined,false," + std::to_string(5 * 1024 * 1024 - 3));
        eval("tavix_native.localStorageClear();");
        EXPECT_EQ(text("set('a', big)"), "undefined");

        // Stored past the quota before it existed: readable, and only shrinking sets pass.
        eval("tavix_native.localStorageClear();");
        WebStorage::backend()->setItem("old", std::string(6 * 1024 * 1024, 'o'));
        restart(kPage, true);
        EXPECT_EQ(text("[get('old'), set('new', ''), set('old', 'o'.repeat(6 * 1024 * 1024)), "
                       "set('old', 'short'), get('old'), set('new', '')].join()"),
                  std::to_string(6 * 1024 * 1024) + ",false,undefined,undefined,5,undefined");
        eval("tavix_native.localStorageClear();");
        WebStorage::shutdown();
    }
}

TEST_F(WebStorageTest, SqliteKeyListIsExactJson) {
    setOptionString("localStorageDb", "store/local.db");
    WebStorage::init(kPage);
    eval(
        "tavix_native.localStorageSetItem('a\"b', '1'); tavix_native.localStorageSetItem('c\\u0000d\\n', "
        "'2');"
        "tavix_native.localStorageSetItem('\\u00e9', '3');");
    struct stat info {};
    ASSERT_EQ(::stat(dbPath().c_str(), &info), 0);
    const std::string expected =
        "{\"limitSize\":10240,\"currentSize\":" + std::to_string(info.st_size / 1024) +
        ",\"keys\":[\"a\\\"b\",\"c\\u0000d\\n\",\"\xC3\xA9\"]}";
    EXPECT_EQ(text("tavix_native.localStorageGetItemKeyList()"), expected);
    // The same text a browser's JSON.stringify writes for the parsed object.
    EXPECT_EQ(text("var l = tavix_native.localStorageGetItemKeyList(); JSON.stringify(JSON.parse(l)) === l"),
              "true");

    // A file that cannot be examined reports 2 kilobytes.
    std::filesystem::remove(dbPath());
    EXPECT_EQ(text("JSON.parse(tavix_native.localStorageGetItemKeyList()).currentSize"), "2");
}

TEST_F(WebStorageTest, RelativeAndAbsoluteDatabaseNamesAndTheUserDefaultsKeyList) {
    setOptionString("localStorageDb", "deep/er/local.db");
    WebStorage::init(kPage);
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch / "work/deep/er/local.db"));

    setOptionString("localStorageDb", scratch / "elsewhere/abs.db");
    restart(kPage, false);
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch / "elsewhere/abs.db"));

    setOptionString("localStorageDb", "");
    restart(kPage, false);
    eval("tavix_native.localStorageSetItem('k\"', 'v'); tavix_native.localStorageSetItem('a', 'v');");
    // The user-defaults suite lists its keys as well (sorted), in the same JSON.
    EXPECT_EQ(text("tavix_native.localStorageGetItemKeyList()"),
              "{\"limitSize\":10240,\"currentSize\":0,\"keys\":[\"a\",\"k\\\"\"]}");
}

TEST_F(WebStorageTest, SessionValuesLastThroughReloadsAndStaySeparatePerIdentification) {
    WebStorage::init("http://a.example:81/index.html");
    eval("storeAll('sessionStorage');");
    EXPECT_EQ(text("readAll('sessionStorage')"), text("allOk"));

    restart("https://B.example/other.html", false);
    EXPECT_EQ(WebStorage::currentIdentification(), "b.example");
    EXPECT_EQ(text("String(tavix_native.sessionStorageGetItem(\"it's\"))"), "null");
    eval("tavix_native.sessionStorageSetItem(\"it's\", 'b');");

    restart("http://A.EXAMPLE:81/again.html", false);
    EXPECT_EQ(text("readAll('sessionStorage')"), text("allOk"));
    eval("tavix_native.sessionStorageRemoveItem(\"it's\");");
    EXPECT_EQ(text("String(tavix_native.sessionStorageGetItem(\"it's\"))"), "null");
    eval("tavix_native.sessionStorageClear();");
    EXPECT_EQ(text("String(tavix_native.sessionStorageGetItem('say \"hi\"'))"), "null");

    restart("https://b.example/", false);
    EXPECT_EQ(text("tavix_native.sessionStorageGetItem(\"it's\")"), "b");

    // The keys in the order each was first set (setting one again keeps its place), through a
    // reload too, written as JSON.stringify writes them.
    eval(
        "tavix_native.sessionStorageClear(); ['b', 'a', '\\ud800', 'c\\n', 'a'].forEach(function (k) {"
        "tavix_native.sessionStorageSetItem(k, k); }); tavix_native.sessionStorageRemoveItem('b');"
        "tavix_native.sessionStorageSetItem('b', '');");
    restart("https://b.example/", false);
    EXPECT_EQ(text("tavix_native.sessionStorageGetItemKeyList()"), R"(["a","\ud800","c\n","b"])");
    EXPECT_EQ(
        text("var l = tavix_native.sessionStorageGetItemKeyList(); JSON.stringify(JSON.parse(l)) === l"),
        "true");

    // A mini game is known by the option, not by a page.
    native.setRunMode(1);
    setOptionString("wx.identification", "mini.game");
    restart("", false);
    EXPECT_EQ(WebStorage::currentIdentification(), "mini.game");
    EXPECT_EQ(text("String(tavix_native.sessionStorageGetItem(\"it's\"))"), "null");
}

TEST_F(WebStorageTest, WithoutARunningContextGetsAreMissingAndChangesAreDropped) {
    eval(
        "tavix_native.localStorageSetItem('k', 'v'); tavix_native.sessionStorageSetItem('k', 'v');"
        "tavix_native.localStorageRemoveItem('k'); tavix_native.localStorageClear();"
        "tavix_native.sessionStorageRemoveItem('k'); tavix_native.sessionStorageClear();");
    EXPECT_EQ(text("[tavix_native.localStorageGetItem('k'), tavix_native.sessionStorageGetItem('k')].join()"),
              ",");
    EXPECT_EQ(text("String(tavix_native.localStorageGetItem('k'))"), "null");
    EXPECT_EQ(text("tavix_native.localStorageGetItemKeyList()"), "");
    EXPECT_EQ(text("tavix_native.sessionStorageGetItemKeyList()"), "");
}

TEST(WebStorageIdentification, IsTheLowerCasedHostWithItsPortAndWithoutUserInformation) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://User:pw@Game.Example:8080/p/index.html?q#f", "game.example:8080"},
        {"https://game.example/", "game.example"},
        {"http://127.0.0.1:4000/index.html", "127.0.0.1:4000"},
        {"", ""},
        {"/local/folder", ""},
    };
    for (const auto& [url, identification] : cases) {
        EXPECT_EQ(WebStorage::identificationOf(url), identification) << url;
    }
}

}  // namespace
}  // namespace tavix::test
