#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// One sqlite connection, closed with its owner. Statements come only from prepare(), so every
// value and key from a game reaches sqlite as a bound parameter, never as SQL text.
class SqliteDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase() { close(); }
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens or creates the file. False on failure; handle() may still hold a connection object
    // (sqlite makes one even for a file it cannot open), on which every statement fails.
    bool open(const std::string& path);
    void close();
    sqlite3* handle() const { return m_db; }
    bool isOpen() const { return m_db != nullptr; }

    // Runs SQL text that holds no outside values (schema statements, pragmas, transaction
    // control). False on failure, with the error in lastError().
    bool exec(const char* sql);
    std::string lastError() const;
    int lastErrorCode() const;

private:
    sqlite3* m_db = nullptr;
};

// One prepared statement over a connection; finalized with its owner.
class SqliteStatement {
public:
    SqliteStatement(const SqliteDatabase& db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool valid() const { return m_statement != nullptr; }

    // Parameters count from 1. Texts are bound with their length, so a NUL inside stays.
    void bindText(int index, std::string_view text);
    void bindInt(int index, int64_t value);
    void bindDouble(int index, double value);
    void bindNull(int index);

    // True while a row is there; false at the end or on an error (see done()).
    bool step();
    // The last step ended the statement without an error.
    bool done() const { return m_result == SQLITE_DONE; }
    // Steps until the end; true when the statement ran to completion.
    bool run();
    void reset();

    int columnCount() const;
    std::string columnName(int column) const;
    int columnType(int column) const;
    int64_t columnInt(int column) const;
    double columnDouble(int column) const;
    // The column's bytes as text (NULs included); empty for NULL.
    std::string columnText(int column) const;

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_result = SQLITE_OK;
};

// BEGIN IMMEDIATE on construction; rolled back unless commit() succeeded, so a statement that
// fails half-way through an operation leaves nothing of it behind. Inside a transaction the owner
// already began, it is a savepoint of it: its failure undoes its own statements only.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db)
        : m_db(db),
          m_nested(db.handle() && !sqlite3_get_autocommit(db.handle())),
          m_open(db.exec(m_nested ? "SAVEPOINT operation;" : "BEGIN IMMEDIATE;")) {}
    ~SqliteTransaction() {
        if (m_open) {
            m_db.exec(m_nested ? "ROLLBACK TO operation; RELEASE operation;" : "ROLLBACK;");
        }
    }
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    bool began() const { return m_open; }
    bool commit() {
        if (m_open && m_db.exec(m_nested ? "RELEASE operation;" : "COMMIT;")) {
            m_open = false;
            return true;
        }
        return false;
    }

private:
    SqliteDatabase& m_db;
    bool m_nested;
    bool m_open;
};

// A name from a game written as an SQL identifier: in double quotes, inner quotes doubled, so
// any text names exactly one table, column or index and can never end the statement early.
std::string quoteIdentifier(std::string_view name);

}  // namespace tavix
