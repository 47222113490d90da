#pragma once

#include "runtime/services/storage/IdbValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavix {

class CoreObject;
class IdbDatabase;

// The IndexedDB-like store: one sqlite file per database under the work directory's
// "databases/" folder, one table per object store, one row per stored object with one column per
// member. Names from the game are quoted identifiers and every value and key is a bound
// parameter, so no script text becomes SQL. Everything runs on the main thread when called; the
// callback object hears the result in a later frame step (AsyncTaskSystem::postToMain), in call
// order: "onSuccess" with the result, or "onError"(false).
namespace IndexedDB {

// "onUpgradeNeeded"(database) when `version` is above the file's user_version (which becomes
// `version`), then "onSuccess"(database). Nothing without a callback. An upgrade leaves a
// transaction open on the connection: commit() keeps the new version and everything done since,
// rollback() puts them all back.
void open(const std::string& name, uint32_t version, CoreObject* callback);
// Removes the database's file once the connections open to it have closed: each first hears
// "onVersionChange" (a function of its database object) in a later frame step; when any is still
// open after that, the callback hears "onBlocked", and "onSuccess" with an empty text once the file
// is gone. Opens and deletions of the database asked for meanwhile wait for it, in call order.
void deleteDatabase(const std::string& name, CoreObject* callback = nullptr);
// -1, 0 or 1 by bytes; a proper prefix sorts first.
int cmp(const std::string& a, const std::string& b);
// The file of a database name: any name stays one file inside the databases folder.
std::string databasePath(const std::string& name);
// The names of the databases that have a file, in byte order (a database stays listed while its
// file exists, whether or not a connection to it is open).
std::vector<std::string> databaseNames();

// Store operations; `db` is never null. Those without a callback report nothing.
void createObjectStore(IdbDatabase& db, const std::string& store, const std::string& keyPath);
void deleteObjectStore(IdbDatabase& db, const std::string& store);
void close(IdbDatabase& db);
bool objectStore(IdbDatabase& db, const std::string& store);
// The store's primary-key column; "id" when it has none or cannot be read.
std::string getKeyPath(IdbDatabase& db, const std::string& store);
void add(IdbDatabase& db, const std::string& store, CoreObject* callback, const IdbMembers& members);
void put(IdbDatabase& db, const std::string& store, CoreObject* callback, const std::string& keyPath,
         const IdbMembers& members);
void get(IdbDatabase& db, const std::string& store, CoreObject* callback, const std::string& keyPath,
         const IdbValue& key);
// Rows whose key-path value equals `key`: a text that reads wholly as a number matches that number
// or that text; no key (or the empty text) counts every row.
void count(IdbDatabase& db, const std::string& store, CoreObject* callback, const IdbValue& key);
void remove(IdbDatabase& db, const std::string& store, CoreObject* callback, const IdbValue& key);
void clear(IdbDatabase& db, const std::string& store, CoreObject* callback);
void createIndex(IdbDatabase& db, const std::string& store, const std::string& index,
                 const std::string& keyPath, bool unique);
void deleteIndex(IdbDatabase& db, const std::string& store, const std::string& index);
// The key-path column of every row (every column when keyPath is empty), as a JSON array of row
// texts in key order.
void openKeyCursor(IdbDatabase& db, const std::string& store, CoreObject* callback,
                   const std::string& keyPath);
void openCursor(IdbDatabase& db, const std::string& store, CoreObject* callback);

// A transaction over the connection's writes from now on, so that many writes share one trip to
// the disk; false when one is open already or it cannot begin.
bool begin(IdbDatabase& db);
bool commit(IdbDatabase& db);
void rollback(IdbDatabase& db);
// The row whose key-path value equals `key` as its row text, read at once; empty when there is
// none. The rows of the store as a JSON array of row texts, read at once; nothing on failure.
std::string rowNow(IdbDatabase& db, const std::string& store, const std::string& keyPath, const IdbValue& key);
std::optional<std::string> rowsNow(IdbDatabase& db, const std::string& store);

// Closes every open connection (context stop); the deletions that waited for them are done.
void closeAll();
// A database object going away: no one can close its connection any more, so it is closed.
void forgetDatabase(IdbDatabase& db);
size_t openConnectionCount();

}  // namespace IndexedDB

}  // namespace tavix
