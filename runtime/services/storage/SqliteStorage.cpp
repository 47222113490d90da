#include "runtime/services/storage/SqliteStorage.h"

#include "runtime/core/Log.h"
#include "runtime/services/storage/StorageKeyList.h"

namespace tavix {

SqliteStorage::SqliteStorage(std::string dbName) : m_dbName(std::move(dbName)) {
    if (!m_db.open(m_dbName)) {
        logMessage(LogError, "sqlite3_open fail,dbName:%s", m_dbName.c_str());
        return;
    }
    execSql("CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY, value TEXT);");
}

void SqliteStorage::execSql(const char* sql, std::initializer_list<std::string_view> texts) {
    if (!m_db.handle()) {
        return;
    }
    SqliteStatement statement(m_db, sql);
    int index = 1;
    for (std::string_view text : texts) {
        statement.bindText(index++, text);
    }
    if (!statement.run()) {
        // The statement text holds placeholders only: keys and values are never logged.
        logMessage(LogError, "SqliteStorage::execSql fail,errCode:%d, errMsg:%s, sql:%s",
                   m_db.lastErrorCode(), m_db.lastError().c_str(), sql);
    }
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
    return makeStorageKeyList(storageFileKilobytes(m_dbName), keys);
}

void SqliteStorage::setItem(const std::string& key, const std::string& value) {
    execSql("INSERT OR REPLACE INTO data values(?1, ?2)", {key, value});
}

std::string SqliteStorage::getItem(const std::string& key, bool& missing) {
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

void SqliteStorage::clear() {
    execSql("DELETE FROM data");
}

}  // namespace tavix
