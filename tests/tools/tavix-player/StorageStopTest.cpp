// A stop signal while another program holds the lock of the game's localStorage file: the final
// commit waits for the lock no longer than its time-out, so the player still ends within the stop's
// grace, and the file holds the game's last batch whole or not at all.
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/oskit/app/TestSupport.h"
#include "tests/tools/tavix-player/PlayerProcess.h"

namespace {

using oskit::apptest::TemporaryDirectory;
using namespace playertest;

// Runs one query for `key` on the given connection and copies the first row's text. Returns
// nullopt when no row matches, so a missing key is told apart from a stored value.
std::optional<std::string> storedValue(sqlite3* connection, const char* key) {
    sqlite3_stmt* statement = nullptr;
    std::optional<std::string> value;
    sqlite3_prepare_v2(connection, "select value from data where key = ?1", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, key, -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW) {
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    return value;
}

TEST(TavixPlayer, SigtermWhileAnotherProgramLocksTheStorageFileEndsInTimeAndKeepsTheBatchWhole) {
    const struct {
        const char* name;
        std::optional<std::chrono::milliseconds> releaseAfter;  // after the signal; none: held on
        const char* kept;
    } cases[] = {
        {"the lock is released soon after the signal", std::chrono::milliseconds(300), "2"},
        {"the lock is held past the player's end", std::nullopt, "1"},
    };
    // Each case gets its own directory, database and player runs, so one case's lock or values
    // cannot carry over to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory directory;
        auto environment = kSoftware;
        environment["HOME"] = directory.path();
        environment["XDG_DATA_HOME"] = directory.path() + "/data";
        const std::string db = directory.path() + "/local.db";
        const std::string option = "localStorageDb=" + db;
        // This first run has no lock in its way: it stores kept = 1, creating the database file
        // that the other connection opens below. With two frames, the player ends on its own.
        const std::string game = writeGame(directory.path(), "localStorage.setItem('kept', '1');");
        ASSERT_EQ(runPlayer({"--headless", "--frames", "2", "--option", option, game}, directory.path(),
                            environment)
                      .exitCode,
                  0);

        // The second game stores kept and also as one batch and keeps running through its frame
        // loop. The marker is printed from a timeout after the script has run, so the batch is
        // pending by the time it shows.
        writeGame(directory.path(),
                  "localStorage.setItem('kept', '2'); localStorage.setItem('also', '2');"
                  "function frame() { requestAnimationFrame(frame); } requestAnimationFrame(frame);"
                  "setTimeout(function () { console.log('state: stored'); }, 0);");
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(db.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // BEGIN IMMEDIATE takes the file's write lock at once, so the player's commit finds the
        // file locked until this connection commits.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
        bool locked = true;
        std::optional<std::chrono::steady_clock::time_point> signalled;
        const ProcessResult result =
            runPlayer({"--headless", "--option", option, game}, directory.path(), environment, std::nullopt,
                      "state: stored", nullptr, [&](pid_t) {
                          if (!signalled && readAll(directory.path() + "/stderr.txt").find("state: stored") !=
                                                std::string::npos) {
                              signalled = std::chrono::steady_clock::now();
                          }
                          if (locked && signalled && c.releaseAfter &&
                              std::chrono::steady_clock::now() - *signalled >= *c.releaseAfter) {
                              sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
                              locked = false;
                          }
                      });
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err.find("exiting now"), std::string::npos) << "stopped within the grace";
        // In the held case, the lock is dropped only after the player has ended, so the reads
        // below see only what the player managed to commit.
        if (locked) {
            sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
        }
        // Released after 300 ms: the batch lands whole, with kept and also both 2. Held on: the
        // commit gives up, and the file keeps the first run's kept = 1 with no also.
        EXPECT_EQ(storedValue(other, "kept"), c.kept);
        EXPECT_EQ(storedValue(other, "also"),
                  c.releaseAfter ? std::optional<std::string>("2") : std::nullopt);
        sqlite3_close(other);
    }
}

}  // namespace
