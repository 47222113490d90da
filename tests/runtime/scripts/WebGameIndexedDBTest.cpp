#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/storage/IndexedDB.h"
#include "runtime/services/storage/IndexedDBScriptClass.h"
#include "runtime/services/storage/SqliteDatabase.h"
#include "tests/runtime/scripts/WebGameTestSupport.h"
#include "tests/support/ScratchDirectory.h"

#include <chrono>
#include <functional>
#include <thread>

namespace tavix::test {
namespace {

// The adapter's indexedDB beyond what the browser-comparison page shows: dotted key paths,
// generated keys, unique indexes, cursor moves, ranges, aborts and schema changes. Each script
// pushes lines to `out` and sets `finished`.
class WebGameIndexedDBTest : public WebGameTest {
protected:
    void SetUp() override {
        FileSystem::shared().setWorkDirectory(scratch.path() + "/work");
        installIndexedDBClass();
        ASSERT_TRUE(tasks.init());
        WebGameTest::SetUp();
        eval(
            "var out = [], finished = false;"
            "function opened(name, version, upgrade, then) {"
            "  var r = indexedDB.open(name, version);"
            "  r.onupgradeneeded = function (e) { upgrade(r.result, r.transaction, e); };"
            "  r.onsuccess = function () { then(r.result); };"
            "  r.onerror = function () { out.push('open failed ' + r.error.name); finished = true; };"
            "}"
            // Walks a cursor, `step` moving it on from each entry; the keys seen at its end.
            "function walk(request, step) {"
            "  var seen = [];"
            "  request.onsuccess = function (e) {"
            "    var c = e.target.result;"
            "    if (!c) { out.push('walk ' + seen.join(' ')); return; }"
            "    seen.push(c.key);"
            "    step(c);"
            "  };"
            "}");
    }
    void TearDown() override {
        IndexedDB::closeAll();
        WebGameTest::TearDown();
        FileSystem::shared().reset();
    }
    // Runs frames (results, then timers) until the script set `finished`, calling `eachFrame`
    // after each. The results' clock moves on by `resultMicros` at each look, so a test chooses how
    // many results a frame takes and how often the due timers get a turn among them.
    std::string run(const char* script, const std::function<void()>& eachFrame = {}) {
        eval(script);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (evalText("String(finished)") != "true" && std::chrono::steady_clock::now() < deadline) {
            tasks.runMainCallbacks([this] { timers->update(); });
            frame(16);
            if (eachFrame) {
                eachFrame();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(evalText("String(finished)"), "true");
        EXPECT_TRUE(linesWithTag("ERROR").empty()) << linesWithTag("ERROR")[0].text;
        return evalText("out.join('\\n')");
    }

    // Ways the frames may take the results: each test that depends on none holds in all.
    struct Delivery {
        const char* name;
        int64_t resultMicros;
    };
    static constexpr Delivery kDeliveries[] = {
        {"many results a frame", 100},
        {"timers between two results", AsyncTaskSystem::kTurnMicros},
        {"one result a frame", AsyncTaskSystem::kFrameBudgetMicros + 1},
    };

    testsupport::ScratchDirectory scratch{"tavix-idb-adapter"};
    int64_t resultMicros = kDeliveries[0].resultMicros;
    int64_t resultClock = 0;
    AsyncTaskSystem tasks{[this] { return resultClock += resultMicros; }};
};

TEST_F(WebGameIndexedDBTest, DottedKeyPathsGeneratedKeysAndUniqueIndexes) {
    EXPECT_EQ(run(R"(
        opened("keys", 1, function (db) {
            var players = db.createObjectStore("players", { keyPath: "profile.id" });
            players.createIndex("byMail", "contact.mail", { unique: true });
            var notes = db.createObjectStore("notes", { keyPath: "n", autoIncrement: true });
            notes.add({ text: "first" });
            notes.add({ n: 10, text: "explicit" });
            notes.add({ text: "after" }).onsuccess = function (e) { out.push("generated " + e.target.result); };
            players.add({ profile: { id: "p1" }, contact: { mail: "a@x" }, odd: "\u0000starts with NUL", nan: NaN });
            var clash = players.add({ profile: { id: "p2" }, contact: { mail: "a@x" } });
            clash.onerror = function (e) { out.push("unique " + clash.error.name); e.preventDefault(); };
        }, function (db) {
            var tx = db.transaction(["players", "notes"]);
            tx.objectStore("players").get("p1").onsuccess = function (e) {
                var v = e.target.result;
                out.push("p1 " + JSON.stringify(v) + " " + (v.odd === "\u0000starts with NUL") + " " + Number.isNaN(v.nan));
            };
            tx.objectStore("players").index("byMail").getKey("a@x").onsuccess = function (e) {
                out.push("by mail " + e.target.result);
            };
            tx.objectStore("notes").getAllKeys().onsuccess = function (e) { out.push("notes " + JSON.stringify(e.target.result)); };
            tx.oncomplete = function () { finished = true; };
        });
    )"),
              "generated 11\n"
              "unique ConstraintError\n"
              "p1 {\"profile\":{\"id\":\"p1\"},\"contact\":{\"mail\":\"a@x\"},\"odd\":\"\\u0000starts with "
              "NUL\",\"nan\":null}"
              " true true\n"
              "by mail p1\n"
              "notes [1,10,11]");
}

// A transaction's answers come in the order of its requests however the frames take the results
// (all in one frame, with the due timers between two, or one a frame): a cursor's step served from
// rows read before and one read again from the store come back by different ways.
TEST_F(WebGameIndexedDBTest, CursorsRangesAndDeletesFollowKeyOrder) {
    for (const Delivery& delivery : kDeliveries) {
        SCOPED_TRACE(delivery.name);
        resultMicros = delivery.resultMicros;
        const std::string database = std::string("cursors ") + delivery.name;
        eval(("out = []; finished = false; var database = '" + database + "';").c_str());
        EXPECT_EQ(run(R"(
        opened(database, 1, function (db) {
            var s = db.createObjectStore("s");
            ["e", "b", "a", "d", "c"].forEach(function (k, i) { s.put(i, k); });
            [3, 1, 2].forEach(function (k) { s.put("n" + k, k); });
        }, function (db) {
            var tx = db.transaction("s", "readwrite"), s = tx.objectStore("s");
            walk(s.openCursor(), function (c) {
                if (c.key === 1) { c.advance(2); } else if (c.key === 3) { c.continue("c"); } else { c.continue(); }
            });
            s.getKey(IDBKeyRange.lowerBound("b", true)).onsuccess = function (e) { out.push("after b " + e.target.result); };
            s.count(IDBKeyRange.bound(2, "b")).onsuccess = function (e) { out.push("2..b " + e.target.result); };
            s.openKeyCursor(IDBKeyRange.upperBound("b"), "prevunique").onsuccess = function (e) {
                var c = e.target.result;
                if (c) { out.push("back " + c.key); c.continue(); }
            };
            s.delete(IDBKeyRange.bound("b", "d"));
            s.getAllKeys().onsuccess = function (e) { out.push("left " + JSON.stringify(e.target.result)); };
            tx.oncomplete = function () { out.push("complete"); finished = true; };
        });
    )"),
                  "after b c\n"
                  "2..b 4\n"
                  "back b\n"
                  "left [1,2,3,\"a\",\"e\"]\n"
                  "back a\n"
                  "back 3\n"
                  "walk 1 3 e\n"
                  "back 2\n"
                  "back 1\n"
                  "complete");
    }
}

// A cursor's step sees the writes made before it and not those made after it, and its next step
// sees those: the writes are done in the order the requests were made.
TEST_F(WebGameIndexedDBTest, ACursorStepSeesTheWritesMadeBeforeIt) {
    EXPECT_EQ(run(R"(
        opened("steps", 1, function (db) {
            var s = db.createObjectStore("s");
            [1, 3, 5].forEach(function (k) { s.put("n" + k, k); });
        }, function (db) {
            var tx = db.transaction("s", "readwrite"), s = tx.objectStore("s");
            walk(s.openCursor(), function (c) {
                c.continue();
                if (c.key === 1) { s.put("n4", 4); }
            });
            s.put("n2", 2);
            tx.oncomplete = function () { finished = true; };
        });
    )"),
              "walk 1 2 3 4 5");
}

// Readers that start together hear their answers before either completes, as in a browser where
// the end is one more trip to the store, however the frames take the results (with the due timers
// between two, the first reader's end once came before the second's answer).
TEST_F(WebGameIndexedDBTest, ReadersStartedTogetherHearTheirAnswersBeforeEitherEnds) {
    for (const Delivery& delivery : kDeliveries) {
        SCOPED_TRACE(delivery.name);
        resultMicros = delivery.resultMicros;
        const std::string database = std::string("readers ") + delivery.name;
        eval(("out = []; finished = false; var database = '" + database + "';").c_str());
        EXPECT_EQ(run(R"(
        opened(database, 1, function (db) {
            db.createObjectStore("s").put(7, "k");
        }, function (db) {
            var events = [], ended = 0;
            var made = [db.transaction("s", "readwrite"), db.transaction("s"), db.transaction("s")];
            made[0].objectStore("s").put(8, "k");
            [1, 2].forEach(function (i) {
                made[i].objectStore("s").get("k").onsuccess = function (e) { events.push(i + " read " + e.target.result); };
            });
            made.forEach(function (tx, i) {
                tx.oncomplete = function () {
                    events.push(i + " complete");
                    if (++ended === made.length) { out.push(events.join(" | ")); finished = true; }
                };
            });
        });
    )"),
                  "0 complete | 1 read 8 | 2 read 8 | 1 complete | 2 complete");
    }
}

TEST_F(WebGameIndexedDBTest, AbortsAndSchemaChangesAcrossVersions) {
    EXPECT_EQ(run(R"(
        opened("schema", 1, function (db) {
            db.createObjectStore("a").createIndex("i", "x");
            db.createObjectStore("b");
        }, function (db) {
            var tx = db.transaction("a", "readwrite");
            var put = tx.objectStore("a").put({ x: 1 }, "k");
            put.onerror = function () { out.push("put after abort " + put.error.name); };
            tx.onabort = function () { out.push("aborted " + tx.error); db.close(); reopen(); };
            tx.abort();
            try { tx.objectStore("a"); } catch (e) { out.push("store of a finished transaction " + e.name); }
            try { db.createObjectStore("c"); } catch (e) { out.push("create outside upgrade " + e.name); }
        });
        function reopen() {
            opened("schema", 2, function (db2, upgrade, e) {
                out.push("upgrade " + e.oldVersion + "->" + e.newVersion + " " + JSON.stringify([].slice.call(db2.objectStoreNames)));
                upgrade.objectStore("a").deleteIndex("i");
                db2.deleteObjectStore("b");
                try { db2.createObjectStore("a"); } catch (err) { out.push("again " + err.name); }
            }, function (db2) {
                var store = db2.transaction("a").objectStore("a");
                out.push("after " + JSON.stringify([].slice.call(db2.objectStoreNames)) + " " + store.indexNames.length);
                try { db2.transaction("b"); } catch (err) { out.push("deleted store " + err.name); }
                finished = true;
            });
        }
    )"),
              "store of a finished transaction InvalidStateError\n"
              "create outside upgrade InvalidStateError\n"
              "put after abort AbortError\n"
              "aborted null\n"
              "upgrade 1->2 [\"a\",\"b\"]\n"
              "again ConstraintError\n"
              "after [\"a\"] 0\n"
              "deleted store NotFoundError");
}

// A stop (every connection closed at once) keeps what completed and nothing of a writer or an
// upgrade still running: their writes, stores and version are gone when the database opens again.
TEST_F(WebGameIndexedDBTest, AStopKeepsCompletedWritesAndDropsRunningOnes) {
    // A writer that never ends by itself: it reads again from each read's success. Only its first
    // read says it is running: the reads it had made when a stop came are answered after it, and
    // must not end the step that comes next.
    eval(
        "var first, database;"
        "function keepGoing(store, running) {"
        "  store.get(1).onsuccess = function () {"
        "    if (running) { running(); }"
        "    keepGoing(store);"
        "  };"
        "}"
        "function contents(then) {"
        "  var r = indexedDB.open(database);"
        "  r.onsuccess = function () {"
        "    var db = r.result;"
        "    db.transaction('s').objectStore('s').getAll().onsuccess = function (e) {"
        "      out.push(db.version + ' ' + [].slice.call(db.objectStoreNames) + ' ' + "
        "JSON.stringify(e.target.result));"
        "      db.close();"
        "      then();"
        "    };"
        "  };"
        "}");
    for (const Delivery& delivery : kDeliveries) {
        SCOPED_TRACE(delivery.name);
        resultMicros = delivery.resultMicros;
        eval(
            ("out = []; finished = false; database = 'durable " + std::string(delivery.name) + "';").c_str());
        run(R"(
        opened(database, 1, function (db) { db.createObjectStore("s"); }, function (db) {
            first = db;
            var tx = db.transaction("s", "readwrite");
            tx.objectStore("s").put("kept", 1);
            tx.oncomplete = function () {
                var running = db.transaction("s", "readwrite").objectStore("s");
                running.put("cut", 2);
                keepGoing(running, function () { finished = true; });
            };
        });
    )");
        IndexedDB::closeAll();
        eval("finished = false;");
        // The old connection closes (its writer ends with an error) before the database opens again.
        run(R"(
        first.close();
        contents(function () {
            var upgrading = indexedDB.open(database, 2);
            upgrading.onupgradeneeded = function () {
                upgrading.result.createObjectStore("late");
                upgrading.transaction.objectStore("s").put("in the upgrade", 3);
                keepGoing(upgrading.transaction.objectStore("s"), function () { finished = true; });
            };
            upgrading.onsuccess = function () { out.push("upgrade finished"); };
        });
    )");
        IndexedDB::closeAll();
        eval("finished = false;");
        EXPECT_EQ(run("contents(function () { finished = true; });"),
                  "1 s [\"kept\"]\n"
                  "1 s [\"kept\"]");
    }
}

// The database list comes from the disk: a closed database (as one of an earlier run) is on it with
// the version in its file, an open one with its connection's, and one whose first upgrade aborted
// is not a database.
TEST_F(WebGameIndexedDBTest, TheDatabaseListHoldsClosedDatabasesAndNoAbortedOne) {
    EXPECT_EQ(run(R"(
        opened("saves", 3, function (db) { db.createObjectStore("s"); }, function (saves) {
            saves.close();
            opened("open", 2, function () {}, function () {
                var aborted = indexedDB.open("aborted", 1);
                aborted.onupgradeneeded = function () { aborted.transaction.abort(); };
                aborted.onerror = function () {
                    indexedDB.databases().then(function (list) {
                        out.push(JSON.stringify(list));
                        finished = true;
                    });
                };
            });
        });
    )"),
              R"([{"name":"open","version":2},{"name":"saves","version":3}])");
}

// The rows of a store as another connection sees them: what has been committed.
int64_t committedRows(const std::string& database, const std::string& store) {
    SqliteDatabase reader;
    if (!reader.open(IndexedDB::databasePath(database))) {
        return -1;
    }
    SqliteStatement count(reader, "SELECT COUNT(*) FROM " + quoteIdentifier(store));
    return count.step() ? count.columnInt(0) : -1;
}

// The next generated key of a store as another connection sees it.
int64_t committedNextKey(const std::string& database, const std::string& store) {
    SqliteDatabase reader;
    if (!reader.open(IndexedDB::databasePath(database))) {
        return -1;
    }
    SqliteStatement next(reader, "SELECT next FROM __tavix_meta WHERE id = ?1");
    next.bindText(1, "store:" + store);
    return next.step() ? next.columnInt(0) : -1;
}

// Writers of one connection that overlap share one commit. Each completes only once its writes
// are on the disk (another connection sees its rows when its complete event comes), but it waits
// for the others only a short while: then its commit goes without their writes, which are on the
// disk neither then nor after they abort (nor the keys they moved the generator past). When the commit fails
// (another connection holds the file locked) every writer in it aborts, none of its rows or generated keys is
// kept, and the connection goes on working afterwards.
TEST_F(WebGameIndexedDBTest, WritersSharingACommitCompleteWithItAndAllAbortWhenItFails) {
    run(R"(
        var db;
        // "a" ends after one write while "b" writes and walks its rows (a timer's turn a step), and
        // aborts at the end of its walk when `abortB` is set.
        function overlap(label, abortB) {
            var a = db.transaction("a", "readwrite"), b = db.transaction("b", "readwrite"), ended = 0, walking = true;
            a.objectStore("a").add("x").onsuccess = function (e) { out.push(label + " a key " + e.target.result); };
            var s = b.objectStore("b");
            for (var i = 1; i <= 8; ++i) {
                s.put("y", i);
            }
            s.openCursor().onsuccess = function (e) {
                if (e.target.result) {
                    e.target.result.continue();
                } else {
                    walking = false;
                    if (abortB) {
                        b.abort();
                    }
                }
            };
            [["a", a], ["b", b]].forEach(function (pair) {
                var when = function () { return walking ? " while b walks" : ""; };
                pair[1].oncomplete = function () {
                    out.push(label + " " + pair[0] + " complete" + when());
                    aDone = aDone || pair[0] === "a";
                    finished = ++ended === 2;
                };
                pair[1].onabort = function () {
                    var error = pair[1].error ? pair[1].error.name : "asked for";
                    out.push(label + " " + pair[0] + " abort " + error + when());
                    finished = ++ended === 2;
                };
            });
        }
        var aDone = false;
        opened("shared", 1, function (d) {
            d.createObjectStore("a", { autoIncrement: true });
            d.createObjectStore("b", { autoIncrement: true });
        }, function (d) { db = d; finished = true; });
    )");
    {
        // A reader holds the file: the writers' commits cannot take it.
        SqliteDatabase reader;
        ASSERT_TRUE(reader.open(IndexedDB::databasePath("shared")));
        ASSERT_TRUE(reader.exec("BEGIN;"));
        SqliteStatement read(reader, "SELECT COUNT(*) FROM sqlite_master");
        ASSERT_TRUE(read.step());
        EXPECT_EQ(run("finished = false; overlap('locked');"),
                  "locked a key 1\n"
                  "locked a abort UnknownError while b walks\n"
                  "locked b abort UnknownError");
        read.reset();
        reader.exec("ROLLBACK;");
    }
    EXPECT_EQ(committedRows("shared", "a"), 0);
    EXPECT_EQ(committedRows("shared", "b"), 0);

    for (const bool abortB : {true, false}) {
        SCOPED_TRACE(abortB ? "b aborts" : "b completes");
        eval("out = []; aDone = false;");
        int64_t aRowsWhenDone = -1;
        int64_t bRowsWhenADone = -1;
        int64_t bNextKeyWhenADone = -1;
        const std::string script = std::string("finished = false; overlap('") + (abortB ? "undone" : "free") +
                                   "', " + (abortB ? "true" : "false") + ");";
        const std::string events = run(script.c_str(), [&] {
            if (aRowsWhenDone < 0 && evalText("String(aDone)") == "true") {
                aRowsWhenDone = committedRows("shared", "a");
                bRowsWhenADone = committedRows("shared", "b");
                bNextKeyWhenADone = committedNextKey("shared", "b");
            }
        });
        EXPECT_EQ(events, abortB ? "undone a key 1\n"
                                   "undone a complete while b walks\n"
                                   "undone b abort asked for"
                                 : "free a key 2\n"
                                   "free a complete while b walks\n"
                                   "free b complete");
        EXPECT_EQ(aRowsWhenDone, abortB ? 1 : 2);
        EXPECT_EQ(bRowsWhenADone, 0) << "the running writer's rows were set aside";
        EXPECT_EQ(bNextKeyWhenADone, 1) << "and so was its generator";
        EXPECT_EQ(committedRows("shared", "b"), abortB ? 0 : 8);
        EXPECT_EQ(committedNextKey("shared", "b"), abortB ? 1 : 9);
    }
}

}  // namespace
}  // namespace tavix::test
