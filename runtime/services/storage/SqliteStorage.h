#pragma once

#include "runtime/services/storage/SqliteDatabase.h"
#include "runtime/services/storage/StorageBackend.h"

#include <atomic>
#include <chrono>
#include <optional>

namespace tavix {

// localStorage in one sqlite file: the table data(key TEXT PRIMARY KEY, value TEXT). The changes
// of a batch are one transaction, begun by the first of them and ended by commit(); the
// connection's own reads see them meanwhile, other connections see the last commit. Where another
// program holds the file's lock, a statement waits for it up to kBusyTimeout before it fails.
class SqliteStorage : public StorageBackend {
public:
    static constexpr std::chrono::milliseconds kBusyTimeout{5000};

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
    std::optional<std::map<std::string, std::string>> readItems() override;
    bool writeBatch(const StorageBatch& batch) override;
    std::optional<std::uint64_t> estimatedFileBytes(std::uint64_t itemBytes, bool uncommitted) const override;
    void stopWaiting() override { m_stopWaiting.store(true); }

    const std::string& dbName() const { return m_dbName; }

private:
    // Begins the batch's transaction unless one is open. When it cannot begin (another program
    // writes the file), each change commits on its own.
    void beginBatch();
    bool inBatch() const;
    // The size the file has once committed; none when it cannot be examined.
    std::optional<std::uint64_t> fileBytes();
    // Runs one statement with the given texts bound as ?1, ?2 ...; logs a failure.
    bool execSql(const char* sql, std::initializer_list<std::string_view> texts = {});
    // sqlite's busy handler: true (wait and try again) until kBusyTimeout has passed since the
    // lock was first found taken, or stopWaiting was called.
    static int waitWhileBusy(void* storage, int tries);

    std::string m_dbName;
    SqliteDatabase m_db;
    std::atomic<bool> m_stopWaiting{false};
    std::chrono::steady_clock::time_point m_busySince;
};

}  // namespace tavix
