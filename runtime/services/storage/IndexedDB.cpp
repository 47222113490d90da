/*
 * Implements the IndexedDB-like operations on sqlite files, sharing two process-wide lists: the
 * open connections and the deletions waiting for them. open registers each connection it makes;
 * close and forgetDatabase unregister it and call finishDeletions. finishDeletions removes a
 * waiting database's file once all its connections are closed, then replays the opens and
 * deletions that were queued behind it. Store operations build SQL from quoted identifiers, bind
 * values with bindIdbValue and render rows with appendRowText. Results reach script callbacks
 * through AsyncTaskSystem::postToMain, in a later frame step.
 */
#include "runtime/services/storage/IndexedDB.h"

#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/AsciiClass.h"
#include "oskit/foundation/DecimalText.h"
#include "oskit/foundation/FileName.h"
#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/core/ScriptKeys.h"
#include "runtime/core/ScriptRef.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/storage/IdbDatabase.h"
#include "runtime/services/storage/IdbRowText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <set>

namespace tavix::IndexedDB {

namespace {

// One entry per connection that open registered; `path` is compared with databasePath results by
// deleteDatabase.
struct OpenConnection {
    std::string path;
    std::shared_ptr<SqliteDatabase> connection;
    // The script's object of the connection once `open` made it; it clears this as it goes.
    IdbDatabase* database = nullptr;
};

std::vector<OpenConnection>& openConnections() {
    static std::vector<OpenConnection> connections;
    return connections;
}

// A deletion waits for the connections that were open when it was asked for, as a browser's does:
// each hears "onVersionChange" first, and the caller hears "onBlocked" while any stays open. The
// opens and deletions of the database asked for meanwhile wait behind it, in call order.
struct PendingDeletion {
    // Identifies the deletion to its later announcement, since entries are erased and shift
    // position in the meantime.
    uint64_t serial = 0;
    std::string path;
    // Shared pointers keep the connection objects alive after they leave the registry, so
    // finishDeletions can test whether handle() is null.
    std::vector<std::shared_ptr<SqliteDatabase>> waitFor;
    ScriptRef<CoreObject> callback;
    // Closures for the same path queued by open and deleteDatabase, replayed in call order.
    std::vector<std::function<void()>> after;
};

std::vector<PendingDeletion>& pendingDeletions() {
    static std::vector<PendingDeletion> deletions;
    return deletions;
}

// There is at most one entry per path, because deleteDatabase and finishDeletions queue behind an
// existing entry instead of adding a second one.
PendingDeletion* pendingDeletionOf(const std::string& path) {
    for (PendingDeletion& deletion : pendingDeletions()) {
        if (deletion.path == path) {
            return &deletion;
        }
    }
    return nullptr;
}

void removeDatabaseFile(const std::string& path) {
    if (isRegularFile(path)) {
        removeFile(path);
        // The journal file sits beside the database as path plus "-journal", and it goes with it.
        removeFile(path + "-journal");
    }
}

void postDeleted(CoreObject* callback) {
    if (callback) {
        AsyncTaskSystem::postToMain([callback = ScriptRef<CoreObject>(callback)] {
            // A finished deletion reports success with an empty text.
            Variant args[] = {Variant::fromStdString(std::string())};
            CoreObject::callMethodByKey(callback.get(), VariantUndefined, ScriptKeys::OnSuccess, 1, args);
        });
    }
}

// Completes the deletions whose connections have all closed, then runs what waited behind each;
// what runs may start another deletion of the same database, which the rest then waits behind.
// Calls no script: the callbacks hear their results in a later frame step.
void finishDeletions() {
    auto& pending = pendingDeletions();
    for (size_t i = 0; i < pending.size();) {
        const bool closed = std::none_of(pending[i].waitFor.begin(), pending[i].waitFor.end(),
                                         [](const auto& connection) { return connection->handle() != nullptr; });
        if (!closed) {
            ++i;
            continue;
        }
        // The entry is taken out before anything runs, so a replayed open or deletion no longer
        // finds it and queues behind it.
        PendingDeletion done = std::move(pending[i]);
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        removeDatabaseFile(done.path);
        postDeleted(done.callback.get());
        // For example, given `after` = [open A, deleteDatabase, open B]: open A opens a
        // connection, so the replayed deletion becomes a new pending entry. The next pass then
        // finds that entry and moves open B behind it.
        for (size_t next = 0; next < done.after.size(); ++next) {
            if (PendingDeletion* again = pendingDeletionOf(done.path)) {
                std::move(done.after.begin() + static_cast<std::ptrdiff_t>(next), done.after.end(),
                          std::back_inserter(again->after));
                break;
            }
            done.after[next]();
        }
        // What ran may have closed connections or changed the list: look again from the start.
        i = 0;
    }
}

// Entries are matched by pointer identity, so only this connection's entry is dropped.
void closeConnection(const std::shared_ptr<SqliteDatabase>& connection) {
    auto& open = openConnections();
    open.erase(std::remove_if(open.begin(), open.end(),
                              [&](const OpenConnection& entry) { return entry.connection == connection; }),
               open.end());
    connection->close();
    // This close may be the last one a waiting deletion needed.
    finishDeletions();
}

// Tells the open connections a deletion waits for, then the deletion's caller when any is still
// open after their listeners ran.
void announceDeletion(uint64_t serial) {
    // The entry is looked up again by serial after the listeners run: a listener that closes its
    // connection reaches finishDeletions, which can erase entries and invalidate pointers.
    const auto findPending = [serial]() -> PendingDeletion* {
        for (PendingDeletion& deletion : pendingDeletions()) {
            if (deletion.serial == serial) {
                return &deletion;
            }
        }
        return nullptr;
    };
    PendingDeletion* pending = findPending();
    if (!pending) {
        return;
    }
    // References are collected before any listener runs, because listeners can close connections
    // and change the registry during the loop.
    std::vector<ObjectRef<IdbDatabase>> told;
    for (const OpenConnection& entry : openConnections()) {
        if (entry.database && std::find(pending->waitFor.begin(), pending->waitFor.end(), entry.connection) !=
                                  pending->waitFor.end()) {
            told.emplace_back(entry.database);
        }
    }
    for (const auto& database : told) {
        // A database closed by an earlier listener hears nothing.
        if (database->db().handle()) {
            CoreObject::callMethod(database.get(), VariantUndefined, "onVersionChange", 0, nullptr);
        }
    }
    // When the listeners closed everything, the deletion has already finished, and no "onBlocked"
    // is sent.
    pending = findPending();
    if (pending && pending->callback) {
        // The callback reference is copied out because calling script may erase the pending entry
        // that held it.
        ScriptRef<CoreObject> callback = pending->callback;
        CoreObject::callMethod(callback.get(), VariantUndefined, "onBlocked", 0, nullptr);
    }
}

// --- results

// What one operation reports; the callback hears it in a later frame step.
struct Outcome {
    enum Kind { Failure, Empty, Number, Text } kind = Failure;
    double number = 0;
    std::string text;

    // Empty carries no value; the success callback then receives the empty text.
    static Outcome of(bool succeeded) { return {succeeded ? Empty : Failure, 0, {}}; }
    static Outcome ofText(std::string text) { return {Text, 0, std::move(text)}; }
    static Outcome ofNumber(double number) { return {Number, number, {}}; }
};

// Holds the callback and the database until the result has been delivered.
void post(CoreObject* callback, IdbDatabase& db, Outcome outcome) {
    if (!callback) {
        return;
    }
    // Capturing the database as an ObjectRef keeps it referenced until the result is delivered.
    AsyncTaskSystem::postToMain([callback = ScriptRef<CoreObject>(callback), db = ObjectRef<IdbDatabase>(&db),
                                 outcome = std::move(outcome)] {
        if (outcome.kind == Outcome::Failure) {
            Variant args[] = {Variant::fromBool(false)};
            CoreObject::callMethodByKey(callback.get(), VariantUndefined, ScriptKeys::OnError, 1, args);
            return;
        }
        // Empty and Text both pass `text`; only Number passes the double.
        Variant args[] = {outcome.kind == Outcome::Number ? Variant::fromNumber(outcome.number)
                                                          : Variant::fromStdString(outcome.text)};
        CoreObject::callMethodByKey(callback.get(), VariantUndefined, ScriptKeys::OnSuccess, 1, args);
    });
}

void postOpenFailure(CoreObject* callback) {
    // open, the only caller, has already returned when `callback` is null.
    AsyncTaskSystem::postToMain([callback = ScriptRef<CoreObject>(callback)] {
        Variant args[] = {Variant::fromBool(false)};
        CoreObject::callMethodByKey(callback.get(), VariantUndefined, ScriptKeys::OnError, 1, args);
    });
}

// --- SQL over quoted names and bound values

// Column names compare without case in sqlite; empty when the store does not exist.
std::set<std::string> columnsOf(SqliteDatabase& db, const std::string& store) {
    std::set<std::string> columns;
    SqliteStatement statement(db, "SELECT name FROM pragma_table_info(?1)");
    statement.bindText(1, store);
    while (statement.step()) {
        // Names are lowered so that "Name" and "name" count as one column, as sqlite treats them.
        columns.insert(oskit::asciiLowered(statement.columnText(0)));
    }
    return columns;
}

// Adds a column (without a type, like the key column) for each name the store lacks.
bool ensureColumns(SqliteDatabase& db, const std::string& store, const IdbMembers& members) {
    std::set<std::string> columns = columnsOf(db, store);
    // A missing store yields no columns, so add and put fail on it.
    if (columns.empty()) {
        return false;
    }
    for (const IdbMember& member : members) {
        // `second` is false when the column exists already or an earlier member had the same name
        // in another case; members with no stored form get no column.
        if (!hasStoredForm(member.value) || !columns.insert(oskit::asciiLowered(member.name)).second) {
            continue;
        }
        // A column with no declared type applies no affinity, so a bound value keeps its own type.
        const std::string sql =
            "ALTER TABLE " + quoteIdentifier(store) + " ADD COLUMN " + quoteIdentifier(member.name);
        if (!db.exec(sql.c_str())) {
            return false;
        }
    }
    return true;
}

bool insertRow(SqliteDatabase& db, const std::string& store, const IdbMembers& members) {
    std::string names;
    std::string values;
    // Placeholders are numbered ?1..?n in member order, and the second loop binds in that same
    // order. For example, {a:1, b:undefined, c:"x"} gives ("a","c") VALUES (?1,?2).
    int index = 0;
    for (const IdbMember& member : members) {
        if (hasStoredForm(member.value)) {
            const char* separator = index ? "," : "";
            ++index;
            names += separator + quoteIdentifier(member.name);
            values += separator + ("?" + std::to_string(index));
        }
    }
    if (index == 0) {
        // A record with no storable member inserts nothing and counts as a failure.
        return false;
    }
    SqliteStatement statement(
        db, "INSERT INTO " + quoteIdentifier(store) + " (" + names + ") VALUES (" + values + ")");
    index = 0;
    for (const IdbMember& member : members) {
        if (hasStoredForm(member.value)) {
            bindIdbValue(statement, ++index, member.value);
        }
    }
    return statement.run();
}

// Runs `sql` with `key` bound as ?1 (when it has a stored form).
bool runWithKey(SqliteDatabase& db, const std::string& sql, const IdbValue* key = nullptr) {
    SqliteStatement statement(db, sql);
    if (key) {
        bindIdbValue(statement, 1, *key);
    }
    return statement.run();
}

// The rows of a select as concatenated row texts, or as a JSON array of them.
std::optional<std::string> selectRows(SqliteDatabase& db, const std::string& sql, const IdbValue* key,
                                      bool asArray) {
    SqliteStatement statement(db, sql);
    if (key) {
        bindIdbValue(statement, 1, *key);
    }
    // In the non-array form, rows are joined with no separator, so a single-row select gives one
    // object, or the empty text when nothing matches.
    std::string rows = asArray ? "[" : "";
    bool first = true;
    while (statement.step()) {
        if (asArray && !first) {
            rows += ',';
        }
        appendRowText(rows, statement);
        first = false;
    }
    // If stepping stopped before the end of the rows, the partial text is discarded and failure is
    // reported.
    if (!statement.done()) {
        return std::nullopt;
    }
    if (asArray) {
        rows += ']';
    }
    return rows;
}

// A text that reads wholly as a finite number (as an unquoted SQL literal would), with '.' before
// the fraction whatever the locale.
std::optional<double> wholeNumber(const std::string& text) {
    // Refusing a leading space makes " 5" count only as text.
    if (text.empty() || oskit::asciiIsSpace(text[0])) {
        return std::nullopt;
    }
    const std::optional<double> value = oskit::parseDecimal(text);
    // A non-finite result is refused, so "1e999" matches only as text.
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string databasePath(const std::string& name) {
    // '-' is escaped as well, so no database file can be another one's "-journal".
    std::string file;
    // For example, without the '-' escape the names "a" and "a-journal" would map onto a database
    // and its journal.
    for (char c : oskit::escapedFileName(name)) {
        file += c == '-' ? std::string("%2D") : std::string(1, c);
    }
    return FileSystem::shared().rootPath() + "databases/" + file;
}

void open(const std::string& name, uint32_t version, CoreObject* callback) {
    if (!callback) {
        return;
    }
    // A deletion of this database is pending, so the request is replayed by finishDeletions once
    // that deletion completes.
    if (PendingDeletion* deletion = pendingDeletionOf(databasePath(name))) {
        deletion->after.push_back([name, version, callback = ScriptRef<CoreObject>(callback)] {
            open(name, version, callback.get());
        });
        return;
    }
    const std::string& root = FileSystem::shared().rootPath();
    // user_version is a signed 32-bit number in the file.
    if (root.empty() || version > INT32_MAX) {
        postOpenFailure(callback);
        return;
    }
    const std::string directory = root + "databases/";
    if (!isDirectory(directory)) {
        makeDirectories(directory);
    }
    const std::string path = databasePath(name);
    auto connection = std::make_shared<SqliteDatabase>();
    if (!connection->open(path)) {
        postOpenFailure(callback);
        return;
    }
    int64_t current = 0;
    {
        SqliteStatement statement(*connection, "PRAGMA user_version;");
        if (statement.step()) {
            current = statement.columnInt(0);
        }
    }
    // For example, with the file at 1, version 2 upgrades, while versions 1 and 0 do not and skip
    // "onUpgradeNeeded"; a new file with version 0 does not upgrade either.
    const bool upgrade = current < version;
    // The version is written inside a transaction that stays open for the upgrade callback;
    // commit() or rollback() ends it.
    if (upgrade && !(connection->exec("BEGIN IMMEDIATE;") &&
                     connection->exec(("PRAGMA user_version = " + std::to_string(version) + ";").c_str()))) {
        postOpenFailure(callback);
        return;
    }
    // adopt takes over the new object's initial reference.
    auto db = ObjectRef<IdbDatabase>::adopt(new IdbDatabase(connection, path));
    // The connection is registered before any callback runs, so a deletion asked for in the
    // meantime waits for it.
    openConnections().push_back({path, connection, db.get()});
    AsyncTaskSystem::postToMain([callback = ScriptRef<CoreObject>(callback), db, upgrade] {
        Variant args[] = {Variant::fromObject(db.get())};
        // Both calls run in one posted task, "onUpgradeNeeded" first.
        if (upgrade) {
            CoreObject::callMethod(callback.get(), VariantUndefined, "onUpgradeNeeded", 1, args);
        }
        CoreObject::callMethodByKey(callback.get(), VariantUndefined, ScriptKeys::OnSuccess, 1, args);
    });
}

void deleteDatabase(const std::string& name, CoreObject* callback) {
    const std::string path = databasePath(name);
    // A deletion queued here runs only after the pending one has finished.
    if (PendingDeletion* deletion = pendingDeletionOf(path)) {
        deletion->after.push_back([name, callback = ScriptRef<CoreObject>(callback)] {
            deleteDatabase(name, callback.get());
        });
        return;
    }
    // A connection left open would go on writing into the removed file and lose it all: the
    // file goes once they have closed.
    std::vector<std::shared_ptr<SqliteDatabase>> open;
    for (const OpenConnection& entry : openConnections()) {
        if (entry.path == path) {
            open.push_back(entry.connection);
        }
    }
    // With nothing open, the file goes at once, but the result still arrives in a later step.
    if (open.empty()) {
        removeDatabaseFile(path);
        postDeleted(callback);
        return;
    }
    static uint64_t lastSerial = 0;
    const uint64_t serial = ++lastSerial;
    pendingDeletions().push_back({serial, path, std::move(open), ScriptRef<CoreObject>(callback), {}});
    // The announcement is posted rather than run now, so listeners hear it after this call has
    // returned.
    AsyncTaskSystem::postToMain([serial] { announceDeletion(serial); });
}

int cmp(const std::string& a, const std::string& b) {
    const int order = a.compare(b);
    // std::string compares characters as unsigned bytes; for example, "ab" against "abc" gives -1.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void createObjectStore(IdbDatabase& db, const std::string& store, const std::string& keyPath) {
    // The key column has no type and is the primary key; if the store exists already, the
    // statement fails and changes nothing.
    const std::string sql =
        "CREATE TABLE " + quoteIdentifier(store) + " (" + quoteIdentifier(keyPath) + " PRIMARY KEY)";
    db.db().exec(sql.c_str());
}

void deleteObjectStore(IdbDatabase& db, const std::string& store) {
    db.db().exec(("DROP TABLE " + quoteIdentifier(store)).c_str());
}

void close(IdbDatabase& db) {
    closeConnection(db.connection());
}

bool objectStore(IdbDatabase& db, const std::string& store) {
    SqliteStatement statement(db.db(), "SELECT name FROM sqlite_master WHERE type='table' AND name=?1");
    statement.bindText(1, store);
    return statement.step();
}

std::string getKeyPath(IdbDatabase& db, const std::string& store) {
    SqliteStatement statement(db.db(), "SELECT name FROM pragma_table_info(?1) WHERE pk != 0");
    statement.bindText(1, store);
    // A store made by createObjectStore has exactly one key column, which is the one read here.
    return statement.step() ? statement.columnText(0) : std::string("id");
}

void add(IdbDatabase& db, const std::string& store, CoreObject* callback, const IdbMembers& members) {
    SqliteTransaction transaction(db.db());
    // The chain stops at the first failing step, and commit comes only after the row is in.
    const bool added = !store.empty() && transaction.began() && ensureColumns(db.db(), store, members) &&
                       insertRow(db.db(), store, members) && transaction.commit();
    post(callback, db, Outcome::of(added));
}

void put(IdbDatabase& db, const std::string& store, CoreObject* callback, const std::string& keyPath,
         const IdbMembers& members) {
    // The key is the first member named keyPath that has a stored form; without one, put behaves
    // as add.
    auto key = std::find_if(members.begin(), members.end(), [&](const IdbMember& member) {
        return member.name == keyPath && hasStoredForm(member.value);
    });
    if (key == members.end()) {
        add(db, store, callback, members);
        return;
    }
    // The new record replaces the old one whole: members it lacks do not live on from before.
    SqliteTransaction transaction(db.db());
    const std::string removeOld =
        "DELETE FROM " + quoteIdentifier(store) + " WHERE " + quoteIdentifier(keyPath) + " = ?1";
    // The old row is deleted and the new row inserted inside one transaction.
    const bool stored = !store.empty() && transaction.began() && ensureColumns(db.db(), store, members) &&
                        runWithKey(db.db(), removeOld, &key->value) && insertRow(db.db(), store, members) &&
                        transaction.commit();
    post(callback, db, Outcome::of(stored));
}

void get(IdbDatabase& db, const std::string& store, CoreObject* callback, const std::string& keyPath,
         const IdbValue& key) {
    // A missing key reports failure rather than running a query that matches nothing.
    if (store.empty() || !hasStoredForm(key)) {
        post(callback, db, Outcome::of(false));
        return;
    }
    const std::string sql =
        "SELECT * FROM " + quoteIdentifier(store) + " WHERE " + quoteIdentifier(keyPath) + " = ?1";
    auto rows = selectRows(db.db(), sql, &key, false);
    post(callback, db, rows ? Outcome::ofText(std::move(*rows)) : Outcome::of(false));
}

void count(IdbDatabase& db, const std::string& store, CoreObject* callback, const IdbValue& key) {
    // Without a callback nothing is queried, whereas the other operations still run and only skip
    // reporting.
    if (!callback || store.empty()) {
        return;
    }
    std::string sql = "SELECT COUNT(*) FROM " + quoteIdentifier(store);
    const std::string* text = std::get_if<std::string>(&key);
    // For example: key "" or undefined counts every row; key "5" gives `k = '5' OR k = 5`; key 5
    // gives `k = 5`.
    const bool all = !hasStoredForm(key) || (text && text->empty());
    std::optional<double> number = text ? wholeNumber(*text) : std::nullopt;
    if (!all) {
        const std::string column = quoteIdentifier(getKeyPath(db, store));
        sql += " WHERE " + column + " = ?1" + (number ? " OR " + column + " = ?2" : "");
    }
    SqliteStatement statement(db.db(), sql);
    if (!all) {
        bindIdbValue(statement, 1, key);
        if (number) {
            bindIdbValue(statement, 2, *number);
        }
    }
    if (!statement.step()) {
        post(callback, db, Outcome::of(false));
        return;
    }
    // The count travels to the callback as a number, not a text.
    post(callback, db, Outcome::ofNumber(static_cast<double>(statement.columnInt(0))));
}

void remove(IdbDatabase& db, const std::string& store, CoreObject* callback, const IdbValue& key) {
    if (store.empty() || !hasStoredForm(key)) {
        post(callback, db, Outcome::of(false));
        return;
    }
    const std::string sql = "DELETE FROM " + quoteIdentifier(store) + " WHERE " +
                            quoteIdentifier(getKeyPath(db, store)) + " = ?1";
    post(callback, db, Outcome::of(runWithKey(db.db(), sql, &key)));
}

void clear(IdbDatabase& db, const std::string& store, CoreObject* callback) {
    if (store.empty()) {
        post(callback, db, Outcome::of(false));
        return;
    }
    // No key is passed, so nothing is bound and every row goes.
    post(callback, db, Outcome::of(runWithKey(db.db(), "DELETE FROM " + quoteIdentifier(store))));
}

void createIndex(IdbDatabase& db, const std::string& store, const std::string& index,
                 const std::string& keyPath, bool unique) {
    if (store.empty()) {
        return;
    }
    // An index may name a member no stored record has had yet.
    ensureColumns(db.db(), store, {{keyPath, IdbValue(true)}});
    const std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                            quoteIdentifier(index) + " ON " + quoteIdentifier(store) + " (" +
                            quoteIdentifier(keyPath) + ")";
    db.db().exec(sql.c_str());
}

void deleteIndex(IdbDatabase& db, const std::string& store, const std::string& index) {
    if (!store.empty()) {
        db.db().exec(("DROP INDEX " + quoteIdentifier(index)).c_str());
    }
}

void openKeyCursor(IdbDatabase& db, const std::string& store, CoreObject* callback,
                   const std::string& keyPath) {
    if (store.empty()) {
        post(callback, db, Outcome::of(false));
        return;
    }
    // For example, keyPath "score" gives SELECT "score" … ORDER BY "score"; an empty keyPath gives
    // SELECT * ordered by the primary-key column.
    const std::string order = quoteIdentifier(keyPath.empty() ? getKeyPath(db, store) : keyPath);
    const std::string sql = "SELECT " + (keyPath.empty() ? std::string("*") : order) + " FROM " +
                            quoteIdentifier(store) + " ORDER BY " + order;
    auto rows = selectRows(db.db(), sql, nullptr, true);
    post(callback, db, rows ? Outcome::ofText(std::move(*rows)) : Outcome::of(false));
}

void openCursor(IdbDatabase& db, const std::string& store, CoreObject* callback) {
    openKeyCursor(db, store, callback, std::string());
}

bool begin(IdbDatabase& db) {
    // sqlite3_get_autocommit is nonzero only when no transaction is open, so this refuses to begin
    // during an upgrade's open transaction.
    return db.db().handle() && sqlite3_get_autocommit(db.db().handle()) && db.db().exec("BEGIN IMMEDIATE;");
}

bool commit(IdbDatabase& db) {
    return db.db().exec("COMMIT;");
}

void rollback(IdbDatabase& db) {
    db.db().exec("ROLLBACK;");
}

std::string rowNow(IdbDatabase& db, const std::string& store, const std::string& keyPath, const IdbValue& key) {
    if (store.empty() || !hasStoredForm(key)) {
        return {};
    }
    const std::string sql =
        "SELECT * FROM " + quoteIdentifier(store) + " WHERE " + quoteIdentifier(keyPath) + " = ?1";
    // Both a failed select and no matching row give the empty text.
    return selectRows(db.db(), sql, &key, false).value_or(std::string());
}

std::optional<std::string> rowsNow(IdbDatabase& db, const std::string& store) {
    if (store.empty()) {
        return std::nullopt;
    }
    return selectRows(db.db(), "SELECT * FROM " + quoteIdentifier(store), nullptr, true);
}

void closeAll() {
    // The registry is emptied before closing, so no close goes through it, and finishDeletions is
    // not called.
    auto connections = std::move(openConnections());
    openConnections().clear();
    for (const OpenConnection& entry : connections) {
        entry.connection->close();
    }
    // With every connection closed the waiting deletions are done; what waited behind them is
    // dropped with the stopped context.
    auto deletions = std::move(pendingDeletions());
    // Queued opens and deletions are dropped together with their entries.
    pendingDeletions().clear();
    for (const PendingDeletion& deletion : deletions) {
        removeDatabaseFile(deletion.path);
    }
}

void forgetDatabase(IdbDatabase& db) {
    for (OpenConnection& entry : openConnections()) {
        // The entry keeps its connection but loses its object, so announceDeletion no longer tells
        // it anything.
        if (entry.database == &db) {
            entry.database = nullptr;
        }
    }
    // Nothing can reach or close the connection any more: left open it would hold back a
    // deletion of its database for good.
    if (db.connection()->handle()) {
        closeConnection(db.connection());
    }
}

size_t openConnectionCount() {
    return openConnections().size();
}

}  // namespace tavix::IndexedDB
