// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreSqlite.h"

#include <sqlite3.h>

#include <utility>

namespace pm::sql {

namespace {
// Puts SQLite's C API behind owning objects, so that a failed open, prepare, bind, step or commit
// arrives as an Error with the result code and SQLite's message. A Connection owns the database
// handle and a cache of prepared statements keyed by their SQL text. A Statement is bound, stepped
// and then read column by column. Transaction runs its begin and commit through that same cache.
// The handle is opened without SQLite's own mutexes, so two threads must not use one connection or
// its statements at once.
[[noreturn]] void fail(sqlite3 *db, int rc)
{
    const char *msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw Error(rc, msg ? std::string(msg) : std::string(sqlite3_errstr(rc)));
}
} // namespace

Statement::Statement(sqlite3 *db, std::string_view sql, bool persistent) : m_db(db)
{
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                      persistent ? SQLITE_PREPARE_PERSISTENT : 0, &m_stmt, nullptr);
    // A constructor that throws never reaches its destructor, so the handle is released here
    // before the error is raised.
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        fail(db, rc);
    }
    // SQLite reports success but gives no statement for text holding only blanks or comments;
    // rejecting it here keeps m_stmt non-null for the other methods.
    if (!m_stmt)
        throw Error(SQLITE_MISUSE, "empty statement");
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

// The source is left with null pointers, and finalizing null does nothing, so its destructor
// cannot free the statement twice.
Statement::Statement(Statement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr))
{}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        fail(m_db, rc);
}

Statement &Statement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Statement &Statement::bind(int index, const QString &value) { return bind(index, value.toUtf8()); }

Statement &Statement::bind(int index, const QByteArray &value)
{
    return bind(index, std::string_view(value.constData(), static_cast<size_t>(value.size())));
}

Statement &Statement::bind(int index, std::string_view value)
{
    // An empty view may carry a null pointer, which SQLite would bind as NULL.
    check(sqlite3_bind_text64(m_stmt, index, value.empty() ? "" : value.data(), value.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
    return *this;
}

Statement &Statement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is copied before the reset, because a later call on the connection may overwrite
    // SQLite's buffer.
    const std::string message = sqlite3_errmsg(m_db);
    sqlite3_reset(m_stmt);
    throw Error(rc, message);
}

void Statement::run()
{
    while (step()) {}
}

void Statement::reset()
{
    // A reset alone keeps the bound values, so without the second call a reused statement would
    // still carry the previous caller's parameters.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }
bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
qint64 Statement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

QString Statement::text(int column) const { return QString::fromUtf8(bytes(column)); }

QByteArray Statement::bytes(int column) const
{
    // The text call must precede the length call: it may convert the value to UTF-8, and the
    // length has to describe the converted bytes. SQL NULL gives a null QByteArray.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int n = sqlite3_column_bytes(m_stmt, column);
    return p ? QByteArray(p, n) : QByteArray();
}

Connection::Connection(const QString &path, OpenMode mode) : m_path(path)
{
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case OpenMode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case OpenMode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    }
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
    // SQLite usually hands out a handle even when opening fails, so its message is copied and the
    // handle closed before throwing.
    if (rc != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw Error(rc, message);
    }
    // From here on codes are the detailed ones: a unique violation gives 2067, not the plain
    // constraint code 19.
    sqlite3_extended_result_codes(m_db, 1);
}

Connection::~Connection()
{
    m_cache.clear(); // statements first, or the close would be deferred
    sqlite3_close_v2(m_db);
}

void Connection::exec(std::string_view sql)
{
    const std::string text(sql);
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const std::string message = err ? err : sqlite3_errmsg(m_db);
        sqlite3_free(err);
        throw Error(rc, message);
    }
}

CachedStatement Connection::cached(std::string_view sql)
{
    // The same text yields the same Statement, so asking for it again while an earlier loan is in
    // use rewinds that loan too.
    auto it = m_cache.find(sql);
    if (it == m_cache.end())
        it = m_cache.emplace(std::string(sql), std::make_unique<Statement>(m_db, sql, true)).first;
    it->second->reset();
    return CachedStatement(*it->second);
}

std::optional<qint64> Connection::queryInt(std::string_view sql)
{
    Statement st(m_db, sql);
    if (!st.step() || st.isNull(0))
        return std::nullopt;
    return st.int64(0);
}

bool Connection::tableExists(std::string_view name)
{
    auto st = cached("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
    st->bind(1, name);
    return st->step();
}

// Autocommit is off while a transaction is open, which is how nesting is detected. The outermost
// level takes the write lock at once instead of at its first write.
Transaction::Transaction(Connection &db) : m_db(db), m_nested(!sqlite3_get_autocommit(db.handle()))
{
    m_db.cached(m_nested ? "SAVEPOINT pm_nested" : "BEGIN IMMEDIATE")->run();
    m_open = true;
}

Transaction::~Transaction()
{
    // A failed COMMIT may already have ended the transaction; only roll back what is still open.
    if (!m_open || sqlite3_get_autocommit(m_db.handle()))
        return;
    // Savepoints of one name stack: this rolls back and ends the innermost, which is ours.
    sqlite3_exec(m_db.handle(), m_nested ? "ROLLBACK TO pm_nested; RELEASE pm_nested" : "ROLLBACK", nullptr, nullptr,
                 nullptr);
}

void Transaction::commit()
{
    // m_open is cleared only after this succeeds, so a commit that throws while the transaction
    // stays open is still rolled back by the destructor.
    m_db.cached(m_nested ? "RELEASE pm_nested" : "COMMIT")->run();
    m_open = false;
}

} // namespace pm::sql
