/*
 * Wraps a sqlite connection and its prepared statements. Open configures the connection;
 * statements are prepared against its handle, bound by index, stepped until done and read by
 * column. A statement that failed to prepare keeps a null handle, so step() reports SQLITE_MISUSE
 * without calling sqlite. quoteIdentifier builds SQL names from text a game supplies.
 */
#include "runtime/services/storage/SqliteDatabase.h"

#include <climits>

namespace tavix {

bool SqliteDatabase::open(const std::string& path) {
    // Closing first lets open be called again on a used object without leaking the earlier
    // connection.
    close();
    const int result =
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // On failure m_db may still hold the connection object sqlite made, which close() or the
    // destructor releases.
    if (result != SQLITE_OK) {
        return false;
    }
    // A quoted name that is no column must fail, not turn into a text literal that compares.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // A write is on the disk when its statement returns: a crash right after loses nothing.
    exec("PRAGMA synchronous=FULL;");
    return true;
}

void SqliteDatabase::close() {
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool SqliteDatabase::exec(const char* sql) {
    // Empty SQL counts as a failure, not as a successful no-op.
    if (!m_db || !sql || !*sql) {
        return false;
    }
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string SqliteDatabase::lastError() const {
    // With no connection there is no sqlite message, so a fixed text and SQLITE_CANTOPEN are
    // returned.
    return m_db ? sqlite3_errmsg(m_db) : "no connection";
}

int SqliteDatabase::lastErrorCode() const {
    return m_db ? sqlite3_errcode(m_db) : SQLITE_CANTOPEN;
}

SqliteStatement::SqliteStatement(const SqliteDatabase& db, std::string_view sql) {
    // sqlite3_prepare_v2 takes an int length, so longer SQL cannot be passed and the statement
    // stays invalid.
    if (!db.handle() || sql.size() > INT_MAX) {
        return;
    }
    if (sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr) !=
        SQLITE_OK) {
        // sqlite3_finalize accepts null, so this releases whatever prepare left, even when it left
        // nothing.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bindText(int index, std::string_view text) {
    // sqlite3_uint64 length: texts above 2 GiB fail the bind (SQLITE_TOOBIG) and then the step.
    sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void SqliteStatement::bindInt(int index, int64_t value) {
    sqlite3_bind_int64(m_statement, index, value);
}

void SqliteStatement::bindDouble(int index, double value) {
    sqlite3_bind_double(m_statement, index, value);
}

void SqliteStatement::bindNull(int index) {
    sqlite3_bind_null(m_statement, index);
}

bool SqliteStatement::step() {
    if (!m_statement) {
        m_result = SQLITE_MISUSE;
        return false;
    }
    m_result = sqlite3_step(m_statement);
    return m_result == SQLITE_ROW;
}

bool SqliteStatement::run() {
    // Rows are skipped; done() then tells a clean end from an error.
    while (step()) {
    }
    return done();
}

void SqliteStatement::reset() {
    sqlite3_reset(m_statement);
    // Clearing m_result keeps done() false until the statement is stepped to its end again.
    m_result = SQLITE_OK;
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(m_statement);
}

std::string SqliteStatement::columnName(int column) const {
    const char* name = sqlite3_column_name(m_statement, column);
    return name ? name : "";
}

int SqliteStatement::columnType(int column) const {
    return sqlite3_column_type(m_statement, column);
}

int64_t SqliteStatement::columnInt(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::columnDouble(int column) const {
    return sqlite3_column_double(m_statement, column);
}

std::string SqliteStatement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int length = sqlite3_column_bytes(m_statement, column);
    // The length is taken after the text pointer, so it counts the UTF-8 bytes, NULs inside
    // included.
    return text ? std::string(text, static_cast<size_t>(length)) : std::string();
}

std::string quoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        // Example: a"b becomes "a""b".
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

}  // namespace tavix
