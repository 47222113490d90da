#pragma once

#include "runtime/services/storage/SqliteDatabase.h"
#include "runtime/services/storage/StorageBackend.h"

namespace tavix {

// localStorage in one sqlite file: the table data(key TEXT PRIMARY KEY, value TEXT).
class SqliteStorage : public StorageBackend {
public:
    explicit SqliteStorage(std::string dbName);

    std::string getItemKeyList() override;
    void setItem(const std::string& key, const std::string& value) override;
    std::string getItem(const std::string& key, bool& missing) override;
    void removeItem(const std::string& key) override;
    void clear() override;
    std::uint64_t storedUnits() override;

    const std::string& dbName() const { return m_dbName; }

private:
    // Runs one statement with the given texts bound as ?1, ?2 ...; logs a failure.
    void execSql(const char* sql, std::initializer_list<std::string_view> texts = {});

    std::string m_dbName;
    SqliteDatabase m_db;
};

}  // namespace tavix
