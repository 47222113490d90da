#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/services/storage/SqliteDatabase.h"

#include <memory>
#include <string>

namespace tavix {

// One database a game opened: the script object that `open` delivers and that carries the store
// functions. The connection belongs to the set of open connections, which closes it on db_close,
// at context stop and when this object goes; the object may outlive it, and its operations then
// fail.
class IdbDatabase : public CoreObject {
public:
    IdbDatabase(std::shared_ptr<SqliteDatabase> connection, std::string path)
        : m_connection(std::move(connection)), m_path(std::move(path)) {}
    ~IdbDatabase() override;

    // An instance of the script class "indexedDB".
    void createJSObject(JSContextRef context) override;

    // The connection, closed (no handle) once the database was closed.
    SqliteDatabase& db() const { return *m_connection; }
    const std::shared_ptr<SqliteDatabase>& connection() const { return m_connection; }
    const std::string& path() const { return m_path; }

    static JSClassRef scriptClass();

private:
    std::shared_ptr<SqliteDatabase> m_connection;
    std::string m_path;
};

}  // namespace tavix
