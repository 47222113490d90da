#pragma once

#include "runtime/services/storage/SqliteDatabase.h"
#include "runtime/services/storage/StorageBackend.h"

#include <optional>

namespace tavix {

// localStorage in one sqlite file: the table data(key TEXT PRIMARY KEY, value TEXT). The changes
// of a batch are one transaction, begun by the first of them and ended by commit(); the
// connection's own reads see them meanwhile, other connections see the last commit.
class SqliteStorage : public StorageBackend {
public:
    explicit SqliteStorage(std::string dbName);
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

    std::string getItemKeyList() override;
    void setItem(const std::string& key, const std::string& value) override;
    std::string getItem(const std::string& key, bool& missing) override;
    void removeItem(const std::string& key) override;
    void clear() override;
    bool commit() override;
    std::uint64_t storedUnits() override;

    const std::string& dbName() const { return m_dbName; }

private:
    // Begins the batch's transaction unless one is open. When it cannot begin (another program
    // writes the file), each change commits on its own.
    void beginBatch();
    bool inBatch() const;
    // The size the file has once committed; none when it cannot be examined.
    std::optional<std::uint64_t> fileBytes();
    // Runs one statement with the given texts bound as ?1, ?2 ...; logs a failure.
    void execSql(const char* sql, std::initializer_list<std::string_view> texts = {});

    std::string m_dbName;
    SqliteDatabase m_db;
};

}  // namespace tavix
