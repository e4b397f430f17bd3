// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over SQLite's C API. Values only ever reach SQL through bound
// parameters; the SQL text itself is always a literal of ours.
namespace pm::sql {

class Error : public std::runtime_error {
public:
    Error(int code, const std::string &message) : std::runtime_error(message), m_code(code) {}
    [[nodiscard]] int code() const { return m_code; }

private:
    int m_code;
};

class Statement {
public:
    Statement(sqlite3 *db, std::string_view sql, bool persistent = false);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters are 1-based, as in SQLite.
    Statement &bind(int index, qint64 value);
    Statement &bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    Statement &bind(int index, const QString &value);
    Statement &bind(int index, const QByteArray &value); // bound as UTF-8 text
    Statement &bind(int index, std::string_view value);  // bound as UTF-8 text
    Statement &bind(int index, const char *value) { return bind(index, std::string_view(value)); }
    Statement &bindNull(int index);

    template <typename... Args>
    Statement &bindAll(const Args &...args)
    {
        int i = 0;
        (bind(++i, args), ...);
        return *this;
    }

    /// Advances one row: true while a row is available, false when done.
    bool step();
    /// Runs to completion, ignoring any rows.
    void run();
    /// Rewinds and forgets the bound values so the statement can be used again.
    void reset();

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] qint64 int64(int column) const;
    [[nodiscard]] QString text(int column) const;
    [[nodiscard]] QByteArray bytes(int column) const; // the column's UTF-8 text, unconverted

private:
    void check(int rc) const;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

/// A kept statement on loan: rewound when the loan ends, so it never holds a read lock.
class CachedStatement {
public:
    explicit CachedStatement(Statement &st) : m_st(&st) {}
    ~CachedStatement()
    {
        if (m_st)
            m_st->reset();
    }
    CachedStatement(CachedStatement &&other) noexcept : m_st(std::exchange(other.m_st, nullptr)) {}
    CachedStatement(const CachedStatement &) = delete;
    CachedStatement &operator=(const CachedStatement &) = delete;
    CachedStatement &operator=(CachedStatement &&) = delete;
    Statement *operator->() const { return m_st; }
    Statement &operator*() const { return *m_st; }

private:
    Statement *m_st;
};

enum class OpenMode { ReadWriteCreate, ReadWrite, ReadOnly };

class Connection {
public:
    Connection(const QString &path, OpenMode mode);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    /// Runs one or more statements of fixed SQL text.
    void exec(std::string_view sql);
    [[nodiscard]] Statement prepare(std::string_view sql) { return Statement(m_db, sql); }
    /// A statement prepared once per connection and kept; it comes back reset.
    [[nodiscard]] CachedStatement cached(std::string_view sql);

    /// First column of the first row as an integer, nullopt for no row or NULL.
    [[nodiscard]] std::optional<qint64> queryInt(std::string_view sql);
    [[nodiscard]] bool tableExists(std::string_view name);

    [[nodiscard]] sqlite3 *handle() const { return m_db; }
    [[nodiscard]] QString path() const { return m_path; }

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
    std::map<std::string, std::unique_ptr<Statement>, std::less<>> m_cache;
};

/// BEGIN IMMEDIATE ... COMMIT; rolls back when left without commit(). Inside another
/// transaction it is a savepoint, so a unit of work keeps its own all-or-nothing when a caller
/// (an upgrade step) wraps it in a larger one.
class Transaction {
public:
    explicit Transaction(Connection &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &m_db;
    bool m_open = false;
    bool m_nested = false;
};

} // namespace pm::sql
