#include "runtime/services/storage/SqliteStorage.h"

#include "runtime/core/Log.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sys/stat.h>

#include <climits>

namespace tavix {

namespace {

int fileSizeKilobytes(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return SqliteStorage::kUnknownSizeKilobytes;
    }
    const auto kilobytes = info.st_size / 1024;
    return kilobytes > INT_MAX ? INT_MAX : static_cast<int>(kilobytes);
}

}  // namespace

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
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("limitSize");
    writer.Int(kLimitKilobytes);
    writer.Key("currentSize");
    writer.Int(fileSizeKilobytes(m_dbName));
    writer.Key("keys");
    writer.StartArray();
    SqliteStatement statement(m_db, "select key from data");
    while (statement.step()) {
        const std::string key = statement.columnText(0);
        writer.String(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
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

void SqliteStorage::clear() {
    execSql("DELETE FROM data");
}

}  // namespace tavix
