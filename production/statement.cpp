// Prepared statements and transactions over the SQLite C interface.
#include "production/internal/statement.h"

namespace torvex::production::internal {

// Turns SQLite's status codes into SqlFailure exceptions that carry the message and the status. A
// Statement is prepared on construction, bound, stepped and read by column, and reset before it is
// used with new values; parameters count from 1, columns from 0. The column readers check no
// status and are meant for the row that step has just returned true for. A Transaction rolls back
// on destruction unless commit succeeded.
void check_sql(sqlite3* db, int status, int expected, std::string_view doing) {
    if (status == expected) return;
    std::string text(doing);
    text += ": ";
    text += db ? sqlite3_errmsg(db) : sqlite3_errstr(status);
    throw SqlFailure(std::move(text), status);
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db), sql_(sql) {
    // If this throws, the destructor does not run, but SQLite leaves no statement behind on an
    // error.
    check_sql(db_, sqlite3_prepare_v2(db_, sql_.data(), static_cast<int>(sql_.size()), &statement_, nullptr), SQLITE_OK,
              "preparing a statement");
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::bind(int index, std::int64_t value) {
    check_sql(db_, sqlite3_bind_int64(statement_, index, value), SQLITE_OK, "binding a value");
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT has SQLite copy the text, so the caller's may go before step.
    check_sql(db_, sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT),
              SQLITE_OK, "binding a text");
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value) {
    if (value) return bind(index, *value);
    check_sql(db_, sqlite3_bind_null(statement_, index), SQLITE_OK, "binding a null");
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text) {
    // The explicit view picks the text overload; an empty string is stored as text, only nullopt
    // as NULL.
    if (text) return bind(index, std::string_view(*text));
    check_sql(db_, sqlite3_bind_null(statement_, index), SQLITE_OK, "binding a null");
    return *this;
}

bool Statement::step() {
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW) return true;
    // Any status but a row or done throws, so false means finished.
    check_sql(db_, status, SQLITE_DONE, "writing the production database");
    return false;
}

void Statement::run() {
    while (step()) {}
}

void Statement::reset() {
    sqlite3_reset(statement_);
    // Resetting keeps the bindings; clearing makes them NULL, so no old value slips into the next
    // use.
    sqlite3_clear_bindings(statement_);
}

bool Statement::is_null(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::text(int column) const {
    // Fetched before the byte count, since the conversion to text can change the length.
    const unsigned char* value = sqlite3_column_text(statement_, column);
    return value ? std::string(reinterpret_cast<const char*>(value),
                               static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                 : std::string();
}

std::optional<std::int64_t> Statement::optional_integer(int column) const {
    if (is_null(column)) return std::nullopt;
    return integer(column);
}

std::optional<std::string> Statement::optional_text(int column) const {
    if (is_null(column)) return std::nullopt;
    return text(column);
}

Transaction::Transaction(sqlite3* db) : db_(db) {
    // IMMEDIATE takes the write lock now, so a busy database fails here and not halfway through
    // the writes.
    Statement(db_, "BEGIN IMMEDIATE").run();
}

Transaction::~Transaction() {
    // Not through Statement, which could throw inside a destructor.
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    Statement(db_, "COMMIT").run();
    // Reached only if COMMIT did not throw; otherwise the destructor still rolls back.
    open_ = false;
}

}  // namespace torvex::production::internal
