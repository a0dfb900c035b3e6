// SQLite through prepared statements only: a statement with its values bound by position, a transaction
// that rolls back unless committed, and the error a failed call becomes inside this library (the public
// functions turn it into a ProductionError).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace torvex::production::internal {

// What SQLite said, with the step that failed; `full` when the disk or the file's size limit was reached.
class SqlFailure : public std::runtime_error {
public:
    SqlFailure(std::string text, int code) : std::runtime_error(std::move(text)), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// Throws SqlFailure when `status` is not `expected`.
void check_sql(sqlite3* db, int status, int expected, std::string_view doing);

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are 1-based, as SQLite numbers them.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::optional<std::int64_t>& value);
    Statement& bind(int index, const std::optional<std::string>& text);
    // True while a row is there to read; false when the statement has run to its end.
    bool step();
    // Runs a statement that gives no rows.
    void run();
    // Ready to be bound and run again.
    void reset();

    bool is_null(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::optional<std::int64_t> optional_integer(int column) const;
    std::optional<std::string> optional_text(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    std::string sql_;
};

// BEGIN IMMEDIATE (the write lock taken at once, so that two workers reserving serials queue on the busy
// timeout instead of failing at their first write), ROLLBACK unless commit() was reached.
class Transaction {
public:
    explicit Transaction(sqlite3* db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    sqlite3* db_;
    bool open_ = true;
};

}  // namespace torvex::production::internal
