#include "runtime/services/storage/IndexedDB.h"
#include "runtime/services/storage/IndexedDBScriptClass.h"
#include "runtime/services/storage/SqliteDatabase.h"
#include "tests/runtime/services/storage/StorageTestSupport.h"
#include "tests/support/CommaDecimalLocale.h"

#include <filesystem>
#include <fstream>

namespace tavix::test {
namespace {

// Callback objects that log "tag:event:result"; an opened database lands in dbs[tag]. An upgrade's
// transaction is committed at its success unless `hold` keeps it open.
constexpr const char* kRecorder = R"(
var log = [], dbs = {};
function rec(tag, hold) {
    var upgraded = false;
    return {
        onUpgradeNeeded: function (db) { dbs[tag] = db; upgraded = true; log.push(tag + ':upgrade'); },
        onSuccess: function (result) {
            if (upgraded && !hold) { result.db_commit(); }
            if (result && typeof result === 'object') { dbs[tag] = result; result = 'db'; }
            log.push(tag + ':ok:' + result);
        },
        onError: function (error) { log.push(tag + ':error:' + error); },
        onBlocked: function () { log.push(tag + ':blocked'); }
    };
}
var idb = tavix_native.indexedDB;
)";

class IndexedDBTest : public StorageScriptTest {
protected:
    void SetUp() override {
        StorageScriptTest::SetUp();
        installIndexedDBClass();
        start();
        eval(kRecorder);
    }
    void TearDown() override {
        // Connections are static state: closing them all keeps the count at zero for the next
        // test.
        IndexedDB::closeAll();
        StorageScriptTest::TearDown();
    }

    // Runs the script, then delivers results until `count` log lines are there; returns the log
    // lines added since the last call.
    std::string run(const std::string& source, int count) {
        eval(source.c_str());
        // The target is absolute. With 3 lines already logged, a count of 2 waits for 5.
        const int target = logged + count;
        EXPECT_TRUE(runUntil("log.length >= " + std::to_string(target))) << text("log.join(' | ')");
        std::string lines = text("log.slice(" + std::to_string(logged) + ").join(' | ')");
        // The mark moves to the log's real length, not to the target, so extra lines that arrived
        // are returned now and not again.
        logged = std::stoi(text("log.length"));
        return lines;
    }
    // Opens `name` at `version` as dbs.db (waiting for its success).
    void openDb(const std::string& name = "game", int version = 1) {
        eval(("idb.open('" + name + "', " + std::to_string(version) + ", rec('db'))").c_str());
        // Waits until the newest line is db's success, which skips an upgrade line logged just
        // before it.
        EXPECT_TRUE(
            runUntil("log.length > " + std::to_string(logged) + " && /^db:ok/.test(log[log.length - 1])"))
            << text("log.join(' | ')");
        logged = std::stoi(text("log.length"));
    }
    int64_t userVersion(const std::string& name) {
        SqliteDatabase db;
        EXPECT_TRUE(db.open(IndexedDB::databasePath(name)));
        SqliteStatement statement(db, "PRAGMA user_version");
        return statement.step() ? statement.columnInt(0) : -1;
    }

    int logged = 0;
};

TEST_F(IndexedDBTest, OpenReportsUpgradeBeforeSuccessOnlyWhenTheVersionRises) {
    eval("idb.open('game', 2, rec('a'));");
    // Results come in a later frame step, never during the call.
    EXPECT_EQ(text("log.length"), "0");
    // A new database at version 2 reports an upgrade, then success.
    EXPECT_EQ(run("", 2), "a:upgrade | a:ok:db");
    EXPECT_EQ(userVersion("game"), 2);
    EXPECT_EQ(text("typeof dbs.a.store_add"), "function");

    EXPECT_EQ(run("idb.open('game', 2, rec('same'))", 1), "same:ok:db");
    EXPECT_EQ(run("idb.open('game', 1, rec('lower'))", 1), "lower:ok:db");
    // Versions 2, 1 and 0 are not above the stored 2, so each succeeds with no upgrade.
    EXPECT_EQ(run("idb.open('game', 0, rec('none'))", 1), "none:ok:db");
    EXPECT_EQ(run("idb.open('game', 5, rec('higher'))", 2), "higher:upgrade | higher:ok:db");
    EXPECT_EQ(userVersion("game"), 5);
    // Five connections are open: a, same, lower, none and higher. None of them was closed.
    EXPECT_EQ(IndexedDB::openConnectionCount(), 5u);

    // Without a callback nothing is opened.
    eval("idb.open('silent', 1);");
    EXPECT_FALSE(std::filesystem::exists(IndexedDB::databasePath("silent")));
    // Versions beyond the file's 32-bit field fail instead of wrapping.
    EXPECT_EQ(run("idb.open('game', 4294967295, rec('huge'))", 1), "huge:error:false");
    // idb cannot be called with new.
    EXPECT_EQ(text("(function () { try { new idb(); return 'made'; } catch (e) { return String(e); } })()"),
              "TypeError: function is not a constructor");
}

TEST_F(IndexedDBTest, StoresAddGetPutDeleteCountAndClear) {
    openDb();
    eval(
        "var db = dbs.db; db.db_createObjectStore('items');"
        "db.db_createObjectStore('books', {keyPath: 'title', autoIncrement: true});"
        "db.db_createObjectStore('numbered', {keyPath: 7});");
    // A key path that is not a string (7), and an unknown store, both give "id".
    EXPECT_EQ(
        text("[db.store_getKeyPath('items'), db.store_getKeyPath('books'), db.store_getKeyPath('numbered'),"
             " db.store_getKeyPath('missing')].join()"),
        "id,title,id,id");
    // trans_objectStore reports only whether the store exists; the extra argument changes nothing.
    EXPECT_EQ(text("[db.trans_objectStore('items'), db.trans_objectStore('missing', 'x')].join()"),
              "true,false");

    EXPECT_EQ(
        run("db.store_add('items', rec('add'), {id: 1, a: 'x', b: {nested: true}, c: null, d: true}, 1)", 1),
        "add:ok:");
    // The stored record drops the nested object b and the null c, and keeps true as 1.
    EXPECT_EQ(run("db.store_get('items', rec('get'), 'id', 1)", 1), "get:ok:{\"id\":1,\"a\":\"x\",\"d\":1}");
    // A key already present, a record with no id, and an unknown store each fail with false.
    EXPECT_EQ(run("db.store_add('items', rec('dup'), {id: 1, a: 'again'})", 1), "dup:error:false");
    EXPECT_EQ(run("db.store_add('items', rec('empty'), {b: {}})", 1), "empty:error:false");
    EXPECT_EQ(run("db.store_add('nowhere', rec('nostore'), {id: 3})", 1), "nostore:error:false");

    // put replaces the whole record: a member the new one lacks does not live on.
    EXPECT_EQ(run("db.store_put('items', rec('put'), 'id', {id: 1, e: 'new member'})", 1), "put:ok:");
    EXPECT_EQ(run("db.store_get('items', rec('get'), 'id', 1)", 1), "get:ok:{\"id\":1,\"e\":\"new member\"}");
    EXPECT_EQ(run("db.store_put('items', rec('put2'), 'id', {id: '2', a: 'text key'})", 1), "put2:ok:");
    // An empty key counts every record: the number key 1 and the text key '2'.
    EXPECT_EQ(run("db.store_count('items', rec('all'), '')", 1), "all:ok:2");
    // A number key and a text key are different keys; a count text that reads as a number
    // matches either.
    EXPECT_EQ(run("db.store_get('items', rec('num2'), 'id', 2)", 1), "num2:ok:");
    EXPECT_EQ(run("db.store_count('items', rec('c1'), 1)", 1), "c1:ok:1");
    EXPECT_EQ(run("db.store_count('items', rec('c2'), '2')", 1), "c2:ok:1");
    EXPECT_EQ(run("db.store_count('items', rec('c3'), 'nope')", 1), "c3:ok:0");

    // count and delete use the store's own key path.
    EXPECT_EQ(run("db.store_add('books', rec('b'), {title: 'Dune', year: 1965})", 1), "b:ok:");
    EXPECT_EQ(run("db.store_count('books', rec('bc'), 'Dune')", 1), "bc:ok:1");
    EXPECT_EQ(run("db.store_delete('books', rec('bd'), 'Dune')", 1), "bd:ok:");
    EXPECT_EQ(run("db.store_count('books', rec('bc'), 'Dune')", 1), "bc:ok:0");
    // An object is refused as a key to delete.
    EXPECT_EQ(run("db.store_delete('items', rec('objkey'), {id: 1})", 1), "objkey:error:false");

    EXPECT_EQ(run("db.store_clear('items', rec('clear'))", 1), "clear:ok:");
    // With no key argument, count also counts everything.
    EXPECT_EQ(run("db.store_count('items', rec('after'))", 1), "after:ok:0");
    EXPECT_EQ(run("db.store_add('items', rec('readd'), {id: 1, a: 'back'})", 1), "readd:ok:");
    EXPECT_EQ(run("db.store_get('items', rec('g'), 'id', 1)", 1), "g:ok:{\"id\":1,\"a\":\"back\"}");

    // Operations without a callback still run.
    eval("db.store_add('items', undefined, {id: 9}); db.store_count('items');");
    // 2 = record 1 added again plus record 9 from the call made with no callback.
    EXPECT_EQ(run("db.store_count('items', rec('n'))", 1), "n:ok:2");
    eval("db.db_deleteObjectStore('books');");
    EXPECT_EQ(text("db.trans_objectStore('books')"), "false");
    // cmp gives -1, 0 or 1 in text order: a prefix comes first, and '' comes before 'a'.
    EXPECT_EQ(text("[idb.cmp('abc', 'abcd'), idb.cmp('b', 'a'), idb.cmp('x', 'x'), idb.cmp('', 'a')].join()"),
              "-1,1,0,-1");
}

TEST_F(IndexedDBTest, NumbersAndTextsComeBackExactly) {
    openDb();
    // The values include extremes, a denormal, 2^53 + 2 and infinities; the texts include quotes,
    // a NUL, non-BMP characters and escapes. Each must come back unchanged.
    eval(R"(var db = dbs.db; db.db_createObjectStore('v');
        var numbers = [0.1, 1 / 3, 1e300, -5e-324, Math.pow(2, 53) + 2, 1.7976931348623157e308, Infinity,
                       -Infinity, 123456789.123456789, -42, 0];
        var texts = ["it's", 'say "hi"', 'nul\u0000in', '\u00e9\u4e2d\ud83d\ude00', '\\', '\n\t', '</script>'];
        numbers.forEach(function (n, i) { db.store_add('v', rec('n' + i), {id: i, value: n}); });
        texts.forEach(function (t, i) { db.store_add('v', rec('t' + i), {id: 100 + i, value: t}); });
        var back = [];
        function readBack(i) {
            db.store_get('v', { onSuccess: function (row) { back[i] = JSON.parse(row).value; } }, 'id', i);
        })");
    // 18 = 11 numbers plus 7 texts. run waits for the 18 add successes, since readBack logs
    // nothing.
    run("numbers.forEach(function (n, i) { readBack(i); }); texts.forEach(function (t, i) { readBack(100 + "
        "i); })",
        18);
    // Then it waits until all 18 reads have filled back.
    ASSERT_TRUE(runUntil("back.filter(function (x) { return x !== undefined; }).length === 18"));
    // Object.is compares each exact value, so any difference shows that value as text.
    EXPECT_EQ(
        text(
            "numbers.map(function (n, i) { return Object.is(back[i], n) ? 'ok' : String(back[i]); }).join()"),
        "ok,ok,ok,ok,ok,ok,ok,ok,ok,ok,ok");
    EXPECT_EQ(text("texts.map(function (t, i) { return back[100 + i] === t ? 'ok' : JSON.stringify(back[100 "
                   "+ i]); })"
                   ".join()"),
              "ok,ok,ok,ok,ok,ok,ok");
}

// Under a locale that writes "2,5" (set by a toolkit from the user's environment) stored numbers
// and count texts still read with '.': a count text "2.5" matches the number key 2.5.
TEST_F(IndexedDBTest, NumbersReadTheSameUnderACommaDecimalLocale) {
    // The comma locale is active only for this test's scope.
    CommaDecimalLocale comma;
    ASSERT_TRUE(comma.active()) << "localedef could not build the test locale (Debian package locales)";
    openDb();
    eval("var db = dbs.db; db.db_createObjectStore('v');");
    EXPECT_EQ(run("db.store_add('v', rec('add'), {id: 2.5, value: 0.125})", 1), "add:ok:");
    EXPECT_EQ(run("db.store_count('v', rec('dot'), '2.5')", 1), "dot:ok:1");
    // "2,5" is not read as 2.5, so it matches nothing.
    EXPECT_EQ(run("db.store_count('v', rec('comma'), '2,5')", 1), "comma:ok:0");
    EXPECT_EQ(run("db.store_get('v', rec('get'), 'id', 2.5)", 1), "get:ok:{\"id\":2.5,\"value\":0.125}");
}

TEST_F(IndexedDBTest, HostileNamesAndKeysAreDataAndStayInsideTheirDatabase) {
    // The database name tries to climb two folders up.
    openDb("../../outside");
    eval(R"(var db = dbs.db;
        var store = 'x"; DROP TABLE y; --', keyPath = "k\"ey's", member = 'a b"c\'d';
        db.db_createObjectStore('y');
        db.db_createObjectStore(store, {keyPath: keyPath});
        var value = {}; value[keyPath] = "'); DELETE FROM y; --"; value[member] = 'v"\'';)");
    // A key path holding both kinds of quote comes back exactly as written.
    EXPECT_EQ(text("db.store_getKeyPath(store)"), "k\"ey's");
    EXPECT_EQ(run("db.store_add(store, rec('add'), value)", 1), "add:ok:");
    EXPECT_EQ(run("db.store_get(store, rec('get'), keyPath, \"'); DELETE FROM y; --\")", 1),
              "get:ok:{\"k\\\"ey's\":\"'); DELETE FROM y; --\",\"a b\\\"c'd\":\"v\\\"'\"}");
    EXPECT_EQ(run("db.store_count(store, rec('count'), \"'); DELETE FROM y; --\")", 1), "count:ok:1");
    EXPECT_EQ(text("db.trans_objectStore('y')"), "true");
    // A unique index on the member whose value the put below repeats.
    eval("db.store_createIndex(store, 'i\"; DROP TABLE y; --', member, true);");
    EXPECT_EQ(
        run("db.store_put(store, rec('clash'), keyPath, (function () { var v = {}; v[keyPath] = 'other';"
            " v[member] = 'v\"\\''; return v; })())",
            1),
        "clash:error:false");
    eval("db.store_deleteIndex(store, 'i\"; DROP TABLE y; --'); db.db_deleteObjectStore(store);");
    // Store y survives every name and value that looks like SQL.
    EXPECT_EQ(text("[db.trans_objectStore(store), db.trans_objectStore('y')].join()"), "false,true");

    // One file, inside the databases folder, for a name that tries to climb out of it.
    const std::filesystem::path databases = scratch / "work/databases";
    // The leading '.', each '/' and the '-' become upper-case percent escapes, so the whole name
    // stays one file name in the folder.
    EXPECT_EQ(IndexedDB::databasePath("../../outside"), (databases / "%2E.%2F..%2Foutside").string());
    EXPECT_EQ(IndexedDB::databasePath("a-journal"), (databases / "a%2Djournal").string());
    // Every file under the scratch folder must sit directly in databases.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().parent_path(), databases) << entry.path();
        }
    }
}

TEST_F(IndexedDBTest, CursorsComeInKeyOrderAndUniqueIndexesRefuseDuplicates) {
    openDb();
    eval(R"(var db = dbs.db; db.db_createObjectStore('scores', {keyPath: 'name'});
        db.store_createIndex('scores', 'byScore', 'score', true);
        [['carol', 7], ['alice', 9], ['bob', 3]].forEach(function (p) {
            db.store_add('scores', rec('add'), {name: p[0], score: p[1]});
        });)");
    // Waits for the three adds.
    run("", 3);
    // The records were added as carol, alice, bob but come back in key order.
    EXPECT_EQ(run("db.store_openCursor('scores', rec('all'))", 1),
              "all:ok:[{\"name\":\"alice\",\"score\":9},{\"name\":\"bob\",\"score\":3},{\"name\":\"carol\","
              "\"score\":7}]");
    // A key cursor on score gives records holding only that member, ordered by score.
    EXPECT_EQ(run("db.store_openKeyCursor('scores', rec('keys'), 'score')", 1),
              "keys:ok:[{\"score\":3},{\"score\":7},{\"score\":9}]");
    EXPECT_EQ(run("db.store_openKeyCursor('scores', rec('names'), 'name')", 1),
              "names:ok:[{\"name\":\"alice\"},{\"name\":\"bob\"},{\"name\":\"carol\"}]");
    // dave's score of 9 is already used, so the unique index refuses it.
    EXPECT_EQ(run("db.store_add('scores', rec('dup'), {name: 'dave', score: 9})", 1), "dup:error:false");
    // A path with an index looks records up by that member.
    EXPECT_EQ(run("db.store_get('scores', rec('idx'), 'score', 7)", 1),
              "idx:ok:{\"name\":\"carol\",\"score\":7}");
    eval("db.store_deleteIndex('scores', 'byScore');");
    EXPECT_EQ(run("db.store_add('scores', rec('dup2'), {name: 'dave', score: 9})", 1), "dup2:ok:");
    // A cursor on a missing store fails; on an empty store it gives [].
    EXPECT_EQ(run("db.store_openCursor('empty', rec('none'))", 1), "none:error:false");
    eval("db.db_createObjectStore('empty');");
    EXPECT_EQ(run("db.store_openCursor('empty', rec('none'))", 1), "none:ok:[]");
}

// An upgrade is one transaction with what follows it until commit or rollback: a rollback takes
// back the version, the stores made and the rows written (each write a savepoint of it). Writes
// begun apart share one transaction too.
TEST_F(IndexedDBTest, UpgradesAndBegunWritesCommitOrRollBackWhole) {
    openDb();
    eval("dbs.db.db_createObjectStore('s');");
    // hold = true leaves the upgrade's transaction open after its success.
    EXPECT_EQ(run("idb.open('game', 3, rec('up', true))", 2), "up:upgrade | up:ok:db");
    eval("var up = dbs.up; up.db_createObjectStore('t'); up.store_add('s', undefined, {id: 9});");
    // The duplicate fails inside the open transaction, while the first add stays.
    EXPECT_EQ(run("up.store_add('s', rec('clash'), {id: 9})", 1), "clash:error:false");
    EXPECT_EQ(run("up.store_count('s', rec('inside'))", 1), "inside:ok:1");
    // The rollback undoes the version rise, store t and the row written.
    eval("up.db_rollback();");
    EXPECT_EQ(userVersion("game"), 1);
    EXPECT_EQ(text("up.trans_objectStore('t')"), "false");
    EXPECT_EQ(run("up.store_count('s', rec('after'))", 1), "after:ok:0");

    // A second begin while one is open returns false.
    EXPECT_EQ(text("[up.db_begin(), up.db_begin()].join()"), "true,false");
    eval("up.store_add('s', undefined, {id: 1}); up.store_put('s', undefined, 'id', {id: 2});");
    EXPECT_EQ(text("up.db_commit()"), "true");
    // commit with no transaction open returns false.
    EXPECT_EQ(text("up.db_commit()"), "false");
    // The rollback undoes only the delete; rows 1 and 2 stay.
    eval("up.db_begin(); up.store_delete('s', undefined, 1); up.db_rollback();");
    EXPECT_EQ(run("up.store_count('s', rec('kept'))", 1), "kept:ok:2");
    // The *Now calls answer at once. A missing row gives empty text and a missing store null.
    EXPECT_EQ(text("JSON.parse(up.store_rowsNow('s')).length + ' ' + up.store_rowNow('s', 'id', 2) + ' [' + "
                   "up.store_rowNow('s', 'id', 7) + '] ' + up.store_rowsNow('missing')"),
              "2 {\"id\":2} [] null");
}

TEST_F(IndexedDBTest, ClosedAndDeletedDatabasesFailTheirOperations) {
    openDb();
    eval("var first = dbs.db; first.db_createObjectStore('s'); first.store_add('s', undefined, {id: 1});");
    // A second connection at the same version, with no upgrade.
    openDb("game", 1);
    eval("var second = dbs.db; first.db_close();");
    // Only second is still open.
    EXPECT_EQ(IndexedDB::openConnectionCount(), 1u);
    EXPECT_EQ(run("first.store_count('s', rec('closed'))", 1), "closed:error:false");
    EXPECT_EQ(run("first.store_add('s', rec('closedAdd'), {id: 2})", 1), "closedAdd:error:false");
    EXPECT_EQ(text("first.trans_objectStore('s')"), "false");
    EXPECT_EQ(run("second.store_count('s', rec('open'))", 1), "open:ok:1");
    // A database object of another class does nothing.
    EXPECT_EQ(text("String(first.store_count.call({}, 's', rec('x')))"), "undefined");

    // The deletion closes nothing itself: the open connection hears of it and closes.
    eval("second.onVersionChange = function () { this.db_close(); };");
    // second's listener closes it, so the deletion completes.
    EXPECT_EQ(run("idb.deleteDatabase('game', rec('delete'))", 1), "delete:ok:");
    EXPECT_FALSE(std::filesystem::exists(IndexedDB::databasePath("game")));
    EXPECT_EQ(IndexedDB::openConnectionCount(), 0u);
    EXPECT_EQ(run("second.store_count('s', rec('deleted'))", 1), "deleted:error:false");
    // The file is gone, so opening at version 1 upgrades again and store s no longer exists.
    EXPECT_EQ(run("idb.open('game', 1, rec('fresh'))", 2), "fresh:upgrade | fresh:ok:db");
    EXPECT_EQ(text("dbs.fresh.trans_objectStore('s')"), "false");

    // closeAll also ends connections held by script, as the next line shows.
    IndexedDB::closeAll();
    EXPECT_EQ(IndexedDB::openConnectionCount(), 0u);
    EXPECT_EQ(run("dbs.fresh.store_openCursor('s', rec('afterStop'))", 1), "afterStop:error:false");
}

// A deletion waits for the connections open when it was asked for, as a browser's does: each
// hears onVersionChange; one still open then blocks it (onBlocked) until it closes. Opens and
// deletions asked for meanwhile wait behind it in call order; the file stays until it is done.
TEST_F(IndexedDBTest, DeletionWaitsForOpenConnectionsAfterTellingThem) {
    struct Case {
        const char* name;
        int connections;
        // Run by each connection's onVersionChange, with `this` the database object.
        const char* onChange;
        // Asked for right after the deletion.
        const char* meanwhile;
        const char* untilBlocked;
        // Run once the log shows the deletion blocked.
        const char* thenRun;
        const char* expected;
    };
    // In the last case, late waits behind the first deletion and then holds the file open, so
    // again stays blocked.
    const Case cases[] = {
        {"no connection: done at once", 0, "", "", "", "", "del:ok:"},
        {"closed by its listener", 2, "this.db_close()", "", "", "",
         "c0:versionchange | c1:versionchange | del:ok:"},
        {"one left open blocks until closed", 2, "if (this === dbs.c0) this.db_close()",
         "idb.open('game', 1, rec('late')); idb.deleteDatabase('game', rec('again'))",
         "c0:versionchange | c1:versionchange | del:blocked", "dbs.c1.db_close()",
         "c0:versionchange | c1:versionchange | del:blocked | del:ok: | late:upgrade | late:ok:db | "
         "again:blocked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eval("log = []; dbs = {};");
        // The mark is reset together with the log.
        logged = 0;
        for (int i = 0; i < c.connections; ++i) {
            const std::string tag = "c" + std::to_string(i);
            // The first open of a new file logs upgrade and success; later opens log only success.
            run("idb.open('game', 1, rec('" + tag + "'))", i == 0 ? 2 : 1);
            eval(("dbs." + tag + ".onVersionChange = function () { log.push('" + tag + ":versionchange'); " +
                  c.onChange + "; };")
                     .c_str());
        }
        eval("log = [];");
        logged = 0;
        const std::filesystem::path file = IndexedDB::databasePath("game");
        // The file exists only if some connection opened it.
        ASSERT_EQ(std::filesystem::exists(file), c.connections > 0);
        eval("idb.deleteDatabase('game', rec('del'));");
        // Asking for the deletion removes nothing during the call.
        EXPECT_EQ(std::filesystem::exists(file), c.connections > 0);
        eval(c.meanwhile);
        std::string seen;
        if (*c.untilBlocked) {
            // Three lines: both versionchange lines, then blocked.
            seen = run("", 3);
            EXPECT_EQ(seen, c.untilBlocked);
            EXPECT_TRUE(std::filesystem::exists(file)) << "the file stays while the deletion is blocked";
            // Four more lines: the deletion's success, late's upgrade and success, then again
            // blocked.
            seen += " | " + run(c.thenRun, 4);
        } else {
            seen = run("", c.connections + 1);
        }
        EXPECT_EQ(seen, c.expected);
        // Closes late and any others, so the next case starts with no connection.
        IndexedDB::closeAll();
    }
}

TEST_F(IndexedDBTest, ListsTheDatabasesThatHaveAFileAndNothingElse) {
    // No database file exists yet.
    EXPECT_EQ(text("idb.databaseNames()"), "[]");
    // The empty name is accepted too.
    for (const char* name : {"game", "../../outside", "a-journal", ""}) {
        openDb(name);
        eval("dbs.db.db_close();");
    }
    // Files the store did not make: a side file, a name no escaping gives, one in lower-case
    // escapes (the store writes upper-case), one that is not UTF-8, a folder.
    const std::filesystem::path databases = scratch / "work/databases";
    for (const char* stray : {"game-journal", "bad%G1", "a%2djournal", "%FF"}) {
        std::ofstream(databases / stray) << "x";
    }
    std::filesystem::create_directory(databases / "folder");
    // Stray files and the folder are left out; only names the store escaped are listed.
    EXPECT_EQ(text("idb.databaseNames()"), R"(["","../../outside","a-journal","game"])");
    eval("idb.deleteDatabase('game');");
    // A deletion without a callback still removes the file.
    EXPECT_EQ(text("idb.databaseNames()"), R"(["","../../outside","a-journal"])");
}

}  // namespace
}  // namespace tavix::test
