/*
 * Implements localStorage over the sqlite table data. Single changes open a transaction on first
 * use and leave it open until commit(), while writeBatch wraps a whole batch in a transaction of
 * its own. Reads use the same connection, so they see uncommitted changes. A busy handler retries
 * another program's lock in short naps until the timeout passes or stopWaiting is set. The
 * destructor commits whatever is left.
 */
#include "runtime/services/storage/SqliteStorage.h"

#include "runtime/core/Log.h"
#include "runtime/services/storage/StorageKeyList.h"

#include <algorithm>
#include <thread>

namespace tavix {

SqliteStorage::SqliteStorage(std::string dbName) : m_dbName(std::move(dbName)) {
    // A failed open skips the busy handler and the table; a connection object may remain, and
    // statements on it fail.
    if (!m_db.open(m_dbName)) {
        logMessage(LogError, "sqlite3_open fail,dbName:%s", m_dbName.c_str());
        return;
    }
    sqlite3_busy_handler(m_db.handle(), &SqliteStorage::waitWhileBusy, this);
    // The key as primary key lets INSERT OR REPLACE keep one row per key, and IF NOT EXISTS keeps
    // the items of an existing file.
    execSql("CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY, value TEXT);");
}

int SqliteStorage::waitWhileBusy(void* storage, int tries) {
    // Short naps, so that a lock given up soon is taken soon and a close is not held up.
    constexpr std::chrono::milliseconds kNap{5};
    auto* self = static_cast<SqliteStorage*>(storage);
    const auto now = std::chrono::steady_clock::now();
    // tries starts at 0 for each new wait, so the first call marks when this wait began.
    if (tries == 0) {
        self->m_busySince = now;
    }
    const auto waited = now - self->m_busySince;
    if (self->m_stopWaiting.load() || waited >= kBusyTimeout) {
        return 0;
    }
    // The last nap is cut to what is left of the timeout: with 2 ms left it sleeps 2 ms, not 5.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kNap, kBusyTimeout - waited));
    return 1;
}

SqliteStorage::~SqliteStorage() {
    commit();
}

bool SqliteStorage::inBatch() const {
    // A connection outside autocommit mode has a transaction open, which is how a batch begun by
    // beginBatch is detected.
    return m_db.handle() && !sqlite3_get_autocommit(m_db.handle());
}

void SqliteStorage::beginBatch() {
    // A failure shows in the change's own statement, which execSql logs.
    if (m_db.handle() && !inBatch()) {
        m_db.exec("BEGIN IMMEDIATE;");
    }
}

bool SqliteStorage::commit() {
    // With no transaction open there is nothing to write, which counts as success.
    if (!inBatch() || m_db.exec("COMMIT;")) {
        return true;
    }
    logMessage(LogError, "SqliteStorage::commit fail,errCode:%d, errMsg:%s", m_db.lastErrorCode(),
               m_db.lastError().c_str());
    // A busy file keeps the transaction for another try; any other failure has rolled it back.
    return !inBatch();
}

std::optional<std::uint64_t> SqliteStorage::fileBytes() {
    const std::optional<std::uint64_t> bytes = storageFileBytes(m_dbName);
    if (!bytes) {
        return std::nullopt;
    }
    // Within a batch the file is not its final size yet; its pages as this connection sees them are.
    SqliteStatement pages(m_db, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
    if (pages.step()) {
        return static_cast<std::uint64_t>(pages.columnInt(0));
    }
    return bytes;
}

bool SqliteStorage::execSql(const char* sql, std::initializer_list<std::string_view> texts) {
    if (!m_db.handle()) {
        return false;
    }
    // A statement that failed to prepare makes run() false, so it is logged like a failed step.
    SqliteStatement statement(m_db, sql);
    int index = 1;
    for (std::string_view text : texts) {
        statement.bindText(index++, text);
    }
    if (!statement.run()) {
        // The statement text holds placeholders only: keys and values are never logged.
        logMessage(LogError, "SqliteStorage::execSql fail,errCode:%d, errMsg:%s, sql:%s",
                   m_db.lastErrorCode(), m_db.lastError().c_str(), sql);
        return false;
    }
    return true;
}

std::string SqliteStorage::getItemKeyList() {
    if (!m_db.handle()) {
        return {};
    }
    std::vector<std::string> keys;
    SqliteStatement statement(m_db, "select key from data");
    while (statement.step()) {
        keys.push_back(statement.columnText(0));
    }
    const std::optional<std::uint64_t> bytes = fileBytes();
    return makeStorageKeyList(storageKilobytes(bytes), keys);
}

void SqliteStorage::setItem(const std::string& key, const std::string& value) {
    beginBatch();
    execSql("INSERT OR REPLACE INTO data values(?1, ?2)", {key, value});
}

std::string SqliteStorage::getItem(const std::string& key, bool& missing) {
    // missing starts true, so every early return reports the key as absent.
    missing = true;
    if (!m_db.handle()) {
        return {};
    }
    SqliteStatement statement(m_db, "select value from data where key = ?1");
    statement.bindText(1, key);
    if (!statement.step()) {
        return {};
    }
    missing = false;
    return statement.columnText(0);
}

void SqliteStorage::removeItem(const std::string& key) {
    beginBatch();
    execSql("DELETE FROM data WHERE key = ?1", {key});
}

std::uint64_t SqliteStorage::storedUnits() {
    std::uint64_t units = 0;
    if (!m_db.handle()) {
        return units;
    }
    SqliteStatement statement(m_db, "select key, value from data");
    while (statement.step()) {
        units += storageItemUnits(statement.columnText(0), statement.columnText(1));
    }
    return units;
}

std::optional<std::map<std::string, std::string>> SqliteStorage::readItems() {
    if (!m_db.handle()) {
        return std::nullopt;
    }
    std::map<std::string, std::string> items;
    SqliteStatement statement(m_db, "select key, value from data");
    while (statement.step()) {
        items.insert_or_assign(statement.columnText(0), statement.columnText(1));
    }
    // A loop ended by an error rather than SQLITE_DONE would give only part of the items, so
    // nothing is returned.
    if (!statement.done()) {
        logMessage(LogError, "SqliteStorage::readItems fail,errCode:%d, errMsg:%s", m_db.lastErrorCode(),
                   m_db.lastError().c_str());
        return std::nullopt;
    }
    return items;
}

bool SqliteStorage::writeBatch(const StorageBatch& batch) {
    if (!m_db.handle()) {
        return false;
    }
    // Rolled back unless every statement and the commit succeeded.
    SqliteTransaction transaction(m_db);
    // If beginBatch left a transaction open, this one is a savepoint of it: its commit only
    // releases the savepoint, and the outer transaction still needs commit(). The clear goes
    // first, so a cleared batch with {a: 1} leaves only a.
    bool written = transaction.began() && (!batch.cleared || execSql("DELETE FROM data"));
    // The loop stops at the first failed statement; the transaction's destructor then rolls back
    // everything the batch did.
    for (auto item = batch.items.begin(); written && item != batch.items.end(); ++item) {
        written = item->second
                      ? execSql("INSERT OR REPLACE INTO data values(?1, ?2)", {item->first, *item->second})
                      : execSql("DELETE FROM data WHERE key = ?1", {item->first});
    }
    if (written && transaction.commit()) {
        return true;
    }
    logMessage(LogError, "SqliteStorage::writeBatch fail,errCode:%d, errMsg:%s", m_db.lastErrorCode(),
               m_db.lastError().c_str());
    return false;
}

std::optional<std::uint64_t> SqliteStorage::estimatedFileBytes(std::uint64_t itemBytes, bool) const {
    // Example: a file of 12288 bytes with items of 20000 bytes gives 20000; with items of 4000
    // bytes it stays 12288.
    const std::optional<std::uint64_t> bytes = storageFileBytes(m_dbName);
    if (!bytes) {
        return std::nullopt;
    }
    // The file holds at least the items' bytes once they are written; it does not shrink when
    // items go.
    return std::max(*bytes, itemBytes);
}

void SqliteStorage::clear() {
    beginBatch();
    execSql("DELETE FROM data");
}

}  // namespace tavix
